#pragma once

#include "Models/ShortcutDescriptor.h"
#include "UI/Library/HistoryPresentationScope.h"

#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace corvalo {

class ActionButton;
class CorvaloGlassSearchField;

class LibraryHintRow;
class LibrarySnippetsChip;

// The library panel's header: the program's mark, the search field, the Snippets chip
// (only while the panel shows the snippets), the new-snippet, Commands, Screenshot and
// Settings buttons, and under them the hint row. It only shows and reports clicks; the
// panel decides what they do. The buttons never take the focus from the search field.
//
// Where the panel is narrow (a small screen at scale 2) the row gives way in this order:
// the search field's key hint, the search field down to a few words' width, the
// program's name beside its icon, the key badges of the chip and the buttons (the hint
// row and the tooltips still name the keys), the Commands button's title (its symbol
// and ⌃K stay). Every button stays whole; the hint row drops its hints from the end.
class LibraryHeader : public QWidget {
    Q_OBJECT

public:
    static constexpr int lineSpacing = 9;
    static constexpr int controlSpacing = 10;
    static constexpr int markSpacing = 8;

    explicit LibraryHeader(QWidget* parent = nullptr);

    CorvaloGlassSearchField* searchField() const { return m_searchField; }
    LibraryHintRow* hintRow() const { return m_hintRow; }
    LibrarySnippetsChip* snippetsChip() const { return m_snippetsChip; }
    ActionButton* newSnippetButton() const { return m_newSnippet; }
    ActionButton* commandsButton() const { return m_commands; }
    ActionButton* screenshotButton() const { return m_screenshot; }
    ActionButton* settingsButton() const { return m_settings; }

    void setScope(HistoryPresentationScope scope);
    // The Commands button is filled while the palette it opens is open, so that it
    // does not look switched on while it is closed.
    void setPaletteOpen(bool open);
    // The chip and the Screenshot button show the user's global hot keys for the
    // snippets and for a screenshot, or the default keys when none is set.
    void setHotKeys(const ShortcutMap& shortcuts);

    QLabel* nameLabel() const { return m_name; }
    // The row with every part that gives way hidden.
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void snippetsChipClicked();
    void newSnippetClicked();
    void commandsClicked();
    void screenshotClicked();
    void settingsClicked();

protected:
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate();
    // A part of the control row that gives way, and the room it takes with its spacing.
    struct GivingWay {
        QWidget* part;
        int room;
    };
    // In the order they give way; the last goes last.
    QList<GivingWay> partsGivingWay() const;
    // The control row's least width with every part that gives way hidden.
    int leastRowWidth() const;
    // Shows the parts that give way where the row has room for them, the last first.
    void placeControls();

    QLabel* m_name;
    QHBoxLayout* m_controls;
    CorvaloGlassSearchField* m_searchField;
    LibrarySnippetsChip* m_snippetsChip;
    ActionButton* m_newSnippet;
    ActionButton* m_commands;
    ActionButton* m_screenshot;
    ActionButton* m_settings;
    LibraryHintRow* m_hintRow;
};

} // namespace corvalo

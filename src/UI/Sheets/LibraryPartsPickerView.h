#pragma once

#include "UI/Sheets/LibraryPartsPicker.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class QPropertyAnimation;
class QScrollArea;

namespace corvalo {

class KeyHint;
class LibraryPartsPickerRowView;
class ModalChildSheet;

// The parts picker's card: the title with its keys, the rows of parts with the selected
// one highlighted and kept in the middle of the list, and the footer naming the keys of
// the panel's mode. It takes the keyboard focus and hands every key press to the picker;
// none passes on to the panel. Its height follows the picker's height rule, held to the
// sheet it is shown in.
class LibraryPartsPickerView : public QWidget {
    Q_OBJECT

public:
    // Takes the picker over: it is deleted with the view.
    explicit LibraryPartsPickerView(LibraryPartsPicker* picker, QWidget* parent = nullptr);

    // Shows the picker as a sheet over `panel` with the keyboard focus in it. The panel
    // dismisses the sheet when the picker's callbacks say the picker is done.
    static ModalChildSheet* presentSheet(LibraryPartsPicker* picker, QWidget* panel);

    LibraryPartsPicker* picker() const { return m_picker; }
    QList<LibraryPartsPickerRowView*> rows() const { return m_rows; }
    // The footer's texts and keys as shown, the "Esc" key last.
    QStringList footerTexts() const { return m_footerTexts; }
    QList<KeyHint*> footerKeys() const { return m_footerKeys; }

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeList();
    QWidget* makeFooter();
    void measure();
    ModalChildSheet* sheet() const;
    void select(int index, bool animated);

    LibraryPartsPicker* m_picker;
    QScrollArea* m_scroll;
    QWidget* m_list = nullptr;
    QWidget* m_footer = nullptr;
    QList<LibraryPartsPickerRowView*> m_rows;
    QList<KeyHint*> m_footerKeys;
    QStringList m_footerTexts;
    QPropertyAnimation* m_scrollAnimation;
};

} // namespace corvalo

#pragma once

#include "UI/Palette/LibraryActionPalette.h"
#include "UI/Palette/PopoverOverlay.h"

#include <QList>
#include <QPointer>

class QPropertyAnimation;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace corvalo {

class LibraryActionPaletteRowButton;
class LibraryInstructionComposerView;

// The command palette over the selected item, drawn inside the library panel: the list of
// the palette's rows (header, commands with their key badges, dividers, Delete in red)
// or, when the palette asks for it, the instruction composer. It shows the palette and
// forwards the pointer: entering a row selects it, a click runs it. The panel forwards the
// keys (↑, ↓, ⌃N, ⌃P, Return) to the palette as input events, so the search field keeps
// the focus; the selected row stays centred as the keys move it.
//
// The view takes the palette as its child. Its size is the palette's: 300 wide for the
// list, 380 for the composer, as high as the palette allows on this screen and as the
// panel has room for below the anchor. Commands may end in the view's deletion: delete it
// with deleteLater.
class LibraryActionPaletteView : public PopoverOverlay {
    Q_OBJECT

public:
    static constexpr int scrollDurationMs = 100;

    LibraryActionPaletteView(LibraryActionPalette* palette, QWidget* parent);

    LibraryActionPalette* palette() const { return m_palette; }
    // New item, settings or mode: the rows are built again when they changed.
    void setContext(LibraryActionPaletteContext context);

    // The rows and dividers as shown, top to bottom (a divider as a null row button).
    QList<LibraryActionPaletteRowButton*> rowButtons() const;
    LibraryActionPaletteRowButton* rowButton(const LibraryActionCommand& command) const;
    QScrollArea* commandList() const { return m_list; }
    LibraryInstructionComposerView* composer() const { return m_composer; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildRows();
    void selectionChanged();
    void composerShownChanged(bool shows);
    void updateSize();
    void centreSelectedRow(bool animated);

    LibraryActionPalette* m_palette;
    QStackedLayout* m_stack;
    QScrollArea* m_list;
    QWidget* m_listContent;
    QVBoxLayout* m_rowsLayout;
    QList<LibraryActionPaletteRow> m_rows;
    QList<LibraryActionPaletteRowButton*> m_rowButtons; // null for dividers
    LibraryInstructionComposerView* m_composer;
    QPointer<QWidget> m_focusBeforeComposer;
    QPointer<QPropertyAnimation> m_scrollAnimation;
    bool m_wasShown = false;
    bool m_pointerSelecting = false;
};

} // namespace corvalo

#pragma once

#include "UI/Palette/ActionPaletteInput.h"
#include "UI/Palette/LibraryActionPalette.h"
#include "UI/Palette/LibraryActionPaletteView.h"
#include "UI/Palette/LibraryEmptyActionPaletteView.h"

#include <QObject>
#include <QPointer>

#include <optional>

namespace corvalo {

class HistoryPanelView;
class LibraryItemActions;

// Shows the library's command palette while the panel says it is open: over the panel's
// content, hanging from the header's Commands button, the palette of the selected item
// with its commands run through the item actions, or the tutorial's palette when nothing
// is selected. The keys the panel forwards go to it, a new selection, the settings'
// custom actions and the panel's mode rebuild its commands, and a press outside it or
// the panel closing it removes it. The search field keeps the keyboard focus.
class LibraryPalettePresenter : public QObject {
    Q_OBJECT

public:
    // Both must outlive the presenter.
    LibraryPalettePresenter(HistoryPanelView& view, LibraryItemActions& actions, QObject* parent = nullptr);
    ~LibraryPalettePresenter() override;

    // The palette on screen, if any.
    LibraryActionPaletteView* paletteView() const { return m_palette; }
    LibraryEmptyActionPaletteView* emptyPaletteView() const { return m_emptyPalette; }

private:
    void paletteOpenChanged(bool open);
    void present();
    void dismiss();
    void forward(const ActionPaletteInputEvent& event);
    void contextChanged();
    std::optional<LibraryActionPaletteContext> context() const;
    std::optional<LibraryItem> paletteItem() const;

    HistoryPanelView& m_view;
    LibraryItemActions& m_actions;
    QPointer<LibraryActionPaletteView> m_palette;
    QPointer<LibraryEmptyActionPaletteView> m_emptyPalette;
};

} // namespace corvalo

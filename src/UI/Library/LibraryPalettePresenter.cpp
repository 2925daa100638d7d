#include "UI/Library/LibraryPalettePresenter.h"

#include "Application/AppModel.h"
#include "UI/Library/ActionButton.h"
#include "UI/Library/HistoryPanelView.h"
#include "UI/Library/LibraryHeader.h"
#include "UI/Library/LibraryItemActions.h"
#include "UI/Library/LibraryPaletteCallbacks.h"
#include "UI/Palette/LibraryActionPaletteView.h"
#include "UI/Palette/LibraryEmptyActionPaletteView.h"

#include <QApplication>

namespace corvalo {

LibraryPalettePresenter::LibraryPalettePresenter(HistoryPanelView& view, LibraryItemActions& actions,
                                                 QObject* parent)
    : QObject(parent), m_view(view), m_actions(actions) {
    LibraryPanelController& panel = m_view.controller();
    connect(&panel, &LibraryPanelController::paletteOpenChanged, this,
            &LibraryPalettePresenter::paletteOpenChanged);
    connect(&panel, &LibraryPanelController::paletteInputSent, this, &LibraryPalettePresenter::forward);
    connect(&panel.listState(), &LibraryListState::selectedIDChanged, this,
            &LibraryPalettePresenter::contextChanged);
    connect(&panel.listState(), &LibraryListState::filteredItemsChanged, this,
            &LibraryPalettePresenter::contextChanged);
    AppModel& model = panel.model();
    connect(&model, &AppModel::historySelectionModeChanged, this, &LibraryPalettePresenter::contextChanged);
    connect(&model.settingsStore(), &SettingsStore::settingsChanged, this,
            &LibraryPalettePresenter::contextChanged);
    m_view.header()->setPaletteOpen(panel.isPaletteOpen());
    if (panel.isPaletteOpen()) {
        present();
    }
}

LibraryPalettePresenter::~LibraryPalettePresenter() {
    dismiss();
}

void LibraryPalettePresenter::paletteOpenChanged(bool open) {
    m_view.header()->setPaletteOpen(open);
    if (open) {
        present();
    } else {
        dismiss();
    }
}

std::optional<LibraryActionPaletteContext> LibraryPalettePresenter::context() const {
    const LibraryPanelController& panel = m_view.controller();
    const std::optional<LibraryItem> item = panel.selectedItem();
    if (!item) {
        return std::nullopt;
    }
    return LibraryActionPaletteContext{*item, panel.model().settingsStore().settings().customActions,
                                       panel.model().historySelectionMode()};
}

std::optional<LibraryItem> LibraryPalettePresenter::paletteItem() const {
    if (!m_palette) {
        return std::nullopt;
    }
    return m_palette->palette()->item();
}

void LibraryPalettePresenter::present() {
    dismiss();
    LibraryPanelController& panel = m_view.controller();
    PopoverOverlay* overlay = nullptr;
    if (std::optional<LibraryActionPaletteContext> current = context()) {
        auto* palette = new LibraryActionPalette(
            std::move(*current), libraryPaletteCallbacks(panel, m_actions, [this] { return paletteItem(); }),
            panel.paletteInput());
        m_palette = new LibraryActionPaletteView(palette, &m_view);
        overlay = m_palette;
    } else {
        m_emptyPalette = new LibraryEmptyActionPaletteView(
            LibraryEmptyActionPalette(libraryPaletteTutorialCallback(panel), panel.paletteInput()), &m_view);
        overlay = m_emptyPalette;
    }
    // A press outside the palette closes it; the search field keeps the focus.
    connect(overlay, &PopoverOverlay::dismissRequested, &panel,
            [&panel] { panel.perform(LibraryPanelCommand{LibraryPanelAction::closePaletteAndFocusSearch}); });
    overlay->setAnchor(m_view.header()->commandsButton());
    overlay->show();
    overlay->raise();
}

void LibraryPalettePresenter::dismiss() {
    // The focus may be in the instruction composer; it goes back to the search field.
    QWidget* focus = QApplication::focusWidget();
    bool focusInside = false;
    for (PopoverOverlay* overlay : {static_cast<PopoverOverlay*>(m_palette.data()),
                                    static_cast<PopoverOverlay*>(m_emptyPalette.data())}) {
        if (overlay == nullptr) {
            continue;
        }
        focusInside = focusInside || (focus != nullptr && overlay->isAncestorOf(focus));
        // A command may be running inside it: it goes once control is back in the loop.
        overlay->hide();
        overlay->deleteLater();
    }
    m_palette.clear();
    m_emptyPalette.clear();
    if (focusInside) {
        m_view.focusSearch();
    }
}

void LibraryPalettePresenter::forward(const ActionPaletteInputEvent& event) {
    if (m_palette) {
        m_palette->palette()->setInputEvent(event);
    } else if (m_emptyPalette) {
        m_emptyPalette->palette().setInputEvent(event);
    }
}

void LibraryPalettePresenter::contextChanged() {
    if (!m_palette && !m_emptyPalette) {
        return;
    }
    std::optional<LibraryActionPaletteContext> current = context();
    if (current && m_palette) {
        m_palette->setContext(std::move(*current));
    } else if (current.has_value() != static_cast<bool>(m_palette)) {
        // An item appeared in an empty list, or the last one went: the other palette.
        present();
    }
}

} // namespace corvalo

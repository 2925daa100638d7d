#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>

namespace corvalo {

class AppModel;
class HistoryPanel;
class HistorySelectionCompleting;
class LibraryEditorView;
class LibraryItemActions;
class LibraryPalettePresenter;
class LibrarySheetPresenter;
class PanelPresentation;

// The library panel: created once (at its first presentation, or ahead of it when the
// program is idle) with its item actions, sheets, palette and inline editor, and kept for
// the run. It opens centred on the screen under the pointer the first time, then where
// the user left it (its frame is remembered in the user defaults), takes the keyboard
// with the search field focused, and hides whenever the program stops being the active
// application once it has had the keyboard. Main thread only.
class LibraryPanelPresenter final : public QObject {
    Q_OBJECT

public:
    // The user default that remembers the library panel's frame.
    static const QString frameName; // "Corvalo.HistoryPanel.v3"
    static constexpr QSize defaultSize{920, 600};
    static constexpr QSize minimumSize{760, 480};
    static constexpr std::chrono::milliseconds preparationDelay{400};

    // What the library's window events ask of the coordinator.
    struct Requests {
        // Give up a pending copy of the selection.
        std::function<void()> dropSelectionCopyRequest;
        // Whether the tutorial opened the library at its library step.
        std::function<bool()> belongsToTutorial;
        // Put the library away without a choice.
        std::function<void()> dismiss;
    };

    // The model, the completion and the presentation outlive the presenter.
    LibraryPanelPresenter(AppModel& model, HistorySelectionCompleting& completion,
                          PanelPresentation& presentation, Requests requests, QObject* parent = nullptr);
    ~LibraryPanelPresenter() override;

    // Shows the library in front with the keyboard, creating it the first time.
    void present();
    void prepareWhenIdle();
    void hide();
    // Whether the library is on screen with the keyboard.
    bool isKey() const;
    // Forgets the remembered frame; an existing panel goes back to its default size,
    // centred on the screen under the pointer.
    void resetFrame();

    HistoryPanel* panel() const { return m_panel; }
    LibraryItemActions* itemActions() const { return m_itemActions; }
    LibraryEditorView* editorView() const { return m_editorView; }
    LibrarySheetPresenter* sheetPresenter() const { return m_sheetPresenter; }
    LibraryPalettePresenter* palettePresenter() const { return m_palettePresenter; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void create();
    void placeEditorInDetailPane();
    void restoreFrameIfAvailable();
    void saveFrame();
    void applicationStateChanged(Qt::ApplicationState state);

    AppModel& m_model;
    HistorySelectionCompleting& m_completion;
    PanelPresentation& m_presentation;
    Requests m_requests;
    HistoryPanel* m_panel = nullptr;
    LibraryItemActions* m_itemActions = nullptr;
    LibraryEditorView* m_editorView = nullptr;
    LibrarySheetPresenter* m_sheetPresenter = nullptr;
    LibraryPalettePresenter* m_palettePresenter = nullptr;
    QTimer m_frameSave;
    // The library panel has had the keyboard since it was last shown: only then does the
    // program's deactivation hide it (closing another window of the program to show it
    // must not).
    bool m_hasBeenKey = false;
};

} // namespace corvalo

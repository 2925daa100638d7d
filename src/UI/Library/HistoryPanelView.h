#pragma once

#include "UI/Library/LibraryItem.h"
#include "UI/Library/LibraryKeyboard.h"
#include "UI/Library/LibraryPanelController.h"

#include <QWidget>

#include <optional>

class QTimer;

namespace corvalo {

class AppModel;
class CorvaloGlassBackdrop;
class CorvaloGlassSearchField;
class LibraryDetailFrame;
class EmptyHistoryView;
class LibraryHeader;
class LibraryImageCache;
class LibraryKeyEventFilter;
class LibraryListModel;
class LibraryListView;
class OnboardingRecopyBanner;

// The library panel's content for the whole run: the header with the search field and
// the hint row, the tutorial's recopy banner when it applies, and beside each other the
// list of rows and the detail pane of the selected row, all on the panel's glass. The
// search field keeps the keyboard focus; every key goes through the panel's key table
// first. It follows each presentation of the model (an empty search, the asked scope, a
// fresh selection) and every change of the stores.
//
// It carries out what concerns the panel itself (moving the selection, the scope, the
// palette's open state, paging) and hands every item action on through `itemChosen` and
// `commandRequested`, and Escape with nothing open through `dismissRequested`, to the
// code that writes the clipboard, edits the stores and shows or hides the panel.
class HistoryPanelView : public QWidget {
    Q_OBJECT

public:
    static constexpr int margin = 12;
    static constexpr int spacing = 12;
    static constexpr int headerTopPadding = 8;
    static constexpr int listMinimumWidth = 300;
    static constexpr int listIdealWidth = 330;
    static constexpr int listMaximumWidth = 370;
    static constexpr int detailMinimumWidth = 340;

    // The model must outlive the view. Reads nothing from it yet: the lists are built
    // when the view first comes on screen or at the next presentation.
    explicit HistoryPanelView(AppModel& model, QWidget* parent = nullptr);
    ~HistoryPanelView() override;

    // Does ahead what the first presentation would otherwise do while the user waits:
    // lists the library, polishes and lays out the widgets and draws them once off
    // screen. Nothing of this shows; the first presentation keeps its own rules. Does
    // nothing once the view has been on screen.
    void prepareForFirstPresentation();

    LibraryPanelController& controller() { return *m_controller; }
    LibraryHeader* header() const { return m_header; }
    CorvaloGlassSearchField* searchField() const;
    LibraryListView* listView() const { return m_listView; }
    LibraryListModel* listModel() const { return m_listModel; }
    EmptyHistoryView* listEmptyState() const { return m_listEmpty; }
    LibraryDetailFrame* detailFrame() const { return m_detail; }
    OnboardingRecopyBanner* recopyBanner() const { return m_banner; }
    LibraryImageCache& imageCache() { return *m_images; }

    // Gives the search field the keyboard focus now.
    void focusSearch();

    // The list pane's least width in a view of this width: the usual one, less what a
    // panel narrower than both panes' least widths (on a small screen) lacks.
    static int listLeastWidth(int viewWidth);

Q_SIGNALS:
    void itemChosen(const corvalo::LibraryItem& item, corvalo::LibraryChooseStyle style);
    void commandRequested(const corvalo::LibraryPanelCommand& command,
                          const std::optional<corvalo::LibraryItem>& item);
    void dismissRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makeListPane();
    QWidget* makeDetailPane();
    void connectController();
    void connectModel();
    void listInstalled();
    void selectionChanged(const std::optional<QUuid>& id);
    void updateDetail();
    void updateBanner();
    // The palette's instruction composer has the keyboard focus.
    bool instructionComposerHasFocus() const;

    AppModel& m_model;
    LibraryImageCache* m_images;
    LibraryPanelController* m_controller;
    LibraryKeyEventFilter* m_keyFilter;
    CorvaloGlassBackdrop* m_backdrop;
    LibraryHeader* m_header;
    OnboardingRecopyBanner* m_banner;
    QWidget* m_content;
    LibraryListView* m_listView;
    LibraryListModel* m_listModel;
    EmptyHistoryView* m_listEmpty;
    LibraryDetailFrame* m_detail;
    QTimer* m_dateRefresh;
    bool m_appeared = false;
};

} // namespace corvalo

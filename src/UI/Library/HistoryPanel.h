#pragma once

#include <QSize>
#include <QWidget>

namespace corvalo {

class AppModel;
class HistoryPanelView;

// The library's floating window: a frameless tool window with the transient panels'
// identifier, translucent so that the view's glass shows, hosting one HistoryPanelView
// for the whole run. It never shows or hides itself: the code that presents the library
// does, and listens to the view's signals.
class HistoryPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize defaultSize{860, 560};
    static constexpr int minimumHeight = 420;

    // The model must outlive the panel.
    explicit HistoryPanel(AppModel& model);

    HistoryPanelView* view() const { return m_view; }

private:
    HistoryPanelView* m_view;
};

} // namespace corvalo

#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>

class QScrollArea;

namespace corvalo {

class TransformPanelView;

// The transform panel's window: a titled, resizable tool window, created once and reused;
// every transform shown gets a new view.
class TransformPanel : public QWidget {
    Q_OBJECT

public:
    static const QString frameName; // "Corvalo.TransformPanel.v3"
    static constexpr QSize defaultSize{780, 520};

    TransformPanel();

    // Replaces the view (the previous one and its run are discarded).
    void setView(TransformPanelView* view);
    TransformPanelView* view() const { return m_view; }

    // The frame the user left, when it still fits a screen; else the default size.
    void restoreFrame();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QScrollArea* m_scroll;
    QPointer<TransformPanelView> m_view;
};

} // namespace corvalo

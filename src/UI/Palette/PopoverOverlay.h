#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

namespace corvalo {

// A popover drawn inside its parent widget instead of in a window of its own: a rounded
// surface with a shadow and a small arrow pointing up at the control it belongs to. The
// keyboard focus stays where it is (the library's search field keeps typing), so the
// owner forwards the keys the popover needs. A press anywhere else in the window asks
// for the popover to close; presses on the anchor are left to the anchor, which toggles
// the popover itself.
class PopoverOverlay : public QWidget {
    Q_OBJECT

public:
    static constexpr int shadowMargin = 14;
    static constexpr int arrowHeight = 7;
    static constexpr int arrowHalfWidth = 9;
    static constexpr qreal cornerRadius = 12;
    // Kept free between the popover and the parent's edges.
    static constexpr int edgeMargin = 8;

    explicit PopoverOverlay(QWidget* parent);
    ~PopoverOverlay() override;

    // The control the popover points at; it sits below it, centred on it where the
    // parent leaves room. Without an anchor it sits at the top of the parent, centred.
    void setAnchor(QWidget* anchor);
    QWidget* anchor() const { return m_anchor; }

    // The widget that holds the content, sized with setSurfaceSize.
    QWidget* surface() const { return m_surface; }
    void setSurfaceSize(const QSize& size);
    // The most height the parent has room for below the anchor.
    int availableSurfaceHeight() const;
    // The visible height of the screen the popover is on, if it is on one.
    std::optional<qreal> visibleScreenHeight() const;

Q_SIGNALS:
    // A press outside the popover (not on its anchor).
    void dismissRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    bool isOutsidePress(QObject* watched, QEvent* event) const;

    QWidget* m_surface;
    QPointer<QWidget> m_anchor;
    int m_arrowX = 0; // in this widget's coordinates
    quint64 m_lastOutsidePress = 0;
};

} // namespace corvalo

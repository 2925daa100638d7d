#pragma once

#include <QScrollArea>

namespace corvalo {

// Content that scrolls where its window is smaller than it, on a screen too small for the
// window's usual size. Frameless and transparent, and with no scroll bar while the
// content has room, so that on an ordinary screen it looks as the content alone.
namespace ScrollingContent {

// Scrolls up and down; the content is as wide as the area.
QScrollArea* vertical(QWidget* content, QWidget* parent = nullptr);

} // namespace ScrollingContent

// A row of controls that scrolls sideways where it is narrower than the controls need:
// as tall as the row, and taller by its scroll bar while the bar shows, so that the row is
// never cut in height.
class HorizontalScrollStrip : public QScrollArea {
    Q_OBJECT

public:
    explicit HorizontalScrollStrip(QWidget* content, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Whether the row is narrower than its controls need, and so scrolls.
    bool scrolls() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int barHeight() const;

    bool m_scrolled = false;
};

// The body of a box whose other parts (its buttons) must stay in view: asks for the whole
// height of its content at its width, so that it looks as the content alone where the box
// has room, and takes any less height where the box has not, the content then scrolling up
// and down. A control of the content that takes the focus is scrolled into view.
class VerticalScrollBody : public QScrollArea {
    Q_OBJECT

public:
    explicit VerticalScrollBody(QWidget* content, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace corvalo

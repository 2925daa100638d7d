#include "UI/ScrollingContent.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>

#include <algorithm>

namespace corvalo {

namespace {

void makeSeeThrough(QScrollArea* area, QWidget* content) {
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(content);
    // The window's own background shows through, as it does behind the content alone.
    area->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
}

// The least size the content takes, as the scroll area reckons it.
QSize leastSizeOf(const QWidget* content) {
    return content->minimumSizeHint().expandedTo(content->minimumSize());
}

} // namespace

QScrollArea* ScrollingContent::vertical(QWidget* content, QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    makeSeeThrough(area, content);
    return area;
}

HorizontalScrollStrip::HorizontalScrollStrip(QWidget* content, QWidget* parent) : QScrollArea(parent) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The row's controls keep the focus as they would without it.
    setFocusPolicy(Qt::NoFocus);
    makeSeeThrough(this, content);
    content->installEventFilter(this);
}

bool HorizontalScrollStrip::scrolls() const {
    return widget() != nullptr && leastSizeOf(widget()).width() > width();
}

int HorizontalScrollStrip::barHeight() const {
    return scrolls() ? horizontalScrollBar()->sizeHint().height() : 0;
}

QSize HorizontalScrollStrip::sizeHint() const {
    if (widget() == nullptr) {
        return QScrollArea::sizeHint();
    }
    const QSize content = widget()->sizeHint().expandedTo(leastSizeOf(widget()));
    return {content.width(), content.height() + barHeight()};
}

QSize HorizontalScrollStrip::minimumSizeHint() const {
    if (widget() == nullptr) {
        return QScrollArea::minimumSizeHint();
    }
    // Any width: the row scrolls; never less than the row's height.
    return {0, leastSizeOf(widget()).height() + barHeight()};
}

void HorizontalScrollStrip::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    if (scrolls() != m_scrolled) {
        m_scrolled = scrolls();
        // Taller or shorter by the bar.
        updateGeometry();
    }
}

bool HorizontalScrollStrip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
        // The controls changed (a chip shown, a longer title): the need for the bar may too.
        m_scrolled = scrolls();
        updateGeometry();
    }
    return QScrollArea::eventFilter(watched, event);
}

VerticalScrollBody::VerticalScrollBody(QWidget* content, QWidget* parent) : QScrollArea(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Tab goes from control to control of the content, never to the area.
    setFocusPolicy(Qt::NoFocus);
    makeSeeThrough(this, content);
    content->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != nullptr && widget() != nullptr && widget()->isAncestorOf(now)) {
            ensureWidgetVisible(now, 0, 0);
        }
    });
}

bool VerticalScrollBody::hasHeightForWidth() const {
    return true;
}

int VerticalScrollBody::heightForWidth(int width) const {
    if (widget() == nullptr) {
        return QScrollArea::sizeHint().height();
    }
    const int frame = 2 * frameWidth();
    const int contentWidth = width - frame;
    const int content = widget()->hasHeightForWidth() ? widget()->heightForWidth(contentWidth)
                                                      : widget()->sizeHint().height();
    return std::max(content, leastSizeOf(widget()).height()) + frame;
}

QSize VerticalScrollBody::sizeHint() const {
    if (widget() == nullptr) {
        return QScrollArea::sizeHint();
    }
    const int frame = 2 * frameWidth();
    const QSize content = widget()->sizeHint().expandedTo(leastSizeOf(widget()));
    return {content.width() + frame, content.height() + frame};
}

QSize VerticalScrollBody::minimumSizeHint() const {
    if (widget() == nullptr) {
        return QScrollArea::minimumSizeHint();
    }
    // As narrow as the content allows, beside the bar that may show; any height: it scrolls.
    return {leastSizeOf(widget()).width() + verticalScrollBar()->sizeHint().width() + 2 * frameWidth(), 0};
}

bool VerticalScrollBody::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
        // A control shown or hidden in the content: the body asks for its new height.
        updateGeometry();
    }
    return QScrollArea::eventFilter(watched, event);
}

} // namespace corvalo

#include "support/ReachableControls.h"

#include "UI/WindowScreenFit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

namespace corvalo::testing {

namespace {

bool isControl(const QWidget* widget) {
    return qobject_cast<const QAbstractButton*>(widget) != nullptr ||
           qobject_cast<const QLineEdit*>(widget) != nullptr ||
           qobject_cast<const QComboBox*>(widget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(widget) != nullptr ||
           qobject_cast<const QTabBar*>(widget) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(widget) != nullptr ||
           qobject_cast<const QTextEdit*>(widget) != nullptr ||
           qobject_cast<const QAbstractItemView*>(widget) != nullptr ||
           (qobject_cast<const QAbstractSlider*>(widget) != nullptr &&
            qobject_cast<const QScrollBar*>(widget) == nullptr);
}

QString nameOf(const QWidget* control) {
    QString name = QString::fromLatin1(control->metaObject()->className());
    if (const auto* button = qobject_cast<const QAbstractButton*>(control);
        button && !button->text().isEmpty()) {
        name += QStringLiteral(" \"%1\"").arg(button->text());
    } else if (!control->accessibleName().isEmpty()) {
        name += QStringLiteral(" \"%1\"").arg(control->accessibleName());
    } else if (!control->toolTip().isEmpty()) {
        name += QStringLiteral(" \"%1\"").arg(control->toolTip());
    } else if (!control->objectName().isEmpty()) {
        name += QStringLiteral(" #%1").arg(control->objectName());
    }
    return name;
}

// The scroll area whose content `widget` is, if it is one.
const QScrollArea* scrollAreaHolding(const QWidget* widget) {
    const QWidget* viewport = widget->parentWidget();
    const auto* area =
        viewport != nullptr ? qobject_cast<const QScrollArea*>(viewport->parentWidget()) : nullptr;
    return area != nullptr && area->widget() == widget ? area : nullptr;
}

// Whether the scroll bar brings every part of the content into view: its range covers
// what lies beyond the view, and it shows while there is anything to scroll.
bool scrollsOver(const QScrollBar* bar, int content, int view) {
    const int beyond = content - view;
    return beyond <= 0 || (bar->isVisible() && bar->maximum() - bar->minimum() >= beyond);
}

// Why the control cannot be reached, or nothing when it can.
QString obstacle(const QWidget* control, const QWidget* window) {
    QRect rect = control->rect();
    const QWidget* widget = control;
    while (widget != window) {
        const QWidget* parent = widget->parentWidget();
        if (parent == nullptr) {
            return QStringLiteral("outside the window");
        }
        if (const QScrollArea* area = scrollAreaHolding(widget)) {
            // Anywhere in the content the bars can bring into view; then it shows within the
            // view, as much of it as the view holds.
            if (!QRect(QPoint(0, 0), widget->size()).contains(rect)) {
                return QStringLiteral("beyond its scroll area's content");
            }
            const QSize view = parent->size();
            if (!scrollsOver(area->horizontalScrollBar(), widget->width(), view.width()) ||
                !scrollsOver(area->verticalScrollBar(), widget->height(), view.height())) {
                return QStringLiteral("in a scroll area that cannot scroll to it");
            }
            rect = QRect(QPoint(0, 0), rect.size().boundedTo(view));
        } else {
            rect.translate(widget->pos());
            if (!parent->rect().contains(rect)) {
                return QStringLiteral("cut off by %1")
                    .arg(QString::fromLatin1(parent->metaObject()->className()));
            }
        }
        widget = parent;
    }
    return QString();
}

} // namespace

void showOnScreen(QWidget* window, const QRect& available) {
    window->show();
    // The window manager frames and places a window as it maps it, and the program judges
    // where it landed on the real screen, which is larger than the area the test stands
    // for: the window is fitted into that area again until it stays there, as a window
    // moved to a smaller screen would be.
    QRect settled;
    for (QDeadlineTimer deadline(5000); !deadline.hasExpired();) {
        WindowScreenFit::fitInto(window, available);
        // Layouts settle over a few passes (a scroll bar shown makes a row taller).
        for (int pass = 0; pass < 3; ++pass) {
            QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QApplication::processEvents();
        }
        const QRect frame = window->frameGeometry();
        const bool exposed = window->windowHandle() != nullptr && window->windowHandle()->isExposed();
        if (exposed && frame == settled && available.contains(frame)) {
            return;
        }
        settled = frame;
        QEventLoop waiting;
        QTimer::singleShot(50, &waiting, &QEventLoop::quit);
        waiting.exec();
    }
}

QStringList unreachableControls(const QWidget* window, const QRect& available) {
    QStringList faults;
    if (!available.contains(window->frameGeometry())) {
        faults << QStringLiteral("the window %1 is not inside the screen %2")
                      .arg(QString::fromLatin1(window->metaObject()->className()),
                           QStringLiteral("%1×%2").arg(available.width()).arg(available.height()));
    }
    for (const QWidget* control : window->findChildren<QWidget*>()) {
        if (!isControl(control) || !control->isVisible() || control->window() != window) {
            continue;
        }
        if (const QString why = obstacle(control, window); !why.isEmpty()) {
            faults << QStringLiteral("%1 at %2,%3 %4×%5: %6")
                          .arg(nameOf(control))
                          .arg(control->mapTo(window, QPoint(0, 0)).x())
                          .arg(control->mapTo(window, QPoint(0, 0)).y())
                          .arg(control->width())
                          .arg(control->height())
                          .arg(why);
        }
    }
    return faults;
}

} // namespace corvalo::testing

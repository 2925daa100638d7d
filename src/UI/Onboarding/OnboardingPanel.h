#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>

namespace corvalo {

// The tutorial's floating window: a frameless, translucent tool window with the
// tutorial's identifier (so the program counts as a regular application while it is on
// screen), moved by dragging its background. It hosts one tutorial view at a time, a new
// one at every show. Closing it from the window manager is refused and reported through
// `closeRequested`: the code that presents the tutorial decides what closing means. The
// program's own close (quitting closes every window) is never refused.
class OnboardingPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize contentSize{620, 460};
    static constexpr QSize minimumContentSize{560, 430};

    OnboardingPanel();

    // Replaces the hosted view; the one it replaces goes.
    void setView(QWidget* view);
    QWidget* view() const { return m_view; }

Q_SIGNALS:
    void closeRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPointer<QWidget> m_view;
};

} // namespace corvalo

#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace corvalo {

// Keeps the program an accessory (tray only, panels floating) while none of its
// user-facing windows is visible, and a regular application while one is. It watches
// the program's windows being shown, hidden, activated and closed, and the panel
// coordinator's announcements, and after each one recounts the user-facing windows on
// a later turn of the event loop. Main thread only.
class ForegroundPresenceController : public QObject {
    Q_OBJECT

public:
    explicit ForegroundPresenceController(QObject* parent = nullptr);
    ~ForegroundPresenceController() override;

    // Starts watching and recounts once.
    void start();
    // Stops watching; recounts already scheduled do nothing.
    void stop();
    bool isWatching() const { return m_watching; }

    // Schedules one recount that leaves `excluded` (a window about to close) out.
    void refresh(QWidget* excluded = nullptr);

Q_SIGNALS:
    // A recount finished (whether or not the presence changed).
    void refreshed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void recount(const QPointer<QWidget>& excluded);

    bool m_watching = false;
    QMetaObject::Connection m_announcements;
};

} // namespace corvalo

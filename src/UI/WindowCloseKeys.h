#pragma once

#include <QObject>

class QWidget;

namespace corvalo {

// The keys that close one of the program's closable windows: Ctrl+W (the desktop's
// close command) always, and Escape where the window closes on it too. Escape closes
// only when nothing inside the window used it: a field, menu or shortcut recorder that
// takes the key keeps it.
class WindowCloseKeys : public QObject {
    Q_OBJECT

public:
    enum class Escape { closes, ignored };

    // Owned by the window.
    static void install(QWidget* window, Escape escape);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WindowCloseKeys(QWidget* window);

    QWidget* m_window;
};

} // namespace corvalo

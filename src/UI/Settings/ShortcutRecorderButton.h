#pragma once

#include "Application/ShortcutRecorder.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace corvalo {

class AppModel;

// A row's recorder as the user sees it: a button showing the combination (or "Press
// shortcut…" while recording) and, under it, the recorder's message or the hot key's
// status. While it records it sees every key press of the program first, so the
// window's own Ctrl keys and text fields get none of them, and it holds the keyboard,
// so that a combination another application has grabbed reaches it too. Recording
// stops when the recorder leaves the screen.
class ShortcutRecorderButton : public QWidget {
    Q_OBJECT

public:
    ShortcutRecorderButton(AppModel& model, ShortcutAction action, QWidget* parent = nullptr);
    ~ShortcutRecorderButton() override;

    ShortcutRecorder& recorder() { return m_recorder; }
    QPushButton* button() const { return m_button; }
    QLabel* statusLabel() const { return m_status; }

    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void recordingChanged();

    ShortcutRecorder m_recorder;
    QPushButton* m_button;
    QLabel* m_status;
    bool m_filtering = false;
};

} // namespace corvalo

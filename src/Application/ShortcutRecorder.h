#pragma once

#include "Models/ShortcutDescriptor.h"

#include <QObject>
#include <QString>

#include <optional>

namespace corvalo {

class AppModel;

// One row's recorder of the Shortcuts tab: while recording, the next key press with
// Ctrl, Alt or Super becomes the action's hot key through the application model.
// Escape cancels; a key without one of those modifiers (Shift alone counts as none)
// asks for a modifier and recording goes on. While it records, the program's hot keys
// are released, so that a combination one of them holds reaches the recorder instead
// of running that hot key; they are registered again when recording ends. Main thread
// only.
class ShortcutRecorder : public QObject {
    Q_OBJECT

public:
    ShortcutRecorder(AppModel& model, ShortcutAction action, QObject* parent = nullptr);
    ~ShortcutRecorder() override;

    ShortcutAction action() const { return m_action; }
    bool isRecording() const { return m_recording; }
    const std::optional<QString>& feedback() const { return m_feedback; }

    // Starts afresh, also while recording: the message is cleared.
    void startRecording();
    // Ends recording; the message is cleared unless kept.
    void stopRecording(bool keepFeedback = false);
    // A key press anywhere in the program while recording. Every press is consumed
    // while recording (true); none otherwise.
    bool handleKeyPress(int qtKey, Qt::KeyboardModifiers modifiers);

    // "Press shortcut…" while recording, else the stored combination or "—".
    QString buttonText() const;
    // The message, else the status of the action's hot key when it is not active.
    std::optional<QString> statusLine() const;

Q_SIGNALS:
    void changed();

private:
    void setFeedback(std::optional<QString> feedback);

    AppModel& m_model;
    ShortcutAction m_action;
    bool m_recording = false;
    bool m_hotKeysReleased = false;
    std::optional<QString> m_feedback;
};

} // namespace corvalo

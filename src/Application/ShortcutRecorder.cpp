#include "Application/ShortcutRecorder.h"

#include "Application/AppModel.h"
#include "Application/ShortcutSettings.h"
#include "UI/L10n.h"

namespace corvalo {

ShortcutRecorder::ShortcutRecorder(AppModel& model, ShortcutAction action, QObject* parent)
    : QObject(parent), m_model(model), m_action(action) {}

ShortcutRecorder::~ShortcutRecorder() {
    // A program that is quitting has let its hot keys go already.
    if (m_hotKeysReleased && m_model.featuresStarted()) {
        m_model.registerShortcuts();
    }
}

void ShortcutRecorder::startRecording() {
    stopRecording(false);
    m_recording = true;
    setFeedback(std::nullopt);
    // The program's own grabs would take a combination they hold before the recorder
    // could see it.
    m_model.hotKeyManager().stop();
    m_hotKeysReleased = true;
    Q_EMIT changed();
}

void ShortcutRecorder::stopRecording(bool keepFeedback) {
    const bool wasRecording = m_recording;
    m_recording = false;
    if (m_hotKeysReleased) {
        m_hotKeysReleased = false;
        m_model.registerShortcuts();
    }
    if (!keepFeedback) {
        setFeedback(std::nullopt);
    }
    if (wasRecording) {
        Q_EMIT changed();
    }
}

bool ShortcutRecorder::handleKeyPress(int qtKey, Qt::KeyboardModifiers modifiers) {
    if (!m_recording) {
        return false;
    }
    if (qtKey == Qt::Key_Escape) {
        stopRecording(false);
        return true;
    }
    const std::optional<ShortcutDescriptor> combination = ShortcutDescriptor::fromKeyPress(qtKey, modifiers);
    if (!combination) {
        // A modifier on its own, or a key no hot key can be stored for: keep waiting.
        return true;
    }
    if (!ShortcutSettings::hasRequiredModifier(*combination)) {
        setFeedback(
            L10n::string(QStringLiteral("settings.modifier_required"), QStringLiteral("Add a modifier key")));
        Q_EMIT changed();
        return true;
    }
    // The hot keys come back first, so that the new one is tried beside the others as
    // they are held.
    if (m_hotKeysReleased) {
        m_hotKeysReleased = false;
        m_model.registerShortcuts();
    }
    const HotKeyRegistrationStatus status = m_model.updateShortcut(*combination, m_action);
    setFeedback(status == HotKeyRegistrationStatus::registered()
                    ? std::nullopt
                    : std::optional<QString>(ShortcutSettings::displayName(status)));
    stopRecording(true);
    return true;
}

QString ShortcutRecorder::buttonText() const {
    if (m_recording) {
        return L10n::string(QStringLiteral("settings.press_shortcut"), QStringLiteral("Press shortcut…"));
    }
    return ShortcutSettings::shortcutText(m_model.settingsStore().settings(), m_action);
}

std::optional<QString> ShortcutRecorder::statusLine() const {
    if (m_feedback) {
        return m_feedback;
    }
    const HotKeyStatuses& statuses = m_model.hotKeyStatuses();
    const auto status = statuses.find(m_action);
    if (status != statuses.end() && status->second != HotKeyRegistrationStatus::registered()) {
        return ShortcutSettings::displayName(status->second);
    }
    return std::nullopt;
}

void ShortcutRecorder::setFeedback(std::optional<QString> feedback) {
    m_feedback = std::move(feedback);
}

} // namespace corvalo

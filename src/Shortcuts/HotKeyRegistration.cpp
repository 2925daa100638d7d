#include "Shortcuts/HotKeyRegistration.h"

#include "Models/KeyText.h"
#include "Models/VirtualKeyCodes.h"
#include "Persistence/SettingsStore.h"
#include "UI/L10n.h"

#include <QRegularExpression>

namespace corvalo {

namespace {

// Fills the "%@" placeholders of a format in order; a translation may instead number
// them ("%2$@ ... %1$@"). Placeholders without an argument stay as they are.
QString fillObjectPlaceholders(const QString& format, const QStringList& arguments) {
    static const QRegularExpression placeholder(QStringLiteral(R"(%(?:(\d+)\$)?@)"));
    QString filled;
    qsizetype copiedUpTo = 0;
    qsizetype nextInOrder = 0;
    for (auto it = placeholder.globalMatch(format); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const qsizetype index = match.hasCaptured(1) ? match.captured(1).toLongLong() - 1 : nextInOrder++;
        filled += format.mid(copiedUpTo, match.capturedStart() - copiedUpTo);
        filled += index >= 0 && index < arguments.size() ? arguments.at(index) : match.captured();
        copiedUpTo = match.capturedEnd();
    }
    filled += format.mid(copiedUpTo);
    return filled;
}

} // namespace

const ShortcutDescriptor HotKeyRegistration::defaultShowClipboardCombination{
    code(VirtualKey::C), ShortcutDescriptor::controlModifier | ShortcutDescriptor::shiftModifier};

const std::array<ShortcutDescriptor, 2> HotKeyRegistration::showClipboardFallbacks{
    ShortcutDescriptor{code(VirtualKey::Space), ShortcutDescriptor::optionModifier},
    ShortcutDescriptor{code(VirtualKey::Semicolon), ShortcutDescriptor::controlModifier},
};

HotKeyRegistration::HotKeyRegistration(GlobalHotKeyManager& manager, SettingsStore& settingsStore,
                                       QObject* parent)
    : QObject(parent), m_manager(manager), m_settingsStore(settingsStore) {}

void HotKeyRegistration::setHandlers(HotKeyHandlers handlers) {
    m_handlers = std::move(handlers);
}

void HotKeyRegistration::setNoticePresenter(NoticePresenter presenter) {
    m_presentNotice = std::move(presenter);
}

void HotKeyRegistration::registerShortcuts() {
    m_statuses = m_manager.registerHotKeys(m_settingsStore.settings().shortcuts, m_handlers);
    Q_EMIT hotKeyStatusesChanged(m_statuses);
}

void HotKeyRegistration::installHistoryShortcutFallbackIfNeeded() {
    const auto status = m_statuses.find(ShortcutAction::showClipboard);
    if (status != m_statuses.end() && status->second == HotKeyRegistrationStatus::registered()) {
        return;
    }
    const ShortcutMap& shortcuts = m_settingsStore.settings().shortcuts;
    const auto current = shortcuts.find(ShortcutAction::showClipboard);
    if (current == shortcuts.end() || current->second != defaultShowClipboardCombination) {
        return;
    }
    for (const ShortcutDescriptor& candidate : showClipboardFallbacks) {
        if (m_manager.validate(candidate) != HotKeyRegistrationStatus::available()) {
            continue;
        }
        storeShortcut(ShortcutAction::showClipboard, candidate, SettingsChange::byProgram);
        registerShortcuts();
        if (m_presentNotice) {
            m_presentNotice(fallbackNotice(defaultShowClipboardCombination, candidate));
        }
        return;
    }
}

HotKeyRegistrationStatus HotKeyRegistration::updateShortcut(const ShortcutDescriptor& combination,
                                                            ShortcutAction action) {
    const ShortcutMap& shortcuts = m_settingsStore.settings().shortcuts;
    if (const auto current = shortcuts.find(action);
        current != shortcuts.end() && current->second == combination) {
        return HotKeyRegistrationStatus::registered();
    }
    for (const auto& [other, held] : shortcuts) {
        if (other != action && held == combination) {
            return HotKeyRegistrationStatus::duplicate();
        }
    }
    if (const HotKeyRegistrationStatus validation = m_manager.validate(combination);
        validation != HotKeyRegistrationStatus::available()) {
        return validation;
    }
    storeShortcut(action, combination, SettingsChange::byUser);
    registerShortcuts();
    const auto status = m_statuses.find(action);
    // No status means the action holds no combination after all: a refusal, never a success.
    return status != m_statuses.end() ? status->second : HotKeyRegistrationStatus::conflict(-50);
}

QString HotKeyRegistration::fallbackNotice(const ShortcutDescriptor& taken,
                                           const ShortcutDescriptor& replacement) {
    const QString format = L10n::string(QStringLiteral("shortcut.fallback_used"),
                                        QStringLiteral("%@ was already in use. Using %@ instead."));
    return fillObjectPlaceholders(
        format, {KeyText::isolated(taken.displayString()), KeyText::isolated(replacement.displayString())});
}

void HotKeyRegistration::storeShortcut(ShortcutAction action, const ShortcutDescriptor& combination,
                                       SettingsChange change) {
    AppSettings settings = m_settingsStore.settings();
    settings.shortcuts.insert_or_assign(action, combination);
    m_settingsStore.setSettings(settings, change);
}

} // namespace corvalo

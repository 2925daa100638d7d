#pragma once

#include "Models/ShortcutDescriptor.h"
#include "Persistence/SettingsStore.h"
#include "Shortcuts/GlobalHotKeyManager.h"
#include "Shortcuts/HotKeyRegistrationStatus.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>

namespace corvalo {

// Registers the five hot keys from the settings, publishes their statuses, puts a
// free combination in place of a taken default for showing the clipboard, and
// changes one action's combination for the settings window. Main thread only.
class HotKeyRegistration : public QObject {
    Q_OBJECT

public:
    // Shows a short notice to the user (the toast panel).
    using NoticePresenter = std::function<void(const QString& text)>;

    // Ctrl+Shift+C, the shipped combination for showing the clipboard.
    static const ShortcutDescriptor defaultShowClipboardCombination;
    // Tried in this order when that default is taken: Alt+Space, then Ctrl+;.
    static const std::array<ShortcutDescriptor, 2> showClipboardFallbacks;

    // Both must outlive this object.
    HotKeyRegistration(GlobalHotKeyManager& manager, SettingsStore& settingsStore, QObject* parent = nullptr);

    // What each action does; used from the next registration on.
    void setHandlers(HotKeyHandlers handlers);
    // Where the notice about a replaced default goes; without one nothing is shown.
    void setNoticePresenter(NoticePresenter presenter);

    // The outcome of the latest registration, replaced as a whole each time.
    const HotKeyStatuses& hotKeyStatuses() const { return m_statuses; }

    // Registers all hot keys from the current settings, replacing every earlier
    // registration, and publishes the statuses.
    void registerShortcuts();

    // Once at start, after the first registration: when the show-clipboard hot key is
    // still the shipped default and could not be registered, the first free fallback
    // replaces it in the settings, everything is registered again and the user is told.
    // A combination the user chose is never replaced.
    void installHistoryShortcutFallbackIfNeeded();

    // Gives the action a new combination. The settings change only when the
    // combination is neither held by another action nor refused by validation; the
    // answer is then the action's status after all hot keys were registered again.
    HotKeyRegistrationStatus updateShortcut(const ShortcutDescriptor& combination, ShortcutAction action);

    // "⌃⇧C was already in use. Using ⌥Space instead." in the display language.
    static QString fallbackNotice(const ShortcutDescriptor& taken, const ShortcutDescriptor& replacement);

Q_SIGNALS:
    void hotKeyStatusesChanged(const corvalo::HotKeyStatuses& statuses);

private:
    void storeShortcut(ShortcutAction action, const ShortcutDescriptor& combination, SettingsChange change);

    GlobalHotKeyManager& m_manager;
    SettingsStore& m_settingsStore;
    HotKeyHandlers m_handlers;
    NoticePresenter m_presentNotice;
    HotKeyStatuses m_statuses;
};

} // namespace corvalo

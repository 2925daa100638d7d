#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;

namespace corvalo {

class ActionButton;
class LanguageSelectionMenu;
class SettingsController;
class SettingsHint;
class SettingsKeyBindings;
class SettingsLabelledRow;
class SettingsSection;
class SettingsStatusLabel;

// The General tab: getting started, startup, permissions, windows, languages, the
// on-device model and updates. It keeps no state: refresh() reads everything again.
class GeneralSettingsTab : public QWidget {
    Q_OBJECT

public:
    GeneralSettingsTab(SettingsController& controller, QWidget* parent = nullptr);

    // Binds the tab's Ctrl keys; `page` is the widget the tab view shows for the tab.
    void bindKeys(SettingsKeyBindings& bindings, QWidget* page);
    // Reads texts, statuses and values again.
    void refresh();

    // What the tests look at.
    ActionButton* tutorialButton() const { return m_tutorialButton; }
    QCheckBox* launchAtLoginSwitch() const { return m_launchAtLogin; }
    SettingsStatusLabel* launchAtLoginError() const { return m_launchAtLoginError; }
    SettingsStatusLabel* approvalWarning() const { return m_approvalWarning; }
    SettingsStatusLabel* unavailableWarning() const { return m_unavailableWarning; }
    ActionButton* openLoginItemsButton() const { return m_openLoginItems; }
    SettingsStatusLabel* screenRecordingStatus() const { return m_screenRecordingStatus; }
    SettingsStatusLabel* accessibilityStatus() const { return m_accessibilityStatus; }
    ActionButton* resetLayoutButton() const { return m_resetLayout; }
    QComboBox* displayLanguagePicker() const { return m_displayLanguage; }
    SettingsHint* displayLanguageHint() const { return m_displayLanguageHint; }
    LanguageSelectionMenu* recognitionMenu() const { return m_recognitionMenu; }
    LanguageSelectionMenu* translationMenu() const { return m_translationMenu; }
    QLabel* modelBadge() const { return m_modelBadge; }
    QCheckBox* automaticUpdatesSwitch() const { return m_automaticUpdates; }
    ActionButton* checkForUpdatesButton() const { return m_checkForUpdates; }

private:
    void build();
    void buildLanguages(SettingsSection* section);

    SettingsController& m_controller;

    SettingsSection* m_gettingStarted = nullptr;
    SettingsHint* m_tutorialHint = nullptr;
    ActionButton* m_tutorialButton = nullptr;

    SettingsSection* m_startup = nullptr;
    QCheckBox* m_launchAtLogin = nullptr;
    SettingsHint* m_launchAtLoginHint = nullptr;
    SettingsStatusLabel* m_approvalWarning = nullptr;
    ActionButton* m_openLoginItems = nullptr;
    SettingsStatusLabel* m_unavailableWarning = nullptr;
    SettingsStatusLabel* m_launchAtLoginError = nullptr;

    SettingsSection* m_permissions = nullptr;
    SettingsLabelledRow* m_screenRecordingRow = nullptr;
    SettingsStatusLabel* m_screenRecordingStatus = nullptr;
    SettingsLabelledRow* m_accessibilityRow = nullptr;
    SettingsStatusLabel* m_accessibilityStatus = nullptr;
    SettingsHint* m_accessibilityHint = nullptr;

    SettingsSection* m_windows = nullptr;
    SettingsLabelledRow* m_windowBehaviorRow = nullptr;
    QLabel* m_windowBehaviorValue = nullptr;
    ActionButton* m_resetLayout = nullptr;

    SettingsSection* m_languages = nullptr;
    SettingsLabelledRow* m_displayLanguageRow = nullptr;
    QComboBox* m_displayLanguage = nullptr;
    SettingsHint* m_displayLanguageHint = nullptr;
    SettingsLabelledRow* m_recognitionRow = nullptr;
    LanguageSelectionMenu* m_recognitionMenu = nullptr;
    SettingsLabelledRow* m_translationRow = nullptr;
    LanguageSelectionMenu* m_translationMenu = nullptr;

    SettingsSection* m_intelligence = nullptr;
    QLabel* m_onDeviceActions = nullptr;
    QLabel* m_modelBadge = nullptr;
    SettingsHint* m_modelHint = nullptr;

    SettingsSection* m_updates = nullptr;
    QCheckBox* m_automaticUpdates = nullptr;
    ActionButton* m_checkForUpdates = nullptr;
    SettingsHint* m_updatesHint = nullptr;
};

} // namespace corvalo

#include "UI/Settings/GeneralSettingsTab.h"

#include "Application/AppModel.h"
#include "Application/SettingsController.h"
#include "Application/SoftwareUpdateController.h"
#include "UI/L10n.h"
#include "UI/Library/ActionButton.h"
#include "UI/Settings/FoundationAvailabilityBadge.h"
#include "UI/Settings/LanguageSelectionMenu.h"
#include "UI/Settings/SettingsForm.h"
#include "UI/Settings/SettingsKeyBindings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvalo {

namespace {

ActionButton* makeButton(const QString& symbol, const QString& key) {
    auto* button =
        new ActionButton(ActionButtonLabel{QString(), symbol, key, false}, DetailButtonStyle::bordered);
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return button;
}

void setButtonTitle(ActionButton* button, const QString& title) {
    ActionButtonLabel label = button->label();
    label.title = title;
    button->setLabel(label);
    button->setAccessibleName(title);
}

// A button on its own row, at the leading edge.
QHBoxLayout* leading(QWidget* widget) {
    auto* row = new QHBoxLayout;
    row->addWidget(widget);
    row->addStretch(1);
    return row;
}

} // namespace

GeneralSettingsTab::GeneralSettingsTab(SettingsController& controller, QWidget* parent)
    : QWidget(parent), m_controller(controller) {
    build();
    refresh();
}

void GeneralSettingsTab::build() {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(14);

    m_gettingStarted = new SettingsSection(this);
    m_tutorialHint = m_gettingStarted->add(new SettingsHint);
    m_tutorialButton = makeButton(QStringLiteral("graduationcap"), QStringLiteral("⌃T"));
    m_gettingStarted->addLayout(leading(m_tutorialButton));
    connect(m_tutorialButton, &QAbstractButton::clicked, this, [this] { m_controller.replayTutorial(); });
    layout->addWidget(m_gettingStarted);

    m_startup = new SettingsSection(this);
    m_launchAtLogin = m_startup->add(new QCheckBox);
    m_launchAtLoginHint = m_startup->add(new SettingsHint);
    m_approvalWarning = m_startup->add(new SettingsStatusLabel);
    m_openLoginItems = makeButton(QStringLiteral("gear"), QStringLiteral("⌃L"));
    m_startup->addLayout(leading(m_openLoginItems));
    m_unavailableWarning = m_startup->add(new SettingsStatusLabel);
    m_launchAtLoginError = m_startup->add(new SettingsStatusLabel);
    connect(m_launchAtLogin, &QCheckBox::clicked, this,
            [this](bool requested) { m_controller.launchAtLogin().setRequested(requested); });
    connect(m_openLoginItems, &QAbstractButton::clicked, this,
            [this] { m_controller.launchAtLogin().openLoginItemsSettings(); });
    layout->addWidget(m_startup);

    // X11 asks no permission to read the screen and none to post keystrokes, so there
    // is nothing to open or request here: the rows only say what the program can do.
    m_permissions = new SettingsSection(this);
    m_screenRecordingStatus = new SettingsStatusLabel;
    m_screenRecordingRow = m_permissions->add(new SettingsLabelledRow(m_screenRecordingStatus));
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    m_permissions->addRow(divider);
    m_accessibilityStatus = new SettingsStatusLabel;
    m_accessibilityRow = m_permissions->add(new SettingsLabelledRow(m_accessibilityStatus));
    m_accessibilityHint = m_permissions->add(new SettingsHint);
    layout->addWidget(m_permissions);

    m_windows = new SettingsSection(this);
    m_windowBehaviorValue = new SettingsHint;
    m_windowBehaviorValue->setWordWrap(false);
    m_windowBehaviorValue->setFont(font());
    m_windowBehaviorRow = m_windows->add(new SettingsLabelledRow(m_windowBehaviorValue));
    m_resetLayout = makeButton(QStringLiteral("rectangle.on.rectangle"), QStringLiteral("⌃R"));
    m_windows->addLayout(leading(m_resetLayout));
    connect(m_resetLayout, &QAbstractButton::clicked, this, [this] { m_controller.resetWindowLayout(); });
    layout->addWidget(m_windows);

    m_languages = new SettingsSection(this);
    buildLanguages(m_languages);
    layout->addWidget(m_languages);

    m_intelligence = new SettingsSection(this);
    auto* modelRow = new QHBoxLayout;
    m_onDeviceActions = new QLabel;
    m_modelBadge = new FoundationAvailabilityBadge;
    modelRow->addWidget(m_onDeviceActions);
    modelRow->addStretch(1);
    modelRow->addWidget(m_modelBadge);
    m_intelligence->addLayout(modelRow);
    m_modelHint = m_intelligence->add(new SettingsHint);
    layout->addWidget(m_intelligence);

    m_updates = new SettingsSection(this);
    m_automaticUpdates = m_updates->add(new QCheckBox);
    m_checkForUpdates = makeButton(QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("⌃U"));
    m_updates->addLayout(leading(m_checkForUpdates));
    m_updatesHint = m_updates->add(new SettingsHint);
    connect(m_automaticUpdates, &QCheckBox::clicked, this,
            [this](bool enabled) { m_controller.updater().setAutomaticChecksEnabled(enabled); });
    connect(m_checkForUpdates, &QAbstractButton::clicked, this, [this] {
        window()->activateWindow();
        m_controller.checkForUpdates();
    });
    layout->addWidget(m_updates);
    layout->addStretch(1);

    connect(&m_controller.launchAtLogin(), &LaunchAtLoginController::statusChanged, this,
            &GeneralSettingsTab::refresh);
    connect(&m_controller.launchAtLogin(), &LaunchAtLoginController::lastErrorDescriptionChanged, this,
            &GeneralSettingsTab::refresh);
    connect(&m_controller.updater(), &SoftwareUpdateController::automaticChecksEnabledChanged, this,
            &GeneralSettingsTab::refresh);
    // The badge, and the translation targets the model writes.
    connect(&m_controller, &SettingsController::modelAvailabilityChanged, this, &GeneralSettingsTab::refresh);
}

void GeneralSettingsTab::buildLanguages(SettingsSection* section) {
    m_displayLanguage = new QComboBox;
    m_displayLanguage->addItem(QString(), QStringLiteral("system"));
    for (const LanguageOption& option : LanguageOptions::appLanguages()) {
        m_displayLanguage->addItem(option.name, option.code);
    }
    m_displayLanguageRow = section->add(new SettingsLabelledRow(m_displayLanguage));
    m_displayLanguageHint = section->add(new SettingsHint);
    // Only a choice of the user counts, not the picker showing the stored language.
    connect(m_displayLanguage, &QComboBox::activated, this, [this](int index) {
        m_controller.setDisplayLanguage(m_displayLanguage->itemData(index).toString());
    });

    m_recognitionMenu = new LanguageSelectionMenu(SettingsController::options(LanguageList::recognition));
    m_recognitionRow = section->add(new SettingsLabelledRow(m_recognitionMenu));
    m_translationMenu = new LanguageSelectionMenu(SettingsController::options(LanguageList::translation));
    m_translationRow = section->add(new SettingsLabelledRow(m_translationMenu));
    connect(m_recognitionMenu, &LanguageSelectionMenu::languageToggled, this,
            [this](const QString& code, bool selected) {
                m_controller.setLanguageSelected(LanguageList::recognition, code, selected);
            });
    connect(m_translationMenu, &LanguageSelectionMenu::languageToggled, this,
            [this](const QString& code, bool selected) {
                m_controller.setLanguageSelected(LanguageList::translation, code, selected);
            });
}

void GeneralSettingsTab::bindKeys(SettingsKeyBindings& bindings, QWidget* page) {
    bindings.bindButton(page, Qt::Key_L, m_openLoginItems);
    bindings.bindButton(page, Qt::Key_R, m_resetLayout);
    bindings.bindButton(page, Qt::Key_U, m_checkForUpdates);
}

void GeneralSettingsTab::refresh() {
    // Getting started.
    m_gettingStarted->setTitle(
        L10n::string(QStringLiteral("onboarding.settings.section"), QStringLiteral("Getting started")));
    m_tutorialHint->setText(L10n::string(
        QStringLiteral("onboarding.settings.message"),
        QStringLiteral("Try copying and finding an item in your library without reaching for the mouse.")));
    setButtonTitle(m_tutorialButton, L10n::string(QStringLiteral("onboarding.settings.button"),
                                                  QStringLiteral("Open Tutorial")));

    // Startup.
    const LaunchAtLoginController& login = m_controller.launchAtLogin();
    m_startup->setTitle(L10n::string(QStringLiteral("settings.startup"), QStringLiteral("Startup")));
    m_launchAtLogin->setText(
        L10n::string(QStringLiteral("settings.launch_at_login"), QStringLiteral("Launch Corvalo at login")));
    m_launchAtLogin->setChecked(login.isRequested());
    m_launchAtLogin->setEnabled(login.status() != LaunchAtLoginStatus::unavailable);
    m_launchAtLoginHint->setText(
        L10n::string(QStringLiteral("settings.launch_at_login_hint"),
                     QStringLiteral("Starts Corvalo after you sign in to this computer.")));
    const bool requiresApproval = login.status() == LaunchAtLoginStatus::requiresApproval;
    m_approvalWarning->setStatus(
        QStringLiteral("exclamationmark.triangle.fill"),
        L10n::string(QStringLiteral("settings.launch_at_login_requires_approval"),
                     QStringLiteral("Desktop approval is required before Corvalo can launch at login.")),
        settingsWarningColor());
    m_approvalWarning->setVisible(requiresApproval);
    setButtonTitle(m_openLoginItems, L10n::string(QStringLiteral("settings.open_login_items"),
                                                  QStringLiteral("Open Login Items")));
    m_openLoginItems->setVisible(requiresApproval);
    m_unavailableWarning->setStatus(
        QStringLiteral("exclamationmark.triangle.fill"),
        L10n::string(QStringLiteral("settings.launch_at_login_unavailable"),
                     QStringLiteral("This build cannot register Corvalo as a login item.")),
        settingsWarningColor());
    m_unavailableWarning->setVisible(login.status() == LaunchAtLoginStatus::unavailable);
    if (login.lastErrorDescription()) {
        m_launchAtLoginError->setStatus(QString(),
                                        L10n::string(QStringLiteral("settings.launch_at_login_error"),
                                                     QStringLiteral("Could not update the login item: %@"))
                                            .replace(QStringLiteral("%@"), *login.lastErrorDescription()),
                                        QColor(0xd7, 0x00, 0x15));
    }
    m_launchAtLoginError->setVisible(login.lastErrorDescription().has_value());

    // Permissions.
    m_permissions->setTitle(
        L10n::string(QStringLiteral("settings.permissions"), QStringLiteral("Permissions")));
    m_screenRecordingRow->label()->setText(
        L10n::string(QStringLiteral("settings.screen_capture"), QStringLiteral("Screen recording")));
    if (SettingsController::screenRecordingAllowed()) {
        m_screenRecordingStatus->setStatus(
            QStringLiteral("checkmark.circle.fill"),
            L10n::string(QStringLiteral("permission.allowed"), QStringLiteral("Allowed")),
            settingsGrantedColor());
    } else {
        m_screenRecordingStatus->setStatus(
            QStringLiteral("exclamationmark.triangle.fill"),
            L10n::string(QStringLiteral("permission.required"), QStringLiteral("Required")),
            settingsWarningColor());
    }
    m_accessibilityRow->label()->setText(
        L10n::string(QStringLiteral("settings.accessibility"), QStringLiteral("Accessibility")));
    if (m_controller.accessibilityAllowed()) {
        m_accessibilityStatus->setStatus(
            QStringLiteral("checkmark.circle.fill"),
            L10n::string(QStringLiteral("permission.allowed"), QStringLiteral("Allowed")),
            settingsGrantedColor());
    } else {
        m_accessibilityStatus->setStatus(QStringLiteral("accessibility"),
                                         L10n::string(QStringLiteral("permission.required_for_auto_paste"),
                                                      QStringLiteral("Required for auto-paste")),
                                         settingsWarningColor());
    }
    m_accessibilityHint->setText(L10n::string(
        QStringLiteral("settings.accessibility_hint"),
        QStringLiteral("Only used to send Paste after returning to the app you were using. Saving the "
                       "web address of the page you copy from needs the desktop's accessibility bus.")));

    // Windows.
    m_windows->setTitle(L10n::string(QStringLiteral("settings.windows"), QStringLiteral("Windows")));
    m_windowBehaviorRow->label()->setText(L10n::string(QStringLiteral("settings.window_behavior"),
                                                       QStringLiteral("History and transform panels")));
    m_windowBehaviorValue->setText(L10n::string(QStringLiteral("settings.window_behavior_value"),
                                                QStringLiteral("Remember size and position")));
    setButtonTitle(m_resetLayout, L10n::string(QStringLiteral("settings.reset_window_layout"),
                                               QStringLiteral("Reset window size and position")));

    // Languages.
    m_languages->setTitle(L10n::string(QStringLiteral("settings.languages"), QStringLiteral("Languages")));
    m_displayLanguageRow->label()->setText(
        L10n::string(QStringLiteral("settings.display_language"), QStringLiteral("Display language")));
    m_displayLanguage->setItemText(
        0, L10n::string(QStringLiteral("settings.system_language"), QStringLiteral("System setting")));
    const int stored = m_displayLanguage->findData(SettingsController::displayLanguage());
    m_displayLanguage->setCurrentIndex(stored >= 0 ? stored : 0);
    m_displayLanguageHint->setText(
        L10n::string(QStringLiteral("settings.display_language_hint"),
                     QStringLiteral("Restart Corvalo to apply the language everywhere.")));
    m_displayLanguageHint->setVisible(m_controller.displayLanguageChanged());
    m_recognitionRow->label()->setText(
        L10n::string(QStringLiteral("settings.ocr_languages"), QStringLiteral("OCR languages")));
    // Asked once per refresh: the answers may come from the disk.
    const auto availability = [](const std::optional<QStringList>& available) {
        return [available](const QString& code) {
            return available ? std::optional<bool>(available->contains(code)) : std::nullopt;
        };
    };
    m_recognitionMenu->update(
        m_controller.selection(LanguageList::recognition),
        m_controller.languageSummary(LanguageList::recognition),
        availability(m_controller.availableLanguages(LanguageList::recognition)), [](const QString& code) {
            const QString package = SettingsController::languagePackage(LanguageList::recognition, code);
            return package.isEmpty() ? L10n::string(QStringLiteral("settings.language_not_installed"),
                                                    QStringLiteral("Not installed on this computer"))
                                     : L10n::string(QStringLiteral("settings.language_install_package"),
                                                    QStringLiteral("Not installed: install the package %@"))
                                           .replace(QStringLiteral("%@"), package);
        });
    m_translationRow->label()->setText(L10n::string(QStringLiteral("settings.translation_languages"),
                                                    QStringLiteral("Translation targets")));
    m_translationMenu->update(m_controller.selection(LanguageList::translation),
                              m_controller.languageSummary(LanguageList::translation),
                              availability(m_controller.availableLanguages(LanguageList::translation)),
                              [](const QString&) {
                                  return L10n::string(QStringLiteral("settings.language_not_available"),
                                                      QStringLiteral("Not available on this computer"));
                              });

    // The on-device model.
    m_intelligence->setTitle(
        L10n::string(QStringLiteral("settings.intelligence"), QStringLiteral("On-device model")));
    m_onDeviceActions->setText(L10n::string(QStringLiteral("settings.on_device_actions"),
                                            QStringLiteral("Summarize, rewrite, and custom actions")));
    static_cast<FoundationAvailabilityBadge*>(m_modelBadge)
        ->setAvailability(m_controller.modelAvailability());
    m_modelHint->setText(L10n::string(
        QStringLiteral("settings.ai_optional"),
        QStringLiteral("OCR, history, screenshots, and table formatting work without the on-device model.")));

    // Updates.
    m_updates->setTitle(L10n::string(QStringLiteral("settings.updates"), QStringLiteral("Updates")));
    m_automaticUpdates->setText(L10n::string(QStringLiteral("settings.automatic_updates"),
                                             QStringLiteral("Automatically check for updates")));
    m_automaticUpdates->setChecked(m_controller.updater().automaticChecksEnabled());
    setButtonTitle(m_checkForUpdates,
                   L10n::string(QStringLiteral("menu.check_updates"), QStringLiteral("Check for Updates…")));
    m_updatesHint->setText(
        L10n::string(QStringLiteral("settings.updates_hint"),
                     QStringLiteral("Corvalo is updated by your system's package manager.")));
}

} // namespace corvalo

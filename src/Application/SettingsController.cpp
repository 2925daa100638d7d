#include "Application/SettingsController.h"

#include "Application/AppModel.h"
#include "Application/ShortcutSettings.h"
#include "Application/SoftwareUpdateController.h"
#include "Models/CustomActionEditing.h"
#include "Persistence/AppPaths.h"
#include "Persistence/UserDefaults.h"
#include "Platform/FolderRevealing.h"
#include "Platform/TesseractLanguages.h"
#include "UI/L10n.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QRegularExpression>
#include <QUrl>

namespace corvalo {

namespace {

QString& storedBuildNumber() {
    static QString buildNumber;
    return buildNumber;
}

} // namespace

SettingsController::SettingsController(AppModel& model, SoftwareUpdateController& updater,
                                       SettingsServices services, QObject* parent)
    : QObject(parent), m_model(model), m_updater(updater), m_services(std::move(services)) {
    const SettingsServices defaults = SettingsServices::linuxDefaults();
    if (!m_services.modelAvailability) {
        m_services.modelAvailability = defaults.modelAvailability;
    }
    if (!m_services.installedRecognitionLanguages) {
        m_services.installedRecognitionLanguages = defaults.installedRecognitionLanguages;
    }
    if (!m_services.translationTargets) {
        m_services.translationTargets = defaults.translationTargets;
    }
    if (!m_services.canPostKeystrokes) {
        m_services.canPostKeystrokes = defaults.canPostKeystrokes;
    }
    if (!m_services.makeLaunchAtLoginService) {
        m_services.makeLaunchAtLoginService = defaults.makeLaunchAtLoginService;
    }
    m_launchAtLogin = std::make_unique<LaunchAtLoginController>(m_services.makeLaunchAtLoginService());
    if (m_services.observeModelAvailability) {
        m_services.observeModelAvailability(this, [this] { Q_EMIT modelAvailabilityChanged(); });
    }
    connect(&m_model.settingsStore(), &SettingsStore::settingsChanged, this,
            &SettingsController::settingsChanged);
}

SettingsController::~SettingsController() = default;

const AppSettings& SettingsController::settings() const {
    return m_model.settingsStore().settings();
}

bool SettingsController::change(const std::function<void(AppSettings&)>& edit) {
    AppSettings changed = settings();
    edit(changed);
    const Expected<void, FileError> saved = m_model.settingsStore().saveSettings(changed);
    std::optional<QString> message;
    if (!saved) {
        message = L10n::string(QStringLiteral("settings.save_failed"),
                               QStringLiteral("Could not save the settings: %@"))
                      .replace(QStringLiteral("%@"), saved.error().message);
    }
    if (message != m_saveErrorMessage) {
        m_saveErrorMessage = message;
        Q_EMIT saveErrorMessageChanged();
    }
    if (!saved) {
        // The controls go back to what is stored.
        Q_EMIT settingsChanged();
    }
    return saved.ok();
}

// MARK: languages

const QList<LanguageOption>& SettingsController::options(LanguageList list) {
    return list == LanguageList::recognition ? LanguageOptions::recognitionLanguages()
                                             : LanguageOptions::translationLanguages();
}

QStringList& SettingsController::listIn(AppSettings& settings, LanguageList list) {
    return list == LanguageList::recognition ? settings.preferredOCRLanguages
                                             : settings.preferredTranslationLanguages;
}

QStringList SettingsController::selection(LanguageList list) const {
    AppSettings current = settings();
    return listIn(current, list);
}

bool SettingsController::isLanguageSelected(LanguageList list, const QString& code) const {
    return selection(list).contains(code);
}

void SettingsController::setLanguageSelected(LanguageList list, const QString& code, bool selected) {
    change([&](AppSettings& changed) {
        QStringList& languages = listIn(changed, list);
        languages = LanguageOptions::selecting(languages, code, selected);
    });
}

QString SettingsController::languageSummary(LanguageList list) const {
    return LanguageOptions::summary(selection(list), options(list));
}

std::optional<QStringList> SettingsController::availableLanguages(LanguageList list) const {
    if (list == LanguageList::recognition) {
        return m_services.installedRecognitionLanguages();
    }
    return m_services.translationTargets();
}

std::optional<bool> SettingsController::isLanguageAvailable(LanguageList list, const QString& code) const {
    const std::optional<QStringList> available = availableLanguages(list);
    if (!available) {
        return std::nullopt;
    }
    return available->contains(code);
}

QString SettingsController::languagePackage(LanguageList list, const QString& code) {
    return list == LanguageList::recognition ? TesseractLanguages::packageForIdentifier(code) : QString();
}

QString SettingsController::displayLanguage() {
    const QString stored = UserDefaults::string(UserDefaults::displayLanguageKey, QStringLiteral("system"));
    return stored.isEmpty() ? QStringLiteral("system") : stored;
}

void SettingsController::setDisplayLanguage(const QString& language) {
    UserDefaults::setValue(UserDefaults::displayLanguageKey, language);
    m_displayLanguageChanged = true;
    Q_EMIT displayLanguageDidChange();
}

// MARK: history limits

qint64 SettingsController::limitValue(HistoryLimit limit) const {
    return HistoryLimitSteppers::value(settings(), limit);
}

bool SettingsController::canStepLimit(HistoryLimit limit, int direction) const {
    return HistoryLimitSteppers::stepped(limitValue(limit), HistoryLimitSteppers::range(limit), direction)
        .has_value();
}

bool SettingsController::stepLimit(HistoryLimit limit, int direction) {
    const std::optional<qint64> next =
        HistoryLimitSteppers::stepped(limitValue(limit), HistoryLimitSteppers::range(limit), direction);
    if (!next) {
        return false;
    }
    return change(
        [&](AppSettings& changed) { changed = HistoryLimitSteppers::withValue(changed, limit, *next); });
}

void SettingsController::setCaptureSourceContext(bool capture) {
    change([&](AppSettings& changed) { changed.captureSourceContext = capture; });
}

void SettingsController::applyLimitsNow() {
    m_model.clipboardStore().prune(QDateTime::currentDateTime());
    m_model.screenshotStore().prune(QDateTime::currentDateTime());
    m_model.registerShortcuts();
}

void SettingsController::windowDidDisappear() {
    applyLimitsNow();
}

// MARK: general

void SettingsController::replayTutorial() {
    if (PanelCoordinating* panels = m_model.panelCoordinator()) {
        panels->showOnboarding(true, nullptr);
    }
}

void SettingsController::resetWindowLayout() {
    if (PanelCoordinating* panels = m_model.panelCoordinator()) {
        panels->resetWindowLayout();
    }
}

bool SettingsController::accessibilityAllowed() const {
    return m_services.canPostKeystrokes();
}

FoundationModelAvailability SettingsController::modelAvailability() const {
    return m_services.modelAvailability();
}

void SettingsController::checkForUpdates() {
    m_updater.checkForUpdates();
}

// MARK: shortcuts

void SettingsController::choosePreset(const ShortcutDescriptor& preset) {
    const HotKeyRegistrationStatus status = m_model.updateShortcut(preset, ShortcutAction::showClipboard);
    m_presetFeedback = status == HotKeyRegistrationStatus::registered()
                           ? std::nullopt
                           : std::optional<QString>(ShortcutSettings::displayName(status));
    Q_EMIT presetFeedbackChanged();
}

void SettingsController::restoreDefaultShortcuts() {
    if (change([](AppSettings& changed) { changed.shortcuts = ShortcutDescriptor::defaults(); })) {
        m_model.registerShortcuts();
    }
}

// MARK: custom actions

QUuid SettingsController::addCustomAction() {
    QUuid added;
    const QString name = L10n::string(QStringLiteral("settings.new_action"), QStringLiteral("New action"));
    if (!change([&](AppSettings& changed) { added = CustomActionEditing::add(changed, name); })) {
        return {};
    }
    return added;
}

// MARK: about

QString SettingsController::versionDescription(const QString& shortVersion, const QString& buildNumber) {
    const QString placeholder(QChar(0x2014));
    const QStringList values{shortVersion.isEmpty() ? placeholder : shortVersion,
                             buildNumber.isEmpty() ? placeholder : buildNumber};
    const QString format = L10n::string(QStringLiteral("about.version"), QStringLiteral("Version %@ (%@)"));
    // "%@" in order, or "%1$@" and "%2$@" where a translation reorders them.
    static const QRegularExpression argument(QStringLiteral(R"(%(?:(\d)\$)?@)"));
    QString result;
    qsizetype end = 0;
    int next = 0;
    for (auto match = argument.globalMatch(format); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        result += format.mid(end, found.capturedStart() - end);
        const int index = found.captured(1).isEmpty() ? next++ : found.captured(1).toInt() - 1;
        result += values.value(index);
        end = found.capturedEnd();
    }
    return result + format.mid(end);
}

QString SettingsController::versionDescription() {
    return versionDescription(QCoreApplication::applicationVersion(), storedBuildNumber());
}

void SettingsController::setBuildNumber(const QString& buildNumber) {
    storedBuildNumber() = buildNumber;
}

bool SettingsController::showLocalData() {
    const auto root = AppPaths::root();
    if (!root) {
        return false;
    }
    if (m_services.folderRevealer) {
        return m_services.folderRevealer->reveal(*root);
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(*root));
}

} // namespace corvalo

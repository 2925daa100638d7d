#pragma once

#include "Application/HistoryLimitSteppers.h"
#include "Application/LaunchAtLoginController.h"
#include "Application/SettingsServices.h"
#include "Models/AppSettings.h"
#include "Models/LanguageOptions.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace corvalo {

class AppModel;
class SoftwareUpdateController;

// The two language lists of the settings file.
enum class LanguageList { recognition, translation };

// What the settings window does, without its widgets. It keeps no copy of the settings:
// every change reads the current settings, changes one field and saves the copy at once.
// A change whose save fails is not applied; its error is kept for the window to show.
// Main thread only.
class SettingsController : public QObject {
    Q_OBJECT

public:
    // `model` and `updater` must outlive the controller.
    SettingsController(AppModel& model, SoftwareUpdateController& updater, SettingsServices services,
                       QObject* parent = nullptr);
    ~SettingsController() override;

    AppModel& model() { return m_model; }
    SoftwareUpdateController& updater() { return m_updater; }
    LaunchAtLoginController& launchAtLogin() { return *m_launchAtLogin; }
    const SettingsServices& services() const { return m_services; }

    const AppSettings& settings() const;
    // Saves the current settings with the change applied; false when the save failed
    // (the settings then stay as they were and saveErrorMessage() says why).
    bool change(const std::function<void(AppSettings&)>& edit);
    // "Could not save the settings: …" after a failed save, until a save succeeds.
    const std::optional<QString>& saveErrorMessage() const { return m_saveErrorMessage; }

    // Languages.
    static const QList<LanguageOption>& options(LanguageList list);
    QStringList selection(LanguageList list) const;
    bool isLanguageSelected(LanguageList list, const QString& code) const;
    // Stores the list with the code turned on or off (the whole settings are saved, also
    // when the list stays as it was).
    void setLanguageSelected(LanguageList list, const QString& code, bool selected);
    QString languageSummary(LanguageList list) const;
    // The codes of the list's options that can be used on this computer; absent when
    // that is not known.
    std::optional<QStringList> availableLanguages(LanguageList list) const;
    // Whether the language can be used on this computer; absent when that is not known.
    std::optional<bool> isLanguageAvailable(LanguageList list, const QString& code) const;
    // The system package that makes a language available ("tesseract-ocr-deu"); empty
    // when there is none to name.
    static QString languagePackage(LanguageList list, const QString& code);

    // "system" or a code of LanguageOptions::appLanguages().
    static QString displayLanguage();
    // Stores the display language at once; from then on the restart hint shows.
    void setDisplayLanguage(const QString& language);
    bool displayLanguageChanged() const { return m_displayLanguageChanged; }

    // History limits.
    qint64 limitValue(HistoryLimit limit) const;
    // One press of the limit's stepper; false when it cannot move further.
    bool stepLimit(HistoryLimit limit, int direction);
    bool canStepLimit(HistoryLimit limit, int direction) const;
    void setCaptureSourceContext(bool capture);
    // Prunes both histories to the current limits now and registers the hot keys again.
    void applyLimitsNow();
    // The window went away: the same as applyLimitsNow().
    void windowDidDisappear();

    // General.
    void replayTutorial();
    void resetWindowLayout();
    // X11 asks no permission to read the screen.
    static bool screenRecordingAllowed() { return true; }
    bool accessibilityAllowed() const;
    FoundationModelAvailability modelAvailability() const;
    void checkForUpdates();

    // Shortcuts.
    // The suggested combination for opening the clipboard; the message under the
    // suggestions afterwards (none once the combination is active).
    void choosePreset(const ShortcutDescriptor& preset);
    const std::optional<QString>& presetFeedback() const { return m_presetFeedback; }
    // Stores the five default combinations and registers the hot keys again; a default
    // the desktop refuses shows as its row's status.
    void restoreDefaultShortcuts();

    // Custom actions: every change is saved at once.
    // Appends a new action named in the display language; its identifier, or a null one
    // when the save failed.
    QUuid addCustomAction();
    void editCustomAction(const std::function<void(AppSettings&)>& edit) { change(edit); }

    // About.
    // "Version 1.2 (345)" in the display language; an empty value shows as "—".
    static QString versionDescription(const QString& shortVersion, const QString& buildNumber);
    // Of the running program (its version and the build it was made from).
    static QString versionDescription();
    static void setBuildNumber(const QString& buildNumber);
    // Creates the data folder when missing and shows it; false when it cannot be made
    // or shown.
    bool showLocalData();

Q_SIGNALS:
    // The settings were published (by this window or anyone else).
    void settingsChanged();
    // A save failed or a later one succeeded.
    void saveErrorMessageChanged();
    void displayLanguageDidChange();
    void presetFeedbackChanged();
    // The on-device model's availability changed.
    void modelAvailabilityChanged();

private:
    static QStringList& listIn(AppSettings& settings, LanguageList list);

    AppModel& m_model;
    SoftwareUpdateController& m_updater;
    SettingsServices m_services;
    std::unique_ptr<LaunchAtLoginController> m_launchAtLogin;
    std::optional<QString> m_saveErrorMessage;
    bool m_displayLanguageChanged = false;
    std::optional<QString> m_presetFeedback;
};

} // namespace corvalo

#include "Application/SettingsServices.h"

#include "Capture/OCRService.h"
#include "Intelligence/LocalTranslation.h"
#include "Intelligence/ModelServer.h"
#include "Models/LanguageOptions.h"
#include "Platform/AccessibilityTrust.h"
#include "Platform/TesseractLanguages.h"
#include "Platform/XdgAutostartLaunchAtLoginService.h"

#include <QObject>

namespace corvalo {

SettingsServices SettingsServices::linuxDefaults() {
    SettingsServices services;
    services.modelAvailability = [] { return FoundationModelAvailability::modelNotEnabled; };
    services.installedRecognitionLanguages = [] {
        return TesseractLanguages::installedIdentifiers(TesseractLanguages::defaultDataPath());
    };
    services.translationTargets = [] { return std::optional<QStringList>(); };
    services.canPostKeystrokes = [] { return false; };
    services.makeLaunchAtLoginService = [] { return std::make_unique<XdgAutostartLaunchAtLoginService>(); };
    return services;
}

SettingsServices SettingsServices::forProgram(ModelServer& server, const LocalTranslation& translation,
                                              const OCRService& recognition,
                                              const AccessibilityTrust& trust) {
    SettingsServices services = linuxDefaults();
    services.modelAvailability = [&server] { return server.availability(); };
    services.observeModelAvailability = [&server](QObject* context, std::function<void()> changed) {
        QObject::connect(&server, &ModelServer::availabilityChanged, context,
                         [changed = std::move(changed)] { changed(); });
    };
    services.installedRecognitionLanguages = [&recognition] {
        return recognition.installedLanguageIdentifiers();
    };
    services.translationTargets = [&translation] {
        QStringList targets;
        for (const LanguageOption& option : LanguageOptions::translationLanguages()) {
            if (translation.translatesInto(option.code)) {
                targets.append(option.code);
            }
        }
        return std::optional<QStringList>(targets);
    };
    // Pasting needs only XTest; the accessibility bus is for reading the source's address.
    services.canPostKeystrokes = [&trust] { return trust.isTrusted(); };
    return services;
}

} // namespace corvalo

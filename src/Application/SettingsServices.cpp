#include "Application/SettingsServices.h"

#include "Platform/TessdataLanguages.h"
#include "Platform/XdgAutostartLaunchAtLoginService.h"

namespace corvalo {

SettingsServices SettingsServices::linuxDefaults() {
    SettingsServices services;
    services.modelAvailability = [] { return FoundationModelAvailability::modelNotEnabled; };
    services.installedRecognitionLanguages = [] {
        return TessdataLanguages::installedRecognitionLanguages();
    };
    services.translationTargets = [] { return std::optional<QStringList>(); };
    services.canPostKeystrokes = [] { return false; };
    services.makeLaunchAtLoginService = [] { return std::make_unique<XdgAutostartLaunchAtLoginService>(); };
    return services;
}

} // namespace corvalo

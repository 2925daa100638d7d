#pragma once

#include "Intelligence/ModelAvailability.h"
#include "Platform/LaunchAtLoginServicing.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace corvalo {

class FolderRevealing;

// What the settings window asks of the program's services beyond the application
// model. Each is one function, so that a service built later is wired in one line;
// linuxDefaults() gives what works without them.
struct SettingsServices {
    // The on-device model's availability, read each time the General tab is drawn.
    std::function<FoundationModelAvailability()> modelAvailability;
    // The recognition language codes ("en-US") whose data is installed.
    std::function<QStringList()> installedRecognitionLanguages;
    // The translation targets ("de") this computer can translate into; absent when that
    // is not known.
    std::function<std::optional<QStringList>()> translationTargets;
    // Whether keystrokes can be posted to other applications (the automatic paste).
    std::function<bool()> canPostKeystrokes;
    // The login-item service the window's switch works on.
    std::function<std::unique_ptr<LaunchAtLoginServicing>()> makeLaunchAtLoginService;
    // Shows the data folder; absent: the folder is opened through the desktop's URL
    // handler.
    FolderRevealing* folderRevealer = nullptr;

    // No model server (not enabled), the installed Tesseract data, unknown translation
    // targets, no keystroke posting, the XDG autostart login item.
    static SettingsServices linuxDefaults();
};

} // namespace corvalo

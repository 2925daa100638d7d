#pragma once

#include "Intelligence/ModelAvailability.h"
#include "Platform/LaunchAtLoginServicing.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace corvalo {

class AccessibilityTrust;
class FolderRevealing;
class LocalTranslation;
class ModelServer;
class OCRService;

// What the settings window asks of the program's services beyond the application
// model. Each is one function, so that a service is wired in one line; linuxDefaults()
// gives what works without them, forProgram() the program's own.
struct SettingsServices {
    // The on-device model's availability, read each time the General tab is drawn.
    std::function<FoundationModelAvailability()> modelAvailability;
    // Calls `changed` on the main thread whenever the model's availability has changed,
    // for as long as `context` lives; absent when the availability never changes.
    std::function<void(QObject* context, std::function<void()> changed)> observeModelAvailability;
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

    // No model server (not enabled), the languages installed for the recognition engine,
    // unknown translation targets, no keystroke posting, the XDG autostart login item.
    static SettingsServices linuxDefaults();

    // The program's services: the model server's cached availability and its changes,
    // the languages of the recognition engine, the targets of the translation engine
    // among the offered ones, and the keystroke trust that gates the automatic paste.
    // Each must outlive the settings window.
    static SettingsServices forProgram(ModelServer& server, const LocalTranslation& translation,
                                       const OCRService& recognition, const AccessibilityTrust& trust);
};

} // namespace corvalo

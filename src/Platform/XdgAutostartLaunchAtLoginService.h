#pragma once

#include "Platform/LaunchAtLoginServicing.h"

#include <QString>

namespace corvalo {

// The login item as an XDG autostart entry:
// $XDG_CONFIG_HOME/autostart/org.corvalo.Corvalo.desktop, written atomically and
// pointing at the program. Its status: no file, or a file the user switched off
// (Hidden, X-GNOME-Autostart-enabled=false), is not registered; a file whose program
// cannot be found (moved, removed, unreadable entry) is not found; else enabled.
// Nothing on Linux waits for approval.
class XdgAutostartLaunchAtLoginService final : public LaunchAtLoginServicing {
public:
    // The running executable.
    XdgAutostartLaunchAtLoginService();
    explicit XdgAutostartLaunchAtLoginService(QString program);

    // Found anew at every call, so it follows XDG_CONFIG_HOME.
    static QString autostartFilePath();

    int status() const override;
    Expected<void, QString> registerLoginItem() override;
    Expected<void, QString> unregisterLoginItem() override;
    // Opens the autostart folder in the file manager.
    void openLoginItemsSettings() override;

private:
    QString m_program;
};

} // namespace corvalo

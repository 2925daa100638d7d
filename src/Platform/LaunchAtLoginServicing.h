#pragma once

#include "Models/Expected.h"

#include <QString>

namespace corvalo {

// The desktop's login-item service for this program: whether it starts at login, and
// turning that on or off.
class LaunchAtLoginServicing {
public:
    // Status values; any other value is a status the program does not know.
    static constexpr int notRegisteredValue = 0;
    static constexpr int enabledValue = 1;
    static constexpr int requiresApprovalValue = 2;
    static constexpr int notFoundValue = 3;

    virtual ~LaunchAtLoginServicing() = default;

    virtual int status() const = 0;
    // Both fail with a description the user can read.
    virtual Expected<void, QString> registerLoginItem() = 0;
    virtual Expected<void, QString> unregisterLoginItem() = 0;
    // Shows the user where the desktop keeps its login items.
    virtual void openLoginItemsSettings() = 0;
};

} // namespace corvalo

#pragma once

#include "Platform/LaunchAtLoginServicing.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace corvalo {

enum class LaunchAtLoginStatus {
    notRegistered,    // the program is not a login item
    enabled,          // the program starts at login
    requiresApproval, // registered, waiting for the user's approval (never on Linux)
    notFound,         // a login item exists but the program it starts cannot be found
    unavailable,      // a status the program does not know: changes are disabled
};

// The launch-at-login switch of the settings window: a snapshot of the login item's
// status, renewed at creation, on refresh() and after each change, and the text of
// the last failed change. Main thread only.
class LaunchAtLoginController : public QObject {
    Q_OBJECT

public:
    explicit LaunchAtLoginController(std::unique_ptr<LaunchAtLoginServicing> service,
                                     QObject* parent = nullptr);
    ~LaunchAtLoginController() override;

    // A service status value below 4 names its case; any other is unavailable.
    static LaunchAtLoginStatus statusFromValue(int value);

    LaunchAtLoginStatus status() const { return m_status; }
    const std::optional<QString>& lastErrorDescription() const { return m_lastErrorDescription; }
    // Enabled, or waiting for approval.
    bool isRequested() const;

    // Reads the status again and clears the error text.
    void refresh();
    // Registers or removes the login item unless that is already the state (or the
    // status is unavailable); a failure leaves its description in lastErrorDescription.
    void setRequested(bool requested);
    void openLoginItemsSettings();

Q_SIGNALS:
    void statusChanged(corvalo::LaunchAtLoginStatus status);
    void lastErrorDescriptionChanged();

private:
    void readStatus();
    void setLastErrorDescription(std::optional<QString> description);

    std::unique_ptr<LaunchAtLoginServicing> m_service;
    LaunchAtLoginStatus m_status = LaunchAtLoginStatus::unavailable;
    std::optional<QString> m_lastErrorDescription;
};

} // namespace corvalo

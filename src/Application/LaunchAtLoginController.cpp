#include "Application/LaunchAtLoginController.h"

namespace corvalo {

LaunchAtLoginController::LaunchAtLoginController(std::unique_ptr<LaunchAtLoginServicing> service,
                                                 QObject* parent)
    : QObject(parent), m_service(std::move(service)) {
    m_status = statusFromValue(m_service->status());
}

LaunchAtLoginController::~LaunchAtLoginController() = default;

LaunchAtLoginStatus LaunchAtLoginController::statusFromValue(int value) {
    switch (value) {
    case LaunchAtLoginServicing::notRegisteredValue:
        return LaunchAtLoginStatus::notRegistered;
    case LaunchAtLoginServicing::enabledValue:
        return LaunchAtLoginStatus::enabled;
    case LaunchAtLoginServicing::requiresApprovalValue:
        return LaunchAtLoginStatus::requiresApproval;
    case LaunchAtLoginServicing::notFoundValue:
        return LaunchAtLoginStatus::notFound;
    default:
        return LaunchAtLoginStatus::unavailable;
    }
}

bool LaunchAtLoginController::isRequested() const {
    return m_status == LaunchAtLoginStatus::enabled || m_status == LaunchAtLoginStatus::requiresApproval;
}

void LaunchAtLoginController::refresh() {
    readStatus();
    setLastErrorDescription(std::nullopt);
}

void LaunchAtLoginController::setRequested(bool requested) {
    if (m_status == LaunchAtLoginStatus::unavailable || requested == isRequested()) {
        return;
    }
    setLastErrorDescription(std::nullopt);
    const Expected<void, QString> outcome =
        requested ? m_service->registerLoginItem() : m_service->unregisterLoginItem();
    readStatus();
    if (!outcome) {
        setLastErrorDescription(outcome.error());
    }
}

void LaunchAtLoginController::openLoginItemsSettings() {
    m_service->openLoginItemsSettings();
}

void LaunchAtLoginController::readStatus() {
    const LaunchAtLoginStatus status = statusFromValue(m_service->status());
    if (status != m_status) {
        m_status = status;
        Q_EMIT statusChanged(m_status);
    }
}

void LaunchAtLoginController::setLastErrorDescription(std::optional<QString> description) {
    if (description != m_lastErrorDescription) {
        m_lastErrorDescription = std::move(description);
        Q_EMIT lastErrorDescriptionChanged();
    }
}

} // namespace corvalo

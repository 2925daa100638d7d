#include "Application/SoftwareUpdateController.h"

#include "Persistence/UserDefaults.h"
#include "UI/L10n.h"

namespace corvalo {

const QString SoftwareUpdateController::automaticChecksKey =
    QStringLiteral("CorvaloAutomaticallyChecksForUpdates");

SoftwareUpdateController::SoftwareUpdateController(QObject* parent) : QObject(parent) {}

bool SoftwareUpdateController::automaticChecksEnabled() const {
    // The ini file stores the switch as text; a hand-edited value other than a plain
    // true or false is not taken as a yes.
    const QVariant stored = UserDefaults::value(automaticChecksKey);
    if (stored.typeId() == QMetaType::Bool) {
        return stored.toBool();
    }
    return stored.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

void SoftwareUpdateController::setAutomaticChecksEnabled(bool enabled) {
    if (enabled == automaticChecksEnabled()) {
        return;
    }
    UserDefaults::setValue(automaticChecksKey, enabled);
    Q_EMIT automaticChecksEnabledChanged(enabled);
}

void SoftwareUpdateController::checkForUpdates() {
    Q_EMIT updateCheckUnavailable(noUpdateFeedMessage());
}

QString SoftwareUpdateController::noUpdateFeedMessage() {
    return L10n::string(QStringLiteral("updates.no_feed"),
                        QStringLiteral("No update feed is configured for Corvalo. Updates come from your "
                                       "system's package manager."));
}

} // namespace corvalo

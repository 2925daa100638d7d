#include "Application/ForegroundPresence.h"

#include "Persistence/AppPaths.h"

#include <QStringList>

namespace corvalo {

// Its info lines are off unless asked for (QT_LOGGING_RULES="org.corvalo.Corvalo.presence.info=true").
Q_LOGGING_CATEGORY(presenceLog, "org.corvalo.Corvalo.presence", QtWarningMsg)

QString ForegroundPresence::windowDidHideNotificationName() {
    return AppPaths::bundleIdentifier + QStringLiteral(".userFacingWindowDidHide");
}

bool ForegroundPresence::isUserFacing(const PresenceWindowFacts& window) {
    if (window.excluded) {
        return false;
    }
    if (window.isModalWindow || window.isFileDialog) {
        return window.visible;
    }
    if (!window.visible) {
        return false;
    }
    if (!window.identifier) {
        return window.titled;
    }
    const QString& identifier = *window.identifier;
    if (identifier == transientIdentifier) {
        return false;
    }
    if (identifier == onboardingIdentifier || identifier == aboutIdentifier) {
        return true;
    }
    if (identifier.contains(QStringLiteral("Settings"), Qt::CaseSensitive)) {
        return true;
    }
    return window.titled;
}

qsizetype ForegroundPresence::userFacingCount(const QList<PresenceWindowFacts>& windows) {
    qsizetype count = 0;
    for (const PresenceWindowFacts& window : windows) {
        count += isUserFacing(window) ? 1 : 0;
    }
    return count;
}

ActivationPolicy ForegroundPresence::policyFor(qsizetype userFacingWindows) {
    return userFacingWindows == 0 ? ActivationPolicy::accessory : ActivationPolicy::regular;
}

QString ForegroundPresence::policyName(ActivationPolicy policy) {
    return policy == ActivationPolicy::accessory ? QStringLiteral("accessory") : QStringLiteral("regular");
}

QString ForegroundPresence::refreshLogLine(const QList<PresenceWindowFacts>& windows,
                                           qsizetype userFacingWindows, ActivationPolicy policy) {
    QStringList visible;
    for (const PresenceWindowFacts& window : windows) {
        if (window.visible) {
            visible.append(window.identifier.value_or(QStringLiteral("-")) + QLatin1Char('[') + window.title +
                           QLatin1Char(']'));
        }
    }
    return QStringLiteral("visible windows: %1; user-facing: %2; policy: %3")
        .arg(visible.join(QLatin1Char(' ')))
        .arg(userFacingWindows)
        .arg(policyName(policy));
}

} // namespace corvalo

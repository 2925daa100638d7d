#include "Models/Onboarding.h"

#include "Models/JSONCoding.h"

#include <QJsonArray>

namespace corvalo {

OnboardingProgress OnboardingProgress::restartedIfStale() const {
    const bool finished = status == OnboardingStatus::skipped || status == OnboardingStatus::completed;
    if (tutorialVersion == currentTutorialVersion || finished) {
        return *this;
    }
    return OnboardingProgress{};
}

QJsonObject OnboardingProgress::toJSON() const {
    QJsonArray steps;
    for (const OnboardingBasicStep step : completedBasicSteps) {
        steps.append(rawValue(step));
    }
    return QJsonObject{
        {QStringLiteral("completedBasicSteps"), steps},
        {QStringLiteral("status"), rawValue(status)},
        {QStringLiteral("tutorialVersion"), tutorialVersion},
    };
}

Decoded<OnboardingProgress> OnboardingProgress::fromJSON(const QJsonValue& value) {
    if (!value.isObject()) {
        return decodeFailure(QStringLiteral("expected a tutorial progress object"));
    }
    const QJsonObject object = value.toObject();
    const auto status = json::required(object, QStringLiteral("status"), decodeRawValue<OnboardingStatus>);
    if (!status) {
        return status.error();
    }
    const auto version = json::required(object, QStringLiteral("tutorialVersion"), json::decodeInt64);
    if (!version) {
        return version.error();
    }
    const auto stepNames =
        json::required(object, QStringLiteral("completedBasicSteps"), json::decodeStringArray);
    if (!stepNames) {
        return stepNames.error();
    }

    OnboardingProgress progress;
    progress.status = *status;
    progress.tutorialVersion = *version;
    for (qsizetype i = 0; i < stepNames->size(); ++i) {
        const auto step = fromRawValue<OnboardingBasicStep>(stepNames->at(i));
        if (!step) {
            return decodeFailure(
                QStringLiteral("completedBasicSteps[%1]: unknown step \"%2\"").arg(i).arg(stepNames->at(i)));
        }
        progress.completedBasicSteps.insert(*step);
    }
    return progress;
}

} // namespace corvalo

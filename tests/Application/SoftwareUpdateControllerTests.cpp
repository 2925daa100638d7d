#include "Application/SoftwareUpdateController.h"

#include "Persistence/UserDefaults.h"
#include "support/TemporaryHome.h"
#include "support/TranslatedStringsBundle.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

TEST(SoftwareUpdateController, KeepsTheAutomaticCheckSwitchInTheUserDefaults) {
    corvalo::testing::TemporaryHome home;
    SoftwareUpdateController updater;
    QSignalSpy changes(&updater, &SoftwareUpdateController::automaticChecksEnabledChanged);
    EXPECT_FALSE(updater.automaticChecksEnabled());

    updater.setAutomaticChecksEnabled(true);
    updater.setAutomaticChecksEnabled(true);
    EXPECT_TRUE(SoftwareUpdateController().automaticChecksEnabled()) << "kept for the next run";
    updater.setAutomaticChecksEnabled(false);
    EXPECT_FALSE(SoftwareUpdateController().automaticChecksEnabled());
    EXPECT_EQ(changes.count(), 2);
}

TEST(SoftwareUpdateController, AStoredValueThatIsNoSwitchReadsAsOff) {
    corvalo::testing::TemporaryHome home;
    for (const QVariant& stored :
         {QVariant(QStringLiteral("yes please")), QVariant(1), QVariant(QStringLiteral(""))}) {
        UserDefaults::setValue(SoftwareUpdateController::automaticChecksKey, stored);
        EXPECT_FALSE(SoftwareUpdateController().automaticChecksEnabled()) << stored.toString().toStdString();
    }
}

TEST(SoftwareUpdateController, ACheckReportsThatNoUpdateFeedIsConfiguredInTheDisplayLanguage) {
    corvalo::testing::TranslatedStringsBundle bundle(
        {{QStringLiteral("fr"),
          QJsonObject{{QStringLiteral("updates.no_feed"), QStringLiteral("Aucun flux de mises à jour.")}}}});
    SoftwareUpdateController updater;
    QSignalSpy reports(&updater, &SoftwareUpdateController::updateCheckUnavailable);
    EXPECT_FALSE(updater.hasUpdateFeed());

    updater.checkForUpdates();
    bundle.setDisplayLanguage(QStringLiteral("fr"));
    updater.checkForUpdates();

    ASSERT_EQ(reports.count(), 2);
    EXPECT_EQ(
        reports.at(0).at(0).toString(),
        QStringLiteral("No update feed is configured for Corvalo. Updates come from your system's package "
                       "manager."));
    EXPECT_EQ(reports.at(1).at(0).toString(), QStringLiteral("Aucun flux de mises à jour."));
}

} // namespace
} // namespace corvalo

#include "Persistence/UserDefaults.h"

#include "support/StoreFiles.h"
#include "support/TemporaryHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace corvalo;

namespace {

class UserDefaultsTest : public ::testing::Test {
protected:
    QString folder() const {
        return QDir(home.configFolder()).filePath(QStringLiteral("org.corvalo.Corvalo"));
    }
    QString file() const { return QDir(folder()).filePath(QStringLiteral("Corvalo.ini")); }

    corvalo::testing::TemporaryHome home;
};

} // namespace

// The defaults hold the display language and window frames: private to the user, like
// every other file of the program, whether they are new or were left wider by an older
// version.
TEST_F(UserDefaultsTest, TheFileAndItsFolderArePrivate) {
    ::umask(022);
    UserDefaults::setValue(UserDefaults::displayLanguageKey, QStringLiteral("fr"));
    EXPECT_EQ(UserDefaults::string(UserDefaults::displayLanguageKey), QStringLiteral("fr"));
    EXPECT_EQ(corvalo::testing::permissions(folder()), 0700);
    EXPECT_EQ(corvalo::testing::permissions(file()), 0600);

    ::chmod(QFile::encodeName(folder()).constData(), 0755);
    ::chmod(QFile::encodeName(file()).constData(), 0644);
    UserDefaults::remove(UserDefaults::displayLanguageKey);
    EXPECT_EQ(UserDefaults::string(UserDefaults::displayLanguageKey, QStringLiteral("system")),
              QStringLiteral("system"));
    EXPECT_EQ(corvalo::testing::permissions(folder()), 0700);
    EXPECT_EQ(corvalo::testing::permissions(file()), 0600);
}

// Reading leaves nothing behind.
TEST_F(UserDefaultsTest, ReadingCreatesNoFile) {
    EXPECT_EQ(UserDefaults::string(UserDefaults::displayLanguageKey, QStringLiteral("system")),
              QStringLiteral("system"));
    EXPECT_FALSE(QFile::exists(file()));
}

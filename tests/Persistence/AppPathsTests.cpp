#include "Persistence/AppPaths.h"

#include "support/TemporaryHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace corvalo;

namespace {

mode_t modeOf(const QString& path) {
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

} // namespace

TEST(AppPaths, CreatesPrivateDataFolderAndSubfolders) {
    corvalo::testing::TemporaryHome home;
    QDir(home.path()).rmpath(QStringLiteral(".local/share")); // nothing exists yet

    const auto root = AppPaths::root();
    ASSERT_TRUE(root) << root.error().message.toStdString();
    EXPECT_EQ(*root, home.dataFolder());
    EXPECT_EQ(modeOf(*root), 0700u);

    const auto clipboard = AppPaths::directory(QStringLiteral("Clipboard"));
    ASSERT_TRUE(clipboard);
    EXPECT_EQ(*clipboard, QDir(home.dataFolder()).filePath(QStringLiteral("Clipboard")));
    EXPECT_EQ(modeOf(*clipboard), 0700u);
}

TEST(AppPaths, NarrowsAnExistingFolderButNotItsParents) {
    corvalo::testing::TemporaryHome home;
    const QString parent = QFileInfo(home.dataFolder()).absolutePath();
    ASSERT_TRUE(QDir().mkpath(home.dataFolder()));
    ::chmod(QFile::encodeName(home.dataFolder()).constData(), 0755);
    ::chmod(QFile::encodeName(parent).constData(), 0755);

    ASSERT_TRUE(AppPaths::root());
    EXPECT_EQ(modeOf(home.dataFolder()), 0700u);
    EXPECT_EQ(modeOf(parent), 0755u);
}

TEST(AppPaths, FailsWhenTheFolderCannotBeMade) {
    corvalo::testing::TemporaryHome home;
    // A plain file where the data folder should be.
    QDir().mkpath(QFileInfo(home.dataFolder()).absolutePath());
    QFile blocker(home.dataFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    EXPECT_FALSE(AppPaths::root());
    EXPECT_FALSE(AppPaths::directory(QStringLiteral("Clipboard")));
}

TEST(AppPaths, AFolderThatIsALinkIsNotUsedNorNarrowed) {
    corvalo::testing::TemporaryHome home;
    ASSERT_TRUE(AppPaths::root());
    const QString target = QDir(home.path()).filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(target));
    ::chmod(QFile::encodeName(target).constData(), 0755);
    const QString link = QDir(home.dataFolder()).filePath(QStringLiteral("Screenshots"));
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);

    EXPECT_FALSE(AppPaths::directory(QStringLiteral("Screenshots")));
    EXPECT_EQ(modeOf(target), 0755u);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

#include "Persistence/AppPaths.h"

#include "support/StoreFiles.h"
#include "support/TemporaryHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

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

// A link in place of an image folder follows the rule of the data folder: to a folder of
// the user's own that neither its group nor others can write, else it is left as it is,
// with the reason, and what it leads to is untouched.
TEST(AppPaths, ALinkInPlaceOfAnImageFolderIsFollowedOnlyToAFolderOfTheUsersOwn) {
    using Reason = DataFolderProblem::Reason;
    enum class Target { folder, file, missing, loop };
    const struct {
        const char* name;
        Target target;
        mode_t mode;
        std::optional<Reason> refusal;
    } cases[] = {
        {"a folder of the user's own, 0700", Target::folder, 0700, std::nullopt},
        {"the user's own 0755 folder", Target::folder, 0755, std::nullopt},
        {"a folder its group can write", Target::folder, 0770, Reason::linkToGroupFolder},
        {"nothing", Target::missing, 0, Reason::danglingLink},
        {"a file", Target::file, 0600, Reason::linkToNonFolder},
        {"a link back to it", Target::loop, 0, Reason::linkLoop},
    };
    for (const QString& name : {AppPaths::clipboardImagesFolder, AppPaths::screenshotsFolder}) {
        for (const auto& testCase : cases) {
            SCOPED_TRACE(name.toStdString() + ": " + testCase.name);
            corvalo::testing::TemporaryHome home;
            ASSERT_TRUE(AppPaths::root());
            const QString link = QDir(home.dataFolder()).filePath(name);
            QString target = QDir(home.path()).filePath(QStringLiteral("elsewhere"));
            switch (testCase.target) {
            case Target::folder:
                ASSERT_TRUE(QDir().mkpath(target));
                break;
            case Target::file:
                ASSERT_TRUE(corvalo::testing::writeFile(target, "not a folder"));
                break;
            case Target::missing:
                break;
            case Target::loop:
                ASSERT_EQ(
                    ::symlink(QFile::encodeName(link).constData(), QFile::encodeName(target).constData()), 0);
                break;
            }
            if (testCase.mode != 0) {
                ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), testCase.mode), 0);
            }
            ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()),
                      0);

            const auto folder = AppPaths::subFolder(name);
            EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link stays as it is";
            if (!testCase.refusal) {
                ASSERT_TRUE(folder) << folder.error().error.message.toStdString();
                EXPECT_EQ(*folder, QFileInfo(target).canonicalFilePath());
                EXPECT_EQ(modeOf(target), 0700u);
                EXPECT_EQ(AppPaths::directory(name).value(), *folder);
                EXPECT_FALSE(AppPaths::unusableFolder());
                continue;
            }
            ASSERT_FALSE(folder);
            const DataFolderProblem& problem = folder.error();
            EXPECT_EQ(problem.reason, *testCase.refusal);
            EXPECT_TRUE(problem.inDataFolder);
            EXPECT_EQ(problem.folder, link);
            EXPECT_EQ(problem.target, testCase.target == Target::folder || testCase.target == Target::file
                                          ? QFileInfo(target).canonicalFilePath()
                                          : target);
            EXPECT_FALSE(AppPaths::directory(name));
            const auto unusable = AppPaths::unusableFolder();
            ASSERT_TRUE(unusable);
            EXPECT_EQ(unusable->folder, link);
            if (testCase.mode != 0) {
                EXPECT_EQ(modeOf(target), testCase.mode);
            }
        }
    }
}

// The data folder is the one found at its first use in the run: a link repointed or
// removed meanwhile moves nothing, and the folder in use is made again when it went.
TEST(AppPaths, TheDataFolderIsResolvedOnceARun) {
    corvalo::testing::TemporaryHome home;
    const QDir homeFolder(home.path());
    ASSERT_TRUE(homeFolder.mkpath(QStringLiteral("first")));
    ASSERT_TRUE(homeFolder.mkpath(QStringLiteral("second")));
    const QString first = QFileInfo(homeFolder.filePath(QStringLiteral("first"))).canonicalFilePath();
    const QString second = QFileInfo(homeFolder.filePath(QStringLiteral("second"))).canonicalFilePath();
    const QByteArray link = QFile::encodeName(home.dataFolder());
    ASSERT_EQ(::symlink(QFile::encodeName(first).constData(), link.constData()), 0);
    ASSERT_EQ(AppPaths::root().value(), first);

    ASSERT_EQ(::unlink(link.constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(second).constData(), link.constData()), 0);
    EXPECT_EQ(AppPaths::root().value(), first);
    EXPECT_EQ(AppPaths::directory(AppPaths::clipboardImagesFolder).value(),
              QDir(first).filePath(AppPaths::clipboardImagesFolder));
    EXPECT_TRUE(QDir(second).isEmpty());

    ASSERT_TRUE(QDir(first).removeRecursively());
    EXPECT_EQ(AppPaths::root().value(), first);
    EXPECT_TRUE(QFileInfo(first).isDir());
}

// A symbolic link where the data folder belongs, as dotfile managers make them: followed
// to a folder of the user's own that neither its group nor others can write, by its real
// path, and that folder is narrowed like the program's own; any other link is left as it
// is, what it leads to untouched, with the reason.
TEST(AppPaths, ALinkInPlaceOfTheDataFolderIsFollowedOnlyToAFolderOfTheUsersOwn) {
    using Reason = DataFolderProblem::Reason;
    enum class Target { folder, file, missing, othersFolder, loop };
    const struct {
        const char* name;
        Target target;
        mode_t mode;
        bool relative;    // the link holds a path relative to its own folder
        bool throughLink; // the link leads to another link, which leads to the target
        std::optional<Reason> refusal;
    } cases[] = {
        {"a folder of the user's own, 0700", Target::folder, 0700, false, false, std::nullopt},
        {"the user's own 0755 folder, by a relative link", Target::folder, 0755, true, false, std::nullopt},
        {"a link to a link to the user's own folder", Target::folder, 0700, false, true, std::nullopt},
        {"a folder its group can write", Target::folder, 0770, false, false, Reason::linkToGroupFolder},
        {"a folder anyone can write", Target::folder, 01777, false, false, Reason::linkToSharedFolder},
        {"the same through a second link", Target::folder, 0777, false, true, Reason::linkToSharedFolder},
        {"a folder another user owns", Target::othersFolder, 0700, false, false, Reason::linkToOthersFolder},
        {"nothing", Target::missing, 0, false, false, Reason::danglingLink},
        {"nothing, by a relative link", Target::missing, 0, true, false, Reason::danglingLink},
        {"a file", Target::file, 0600, false, false, Reason::linkToNonFolder},
        {"a link that leads back to it", Target::loop, 0, false, false, Reason::linkLoop},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        corvalo::testing::TemporaryHome home;
        const QDir homeFolder(home.path());
        QString target = homeFolder.filePath(QStringLiteral("dotfiles/corvalo"));
        ASSERT_TRUE(homeFolder.mkpath(QStringLiteral("dotfiles")));
        switch (testCase.target) {
        case Target::folder:
            ASSERT_TRUE(QDir().mkpath(target));
            ASSERT_TRUE(
                corvalo::testing::writeFile(QDir(target).filePath(QStringLiteral("settings.json")), "{}"));
            break;
        case Target::othersFolder:
            if (::geteuid() == 0) {
                ASSERT_TRUE(QDir().mkpath(target));
                ASSERT_EQ(::chown(QFile::encodeName(target).constData(), 65534, 65534), 0);
            } else {
                target = QStringLiteral("/"); // root's
            }
            break;
        case Target::file:
            ASSERT_TRUE(corvalo::testing::writeFile(target, "not a folder"));
            break;
        case Target::missing:
            break;
        case Target::loop:
            target = home.dataFolder() + QStringLiteral("2");
            ASSERT_EQ(::symlink(QFile::encodeName(home.dataFolder()).constData(),
                                QFile::encodeName(target).constData()),
                      0);
            break;
        }
        if (testCase.mode != 0 && target != QStringLiteral("/")) {
            ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), testCase.mode), 0);
        }
        const auto listing = [&] {
            return QFileInfo(target).isDir() ? QDir(target).entryList(QDir::AllEntries | QDir::Hidden)
                                             : QStringList();
        };
        const QStringList before = listing();

        QString linkTarget = target;
        if (testCase.throughLink) {
            linkTarget = homeFolder.filePath(QStringLiteral("dotfiles/current"));
            ASSERT_EQ(
                ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(linkTarget).constData()),
                0);
        }
        const QString written =
            testCase.relative ? QFileInfo(home.dataFolder()).dir().relativeFilePath(linkTarget) : linkTarget;
        ASSERT_EQ(::symlink(QFile::encodeName(written).constData(),
                            QFile::encodeName(home.dataFolder()).constData()),
                  0);

        const auto folder = AppPaths::dataFolder();
        EXPECT_TRUE(QFileInfo(home.dataFolder()).isSymLink()) << "the link stays as it is";
        if (!testCase.refusal) {
            ASSERT_TRUE(folder) << folder.error().error.message.toStdString();
            const QString real = QFileInfo(target).canonicalFilePath();
            EXPECT_EQ(*folder, real);
            EXPECT_EQ(modeOf(real), 0700u);
            EXPECT_EQ(*AppPaths::root(), real);
            const auto images = AppPaths::directory(QStringLiteral("Clipboard"));
            ASSERT_TRUE(images);
            EXPECT_EQ(*images, QDir(real).filePath(QStringLiteral("Clipboard")));
            EXPECT_TRUE(QFileInfo(*images).isDir());
            continue;
        }
        ASSERT_FALSE(folder);
        const DataFolderProblem& problem = folder.error();
        EXPECT_EQ(problem.reason, *testCase.refusal);
        EXPECT_EQ(problem.folder, home.dataFolder());
        EXPECT_EQ(problem.target, testCase.target == Target::missing || testCase.target == Target::loop
                                      ? target
                                      : QFileInfo(target).canonicalFilePath());
        EXPECT_FALSE(AppPaths::root());
        EXPECT_FALSE(AppPaths::directory(QStringLiteral("Clipboard")));
        // What the link leads to is left alone.
        EXPECT_EQ(listing(), before);
        EXPECT_EQ(QFileInfo(target).isSymLink() || QFileInfo::exists(target),
                  testCase.target != Target::missing);
        if (testCase.mode != 0 && target != QStringLiteral("/")) {
            EXPECT_EQ(modeOf(target), testCase.mode);
        }
    }
}

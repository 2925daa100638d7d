#include "Persistence/AtomicFile.h"

#include "support/FileSizeLimit.h"
#include "support/TemporaryHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace corvalo {
namespace {

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writePlainFile(const QString& path, const QByteArray& bytes, mode_t mode = 0644) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    ::chmod(QFile::encodeName(path).constData(), mode);
}

struct stat statOf(const QString& path) {
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

AtomicFile::Producer pieces(QList<QByteArray> parts) {
    return [parts](const ByteSink& sink) -> Expected<void, FileError> {
        for (const QByteArray& part : parts) {
            if (!sink(part)) {
                break;
            }
        }
        return {};
    };
}

AtomicFile::Producer failingAfter(QByteArray part) {
    return [part](const ByteSink& sink) -> Expected<void, FileError> {
        sink(part);
        return FileError{FileError::Kind::Encoding, 0, QStringLiteral("the producer gave up")};
    };
}

class AtomicFileTest : public ::testing::Test {
protected:
    corvalo::testing::TemporaryHome home;
    QDir folder{filesFolder(home)};
    QString path = folder.filePath(QStringLiteral("data.json"));

    // A folder of its own: the home holds the XDG folders as well.
    static QString filesFolder(const corvalo::testing::TemporaryHome& home) {
        QDir(home.path()).mkdir(QStringLiteral("files"));
        return QDir(home.path()).filePath(QStringLiteral("files"));
    }

    // Everything in the folder: a step that failed or finished must leave no temporary.
    QStringList names() const {
        return folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                QDir::Name);
    }
};

TEST_F(AtomicFileTest, AWriteReplacesTheFileWholeAndPrivately) {
    writePlainFile(path, "old", 0644);
    ASSERT_TRUE(AtomicFile::write(path, pieces({"[\n", QByteArray(3 << 20, 'x'), "\n]\n"})));
    EXPECT_EQ(contents(path), "[\n" + QByteArray(3 << 20, 'x') + "\n]\n");
    EXPECT_EQ(statOf(path).st_mode & 07777, 0600u);
    EXPECT_EQ(names(), QStringList{QStringLiteral("data.json")});
}

TEST_F(AtomicFileTest, WhatFailsLeavesTheOldFileAndNoTemporary) {
    writePlainFile(path, "old", 0600);
    const QString link = folder.filePath(QStringLiteral("link.json"));
    ASSERT_EQ(::symlink("data.json", QFile::encodeName(link).constData()), 0);

    const auto producerFailed = AtomicFile::write(path, failingAfter("half a record"));
    ASSERT_FALSE(producerFailed);
    EXPECT_EQ(producerFailed.error().kind, FileError::Kind::Encoding) << "the producer's own error";

    const auto throughLink = AtomicFile::write(link, QByteArray("new"));
    ASSERT_FALSE(throughLink);
    EXPECT_TRUE(S_ISLNK(statOf(link).st_mode));

    const auto noFolder =
        AtomicFile::write(folder.filePath(QStringLiteral("gone/data.json")), QByteArray("new"));
    ASSERT_FALSE(noFolder);
    EXPECT_EQ(noFolder.error().kind, FileError::Kind::NoSuchFile);

    const auto fileForAFolder =
        AtomicFile::write(folder.filePath(QStringLiteral("data.json/inner.json")), QByteArray("new"));
    ASSERT_FALSE(fileForAFolder);
    EXPECT_FALSE(fileForAFolder.error().message.isEmpty());

    EXPECT_EQ(contents(path), "old");
    EXPECT_EQ(names(), (QStringList{QStringLiteral("data.json"), QStringLiteral("link.json")}));
}

// A file the user asked for, somewhere of theirs: the umask's permissions, an existing
// file's own, and written where a link leads.
TEST_F(AtomicFileTest, AUsualFileKeepsTheUsersPermissionsAndFollowsALink) {
    const mode_t previous = ::umask(022);
    const QString exported = folder.filePath(QStringLiteral("Corvalo-shot.png"));
    const auto created = AtomicFile::write(exported, QByteArray("png"), AtomicFile::Permissions::usual);
    ::umask(previous);
    ASSERT_TRUE(created);
    EXPECT_EQ(statOf(exported).st_mode & 07777, 0644u);

    writePlainFile(path, "old", 0640);
    ASSERT_TRUE(AtomicFile::write(path, QByteArray("new"), AtomicFile::Permissions::usual));
    EXPECT_EQ(statOf(path).st_mode & 07777, 0640u);

    const QString link = folder.filePath(QStringLiteral("link.png"));
    ASSERT_EQ(::symlink("Corvalo-shot.png", QFile::encodeName(link).constData()), 0);
    ASSERT_TRUE(AtomicFile::write(link, QByteArray("through"), AtomicFile::Permissions::usual));
    EXPECT_TRUE(S_ISLNK(statOf(link).st_mode));
    EXPECT_EQ(contents(exported), "through");
    EXPECT_EQ(names().size(), 3);
}

TEST_F(AtomicFileTest, ANewFileIsCreatedOnlyWhereNoneIsAndOnlyWhole) {
    const QString pending = folder.filePath(QStringLiteral(".data.json.pending"));
    ASSERT_TRUE(AtomicFile::create(pending, pieces({"a", "b", "c"})));
    EXPECT_EQ(contents(pending), "abc");
    EXPECT_EQ(statOf(pending).st_mode & 07777, 0600u);

    const auto again = AtomicFile::create(pending, pieces({"other"}));
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().posixCode, EEXIST);
    EXPECT_EQ(contents(pending), "abc");

    const QString half = folder.filePath(QStringLiteral(".half.pending"));
    EXPECT_FALSE(AtomicFile::create(half, failingAfter("half")));
    EXPECT_EQ(names(), QStringList{QStringLiteral(".data.json.pending")});
}

TEST_F(AtomicFileTest, RenamesAndLinksReportWhyTheyCouldNotBeMade) {
    writePlainFile(path, "current");
    const QString aside = folder.filePath(QStringLiteral("data.unreadable-1.json"));
    const QString pending = folder.filePath(QStringLiteral(".pending"));

    ASSERT_TRUE(AtomicFile::link(path, aside));
    EXPECT_EQ(statOf(aside).st_ino, statOf(path).st_ino);
    const auto linkAgain = AtomicFile::link(path, aside);
    ASSERT_FALSE(linkAgain);
    EXPECT_EQ(linkAgain.error().posixCode, EEXIST);

    writePlainFile(pending, "next");
    const auto moveOntoAName = AtomicFile::moveToNewName(pending, aside);
    ASSERT_FALSE(moveOntoAName);
    EXPECT_EQ(moveOntoAName.error().posixCode, EEXIST);
    EXPECT_EQ(contents(aside), "current");

    ASSERT_TRUE(AtomicFile::rename(pending, path));
    EXPECT_EQ(contents(path), "next");
    EXPECT_EQ(contents(aside), "current") << "the name kept aside still holds the old bytes";
    const auto renameMissing = AtomicFile::rename(pending, path);
    ASSERT_FALSE(renameMissing);
    EXPECT_EQ(renameMissing.error().posixCode, ENOENT);

    const QString moved = folder.filePath(QStringLiteral("data.unreadable-2.json"));
    ASSERT_TRUE(AtomicFile::moveToNewName(path, moved));
    EXPECT_EQ(contents(moved), "next");
    EXPECT_EQ(names(), (QStringList{QStringLiteral("data.unreadable-1.json"),
                                    QStringLiteral("data.unreadable-2.json")}));
}

// A data folder the program may no longer write: the save is refused with a reason, and
// the file stays as it was.
TEST_F(AtomicFileTest, AFolderThatCannotBeWrittenRefusesTheSave) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "the superuser writes into any folder";
    }
    writePlainFile(path, "old", 0600);
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0500), 0);
    const auto written = AtomicFile::write(path, QByteArray("new"));
    const auto created = AtomicFile::create(folder.filePath(QStringLiteral(".p")), pieces({"x"}));
    ::chmod(QFile::encodeName(folder.path()).constData(), 0700);
    ASSERT_FALSE(written);
    EXPECT_FALSE(written.error().message.isEmpty());
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error().posixCode, EACCES);
    EXPECT_EQ(contents(path), "old");
    EXPECT_EQ(names(), QStringList{QStringLiteral("data.json")});
}

// Every way a save can fail carries the system's reason up to what the user is shown:
// never Qt's placeholder, always the code the system gave.
TEST_F(AtomicFileTest, AFailedWriteCarriesTheSystemsReason) {
    writePlainFile(path, "old", 0600);
    ASSERT_TRUE(folder.mkdir(QStringLiteral("a folder.json")));
    const QByteArray large(1 << 20, 'x');
    struct Case {
        const char* name;
        QString target;
        QByteArray bytes;
        int expectedCode;
        bool limitFileSize = false;
    };
    const QList<Case> cases{
        {"over the file-size limit", path, large, EFBIG, true},
        {"a small file over the limit", path, QByteArray(40000, 'y'), EFBIG, true},
        {"a folder that is a regular file", folder.filePath(QStringLiteral("data.json/inner.json")),
         QByteArray("new"), ENOTDIR},
        {"a target that is a folder", folder.filePath(QStringLiteral("a folder.json")), QByteArray("new"),
         EISDIR},
        {"a name too long", folder.filePath(QString(300, QLatin1Char('n'))), QByteArray("new"), ENAMETOOLONG},
    };
    for (const Case& failure : cases) {
        for (const auto& [how, write] :
             QList<std::pair<const char*, std::function<Expected<void, FileError>()>>>{
                 {"replaced", [&] { return AtomicFile::write(failure.target, failure.bytes); }},
                 {"replaced where the user chose",
                  [&] {
                      return AtomicFile::write(failure.target, failure.bytes, AtomicFile::Permissions::usual);
                  }},
                 {"created", [&] {
                      return failure.target == path
                                 ? AtomicFile::create(folder.filePath(QStringLiteral(".new")),
                                                      pieces({failure.bytes}))
                                 : AtomicFile::create(failure.target, pieces({failure.bytes}));
                  }}}) {
            if (std::strcmp(how, "created") == 0 && failure.expectedCode == EISDIR) {
                continue; // a new name is never an existing folder: EEXIST, covered elsewhere
            }
            SCOPED_TRACE(std::string(failure.name) + ", " + how);
            std::optional<corvalo::testing::FileSizeLimit> limit;
            if (failure.limitFileSize) {
                limit.emplace(4096);
            }
            const auto written = write();
            limit.reset();
            ASSERT_FALSE(written);
            EXPECT_EQ(written.error().posixCode, failure.expectedCode);
            EXPECT_TRUE(
                written.error().message.contains(QString::fromLocal8Bit(std::strerror(failure.expectedCode))))
                << written.error().message.toStdString();
            EXPECT_FALSE(written.error().message.contains(QStringLiteral("Unknown error")));
        }
    }
    EXPECT_EQ(contents(path), "old");
    EXPECT_EQ(names(), (QStringList{QStringLiteral("a folder.json"), QStringLiteral("data.json")}));
}

} // namespace
} // namespace corvalo

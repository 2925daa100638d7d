#include "Persistence/JSONFile.h"

#include "Models/JSONCoding.h"
#include "support/TemporaryHome.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace corvalo;

namespace {

mode_t modeOf(const QString& path) {
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

QByteArray contents(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes, mode_t mode = 0644) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    ::chmod(QFile::encodeName(path).constData(), mode);
}

class JSONFileTest : public ::testing::Test {
protected:
    corvalo::testing::TemporaryHome home;
    QDir folder{home.path()};
    JSONFile file{folder.filePath(QStringLiteral("clipboard.json"))};
    QJsonObject sample{{QStringLiteral("b"), 2}, {QStringLiteral("a"), QStringLiteral("x/y")}};
};

} // namespace

TEST_F(JSONFileTest, SaveWritesSortedPrettyJSONPrivately) {
    writeFile(file.path(), "old", 0644);
    ASSERT_TRUE(file.save(sample));
    const QByteArray saved = contents(file.path());
    EXPECT_EQ(QJsonDocument::fromJson(saved).object(), sample);
    EXPECT_LT(saved.indexOf("\"a\""), saved.indexOf("\"b\""));
    EXPECT_TRUE(saved.contains('\n'));
    EXPECT_EQ(modeOf(file.path()), 0600u);
    // No temporary file is left behind.
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(JSONFileTest, SaveIntoMissingFolderFailsAndWritesNothing) {
    JSONFile missing(folder.filePath(QStringLiteral("nowhere/clipboard.json")));
    const auto result = missing.save(sample);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, FileError::Kind::NoSuchFile);
    EXPECT_FALSE(missing.exists());
}

TEST_F(JSONFileTest, OnlyObjectsAndArraysAreSaved) {
    const auto result = file.save(QJsonValue(5));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, FileError::Kind::Encoding);
    EXPECT_FALSE(file.exists());
}

TEST_F(JSONFileTest, PreparedSaveIsAHiddenPrivateCopyOfWhatSaveWrites) {
    const auto first = file.prepareSave(sample);
    const auto second = file.prepareSave(sample);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);

    const QString name = QFileInfo(*first).fileName();
    ASSERT_TRUE(name.startsWith(QStringLiteral(".clipboard.json.")));
    ASSERT_TRUE(name.endsWith(QStringLiteral(".pending")));
    const QString uuid = name.mid(16, 36);
    EXPECT_EQ(uuid, uuid.toUpper());
    EXPECT_TRUE(json::parseUUID(uuid));
    EXPECT_EQ(name.size(), 16 + 36 + 8);
    EXPECT_EQ(QFileInfo(*first).absolutePath(), folder.absolutePath());
    EXPECT_EQ(modeOf(*first), 0600u);
    EXPECT_EQ(contents(*first), *JSONFile::encode(sample));
}

TEST_F(JSONFileTest, CommitRenamesOverTheFile) {
    writeFile(file.path(), "previous");
    const auto pending = file.prepareSave(sample);
    ASSERT_TRUE(pending);
    ASSERT_TRUE(file.commitPreparedSave(*pending));
    EXPECT_FALSE(QFile::exists(*pending));
    EXPECT_EQ(QJsonDocument::fromJson(contents(file.path())).object(), sample);
}

TEST_F(JSONFileTest, CommitOfAMissingPendingFileFailsWithENOENT) {
    writeFile(file.path(), "previous");
    const auto result =
        file.commitPreparedSave(folder.filePath(QStringLiteral(".clipboard.json.gone.pending")));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, FileError::Kind::Posix);
    EXPECT_EQ(result.error().posixCode, ENOENT);
    EXPECT_EQ(contents(file.path()), "previous");
}

TEST_F(JSONFileTest, DiscardRemovesOnlyThisFilesPendingRegularFiles) {
    const QString upper = json::encodeUUID(QUuid::createUuid());
    const QString lower = json::encodeUUID(QUuid::createUuid()).toLower();
    const QString removed[] = {
        QStringLiteral(".clipboard.json.%1.pending").arg(upper),
        QStringLiteral(".clipboard.json.%1.pending").arg(lower),
    };
    const QString kept[] = {
        QStringLiteral(".clipboard.json.not-a-uuid.pending"),
        QStringLiteral("clipboard.json.%1.pending").arg(upper),
        QStringLiteral(".screenshots.json.%1.pending").arg(upper),
        QStringLiteral(".clipboard.json.pending"),
        QStringLiteral(".clipboard.json.%1.pending.bak").arg(upper),
    };
    for (const QString& name : removed) {
        writeFile(folder.filePath(name), "x");
    }
    for (const QString& name : kept) {
        writeFile(folder.filePath(name), "x");
    }
    const QString folderLookAlike =
        QStringLiteral(".clipboard.json.%1.pending").arg(json::encodeUUID(QUuid::createUuid()));
    ASSERT_TRUE(folder.mkdir(folderLookAlike));
    const QString linkLookAlike =
        QStringLiteral(".clipboard.json.%1.pending").arg(json::encodeUUID(QUuid::createUuid()));
    const QString linkTarget = folder.filePath(QStringLiteral("target"));
    writeFile(linkTarget, "target");
    ASSERT_EQ(::symlink(QFile::encodeName(linkTarget).constData(),
                        QFile::encodeName(folder.filePath(linkLookAlike)).constData()),
              0);

    file.discardPreparedSaves();

    for (const QString& name : removed) {
        EXPECT_FALSE(QFileInfo::exists(folder.filePath(name))) << name.toStdString();
    }
    for (const QString& name : kept) {
        EXPECT_TRUE(QFileInfo::exists(folder.filePath(name))) << name.toStdString();
    }
    EXPECT_TRUE(QFileInfo(folder.filePath(folderLookAlike)).isDir());
    EXPECT_TRUE(QFileInfo(folder.filePath(linkLookAlike)).isSymLink());
    EXPECT_EQ(contents(linkTarget), "target");
}

TEST(JSONFileLossyArray, SkipsWhatDoesNotDecode) {
    const auto decodeRecord = [](const QJsonValue& value) -> Decoded<QString> {
        return json::required(value.toObject(), QStringLiteral("name"), json::decodeString);
    };
    const QJsonValue mixed =
        QJsonDocument::fromJson(R"([{"name":"a"}, {"x":1}, null, {"name":"b"}])").array();
    const auto result = JSONFile::decodeLossyArray<QString>(mixed, decodeRecord);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->elements, (QList<QString>{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(result->discarded, 2);

    const auto empty = JSONFile::decodeLossyArray<QString>(QJsonArray(), decodeRecord);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->elements.isEmpty());
    EXPECT_EQ(empty->discarded, 0);

    EXPECT_FALSE(JSONFile::decodeLossyArray<QString>(QJsonObject(), decodeRecord));
}

// A save that meets a full disk must fail and leave the previous file whole, never
// rename a truncated copy over it. A file-size limit stands in for the full disk.
TEST_F(JSONFileTest, ASaveThatRunsOutOfRoomKeepsThePreviousFile) {
    const QByteArray previous = *JSONFile::encode(sample);
    writeFile(file.path(), previous);

    QJsonObject large;
    for (int i = 0; i < 200; ++i) {
        large.insert(QStringLiteral("key%1").arg(i), QString(40, u'x'));
    }

    struct rlimit original {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &original), 0);
    const auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = original;
    limited.rlim_cur = 512;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const auto result = file.save(large);
    ::setrlimit(RLIMIT_FSIZE, &original);
    ::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(result);
    EXPECT_EQ(contents(file.path()), previous);
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden).size(), 1); // no temporary left
}

// Reading is where a hand-made or hostile data file could make the program follow a link,
// wait for ever or fill its memory: only a regular file within the cap is read.
TEST_F(JSONFileTest, OnlyARegularFileWithinTheCapIsRead) {
    const QString target = folder.filePath(QStringLiteral("elsewhere.json"));
    writeFile(target, "[]");
    struct Case {
        const char* name;
        std::function<void(const QByteArray& path)> make;
    };
    const std::vector<Case> unreadable{
        {"link to a file",
         [&](const QByteArray& path) { ::symlink(QFile::encodeName(target).constData(), path.constData()); }},
        {"link to an endless device",
         [](const QByteArray& path) { ::symlink("/dev/zero", path.constData()); }},
        {"FIFO", [](const QByteArray& path) { ::mkfifo(path.constData(), 0600); }},
        {"folder", [](const QByteArray& path) { ::mkdir(path.constData(), 0700); }},
    };
    for (const Case& test : unreadable) {
        SCOPED_TRACE(test.name);
        const QByteArray path = QFile::encodeName(file.path());
        ::unlink(path.constData());
        ::rmdir(path.constData());
        test.make(path);
        EXPECT_TRUE(file.exists());
        EXPECT_FALSE(file.read());
        EXPECT_FALSE(file.save(sample)) << "nothing is written through it either";
    }
    EXPECT_EQ(contents(target), QByteArray("[]"));
    EXPECT_EQ(modeOf(target), 0644u);

    ::rmdir(QFile::encodeName(file.path()).constData());
    writeFile(file.path(), QByteArray(100, ' '));
    EXPECT_FALSE(JSONFile::readDataFile(file.path(), 99));
    const auto within = JSONFile::readDataFile(file.path(), 100);
    ASSERT_TRUE(within);
    EXPECT_EQ(within->size(), 100);
}

// The lock of the data folder: only a live program holds it. A live holder is never taken
// over, whatever its file says and whether the folder can be written; a lock nobody holds
// any more (its program ended, or its process number is this run's own, given again) is
// taken, or, in a read-only folder, left as it is while the program starts without it.
// Anything at the lock's name that is not a regular file is no lock: it is named, never
// waited on, never removed.
#include "Application/DataFolderLock.h"

#include "support/SmallFileSystems.h"
#include "support/StoreFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvalo {
namespace {

// A lock file as a program that ended without releasing it leaves it.
QByteArray leftLock(qint64 processID) {
    return QByteArray::number(processID) + '\n' +
           QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n' +
           QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' +
           QSysInfo::bootUniqueId() + '\n';
}

qint64 endedProcess() {
    QProcess process;
    process.start(QStringLiteral("true"), {});
    process.waitForFinished();
    return process.processId() > 0 ? process.processId() : 999999;
}

TEST(DataFolderLock, OnlyALiveProgramHoldsTheFolder) {
    const qint64 own = QCoreApplication::applicationPid();
    using Outcome = DataFolderLock::Outcome;
    const auto leave = [](qint64 processID) {
        return [processID](const QString& lockPath) {
            return testing::writeFile(lockPath, leftLock(processID));
        };
    };
    const struct {
        const char* name;
        std::function<bool(const QString&)> make; // what stands at the lock's name; none: a live lock
        bool readOnly;
        Outcome outcome;
        const char* reason; // part of the notice of a run without the lock
    } cases[] = {
        {"held by a live lock of this very process", {}, false, Outcome::heldByAnother, ""},
        {"left with this run's own process number", leave(own), false, Outcome::held, ""},
        {"left by a program that ended", leave(endedProcess()), false, Outcome::held, ""},
        {"a folder at its name", [](const QString& lockPath) { return QDir().mkpath(lockPath + "/kept"); },
         false, Outcome::notHeld, "(a folder is in its place)"},
        {"a named pipe at its name",
         [](const QString& lockPath) { return ::mkfifo(QFile::encodeName(lockPath).constData(), 0600) == 0; },
         false, Outcome::notHeld, "(a named pipe is in its place)"},
        {"a link to a file at its name",
         [](const QString& lockPath) {
             return testing::writeFile(lockPath + ".target", "not a lock") &&
                    QFile::link(lockPath + ".target", lockPath);
         },
         false, Outcome::notHeld, "(a symbolic link is in its place)"},
        // Last: without a mount namespace, they are skipped.
        {"held by a live lock, the folder read-only", {}, true, Outcome::heldByAnother, ""},
        {"left by a program that ended, the folder read-only", leave(endedProcess()), true, Outcome::notHeld,
         "(the data folder is read-only)"},
        {"no lock, the folder read-only", [](const QString&) { return true; }, true, Outcome::notHeld,
         "(the data folder is read-only)"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        QTemporaryDir folder;
        const QString lockPath = QDir(folder.path()).filePath(DataFolderLock::fileName);
        std::optional<DataFolderLock> holder;
        if (testCase.make) {
            ASSERT_TRUE(testCase.make(lockPath));
        } else {
            ASSERT_EQ(holder.emplace(folder.path()).claim().outcome, Outcome::held);
        }
        struct stat before {};
        ::lstat(QFile::encodeName(lockPath).constData(), &before);
        std::optional<testing::ReadOnlyFolder> readOnly;
        if (testCase.readOnly) {
            readOnly.emplace(folder.path());
            if (readOnly->notPermitted()) {
                GTEST_SKIP() << "no mount namespace here: run the suite through ctest";
            }
            ASSERT_TRUE(readOnly->mounted()) << readOnly->error().toStdString();
        }

        std::optional<DataFolderLock> lock(std::in_place, folder.path());
        const DataFolderLock::Claim claim = lock->claim();
        EXPECT_EQ(claim.outcome, testCase.outcome);
        switch (testCase.outcome) {
        case Outcome::heldByAnother:
            ASSERT_TRUE(claim.holder);
            EXPECT_EQ(claim.holder->processID, own);
            EXPECT_EQ(claim.holder->hostName, QSysInfo::machineHostName());
            EXPECT_EQ(
                DataFolderLock::heldByAnotherMessage(folder.path(), claim.holder),
                QStringLiteral("the data folder %1 is in use by another Corvalo (process %2 on %3), started "
                               "in another session. Quit that one to use it here; this one ends without "
                               "reading or writing it.")
                    .arg(folder.path())
                    .arg(own)
                    .arg(QSysInfo::machineHostName()));
            break;
        case Outcome::held:
            EXPECT_TRUE(testing::readFile(lockPath).startsWith(QByteArray::number(own) + '\n'));
            lock.reset();
            EXPECT_FALSE(QFileInfo::exists(lockPath)) << "released, the file goes";
            break;
        case Outcome::notHeld: {
            EXPECT_EQ(
                DataFolderLock::notHeldNotice(lockPath, claim.reason),
                QStringLiteral("Corvalo runs without its lock %1 %2: a Corvalo started on this data folder "
                               "from another session would not be stopped.")
                    .arg(lockPath, QString::fromUtf8(testCase.reason)));
            lock.reset();
            struct stat after {};
            const bool wasThere = before.st_ino != 0;
            EXPECT_EQ(::lstat(QFile::encodeName(lockPath).constData(), &after) == 0, wasThere);
            EXPECT_EQ(after.st_ino, before.st_ino) << "left as it was";
            EXPECT_EQ(after.st_mode, before.st_mode);
            break;
        }
        }
    }
}

// A program that releases the folder removes the lock file while it still holds it, and
// another may create a new one at once: a program that opened the old file and then locked
// it must find that the name no longer leads there, and lock the new one. The file is
// replaced while this process locks it: the test's own flock does so, then locks.
struct ReplacedWhileLocking {
    QString path;     // replaced at the first lock taken while set
    int replaced = 0; // how many times it was
    int locks = 0;    // the locks taken while set
};
ReplacedWhileLocking* replacedWhileLocking = nullptr;

TEST(DataFolderLock, ALockFileReplacedWhileItIsLockedIsOpenedAgain) {
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replaced between its opening and its lock" : "left as it is");
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        DataFolderLock lock(folder.path());
        ReplacedWhileLocking race{replace ? lock.lockFilePath() : QString()};
        replacedWhileLocking = &race;
        const DataFolderLock::Claim claim = lock.claim();
        replacedWhileLocking = nullptr;

        EXPECT_EQ(claim.outcome, DataFolderLock::Outcome::held);
        EXPECT_EQ(race.replaced, replace ? 1 : 0);
        EXPECT_EQ(race.locks, replace ? 2 : 1);
        // The file the name leads to now is the one held: nobody else can lock it.
        const int other = ::open(QFile::encodeName(lock.lockFilePath()).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(other, 0);
        EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
        ::close(other);
    }
}

} // namespace
} // namespace corvalo

// The lock taken by the program under test: while a test sets `replacedWhileLocking`, the
// first lock renames a new file over that path before it locks, as a program releasing the
// folder and another starting on it would between the opening and the lock.
extern "C" int flock(int descriptor, int operation) {
    using Flock = int (*)(int, int);
    static const auto systemFlock = reinterpret_cast<Flock>(::dlsym(RTLD_NEXT, "flock"));
    if (corvalo::ReplacedWhileLocking* race = corvalo::replacedWhileLocking) {
        ++race->locks;
        if (!race->path.isEmpty() && race->replaced == 0) {
            const QString fresh = race->path + QStringLiteral(".new");
            if (corvalo::testing::writeFile(fresh, "another program's\n") &&
                ::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(race->path).constData()) ==
                    0) {
                ++race->replaced;
            }
        }
    }
    return systemFlock(descriptor, operation);
}

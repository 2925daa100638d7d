// The lock of the data folder: a live holder is never taken over, whatever its file says;
// a lock nobody holds any more (its program ended, or its process number is this run's
// own, given again) is.
#include "Application/DataFolderLock.h"

#include "support/StoreFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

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

TEST(DataFolderLock, ALiveHolderKeepsTheFolderAndALeftLockIsTakenOver) {
    const qint64 own = QCoreApplication::applicationPid();
    const struct {
        const char* name;
        std::optional<qint64> leftBy; // a file left behind; none: a live lock holds it
        bool taken;
    } cases[] = {
        {"held by a live lock of this very process", std::nullopt, false},
        {"left with this run's own process number", own, true},
        {"left by a program that ended", endedProcess(), true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        QTemporaryDir folder;
        std::optional<DataFolderLock> holder;
        if (testCase.leftBy) {
            ASSERT_TRUE(testing::writeFile(QDir(folder.path()).filePath(DataFolderLock::fileName),
                                           leftLock(*testCase.leftBy)));
        } else {
            ASSERT_EQ(holder.emplace(folder.path()).claim().outcome, DataFolderLock::Outcome::held);
        }

        DataFolderLock lock(folder.path());
        const DataFolderLock::Claim claim = lock.claim();
        EXPECT_EQ(claim.outcome,
                  testCase.taken ? DataFolderLock::Outcome::held : DataFolderLock::Outcome::heldByAnother);
        if (!testCase.taken) {
            ASSERT_TRUE(claim.holder);
            EXPECT_EQ(claim.holder->processID, own);
            EXPECT_EQ(claim.holder->hostName, QSysInfo::machineHostName());
            EXPECT_EQ(DataFolderLock::heldByAnotherMessage(folder.path(), claim.holder),
                      QStringLiteral("the data folder %1 is in use by another Corvalo (process %2 on %3), started "
                                     "in another session. Quit that one to use it here; this one ends without "
                                     "reading or writing it.")
                          .arg(folder.path())
                          .arg(own)
                          .arg(QSysInfo::machineHostName()));
        } else {
            EXPECT_TRUE(testing::readFile(lock.lockFilePath()).startsWith(QByteArray::number(own) + '\n'));
        }
    }
}

} // namespace
} // namespace corvalo

// Two programs on one data folder, as two logins on one home start them (each with its
// own runtime folder, or one without any): the second says which program holds the
// folder and ends before it reads or writes the histories; the first keeps every copy.
// A lock that a killed program left behind does not stop the next start.
#include "CorvaloProcess.h"
#include "SeriesClipboardOwner.h"
#include "X11WindowGeometry.h"

#include "Models/ClipboardEntry.h"
#include "Persistence/RecordListFile.h"
#include "support/StoreFiles.h"
#include "support/TemporaryHome.h"

#include <QDirIterator>
#include <QMap>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace corvalo {
namespace {

using testing::waitFor;

// The records of the clipboard history and the images, file by file: what a second
// program could lose. (The first one goes on adding what it recognises in the image.)
QMap<QString, QByteArray> historyIn(const QString& dataFolder) {
    QMap<QString, QByteArray> contents;
    const auto entries =
        RecordListFile<ClipboardEntry>(QDir(dataFolder).filePath(QStringLiteral("clipboard.json")))
            .readStrict();
    if (entries) {
        for (const ClipboardEntry& entry : *entries) {
            contents[QStringLiteral("clipboard.json")] += entry.id.toByteArray() + ' ';
        }
    }
    QDirIterator images(QDir(dataFolder).filePath(QStringLiteral("Clipboard")), QDir::Files | QDir::Hidden);
    while (images.hasNext()) {
        const QString path = images.next();
        contents.insert(QDir(dataFolder).relativeFilePath(path), testing::readFile(path));
    }
    return contents;
}

// The names of the visible windows of a running program.
QStringList windowsOf(const QProcess& program) {
    QStringList names;
    for (const QString& window : testing::windowsFound(
             {QStringLiteral("--all"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
              QString::number(program.processId()), QStringLiteral("--name"), QStringLiteral(".")})) {
        const QString name =
            testing::outputOf(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window});
        if (!name.isEmpty()) {
            names.append(name.trimmed());
        }
    }
    return names;
}

class CorvaloOneDataFolder : public ::testing::Test {
protected:
    struct Program {
        QProcess process;
        QByteArray log;
    };

    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"))
            << "needs an X display with a window manager: scripts/test-desktop.sh x11-wm ...";
        ASSERT_TRUE(testing::skipTheTutorial(home.dataFolder()));
    }
    void TearDown() override {
        for (Program* program : {&first, &second}) {
            if (program->process.state() != QProcess::NotRunning) {
                program->process.kill();
                program->process.waitForFinished(5000);
            }
        }
    }

    // Starts the program with its own runtime folder `runtime` under the home (none when
    // empty).
    void launch(Program& program, const QString& runtime) {
        ASSERT_TRUE(testing::startLogged(program.process, home.path(), runtime));
    }
    // Launches it and waits until it has shown its first window.
    void start(Program& program, const QString& runtime) {
        ASSERT_NO_FATAL_FAILURE(launch(program, runtime));
        ASSERT_TRUE(testing::waitForErrorOutput(program.process, program.log, "[Corvalo]", 30000))
            << program.log.toStdString();
    }
    void quit(Program& program) {
        program.process.terminate();
        ASSERT_TRUE(program.process.waitForFinished(20000));
        EXPECT_EQ(program.process.exitCode(), 0);
    }

    QList<ClipboardEntryKind> savedKinds() const {
        QList<ClipboardEntryKind> kinds;
        const auto entries =
            RecordListFile<ClipboardEntry>(QDir(home.dataFolder()).filePath(QStringLiteral("clipboard.json")))
                .readStrict();
        if (entries) {
            for (const ClipboardEntry& entry : *entries) {
                kinds.append(entry.kind);
            }
        }
        return kinds;
    }
    QString lockFile() const { return QDir(home.dataFolder()).filePath(QStringLiteral("in-use.lock")); }

    testing::TemporaryHome home;
    Program first;
    Program second;
};

TEST_F(CorvaloOneDataFolder, ASecondProgramSaysWhichProgramHoldsTheFolderAndEnds) {
    testing::SeriesClipboardOwner owner(QStringLiteral(CORVALO_CLIPBOARD_PEER));
    ASSERT_TRUE(owner.waitForLine("ready", 10000));
    ASSERT_NO_FATAL_FAILURE(start(first, QStringLiteral("run-first")));
    // One copy after another, each saved by the program before the next.
    const auto copy = [&](const QByteArray& line, long number) {
        return owner.copy(line, number) && waitFor([&] { return savedKinds().size() == number; }, 20000);
    };
    ASSERT_TRUE(copy("text the first copy", 1));
    ASSERT_TRUE(copy("text the second copy", 2));
    ASSERT_TRUE(copy("image 7", 3));
    const QList<ClipboardEntryKind> copies{ClipboardEntryKind::image, ClipboardEntryKind::text,
                                           ClipboardEntryKind::text};
    ASSERT_TRUE(waitFor([&] { return savedKinds() == copies; }, 20000))
        << testing::readFile(QDir(home.dataFolder()).filePath(QStringLiteral("clipboard.json")))
               .toStdString();
    const QMap<QString, QByteArray> before = historyIn(home.dataFolder());
    ASSERT_EQ(before.size(), 2) << "the list and the image";

    const QByteArray holder = "is in use by another Corvalo (process " +
                              QByteArray::number(first.process.processId()) + " on " +
                              QSysInfo::machineHostName().toUtf8() + ")";
    for (const QString& runtime : {QStringLiteral("run-second"), QString()}) {
        SCOPED_TRACE(runtime.isEmpty() ? "without a runtime folder" : "with a runtime folder of its own");
        second.log.clear();
        ASSERT_NO_FATAL_FAILURE(launch(second, runtime));
        EXPECT_TRUE(testing::waitForErrorOutput(
            second.process, second.log,
            "corvalo: the data folder ~/.local/share/org.corvalo.Corvalo " + holder, 30000))
            << second.log.toStdString();
        // Said where a user who started it from a launcher looks, too: a message, which
        // ends the program once read.
        EXPECT_TRUE(
            waitFor([&] { return windowsOf(second.process).contains(QStringLiteral("Corvalo")); }, 30000))
            << "no message shown";
        // Asked to quit meanwhile, it ends as the message's OK would end it.
        second.process.terminate();
        ASSERT_TRUE(second.process.waitForFinished(30000));
        second.log += second.process.readAllStandardError();
        EXPECT_EQ(second.process.exitCode(), 1);
        EXPECT_FALSE(second.log.contains("[Corvalo]")) << "it showed nothing else";
        EXPECT_EQ(historyIn(home.dataFolder()), before);
    }

    // The first goes on as before.
    ASSERT_EQ(first.process.state(), QProcess::Running);
    ASSERT_TRUE(copy("text copied after the second ended", 4));
    EXPECT_TRUE(waitFor([&] { return savedKinds().size() == 4; }, 20000));
    ASSERT_NO_FATAL_FAILURE(quit(first));
    EXPECT_FALSE(QFileInfo::exists(lockFile())) << "released at quit";
}

TEST_F(CorvaloOneDataFolder, ALockThatAKilledProgramLeftBehindDoesNotStopTheNextStart) {
    ASSERT_NO_FATAL_FAILURE(start(first, QStringLiteral("run-first")));
    first.process.kill();
    ASSERT_TRUE(first.process.waitForFinished(10000));
    ASSERT_TRUE(QFileInfo::exists(lockFile())) << "a killed program cannot remove its lock";

    ASSERT_NO_FATAL_FAILURE(start(second, QStringLiteral("run-second")));
    EXPECT_TRUE(
        testing::readFile(lockFile()).startsWith(QByteArray::number(second.process.processId()) + '\n'));
    ASSERT_NO_FATAL_FAILURE(quit(second));
}

// A named pipe at the lock's name is no lock: the program starts (it never waits on the
// pipe), says once that it runs without its lock, and leaves the pipe as it is.
TEST_F(CorvaloOneDataFolder, ANamedPipeAtTheLocksNameDoesNotStopTheStart) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(lockFile()).constData(), 0600), 0);
    ASSERT_NO_FATAL_FAILURE(start(first, QStringLiteral("run-first")));
    EXPECT_TRUE(testing::waitForErrorOutput(first.process, first.log,
                                            "corvalo: Corvalo runs without its lock "
                                            "~/.local/share/org.corvalo.Corvalo/in-use.lock (a named pipe is "
                                            "in its place)",
                                            20000))
        << first.log.toStdString();
    ASSERT_NO_FATAL_FAILURE(quit(first));
    EXPECT_EQ(first.log.count("runs without its lock"), 1);
    EXPECT_TRUE(QFileInfo(lockFile()).exists() && !QFileInfo(lockFile()).isFile()) << "left as it is";
}

} // namespace
} // namespace corvalo

// The real program asked to quit (SIGTERM) while it takes in large copies made with
// xclip: whatever it had begun to take (a copy being read, one being prepared, the copies
// seen after it) is in clipboard.json once it has ended, newest first.
#include "CorvaloProcess.h"
#include "PeerProcess.h"

#include "Clipboard/ClipboardContent.h"
#include "Models/ClipboardEntry.h"
#include "Persistence/RecordListFile.h"
#include "support/StoreFiles.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <optional>
#include <vector>

namespace corvalo {
namespace {

constexpr qsizetype megabyte = 1000 * 1000;

// An ASCII text of about `bytes` bytes, its first line naming it.
QByteArray copiedText(const QByteArray& name, qsizetype bytes) {
    const QByteArray line = "a line of a long copy, made before the program was asked to quit\n";
    return name + '\n' + line.repeated(bytes / line.size() + 1);
}

class QuitWhileCopying : public ::testing::Test {
protected:
    testing::TemporaryHome home;
    std::optional<QProcess> corvalo;
    QByteArray log; // standard error of the current run
    std::vector<std::unique_ptr<testing::PeerProcess>> owners;
    int copies = 0;

    void start() {
        corvalo.emplace();
        QProcessEnvironment environment =
            testing::launchEnvironment(QDir(home.path()).filePath(QStringLiteral("run")));
        environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                           QStringLiteral("org.corvalo.Corvalo.presence.info=true;"
                                          "org.corvalo.Corvalo.clipboard.info=true"));
        corvalo->setProcessEnvironment(environment);
        corvalo->setStandardOutputFile(QProcess::nullDevice());
        corvalo->start(testing::corvaloProgram(), {});
        ASSERT_TRUE(corvalo->waitForStarted(10000));
        log.clear();
        // The first presence line comes once the program is up and watching.
        ASSERT_TRUE(logHolds("visible windows:", 1, 30000)) << log.toStdString();
    }

    // Reads the program's standard error until `line` is in it `count` times.
    bool logHolds(const QByteArray& line, qsizetype count, int milliseconds = 30000) {
        return testing::waitFor(
            [&] {
                corvalo->waitForReadyRead(10);
                log += corvalo->readAllStandardError();
                return log.count(line) >= count || corvalo->state() != QProcess::Running;
            },
            milliseconds) &&
               log.count(line) >= count;
    }

    // Another application (xclip) copies `text`, serving it until the next copy.
    void copy(const QByteArray& text) {
        const QString file = QDir(home.path()).filePath(QStringLiteral("copy-%1.txt").arg(++copies));
        ASSERT_TRUE(testing::writeFile(file, text));
        owners.push_back(std::make_unique<testing::PeerProcess>(
            QStringLiteral("xclip"),
            QStringList{QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                        QStringLiteral("-t"), QStringLiteral("UTF8_STRING"), QStringLiteral("-i"), file},
            QByteArray(), testing::PeerProcess::Errors::hidden));
    }

    // SIGTERM, as the session or `kill` sends it; the program ends by itself.
    void quit() {
        corvalo->terminate();
        ASSERT_TRUE(corvalo->waitForFinished(60000)) << "the program did not end";
        log += corvalo->readAllStandardError();
        EXPECT_EQ(corvalo->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(corvalo->exitCode(), 0);
        EXPECT_FALSE(log.contains("not saved")) << log.toStdString();
    }

    // The saved history, newest first: the first line of each text.
    std::string savedTexts() const {
        const auto saved =
            RecordListFile<ClipboardEntry>(QDir(home.dataFolder()).filePath(QStringLiteral("clipboard.json")))
                .readStrict();
        QStringList names;
        if (saved) {
            for (const ClipboardEntry& entry : *saved) {
                names.append(entry.text ? QString(*entry.text).section(u'\n', 0, 0) : entry.displayTitle());
            }
        }
        return names.join(QStringLiteral(" | ")).toStdString();
    }

    // What savedTexts() gives for these texts, newest first.
    static std::string namesOf(QList<QByteArray> texts) {
        QStringList names;
        for (const QByteArray& text : texts) {
            names.prepend(QString::fromUtf8(text.left(text.indexOf('\n'))));
        }
        return names.join(QStringLiteral(" | ")).toStdString();
    }
};

TEST_F(QuitWhileCopying, ACopyBeingReadOrPreparedIsSavedBeforeTheProgramEnds) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"))
        << "needs an X display: scripts/test-desktop.sh x11-wm ...";
    struct Case {
        const char* name;
        // The line after which the signal is sent, and the stage the program says it waited for.
        QByteArray signalAfter;
        QByteArray stage;
        // Large enough for the stage to last well beyond the signal, small enough for the
        // quit's wait however busy the machine (a 50 MB read can take 5 s then).
        qsizetype bytes;
    };
    const QList<Case> cases{
        {"being read", "reading another client's copy", "(being read: yes;", 10 * megabyte},
        {"being prepared", "is being prepared", "(being read: no; being prepared or waiting: 1)", 50 * megabyte},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(start());
        const QByteArray text = copiedText(QByteArray("copy ") + row.name, row.bytes);
        ASSERT_NO_FATAL_FAILURE(copy(text));
        ASSERT_TRUE(logHolds(row.signalAfter, 1)) << log.toStdString();
        ASSERT_NO_FATAL_FAILURE(quit());

        EXPECT_TRUE(log.contains(row.stage)) << log.toStdString();
        // Whole and unchanged, on top of what the earlier rows saved.
        const auto saved =
            RecordListFile<ClipboardEntry>(QDir(home.dataFolder()).filePath(QStringLiteral("clipboard.json")))
                .readStrict();
        ASSERT_TRUE(saved && !saved->isEmpty()) << savedTexts();
        EXPECT_EQ(saved->first().contentHash, ClipboardContent::hash(text)) << savedTexts();
        EXPECT_EQ(saved->first().text->size(), text.size());
    }
}

TEST_F(QuitWhileCopying, TheCopiesSeenAfterALargeOneAreSavedInOrder) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"))
        << "needs an X display: scripts/test-desktop.sh x11-wm ...";
    ASSERT_NO_FATAL_FAILURE(start());
    // Each copy is long enough to be prepared on a worker, so that the log tells when the
    // program has seen it; the next one is made at once.
    QList<QByteArray> texts{copiedText("the large copy", 50 * megabyte)};
    for (const QByteArray name : {"second", "third", "fourth"}) {
        texts.append(copiedText(name, 300 * 1000));
    }
    for (qsizetype index = 0; index < texts.size(); ++index) {
        ASSERT_NO_FATAL_FAILURE(copy(texts.at(index)));
        ASSERT_TRUE(logHolds("is being prepared", index + 1)) << log.toStdString();
    }
    ASSERT_NO_FATAL_FAILURE(quit());

    EXPECT_EQ(savedTexts(), namesOf(texts));
    // How many waited behind another when they were seen (it depends on the machine's speed).
    for (const QByteArray& line : log.split('\n')) {
        if (line.contains("is being prepared") || line.contains("stopping:")) {
            std::cout << line.toStdString() << std::endl;
        }
    }
}

} // namespace
} // namespace corvalo

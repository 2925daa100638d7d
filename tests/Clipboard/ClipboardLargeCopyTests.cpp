// Large text copies, which the watcher hashes and measures on a worker thread: recorded
// once and exactly as a small copy would be, in the order they were made, also when the
// watcher stops (the program quits) meanwhile.
#include "ClipboardControllerFixture.h"

#include "Clipboard/ClipboardContent.h"
#include "Persistence/RecordListFile.h"

#include <QDir>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace corvalo {
namespace {

using corvalo::testing::waitUntil;

const QString utf8Text(pasteboardtype::utf8PlainText);
const QString html(pasteboardtype::html);

// A text long enough to be prepared on the worker, its first line naming it.
QString largeText(const QString& name, const QString& line = QStringLiteral("a line of a long copy\n")) {
    return name + u'\n' + line.repeated(ClipboardController::backgroundTextLength / line.size() + 1);
}

class LargeCopyTest : public ClipboardControllerTest {
protected:
    QList<ClipboardEntry> recorded;

    LargeCopyTest() {
        controller->onTextRecorded = [this](const ClipboardEntry& entry) { recorded.append(entry); };
    }

    bool waitForRecording() {
        return waitUntil([&] { return !controller->isPreparingCopy(); });
    }
};

TEST_F(LargeCopyTest, IsRecordedOnceAsTheSameCopyMadeSmallWouldBe) {
    struct Case {
        const char* name;
        QString text;
    };
    const QList<Case> cases{
        {"ASCII", largeText(QStringLiteral("Release notes"))},
        {"other scripts", largeText(QStringLiteral("Überblick – 概要"), QStringLiteral("Zeile – 行 😀\n"))},
        {"white space first", QStringLiteral("\n \t").repeated(3) + largeText(QStringLiteral("Indented"))},
    };
    for (const Case& copy : cases) {
        SCOPED_TRACE(copy.name);
        recorded.clear();
        const QMap<QString, QByteArray> copied{{utf8Text, copy.text.toUtf8()}, {html, "<p>notes</p>"}};
        pasteboard.simulateCopy(copied);
        controller->poll();
        // Recorded from the event loop once the worker is done.
        EXPECT_TRUE(controller->isPreparingCopy());
        EXPECT_TRUE(store.entries().isEmpty());
        ASSERT_TRUE(waitForRecording());

        ASSERT_EQ(store.entries().size(), 1);
        const ClipboardEntry entry = store.entries().first();
        EXPECT_EQ(entry.text, copy.text);
        EXPECT_EQ(entry.contentHash, ClipboardContent::hash(copy.text.toUtf8()));
        EXPECT_EQ(entry.storageBytes, copy.text.toUtf8().size() + qsizetype(std::strlen("<p>notes</p>")));
        EXPECT_EQ(entry.richTextRepresentations.value_or(QMap<QString, QByteArray>()),
                  (QMap<QString, QByteArray>{{html, "<p>notes</p>"}}));
        EXPECT_EQ(entry.sourceApplicationName, QStringLiteral("Editor"));
        // Kept in the form and titled as a text recorded at once.
        ClipboardEntry direct;
        direct.text = RecordText(copy.text);
        EXPECT_EQ(entry.displayTitle(), direct.displayTitle());
        EXPECT_EQ(entry.text->isASCII(), direct.text->isASCII());
        ASSERT_EQ(recorded.size(), 1);
        EXPECT_EQ(recorded.first().id, entry.id);

        controller->poll();
        EXPECT_FALSE(controller->isPreparingCopy());
        store.deleteEntry(entry);
    }
}

TEST_F(LargeCopyTest, CopiesSeenWhileOneIsPreparedFollowItInOrder) {
    const QString first = largeText(QStringLiteral("first"));
    const QString third = largeText(QStringLiteral("third"));
    pasteboard.simulateTextCopy(first);
    controller->poll();
    // A short copy waits its turn behind the large one.
    pasteboard.simulateTextCopy(QStringLiteral("second"));
    controller->poll();
    pasteboard.simulateTextCopy(third);
    controller->poll();
    pasteboard.simulateCopy({{QString(pasteboardtype::png), pngBytes(testImage())}});
    controller->poll();
    ASSERT_TRUE(waitForRecording());

    ASSERT_EQ(store.entries().size(), 4);
    EXPECT_EQ(store.entries().at(0).kind, ClipboardEntryKind::image);
    EXPECT_EQ(history().mid(1), (QStringList{third, QStringLiteral("second"), first}));
    ASSERT_EQ(recorded.size(), 3);
    EXPECT_EQ(recorded.at(0).text, first);
    EXPECT_EQ(recorded.at(2).text, third);
}

TEST_F(LargeCopyTest, TheSameLargeTextAgainKeepsOneRecordAtTheTop) {
    const QString large = largeText(QStringLiteral("copied twice"));
    pasteboard.simulateTextCopy(large);
    controller->poll();
    ASSERT_TRUE(waitForRecording());
    pasteboard.simulateTextCopy(QStringLiteral("in between"));
    controller->poll();
    ASSERT_TRUE(
        store.setMetadata(QStringLiteral("Kept name"), std::nullopt, std::nullopt, store.entries().at(1).id));

    // Twice more, the second time while the first is still being prepared.
    pasteboard.simulateTextCopy(large);
    controller->poll();
    pasteboard.simulateTextCopy(large);
    controller->poll();
    ASSERT_TRUE(waitForRecording());

    EXPECT_EQ(history(), (QStringList{large, QStringLiteral("in between")}));
    EXPECT_EQ(store.entries().first().name, QStringLiteral("Kept name"));
}

TEST_F(LargeCopyTest, AWriteOfTheProgramsOwnMadeMeanwhileStaysOnTop) {
    const QString large = largeText(QStringLiteral("copied before the write"));
    pasteboard.simulateTextCopy(large);
    controller->poll();
    // Records are dated to the millisecond: the write comes in a later one. The event loop
    // does not run meanwhile, so the copy is still waiting.
    QThread::msleep(3);
    ASSERT_TRUE(controller->copyText(QStringLiteral("written by the program"), true).isWritten());
    ASSERT_TRUE(waitForRecording());
    controller->poll();

    EXPECT_EQ(history(), (QStringList{QStringLiteral("written by the program"), large}));
}

// Quitting stops the watcher: what it had begun to take is recorded first, in order,
// and is on disk once the store's saves are done.
TEST_F(LargeCopyTest, StoppingRecordsWhatTheWatcherHadBegunToTakeInOrder) {
    struct Case {
        const char* name;
        // Makes the copies; answers them oldest first.
        std::function<QStringList(const QString& tag)> copy;
    };
    // Another application's copy that is still being read; it is in memory (and counted)
    // once the event loop has run for a moment.
    const auto readLater = [this](const QString& text) {
        pasteboard.reading = true;
        QTimer::singleShot(50, &store, [this, text] {
            pasteboard.simulateTextCopy(text);
            pasteboard.reading = false;
        });
    };
    const QList<Case> cases{
        {"a copy being prepared",
         [&](const QString& tag) {
             const QString large = largeText(tag);
             pasteboard.simulateTextCopy(large);
             controller->poll();
             return QStringList{large};
         }},
        {"three copies queued behind it",
         [&](const QString& tag) {
             const QStringList copies{
                 largeText(tag + QStringLiteral(" first")), tag + QStringLiteral(" second"),
                 largeText(tag + QStringLiteral(" third")), tag + QStringLiteral(" fourth")};
             for (const QString& copy : copies) {
                 pasteboard.simulateTextCopy(copy);
                 controller->poll();
             }
             return copies;
         }},
        {"a copy read but not looked at yet",
         [&](const QString& tag) {
             const QString large = largeText(tag);
             pasteboard.simulateTextCopy(large);
             return QStringList{large};
         }},
        {"a copy being read",
         [&](const QString& tag) {
             const QString large = largeText(tag);
             readLater(large);
             return QStringList{large};
         }},
        {"a copy being read behind one being prepared",
         [&](const QString& tag) {
             const QStringList copies{largeText(tag + QStringLiteral(" prepared")),
                                      tag + QStringLiteral(" being read")};
             pasteboard.simulateTextCopy(copies.first());
             controller->poll();
             readLater(copies.last());
             return copies;
         }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        recorded.clear();
        const QStringList copies = row.copy(QString::fromUtf8(row.name));
        ASSERT_TRUE(controller->stop());
        EXPECT_FALSE(controller->isPreparingCopy());

        QStringList newestFirst = copies;
        std::reverse(newestFirst.begin(), newestFirst.end());
        EXPECT_EQ(history(), newestFirst);
        ASSERT_EQ(recorded.size(), copies.size());
        EXPECT_EQ(recorded.last().text, copies.last());
        store.waitForSaves();
        const auto saved =
            RecordListFile<ClipboardEntry>(QDir(home.dataFolder()).filePath(QStringLiteral("clipboard.json")))
                .readStrict();
        ASSERT_TRUE(saved);
        QStringList savedTexts;
        for (const ClipboardEntry& entry : *saved) {
            savedTexts.append(entry.text.value_or(QString()));
        }
        EXPECT_EQ(savedTexts, newestFirst);
        // Nothing is started for a copy recorded while stopping.
        EXPECT_FALSE(controller->isCapturingSourceContext());

        const ClipboardRecords left = store.entries();
        for (const ClipboardEntry& entry : left) {
            store.deleteEntry(entry);
        }
    }
}

TEST_F(LargeCopyTest, StoppingGivesUpOnACopyStillBeingReadWhenTheWaitRunsOut) {
    pasteboard.reading = true; // and stays so: the owner never finishes
    EXPECT_FALSE(controller->stop(std::chrono::milliseconds(100)));
    EXPECT_FALSE(controller->isPreparingCopy());
    EXPECT_TRUE(store.entries().isEmpty());
}

TEST_F(LargeCopyTest, StoppingRecordsASelectionCopyUnderItsSourceWithoutAnswering) {
    const RunningApplication browser = corvalo::testing::testApplication(22, 5151, QStringLiteral("Browser"));
    const QString large = largeText(QStringLiteral("selected before the quit"));
    for (const bool seen : {false, true}) {
        SCOPED_TRACE(seen ? "seen by the request" : "not seen yet");
        QStringList events;
        controller->beginSelectionCopy(ClipboardSourceMetadata::of(browser),
                                       ClipboardController::selectionCopyTimeout,
                                       [&] { events.append(QStringLiteral("capture")); });
        ASSERT_TRUE(
            controller->completeAfterSelectionCopy([&] { events.append(QStringLiteral("complete")); }));
        pasteboard.simulateTextCopy(large);
        if (seen) {
            EXPECT_FALSE(controller->captureSelectionCopyIfNeeded());
        }
        ASSERT_TRUE(controller->stop());

        EXPECT_FALSE(controller->hasPendingSelectionCopy());
        EXPECT_EQ(history(), QStringList{large});
        EXPECT_EQ(store.entries().first().sourceApplicationName, QStringLiteral("Browser"));
        // The quit shows nothing: the request's callbacks never run.
        EXPECT_TRUE(events.isEmpty()) << events.join(u' ').toStdString();
        store.deleteEntry(store.entries().first());
    }
}

TEST_F(LargeCopyTest, ASelectionCopyEndsOnceItsLargeTextIsRecorded) {
    const RunningApplication browser = corvalo::testing::testApplication(22, 5151, QStringLiteral("Browser"));
    QStringList events;
    controller->beginSelectionCopy(ClipboardSourceMetadata::of(browser),
                                   ClipboardController::selectionCopyTimeout,
                                   [&] { events.append(QStringLiteral("capture")); });
    ASSERT_TRUE(controller->completeAfterSelectionCopy([&] { events.append(QStringLiteral("complete")); }));
    const QString large = largeText(QStringLiteral("selected"));
    pasteboard.simulateTextCopy(large);

    EXPECT_FALSE(controller->captureSelectionCopyIfNeeded());
    EXPECT_TRUE(controller->hasPendingSelectionCopy());
    // However long the preparation takes, the copy came in time.
    EXPECT_FALSE(controller->selectionCopyHasExpired(Clock::now() + std::chrono::seconds(5)));
    ASSERT_TRUE(waitForRecording());

    EXPECT_FALSE(controller->hasPendingSelectionCopy());
    EXPECT_EQ(events, (QStringList{"capture", "complete"}));
    EXPECT_EQ(history(), QStringList{large});
    EXPECT_EQ(store.entries().first().sourceApplicationName, QStringLiteral("Browser"));
}

} // namespace
} // namespace corvalo

// The clipboard watcher and writer over an in-memory pasteboard.
#include "ClipboardControllerFixture.h"

#include "Clipboard/ClipboardContent.h"
#include "Persistence/AppPaths.h"
#include "support/TranslatedStringsBundle.h"

#include <QFile>
#include <QRegularExpression>

namespace corvalo {
namespace {

using namespace std::chrono_literals;
using corvalo::testing::processEventsFor;
using corvalo::testing::waitUntil;

const QString utf8Text(pasteboardtype::utf8PlainText);
const QString html(pasteboardtype::html);
const QString rtf(pasteboardtype::rtf);
const QString url(pasteboardtype::url);
const QString fileURL(pasteboardtype::fileURL);
const QString pngType(pasteboardtype::png);

struct ForeignCopy {
    const char* name;
    QMap<QString, QByteArray> representations;
    // Absent: nothing is recorded.
    std::optional<ClipboardEntryKind> kind;
    std::optional<QString> text;
    QMap<QString, QByteArray> keptRepresentations;
    QList<QUrl> files;
};

void PrintTo(const ForeignCopy& copy, std::ostream* out) {
    *out << copy.name;
}

class ForeignCopies : public ClipboardControllerTest, public ::testing::WithParamInterface<ForeignCopy> {};

TEST_P(ForeignCopies, BecomeOneEntryOfTheFirstKindFound) {
    const ForeignCopy& copy = GetParam();
    QList<ClipboardEntry> texts;
    QList<ClipboardEntry> images;
    controller->onTextRecorded = [&](const ClipboardEntry& entry) { texts.append(entry); };
    controller->onImageRecorded = [&](const ClipboardEntry& entry) { images.append(entry); };

    pasteboard.simulateCopy(copy.representations);
    controller->poll();

    if (!copy.kind) {
        EXPECT_TRUE(store.entries().isEmpty());
        EXPECT_TRUE(texts.isEmpty());
        EXPECT_TRUE(images.isEmpty());
        return;
    }
    ASSERT_EQ(store.entries().size(), 1);
    const ClipboardEntry& entry = store.entries().first();
    EXPECT_EQ(entry.kind, *copy.kind);
    EXPECT_EQ(entry.sourceApplicationName, QStringLiteral("Editor"));
    EXPECT_EQ(entry.sourceBundleIdentifier, QStringLiteral("org.example.Editor"));
    EXPECT_FALSE(entry.transformName);
    switch (*copy.kind) {
    case ClipboardEntryKind::text: {
        EXPECT_EQ(entry.text, copy.text);
        EXPECT_EQ(entry.contentHash, ClipboardContent::hash(copy.text->toUtf8()));
        EXPECT_EQ(entry.richTextRepresentations.value_or(QMap<QString, QByteArray>()),
                  copy.keptRepresentations);
        ASSERT_EQ(texts.size(), 1);
        EXPECT_EQ(texts.first().id, entry.id);
        EXPECT_TRUE(images.isEmpty());
        break;
    }
    case ClipboardEntryKind::image: {
        const auto file = store.imageURL(entry);
        ASSERT_TRUE(file);
        QFile stored(file->toLocalFile());
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        EXPECT_EQ(entry.imageFilename, ClipboardContent::hash(stored.readAll()) + QStringLiteral(".png"));
        ASSERT_EQ(images.size(), 1);
        EXPECT_EQ(images.first().id, entry.id);
        EXPECT_TRUE(texts.isEmpty());
        break;
    }
    case ClipboardEntryKind::files:
        EXPECT_EQ(entry.fileURLs, copy.files);
        EXPECT_TRUE(texts.isEmpty());
        EXPECT_TRUE(images.isEmpty());
        break;
    }
}

const QByteArray imageBytes = pngBytes(testImage());

INSTANTIATE_TEST_SUITE_P(
    ClipboardController, ForeignCopies,
    ::testing::Values(
        ForeignCopy{.name = "plain text",
                    .representations = {{utf8Text, "Grüße"}},
                    .kind = ClipboardEntryKind::text,
                    .text = QStringLiteral("Grüße")},
        ForeignCopy{.name = "text with HTML and RTF",
                    .representations = {{utf8Text, "Bold move"},
                                        {html, "<b>Bold</b> move"},
                                        {rtf, "{\\rtf1 Bold move}"},
                                        {QStringLiteral("application/x-other"), "dropped"}},
                    .kind = ClipboardEntryKind::text,
                    .text = QStringLiteral("Bold move"),
                    .keptRepresentations = {{html, "<b>Bold</b> move"}, {rtf, "{\\rtf1 Bold move}"}}},
        ForeignCopy{.name = "only a web address",
                    .representations = {{url, "https://example.org/page"}},
                    .kind = ClipboardEntryKind::text,
                    .text = QStringLiteral("https://example.org/page"),
                    .keptRepresentations = {{url, "https://example.org/page"}}},
        ForeignCopy{.name = "files with an image and text",
                    .representations = {{fileURL, "file:///tmp/a.txt\nfile:///tmp/b%20c.png"},
                                        {pngType, imageBytes},
                                        {utf8Text, "a.txt"}},
                    .kind = ClipboardEntryKind::files,
                    .files = {QUrl("file:///tmp/a.txt"), QUrl("file:///tmp/b%20c.png")}},
        ForeignCopy{.name = "an image with text",
                    .representations = {{pngType, imageBytes}, {utf8Text, "caption"}},
                    .kind = ClipboardEntryKind::image},
        ForeignCopy{.name = "an image that does not decode, with text",
                    .representations = {{pngType, "not an image"}, {utf8Text, "caption"}},
                    .kind = ClipboardEntryKind::text,
                    .text = QStringLiteral("caption")},
        ForeignCopy{.name = "empty text", .representations = {{utf8Text, ""}}},
        ForeignCopy{.name = "nothing at all", .representations = {}},
        ForeignCopy{.name = "concealed text",
                    .representations = {{utf8Text, "hunter2"}, {QString(pasteboardtype::concealed), ""}}},
        ForeignCopy{
            .name = "transient files",
            .representations = {{fileURL, "file:///tmp/a.txt"}, {QString(pasteboardtype::transient), ""}}}),
    [](const auto& info) {
        QString name = QString::fromLatin1(info.param.name);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
        return name.toStdString();
    });

TEST_F(ClipboardControllerTest, WhatIsOnThePasteboardAtCreationIsNeverRecorded) {
    pasteboard.simulateTextCopy(QStringLiteral("copied before the start"));
    const auto fresh = makeController();
    fresh->poll();
    EXPECT_TRUE(store.entries().isEmpty());

    pasteboard.simulateTextCopy(QStringLiteral("copied after"));
    fresh->poll();
    EXPECT_EQ(history(), QStringList{QStringLiteral("copied after")});
}

TEST_F(ClipboardControllerTest, APollWithoutAChangeReadsNothing) {
    pasteboard.simulateTextCopy(QStringLiteral("one"));
    controller->poll();
    ASSERT_EQ(history(), QStringList{QStringLiteral("one")});
    watched.reads = 0;
    controller->poll();
    controller->poll();
    EXPECT_EQ(watched.reads, 0);
    EXPECT_EQ(store.entries().size(), 1);
}

TEST_F(ClipboardControllerTest, AConcealedCopyIsSkippedOnceAndNotLookedAtAgain) {
    pasteboard.simulateCopy({{utf8Text, "hunter2"}, {QString(pasteboardtype::concealed), ""}});
    controller->poll();
    EXPECT_TRUE(store.entries().isEmpty());
    // Only the types were read: the secret itself never was.
    EXPECT_EQ(watched.reads, 1);

    watched.reads = 0;
    controller->poll();
    EXPECT_EQ(watched.reads, 0);
    EXPECT_TRUE(store.entries().isEmpty());

    pasteboard.simulateTextCopy(QStringLiteral("visible"));
    controller->poll();
    EXPECT_EQ(history(), QStringList{QStringLiteral("visible")});
}

TEST_F(ClipboardControllerTest, CopiesBetweenTwoPollsAreOneChange) {
    for (const char* text : {"first", "second", "third"}) {
        pasteboard.simulateTextCopy(QString::fromLatin1(text));
    }
    controller->poll();
    EXPECT_EQ(history(), QStringList{QStringLiteral("third")});
}

TEST_F(ClipboardControllerTest, TheSameContentCopiedAgainMovesItsOneRecordToTheTop) {
    for (const char* text : {"alpha", "beta", "alpha"}) {
        pasteboard.simulateTextCopy(QString::fromLatin1(text));
        controller->poll();
    }
    EXPECT_EQ(history(), (QStringList{"alpha", "beta"}));

    for (int i = 0; i < 2; ++i) {
        pasteboard.simulateCopy({{pngType, imageBytes}});
        controller->poll();
    }
    EXPECT_EQ(store.entries().size(), 3);
    EXPECT_EQ(store.entries().first().kind, ClipboardEntryKind::image);
}

TEST_F(ClipboardControllerTest, ACopyWithNoApplicationInFrontHasNoSource) {
    workspace.frontmost.reset();
    pasteboard.simulateTextCopy(QStringLiteral("from nowhere"));
    controller->poll();
    ASSERT_EQ(store.entries().size(), 1);
    EXPECT_FALSE(store.entries().first().sourceApplicationName);
    EXPECT_FALSE(store.entries().first().sourceBundleIdentifier);
}

TEST_F(ClipboardControllerTest, ARemoteCopyIsLabelledInTheDisplayLanguageAndGetsNoContext) {
    corvalo::testing::TranslatedStringsBundle bundle(
        {{QStringLiteral("de"), QJsonObject{{"clipboard.source_universal", "Entfernte Zwischenablage"}}}});
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("de")}) {
        bundle.setDisplayLanguage(language);
        pasteboard.simulateCopy({{utf8Text, "from the phone " + language.toUtf8()},
                                 {QString(pasteboardtype::remoteClipboard), ""}});
        controller->poll();
        waitForSourceContextCapture();
    }
    ASSERT_EQ(store.entries().size(), 2);
    EXPECT_EQ(store.entries().at(0).sourceApplicationName, QStringLiteral("Entfernte Zwischenablage"));
    EXPECT_EQ(store.entries().at(1).sourceApplicationName, QStringLiteral("Remote Clipboard"));
    for (const ClipboardEntry& entry : store.entries()) {
        EXPECT_FALSE(entry.sourceBundleIdentifier);
    }
    EXPECT_TRUE(reader->calls().isEmpty());
}

TEST_F(ClipboardControllerTest, ACopyOverTheStorageBudgetIsNotRecordedAndSaysWhy) {
    changeSettings([](AppSettings& s) { s.storageBudgetBytes = 64; });
    pasteboard.simulateTextCopy(QString(65, u'x'));
    controller->poll();
    EXPECT_TRUE(store.entries().isEmpty());
    EXPECT_EQ(store.lastSkippedItemReason(),
              QStringLiteral("The copied item is larger than the history storage budget."));

    // An image over the budget is not recorded as its text either.
    pasteboard.simulateCopy({{pngType, imageBytes}, {utf8Text, "short"}});
    controller->poll();
    EXPECT_TRUE(store.entries().isEmpty());

    pasteboard.simulateTextCopy(QStringLiteral("fits"));
    controller->poll();
    EXPECT_EQ(history(), QStringList{QStringLiteral("fits")});
    EXPECT_FALSE(store.lastSkippedItemReason());
}

TEST_F(ClipboardControllerTest, TheProgramsOwnWritesNeverBecomeEntries) {
    pasteboard.simulateCopy({{utf8Text, "Styled"}, {rtf, "{\\rtf1 Styled}"}});
    controller->poll();
    ASSERT_EQ(store.entries().size(), 1);
    const ClipboardEntry styled = store.entries().first();

    struct Write {
        const char* name;
        std::function<bool()> write;
        QMap<QString, QByteArray> written;
    };
    const QList<Write> writes{
        {"text",
         [&] { return controller->copyText(QStringLiteral("value")).isWritten(); },
         {{utf8Text, "value"}}},
        {"image", [&] { return controller->copyImage(testImage()); }, {{pngType, imageBytes}}},
        {"files",
         [&] {
             return controller->copyFiles({QUrl("file:///tmp/a"), QUrl("file:///tmp/b")});
         },
         {{fileURL, "file:///tmp/a\nfile:///tmp/b"}}},
        {"text with representations",
         [&] {
             return controller->writePreservedText(QStringLiteral("t"), {{html, "<i>t</i>"}});
         },
         {{utf8Text, "t"}, {html, "<i>t</i>"}}},
        {"history entry",
         [&] { return controller->recopy(styled); },
         {{utf8Text, "Styled"}, {rtf, "{\\rtf1 Styled}"}}},
    };
    for (const Write& write : writes) {
        SCOPED_TRACE(write.name);
        const int clears = pasteboard.clearCount;
        ASSERT_TRUE(write.write());
        EXPECT_EQ(pasteboard.clearCount, clears + 1);
        EXPECT_EQ(pasteboard.contents(), write.written);
        watched.reads = 0;
        controller->poll();
        EXPECT_EQ(watched.reads, 0);
        EXPECT_EQ(store.entries().size(), 1);
    }

    // The mark of the last own write does not swallow the next real copy.
    pasteboard.simulateTextCopy(QStringLiteral("theirs"));
    controller->poll();
    EXPECT_EQ(history(), (QStringList{"theirs", "Styled"}));
}

TEST_F(ClipboardControllerTest, RecordedWritesAreAttributedToTheProgram) {
    const ClipboardWriteResult text =
        controller->copyText(QStringLiteral("Summary"), true, QStringLiteral("Summarize"));
    ASSERT_TRUE(text.isWritten());
    ASSERT_TRUE(text.recordedEntry());
    EXPECT_TRUE(controller->copyImage(testImage(), true));
    EXPECT_TRUE(controller->copyFiles({QUrl("file:///tmp/report.pdf")}, true));

    ASSERT_EQ(store.entries().size(), 3);
    EXPECT_EQ(store.entries().at(2).id, text.recordedEntry()->id);
    EXPECT_EQ(store.entries().at(2).transformName, QStringLiteral("Summarize"));
    EXPECT_FALSE(store.entries().at(2).richTextRepresentations);
    EXPECT_EQ(store.entries().at(1).kind, ClipboardEntryKind::image);
    EXPECT_EQ(store.entries().at(0).kind, ClipboardEntryKind::files);
    for (const ClipboardEntry& entry : store.entries()) {
        EXPECT_EQ(entry.sourceApplicationName, QStringLiteral("Corvalo"));
        EXPECT_EQ(entry.sourceBundleIdentifier, AppPaths::bundleIdentifier);
    }
    // Recorded writes are not copies seen by the watcher: no callback, no source context.
    controller->poll();
    EXPECT_TRUE(reader->calls().isEmpty());
}

// For a terminal that pastes PRIMARY: the program's own text goes there too, and only
// while the clipboard still holds it.
TEST_F(ClipboardControllerTest, TheProgramsOwnTextIsSharedWithPrimaryOnlyWhileItIsOnTheClipboard) {
    corvalo::testing::InMemoryPasteboard primary;
    controller = nullptr;
    controller = std::make_unique<ClipboardController>(
        store, settings,
        ClipboardController::Platform{.pasteboard = watched,
                                      .writer = writer,
                                      .workspace = workspace,
                                      .keystrokes = keystrokes,
                                      .primarySelection = &primary,
                                      .primarySelectionWriter = &primary},
        [](qint32, const QString&) { return std::optional<ClipboardSourceContext>(); });
    primary.simulateTextCopy(QStringLiteral("stale selection"));

    ASSERT_TRUE(controller->writePreservedText(QStringLiteral("chosen item"),
                                               {{QStringLiteral("public.html"), "<b>chosen item</b>"}}));
    EXPECT_TRUE(controller->copyOwnTextToPrimarySelection());
    EXPECT_EQ(primary.contents(),
              (QMap<QString, QByteArray>{{QStringLiteral("public.utf8-plain-text"), "chosen item"}}));
    controller->poll();
    EXPECT_TRUE(store.entries().isEmpty()) << "an own write, never recorded";

    // Another application's copy came in between: PRIMARY is not touched.
    pasteboard.simulateTextCopy(QStringLiteral("theirs"));
    primary.simulateTextCopy(QStringLiteral("stale selection"));
    EXPECT_FALSE(controller->copyOwnTextToPrimarySelection());
    EXPECT_EQ(primary.string(QStringLiteral("public.utf8-plain-text")), QStringLiteral("stale selection"));
    // An image has no text to share.
    ASSERT_TRUE(controller->copyImage(testImage()));
    EXPECT_FALSE(controller->copyOwnTextToPrimarySelection());
}

TEST_F(ClipboardControllerTest, ATextWriteTellsWhetherItWasWrittenAndWhatWasRecorded) {
    pasteboard.refusesWrites = true;
    pasteboard.simulateTextCopy(QStringLiteral("before"));
    EXPECT_EQ(controller->copyText(QStringLiteral("refused"), true), ClipboardWriteResult::failed());
    EXPECT_TRUE(pasteboard.contents().isEmpty()); // cleared all the same
    EXPECT_TRUE(store.entries().isEmpty());
    EXPECT_FALSE(controller->copyImage(testImage()));
    EXPECT_FALSE(controller->copyFiles({QUrl("file:///tmp/a")}));
    EXPECT_FALSE(controller->writePreservedText(QStringLiteral("x"), {{html, "<b>x</b>"}}));
    pasteboard.refusesWrites = false;

    EXPECT_EQ(controller->copyText(QStringLiteral("not recorded")), ClipboardWriteResult::written());
    EXPECT_EQ(controller->copyText(QString(), true), ClipboardWriteResult::written());
    changeSettings([](AppSettings& s) { s.storageBudgetBytes = 4; });
    EXPECT_EQ(controller->copyText(QStringLiteral("over the budget"), true), ClipboardWriteResult::written());
    EXPECT_EQ(store.lastSkippedItemReason(), ClipboardStore::overBudgetMessage);
    EXPECT_TRUE(store.entries().isEmpty());
    EXPECT_EQ(pasteboard.contents(), (QMap<QString, QByteArray>{{utf8Text, "over the budget"}}));
}

TEST_F(ClipboardControllerTest, TheTextItemPutsTheLinkFirstAndTheTextBeforeTheRest) {
    const PasteboardItem item = ClipboardController::textItem(
        QStringLiteral("Example"),
        {{html, "<a>Example</a>"}, {url, "https://example.org"}, {rtf, "{\\rtf1 E}"}});
    QStringList types;
    for (const auto& [type, bytes] : item.representations) {
        types.append(type);
    }
    ASSERT_EQ(types.size(), 4);
    EXPECT_EQ(types.mid(0, 2), (QStringList{url, utf8Text}));
    EXPECT_EQ(QSet<QString>(types.begin() + 2, types.end()), (QSet<QString>{html, rtf}));
    EXPECT_EQ(item.representations.at(1).second, QByteArray("Example"));
}

TEST_F(ClipboardControllerTest, RecopyWritesAnEntryBackAndMovesItToTheTop) {
    pasteboard.simulateCopy({{utf8Text, "Styled"}, {rtf, "{\\rtf1 Styled}"}, {html, "<b>Styled</b>"}});
    controller->poll();
    pasteboard.simulateCopy({{pngType, imageBytes}});
    controller->poll();
    pasteboard.simulateCopy({{fileURL, "file:///tmp/one.txt"}});
    controller->poll();
    ASSERT_EQ(store.entries().size(), 3);
    const ClipboardEntry files = store.entries().at(0);
    const ClipboardEntry image = store.entries().at(1);
    const ClipboardEntry text = store.entries().at(2);

    struct Recopy {
        const char* name;
        ClipboardEntry entry;
        bool asPlainText;
        QMap<QString, QByteArray> written;
    };
    const QList<Recopy> recopies{
        {"text as it was copied",
         text,
         false,
         {{utf8Text, "Styled"}, {rtf, "{\\rtf1 Styled}"}, {html, "<b>Styled</b>"}}},
        {"text as plain text", text, true, {{utf8Text, "Styled"}}},
        {"image", image, false, {{pngType, imageBytes}}},
        {"files", files, false, {{fileURL, "file:///tmp/one.txt"}}},
    };
    for (const Recopy& recopy : recopies) {
        SCOPED_TRACE(recopy.name);
        const QDateTime before = QDateTime::currentDateTimeUtc();
        ASSERT_TRUE(controller->recopy(recopy.entry, recopy.asPlainText));
        EXPECT_EQ(pasteboard.contents(), recopy.written);
        EXPECT_EQ(store.entries().first().id, recopy.entry.id);
        EXPECT_GE(store.entries().first().createdAt, before);
        EXPECT_EQ(store.entries().size(), 3);
    }
}

TEST_F(ClipboardControllerTest, RecopyThatCannotWriteLeavesTheHistoryAsItWas) {
    pasteboard.simulateCopy({{pngType, imageBytes}});
    controller->poll();
    pasteboard.simulateTextCopy(QStringLiteral("newer"));
    controller->poll();
    const ClipboardEntry image = store.entries().at(1);
    const QList<ClipboardEntry> before = store.entries();

    {
        SCOPED_TRACE("the pasteboard refuses the write");
        pasteboard.refusesWrites = true;
        EXPECT_FALSE(controller->recopy(image));
        EXPECT_FALSE(controller->recopy(store.entries().at(0)));
        pasteboard.refusesWrites = false;
        EXPECT_EQ(store.entries(), before);
    }
    {
        SCOPED_TRACE("the image file is gone");
        ASSERT_TRUE(QFile::remove(store.imageURL(image)->toLocalFile()));
        const int clears = pasteboard.clearCount;
        EXPECT_FALSE(controller->recopy(image));
        EXPECT_EQ(pasteboard.clearCount, clears);
        EXPECT_EQ(store.entries(), before);
    }
    {
        SCOPED_TRACE("a text entry without its text");
        ClipboardEntry broken = store.entries().at(0);
        broken.text.reset();
        EXPECT_FALSE(controller->recopy(broken));
        EXPECT_EQ(store.entries(), before);
    }
}

TEST_F(ClipboardControllerTest, TheTimerPollsWhileWatchingAndCatchesUpAfterAStop) {
    controller->start();
    controller->start(); // no second timer
    EXPECT_TRUE(controller->isWatching());
    pasteboard.simulateTextCopy(QStringLiteral("seen by the timer"));
    EXPECT_TRUE(waitUntil([&] { return !store.entries().isEmpty(); }, 3s));

    controller->stop();
    EXPECT_FALSE(controller->isWatching());
    pasteboard.simulateTextCopy(QStringLiteral("while stopped"));
    pasteboard.simulateTextCopy(QStringLiteral("latest while stopped"));
    processEventsFor(ClipboardController::pollInterval + 200ms);
    EXPECT_EQ(store.entries().size(), 1);

    controller->start();
    EXPECT_TRUE(waitUntil([&] { return store.entries().size() == 2; }, 3s));
    EXPECT_EQ(history(), (QStringList{"latest while stopped", "seen by the timer"}));
    controller->stop();
}

} // namespace
} // namespace corvalo

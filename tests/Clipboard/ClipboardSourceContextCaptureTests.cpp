// Reading where a copied text came from, and keeping the answer only while it is current.
#include "ClipboardControllerFixture.h"

#include "Persistence/AppPaths.h"

#include <QCoreApplication>

namespace corvalo {
namespace {

using corvalo::testing::testApplication;

class SourceContextCaptureTest : public ClipboardControllerTest {
protected:
    const ClipboardSourceContext pageContext = *ClipboardSourceContext::normalized(
        QStringLiteral("Release notes – Browser"), QStringLiteral("https://example.org/notes"));

    SourceContextCaptureTest() { reader->answer = pageContext; }

    void copyText(const QString& text) {
        pasteboard.simulateTextCopy(text);
        controller->poll();
    }

    std::optional<ClipboardSourceContext> contextOf(const QString& text) const {
        for (const ClipboardEntry& entry : store.entries()) {
            if (entry.text == text) {
                return entry.sourceContext;
            }
        }
        ADD_FAILURE() << "no entry " << text.toStdString();
        return std::nullopt;
    }
};

TEST_F(SourceContextCaptureTest, TheContextOfATextCopyIsReadInTheBackgroundAndKept) {
    copyText(QStringLiteral("a copied sentence"));
    EXPECT_TRUE(controller->isCapturingSourceContext());
    ASSERT_TRUE(waitForSourceContextCapture());

    ASSERT_EQ(reader->calls().size(), 1);
    EXPECT_EQ(reader->calls().first().processIdentifier, 4242);
    EXPECT_EQ(reader->calls().first().copiedText, QStringLiteral("a copied sentence"));
    EXPECT_FALSE(reader->calls().first().onMainThread);
    EXPECT_EQ(contextOf(QStringLiteral("a copied sentence")), pageContext);

    // An answer of nothing leaves the next entry as it is.
    reader->answer.reset();
    copyText(QStringLiteral("another sentence"));
    ASSERT_TRUE(waitForSourceContextCapture());
    EXPECT_EQ(reader->calls().size(), 2);
    EXPECT_FALSE(contextOf(QStringLiteral("another sentence")));
}

TEST_F(SourceContextCaptureTest, NothingIsReadForCopiesWithoutAnotherProcessOrWithTheFeatureOff) {
    struct Case {
        const char* name;
        std::function<void(RunningApplication&)> source;
        QString text = QStringLiteral("copied");
        bool featureOn = true;
    };
    const QList<Case> cases{
        {"feature switched off", [](RunningApplication&) {}, QStringLiteral("copied"), false},
        {"no process", [](RunningApplication& a) { a.processIdentifier.reset(); }},
        {"process 0", [](RunningApplication& a) { a.processIdentifier = 0; }},
        {"this program's process",
         [](RunningApplication& a) { a.processIdentifier = qint32(QCoreApplication::applicationPid()); }},
        {"this program's bundle identifier",
         [](RunningApplication& a) { a.bundleIdentifier = AppPaths::bundleIdentifier; }},
        {"a text too long to compare", [](RunningApplication&) {}, QString(65537, u'x')},
        {"a text too long in UTF-8", [](RunningApplication&) {}, QString(40000, QChar(0x00E9))},
    };
    for (const Case& example : cases) {
        SCOPED_TRACE(example.name);
        changeSettings([&](AppSettings& s) { s.captureSourceContext = example.featureOn; });
        RunningApplication source = editor;
        example.source(source);
        workspace.frontmost = source;
        copyText(example.text + QString::fromLatin1(example.name));
        EXPECT_FALSE(controller->isCapturingSourceContext());
        ASSERT_TRUE(waitForSourceContextCapture());
        EXPECT_TRUE(reader->calls().isEmpty());
        EXPECT_FALSE(store.entries().first().sourceContext);
    }
}

TEST_F(SourceContextCaptureTest, AnAnswerIsDroppedOnceAnythingMovedOnDuringTheReading) {
    struct Case {
        const char* name;
        std::function<void()> moveOn;
    };
    const QList<Case> cases{
        {"the watcher stopped", [&] { controller->stop(); }},
        {"the setting was switched off and on again",
         [&] {
             changeSettings([](AppSettings& s) { s.captureSourceContext = false; });
             changeSettings([](AppSettings& s) { s.captureSourceContext = true; });
         }},
        {"the setting was switched off",
         [&] { changeSettings([](AppSettings& s) { s.captureSourceContext = false; }); }},
        {"a newer copy arrived", [&] { copyText(QStringLiteral("a newer copy")); }},
        {"the program wrote the clipboard", [&] { controller->copyText(QStringLiteral("own write")); }},
    };
    for (const Case& example : cases) {
        SCOPED_TRACE(example.name);
        changeSettings([](AppSettings& s) { s.captureSourceContext = true; });
        const int readingsBefore = int(reader->calls().size());
        reader->gate();
        const QString text = QStringLiteral("read while ") + QString::fromLatin1(example.name);
        copyText(text);
        ASSERT_TRUE(reader->waitForReading());
        example.moveOn();
        reader->release();
        ASSERT_TRUE(waitForSourceContextCapture());
        EXPECT_FALSE(contextOf(text));
        // One reading at a time: a copy made meanwhile was not read at all.
        EXPECT_EQ(reader->calls().size(), readingsBefore + 1);
        for (const ClipboardEntry& entry : store.entries()) {
            EXPECT_FALSE(entry.sourceContext);
        }
    }

    // None of them left the capture stuck.
    changeSettings([](AppSettings& s) { s.captureSourceContext = true; });
    controller->start();
    copyText(QStringLiteral("read in peace"));
    ASSERT_TRUE(waitForSourceContextCapture());
    EXPECT_EQ(contextOf(QStringLiteral("read in peace")), pageContext);
    controller->stop();
}

} // namespace
} // namespace corvalo

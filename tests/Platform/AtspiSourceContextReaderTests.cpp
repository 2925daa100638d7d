// Reading a copy's window title and document address from real applications on a
// private accessibility bus: a Qt editor (Qt's own accessibility) and a page served
// the way a browser serves one.
#include "Platform/AtspiSourceContextReader.h"

#include "Platform/AtspiBus.h"
#include "Platform/X11AccessibilityTrust.h"
#include "Platform/X11ApplicationWorkspace.h"
#include "Platform/X11Display.h"
#include "Platform/X11KeystrokePoster.h"

#include "FixedAccessibilityTrust.h"
#include "PeerProcess.h"
#include "QtPrinters.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

using namespace corvalo;
using corvalo::testing::PeerProcess;
using corvalo::testing::waitUntil;
using namespace std::chrono_literals;

namespace {

const QString windowPeer = QStringLiteral(CORVALO_WINDOW_PEER);
const QString accessiblePeer = QStringLiteral(CORVALO_ACCESSIBLE_PEER);

class AtspiSourceContextReaderTest : public ::testing::Test {
protected:
    std::unique_ptr<PeerProcess> start(const QString& program, const QStringList& arguments) {
        auto peer = std::make_unique<PeerProcess>(program, arguments);
        EXPECT_TRUE(peer->waitForLine(QStringLiteral("ready ")));
        return peer;
    }

    // The reader runs off the main thread, as the clipboard watcher runs it.
    std::optional<ClipboardSourceContext> readInBackground(const AtspiSourceContextReader& reader,
                                                           qint64 process, const QString& text) {
        auto future = QtConcurrent::run([&] { return reader.read(qint32(process), text); });
        waitUntil([&] { return future.isFinished(); }, 5s);
        return future.result();
    }

    std::shared_ptr<AtspiBus> bus = std::make_shared<AtspiBus>(x11::displayName().value_or(QByteArray()));
    X11ApplicationWorkspace workspace;
    X11KeystrokePoster keystrokes{workspace};
    X11AccessibilityTrust trust{bus, keystrokes.isAvailable()};
    AtspiSourceContextReader reader{bus, workspace, trust};
};

TEST_F(AtspiSourceContextReaderTest, ContentCanBeReadWhenTheBusAnswers) {
    EXPECT_TRUE(waitUntil([&] { return trust.readsAccessibleContent(); }));
    EXPECT_TRUE(trust.refresh());
    EXPECT_TRUE(trust.isTrusted());
}

TEST_F(AtspiSourceContextReaderTest, ReadsTheTitleAndAddressOfAWebPage) {
    ASSERT_TRUE(trust.refresh());
    const auto page =
        start(accessiblePeer, {"--title", "Release notes – Browser", "--url",
                               "https://example.org/notes?ref=feed#changes", "--text", "a copied sentence"});

    const auto context = readInBackground(reader, page->processId(), QStringLiteral("a copied sentence"));
    ASSERT_TRUE(context);
    EXPECT_EQ(context->title(), QStringLiteral("Release notes – Browser"));
    EXPECT_EQ(context->url(), QStringLiteral("https://example.org/notes"));

    // Text that is not the application's selection did not come from there.
    EXPECT_FALSE(readInBackground(reader, page->processId(), QStringLiteral("another sentence")));
}

TEST_F(AtspiSourceContextReaderTest, FindsTheFocusedEditorOfAQtApplication) {
    ASSERT_TRUE(trust.refresh());
    const auto editor = start(windowPeer, {"--title", "Notes – Editor", "--text", "plain words"});

    // The application may take a moment to put its tree on the bus.
    std::optional<ClipboardSourceContext> context;
    ASSERT_TRUE(waitUntil([&] {
        context = readInBackground(reader, editor->processId(), QStringLiteral("plain words"));
        return context.has_value();
    }));
    EXPECT_EQ(context->title(), QStringLiteral("Notes – Editor"));
    EXPECT_FALSE(context->url());
}

TEST_F(AtspiSourceContextReaderTest, AnApplicationThatNeverAnswersCostsNoMoreThanTheBudget) {
    ASSERT_TRUE(trust.refresh());
    const auto page = start(accessiblePeer, {"--hang", "yes", "--text", "a copied sentence"});
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(readInBackground(reader, page->processId(), QStringLiteral("a copied sentence")));
    EXPECT_LT(clock.elapsed(), 600);
}

TEST_F(AtspiSourceContextReaderTest, ReadsNothingWithoutTrustOrForThisProgram) {
    const auto page = start(accessiblePeer, {"--text", "a copied sentence"});
    corvalo::testing::FixedAccessibilityTrust untrusted(false);
    const AtspiSourceContextReader withoutTrust(bus, workspace, untrusted);
    EXPECT_FALSE(withoutTrust.read(qint32(page->processId()), QStringLiteral("a copied sentence")));

    ASSERT_TRUE(trust.refresh());
    EXPECT_FALSE(
        reader.read(qint32(QCoreApplication::applicationPid()), QStringLiteral("a copied sentence")));
    EXPECT_FALSE(reader.read(0, QStringLiteral("a copied sentence")));
}

// Keystrokes need no bus: pasting stays possible, only the reading of content is not.
TEST(AtspiBusAbsent, KeystrokesStayTrustedAndContentReadsAnswerNothingAtOnce) {
    qputenv("AT_SPI_BUS_ADDRESS", "unix:path=/nonexistent/corvalo-no-bus");
    auto bus = std::make_shared<AtspiBus>(QByteArray());
    X11ApplicationWorkspace workspace;
    X11AccessibilityTrust trust(bus, true);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(trust.refresh());
    EXPECT_FALSE(trust.readsAccessibleContent());
    EXPECT_TRUE(trust.isTrusted());
    EXPECT_FALSE(X11AccessibilityTrust(bus, false).isTrusted()) << "without XTest nothing may be posted";
    const AtspiSourceContextReader reader(bus, workspace, trust);
    EXPECT_FALSE(reader.read(12345, QStringLiteral("text")));
    EXPECT_LT(clock.elapsed(), 200);
    qunsetenv("AT_SPI_BUS_ADDRESS");
}

} // namespace

// The clipboard watcher and writer over the real X11 layers, with xclip and the tests'
// own peers as the other applications.
#include "ClipboardControllerX11Fixture.h"

#include "support/StoreFiles.h"

#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <sys/inotify.h>
#include <unistd.h>

namespace corvalo {
namespace {

TEST_F(ClipboardControllerX11Test, AnotherClientsTextIsRecordedAtTheNextPollWithItsSource) {
    const RunningApplication editor = openWindow({"--class", "CorvaloEditor", "--text", ""});
    ASSERT_TRUE(editor.processIdentifier);

    {
        SCOPED_TRACE("on the clipboard before the start");
        const qint64 before = clipboard.changeCount();
        owners.push_back(xclipCopy(QStringLiteral("UTF8_STRING"), "there before"));
        ASSERT_TRUE(waitUntil([&] { return clipboard.changeCount() != before; }));
        const auto fresh = makeController();
        fresh->poll();
        EXPECT_TRUE(store.entries().isEmpty());
        controller = nullptr;
        controller = makeController();
    }

    copyAndPoll(QStringLiteral("UTF8_STRING"), "Grüße aus der Zwischenablage");
    ASSERT_EQ(store.entries().size(), 1);
    const ClipboardEntry& entry = store.entries().first();
    const QByteArray utf8 = QStringLiteral("Grüße aus der Zwischenablage").toUtf8();
    EXPECT_EQ(entry.kind, ClipboardEntryKind::text);
    EXPECT_EQ(entry.text, QString::fromUtf8(utf8));
    EXPECT_EQ(entry.contentHash, ClipboardContent::hash(utf8));
    EXPECT_EQ(entry.storageBytes, utf8.size());
    EXPECT_EQ(entry.sourceApplicationName, editor.localizedName);
    EXPECT_EQ(entry.sourceBundleIdentifier, editor.bundleIdentifier);
    EXPECT_EQ(entry.sourceApplicationName, QStringLiteral("CorvaloEditor"));
    ASSERT_TRUE(waitUntil([&] { return !controller->isCapturingSourceContext(); }));
    ASSERT_EQ(sourceContextRequests->all().size(), 1);
    EXPECT_EQ(sourceContextRequests->all().first().first, *editor.processIdentifier);
}

TEST_F(ClipboardControllerX11Test, TheSameTextCopiedAgainKeepsOneRecordOnTop) {
    for (const char* text : {"alpha", "beta", "alpha"}) {
        copyAndPoll(QStringLiteral("UTF8_STRING"), text);
    }
    EXPECT_EQ(history(), (QStringList{"alpha", "beta"}));
}

TEST_F(ClipboardControllerX11Test, ConcealedAndTransientCopiesAreNeverRecordedNorLookedAtAgain) {
    const QList<QStringList> markers{
        {"--data", "x-kde-passwordManagerHint=secret"},
        {"--data", "org.nspasteboard.ConcealedType=1"},
        {"--data", "org.nspasteboard.TransientType="},
    };
    for (const QStringList& marker : markers) {
        SCOPED_TRACE(marker.join(u' ').toStdString());
        offerAndPoll(QStringList{"--text", "hunter2"} + marker);
        EXPECT_TRUE(store.entries().isEmpty());
        watched.reads = 0;
        controller->poll();
        EXPECT_EQ(watched.reads, 0);
        EXPECT_TRUE(store.entries().isEmpty());
    }
    // A hint that says the text is not secret hides nothing.
    offerAndPoll({"--text", "visible", "--data", "x-kde-passwordManagerHint=public"});
    EXPECT_EQ(history(), QStringList{QStringLiteral("visible")});
}

TEST_F(ClipboardControllerX11Test, AnImageBecomesOnePrivatePNGFileAndOneRecord) {
    const QImage image = testImage();
    for (int copy = 0; copy < 2; ++copy) {
        copyAndPoll(QStringLiteral("image/png"), pngBytes(image));
    }
    ASSERT_EQ(store.entries().size(), 1);
    const ClipboardEntry& entry = store.entries().first();
    EXPECT_EQ(entry.kind, ClipboardEntryKind::image);
    const QStringList files = QDir(imageFolder()).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(files.size(), 1);
    const QString path = QDir(imageFolder()).filePath(files.first());
    const QByteArray stored = corvalo::testing::readFile(path);
    EXPECT_TRUE(stored.startsWith("\x89PNG"));
    EXPECT_EQ(files.first(), ClipboardContent::hash(stored) + QStringLiteral(".png"));
    EXPECT_EQ(entry.imageFilename, files.first());
    EXPECT_EQ(entry.contentHash, ClipboardContent::hash(stored));
    EXPECT_EQ(corvalo::testing::permissions(path), 0600);
    EXPECT_EQ(QImage::fromData(stored).convertToFormat(QImage::Format_RGB32), image);
}

TEST_F(ClipboardControllerX11Test, AnSVGNeverMakesTheProgramOpenTheFileItNames) {
    // A real picture the SVG draws from; inotify tells whether anything opens it.
    QTemporaryDir folder;
    const QString referenced = folder.filePath(QStringLiteral("private.png"));
    {
        QFile file(referenced);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pngBytes(testImage(40, 30)));
    }
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(referenced).constData(), IN_OPEN | IN_ACCESS), 0);
    const QByteArray svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        "width=\"40\" height=\"30\"><image xlink:href=\"" +
        QFile::encodeName(referenced) + "\" width=\"40\" height=\"30\"/></svg>";

    // Offered as what it is, and under the names of formats that cannot refer to anything.
    for (const QString& target : {QStringLiteral("image/svg+xml"), QStringLiteral("image/svg+xml-compressed"),
                                  QStringLiteral("image/png"), QStringLiteral("application/x-qt-image")}) {
        SCOPED_TRACE(target.toStdString());
        copyAndPoll(target, svg);
        copyAndPoll(QStringLiteral("UTF8_STRING"), target.toUtf8()); // the watcher is still looking
    }
    char events[4096];
    EXPECT_LT(::read(watch, events, sizeof events), 0) << "the referenced file was opened";
    ::close(watch);
    for (const ClipboardEntry& entry : store.entries()) {
        EXPECT_EQ(entry.kind, ClipboardEntryKind::text);
    }
    EXPECT_EQ(store.entries().size(), 4);
    EXPECT_TRUE(QDir(imageFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(ClipboardControllerX11Test, AListOfFileURLsBecomesOneFilesRecord) {
    copyAndPoll(QStringLiteral("text/uri-list"), "file:///tmp/report%20one.pdf\r\nfile:///tmp/notes.txt\r\n");
    ASSERT_EQ(store.entries().size(), 1);
    EXPECT_EQ(store.entries().first().kind, ClipboardEntryKind::files);
    EXPECT_EQ(store.entries().first().fileURLs, (QList<QUrl>{QUrl::fromLocalFile("/tmp/report one.pdf"),
                                                             QUrl::fromLocalFile("/tmp/notes.txt")}));
}

TEST_F(ClipboardControllerX11Test, HTMLAndRTFBesideTextAreKeptAndWrittenBackByRecopy) {
    offerAndPoll({"--text", "Bold move", "--data", "text/html=<b>Bold</b> move", "--data",
                  "text/rtf={\\rtf1 Bold move}"});
    copyAndPoll(QStringLiteral("UTF8_STRING"), "a later copy");
    ASSERT_EQ(history(), (QStringList{"a later copy", "Bold move"}));
    const ClipboardEntry styled = store.entries().at(1);
    EXPECT_EQ(styled.richTextRepresentations,
              (QMap<QString, QByteArray>{{QStringLiteral("public.html"), "<b>Bold</b> move"},
                                         {QStringLiteral("public.rtf"), "{\\rtf1 Bold move}"}}));

    ASSERT_TRUE(controller->recopy(styled));
    EXPECT_EQ(history(), (QStringList{"Bold move", "a later copy"}));
    EXPECT_EQ(xclipPaste(QStringLiteral("UTF8_STRING")), QByteArray("Bold move"));
    EXPECT_EQ(xclipPaste(QStringLiteral("text/html")), QByteArray("<b>Bold</b> move"));
    EXPECT_EQ(xclipPaste(QStringLiteral("text/rtf")), QByteArray("{\\rtf1 Bold move}"));

    ASSERT_TRUE(controller->recopy(styled, true));
    EXPECT_EQ(xclipPaste(QStringLiteral("UTF8_STRING")), QByteArray("Bold move"));
    EXPECT_FALSE(xclipPaste(QStringLiteral("TARGETS")).value_or(QByteArray()).contains("text/html"));
}

TEST_F(ClipboardControllerX11Test, TheProgramsOwnWritesNeverBecomeRecords) {
    copyAndPoll(QStringLiteral("UTF8_STRING"), "theirs");
    ASSERT_EQ(store.entries().size(), 1);
    const ClipboardEntry theirs = store.entries().first();
    controller->start();

    ASSERT_TRUE(controller->copyText(QStringLiteral("own text")).isWritten());
    EXPECT_EQ(xclipPaste(QStringLiteral("UTF8_STRING")), QByteArray("own text"));
    ASSERT_TRUE(controller->copyImage(testImage()));
    EXPECT_TRUE(xclipPaste(QStringLiteral("image/png")).value_or(QByteArray()).startsWith("\x89PNG"));
    ASSERT_TRUE(controller->copyFiles({QUrl::fromLocalFile("/tmp/own.txt")}));
    EXPECT_EQ(xclipPaste(QStringLiteral("text/uri-list")), QByteArray("file:///tmp/own.txt\r\n"));
    ASSERT_TRUE(controller->recopy(theirs));

    // Several polls pass: the X server's notices about these writes count for nothing.
    processEventsFor(3 * ClipboardController::pollInterval);
    ASSERT_EQ(store.entries().size(), 1);
    EXPECT_EQ(store.entries().first().id, theirs.id);
    controller->stop();
}

TEST_F(ClipboardControllerX11Test, ALongTextOfTheProgramsOwnIsPastedWholeAndRecordedInItsPlace) {
    // A transform's long answer: several lines, CR LF among them, and text outside Latin-1,
    // so that what another program pastes shows any change on the way.
    QString answer;
    for (int line = 0; answer.size() < 3'000'000; ++line) {
        answer += QStringLiteral("line %1: résumé, 漢字かな, مرحبا 😀👩‍👩‍👧\r\n")
                      .arg(line);
    }
    ASSERT_GE(answer.size(), ClipboardController::backgroundTextLength);
    controller->start();
    ASSERT_TRUE(controller->copyText(answer, true, QStringLiteral("Summarize")).isWritten());
    // Records are dated to the millisecond: the next write comes in a later one.
    QThread::msleep(3);
    ASSERT_TRUE(controller->copyText(QStringLiteral("a short write afterwards"), true).isWritten());
    // Quitting now still records the long text, below the later write.
    ASSERT_TRUE(controller->stop());
    ASSERT_EQ(history(), (QStringList{QStringLiteral("a short write afterwards"), answer}));
    const ClipboardEntry recorded = store.entries().at(1);
    EXPECT_EQ(recorded.transformName, QStringLiteral("Summarize"));
    EXPECT_EQ(recorded.sourceApplicationName, ClipboardController::ownApplicationName);
    EXPECT_EQ(recorded.contentHash, ClipboardContent::hash(answer.toUtf8()));

    ASSERT_TRUE(controller->copyText(answer).isWritten());
    EXPECT_EQ(xclipPaste(QStringLiteral("UTF8_STRING")), answer.toUtf8());
    EXPECT_EQ(store.entries().size(), 2) << "a write without recording is not recorded";
}

TEST_F(ClipboardControllerX11Test, ACopyOverTheStorageBudgetIsNotRecorded) {
    AppSettings small = settings.settings();
    small.storageBudgetBytes = 1024;
    settings.setSettings(small);
    copyAndPoll(QStringLiteral("UTF8_STRING"), QByteArray(4096, 'x'));
    EXPECT_TRUE(store.entries().isEmpty());
    EXPECT_EQ(store.lastSkippedItemReason(),
              QStringLiteral("The copied item is larger than the history storage budget."));
}

// The program reads no more of a copy than the history can keep, and says why such a copy
// is not recorded, whatever its kind.
TEST_F(ClipboardControllerX11Test, ACopyLeftUnreadForTheBudgetIsSaidSo) {
    AppSettings small = settings.settings();
    small.storageBudgetBytes = 1024;
    settings.setSettings(small);
    controller = nullptr; // one watcher at a time
    const auto watching = makeX11ClipboardController(store, settings);
    watching->controller().start();
    QImage noise(64, 64, QImage::Format_RGB32);
    quint32 state = 1;
    for (int y = 0; y < noise.height(); ++y) {
        for (int x = 0; x < noise.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            noise.setPixel(x, y, state >> 8);
        }
    }
    const QList<QPair<QString, QByteArray>> oversized{{QStringLiteral("UTF8_STRING"), QByteArray(4096, 'x')},
                                                      {QStringLiteral("image/png"), pngBytes(noise)}};
    for (const auto& [target, bytes] : oversized) {
        SCOPED_TRACE(target.toStdString());
        // A copy that fits first, which leaves no reason standing.
        const QString fits = QStringLiteral("fits before ") + target;
        owners.push_back(xclipCopy(QStringLiteral("UTF8_STRING"), fits.toUtf8()));
        ASSERT_TRUE(waitUntil([&] { return history().value(0) == fits; }));
        EXPECT_FALSE(store.lastSkippedItemReason());

        owners.push_back(xclipCopy(target, bytes));
        EXPECT_TRUE(
            waitUntil([&] { return store.lastSkippedItemReason() == ClipboardStore::overBudgetMessage; }));
        EXPECT_EQ(history().value(0), fits);
    }
    watching->controller().stop();
}

TEST_F(ClipboardControllerX11Test, AFiftyMegabyteCopyIsRecordedAndTheProgramGoesOn) {
    QByteArray text;
    text.reserve(50'000'100);
    for (int line = 0; text.size() < 50'000'000; ++line) {
        text += "line " + QByteArray::number(line) + " of a very long copy\n";
    }
    // A heartbeat of the event loop; how long one copy holds it up is measured by the
    // watcher benchmark.
    int beats = 0;
    QTimer heartbeat;
    heartbeat.setInterval(10ms);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] { ++beats; });
    heartbeat.start();
    controller->start();

    const qint64 before = clipboard.changeCount();
    auto owner = xclipCopy(QStringLiteral("UTF8_STRING"), text);
    ASSERT_TRUE(waitUntil([&] { return clipboard.changeCount() != before; }, 60s));
    ASSERT_TRUE(waitUntil([&] { return !store.entries().isEmpty(); }, 30s));
    EXPECT_EQ(store.entries().first().text->size(), text.size());
    EXPECT_EQ(store.entries().first().contentHash, ClipboardContent::hash(text));

    const int beatsAtRecord = beats;
    EXPECT_TRUE(waitUntil([&] { return beats >= beatsAtRecord + 10; }));
    auto next = xclipCopy(QStringLiteral("UTF8_STRING"), "a short copy afterwards");
    EXPECT_TRUE(
        waitUntil([&] { return store.entries().first().text == QStringLiteral("a short copy afterwards"); }));
    controller->stop();
}

TEST_F(ClipboardControllerX11Test, AFloodOfPlainAndSecretCopiesRecordsNoSecret) {
    // 4 s in the test runs; CORVALO_FLOOD_SECONDS makes a longer flood by hand.
    const int seconds = qEnvironmentVariableIsSet("CORVALO_FLOOD_SECONDS")
                            ? std::max(1, qEnvironmentVariableIntValue("CORVALO_FLOOD_SECONDS"))
                            : 4;
    controller->start();
    owners.push_back(std::make_unique<PeerProcess>(clipboardPeer, QStringList{"alternating", "10"}));
    ASSERT_TRUE(owners.back()->waitForLine(QStringLiteral("ready")));
    processEventsFor(std::chrono::seconds(seconds));
    controller->stop();
    const QStringList recorded = history();
    EXPECT_FALSE(recorded.isEmpty());
    EXPECT_EQ(recorded.filter(QStringLiteral("secret")), QStringList());
}

// Polls a pending copy-the-selection request every 10 ms, as the library panel does.
class SelectionCopyPolling {
public:
    explicit SelectionCopyPolling(ClipboardController& controller) {
        m_timer.setInterval(10ms);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [&controller] { controller.captureSelectionCopyIfNeeded(); });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

TEST_F(ClipboardControllerX11Test, CopySelectionMakesTheApplicationInFrontCopyAndRecordsItUnderItsName) {
    const RunningApplication editor =
        openWindow({"--class", "CorvaloEditor", "--text", "the selected sentence"});
    controller->start(); // its own poll must leave the request's copy alone
    QStringList events;
    std::optional<bool> posted;
    controller->copySelection(
        editor, [&] { events.append(QStringLiteral("capture")); }, [&](bool result) { posted = result; });
    ASSERT_TRUE(controller->completeAfterSelectionCopy([&] { events.append(QStringLiteral("complete")); }));
    SelectionCopyPolling polling(*controller);

    ASSERT_TRUE(waitUntil([&] { return !controller->hasPendingSelectionCopy(); }));
    EXPECT_EQ(posted, true);
    EXPECT_TRUE(window->waitForLine(QStringLiteral("key Ctrl+C")));
    EXPECT_EQ(events, (QStringList{"capture", "complete"}));
    ASSERT_EQ(history(), QStringList{QStringLiteral("the selected sentence")});
    EXPECT_EQ(store.entries().first().sourceApplicationName, QStringLiteral("CorvaloEditor"));

    processEventsFor(2 * ClipboardController::pollInterval);
    EXPECT_EQ(store.entries().size(), 1);
    controller->stop();
}

TEST_F(ClipboardControllerX11Test, CopySelectionWithNothingCopiedEndsAtTheTimeOut) {
    copyAndPoll(QStringLiteral("UTF8_STRING"), "already in the history");
    const QList<ClipboardEntry> before = store.entries();
    const RunningApplication editor = openWindow({"--class", "CorvaloEditor", "--text", ""});
    QStringList events;
    std::optional<bool> posted;
    QElapsedTimer clock;
    clock.start();
    controller->copySelection(
        editor, [&] { events.append(QStringLiteral("capture")); }, [&](bool result) { posted = result; });
    ASSERT_TRUE(controller->completeAfterSelectionCopy([&] { events.append(QStringLiteral("complete")); }));
    SelectionCopyPolling polling(*controller);

    ASSERT_TRUE(waitUntil([&] { return !controller->hasPendingSelectionCopy(); }));
    EXPECT_GE(clock.elapsed(), ClipboardController::selectionCopyTimeout.count());
    EXPECT_EQ(posted, true);
    EXPECT_TRUE(window->waitForLine(QStringLiteral("key Ctrl+C")));
    EXPECT_EQ(events, QStringList{QStringLiteral("complete")});
    EXPECT_EQ(store.entries(), before);
}

TEST_F(ClipboardControllerX11Test, CopySelectionTakesATerminalsSelectionWithoutSendingItCtrlC) {
    const RunningApplication terminal = openWindow(
        {"-name", "xterm", "--class", "XTerm", "--text", "", "--primary", "tail -f /var/log/syslog"});
    ASSERT_TRUE(terminal.isTerminal);
    ASSERT_TRUE(waitUntil([&] { return workspace.holdsPrimarySelection(terminal); }));

    std::optional<bool> posted;
    controller->copySelection(terminal, {}, [&](bool result) { posted = result; });
    SelectionCopyPolling polling(*controller);
    ASSERT_TRUE(waitUntil([&] { return !controller->hasPendingSelectionCopy(); }));

    EXPECT_EQ(posted, true);
    ASSERT_EQ(history(), QStringList{QStringLiteral("tail -f /var/log/syslog")});
    EXPECT_EQ(store.entries().first().sourceApplicationName, QStringLiteral("XTerm"));
    // On the clipboard, as the terminal's own copy would have put it there.
    EXPECT_EQ(xclipPaste(QStringLiteral("UTF8_STRING")), QByteArray("tail -f /var/log/syslog"));
    EXPECT_FALSE(window->waitForLine(QStringLiteral("key "), 300ms));
}

// PRIMARY holds whatever was selected last anywhere, marked or not: from a terminal, only
// its own unmarked selection may reach the clipboard and the history.
TEST_F(ClipboardControllerX11Test,
       CopySelectionLeavesTheClipboardAloneForAConcealedOrAnotherProgramsSelection) {
    copyAndPoll(QStringLiteral("UTF8_STRING"), "on the clipboard before");
    ASSERT_EQ(history(), QStringList{QStringLiteral("on the clipboard before")});
    const QString historyFile = home.dataFolder() + QStringLiteral("/clipboard.json");
    ASSERT_TRUE(waitUntil(
        [&] { return corvalo::testing::readFile(historyFile).contains("on the clipboard before"); }));
    const QByteArray savedHistory = corvalo::testing::readFile(historyFile);

    struct Case {
        const char* what;
        QStringList windowArguments;
        bool otherProgramsSelection;
    };
    const Case cases[] = {
        {"a password the terminal selected",
         {"-name", "xterm", "--class", "XTerm", "--text", "", "--primary", "hunter2", "--secret", "yes"},
         false},
        {"nothing selected in the terminal, an older selection elsewhere",
         {"-name", "xterm", "--class", "XTerm", "--text", ""},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunningApplication terminal = openWindow(c.windowArguments);
        std::unique_ptr<PeerProcess> elsewhere;
        if (c.otherProgramsSelection) {
            elsewhere =
                xclipCopy(QStringLiteral("UTF8_STRING"), "older words elsewhere", QStringLiteral("primary"));
        }
        ASSERT_TRUE(waitUntil([&] {
            return workspace.holdsPrimarySelection(terminal) != c.otherProgramsSelection &&
                   primarySelection.string(QStringLiteral("public.utf8-plain-text")).has_value();
        }));
        const qint64 before = clipboard.changeCount();

        std::optional<bool> posted;
        controller->copySelection(terminal, {}, [&](bool result) { posted = result; });
        SelectionCopyPolling polling(*controller);
        ASSERT_TRUE(waitUntil([&] { return posted.has_value() && !controller->hasPendingSelectionCopy(); }));
        processEventsFor(3 * ClipboardController::pollInterval);

        EXPECT_EQ(clipboard.changeCount(), before);
        EXPECT_EQ(xclipPaste(QStringLiteral("UTF8_STRING")), QByteArray("on the clipboard before"));
        EXPECT_EQ(history(), QStringList{QStringLiteral("on the clipboard before")});
        EXPECT_EQ(corvalo::testing::readFile(historyFile), savedHistory);
        EXPECT_FALSE(window->waitForLine(QStringLiteral("key "), 100ms)) << "no Ctrl+C for a terminal";
    }
}

// The library hid with no application to return to: the window manager may still name it
// active, but a copy made then is not the program's, and is not labelled with its class.
TEST_F(ClipboardControllerX11Test, ACopyAfterTheProgramsWindowHidIsAttributedToTheActiveApplication) {
    const RunningApplication editor = openWindow({"--class", "CorvaloEditor", "--text", ""});
    QWidget panel(nullptr, Qt::Tool);
    panel.resize(300, 200);
    panel.show();
    ASSERT_TRUE(
        waitUntil([&] { return panel.windowHandle() != nullptr && panel.windowHandle()->isExposed(); }));
    RunningApplication own;
    own.window = panel.winId();
    ASSERT_TRUE(workspace.activate(own));
    ASSERT_TRUE(waitUntil([&] {
        const auto frontmost = workspace.frontmostApplication();
        return frontmost && frontmost->isThisProcess;
    }));
    panel.hide();
    processEventsFor(300ms);

    const std::optional<RunningApplication> active = workspace.frontmostApplication();
    EXPECT_FALSE(active && active->isThisProcess) << "a hidden window is not the active one";
    copyAndPoll(QStringLiteral("UTF8_STRING"), "copied after the library hid");
    ASSERT_EQ(history(), QStringList{QStringLiteral("copied after the library hid")});
    const ClipboardEntry& entry = store.entries().first();
    EXPECT_EQ(entry.sourceApplicationName, active ? active->localizedName : std::nullopt);
    EXPECT_NE(entry.sourceApplicationName, QStringLiteral("Corvalo"));
    EXPECT_NE(entry.sourceBundleIdentifier, QStringLiteral("Corvalo"));
    Q_UNUSED(editor);
}

TEST_F(ClipboardControllerX11Test, TheProgramsCompositionWatchesAndWritesTheRealClipboard) {
    const RunningApplication editor = openWindow({"--class", "CorvaloEditor", "--text", ""});
    controller = nullptr; // one watcher at a time
    const auto watching = makeX11ClipboardController(store, settings);
    watching->controller().start();

    auto owner = xclipCopy(QStringLiteral("UTF8_STRING"), "seen by the program");
    ASSERT_TRUE(waitUntil([&] { return !store.entries().isEmpty(); }));
    EXPECT_EQ(history(), QStringList{QStringLiteral("seen by the program")});
    EXPECT_EQ(store.entries().first().sourceApplicationName, QStringLiteral("CorvaloEditor"));

    ASSERT_TRUE(watching->controller().copyText(QStringLiteral("written by the program")).isWritten());
    EXPECT_EQ(xclipPaste(QStringLiteral("UTF8_STRING")), QByteArray("written by the program"));
    processEventsFor(3 * ClipboardController::pollInterval);
    EXPECT_EQ(store.entries().size(), 1);
    EXPECT_EQ(watching->workspace().frontmostApplication(), editor);
    watching->controller().stop();
}

} // namespace
} // namespace corvalo

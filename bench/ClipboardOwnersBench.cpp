// The clipboard watcher of the real composition (X11 CLIPBOARD, the history in a temporary
// home) against other clients on the display, and the program as an owner:
//   quitting  RUNS runs of ten owners started 100 ms apart, each quitting 50 ms after it
//             was pasted: how many runs recorded all ten, in order;
//   burst     100 copies in one second from one client: copies recorded, and copies the
//             client served (a copy it never served was replaced before anyone asked);
//   serving   a text of MEGABYTES MB the program wrote, pasted by xclip and asked for twice
//             in one MULTIPLE request: the main thread's longest block while it serves,
//             and the block of the write itself.
// Usage: corvalo_clipboard_owners_bench PEER quitting|burst|serving [RUNS|MEGABYTES]
// PEER is the tests' clipboard peer. Run by scripts/bench-clipboard-owners.sh.
#include "Clipboard/ClipboardStore.h"
#include "Clipboard/X11ClipboardWatching.h"
#include "Persistence/SettingsStore.h"
#include "support/TemporaryHome.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace corvalo;
using namespace std::chrono_literals;

namespace {

void runEventsFor(std::chrono::milliseconds duration) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < duration.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

bool runEventsUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeout.count()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

QStringList texts(const ClipboardStore& store) {
    QStringList result;
    for (const ClipboardEntry& entry : store.entries()) {
        result.append(entry.text.value_or(QString()));
    }
    return result;
}

// The longest time the event loop went without running a 1 ms timer.
class LongestBlock {
public:
    LongestBlock() {
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_clock.restart()); });
        m_clock.start();
        m_timer.start(1ms);
    }
    qint64 restart() {
        const qint64 longest = m_longest;
        m_longest = 0;
        m_clock.restart();
        return longest;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

int quitting(const QString& peer, ClipboardStore& store, int runs) {
    int complete = 0;
    for (int run = 1; run <= runs; ++run) {
        std::vector<std::unique_ptr<QProcess>> owners;
        QStringList expected;
        for (int copy = 0; copy < 10; ++copy) {
            const QString text = QStringLiteral("run %1 copy %2").arg(run).arg(copy);
            expected.prepend(text);
            owners.push_back(std::make_unique<QProcess>());
            owners.back()->start(peer, {"raw", "--quit-after", "1", "--linger", "50", "UTF8_STRING=" + text});
            runEventsFor(100ms);
        }
        runEventsUntil(
            [&] {
                return std::all_of(owners.begin(), owners.end(),
                                   [](const auto& owner) { return owner->state() == QProcess::NotRunning; });
            },
            10s);
        runEventsFor(200ms);
        QStringList recorded = texts(store).filter(QStringLiteral("run %1 copy ").arg(run));
        const bool inOrder = recorded == expected;
        complete += inOrder ? 1 : 0;
        std::printf("run %d: %lld of 10 recorded%s\n", run, qint64(recorded.size()),
                    inOrder ? ", in order" : "");
        for (auto& owner : owners) {
            owner->kill();
            owner->waitForFinished();
        }
    }
    std::printf("quitting owners: %d of %d runs recorded 10 of 10 in order\n", complete, runs);
    return 0;
}

int burst(const QString& peer, ClipboardStore& store) {
    QProcess owner;
    owner.start(peer, {"series"});
    if (!owner.waitForStarted() || !runEventsUntil([&] { return owner.canReadLine(); }, 5s)) {
        std::fprintf(stderr, "the clipboard peer did not start\n");
        return 1;
    }
    owner.readLine(); // ready
    QSet<int> served;
    QObject::connect(&owner, &QProcess::readyReadStandardOutput, [&] {
        while (owner.canReadLine()) {
            const QByteArray line = owner.readLine().trimmed();
            if (line.startsWith("served ")) {
                served.insert(line.mid(7).toInt());
            }
        }
    });
    QElapsedTimer clock;
    clock.start();
    for (int copy = 1; copy <= 100; ++copy) {
        owner.write(QStringLiteral("text burst %1\n").arg(copy).toUtf8());
        runEventsUntil([&] { return clock.elapsed() >= copy * 10; }, 1s);
    }
    runEventsFor(2s);
    const QStringList recorded = texts(store).filter(QStringLiteral("burst "));
    std::printf("100 copies in %lld ms from one client: %lld recorded, %lld served by the client\n",
                qint64(clock.elapsed()) - 2000, qint64(recorded.size()), qint64(served.size()));
    owner.closeWriteChannel();
    owner.waitForFinished();
    return 0;
}

// Asks for UTF8_STRING twice in one MULTIPLE request, on a connection of its own, and waits
// for the answer (the parts of a large answer are left unfetched: the owner's work is
// what is measured).
void requestMultiple() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const auto atom = [&](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply != nullptr ? reply->atom : XCB_NONE;
        std::free(reply);
        return result;
    };
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t pairs[] = {atom("UTF8_STRING"), atom("BENCH_FIRST"), atom("UTF8_STRING"),
                                atom("BENCH_SECOND")};
    const xcb_atom_t multiple = atom("MULTIPLE");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, multiple, atom("ATOM_PAIR"), 32, 4, pairs);
    xcb_convert_selection(connection, window, atom("CLIPBOARD"), multiple, multiple, XCB_CURRENT_TIME);
    xcb_flush(connection);
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        const bool answered = (event->response_type & ~0x80) == XCB_SELECTION_NOTIFY;
        std::free(event);
        if (answered) {
            break;
        }
    }
    xcb_disconnect(connection);
}

int serving(ClipboardController& controller, int megabytes) {
    const QByteArray line("a line of a very long text the program copied, again and again\n");
    const QString text = QString::fromUtf8(line.repeated(qsizetype(megabytes) * 1024 * 1024 / line.size()));
    QElapsedTimer conversion;
    conversion.start();
    const qsizetype utf8Size = text.toUtf8().size();
    std::printf("%lld bytes of UTF-8 made in %lld ms (what a request would convert each time)\n",
                qint64(utf8Size), qint64(conversion.elapsed()));
    LongestBlock block;
    runEventsFor(100ms);
    block.restart();
    if (!controller.copyText(text).isWritten()) {
        std::fprintf(stderr, "the program could not write the clipboard\n");
        return 1;
    }
    runEventsFor(50ms);
    std::printf("write of %d MB: longest main-thread block %lld ms\n", megabytes, block.restart());

    for (int paste = 1; paste <= 3; ++paste) {
        QProcess xclip;
        xclip.setStandardOutputFile(QProcess::nullDevice());
        xclip.start(QStringLiteral("xclip"), {"-o", "-selection", "clipboard", "-t", "UTF8_STRING"});
        runEventsUntil([&] { return xclip.state() == QProcess::NotRunning; }, 60s);
        std::printf("paste %d by xclip: longest main-thread block %lld ms\n", paste, block.restart());
    }
    std::atomic<bool> answered = false;
    std::thread requestor([&] {
        requestMultiple();
        answered = true;
    });
    runEventsUntil([&] { return answered.load(); }, 60s);
    runEventsFor(200ms);
    requestor.join();
    std::printf("MULTIPLE (UTF8_STRING twice): longest main-thread block %lld ms\n", block.restart());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    corvalo::testing::TemporaryHome home;
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: corvalo_clipboard_owners_bench PEER quitting|burst|serving [N]\n");
        return 2;
    }
    const QString peer = arguments.at(1);
    const QString scenario = arguments.at(2);
    const int count = arguments.value(3).toInt();
    SettingsStore settings;
    ClipboardStore store(settings);
    const auto watching = makeX11ClipboardController(store, settings);
    watching->controller().start();
    runEventsFor(200ms);
    int status = 2;
    if (scenario == u"quitting") {
        status = quitting(peer, store, count > 0 ? count : 20);
    } else if (scenario == u"burst") {
        status = burst(peer, store);
    } else if (scenario == u"serving") {
        status = serving(watching->controller(), count > 0 ? count : 100);
    }
    watching->controller().stop();
    return status;
}

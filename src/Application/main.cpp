// Corvalo's entry point: checks for an X11 display, makes sure only one Corvalo runs
// per session and per data folder, and hands over to the application delegate until the
// user quits.
#include "Application/ApplicationDelegate.h"
#include "Application/DataFolderLock.h"
#include "Application/SettingsController.h"
#include "Application/SingleInstance.h"
#include "Persistence/AppPaths.h"
#include "Persistence/BackgroundWork.h"
#include "Platform/AllocatorTunables.h"
#include "Platform/FreedMemory.h"
#include "Platform/X11Connection.h"
#include "UI/SymbolIcons.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <malloc.h>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int exitWithoutDisplay = 2;
constexpr int reopenTimeoutMilliseconds = 5000;

// Why the program cannot run here: no X11 display to work with. Hot keys, the
// clipboard and the windows all need one; a pure Wayland session has none.
std::optional<QString> missingDisplay() {
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) {
        if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
            return QStringLiteral(
                "this Wayland session has no X11 display (XWayland is not running, DISPLAY is "
                "not set). Corvalo needs an X11 session or XWayland.");
        }
        return QStringLiteral("no X11 display (DISPLAY is not set). Corvalo needs an X11 session.");
    }
    if (!corvalo::X11Connection::open(display)) {
        return QStringLiteral("cannot open the X11 display \"%1\". Corvalo needs an X11 session.")
            .arg(QString::fromLocal8Bit(display));
    }
    return std::nullopt;
}

int signalPipe[2] = {-1, -1};

constexpr char terminationByte = 1;
constexpr char heapStatisticsByte = 2;

void forwardSignal(int signal) {
    const char byte = signal == SIGUSR1 ? heapStatisticsByte : terminationByte;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// SIGINT and SIGTERM quit as the menu's Quit does: everything stops and is saved first.
// The handler is in place from the start; a signal that comes before the program is
// ready waits in the pipe until the event loop runs. SIGUSR1 writes the heap's figures to
// standard error, for the load scripts that watch the program's memory over a long run.
bool catchTerminationSignals() {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
        return false;
    }
    struct sigaction action {};
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGUSR1, &action, nullptr);
    return true;
}

void quitOnTerminationSignals(corvalo::ApplicationDelegate& delegate) {
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &delegate);
    QObject::connect(notifier, &QSocketNotifier::activated, &delegate, [&delegate] {
        char byte = 0;
        if (::read(signalPipe[0], &byte, 1) == 1 && byte == heapStatisticsByte) {
            const struct mallinfo2 heap = ::mallinfo2();
            // In use and held by the allocator, both with the blocks it maps on their own.
            std::fprintf(stderr, "CORVALO_HEAP in_use_bytes=%zu held_bytes=%zu\n",
                         heap.uordblks + heap.hblkhd, heap.arena + heap.hblkhd);
            return;
        }
        delegate.terminate();
    });
}

// A start that ends without running says why where the user looks: one started from a
// launcher has no terminal. The log hears of it too.
void refuseStart(const QString& message) {
    std::fprintf(stderr, "corvalo: %s\n", qUtf8Printable(message));
    QString sentence = message;
    sentence[0] = sentence[0].toUpper();
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Corvalo"), sentence, QMessageBox::Ok);
    // A quit asked for meanwhile (SIGTERM, SIGINT) closes it.
    std::optional<QSocketNotifier> quit;
    if (signalPipe[0] >= 0) {
        quit.emplace(signalPipe[0], QSocketNotifier::Read);
        QObject::connect(&*quit, &QSocketNotifier::activated, &box, &QMessageBox::reject);
    }
    box.exec();
}

} // namespace

int main(int argc, char** argv) {
    corvalo::AllocatorTunables::applyAtStart(argv);
    corvalo::FreedMemory::setAllocatorRules();
    const bool signalsCaught = catchTerminationSignals();
    if (const std::optional<QString> problem = missingDisplay()) {
        std::fprintf(stderr, "corvalo: %s\n", qPrintable(*problem));
        return exitWithoutDisplay;
    }
    // Everything the program does goes through the X server, also under XWayland.
    qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    QApplication::setOrganizationName(corvalo::AppPaths::bundleIdentifier);
    QApplication::setApplicationName(QStringLiteral("Corvalo"));
    QApplication::setApplicationVersion(QStringLiteral(CORVALO_VERSION));
    corvalo::SettingsController::setBuildNumber(QStringLiteral(CORVALO_BUILD));
    QApplication::setDesktopFileName(corvalo::AppPaths::bundleIdentifier);
    QApplication::setWindowIcon(corvalo::SymbolIcons::applicationIcon());
    // The program lives in the tray: closing its last window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    corvalo::SingleInstance instance(corvalo::SingleInstance::defaultFolder());
    const auto role = instance.claim();
    if (role && *role == corvalo::SingleInstance::Role::secondary) {
        if (instance.askRunningInstanceToReopen(reopenTimeoutMilliseconds)) {
            return 0;
        }
        refuseStart(QStringLiteral("Corvalo is already running but did not answer"));
        return 1;
    }
    if (!role) {
        std::fprintf(stderr, "corvalo: %s; starting without the check for another running Corvalo\n",
                     qPrintable(role.error()));
    }
    // A data folder that cannot be used is neither read nor written in this run: it needs
    // no lock.
    std::optional<corvalo::DataFolderLock> dataFolderLock;
    std::optional<QString> lockNotice;
    if (const auto dataFolder = corvalo::AppPaths::dataFolder()) {
        const auto claim = dataFolderLock.emplace(*dataFolder).claim();
        if (claim.outcome == corvalo::DataFolderLock::Outcome::heldByAnother) {
            refuseStart(corvalo::DataFolderLock::heldByAnotherMessage(*dataFolder, claim.holder));
            return 1;
        }
        if (claim.outcome == corvalo::DataFolderLock::Outcome::notHeld) {
            lockNotice = corvalo::DataFolderLock::notHeldNotice(dataFolderLock->lockFilePath(), claim.reason);
        }
    }

    corvalo::FreedMemory freedMemory;
    int status = 0;
    {
        corvalo::ApplicationDelegate delegate;
        if (lockNotice) {
            delegate.model().addStartNotice(*lockNotice);
        }
        QObject::connect(&instance, &corvalo::SingleInstance::reopenRequested, &delegate,
                         &corvalo::ApplicationDelegate::reopen);
        if (signalsCaught) {
            quitOnTerminationSignals(delegate);
        }
        QMetaObject::invokeMethod(&delegate, &corvalo::ApplicationDelegate::applicationDidFinishLaunching,
                                  Qt::QueuedConnection);
        status = app.exec();
        delegate.applicationWillTerminate();
    }
    // Everything is stopped and cancelled by now; what still runs ends within moments.
    corvalo::finishBackgroundWork(std::chrono::seconds(5));
    return status;
}

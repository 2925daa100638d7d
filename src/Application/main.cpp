// Corvalo's entry point. For now it opens the data folder and the settings and
// keeps running until it is asked to quit; the tray and the panels attach here.
#include "Persistence/AppPaths.h"
#include "Persistence/SettingsStore.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void forwardSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// SIGINT and SIGTERM end the event loop normally, so every store is destroyed in order.
void quitOnTerminationSignals(QCoreApplication& app) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
        char byte = 0;
        [[maybe_unused]] const auto read = ::read(signalPipe[0], &byte, 1);
        app.quit();
    });
    struct sigaction action {};
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(corvalo::AppPaths::bundleIdentifier);
    QCoreApplication::setApplicationName(QStringLiteral("Corvalo"));
    quitOnTerminationSignals(app);

    if (auto root = corvalo::AppPaths::root(); !root) {
        std::fprintf(stderr, "corvalo: the data folder is not available (%s); settings stay in memory\n",
                     qPrintable(root.error().message));
    }
    corvalo::SettingsStore settings;
    return app.exec();
}

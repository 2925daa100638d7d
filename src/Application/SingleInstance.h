#pragma once

#include "Models/Expected.h"

#include <QByteArray>
#include <QLocalServer>
#include <QObject>
#include <QString>

#include <memory>

namespace corvalo {

// One running program per user. The first launch holds a lock file and listens on a
// local socket beside it, reachable by the same user only; a later launch finds the lock
// taken, asks the running program to reopen through the socket and ends. The socket
// answers one request, "reopen", and drops anything else. Main thread only.
//
// The lock is the kernel's lock on the open file (flock), which ends with the process
// that holds it: whatever a file left behind holds (nothing, garbage, another process's
// number), a lock no live process holds is free. Something else in the lock file's place
// (a folder, a symbolic link) is cleared away. The lock file is 0600.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Role {
        primary,   // this process holds the lock and listens
        secondary, // another process holds it
    };

    // The one request: the line "reopen\n", acknowledged with "ok\n".
    static const QByteArray reopenRequest;
    static const QByteArray acknowledgement;

    // $XDG_RUNTIME_DIR, else the data folder; empty when neither is available.
    static QString defaultFolder();

    // The lock file and the socket live in `folder`, which must be private to the user.
    explicit SingleInstance(const QString& folder, QObject* parent = nullptr);
    // Stops listening and releases the lock.
    ~SingleInstance() override;

    QString lockFilePath() const;
    QString socketPath() const;

    // Takes the lock and, once held, listens (replacing a socket a crashed run left
    // behind). An error text when neither the lock nor another holder could be found.
    // A socket that cannot be made still leaves the lock held: later launches then find
    // this one running (and unable to answer) rather than running beside it.
    Expected<Role, QString> claim();
    // Whether this process listens for the requests of later launches.
    bool isListening() const { return m_server != nullptr; }

    // Asks the program that holds the lock to reopen, retrying the connection until the
    // time is up (it may be starting and not listening yet). True when it acknowledged.
    bool askRunningInstanceToReopen(int timeoutMilliseconds) const;

Q_SIGNALS:
    // Another launch asked this one to reopen.
    void reopenRequested();

private:
    void acceptConnections();

    const QString m_folder;
    int m_lockDescriptor = -1; // open and locked while this process holds the lock
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace corvalo

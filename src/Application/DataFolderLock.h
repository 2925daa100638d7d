#pragma once

#include <QString>

#include <optional>

namespace corvalo {

// One running program per data folder: a lock file in the folder itself, held for the
// whole run. The single-instance lock in the runtime folder keeps one program per
// session; two sessions with different runtime folders (two logins on one home, a
// shared home over the network) meet here instead, before either reads the history.
//
// Only a live program holds the folder: the lock is the kernel's lock on the open file
// (flock), which ends with the process that holds it, so a file a killed program left
// behind holds nothing, whatever it says and whether or not the folder can still be
// written. The file names the process and the host that hold it, for the message of the
// program that finds it held.
//
// The lock file is opened without following a link and without blocking: anything at its
// name that is not a regular file (a folder, a named pipe, a link) is no lock, and the
// program starts without one, as it does in a read-only folder (where nothing is saved)
// and on a file system without such locks.
class DataFolderLock {
public:
    // Beside the histories in the data folder.
    static const QString fileName;

    struct Holder {
        qint64 processID = 0;
        QString hostName;
    };
    enum class Outcome {
        held,          // this process holds the folder for its run
        heldByAnother, // a live program holds it; `holder` says which, when the file tells
        notHeld,       // nobody holds it and this run cannot (`reason` says why): it starts without the lock
    };
    struct Claim {
        Outcome outcome = Outcome::held;
        std::optional<Holder> holder;
        QString reason;
    };

    explicit DataFolderLock(const QString& dataFolder);
    // Releases the lock (the file goes).
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    QString lockFilePath() const { return m_path; }

    Claim claim();

    // What a program that found the folder held says before it ends; paths in the home
    // folder written with "~".
    static QString heldByAnotherMessage(const QString& dataFolder, const std::optional<Holder>& holder);
    // What a program that starts without the lock says once; `reason` is its claim's.
    static QString notHeldNotice(const QString& lockFilePath, const QString& reason);

private:
    enum class Attempt { held, heldByAnother, replaced, notHeld };
    Attempt attempt(Claim& claim);
    // Takes the open lock file, locked by this process, for this run.
    Attempt take(int descriptor);
    void release();

    QString m_path;
    int m_descriptor = -1; // open while this process holds the lock
};

} // namespace corvalo

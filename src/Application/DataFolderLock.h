#pragma once

#include <QLockFile>
#include <QString>

#include <optional>

namespace corvalo {

// One running program per data folder: a lock file in the folder itself, held for the
// whole run. The single-instance lock in the runtime folder keeps one program per
// session; two sessions with different runtime folders (two logins on one home, a
// shared home over the network) meet here instead, before either reads the history.
//
// The lock file names the process and the host that hold it. A lock left behind by a
// program that ended without releasing it (it crashed, the machine went down) is taken
// over: its process is gone, or it is older than a while and nobody holds the kernel's
// lock on it any more.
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
        heldByAnother, // another program holds it; `holder` says which, when the file tells
        cannotBeTaken, // the lock file cannot be made here (a read-only folder); `reason` says why
    };
    struct Claim {
        Outcome outcome = Outcome::held;
        std::optional<Holder> holder;
        QString reason;
    };

    explicit DataFolderLock(const QString& dataFolder);
    // Releases the lock (the file goes).
    ~DataFolderLock() = default;
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    QString lockFilePath() const { return m_lock.fileName(); }

    Claim claim();

    // What a program that found the folder held says before it ends; paths in the home
    // folder written with "~".
    static QString heldByAnotherMessage(const QString& dataFolder, const std::optional<Holder>& holder);

private:
    QLockFile m_lock;
};

} // namespace corvalo

#pragma once

// Small file and event-loop helpers for the tests of the stores.

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFuture>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <sys/stat.h>

namespace corvalo::testing {

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline bool writeJSONArray(const QString& path, const QJsonArray& array) {
    return writeFile(path, QJsonDocument(array).toJson());
}

inline QJsonArray readJSONArray(const QString& path) {
    return QJsonDocument::fromJson(readFile(path)).array();
}

// The permission bits, or -1 when the path does not exist.
inline int permissions(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return -1;
    }
    return int(info.st_mode & 0777);
}

// Changes whenever a file is replaced (every atomic save renames a new file over it).
inline ino_t inode(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// The hidden pending files of a JSON file in its folder.
inline QStringList pendingFiles(const QString& folder, const QString& jsonFileName) {
    return QDir(folder).entryList({QLatin1Char('.') + jsonFileName + QStringLiteral(".*.pending")},
                                  QDir::Files | QDir::Hidden);
}

// Runs the event loop until the store's history was read, as the program does (at most a
// minute); whether it was.
template <typename Store> bool waitUntilOpen(const Store& store) {
    QDeadlineTimer deadline(60'000);
    while (!store.isOpen() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return store.isOpen();
}

// Runs the event loop until the future has finished (at most ten seconds).
template <typename T> QFuture<T> waitFor(QFuture<T> future) {
    if (!future.isFinished()) {
        QFutureWatcher<T> watcher;
        QEventLoop loop;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        if (!future.isFinished()) {
            loop.exec();
        }
    }
    // Work handed on from the step that finished it (file removals) is flushed too.
    QCoreApplication::processEvents();
    return future;
}

} // namespace corvalo::testing

#pragma once

#include "Models/Expected.h"
#include "Platform/KnownTextMatch.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace corvalo {

enum class X11Selection { clipboard, primary };

// How long and how much one read may take. By default as long as X11 programs wait for
// each other: a busy program (a large spreadsheet range) may take seconds to answer.
struct SelectionReadLimits {
    // The owner must answer each request (and each part of a long transfer) in this time.
    std::chrono::milliseconds reply{5000};
    // A whole transfer, however it is cut up, ends after this time ...
    std::chrono::milliseconds transfer{20000};
    // ... unless the owner is sending it in parts and each part comes in time: a large
    // copy that keeps arriving may take this long.
    std::chrono::milliseconds incrementalTransfer{30000};
    qsizetype maximumBytes = 256 * 1024 * 1024;

    // For reads the main thread waits for: an owner gets half a second an answer.
    static SelectionReadLimits forWaitingReads() {
        return SelectionReadLimits{.reply = std::chrono::milliseconds(500),
                                   .transfer = std::chrono::milliseconds(2000)};
    }
};

struct SelectionData {
    QByteArray bytes;
    QString type; // the type the owner answered with (it tells the encoding of TEXT)
    // Instead of `bytes`: the known text whose UTF-8 form the bytes were exactly.
    std::optional<QString> knownText;
};

// The texts the program holds that a transfer may turn out to be.
using KnownTextCandidates = std::function<QList<KnownTextCandidate>()>;

enum class SelectionReadError {
    noConnection, // the display could not be reached
    refused,      // the owner answered without data (no owner, or the target is not offered)
    timedOut,     // the owner did not answer in time
    tooLarge,     // the data went over the size limit
    ownerChanged, // another owner took the selection before the answer came
};

// A new owner of a selection, as the X server reported it.
struct SelectionOwnerChange {
    quint64 serial = 0; // the selection's change serial (see changeSerial)
    quint32 owner = 0;  // its window, 0 when nobody owns the selection
};

// Reads the X11 CLIPBOARD and PRIMARY selections through a connection of its own,
// so a read can be bounded in time (Qt's own reads wait up to five seconds for an
// owner that never answers) and can run on any thread. Follows ICCCM: a conversion
// request into a property of a private window, then the property's content, in parts
// (INCR) when the owner sends a large value that way. One read at a time.
class X11SelectionReader {
public:
    explicit X11SelectionReader(QByteArray displayName);
    ~X11SelectionReader();
    X11SelectionReader(const X11SelectionReader&) = delete;
    X11SelectionReader& operator=(const X11SelectionReader&) = delete;

    // The window that owns the selection now (0 when nobody does), as the X server
    // knows it; no owner is asked.
    std::optional<quint32> owner(X11Selection selection);

    // How many times the selection has changed hands (an owner taking it again counts)
    // among the changes the X server has reported to this reader so far. Every answer a
    // read returns was sent after the changes counted when it returns, so a count that
    // did not move from before the first read of a copy to after its last one proves
    // that all of them came from the same copy. Without the XFIXES extension only a new
    // owner window is seen.
    quint64 changeSerial(X11Selection selection);
    // Waits up to `timeout` for the selection to change hands after the change `seenSerial`
    // counted; the newest change when it did. Only a new owner counts: an owner's window
    // destroyed or its client gone leaves the copy that was read as it was.
    std::optional<SelectionOwnerChange> waitForOwnerChange(X11Selection selection, quint64 seenSerial,
                                                           std::chrono::milliseconds timeout);
    // Whether the X server reports every new owner (XFIXES), so that a read ends with
    // `ownerChanged` as soon as one comes.
    bool reportsOwnerChanges();
    // Makes every wait end at once, now and later (the reader is being let go).
    void close() { m_closed = true; }
    // The targets the owner offers, in its order.
    // `copySerial`: the change serial of the copy a read belongs to (default: the serial
    // when the read begins); a read made once the selection changed hands after it, or
    // while it waits for the owner, ends with `ownerChanged`.
    Expected<QStringList, SelectionReadError> targets(X11Selection selection,
                                                      const SelectionReadLimits& limits,
                                                      std::optional<quint64> copySerial = std::nullopt);
    // A value sent in parts whose first part begins one of the texts `knownTexts` gives
    // is compared with that text as it arrives, and not held while it matches it; when it matches to the end,
    // the result holds that text instead of bytes.
    Expected<SelectionData, SelectionReadError> read(X11Selection selection, const QString& target,
                                                     const SelectionReadLimits& limits,
                                                     const KnownTextCandidates& knownTexts = {},
                                                     std::optional<quint64> copySerial = std::nullopt);

private:
    struct Connection;
    Connection* connection();

    void noteOwnerChanges(Connection* connection);
    SelectionOwnerChange latestChange(int index) const;

    const QByteArray m_displayName;
    QMutex m_mutex;
    // Kept across connections: a read that timed out opens a new one.
    quint64 m_changeSerials[2] = {0, 0};
    quint32 m_knownOwners[2] = {0, 0};
    std::atomic<bool> m_closed = false;
    std::unique_ptr<Connection> m_connection;
};

} // namespace corvalo

#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QUuid>
#include <QtGlobal>

#include <optional>

namespace corvalo {

// The library panel's latency lines. With CORVALO_LOG_HISTORY_LATENCY set to exactly "1"
// the panel coordinator measures how long the panel took, after the request that opened
// it (usually a hot key), to be presented and to become ready for keys, and writes one
// line per measurement to standard error:
//   CORVALO_HISTORY_PRESENT_REQUEST_MS 12.345
//   CORVALO_HISTORY_KEY_READY_MS 23.456
//   CORVALO_HISTORY_KEY_READY_TIMEOUT_MS 2012.000   (never became key, or closed first)
// Times are nanoseconds of the monotonic clock.
class HistoryLatency {
public:
    enum class Line { presentRequest, keyReady, keyReadyTimeout };

    HistoryLatency() = delete;

    // The monotonic clock now, in nanoseconds.
    static quint64 nowNanoseconds();
    // True exactly when the environment has CORVALO_LOG_HISTORY_LATENCY="1" ("true", "01"
    // or an empty value do not count). Read from the environment at every call.
    static bool logsHistoryLatency();
    // One line: its name, the milliseconds from `startedAt` to `now` with three decimals
    // (a point, whatever the locale), and a line feed. A start after `now` counts as 0.
    static QByteArray line(Line line, quint64 startedAt, quint64 now);
    // Writes the line for the time since `startedAt` to standard error, in one write, when
    // latency logging is on; nothing otherwise.
    static void report(Line line, quint64 startedAt);
};

// The library presentations whose readiness for keys is still being measured.
class HistoryKeyReadyMeasurementState {
public:
    void begin(const QUuid& id, quint64 startedAt) { m_pending.insert(id, startedAt); }
    bool isPending(const QUuid& id) const { return m_pending.contains(id); }
    bool isEmpty() const { return m_pending.isEmpty(); }
    // Removes the measurement and returns its start time; absent when there is none.
    std::optional<quint64> consume(const QUuid& id);
    // Removes every measurement and returns their start times.
    QList<quint64> takeAll();

private:
    QHash<QUuid, quint64> m_pending;
};

} // namespace corvalo

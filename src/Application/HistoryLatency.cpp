#include "Application/HistoryLatency.h"

#include <chrono>
#include <cstdio>

namespace corvalo {

namespace {

constexpr char environmentVariable[] = "CORVALO_LOG_HISTORY_LATENCY";

const char* lineName(HistoryLatency::Line line) {
    switch (line) {
    case HistoryLatency::Line::presentRequest:
        return "CORVALO_HISTORY_PRESENT_REQUEST_MS";
    case HistoryLatency::Line::keyReady:
        return "CORVALO_HISTORY_KEY_READY_MS";
    case HistoryLatency::Line::keyReadyTimeout:
        return "CORVALO_HISTORY_KEY_READY_TIMEOUT_MS";
    }
    return "";
}

} // namespace

quint64 HistoryLatency::nowNanoseconds() {
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<quint64>(std::chrono::duration_cast<std::chrono::nanoseconds>(sinceStart).count());
}

bool HistoryLatency::logsHistoryLatency() {
    return qEnvironmentVariableIsSet(environmentVariable) && qgetenv(environmentVariable) == "1";
}

QByteArray HistoryLatency::line(Line line, quint64 startedAt, quint64 now) {
    const quint64 elapsed = now >= startedAt ? now - startedAt : 0;
    // QByteArray::number ignores the C locale, which QCoreApplication sets from the
    // environment (printf would write "12,345" in a German session).
    return QByteArray(lineName(line)) + ' ' + QByteArray::number(static_cast<double>(elapsed) / 1e6, 'f', 3) +
           '\n';
}

void HistoryLatency::report(Line kind, quint64 startedAt) {
    if (!logsHistoryLatency()) {
        return;
    }
    const QByteArray text = line(kind, startedAt, nowNanoseconds());
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
    std::fflush(stderr);
}

std::optional<quint64> HistoryKeyReadyMeasurementState::consume(const QUuid& id) {
    const auto found = m_pending.constFind(id);
    if (found == m_pending.constEnd()) {
        return std::nullopt;
    }
    const quint64 startedAt = *found;
    m_pending.erase(found);
    return startedAt;
}

QList<quint64> HistoryKeyReadyMeasurementState::takeAll() {
    QList<quint64> startTimes = m_pending.values();
    m_pending.clear();
    return startTimes;
}

} // namespace corvalo

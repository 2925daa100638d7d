#include "Persistence/HistoryRecordRules.h"

namespace corvalo {

std::optional<qint64> HistoryRecordRules::countedSize(qint64 stored, std::optional<qint64> measured) {
    if (measured) {
        return *measured;
    }
    if (stored < 0) {
        return std::nullopt;
    }
    return 0;
}

HistoryRecordRules::KeptAsideImages HistoryRecordRules::keptAsideFor(const QString& historyPath) {
    return KeptAsideImages(HistoryFileRecovery::imageNamesKeptAside(historyPath));
}

} // namespace corvalo

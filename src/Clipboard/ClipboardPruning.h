#pragma once

#include "Clipboard/HistoryPruner.h"
#include "Models/AppSettings.h"
#include "Models/ClipboardEntry.h"
#include "Persistence/EncodedRecordList.h"

#include <QDateTime>
#include <QList>

#include <optional>

namespace corvalo {

// Which records of the clipboard history the settings' count, age and byte limits keep.
// Records whose size is not known always go.
class ClipboardPruning {
public:
    ClipboardPruning() = delete;

    using List = EncodedRecordList<ClipboardEntry>;

    struct Decision {
        QList<qsizetype> sized;      // positions of the records with a known size
        QList<qsizetype> unsized;    // the others: they go
        PruneResult<qsizetype> pass; // over `sized`
    };

    // The full pass over every record.
    static Decision decide(const List& list, const QDateTime& now, const AppSettings& settings);

    // The positions of the records the full pass drops (ascending) when the list's
    // counters tell them without a pass over it: the oldest plain records, found from the
    // end of the list. Absent when only the full pass can tell. A copy into a history at
    // its limit then costs the same at any length.
    static std::optional<QList<qsizetype>> droppedOldest(const List& list, const QDateTime& now,
                                                         const AppSettings& settings);
};

} // namespace corvalo

#pragma once

#include "Models/ClipboardEntry.h"
#include "Models/SharedRecordList.h"
#include "Platform/KnownTextMatch.h"

#include <QByteArrayView>
#include <QList>
#include <QMutex>
#include <QString>

#include <optional>

namespace corvalo {

// The large texts the history holds, for the clipboard reader: a large text copied again
// is taken from here instead of being decoded a second time, so that the history, the new
// copy and the reading all share one string. Updated on the main thread with every list
// the store publishes; asked on any thread.
class RecordedLargeTexts {
public:
    // Shorter texts are decoded again at little cost (in UTF-16 units).
    static constexpr qsizetype minimumLength = qsizetype{1} << 20;

    void update(const QList<ClipboardEntry>& entries);
    // The same from the store's own list, without copying it.
    void updateFromStore(const SharedRecordList<ClipboardEntry>& entries);
    // The recorded text whose UTF-8 form is exactly the bytes (and that decodes back from
    // them unchanged), if there is one.
    std::optional<QString> find(QByteArrayView utf8) const;

    // Every recorded large text with its UTF-8 size (-1 when the record does not tell).
    QList<KnownTextCandidate> texts() const;

private:
    mutable QMutex m_mutex;
    QList<KnownTextCandidate> m_texts;
};

} // namespace corvalo

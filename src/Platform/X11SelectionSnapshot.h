#pragma once

#include "Platform/X11SelectionReader.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace corvalo {

// What the program reads of one copy of another client, read in one go from one owner:
// the targets, the password-manager hint, the URL lists, the image (as PNG) or the
// text with its HTML and RTF.
struct SelectionSnapshot {
    QStringList targets;
    // The bytes of the marker, URL-list, HTML and RTF targets that were read.
    QHash<QString, SelectionData> data;
    // The preferred text target, decoded.
    std::optional<QString> text;
    // The preferred image target, as PNG.
    std::optional<QByteArray> png;
    // The text, or the image, was larger than the limit and left unread.
    bool textIsOversized = false;
    bool imageIsOversized = false;
};

struct SelectionSnapshotRead {
    // The selection changed hands while it was read: the snapshot mixes two copies
    // and must not be used.
    bool changed = false;
    // The selection's change serial when the reading began (X11SelectionReader::changeSerial).
    quint64 changeSerial = 0;
    SelectionSnapshot snapshot;
};

// The text the program already holds whose UTF-8 form is exactly the bytes, if any. Asked
// on the reading thread: a large text copied again is then taken from memory instead of
// being decoded a second time.
using KnownTextLookup = std::function<std::optional<QString>(QByteArrayView utf8)>;

// Reads a snapshot of the selection's current copy, all requests within one deadline
// (`limits.transfer` for the whole copy, `limits.reply` for each answer; a large value
// that keeps arriving in parts may take up to `limits.incrementalTransfer`). Reading stops
// at the first part that settles what the copy is: a concealed or transient marker,
// file references, an image. An owner that does not answer in time is not asked again;
// the snapshot then holds what was read before. A password-manager hint that cannot be
// read counts as "secret". A text `knownText` holds is taken from it; a long UTF-8 text sent
// in parts is compared with the texts `candidates` gives as it arrives, and taken from the
// one it matches without being held. Blocks: for a worker thread.
SelectionSnapshotRead readSelectionSnapshot(X11SelectionReader& reader, X11Selection selection,
                                            const SelectionReadLimits& limits,
                                            const KnownTextLookup& knownText = {},
                                            const KnownTextCandidates& candidates = {});

// Whether a target name marks a copy that must never be recorded.
bool isConcealingTarget(const QString& target);

} // namespace corvalo

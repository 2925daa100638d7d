#pragma once

#include "Models/ClipboardEntryPart.h"
#include "UI/Library/LibraryItem.h"

#include <QList>
#include <QObject>

#include <optional>

namespace corvalo {

// The parts of the selected item, derived off the main thread once per item value. A
// derivation whose item is no longer the one asked for runs to its end and is dropped;
// parts are only ever handed out for an item equal to the one they were derived from.
// Main thread only.
class LibraryPartsResolver : public QObject {
    Q_OBJECT

public:
    explicit LibraryPartsResolver(QObject* parent = nullptr);

    // The item now selected: derives its parts unless they are known or on their way.
    // None or a snippet forgets the parts.
    void resolve(const std::optional<LibraryItem>& item);
    // The parts derived for an item equal to `item`; empty otherwise.
    QList<ClipboardEntryPart> displayedParts(const LibraryItem& item) const;
    // The same, absent while they are not known yet.
    std::optional<QList<ClipboardEntryPart>> knownParts(const LibraryItem& item) const;
    // Parts derived elsewhere for `item` (not a snippet): known from now on, and a
    // derivation still running for it is dropped.
    void remember(const LibraryItem& item, QList<ClipboardEntryPart> parts);

Q_SIGNALS:
    // New parts are known for the item last asked for.
    void resolved();

private:
    struct Resolved {
        LibraryItem item;
        QList<ClipboardEntryPart> parts;
    };

    std::optional<Resolved> m_resolved;
    std::optional<LibraryItem> m_pending;
    quint64 m_run = 0;
};

} // namespace corvalo

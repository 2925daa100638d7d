#pragma once

#include "Models/ClipboardEntry.h"
#include "Models/ClipboardEntryPart.h"
#include "Models/CountedPointer.h"
#include "Models/ScreenshotEntry.h"
#include "Models/SnippetEntry.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <atomic>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace corvalo {

struct LibrarySearchText;

// In this order: the default order of the library lists the kinds so at equal dates,
// and an item's hash starts with the kind's position.
enum class LibraryItemKind : quint8 { clipboard, screenshot, snippet };

// One row of the library: a snapshot of a clipboard entry, a screenshot or a snippet as
// its store published it when the list was built. It never writes back; a changed record
// reaches the library only through a new snapshot.
//
// Copies share one immutable record, so passing items around costs no record copy; an item
// made from a store's shared record holds that very record, not a copy of it. Every
// snapshot carries a revision, unique in the run: two items with the same id and the same
// revision hold the same record. The snapshot also keeps the record's prepared search
// texts, worked out once however often the item is listed or searched.
class LibraryItem {
public:
    explicit LibraryItem(ClipboardEntry entry);
    explicit LibraryItem(ScreenshotEntry screenshot);
    explicit LibraryItem(SnippetEntry snippet);
    // Shares a store's record.
    explicit LibraryItem(std::shared_ptr<const ClipboardEntry> entry);
    explicit LibraryItem(std::shared_ptr<const ScreenshotEntry> screenshot);
    explicit LibraryItem(std::shared_ptr<const SnippetEntry> snippet);

    LibraryItemKind kind() const { return m_snapshot->kind; }
    // The record of the item's kind, or null for the other kinds.
    const ClipboardEntry* clipboardEntry() const { return recordOf<ClipboardEntry>(); }
    const ScreenshotEntry* screenshot() const { return recordOf<ScreenshotEntry>(); }
    const SnippetEntry* snippet() const { return recordOf<SnippetEntry>(); }

    quint64 revision() const { return m_snapshot->revision; }
    // Asks the processor to fetch what copying the item touches, ahead of a loop that
    // copies many items.
    void prefetch() const { __builtin_prefetch(m_snapshot.get()); }

    const QUuid& id() const;
    // When the item was last active: a snippet's last use, else its last change; the
    // creation of a clipboard entry or screenshot.
    const QDateTime& activityDate() const;
    QList<RecordText> searchFields() const;
    QStringList tags() const;
    // The text an action works on: a clipboard entry's text, else its recognised text; a
    // screenshot's recognised text; a snippet's text. An empty text counts as present.
    std::optional<QString> actionText() const;
    // Whether actionText() is present, without making a large text a QString.
    bool hasActionText() const;
    bool isImage() const;
    // Images can be annotated, texts edited before pasting; file references cannot.
    bool canEdit() const;
    // Recognised text that is present and not empty.
    bool hasOCRText() const;
    // The optional title the user gave; snippets have a mandatory name instead.
    std::optional<QString> name() const;
    // What the title, note and tags sheet starts with.
    std::optional<QString> detailsTitle() const;
    // Runs the data detector: not cheap, meant for one item at a time off the main thread.
    QList<ClipboardEntryPart> parts() const;

    // The texts the library search compares, prepared on first use by whichever thread
    // asks first (any thread may); a thread asking meanwhile waits for that one.
    const LibrarySearchText& searchText() const;
    // Whether searchText() is prepared already, so that asking costs nothing.
    bool hasSearchText() const {
        return m_snapshot->searchTextState.load(std::memory_order_acquire) == SearchTextState::ready;
    }
    // Asks the processor to fetch the prepared search text's characters, when there are
    // any yet, ahead of a search that compares them.
    void prefetchSearchText() const;
    // The number of characters searchText() has to fold: what makes preparing it slow.
    qsizetype searchTextLength() const;

    // Called on the preparing thread as each preparation of a search text begins, so that
    // tests can count preparations or make one fail by throwing; none when null.
    using SearchTextPreparationObserver = void (*)(const LibraryItem& item);
    static void setSearchTextPreparationObserver(SearchTextPreparationObserver observer);

    // The same kind and every stored field of the record equal; the revision is ignored.
    friend bool operator==(const LibraryItem& lhs, const LibraryItem& rhs);

private:
    enum class SearchTextState : quint8 { absent, preparing, ready };
    // What every snapshot starts with. A snapshot is one allocation that also holds the
    // search text, once prepared (see LibraryItem.cpp), and counts its own references, so
    // that an item is one pointer and costs no separate control block.
    struct Snapshot {
        Snapshot(std::shared_ptr<const void> record, LibraryItemKind kind, quint64 revision)
            : kind(kind), revision(revision), record(std::move(record)) {}

        std::atomic<int> references{1};
        mutable std::atomic<SearchTextState> searchTextState{SearchTextState::absent};
        const LibraryItemKind kind;
        const quint64 revision;
        // The record of `kind`.
        const std::shared_ptr<const void> record;
    };
    // The snapshot with room for its search text.
    struct PreparedSnapshot;
    template <typename Kind> static constexpr LibraryItemKind kindOf() {
        if constexpr (std::is_same_v<Kind, ClipboardEntry>) {
            return LibraryItemKind::clipboard;
        } else if constexpr (std::is_same_v<Kind, ScreenshotEntry>) {
            return LibraryItemKind::screenshot;
        } else {
            static_assert(std::is_same_v<Kind, SnippetEntry>);
            return LibraryItemKind::snippet;
        }
    }

    LibraryItem(std::shared_ptr<const void> record, LibraryItemKind kind);
    template <typename Kind> const Kind* recordOf() const {
        return kind() == kindOf<Kind>() ? static_cast<const Kind*>(m_snapshot->record.get()) : nullptr;
    }
    // Calls `visitor` with the record as its own type.
    template <typename Visitor> decltype(auto) visitRecord(Visitor&& visitor) const;
    static void destroy(Snapshot* snapshot) noexcept;

    CountedPointer<Snapshot, &LibraryItem::destroy> m_snapshot;
};

size_t qHash(const LibraryItem& item, size_t seed = 0);

// Whether `lhs` comes before `rhs` in the default order: later activity first; at equal
// dates clipboard entries, then screenshots, then snippets; within one kind the store's
// order, which `storePosition` gives (asked only for such ties).
template <typename StorePosition>
bool precedesInDefaultOrder(const LibraryItem& lhs, qint64 lhsActivity, const LibraryItem& rhs,
                            qint64 rhsActivity, StorePosition storePosition) {
    if (lhsActivity != rhsActivity) {
        return lhsActivity > rhsActivity;
    }
    if (lhs.kind() != rhs.kind()) {
        return lhs.kind() < rhs.kind();
    }
    return storePosition(lhs) < storePosition(rhs);
}

// The library before any search: latest activity first. The sort is stable, so at equal
// dates clipboard entries come before screenshots before snippets, each in store order,
// as makeAllItems lists them.
QList<LibraryItem> sortedByDefaultOrder(QList<LibraryItem> items);

} // namespace corvalo

// Items are a counted pointer: moving one in memory is moving its bytes.
Q_DECLARE_TYPEINFO(corvalo::LibraryItem, Q_RELOCATABLE_TYPE);

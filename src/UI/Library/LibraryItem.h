#pragma once

#include "Models/ClipboardEntry.h"
#include "Models/ClipboardEntryPart.h"
#include "Models/ScreenshotEntry.h"
#include "Models/SnippetEntry.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

namespace corvalo {

struct LibrarySearchText;

// In this order: the default order of the library lists the kinds so at equal dates,
// and an item's hash starts with the kind's position.
enum class LibraryItemKind { clipboard, screenshot, snippet };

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

    LibraryItemKind kind() const;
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
    bool hasSearchText() const { return m_snapshot->searchTextReady.load(std::memory_order_acquire); }
    // The number of characters searchText() has to fold: what makes preparing it slow.
    qsizetype searchTextLength() const;

    // The same kind and every stored field of the record equal; the revision is ignored.
    friend bool operator==(const LibraryItem& lhs, const LibraryItem& rhs);

private:
    using Record = std::variant<std::shared_ptr<const ClipboardEntry>, std::shared_ptr<const ScreenshotEntry>,
                                std::shared_ptr<const SnippetEntry>>;
    template <typename Kind> const Kind* recordOf() const {
        const auto* shared = std::get_if<std::shared_ptr<const Kind>>(&m_snapshot->record);
        return shared ? shared->get() : nullptr;
    }
    struct Snapshot {
        Snapshot(Record record, quint64 revision) : record(std::move(record)), revision(revision) {}

        Record record;
        quint64 revision;
        mutable std::once_flag searchTextOnce;
        struct SearchTextDeleter {
            void operator()(const LibrarySearchText* text) const;
        };
        mutable std::unique_ptr<const LibrarySearchText, SearchTextDeleter> searchText;
        mutable std::atomic<bool> searchTextReady{false};
    };

    explicit LibraryItem(Record record);
    const Record& record() const { return m_snapshot->record; }

    std::shared_ptr<const Snapshot> m_snapshot;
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

// Items are a shared pointer: moving one in memory is moving its bytes.
Q_DECLARE_TYPEINFO(corvalo::LibraryItem, Q_RELOCATABLE_TYPE);

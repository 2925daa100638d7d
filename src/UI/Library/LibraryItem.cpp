#include "UI/Library/LibraryItem.h"

#include "UI/Library/LibrarySearchIndex.h"

#include <QHashFunctions>

#include <algorithm>
#include <atomic>
#include <new>
#include <vector>

namespace corvalo {

namespace {

quint64 nextRevision() {
    static std::atomic<quint64> counter{0};
    return ++counter;
}

bool isPresentAndNotEmpty(const std::optional<QString>& text) {
    return text && !text->isEmpty();
}

std::atomic<LibraryItem::SearchTextPreparationObserver> searchTextPreparationObserver{nullptr};

} // namespace

LibraryItem::LibraryItem(ClipboardEntry entry)
    : LibraryItem(std::make_shared<const ClipboardEntry>(std::move(entry))) {}

LibraryItem::LibraryItem(ScreenshotEntry screenshot)
    : LibraryItem(std::make_shared<const ScreenshotEntry>(std::move(screenshot))) {}

LibraryItem::LibraryItem(SnippetEntry snippet)
    : LibraryItem(std::make_shared<const SnippetEntry>(std::move(snippet))) {}

LibraryItem::LibraryItem(std::shared_ptr<const ClipboardEntry> entry)
    : LibraryItem(std::move(entry), LibraryItemKind::clipboard) {}

LibraryItem::LibraryItem(std::shared_ptr<const ScreenshotEntry> screenshot)
    : LibraryItem(std::move(screenshot), LibraryItemKind::screenshot) {}

LibraryItem::LibraryItem(std::shared_ptr<const SnippetEntry> snippet)
    : LibraryItem(std::move(snippet), LibraryItemKind::snippet) {}

// The search text lives in the snapshot's own allocation, built in place by whichever
// thread prepares it first.
struct LibraryItem::PreparedSnapshot : Snapshot {
    PreparedSnapshot(std::shared_ptr<const void> record, LibraryItemKind kind, quint64 revision)
        : Snapshot(std::move(record), kind, revision) {}
    PreparedSnapshot(const PreparedSnapshot&) = delete;
    PreparedSnapshot& operator=(const PreparedSnapshot&) = delete;
    ~PreparedSnapshot() {
        if (searchTextState.load(std::memory_order_acquire) == SearchTextState::ready) {
            searchText.~LibrarySearchText();
        }
    }

    union {
        LibrarySearchText searchText;
    };
};

LibraryItem::LibraryItem(std::shared_ptr<const void> record, LibraryItemKind kind)
    : m_snapshot(new PreparedSnapshot(std::move(record), kind, nextRevision())) {}

void LibraryItem::destroy(Snapshot* snapshot) noexcept {
    delete static_cast<PreparedSnapshot*>(snapshot);
}

template <typename Visitor> decltype(auto) LibraryItem::visitRecord(Visitor&& visitor) const {
    switch (kind()) {
    case LibraryItemKind::screenshot:
        return visitor(*screenshot());
    case LibraryItemKind::snippet:
        return visitor(*snippet());
    case LibraryItemKind::clipboard:
        break;
    }
    return visitor(*clipboardEntry());
}

const QUuid& LibraryItem::id() const {
    return visitRecord([](const auto& record) -> const QUuid& { return record.id; });
}

const QDateTime& LibraryItem::activityDate() const {
    if (const SnippetEntry* snippet = this->snippet()) {
        return snippet->lastUsedAt ? *snippet->lastUsedAt : snippet->updatedAt;
    }
    if (const ScreenshotEntry* screenshot = this->screenshot()) {
        return screenshot->createdAt;
    }
    return clipboardEntry()->createdAt;
}

QList<RecordText> LibraryItem::searchFields() const {
    return visitRecord([](const auto& record) {
        if constexpr (std::is_same_v<decltype(record.searchFields()), QList<RecordText>>) {
            return record.searchFields();
        } else {
            const QStringList fields = record.searchFields();
            return QList<RecordText>(fields.cbegin(), fields.cend());
        }
    });
}

QStringList LibraryItem::tags() const {
    return visitRecord([](const auto& record) { return record.tags.value_or(QStringList()); });
}

std::optional<QString> LibraryItem::actionText() const {
    if (const ClipboardEntry* entry = clipboardEntry()) {
        return entry->textOrRecognizedText();
    }
    if (const ScreenshotEntry* screenshot = this->screenshot()) {
        return screenshot->recognizedText;
    }
    return snippet()->text;
}

bool LibraryItem::hasActionText() const {
    if (const ClipboardEntry* entry = clipboardEntry()) {
        return entry->text.has_value() || entry->recognizedText.has_value();
    }
    if (const ScreenshotEntry* screenshot = this->screenshot()) {
        return screenshot->recognizedText.has_value();
    }
    return true;
}

bool LibraryItem::isImage() const {
    if (const ClipboardEntry* entry = clipboardEntry()) {
        return entry->kind == ClipboardEntryKind::image;
    }
    return kind() == LibraryItemKind::screenshot;
}

bool LibraryItem::canEdit() const {
    if (const ClipboardEntry* entry = clipboardEntry()) {
        return entry->kind == ClipboardEntryKind::image || actionText().has_value();
    }
    return true;
}

bool LibraryItem::hasOCRText() const {
    if (const ClipboardEntry* entry = clipboardEntry()) {
        return isPresentAndNotEmpty(entry->recognizedText);
    }
    if (const ScreenshotEntry* screenshot = this->screenshot()) {
        return isPresentAndNotEmpty(screenshot->recognizedText);
    }
    return false;
}

std::optional<QString> LibraryItem::name() const {
    if (const ClipboardEntry* entry = clipboardEntry()) {
        return entry->name;
    }
    if (const ScreenshotEntry* screenshot = this->screenshot()) {
        return screenshot->name;
    }
    return std::nullopt;
}

std::optional<QString> LibraryItem::detailsTitle() const {
    if (const SnippetEntry* snippet = this->snippet()) {
        return snippet->name;
    }
    return name();
}

QList<ClipboardEntryPart> LibraryItem::parts() const {
    if (const ClipboardEntry* entry = clipboardEntry()) {
        return ClipboardEntryPart::derive(*entry);
    }
    if (const ScreenshotEntry* screenshot = this->screenshot()) {
        return ClipboardEntryPart::derive(*screenshot);
    }
    return {};
}

const LibrarySearchText& LibraryItem::searchText() const {
    auto& snapshot = *static_cast<PreparedSnapshot*>(m_snapshot.get());
    std::atomic<SearchTextState>& state = snapshot.searchTextState;
    SearchTextState seen = state.load(std::memory_order_acquire);
    while (seen != SearchTextState::ready) {
        if (seen == SearchTextState::absent &&
            state.compare_exchange_strong(seen, SearchTextState::preparing, std::memory_order_acquire)) {
            try {
                if (const auto observer = searchTextPreparationObserver.load(std::memory_order_acquire)) {
                    observer(*this);
                }
                new (&snapshot.searchText) LibrarySearchText(*this);
            } catch (...) {
                // Another thread may try again.
                state.store(SearchTextState::absent, std::memory_order_release);
                state.notify_all();
                throw;
            }
            state.store(SearchTextState::ready, std::memory_order_release);
            state.notify_all();
            break;
        }
        if (seen == SearchTextState::preparing) {
            state.wait(SearchTextState::preparing, std::memory_order_acquire);
        }
        seen = state.load(std::memory_order_acquire);
    }
    return snapshot.searchText;
}

void LibraryItem::setSearchTextPreparationObserver(SearchTextPreparationObserver observer) {
    searchTextPreparationObserver.store(observer, std::memory_order_release);
}

void LibraryItem::prefetchSearchText() const {
    if (hasSearchText()) {
        __builtin_prefetch(static_cast<const PreparedSnapshot*>(m_snapshot.get())->searchText.fields.data());
    }
}

qsizetype LibraryItem::searchTextLength() const {
    qsizetype length = 0;
    for (const RecordText& field : searchFields()) {
        length += field.size();
    }
    return length;
}

bool operator==(const LibraryItem& lhs, const LibraryItem& rhs) {
    if (lhs.m_snapshot == rhs.m_snapshot) {
        return true;
    }
    return lhs.kind() == rhs.kind() &&
           (lhs.m_snapshot->record == rhs.m_snapshot->record || lhs.visitRecord([&](const auto& left) {
               using Record = std::decay_t<decltype(left)>;
               return left == *rhs.recordOf<Record>();
           }));
}

size_t qHash(const LibraryItem& item, size_t seed) {
    seed = ::qHash(static_cast<int>(item.kind()), seed);
    if (const ClipboardEntry* entry = item.clipboardEntry()) {
        return qHash(*entry, seed);
    }
    if (const ScreenshotEntry* screenshot = item.screenshot()) {
        return qHash(*screenshot, seed);
    }
    return qHash(*item.snippet(), seed);
}

QList<LibraryItem> sortedByDefaultOrder(QList<LibraryItem> items) {
    // Each date is converted once, not in every comparison.
    struct Keyed {
        qint64 activity;
        qsizetype position;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(items.size());
    for (qsizetype position = 0; position < items.size(); ++position) {
        keyed.push_back({items.at(position).activityDate().toMSecsSinceEpoch(), position});
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const Keyed& lhs, const Keyed& rhs) { return lhs.activity > rhs.activity; });
    QList<LibraryItem> sorted;
    sorted.reserve(items.size());
    for (const Keyed& entry : keyed) {
        sorted.append(items.at(entry.position));
    }
    return sorted;
}

} // namespace corvalo

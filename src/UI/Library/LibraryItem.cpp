#include "UI/Library/LibraryItem.h"

#include "UI/Library/LibrarySearchIndex.h"

#include <QHashFunctions>

#include <algorithm>
#include <atomic>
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

} // namespace

LibraryItem::LibraryItem(ClipboardEntry entry)
    : LibraryItem(std::make_shared<const ClipboardEntry>(std::move(entry))) {}

LibraryItem::LibraryItem(ScreenshotEntry screenshot)
    : LibraryItem(std::make_shared<const ScreenshotEntry>(std::move(screenshot))) {}

LibraryItem::LibraryItem(SnippetEntry snippet)
    : LibraryItem(std::make_shared<const SnippetEntry>(std::move(snippet))) {}

LibraryItem::LibraryItem(std::shared_ptr<const ClipboardEntry> entry)
    : LibraryItem(Record(std::move(entry))) {}

LibraryItem::LibraryItem(std::shared_ptr<const ScreenshotEntry> screenshot)
    : LibraryItem(Record(std::move(screenshot))) {}

LibraryItem::LibraryItem(std::shared_ptr<const SnippetEntry> snippet)
    : LibraryItem(Record(std::move(snippet))) {}

LibraryItem::LibraryItem(Record record)
    : m_snapshot(std::make_shared<const Snapshot>(std::move(record), nextRevision())) {}

LibraryItemKind LibraryItem::kind() const {
    return static_cast<LibraryItemKind>(record().index());
}

const QUuid& LibraryItem::id() const {
    return std::visit([](const auto& record) -> const QUuid& { return record->id; }, record());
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
    return std::visit(
        [](const auto& record) {
            if constexpr (std::is_same_v<decltype(record->searchFields()), QList<RecordText>>) {
                return record->searchFields();
            } else {
                const QStringList fields = record->searchFields();
                return QList<RecordText>(fields.cbegin(), fields.cend());
            }
        },
        record());
}

QStringList LibraryItem::tags() const {
    return std::visit([](const auto& record) { return record->tags.value_or(QStringList()); }, record());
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

void LibraryItem::Snapshot::SearchTextDeleter::operator()(const LibrarySearchText* text) const {
    delete text;
}

const LibrarySearchText& LibraryItem::searchText() const {
    const Snapshot& snapshot = *m_snapshot;
    std::call_once(snapshot.searchTextOnce, [&] {
        snapshot.searchText.reset(new LibrarySearchText(*this));
        snapshot.searchTextReady.store(true, std::memory_order_release);
    });
    return *snapshot.searchText;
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
    return lhs.kind() == rhs.kind() && std::visit(
                                           [&](const auto& left) {
                                               using Shared = std::decay_t<decltype(left)>;
                                               const Shared& right = std::get<Shared>(rhs.record());
                                               return left == right || *left == *right;
                                           },
                                           lhs.record());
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

#include "Persistence/EncodedRecord.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <new>
#include <type_traits>
#include <vector>

namespace corvalo {

namespace {

// One lock for every element: it is held only to read or swap a few fields.
std::mutex& elementsLock() {
    static std::mutex mutex;
    return mutex;
}

// Elements made together share blocks of at most this many: a block goes with its last
// element, so a long history that is trimmed gives its oldest blocks back as it goes.
constexpr qsizetype blockCapacity = 4096;

bool fitsASlot(qint64 offset, qint64 length) {
    return offset >= 0 && length >= 0 && length <= std::numeric_limits<quint32>::max();
}

} // namespace

// Elements made together, in one allocation: this header, then their slots. It holds each
// file its elements were written to once, with how many of them lie there, and goes with
// its last element.
class EncodedRecord::Block {
public:
    using File = std::shared_ptr<const WrittenListFile>;

    static Block* make(quint32 count) {
        void* memory = ::operator new(sizeof(Block) + sizeof(Slot) * count);
        auto* block = new (memory) Block(count);
        Slot* first = block->firstSlot();
        for (quint32 position = 0; position < count; ++position) {
            new (first + position) Slot();
            first[position].position = position;
        }
        return block;
    }
    static Block* of(Slot* slot) {
        return reinterpret_cast<Block*>(reinterpret_cast<char*>(slot - slot->position) - sizeof(Block));
    }
    Slot* firstSlot() { return reinterpret_cast<Slot*>(reinterpret_cast<char*>(this) + sizeof(Block)); }

    // The number of `file` among the block's, counting one more element there. Under the
    // elements' lock, or before the block is shared.
    quint32 use(const File& file) {
        const quint32 count = 1 + quint32(m_more ? m_more->size() : 0);
        quint32 chosen = 0;
        quint32 unused = 0;
        for (quint32 number = 1; number <= count && chosen == 0; ++number) {
            const File& held = fileUse(number).file;
            if (held == file) {
                chosen = number;
            } else if (!held && unused == 0) {
                unused = number;
            }
        }
        chosen = chosen != 0 ? chosen : unused;
        if (chosen == 0) {
            if (!m_more) {
                m_more = std::make_unique<std::vector<FileUse>>();
            }
            m_more->emplace_back();
            chosen = count + 1;
        }
        FileUse& use = fileUse(chosen);
        use.file = file;
        ++use.uses;
        return chosen;
    }
    // One element less lies in file `number`: the file itself when that was the last one,
    // to be let go once the lock is released. Under the elements' lock.
    File drop(quint32 number) {
        FileUse& use = fileUse(number);
        return --use.uses == 0 ? std::move(use.file) : File();
    }
    const File& file(quint32 number) { return fileUse(number).file; }

    // One element went; true when it was the last one.
    bool retireOne() { return m_live.fetch_sub(1, std::memory_order_acq_rel) == 1; }
    static void destroy(Block* block) {
        block->~Block();
        ::operator delete(block);
    }

private:
    struct FileUse {
        File file;
        quint32 uses = 0;
    };

    explicit Block(quint32 count) : m_live(count) {}
    static_assert(std::is_trivially_destructible_v<Slot>, "a block ends without visiting its slots");
    FileUse& fileUse(quint32 number) { return number == 1 ? m_first : (*m_more)[number - 2]; }

    std::atomic<quint32> m_live; // elements still held
    // Under the elements' lock: almost always the block's elements lie in one file, or
    // in the one just written and the one before.
    FileUse m_first;
    std::unique_ptr<std::vector<FileUse>> m_more;
};

static_assert(sizeof(EncodedRecord) == sizeof(void*));

EncodedRecord EncodedRecord::unwritten(std::shared_ptr<const void> record) {
    static_assert(sizeof(Block) % alignof(Slot) == 0, "the slots follow the block's header");
    EncodedRecord element(Block::make(1)->firstSlot());
    element.hold(std::move(record));
    return element;
}

QList<EncodedRecord> EncodedRecord::blank(qsizetype count) {
    QList<EncodedRecord> elements;
    elements.reserve(count);
    for (qsizetype made = 0; made < count; made += blockCapacity) {
        const auto size = quint32(std::min(blockCapacity, count - made));
        Slot* first = Block::make(size)->firstSlot();
        for (quint32 position = 0; position < size; ++position) {
            elements.append(EncodedRecord(first + position));
        }
    }
    return elements;
}

void EncodedRecord::hold(std::shared_ptr<const void> record) const {
    m_slot->record = new std::shared_ptr<const void>(std::move(record));
}

std::optional<QList<EncodedRecord>>
EncodedRecord::writtenIn(const std::shared_ptr<const WrittenListFile>& file, const Placements& placements) {
    if (!file || !std::all_of(placements.cbegin(), placements.cend(),
                              [](const auto& place) { return fitsASlot(place.first, place.second); })) {
        return std::nullopt;
    }
    QList<EncodedRecord> elements = blank(placements.size());
    for (qsizetype index = 0; index < elements.size(); ++index) {
        const auto& [offset, length] = placements.at(index);
        Slot* slot = elements.at(index).m_slot.get();
        slot->file = Block::of(slot)->use(file); // not shared yet: no lock needed
        slot->offset = offset;
        slot->length = quint32(length);
    }
    return elements;
}

EncodedRecord::Source EncodedRecord::source() const {
    const std::lock_guard lock(elementsLock());
    if (m_slot->file == 0) {
        return Source{m_slot->record ? *m_slot->record : nullptr, nullptr, 0, 0};
    }
    return Source{nullptr, Block::of(m_slot.get())->file(m_slot->file), m_slot->offset,
                  qint64(m_slot->length)};
}

void EncodedRecord::storedAt(const std::shared_ptr<const WrittenListFile>& file, qint64 offset,
                             qint64 length) const {
    if (!file || !fitsASlot(offset, length)) {
        return; // the element keeps what it holds, its record or its place in an older file
    }
    // Let go once the lock is released: the record, or the file no element lies in now.
    std::unique_ptr<std::shared_ptr<const void>> record;
    Block::File released;
    const std::lock_guard lock(elementsLock());
    Block* block = Block::of(m_slot.get());
    const quint32 previous = m_slot->file;
    // May allocate, and so throw: until it has answered, the element keeps its record.
    const quint32 number = block->use(file);
    if (previous == 0) {
        record.reset(m_slot->record);
    }
    m_slot->file = number;
    m_slot->offset = offset;
    m_slot->length = quint32(length);
    if (previous != 0) {
        released = block->drop(previous);
    }
}

void EncodedRecord::retire(Slot* slot) noexcept {
    Block* block = Block::of(slot);
    {
        std::unique_ptr<std::shared_ptr<const void>> record;
        Block::File released;
        const std::lock_guard lock(elementsLock());
        if (slot->file != 0) {
            released = block->drop(std::exchange(slot->file, 0));
        } else {
            record.reset(std::exchange(slot->record, nullptr));
        }
    }
    if (block->retireOne()) {
        Block::destroy(block);
    }
}

} // namespace corvalo

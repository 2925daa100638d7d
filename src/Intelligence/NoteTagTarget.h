#pragma once

#include <QHashFunctions>
#include <QUuid>

namespace corvalo {

// The item whose note automatic tagging reads, and whose tags it writes.
struct NoteTagTarget {
    enum class Kind { clipboard, screenshot, snippet };

    Kind kind = Kind::clipboard;
    QUuid id;

    friend bool operator==(const NoteTagTarget&, const NoteTagTarget&) = default;
};

inline size_t qHash(const NoteTagTarget& target, size_t seed = 0) {
    return qHashMulti(seed, static_cast<int>(target.kind), target.id);
}

// How the latest automatic tagging of an item went, in the order the tagging reports them.
enum class NoteTagOutcome { generating, failed, unavailable, full, complete };

// What the tagging last reported, and on which item.
struct NoteTagReport {
    NoteTagTarget target;
    NoteTagOutcome outcome = NoteTagOutcome::generating;

    friend bool operator==(const NoteTagReport&, const NoteTagReport&) = default;
};

} // namespace corvalo

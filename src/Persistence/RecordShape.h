#pragma once

#include <QHash>
#include <QJsonValue>
#include <QStringList>

namespace corvalo {

// The member names most elements of an array of objects have, learnt from the elements read
// whole. An object nested inside one (a barcode, an entity, a file entry) has next to none
// of them, so a candidate found where damage hid the structure can be told from a record.
// One odd element among the learnt (what is left of a record that damage closed early)
// does not change it.
class RecordShape {
public:
    // An element: only objects say anything of the records.
    void learn(const QJsonValue& element);
    // An object element by its member names.
    void learn(const QStringList& names);
    // Whether objects were learnt and most of them share a name.
    bool isKnown() const { return !keys().isEmpty(); }
    // How many elements it takes to tell: what is left of a damaged element around the first
    // few (an entity, a barcode) may have outnumbered the records among so few.
    static constexpr qsizetype sample = 6;
    // More than this many say nothing new: learning stops there.
    static constexpr qsizetype enough = 256;
    // Whether a sample of elements showed it.
    bool isSure() const { return m_learnt >= sample && isKnown(); }
    qsizetype learnt() const { return m_learnt; }
    // Whether `element` is an object holding at least half of the names: a record may lack
    // a member most had, an object nested in one holds next to none.
    bool fits(const QJsonValue& element) const;

private:
    // The names more than half the learnt elements had.
    const QStringList& keys() const;

    qsizetype m_learnt = 0;
    QHash<QString, qsizetype> m_counts;
    mutable QStringList m_keys;
    mutable bool m_keysCurrent = true;
};

} // namespace corvalo

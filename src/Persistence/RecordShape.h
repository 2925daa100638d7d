#pragma once

#include <QJsonValue>
#include <QStringList>

namespace corvalo {

// The member names every element of an array of objects shared, learnt from the elements
// read whole. An object nested inside one (a barcode, an entity, a file entry) lacks them,
// so a candidate found where damage hid the structure can be told from a record.
class RecordShape {
public:
    void learn(const QJsonValue& element);
    // Whether elements were learnt and shared at least one member name.
    bool isKnown() const { return m_learnt && !m_sharedKeys.isEmpty(); }
    // Whether `element` is an object holding every shared member name.
    bool fits(const QJsonValue& element) const;

private:
    bool m_learnt = false;
    QStringList m_sharedKeys;
};

} // namespace corvalo

#include "Persistence/RecordShape.h"

#include <QJsonObject>

#include <algorithm>

namespace corvalo {

void RecordShape::learn(const QJsonValue& element) {
    if (element.isObject() && m_learnt < enough) {
        learn(element.toObject().keys());
    }
}

void RecordShape::learn(const QStringList& names) {
    if (m_learnt >= enough) {
        return;
    }
    ++m_learnt;
    m_keysCurrent = false;
    for (const QString& name : names) {
        ++m_counts[name];
    }
}

const QStringList& RecordShape::keys() const {
    if (!m_keysCurrent) {
        m_keys.clear();
        for (auto count = m_counts.cbegin(); count != m_counts.cend(); ++count) {
            if (2 * count.value() > m_learnt) {
                m_keys.append(count.key());
            }
        }
        m_keysCurrent = true;
    }
    return m_keys;
}

bool RecordShape::fits(const QJsonValue& element) const {
    if (!element.isObject()) {
        return false;
    }
    const QJsonObject object = element.toObject();
    const QStringList& shared = keys();
    const auto held = std::count_if(shared.cbegin(), shared.cend(),
                                    [&](const QString& key) { return object.contains(key); });
    return held > 0 && 2 * held >= shared.size();
}

} // namespace corvalo

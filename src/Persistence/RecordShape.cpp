#include "Persistence/RecordShape.h"

#include <QJsonObject>

#include <algorithm>

namespace corvalo {

void RecordShape::learn(const QJsonValue& element) {
    if (m_learnt && m_sharedKeys.isEmpty()) {
        return;
    }
    if (!element.isObject()) {
        m_learnt = true;
        m_sharedKeys.clear();
        return;
    }
    const QJsonObject object = element.toObject();
    if (!m_learnt) {
        m_learnt = true;
        m_sharedKeys = object.keys();
        return;
    }
    m_sharedKeys.removeIf([&](const QString& key) { return !object.contains(key); });
}

bool RecordShape::fits(const QJsonValue& element) const {
    if (!element.isObject()) {
        return false;
    }
    const QJsonObject object = element.toObject();
    return std::all_of(m_sharedKeys.cbegin(), m_sharedKeys.cend(),
                       [&](const QString& key) { return object.contains(key); });
}

} // namespace corvalo

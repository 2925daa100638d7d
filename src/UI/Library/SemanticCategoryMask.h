#pragma once

#include "Models/SemanticCatalog.h"

#include <QSet>

namespace corvalo {

// A set of the fifteen named semantic categories, one bit each, so that testing a
// whole library against a query's categories costs one AND per item. Unknown
// categories have no bit.
class SemanticCategoryMask {
public:
    SemanticCategoryMask() = default;
    explicit SemanticCategoryMask(const QSet<SemanticCategoryID>& categories) {
        for (const SemanticCategoryID& category : categories) {
            insert(category);
        }
    }

    void insert(const SemanticCategoryID& category) {
        if (const std::optional<SemanticCategoryID::Named> named = category.named()) {
            m_bits |= quint16(1u << *named);
        }
    }
    bool isEmpty() const { return m_bits == 0; }
    bool intersects(SemanticCategoryMask other) const { return (m_bits & other.m_bits) != 0; }

private:
    static_assert(SemanticCategoryID::namedCount <= 16);
    quint16 m_bits = 0;
};

} // namespace corvalo

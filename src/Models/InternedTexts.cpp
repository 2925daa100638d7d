#include "Models/InternedTexts.h"

#include <QMutex>
#include <QSet>

namespace corvalo {

namespace {

// The first value equal to `value` that the pool holds, else `value`, which the pool then
// keeps while it has room.
template <typename Value> Value sharedFrom(const Value& value) {
    if (value.size() > InternedTexts::maximumLength) {
        return value;
    }
    static QMutex mutex;
    static QSet<Value> pool;
    const QMutexLocker lock(&mutex);
    if (const auto found = pool.constFind(value); found != pool.constEnd()) {
        return *found;
    }
    if (pool.size() < InternedTexts::capacity) {
        pool.insert(value);
    }
    return value;
}

} // namespace

QString InternedTexts::shared(const QString& text) {
    return sharedFrom(text);
}

QByteArray InternedTexts::shared(const QByteArray& bytes) {
    return sharedFrom(bytes);
}

} // namespace corvalo

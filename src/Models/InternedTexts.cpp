#include "Models/InternedTexts.h"

#include <QMutex>
#include <QSet>

namespace corvalo {

namespace {

struct Pools {
    QMutex mutex;
    QSet<QString> texts;
    QSet<QByteArray> asciiForms;
};

Pools& pools() {
    static Pools pools;
    return pools;
}

// The value equal to `value` that `pool` holds, else `value`, which the pool then keeps
// if `mayKeep` allows it (asked with the pools locked).
template <typename Value, typename MayKeep>
Value sharedFrom(QSet<Value>& pool, const Value& value, MayKeep mayKeep) {
    if (value.size() > InternedTexts::maximumLength) {
        return value;
    }
    const QMutexLocker lock(&pools().mutex);
    if (const auto found = pool.constFind(value); found != pool.constEnd()) {
        return *found;
    }
    if (mayKeep()) {
        pool.insert(value);
    }
    return value;
}

} // namespace

QString InternedTexts::shared(const QString& text) {
    Pools& held = pools();
    return sharedFrom(held.texts, text, [&held] { return held.texts.size() < capacity; });
}

QByteArray InternedTexts::sharedASCIIForm(const QByteArray& ascii) {
    Pools& held = pools();
    // At most one for each text held.
    return sharedFrom(held.asciiForms, ascii,
                      [&held, &ascii] { return held.texts.contains(QString::fromLatin1(ascii)); });
}

} // namespace corvalo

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

} // namespace

QString InternedTexts::shared(const QString& text) {
    if (text.size() > maximumLength) {
        return text;
    }
    Pools& pool = pools();
    const QMutexLocker lock(&pool.mutex);
    if (const auto found = pool.texts.constFind(text); found != pool.texts.constEnd()) {
        return *found;
    }
    if (pool.texts.size() < capacity) {
        pool.texts.insert(text);
    }
    return text;
}

QByteArray InternedTexts::sharedASCIIForm(const QByteArray& ascii) {
    if (ascii.size() > maximumLength) {
        return ascii;
    }
    Pools& pool = pools();
    const QMutexLocker lock(&pool.mutex);
    if (const auto found = pool.asciiForms.constFind(ascii); found != pool.asciiForms.constEnd()) {
        return *found;
    }
    if (pool.texts.contains(QString::fromLatin1(ascii))) {
        pool.asciiForms.insert(ascii); // at most one for each text held
    }
    return ascii;
}

} // namespace corvalo

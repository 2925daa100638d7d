#include "Models/InternedTexts.h"

#include <QHash>
#include <QMutex>
#include <QSet>

namespace corvalo {

namespace {

struct Pools {
    QMutex mutex;
    QHash<QString, InternedTexts::NodePointer> texts; // each key shares its node's characters
    QSet<QByteArray> asciiForms;
};

Pools& pools() {
    static Pools pools;
    return pools;
}

QString nonNull(const QString& text) {
    if (text.isNull()) {
        static constexpr QChar none;
        return QString(&none, 0); // empty but not null
    }
    return text;
}

} // namespace

InternedTexts::NodePointer InternedTexts::shared(const QString& text) {
    if (text.size() > maximumLength) {
        return NodePointer(new Node(text));
    }
    Pools& held = pools();
    const QMutexLocker lock(&held.mutex);
    if (const auto found = held.texts.constFind(text); found != held.texts.constEnd()) {
        return found.value();
    }
    NodePointer node(new Node(nonNull(text)));
    if (held.texts.size() < capacity) {
        held.texts.insert(node->text, node);
    }
    return node;
}

QByteArray InternedTexts::sharedASCIIForm(const QByteArray& ascii) {
    if (ascii.size() > maximumLength) {
        return ascii;
    }
    Pools& held = pools();
    const QMutexLocker lock(&held.mutex);
    if (const auto found = held.asciiForms.constFind(ascii); found != held.asciiForms.constEnd()) {
        return *found;
    }
    // At most one for each text held.
    if (held.texts.contains(QString::fromLatin1(ascii))) {
        held.asciiForms.insert(ascii);
    }
    return ascii;
}

} // namespace corvalo

#include "Models/InternedTexts.h"

#include <QMutex>
#include <QSet>

namespace corvalo {

QString InternedTexts::shared(const QString& text) {
    if (text.size() > maximumLength) {
        return text;
    }
    static QMutex mutex;
    static QSet<QString> texts;
    const QMutexLocker lock(&mutex);
    if (const auto found = texts.constFind(text); found != texts.constEnd()) {
        return *found;
    }
    if (texts.size() < capacity) {
        texts.insert(text);
    }
    return text;
}

} // namespace corvalo

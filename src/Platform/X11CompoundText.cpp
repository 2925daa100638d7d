#include "Platform/X11CompoundText.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace corvalo {

std::optional<QString> decodeCompoundText(const QByteArray& bytes) {
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    // The display the environment names; opened once and kept, since every program on it
    // shares the atoms.
    static Display* const display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return std::nullopt;
    }
    if (bytes.isEmpty()) {
        return QString();
    }
    QByteArray value = bytes; // Xlib wants a writable buffer
    XTextProperty property{};
    property.value = reinterpret_cast<unsigned char*>(value.data());
    property.encoding = XInternAtom(display, "COMPOUND_TEXT", False);
    property.format = 8;
    property.nitems = static_cast<unsigned long>(value.size());
    char** list = nullptr;
    int count = 0;
    const int status = Xutf8TextPropertyToTextList(display, &property, &list, &count);
    if (status < Success || list == nullptr) {
        return std::nullopt;
    }
    // A NUL in the value separates elements; they are one text, as they were sent.
    QStringList parts;
    for (int i = 0; i < count; ++i) {
        parts.append(QString::fromUtf8(list[i]));
    }
    XFreeStringList(list);
    return parts.join(QChar(0));
}

} // namespace corvalo

#include "InMemoryPasteboard.h"
#include "Platform/ClipboardImageDecoding.h"
#include "Platform/PNGEncoding.h"

namespace corvalo::testing {

void InMemoryPasteboard::simulateCopy(const QMap<QString, QByteArray>& representations) {
    m_contents = representations;
    ++m_changeCount;
}

void InMemoryPasteboard::simulateTextCopy(const QString& text) {
    simulateCopy({{QString(pasteboardtype::utf8PlainText), text.toUtf8()}});
}

QSet<QString> InMemoryPasteboard::types() {
    QSet<QString> types(m_contents.keyBegin(), m_contents.keyEnd());
    // Plain text is offered under both identifiers, as on X11.
    if (types.contains(pasteboardtype::utf8PlainText) || types.contains(pasteboardtype::plainText)) {
        types.insert(pasteboardtype::utf8PlainText);
        types.insert(pasteboardtype::plainText);
    }
    return types;
}

std::optional<QByteArray> InMemoryPasteboard::data(const QString& type) {
    if (pasteboardtype::isPlainText(type)) {
        for (const QString& textType :
             {QString(pasteboardtype::utf8PlainText), QString(pasteboardtype::plainText)}) {
            if (m_contents.contains(textType)) {
                return m_contents.value(textType);
            }
        }
        return std::nullopt;
    }
    if (!m_contents.contains(type)) {
        return std::nullopt;
    }
    return m_contents.value(type);
}

std::optional<QString> InMemoryPasteboard::string(const QString& type) {
    const auto bytes = data(type);
    return bytes ? std::optional(QString::fromUtf8(*bytes)) : std::nullopt;
}

QList<QUrl> InMemoryPasteboard::fileURLs() {
    QList<QUrl> files;
    for (const QByteArray& line : m_contents.value(QString(pasteboardtype::fileURL)).split('\n')) {
        const QUrl url = QUrl::fromEncoded(line.trimmed());
        if (url.isLocalFile()) {
            files.append(url);
        }
    }
    return files;
}

std::optional<QByteArray> InMemoryPasteboard::imagePNG() {
    if (!m_contents.contains(QString(pasteboardtype::png))) {
        return std::nullopt;
    }
    return ClipboardImageDecoding::historyPNG(m_contents.value(QString(pasteboardtype::png)));
}

void InMemoryPasteboard::clearContents() {
    ++clearCount;
    m_contents.clear();
    ++m_changeCount;
}

bool InMemoryPasteboard::setString(const QString& text, const QString& type) {
    if (refusesWrites) {
        return false;
    }
    m_contents.insert(type, text.toUtf8());
    ++m_changeCount;
    return true;
}

bool InMemoryPasteboard::writeObjects(const QList<PasteboardObject>& objects) {
    if (refusesWrites) {
        return false;
    }
    QMap<QString, QByteArray> written = m_contents;
    QByteArrayList files;
    for (const PasteboardObject& object : objects) {
        if (const auto* image = std::get_if<QImage>(&object)) {
            const auto png = encodedPNG(*image);
            if (!png) {
                return false;
            }
            written.insert(QString(pasteboardtype::png), *png);
        } else if (const auto* url = std::get_if<QUrl>(&object)) {
            if (url->isLocalFile()) {
                files.append(url->toEncoded());
            } else {
                written.insert(QString(pasteboardtype::url), url->toEncoded());
            }
        } else if (const auto* item = std::get_if<PasteboardItem>(&object)) {
            for (const auto& [type, bytes] : item->representations) {
                written.insert(type, bytes);
            }
        }
    }
    if (!files.isEmpty()) {
        written.insert(QString(pasteboardtype::fileURL), files.join('\n'));
    }
    m_contents = written;
    ++m_changeCount;
    return true;
}

} // namespace corvalo::testing

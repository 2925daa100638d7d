#include "Clipboard/ClipboardContent.h"

#include <QCryptographicHash>
#include <QDir>

namespace corvalo {

QString ClipboardContent::hash(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString ClipboardContent::canonicalFilePayload(const QList<QUrl>& fileURLs) {
    QStringList paths;
    paths.reserve(fileURLs.size());
    for (const QUrl& url : fileURLs) {
        const QString path = url.path(QUrl::FullyDecoded);
        paths.append(path.isEmpty() ? path : QDir::cleanPath(path));
    }
    return paths.join(QChar(u'\0'));
}

bool ClipboardContent::hasSameOriginalPayload(const ClipboardEntry& lhs, const ClipboardEntry& rhs) {
    if (lhs.kind != rhs.kind) {
        return false;
    }
    switch (lhs.kind) {
    case ClipboardEntryKind::text:
        return lhs.text == rhs.text;
    case ClipboardEntryKind::image:
        return lhs.imageFilename == rhs.imageFilename;
    case ClipboardEntryKind::files:
        return canonicalFilePayload(lhs.fileURLs) == canonicalFilePayload(rhs.fileURLs);
    }
    return false;
}

} // namespace corvalo

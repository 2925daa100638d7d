#include "Clipboard/RecordedLargeTexts.h"

#include "Clipboard/ClipboardContent.h"

#include <QMutexLocker>

namespace corvalo {

namespace {

template <typename Entries> QList<KnownTextCandidate> largeTextsOf(const Entries& entries) {
    QList<KnownTextCandidate> texts;
    for (const ClipboardEntry& entry : entries) {
        if (entry.kind != ClipboardEntryKind::text || !entry.text ||
            entry.text->size() < RecordedLargeTexts::minimumLength) {
            continue;
        }
        // A text record's size is its UTF-8 bytes and those of its rich representations.
        qint64 utf8Bytes = entry.storageBytes;
        if (entry.richTextRepresentations) {
            for (const QByteArray& bytes : *entry.richTextRepresentations) {
                utf8Bytes -= bytes.size();
            }
        }
        texts.append({*entry.text, utf8Bytes >= 0 ? utf8Bytes : -1});
    }
    return texts;
}

} // namespace

void RecordedLargeTexts::update(const QList<ClipboardEntry>& entries) {
    QList<KnownTextCandidate> texts = largeTextsOf(entries);
    QMutexLocker lock(&m_mutex);
    m_texts.swap(texts);
}

void RecordedLargeTexts::updateFromStore(const SharedRecordList<ClipboardEntry>& entries) {
    QList<KnownTextCandidate> texts = largeTextsOf(entries);
    QMutexLocker lock(&m_mutex);
    m_texts.swap(texts);
    // The texts let go of here are released after the lock is.
}

std::optional<QString> RecordedLargeTexts::find(QByteArrayView utf8) const {
    QList<KnownTextCandidate> texts;
    {
        QMutexLocker lock(&m_mutex);
        texts = m_texts;
    }
    for (const KnownTextCandidate& candidate : std::as_const(texts)) {
        if ((candidate.utf8Bytes < 0 || candidate.utf8Bytes == utf8.size()) &&
            ClipboardContent::isUTF8FormOf(utf8, candidate.text)) {
            return candidate.text.toString();
        }
    }
    return std::nullopt;
}

QList<KnownTextCandidate> RecordedLargeTexts::texts() const {
    QMutexLocker lock(&m_mutex);
    return m_texts;
}

} // namespace corvalo

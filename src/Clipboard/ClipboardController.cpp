#include "Clipboard/ClipboardController.h"
#include "Platform/ClipboardImageDecoding.h"
#include "Platform/PNGEncoding.h"

#include "Clipboard/ClipboardPasteboardWriting.h"
#include "Clipboard/ClipboardStore.h"
#include "Persistence/AppPaths.h"
#include "Platform/ApplicationWorkspace.h"
#include "Platform/ClipboardLog.h"
#include "UI/L10n.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTextDocumentFragment>

namespace corvalo {

namespace {

// The types a copied text is read from, best first.
const QStringList plainTextTypes{QString(pasteboardtype::utf8PlainText), QString(pasteboardtype::plainText),
                                 QString(pasteboardtype::url)};
// Kept beside a copied text, so that writing it back gives the application the same
// formatting and link.
const QStringList preservedTextTypes{QString(pasteboardtype::url), QString(pasteboardtype::rtf),
                                     QString(pasteboardtype::html)};

} // namespace

const QString ClipboardController::ownApplicationName = QStringLiteral("Corvalo");

bool ClipboardController::isConcealed(const QSet<QString>& types) {
    return types.contains(pasteboardtype::concealed) || types.contains(pasteboardtype::transient);
}

ClipboardController::ClipboardController(ClipboardStore& store, const SettingsStore& settings,
                                         Platform platform, SourceContextReader sourceContextReader,
                                         QObject* parent)
    : QObject(parent), m_store(store), m_platform(platform),
      m_observedChangeCount(platform.pasteboard.changeCount()),
      m_sourceContextCapture(store, settings, platform.pasteboard, std::move(sourceContextReader)) {
    m_timer.setInterval(pollInterval);
    connect(&m_timer, &QTimer::timeout, this, &ClipboardController::poll);
    // Each copy is looked at as it comes: the next one may replace it before a poll.
    m_platform.pasteboard.setChangeHandler([this] { takeChange(); });
}

ClipboardController::~ClipboardController() {
    m_platform.pasteboard.setChangeHandler({});
}

void ClipboardController::takeChange() {
    if (!isWatching()) {
        return;
    }
    if (m_pendingSelectionCopy) {
        captureSelectionCopyIfNeeded();
    } else {
        poll();
    }
}

void ClipboardController::start() {
    if (!m_timer.isActive()) {
        m_timer.start();
    }
}

bool ClipboardController::stop(std::chrono::milliseconds wait) {
    m_timer.stop();
    m_stopping = true;
    const bool tookAll = takeInCopiesInFlight(wait);
    m_stopping = false;
    m_pendingSelectionCopy.reset();
    m_recordings.clear();
    m_sourceContextCapture.renewEpoch();
    return tookAll;
}

bool ClipboardController::takeInCopiesInFlight(std::chrono::milliseconds wait) {
    // A copy the selection-copy request waited for is still recorded under its source,
    // but nothing is shown for it any more.
    std::optional<ClipboardSourceMetadata> requestSource;
    if (m_pendingSelectionCopy && !m_pendingSelectionCopy->awaitingRecording) {
        requestSource = m_pendingSelectionCopy->source;
    }
    m_pendingSelectionCopy.reset();

    // Only the newest copy is looked at, once it is read. A copy made while stopping
    // replaces one still being read: only the newer is saved, its owner no longer serving
    // the first.
    const Pasteboard& pasteboard = m_platform.pasteboard;
    bool lookedAtLastCopy = false;
    const auto lookAtLastCopy = [&] {
        if (!lookedAtLastCopy && !pasteboard.isReadingChange()) {
            lookedAtLastCopy = true;
            capturePasteboardChangeIfNeeded(requestSource);
        }
    };
    lookAtLastCopy();
    const bool waitedForRead = !lookedAtLastCopy;
    if (lookedAtLastCopy && m_recordings.isEmpty()) {
        return true;
    }
    qCInfo(clipboardLog,
           "stopping: waiting for the copies seen (being read: %s; being prepared or waiting: %lld)",
           lookedAtLastCopy ? "no" : "yes", qint64(m_recordings.size()));
    const QDeadlineTimer deadline(wait);
    // Wakes the loop to look again, whatever else happens meanwhile.
    QTimer wake;
    wake.start(std::chrono::milliseconds(20));
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
        lookAtLastCopy();
        if (lookedAtLastCopy && m_recordings.isEmpty()) {
            qCInfo(clipboardLog, "%s",
                   waitedForRead ? "stopping: the newest copy is recorded (one it replaced while being read "
                                   "is not: its owner no longer serves it)"
                                 : "stopping: every copy seen is recorded");
            return true;
        }
    }
    qCWarning(
        clipboardLog,
        "stopping: gave up after %lld ms on the copies seen (being read: %s; being prepared or waiting: "
        "%lld); they are not saved",
        qint64(wait.count()), lookedAtLastCopy ? "no" : "yes", qint64(m_recordings.size()));
    return false;
}

void ClipboardController::poll() {
    // A pending selection copy records the next change under its own source.
    if (!m_pendingSelectionCopy) {
        capturePasteboardChangeIfNeeded(std::nullopt);
    }
}

ClipboardController::CaptureOutcome
ClipboardController::capturePasteboardChangeIfNeeded(const std::optional<ClipboardSourceMetadata>& source) {
    Pasteboard& pasteboard = m_platform.pasteboard;
    const qint64 changeCount = pasteboard.changeCount();
    if (changeCount == m_observedChangeCount) {
        return CaptureOutcome::unchanged;
    }
    m_observedChangeCount = changeCount;
    if (m_ignoredChangeCount == changeCount) {
        m_ignoredChangeCount.reset();
        return CaptureOutcome::skipped;
    }
    const QSet<QString> types = pasteboard.types();
    if (isConcealed(types)) {
        return CaptureOutcome::skipped;
    }
    const Attribution from = attribution(types, source);
    // The selection-copy request this copy answers.
    const quint64 request = source && m_pendingSelectionCopy ? m_pendingSelectionCopy->serial : 0;

    if (const QList<QUrl> files = pasteboard.fileURLs(); !files.isEmpty()) {
        return recordInTurn(
            [this, files, from] {
                m_store.recordFiles(files, from.applicationName, from.bundleIdentifier);
                return true;
            },
            request);
    }
    if (const auto png = pasteboard.imagePNG()) {
        return recordInTurn(
            [this, png = *png, from] {
                const auto entry = m_store.recordImage(png, from.applicationName, from.bundleIdentifier);
                if (entry && onImageRecorded) {
                    onImageRecorded(*entry);
                }
                return entry.has_value();
            },
            request);
    }
    return captureText(from, changeCount, request);
}

ClipboardController::CaptureOutcome ClipboardController::recordInTurn(std::function<bool()> record,
                                                                      quint64 request) {
    if (m_recordings.isEmpty()) {
        return record() ? CaptureOutcome::recorded : CaptureOutcome::skipped;
    }
    m_recordings.enqueue([this, record = std::move(record), request] { finishRecording(request, record()); });
    return CaptureOutcome::preparing;
}

ClipboardController::Attribution
ClipboardController::attribution(const QSet<QString>& types,
                                 const std::optional<ClipboardSourceMetadata>& source) {
    if (types.contains(pasteboardtype::remoteClipboard)) {
        // Content shared from another device: no application of this desktop made it.
        return {
            L10n::string(QStringLiteral("clipboard.source_universal"), QStringLiteral("Remote Clipboard")),
            std::nullopt, std::nullopt};
    }
    if (source) {
        return {source->applicationName, source->bundleIdentifier, source};
    }
    // The program's own windows (the library, still named active for a moment after it
    // hid) made no copy the watcher sees: the program's own writes are marked.
    if (const auto frontmost = m_platform.workspace.externalFrontmostApplication()) {
        const auto metadata = ClipboardSourceMetadata::of(*frontmost);
        return {metadata.applicationName, metadata.bundleIdentifier, metadata};
    }
    return {};
}

ClipboardController::CaptureOutcome ClipboardController::captureText(const Attribution& from,
                                                                     qint64 changeCount, quint64 request) {
    Pasteboard& pasteboard = m_platform.pasteboard;
    std::optional<QString> text;
    for (const QString& type : plainTextTypes) {
        if ((text = pasteboard.string(type))) {
            break;
        }
    }
    if (!text) {
        // A copy of HTML alone (some editors and web views make one) is kept as the HTML
        // with its text.
        if (const auto html = pasteboard.string(QString(pasteboardtype::html))) {
            text = QTextDocumentFragment::fromHtml(*html).toPlainText();
        }
    }
    if (!text && (pasteboard.textIsOversized() || pasteboard.imageIsOversized())) {
        m_store.noteRefusedAsOverBudget();
        return CaptureOutcome::skipped;
    }
    if (!text || text->isEmpty()) {
        return CaptureOutcome::skipped;
    }
    QMap<QString, QByteArray> representations = preservedTextRepresentations(pasteboard);
    std::optional<QMap<QString, QByteArray>> kept =
        representations.isEmpty() ? std::nullopt : std::optional(std::move(representations));
    // Dated when it was seen: a copy recorded after a later write of the program's own
    // still goes below it.
    auto record = [this, from, changeCount,
                   seenAt = QDateTime::currentDateTimeUtc()](ClipboardStore::PreparedText prepared) {
        const auto entry = m_store.recordPreparedText(std::move(prepared), from.applicationName,
                                                      from.bundleIdentifier, std::nullopt, seenAt);
        if (!entry) {
            return false;
        }
        if (!m_stopping) {
            m_sourceContextCapture.capture(*entry, from.source, changeCount);
        }
        if (onTextRecorded) {
            onTextRecorded(*entry);
        }
        return true;
    };
    if (m_recordings.isEmpty() && text->size() < backgroundTextLength) {
        return record(ClipboardStore::prepareText(*text, std::move(kept))) ? CaptureOutcome::recorded
                                                                           : CaptureOutcome::skipped;
    }
    m_recordings.enqueueText(
        *text, std::move(kept),
        [this, record = std::move(record), request](ClipboardStore::PreparedText prepared) {
            finishRecording(request, record(std::move(prepared)));
        });
    return CaptureOutcome::preparing;
}

void ClipboardController::finishRecording(quint64 request, bool recorded) {
    if (request == 0 || !m_pendingSelectionCopy || m_pendingSelectionCopy->serial != request ||
        !m_pendingSelectionCopy->awaitingRecording) {
        return;
    }
    if (recorded) {
        answerSelectionCopy();
    } else {
        endSelectionCopy();
    }
}

QMap<QString, QByteArray> ClipboardController::preservedTextRepresentations(Pasteboard& pasteboard) {
    QMap<QString, QByteArray> representations;
    for (const QString& type : preservedTextTypes) {
        if (auto bytes = pasteboard.data(type)) {
            representations.insert(type, std::move(*bytes));
        }
    }
    return representations;
}

void ClipboardController::markOwnWrite() {
    m_observedChangeCount = m_platform.pasteboard.changeCount();
    m_ignoredChangeCount = m_platform.pasteboard.changeCount();
    m_ownWriteChangeCount = m_ignoredChangeCount;
}

bool ClipboardController::copyOwnTextToPrimarySelection() {
    PasteboardWriting* primary = m_platform.primarySelectionWriter;
    if (primary == nullptr || m_ownWriteChangeCount != m_platform.pasteboard.changeCount()) {
        return false;
    }
    const std::optional<QString> text = m_platform.pasteboard.string(QString(pasteboardtype::utf8PlainText));
    if (!text || text->isEmpty()) {
        return false;
    }
    primary->clearContents();
    return primary->setString(*text, QString(pasteboardtype::utf8PlainText));
}

bool ClipboardController::copyImage(const QImage& image, bool record) {
    m_platform.writer.clearContents();
    if (!m_platform.writer.writeObjects({image})) {
        return false;
    }
    markOwnWrite();
    if (record) {
        if (const auto png = encodedPNG(image)) {
            m_store.recordImage(*png, ownApplicationName, AppPaths::bundleIdentifier);
        }
    }
    return true;
}

bool ClipboardController::copyImageFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray png = file.readAll();
    if (!ClipboardImageDecoding::hasPNGHeader(png)) {
        return false;
    }
    m_platform.writer.clearContents();
    PasteboardItem item;
    item.set(QString(pasteboardtype::png), png);
    if (!m_platform.writer.writeObjects({item})) {
        return false;
    }
    markOwnWrite();
    return true;
}

bool ClipboardController::copyFiles(const QList<QUrl>& fileURLs, bool record) {
    m_platform.writer.clearContents();
    QList<PasteboardObject> objects;
    objects.reserve(fileURLs.size());
    for (const QUrl& url : fileURLs) {
        objects.append(url);
    }
    if (!m_platform.writer.writeObjects(objects)) {
        return false;
    }
    markOwnWrite();
    if (record) {
        m_store.recordFiles(fileURLs, ownApplicationName, AppPaths::bundleIdentifier);
    }
    return true;
}

ClipboardWriteResult ClipboardController::copyText(const QString& text, bool record,
                                                   const std::optional<QString>& transformName) {
    m_platform.writer.clearContents();
    if (!m_platform.writer.setString(text, QString(pasteboardtype::utf8PlainText))) {
        return ClipboardWriteResult::failed();
    }
    markOwnWrite();
    if (!record) {
        return ClipboardWriteResult::written();
    }
    if (text.size() < backgroundTextLength) {
        return ClipboardWriteResult::written(m_store.recordText(
            text, ownApplicationName, AppPaths::bundleIdentifier, transformName, std::nullopt));
    }
    // A long text is hashed and measured on a worker, as a long copy seen is, and recorded
    // dated now once it is ready.
    m_recordings.enqueueText(text, std::nullopt,
                             [this, transformName, writtenAt = QDateTime::currentDateTimeUtc()](
                                 ClipboardStore::PreparedText prepared) {
                                 m_store.recordPreparedText(std::move(prepared), ownApplicationName,
                                                            AppPaths::bundleIdentifier, transformName,
                                                            writtenAt);
                             });
    return ClipboardWriteResult::written();
}

bool ClipboardController::writePreservedText(const QString& text,
                                             const QMap<QString, QByteArray>& representations) {
    m_platform.writer.clearContents();
    if (!m_platform.writer.writeObjects({textItem(text, representations)})) {
        return false;
    }
    markOwnWrite();
    return true;
}

PasteboardItem ClipboardController::textItem(const QString& text,
                                             const QMap<QString, QByteArray>& representations) {
    const QString url(pasteboardtype::url);
    PasteboardItem item;
    if (const auto link = representations.constFind(url); link != representations.constEnd()) {
        item.set(url, *link);
    }
    item.set(QString(pasteboardtype::utf8PlainText), text.toUtf8());
    for (auto other = representations.constBegin(); other != representations.constEnd(); ++other) {
        if (other.key() != url) {
            item.set(other.key(), other.value());
        }
    }
    return item;
}

bool ClipboardController::recopy(const ClipboardEntry& entry, bool asPlainText) {
    bool written = false;
    switch (entry.kind) {
    case ClipboardEntryKind::text: {
        if (!entry.text) {
            return false;
        }
        const auto& representations = entry.richTextRepresentations;
        if (asPlainText || !representations || representations->isEmpty()) {
            written = copyText(*entry.text).isWritten();
        } else {
            written = writePreservedText(*entry.text, *representations);
        }
        break;
    }
    case ClipboardEntryKind::image: {
        const auto url = m_store.imageURL(entry);
        if (!url) {
            return false;
        }
        written = copyImageFile(url->toLocalFile());
        break;
    }
    case ClipboardEntryKind::files:
        written = copyFiles(entry.fileURLs);
        break;
    }
    if (!written) {
        return false;
    }
    m_store.promote(entry);
    return true;
}

} // namespace corvalo

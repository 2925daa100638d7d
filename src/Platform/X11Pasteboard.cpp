#include "Platform/X11Pasteboard.h"
#include "Platform/ClipboardImageDecoding.h"
#include "Platform/ClipboardLog.h"
#include "Platform/PNGEncoding.h"

#include "Platform/PasteboardTypeMapping.h"
#include "Platform/X11Display.h"
#include "Platform/X11SelectionSnapshot.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QMimeData>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

#include <xcb/xcb.h>

namespace corvalo {

namespace {

QClipboard::Mode modeOf(X11Selection selection) {
    return selection == X11Selection::clipboard ? QClipboard::Clipboard : QClipboard::Selection;
}

bool ownsSelection(X11Selection selection) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    return selection == X11Selection::clipboard ? clipboard->ownsClipboard() : clipboard->ownsSelection();
}

} // namespace

// What one copy offers and the bytes of its targets, read once.
class SelectionContent {
public:
    virtual ~SelectionContent() = default;
    virtual QStringList targets() = 0;
    virtual std::optional<SelectionData> read(const QString& target) = 0;

    // The preferred text, decoded.
    virtual std::optional<QString> text() {
        const auto target = PasteboardTypeMapping::preferredTextTarget(targets());
        if (!target) {
            return std::nullopt;
        }
        const auto data = read(*target);
        if (!data) {
            return std::nullopt;
        }
        return PasteboardTypeMapping::decodeText(data->bytes, *target, data->type);
    }

    // The preferred image, as PNG.
    virtual std::optional<QByteArray> imagePNG() {
        const auto target = PasteboardTypeMapping::preferredImageTarget(targets());
        if (!target) {
            return std::nullopt;
        }
        const auto data = read(*target);
        if (!data) {
            return std::nullopt;
        }
        return ClipboardImageDecoding::historyPNG(data->bytes);
    }
};

namespace {

// Another client's copy, read through the program's own X connection. A time-out
// marks the owner as unresponsive for the rest of this copy.
class RemoteSelectionContent final : public SelectionContent {
public:
    RemoteSelectionContent(X11SelectionReader& reader, X11Selection selection, SelectionReadLimits limits)
        : m_reader(reader), m_selection(selection), m_limits(limits) {}

    QStringList targets() override {
        if (!m_targets) {
            m_targets = QStringList();
            if (!m_unresponsive) {
                auto targets = m_reader.targets(m_selection, m_limits);
                if (targets) {
                    m_targets = *targets;
                } else {
                    noteFailure(targets.error());
                }
            }
        }
        return *m_targets;
    }

    std::optional<SelectionData> read(const QString& target) override {
        if (const auto cached = m_reads.constFind(target); cached != m_reads.constEnd()) {
            return *cached;
        }
        std::optional<SelectionData> result;
        if (!m_unresponsive && targets().contains(target)) {
            auto data = m_reader.read(m_selection, target, m_limits);
            if (data) {
                result = *data;
            } else {
                noteFailure(data.error());
            }
        }
        m_reads.insert(target, result);
        return result;
    }

private:
    void noteFailure(SelectionReadError error) {
        if (error == SelectionReadError::timedOut || error == SelectionReadError::noConnection) {
            m_unresponsive = true;
        }
    }

    X11SelectionReader& m_reader;
    const X11Selection m_selection;
    const SelectionReadLimits m_limits;
    bool m_unresponsive = false;
    std::optional<QStringList> m_targets;
    QHash<QString, std::optional<SelectionData>> m_reads;
};

// Another client's copy as a worker read it, all at once: answered from memory.
class SnapshotSelectionContent final : public SelectionContent {
public:
    explicit SnapshotSelectionContent(SelectionSnapshot snapshot) : m_snapshot(std::move(snapshot)) {}

    QStringList targets() override { return m_snapshot.targets; }
    std::optional<SelectionData> read(const QString& target) override {
        if (const auto found = m_snapshot.data.constFind(target); found != m_snapshot.data.constEnd()) {
            return *found;
        }
        return std::nullopt;
    }
    std::optional<QString> text() override { return m_snapshot.text; }
    const SelectionSnapshot& snapshot() const { return m_snapshot; }
    std::optional<QByteArray> imagePNG() override { return m_snapshot.png; }

private:
    const SelectionSnapshot m_snapshot;
};

// The program's own copy (or, off X11, the in-process clipboard): QClipboard answers
// it without asking anyone.
class LocalSelectionContent final : public SelectionContent {
public:
    // `onX11`: once another client owns the selection, this content is gone (Qt would
    // ask that client, and wait for it).
    LocalSelectionContent(QClipboard::Mode mode, bool onX11) : m_mode(mode), m_onX11(onX11) {}

    QStringList targets() override {
        const QMimeData* mimeData = ownMimeData();
        return mimeData != nullptr ? mimeData->formats() : QStringList();
    }

    std::optional<SelectionData> read(const QString& target) override {
        const QMimeData* mimeData = ownMimeData();
        if (mimeData == nullptr || !mimeData->hasFormat(target)) {
            return std::nullopt;
        }
        if (target == u"application/x-qt-image") {
            const auto png = encodedPNG(qvariant_cast<QImage>(mimeData->imageData()));
            if (!png) {
                return std::nullopt;
            }
            return SelectionData{*png, QStringLiteral("image/png")};
        }
        return SelectionData{mimeData->data(target), target};
    }

private:
    const QMimeData* ownMimeData() const {
        QClipboard* clipboard = QGuiApplication::clipboard();
        const bool owned =
            m_mode == QClipboard::Clipboard ? clipboard->ownsClipboard() : clipboard->ownsSelection();
        return m_onX11 && !owned ? nullptr : clipboard->mimeData(m_mode);
    }

    const QClipboard::Mode m_mode;
    const bool m_onX11;
};

} // namespace

namespace {

// The program's own long text, offered as UTF-8 that a worker prepares once: Qt would
// convert the whole text on the main thread for every request (over 100 ms for 100 MB).
// Only a request in the first moments after the write waits for the worker.
class PreparedTextMimeData final : public QMimeData {
public:
    // From this many UTF-16 units on; a shorter text is converted at once in well under a
    // millisecond.
    static constexpr qsizetype preparedLength = qsizetype{1} << 16;

    explicit PreparedTextMimeData(const QString& text)
        : m_utf8(QtConcurrent::run([text] { return text.toUtf8(); })) {}

    bool hasFormat(const QString& mimeType) const override {
        return mimeType == plainText() || QMimeData::hasFormat(mimeType);
    }
    QStringList formats() const override { return QStringList{plainText()} + QMimeData::formats(); }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
        if (mimeType == plainText()) {
            return m_utf8.result();
        }
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    static QString plainText() { return QStringLiteral("text/plain"); }

    QFuture<QByteArray> m_utf8;
};

} // namespace

// The program's own copy: what was written since the last clear.
struct X11Pasteboard::Written {
    std::optional<QString> text;
    QList<QUrl> urls;
    std::optional<QByteArray> png;
    QList<QPair<QString, QByteArray>> others;

    bool add(const QString& type, const QByteArray& bytes) {
        if (pasteboardtype::isPlainText(type)) {
            text = QString::fromUtf8(bytes);
            return true;
        }
        if (type == pasteboardtype::url || type == pasteboardtype::fileURL) {
            const QUrl url(QString::fromUtf8(bytes).trimmed());
            if (!url.isValid() || url.scheme().isEmpty()) {
                return false;
            }
            urls.append(url);
            return true;
        }
        if (type == pasteboardtype::png) {
            // Whatever image format came in, what is offered is PNG.
            const auto converted = ClipboardImageDecoding::offeredPNG(bytes);
            if (!converted) {
                return false;
            }
            png = *converted;
            return true;
        }
        others.removeIf([&](const auto& other) { return other.first == type; });
        others.append({type, bytes});
        return true;
    }

    QMimeData* mimeData() const {
        QMimeData* mimeData = nullptr;
        if (text && text->size() >= PreparedTextMimeData::preparedLength) {
            mimeData = new PreparedTextMimeData(*text);
        } else {
            mimeData = new QMimeData;
            if (text) {
                mimeData->setData(QStringLiteral("text/plain"), text->toUtf8());
            }
        }
        if (!urls.isEmpty()) {
            mimeData->setData(QStringLiteral("text/uri-list"), PasteboardTypeMapping::uriList(urls));
            if (std::all_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); })) {
                // File managers paste files only from their own list.
                mimeData->setData(QStringLiteral("x-special/gnome-copied-files"),
                                  PasteboardTypeMapping::gnomeCopiedFiles(urls));
            }
        }
        if (png) {
            mimeData->setData(QStringLiteral("image/png"), *png);
        }
        for (const auto& [type, bytes] : others) {
            for (const QString& mimeType : PasteboardTypeMapping::mimeTypesForWriting(type)) {
                mimeData->setData(mimeType, bytes);
            }
        }
        return mimeData;
    }
};

X11Pasteboard::X11Pasteboard(X11Selection selection, std::optional<SelectionReadLimits> limits,
                             QObject* parent)
    : X11Pasteboard(
          selection,
          limits.value_or(selection == X11Selection::clipboard ? SelectionReadLimits()
                                                               : SelectionReadLimits::forWaitingReads()),
          selection == X11Selection::clipboard ? Reading::inBackground : Reading::onDemand, parent) {}

X11Pasteboard::X11Pasteboard(X11Selection selection, SelectionReadLimits limits, Reading reading,
                             QObject* parent)
    : QObject(parent), m_selection(selection), m_limits(limits), m_reading(reading),
      m_maximumBytes(limits.maximumBytes), m_written(std::make_unique<Written>()) {
    if (const auto display = x11::displayName()) {
        m_reader = std::make_unique<X11SelectionReader>(*display);
    }
    if (const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        x11 != nullptr && x11->connection() != nullptr) {
        const xcb_setup_t* setup = xcb_get_setup(x11->connection());
        m_ownResourceBase = setup->resource_id_base;
        m_ownResourceMask = setup->resource_id_mask;
    }
    m_releaser.setMaxThreadCount(1);
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        if (mode == modeOf(m_selection)) {
            noteChange();
        }
    });
    if (m_reader && m_reading == Reading::inBackground) {
        m_watcher.reset(QThread::create([this] { watchOwners(); }));
        m_watcher->start();
    }
}

X11Pasteboard::~X11Pasteboard() {
    if (m_watcher) {
        m_stopping = true;
        m_reader->close();
        m_watcher->wait();
    }
    m_releaser.waitForDone();
}

void X11Pasteboard::setMaximumBytes(qsizetype maximumBytes) {
    m_maximumBytes = qMax<qsizetype>(0, qMin(m_limits.maximumBytes, maximumBytes));
}

void X11Pasteboard::setKnownTexts(KnownTextLookup knownText, KnownTextCandidates candidates) {
    QMutexLocker lock(&m_knownTextsMutex);
    m_knownText = std::move(knownText);
    m_knownTextCandidates = std::move(candidates);
}

bool X11Pasteboard::countsEveryChangeItself() const {
    return m_reader && m_reading == Reading::inBackground;
}

void X11Pasteboard::noteChange() {
    if (countsEveryChangeItself()) {
        // Qt also reports an owner that quit, and may still think it owns the selection
        // when another client's copy has been read.
        return;
    }
    if (m_reader && !ownsSelection(m_selection)) {
        // Someone else's copy replaced ours: the next write starts afresh.
        *m_written = Written{};
    }
    countOwnChange();
}

void X11Pasteboard::countOwnChange() {
    replaceContent(nullptr);
    ++m_changeCount;
    Q_EMIT changed();
}

bool X11Pasteboard::isOwnWindow(quint32 window) const {
    return m_ownResourceMask != 0 && (window & ~m_ownResourceMask) == m_ownResourceBase;
}

void X11Pasteboard::watchOwners() {
    // Waits this long at most before looking whether the pasteboard is going.
    constexpr auto stopCheck = std::chrono::milliseconds(200);
    X11SelectionReader& reader = *m_reader;
    // A copy that was there before this pasteboard is not read.
    quint64 seen = reader.changeSerial(m_selection);
    while (!m_stopping) {
        const auto change = reader.waitForOwnerChange(m_selection, seen, stopCheck);
        if (!change) {
            continue;
        }
        seen = change->serial;
        // Nobody's copy is nothing to read; the program's own is counted where it is written.
        if (change->owner == 0 || isOwnWindow(change->owner)) {
            continue;
        }
        SelectionReadLimits limits = m_limits;
        limits.maximumBytes = m_maximumBytes;
        KnownTextLookup knownText;
        KnownTextCandidates candidates;
        {
            QMutexLocker lock(&m_knownTextsMutex);
            knownText = m_knownText;
            candidates = m_knownTextCandidates;
        }
        ++m_readsInFlight;
        qCInfo(clipboardLog, "reading another client's copy");
        const quint64 ownWritesBefore = m_ownWrites;
        SelectionSnapshotRead read =
            readSelectionSnapshot(reader, m_selection, limits, knownText, candidates);
        if (read.changed || m_stopping) {
            // A newer owner came meanwhile: it is read next.
            --m_readsInFlight;
            continue;
        }
        seen = read.changeSerial;
        QMetaObject::invokeMethod(
            this,
            [this, ownWritesBefore, snapshot = std::move(read.snapshot)]() mutable {
                takeSnapshot(std::move(snapshot), ownWritesBefore);
            },
            Qt::QueuedConnection);
    }
}

void X11Pasteboard::takeSnapshot(SelectionSnapshot snapshot, quint64 ownWritesBefore) {
    --m_readsInFlight;
    if (m_ownWrites != ownWritesBefore) {
        // The program wrote the clipboard after this copy's owner took it (a write while it
        // was read would have cancelled the read): what the clipboard holds is newer.
        qCInfo(clipboardLog, "dropped another client's copy that the program's own write replaced");
        return;
    }
    qCInfo(clipboardLog, "read another client's copy (text: %lld UTF-16 units)",
           qint64(snapshot.text ? snapshot.text->size() : 0));
    // Someone else's copy replaced ours: the next write starts afresh.
    *m_written = Written{};
    replaceContent(std::make_unique<SnapshotSelectionContent>(std::move(snapshot)));
    ++m_changeCount;
    Q_EMIT changed();
    if (m_changeHandler) {
        m_changeHandler();
    }
}

void X11Pasteboard::replaceContent(std::unique_ptr<SelectionContent> content) {
    std::unique_ptr<SelectionContent> previous = std::exchange(m_content, std::move(content));
    if (dynamic_cast<const SnapshotSelectionContent*>(previous.get()) != nullptr) {
        // A large copy's text takes milliseconds to give back to the system: the reading
        // thread lets go of it instead of the main thread.
        m_releaser.start([previous = std::shared_ptr<SelectionContent>(std::move(previous))] {});
    }
}

SelectionContent& X11Pasteboard::content() {
    if (!m_content) {
        if (m_reader && !ownsSelection(m_selection) && m_reading == Reading::inBackground) {
            // A copy that was there before this pasteboard: nothing of it was read.
            m_content = std::make_unique<SnapshotSelectionContent>(SelectionSnapshot{});
        } else if (m_reader && !ownsSelection(m_selection)) {
            m_content = std::make_unique<RemoteSelectionContent>(*m_reader, m_selection, m_limits);
        } else {
            m_content = std::make_unique<LocalSelectionContent>(modeOf(m_selection), m_reader != nullptr);
        }
    }
    return *m_content;
}

QSet<QString> X11Pasteboard::types() {
    QSet<QString> types;
    SelectionContent& current = content();
    const auto urlsOf = [&](const QString& target) {
        const auto data = current.read(target);
        return data ? PasteboardTypeMapping::parseURIList(data->bytes) : QList<QUrl>();
    };
    for (const QString& target : current.targets()) {
        switch (PasteboardTypeMapping::kindOf(target)) {
        case SelectionTargetKind::protocol:
            break;
        case SelectionTargetKind::text:
            types.insert(pasteboardtype::utf8PlainText);
            types.insert(pasteboardtype::plainText);
            break;
        case SelectionTargetKind::html:
            types.insert(pasteboardtype::html);
            break;
        case SelectionTargetKind::rtf:
            types.insert(pasteboardtype::rtf);
            break;
        case SelectionTargetKind::uriList:
            for (const QUrl& url : urlsOf(target)) {
                types.insert(url.isLocalFile() ? QString(pasteboardtype::fileURL)
                                               : QString(pasteboardtype::url));
            }
            break;
        case SelectionTargetKind::mozillaURL:
            if (const auto data = current.read(target)) {
                if (const auto url = PasteboardTypeMapping::parseMozillaURL(data->bytes)) {
                    types.insert(url->isLocalFile() ? QString(pasteboardtype::fileURL)
                                                    : QString(pasteboardtype::url));
                }
            }
            break;
        case SelectionTargetKind::gnomeCopiedFiles:
            if (const auto data = current.read(target);
                data && !PasteboardTypeMapping::parseGnomeCopiedFiles(data->bytes).isEmpty()) {
                types.insert(pasteboardtype::fileURL);
            }
            break;
        case SelectionTargetKind::image:
            types.insert(pasteboardtype::png);
            break;
        case SelectionTargetKind::passwordManagerHint:
            if (const auto data = current.read(target);
                data && PasteboardTypeMapping::isSecretHint(data->bytes)) {
                types.insert(pasteboardtype::concealed);
            }
            break;
        case SelectionTargetKind::other:
            // Some programs mark a password with a MIME form of the concealed type.
            types.insert(target == u"application/x-nspasteboard-concealed-type"
                             ? QString(pasteboardtype::concealed)
                             : target);
            break;
        }
    }
    return types;
}

std::optional<QString> X11Pasteboard::text() {
    return content().text();
}

std::optional<QUrl> X11Pasteboard::webURL() {
    SelectionContent& current = content();
    const QStringList targets = current.targets();
    if (const auto target = PasteboardTypeMapping::firstTarget(targets, SelectionTargetKind::mozillaURL)) {
        if (const auto data = current.read(*target)) {
            if (const auto url = PasteboardTypeMapping::parseMozillaURL(data->bytes);
                url && !url->isLocalFile()) {
                return url;
            }
        }
    }
    if (const auto target = PasteboardTypeMapping::firstTarget(targets, SelectionTargetKind::uriList)) {
        if (const auto data = current.read(*target)) {
            for (const QUrl& url : PasteboardTypeMapping::parseURIList(data->bytes)) {
                if (!url.isLocalFile()) {
                    return url;
                }
            }
        }
    }
    return std::nullopt;
}

QList<QUrl> X11Pasteboard::fileURLs() {
    SelectionContent& current = content();
    const QStringList targets = current.targets();
    if (const auto target = PasteboardTypeMapping::firstTarget(targets, SelectionTargetKind::uriList)) {
        if (const auto data = current.read(*target)) {
            QList<QUrl> files = PasteboardTypeMapping::parseURIList(data->bytes);
            files.removeIf([](const QUrl& url) { return !url.isLocalFile(); });
            if (!files.isEmpty()) {
                return files;
            }
        }
    }
    if (const auto target =
            PasteboardTypeMapping::firstTarget(targets, SelectionTargetKind::gnomeCopiedFiles)) {
        if (const auto data = current.read(*target)) {
            return PasteboardTypeMapping::parseGnomeCopiedFiles(data->bytes);
        }
    }
    return {};
}

std::optional<QByteArray> X11Pasteboard::imagePNG() {
    return content().imagePNG();
}

bool X11Pasteboard::textIsOversized() {
    const auto* snapshot = dynamic_cast<const SnapshotSelectionContent*>(&content());
    return snapshot != nullptr && snapshot->snapshot().textIsOversized;
}

bool X11Pasteboard::imageIsOversized() {
    const auto* snapshot = dynamic_cast<const SnapshotSelectionContent*>(&content());
    return snapshot != nullptr && snapshot->snapshot().imageIsOversized;
}

std::optional<QByteArray> X11Pasteboard::data(const QString& type) {
    if (pasteboardtype::isPlainText(type)) {
        const auto plainText = text();
        return plainText ? std::optional(plainText->toUtf8()) : std::nullopt;
    }
    if (type == pasteboardtype::url) {
        const auto url = webURL();
        return url ? std::optional(url->toEncoded()) : std::nullopt;
    }
    if (type == pasteboardtype::fileURL) {
        const QList<QUrl> files = fileURLs();
        return files.isEmpty() ? std::nullopt : std::optional(files.first().toEncoded());
    }
    if (type == pasteboardtype::png) {
        return imagePNG();
    }
    SelectionContent& current = content();
    const QStringList targets = current.targets();
    std::optional<QString> target;
    if (type == pasteboardtype::html) {
        target = PasteboardTypeMapping::firstTarget(targets, SelectionTargetKind::html);
    } else if (type == pasteboardtype::rtf) {
        target = PasteboardTypeMapping::firstTarget(targets, SelectionTargetKind::rtf);
    } else if (type == pasteboardtype::concealed && !targets.contains(type)) {
        if (types().contains(type)) {
            target = PasteboardTypeMapping::firstTarget(targets, SelectionTargetKind::passwordManagerHint);
        }
    } else if (targets.contains(type) && PasteboardTypeMapping::kindOf(type) == SelectionTargetKind::other) {
        target = type;
    }
    if (!target) {
        return std::nullopt;
    }
    const auto data = current.read(*target);
    return data ? std::optional(data->bytes) : std::nullopt;
}

std::optional<QString> X11Pasteboard::string(const QString& type) {
    if (pasteboardtype::isPlainText(type)) {
        return text();
    }
    if (type == pasteboardtype::url) {
        const auto url = webURL();
        return url ? std::optional(url->toString()) : std::nullopt;
    }
    if (type == pasteboardtype::fileURL) {
        const QList<QUrl> files = fileURLs();
        return files.isEmpty() ? std::nullopt : std::optional(files.first().toString());
    }
    if (type == pasteboardtype::png) {
        return std::nullopt;
    }
    const auto bytes = data(type);
    return bytes ? std::optional(PasteboardTypeMapping::decodeMarkup(*bytes)) : std::nullopt;
}

void X11Pasteboard::clearContents() {
    publish(Written{});
}

bool X11Pasteboard::setString(const QString& text, const QString& type) {
    Written written = *m_written;
    if (pasteboardtype::isPlainText(type)) {
        // Kept as it is: a long text is converted to UTF-8 only for a program that asks.
        written.text = text;
    } else if (!written.add(type, text.toUtf8())) {
        return false;
    }
    return publish(written);
}

bool X11Pasteboard::writeObjects(const QList<PasteboardObject>& objects) {
    Written written = *m_written;
    int images = 0;
    int items = 0;
    for (const PasteboardObject& object : objects) {
        if (const auto* image = std::get_if<QImage>(&object)) {
            const auto png = encodedPNG(*image);
            if (!png || ++images > 1) {
                return false;
            }
            written.png = *png;
        } else if (const auto* url = std::get_if<QUrl>(&object)) {
            if (!url->isValid() || url->scheme().isEmpty()) {
                return false;
            }
            written.urls.append(*url);
        } else if (const auto* item = std::get_if<PasteboardItem>(&object)) {
            if (++items > 1) {
                return false;
            }
            for (const auto& [type, bytes] : item->representations) {
                if (!written.add(type, bytes)) {
                    return false;
                }
            }
        }
    }
    return publish(written);
}

bool X11Pasteboard::publish(const Written& written) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QClipboard::Mode mode = modeOf(m_selection);
    if (!clipboard->supportsSelection() && mode == QClipboard::Selection) {
        return false;
    }
    *m_written = written;
    ++m_ownWrites;
    clipboard->setMimeData(written.mimeData(), mode);
    // On X11 a write succeeds when the program became the selection's owner.
    const bool owned = !m_reader || ownsSelection(m_selection);
    if (owned && countsEveryChangeItself()) {
        countOwnChange();
    }
    return owned;
}

} // namespace corvalo

#include "Platform/PasteboardTypeMapping.h"

#include "Platform/ClipboardImageDecoding.h"
#include "Platform/ClipboardLog.h"
#include "Platform/Pasteboard.h"
#include "Platform/X11CompoundText.h"

#include <QImageReader>
#include <QSet>
#include <QStringDecoder>

namespace corvalo {

namespace {

// Targets that belong to the transfer itself, or repeat another target under a
// second name; none of them is content of its own.
const QSet<QString>& protocolTargets() {
    static const QSet<QString> targets{
        QStringLiteral("TARGETS"),         QStringLiteral("MULTIPLE"),
        QStringLiteral("TIMESTAMP"),       QStringLiteral("SAVE_TARGETS"),
        QStringLiteral("DELETE"),          QStringLiteral("INSERT_SELECTION"),
        QStringLiteral("INSERT_PROPERTY"), QStringLiteral("LENGTH"),
        QStringLiteral("_NETSCAPE_URL"),   QStringLiteral("application/x-kde4-urilist"),
        QStringLiteral("BITMAP"),          QStringLiteral("PIXMAP"),
        QStringLiteral("DRAWABLE"),
    };
    return targets;
}

// Image targets Qt can read: the MIME types of its image plug-ins, and "image/" with a
// format name, the way Qt programs offer their images ("image/jpg", "image/ico"). Only
// self-contained formats: an SVG is not an image to the watcher.
bool isReadableImageType(const QString& type) {
    static const QSet<QString> types = [] {
        QSet<QString> result{QStringLiteral("application/x-qt-image")};
        for (const QByteArray& type : QImageReader::supportedMimeTypes()) {
            if (ClipboardImageDecoding::isSelfContainedMimeType(type)) {
                result.insert(QString::fromLatin1(type));
            }
        }
        for (const QByteArray& format : QImageReader::supportedImageFormats()) {
            if (ClipboardImageDecoding::isSelfContainedFormat(format)) {
                result.insert(QStringLiteral("image/") + QString::fromLatin1(format).toLower());
            }
        }
        return result;
    }();
    return types.contains(type);
}

// The charset parameter of a MIME type ("text/plain;charset=UTF-16" gives "utf-16").
QString charsetOf(const QString& mimeType) {
    const QStringList parts = mimeType.split(u';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString parameter = parts.at(i).trimmed();
        if (parameter.startsWith(QLatin1String("charset="), Qt::CaseInsensitive)) {
            QString value = parameter.mid(8).trimmed().toLower();
            if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"')) {
                value = value.mid(1, value.size() - 2);
            }
            return value;
        }
    }
    return {};
}

QString baseTypeOf(const QString& mimeType) {
    return mimeType.section(u';', 0, 0).trimmed().toLower();
}

// Lower is better; nothing for targets that are not text.
std::optional<int> textRank(const QString& target) {
    if (target == u"UTF8_STRING") {
        return 0;
    }
    if (baseTypeOf(target) == u"text/plain") {
        const QString charset = charsetOf(target);
        if (charset == u"utf-8" || charset == u"utf8") {
            return 0;
        }
        return charset.isEmpty() ? 1 : 2;
    }
    if (target == u"STRING") {
        return 3;
    }
    if (target == u"TEXT") {
        return 4;
    }
    if (target == u"COMPOUND_TEXT") {
        return 5;
    }
    return std::nullopt;
}

// The X11 text types whose name tells the encoding of a reply.
bool isX11TextType(const QString& type) {
    return type == u"UTF8_STRING" || type == u"STRING" || type == u"COMPOUND_TEXT";
}

// What names the encoding of a text target's reply: the reply's own type when it is an
// X11 text type (TEXT is answered so), else the target. Nothing for a reply of a type
// that is no text at all (an ATOM list sent for UTF8_STRING): its bytes are no text.
std::optional<QString> encodingName(const QString& target, const QString& replyType) {
    if (replyType.isEmpty() || replyType == target) {
        return target;
    }
    if (isX11TextType(replyType)) {
        return replyType;
    }
    if (baseTypeOf(replyType).startsWith(QLatin1String("text/"))) {
        return target;
    }
    return std::nullopt;
}

bool isUTF8Charset(const QString& charset) {
    return charset.isEmpty() || charset == u"utf-8" || charset == u"utf8";
}

std::optional<QString> decodeWithCharset(const QByteArray& bytes, const QString& charset) {
    if (charset.isEmpty()) {
        // Plain text without a charset is UTF-8 only when it is valid UTF-8; programs that
        // send their locale's encoding send Latin-1 far more often than anything else.
        QStringDecoder decoder(QStringDecoder::Utf8);
        QString text = decoder.decode(bytes);
        return decoder.hasError() ? QString::fromLatin1(bytes) : text;
    }
    if (isUTF8Charset(charset)) {
        return QString::fromUtf8(bytes);
    }
    QStringDecoder decoder(charset.toLatin1().constData());
    if (!decoder.isValid()) {
        return std::nullopt;
    }
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

// Owners sometimes end what they send with NUL characters; they are no part of it.
QByteArray withoutTrailingNuls(QByteArray bytes) {
    while (bytes.endsWith('\0')) {
        bytes.chop(1);
    }
    return bytes;
}

bool looksLikeUTF16(const QByteArray& bytes) {
    if (bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff")) {
        return true;
    }
    // ASCII text in UTF-16LE: every second byte is zero.
    return bytes.size() >= 2 && bytes.size() % 2 == 0 && bytes.at(1) == '\0' && bytes.at(0) != '\0';
}

QString decodeUTF16(const QByteArray& bytes) {
    QStringDecoder decoder(bytes.startsWith("\xfe\xff") ? QStringDecoder::Utf16BE : QStringDecoder::Utf16LE,
                           QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (text.startsWith(QChar(0xfeff))) {
        text.remove(0, 1);
    }
    return text;
}

QList<QUrl> urlLines(const QStringList& lines) {
    QList<QUrl> urls;
    for (const QString& rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) {
            continue;
        }
        // Some programs leave spaces in a file's path unencoded; the tolerant parse
        // encodes them, and only them, since a strict parse succeeds on anything else.
        QUrl url(line, QUrl::StrictMode);
        if (!url.isValid() && line.contains(u' ')) {
            url = QUrl(line, QUrl::TolerantMode);
        }
        // A URL that reads back as another one once encoded (Qt decodes the percent form
        // of a noncharacter such as U+FFFF as replacement characters) could never be
        // written to the history or offered again as itself.
        if (url.isValid() && !url.scheme().isEmpty() &&
            QUrl::fromEncoded(url.toEncoded(), QUrl::StrictMode) == url) {
            urls.append(url);
        } else {
            qCWarning(clipboardLog, "left out a line of a URL list that is no URL: %s", qUtf8Printable(line));
        }
    }
    return urls;
}

std::optional<QString> decodeTextAsSent(const QByteArray& bytes, const QString& target,
                                        const QString& replyType) {
    const auto encoding = encodingName(target, replyType);
    if (!encoding) {
        return std::nullopt;
    }
    if (*encoding == u"UTF8_STRING") {
        return QString::fromUtf8(bytes);
    }
    if (*encoding == u"STRING") {
        return QString::fromLatin1(bytes);
    }
    if (*encoding == u"COMPOUND_TEXT") {
        return decodeCompoundText(bytes);
    }
    if (baseTypeOf(*encoding) == u"text/plain") {
        return decodeWithCharset(bytes, charsetOf(*encoding));
    }
    // TEXT answered as TEXT names no encoding.
    return std::nullopt;
}

} // namespace

SelectionTargetKind PasteboardTypeMapping::kindOf(const QString& target) {
    if (protocolTargets().contains(target)) {
        return SelectionTargetKind::protocol;
    }
    if (textRank(target)) {
        return SelectionTargetKind::text;
    }
    const QString base = baseTypeOf(target);
    if (base == u"text/html") {
        return SelectionTargetKind::html;
    }
    if (base == u"text/rtf" || base == u"application/rtf") {
        return SelectionTargetKind::rtf;
    }
    if (base == u"text/uri-list") {
        return SelectionTargetKind::uriList;
    }
    if (base == u"text/x-moz-url") {
        return SelectionTargetKind::mozillaURL;
    }
    if (base == u"x-special/gnome-copied-files") {
        return SelectionTargetKind::gnomeCopiedFiles;
    }
    if (target == u"x-kde-passwordManagerHint") {
        return SelectionTargetKind::passwordManagerHint;
    }
    if (isReadableImageType(base)) {
        return SelectionTargetKind::image;
    }
    return SelectionTargetKind::other;
}

std::optional<QString> PasteboardTypeMapping::preferredTextTarget(const QStringList& targets) {
    std::optional<QString> best;
    int bestRank = 0;
    for (const QString& target : targets) {
        if (const auto rank = textRank(target); rank && (!best || *rank < bestRank)) {
            best = target;
            bestRank = *rank;
        }
    }
    return best;
}

std::optional<QString> PasteboardTypeMapping::preferredImageTarget(const QStringList& targets) {
    static const QStringList preferred{QStringLiteral("image/png"), QStringLiteral("application/x-qt-image"),
                                       QStringLiteral("image/bmp"), QStringLiteral("image/tiff")};
    for (const QString& type : preferred) {
        if (targets.contains(type) && isReadableImageType(type)) {
            return type;
        }
    }
    return firstTarget(targets, SelectionTargetKind::image);
}

std::optional<QString> PasteboardTypeMapping::firstTarget(const QStringList& targets,
                                                          SelectionTargetKind kind) {
    for (const QString& target : targets) {
        if (kindOf(target) == kind) {
            return target;
        }
    }
    return std::nullopt;
}

std::optional<QString> PasteboardTypeMapping::decodeText(const QByteArray& bytes, const QString& target,
                                                         const QString& replyType) {
    auto text = decodeTextAsSent(bytes, target, replyType);
    // Owners sometimes end what they send with a NUL character; it is no part of the text.
    while (text && text->endsWith(QChar(0))) {
        text->chop(1);
    }
    return text;
}

bool PasteboardTypeMapping::isUTF8Text(const QString& target, const QString& replyType) {
    const auto encoding = encodingName(target, replyType);
    return encoding && (*encoding == u"UTF8_STRING" ||
                        (baseTypeOf(*encoding) == u"text/plain" && isUTF8Charset(charsetOf(*encoding))));
}

bool PasteboardTypeMapping::isSecretHint(const QByteArray& value) {
    QByteArray word = value;
    while (!word.isEmpty() && (word.endsWith('\0') || QChar::isSpace(uchar(word.back())))) {
        word.chop(1);
    }
    return word.trimmed() == "secret";
}

std::optional<QByteArrayView> PasteboardTypeMapping::utf8Form(const QByteArray& bytes, const QString& target,
                                                              const QString& replyType) {
    // Decoding drops a leading byte-order mark.
    if (!isUTF8Text(target, replyType) || bytes.startsWith("\xef\xbb\xbf")) {
        return std::nullopt;
    }
    QByteArrayView view(bytes);
    while (view.endsWith('\0')) {
        view.chop(1);
    }
    return view;
}

QString PasteboardTypeMapping::decodeMarkup(const QByteArray& bytes) {
    if (bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff")) {
        return decodeUTF16(bytes);
    }
    QString text = QString::fromUtf8(withoutTrailingNuls(bytes));
    if (text.startsWith(QChar(0xfeff))) {
        text.remove(0, 1);
    }
    return text;
}

QList<QUrl> PasteboardTypeMapping::parseURIList(const QByteArray& bytes) {
    return urlLines(QString::fromUtf8(withoutTrailingNuls(bytes)).split(u'\n'));
}

QByteArray PasteboardTypeMapping::uriList(const QList<QUrl>& urls) {
    QByteArray list;
    for (const QUrl& url : urls) {
        list += url.toEncoded() + "\r\n";
    }
    return list;
}

std::optional<QUrl> PasteboardTypeMapping::parseMozillaURL(const QByteArray& rawBytes) {
    const QByteArray bytes = looksLikeUTF16(rawBytes) ? rawBytes : withoutTrailingNuls(rawBytes);
    QString text = looksLikeUTF16(bytes) ? decodeUTF16(bytes) : QString::fromUtf8(bytes);
    while (text.endsWith(QChar(0))) {
        text.chop(1);
    }
    const QList<QUrl> urls = urlLines({text.section(u'\n', 0, 0)});
    if (urls.isEmpty()) {
        return std::nullopt;
    }
    return urls.first();
}

QList<QUrl> PasteboardTypeMapping::parseGnomeCopiedFiles(const QByteArray& bytes) {
    QStringList lines = QString::fromUtf8(withoutTrailingNuls(bytes)).split(u'\n');
    if (lines.isEmpty()) {
        return {};
    }
    const QString action = lines.takeFirst().trimmed();
    if (action != u"copy" && action != u"cut") {
        return {};
    }
    QList<QUrl> files;
    for (const QUrl& url : urlLines(lines)) {
        if (url.isLocalFile()) {
            files.append(url);
        }
    }
    return files;
}

QByteArray PasteboardTypeMapping::gnomeCopiedFiles(const QList<QUrl>& urls) {
    QByteArray text = "copy";
    for (const QUrl& url : urls) {
        text += '\n' + url.toEncoded();
    }
    return text;
}

QStringList PasteboardTypeMapping::mimeTypesForWriting(const QString& type) {
    if (type == pasteboardtype::html) {
        return {QStringLiteral("text/html")};
    }
    if (type == pasteboardtype::rtf) {
        return {QStringLiteral("text/rtf"), QStringLiteral("application/rtf")};
    }
    if (type == pasteboardtype::url || type == pasteboardtype::fileURL) {
        return {QStringLiteral("text/uri-list")};
    }
    if (type == pasteboardtype::png) {
        return {QStringLiteral("image/png")};
    }
    return {type};
}

} // namespace corvalo

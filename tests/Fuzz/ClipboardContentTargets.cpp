// Another program's copy, target by target, as the clipboard watcher takes it: any image
// it offers is decoded only when its content is a self-contained picture and is kept as
// PNG; URL lists, texts and markup in any bytes give what the pasteboard promises.
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "Clipboard/ClipboardContent.h"
#include "Platform/ClipboardImageDecoding.h"
#include "Platform/PNGEncoding.h"
#include "Platform/PasteboardTypeMapping.h"

#include <QImageReader>

namespace corvalo::fuzz {

namespace {

// Targets other programs offer, with the type an owner may answer a TEXT request with.
struct OfferedTarget {
    QString target;
    QString replyType;
};

const QList<OfferedTarget>& offeredTargets() {
    static const QList<OfferedTarget> targets{
        {QStringLiteral("text/uri-list"), {}},
        {QStringLiteral("text/x-moz-url"), {}},
        {QStringLiteral("x-special/gnome-copied-files"), {}},
        {QStringLiteral("text/html"), {}},
        {QStringLiteral("text/rtf"), {}},
        {QStringLiteral("application/rtf"), {}},
        {QStringLiteral("UTF8_STRING"), {}},
        {QStringLiteral("STRING"), {}},
        {QStringLiteral("TEXT"), QStringLiteral("UTF8_STRING")},
        {QStringLiteral("TEXT"), QStringLiteral("STRING")},
        {QStringLiteral("TEXT"), QStringLiteral("COMPOUND_TEXT")},
        {QStringLiteral("text/plain;charset=utf-8"), {}},
        {QStringLiteral("text/plain;charset=utf-16"), {}},
        {QStringLiteral("text/plain;charset=ISO-8859-1"), {}},
        {QStringLiteral("text/plain"), {}},
        {QStringLiteral("x-kde-passwordManagerHint"), {}},
    };
    return targets;
}

void takeURLs(const QList<QUrl>& urls) {
    for (const QUrl& url : urls) {
        require(url.isValid() && !url.scheme().isEmpty(), "only valid URLs with a scheme are taken");
    }
    QList<QUrl> files = urls;
    files.removeIf([](const QUrl& url) { return !url.isLocalFile(); });
    if (!files.isEmpty()) {
        ClipboardContent::canonicalFilePayload(files);
    }
    // The program offers the URLs of a file record again in the same two forms.
    require(PasteboardTypeMapping::parseURIList(PasteboardTypeMapping::uriList(urls)) == urls,
            "a URL list the program writes reads back as the same URLs");
    require(PasteboardTypeMapping::parseGnomeCopiedFiles(PasteboardTypeMapping::gnomeCopiedFiles(files)) ==
                files,
            "a file list the program writes reads back as the same files");
}

void takeText(const QByteArray& bytes, const OfferedTarget& offered) {
    const auto text = PasteboardTypeMapping::decodeText(bytes, offered.target, offered.replyType);
    const auto utf8 = PasteboardTypeMapping::utf8Form(bytes, offered.target, offered.replyType);
    if (utf8 && QString::fromUtf8(*utf8).toUtf8() == *utf8) {
        // A known text is taken for these bytes without decoding them.
        require(text && text->toUtf8() == *utf8, "the UTF-8 form is the UTF-8 of the decoded text");
        require(ClipboardContent::isUTF8FormOf(*utf8, *text), "the decoded text has this UTF-8 form");
    }
}

} // namespace

void clipboardImage(QByteArrayView bytes) {
    const QByteArray offered = bytes.toByteArray();
    const QImage image = ClipboardImageDecoding::decoded(offered);
    const auto history = ClipboardImageDecoding::historyPNG(offered);
    if (image.isNull()) {
        // A PNG too large to decode is kept as it came.
        require(!history || (*history == offered && ClipboardImageDecoding::hasPNGHeader(offered)),
                "a picture not decoded is kept only as the very PNG offered");
        return;
    }
    require(history && ClipboardImageDecoding::decoded(*history).size() == image.size(),
            "the history keeps the whole picture as PNG");
    QBuffer buffer;
    buffer.setData(offered);
    buffer.open(QIODevice::ReadOnly);
    require(ClipboardImageDecoding::isSelfContainedFormat(QImageReader::imageFormat(&buffer)),
            "only a self-contained picture is decoded");
    const auto png = encodedPNG(image);
    require(bool(png), "a decoded picture is kept as PNG");
    const QImage kept = ClipboardImageDecoding::decoded(*png);
    require(kept.size() == image.size(), "the PNG kept holds the whole picture");
}

void clipboardTargets(QByteArrayView bytes) {
    FuzzInput input(bytes);
    const OfferedTarget& offered = offeredTargets().at(input.below(int(offeredTargets().size())));
    const QByteArray data = input.rest();
    switch (PasteboardTypeMapping::kindOf(offered.target)) {
    case SelectionTargetKind::uriList:
        takeURLs(PasteboardTypeMapping::parseURIList(data));
        break;
    case SelectionTargetKind::mozillaURL:
        if (const auto url = PasteboardTypeMapping::parseMozillaURL(data)) {
            takeURLs({*url});
        }
        break;
    case SelectionTargetKind::gnomeCopiedFiles: {
        const QList<QUrl> files = PasteboardTypeMapping::parseGnomeCopiedFiles(data);
        for (const QUrl& file : files) {
            require(file.isLocalFile(), "a copied file is a local file");
        }
        takeURLs(files);
        break;
    }
    case SelectionTargetKind::html:
    case SelectionTargetKind::rtf:
        // Kept as bytes with the text; shown as text where asked for.
        PasteboardTypeMapping::decodeMarkup(data);
        break;
    case SelectionTargetKind::text:
        takeText(data, offered);
        break;
    default:
        // The password-manager hint: only its exact word counts.
        break;
    }
}

} // namespace corvalo::fuzz

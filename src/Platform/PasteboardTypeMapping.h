#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace corvalo {

// What one X11 selection target (or MIME format of a local copy) is to the program.
enum class SelectionTargetKind {
    protocol,            // TARGETS, TIMESTAMP and other parts of the transfer protocol, and aliases
    text,                // UTF8_STRING, STRING, text/plain and its charsets
    html,                // text/html
    rtf,                 // text/rtf, application/rtf
    uriList,             // text/uri-list: file and web URLs
    mozillaURL,          // text/x-moz-url: one URL and its title
    gnomeCopiedFiles,    // x-special/gnome-copied-files: "copy" or "cut" and file URLs
    image,               // any image format Qt reads, and Qt's own image alias
    passwordManagerHint, // x-kde-passwordManagerHint: "secret" marks a password
    other,               // anything else keeps its own name as type identifier
};

// The fixed translation between X11 selection targets and the pasteboard type
// identifiers the records use, and the formats of the URL lists and texts that
// travel through the selection.
class PasteboardTypeMapping {
public:
    PasteboardTypeMapping() = delete;

    static SelectionTargetKind kindOf(const QString& target);

    // The text target to read among those offered, best first: UTF-8 ones, then
    // plain text in another charset, then Latin-1 STRING, then TEXT, then COMPOUND_TEXT.
    static std::optional<QString> preferredTextTarget(const QStringList& targets);
    // The image target to read: PNG first, then lossless formats, then the rest in
    // the owner's order.
    static std::optional<QString> preferredImageTarget(const QStringList& targets);
    // The first offered target of a kind.
    static std::optional<QString> firstTarget(const QStringList& targets, SelectionTargetKind kind);
    // Whether the value of a password manager's hint marks a password: "secret", whatever
    // NULs and white space follow or white space precedes it.
    static bool isSecretHint(const QByteArray& value);
    // Whether `decodeText` reads the target, answered with the reply type, as UTF-8 (plain
    // text without a charset: if it is valid UTF-8).
    static bool isUTF8Text(const QString& target, const QString& replyType = {});

    // The text of a text target. `replyType` is the type the owner answered with: an X11
    // text type (UTF8_STRING, STRING, COMPOUND_TEXT) names the encoding, as TEXT is
    // answered; a type that is no text refuses the reply. Unknown encodings give nothing.
    static std::optional<QString> decodeText(const QByteArray& bytes, const QString& target,
                                             const QString& replyType = {});
    // The bytes, without the NULs that may end them, when they are the UTF-8 form of the
    // text `decodeText` gives (UTF-8 targets without a byte-order mark) if they are valid
    // UTF-8 at all; nothing for the other encodings. A text whose UTF-8 form equals them
    // is what decoding them would give, and can stand in for it.
    static std::optional<QByteArrayView> utf8Form(const QByteArray& bytes, const QString& target,
                                                  const QString& replyType = {});
    // Markup (HTML) as text: UTF-16 when it starts with a byte-order mark, else UTF-8.
    static QString decodeMarkup(const QByteArray& bytes);

    // text/uri-list (RFC 2483): one URL a line, comments and blank lines skipped.
    static QList<QUrl> parseURIList(const QByteArray& bytes);
    static QByteArray uriList(const QList<QUrl>& urls);
    // text/x-moz-url: UTF-16 (as Firefox writes it) or UTF-8; the URL is the first line.
    static std::optional<QUrl> parseMozillaURL(const QByteArray& bytes);
    // x-special/gnome-copied-files: the file URLs after the "copy"/"cut" line.
    static QList<QUrl> parseGnomeCopiedFiles(const QByteArray& bytes);
    static QByteArray gnomeCopiedFiles(const QList<QUrl>& urls);

    // The MIME types that carry a type identifier when the program writes it (other
    // than the plain-text types, which Qt offers in all their X11 forms).
    static QStringList mimeTypesForWriting(const QString& type);
};

} // namespace corvalo

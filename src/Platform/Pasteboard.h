#pragma once

#include <QByteArray>
#include <QImage>
#include <QLatin1StringView>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <variant>

namespace corvalo {

// The type identifiers the records keep as keys. On X11 each stands for one or more
// MIME types (see PasteboardTypeMapping); a type without a name here keeps its MIME
// type (or X11 target name) as its identifier.
namespace pasteboardtype {
inline constexpr QLatin1StringView utf8PlainText{"public.utf8-plain-text"};
inline constexpr QLatin1StringView plainText{"public.plain-text"};
inline constexpr QLatin1StringView html{"public.html"};
inline constexpr QLatin1StringView rtf{"public.rtf"};
inline constexpr QLatin1StringView url{"public.url"};
inline constexpr QLatin1StringView fileURL{"public.file-url"};
inline constexpr QLatin1StringView png{"public.png"};
// Markers a password manager or a transient copy sets: such a copy is never recorded.
inline constexpr QLatin1StringView concealed{"org.nspasteboard.ConcealedType"};
inline constexpr QLatin1StringView transient{"org.nspasteboard.TransientType"};
// Content that came from another device.
inline constexpr QLatin1StringView remoteClipboard{"com.apple.is-remote-clipboard"};

// Either of the two plain-text types.
inline bool isPlainText(const QString& type) {
    return type == utf8PlainText || type == plainText;
}
} // namespace pasteboardtype

// Several representations of one item, written together: type identifier and bytes,
// in the order they were given.
struct PasteboardItem {
    QList<QPair<QString, QByteArray>> representations;

    void set(const QString& type, const QByteArray& bytes) { representations.append({type, bytes}); }
};

// What `writeObjects` accepts: an image (offered as PNG), a file or web URL, or an
// item with several representations.
using PasteboardObject = std::variant<QImage, QUrl, PasteboardItem>;

// The general pasteboard as the clipboard watcher reads it. Every read is bounded in
// time: an owner that does not answer makes a read come back empty, never hang.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    // Moves on every change of the content, the program's own writes included (each
    // of them exactly once).
    virtual qint64 changeCount() const = 0;

    // The type identifiers of the current content (empty when there is none).
    virtual QSet<QString> types() = 0;
    // The bytes of one type, or nothing when the type is absent or its owner did
    // not answer.
    virtual std::optional<QByteArray> data(const QString& type) = 0;
    // The text of one type (the plain-text types, "public.url", "public.html", ...).
    virtual std::optional<QString> string(const QString& type) = 0;
    // The file URLs on the pasteboard, in order; web URLs are left out.
    virtual QList<QUrl> fileURLs() = 0;
    // The image on the pasteboard, whatever its format, as PNG bytes.
    virtual std::optional<QByteArray> imagePNG() = 0;
    // Whether the text was left unread because it is larger than the pasteboard was
    // allowed to read.
    virtual bool textIsOversized() { return false; }
    // Whether the image was left unread for the same reason.
    virtual bool imageIsOversized() { return false; }
    // Whether a new copy is being read: the change count moves once it is in memory.
    virtual bool isReadingChange() const { return false; }
    // Runs `handler` on the main thread right after every move of the change count that
    // another program's copy made (not the program's own writes), so that each copy can be
    // looked at while it is the content: the next copy may replace it at once. Empty:
    // nothing runs.
    virtual void setChangeHandler(std::function<void()> handler) { (void)handler; }
};

// The operations through which the program writes the pasteboard. Every write adds
// to what was written since the last `clearContents` and offers it all at once; a
// write that returns false leaves the content as it was before that write.
class PasteboardWriting {
public:
    virtual ~PasteboardWriting() = default;

    // Empties the pasteboard.
    virtual void clearContents() = 0;
    // Offers the text under one type identifier (replacing an earlier text of that type).
    virtual bool setString(const QString& text, const QString& type) = 0;
    // Offers the objects. The pasteboard holds one item: the URLs join one list, and
    // more than one image or more than one item in a call is refused.
    virtual bool writeObjects(const QList<PasteboardObject>& objects) = 0;
};

} // namespace corvalo

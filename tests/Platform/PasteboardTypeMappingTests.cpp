// The translation between X11 selection targets and the records' type identifiers, in
// the corners the X11 tests' peers do not reach.
#include "Platform/PasteboardTypeMapping.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace corvalo;

namespace {

TEST(PasteboardTypeMapping, SortsTargetsByWhatTheyAreToTheProgram) {
    const QList<QPair<QString, SelectionTargetKind>> cases{
        {"TARGETS", SelectionTargetKind::protocol},
        {"MULTIPLE", SelectionTargetKind::protocol},
        {"TIMESTAMP", SelectionTargetKind::protocol},
        {"SAVE_TARGETS", SelectionTargetKind::protocol},
        {"_NETSCAPE_URL", SelectionTargetKind::protocol},
        {"PIXMAP", SelectionTargetKind::protocol},
        {"COMPOUND_TEXT", SelectionTargetKind::text},
        {"UTF8_STRING", SelectionTargetKind::text},
        {"STRING", SelectionTargetKind::text},
        {"TEXT", SelectionTargetKind::text},
        {"text/plain", SelectionTargetKind::text},
        {"text/plain;charset=utf-8", SelectionTargetKind::text},
        {"text/plain;charset=UTF-16", SelectionTargetKind::text},
        {"text/html", SelectionTargetKind::html},
        {"text/rtf", SelectionTargetKind::rtf},
        {"application/rtf", SelectionTargetKind::rtf},
        {"text/uri-list", SelectionTargetKind::uriList},
        {"text/x-moz-url", SelectionTargetKind::mozillaURL},
        {"x-special/gnome-copied-files", SelectionTargetKind::gnomeCopiedFiles},
        {"image/png", SelectionTargetKind::image},
        {"image/jpeg", SelectionTargetKind::image},
        {"image/jpg", SelectionTargetKind::image},
        {"application/x-qt-image", SelectionTargetKind::image},
        {"x-kde-passwordManagerHint", SelectionTargetKind::passwordManagerHint},
        {"org.nspasteboard.ConcealedType", SelectionTargetKind::other},
        {"chromium/x-web-custom-data", SelectionTargetKind::other},
        {"image/x-unknown-format", SelectionTargetKind::other},
        // Formats that can refer to other files are never images to the watcher.
        {"image/svg+xml", SelectionTargetKind::other},
        {"image/svg+xml-compressed", SelectionTargetKind::other},
        {"image/svg", SelectionTargetKind::other},
        {"image/svgz", SelectionTargetKind::other},
    };
    for (const auto& [target, kind] : cases) {
        EXPECT_EQ(PasteboardTypeMapping::kindOf(target), kind) << target.toStdString();
    }
}

TEST(PasteboardTypeMapping, PrefersUTF8TextAndLosslessImages) {
    EXPECT_EQ(PasteboardTypeMapping::preferredTextTarget({"TEXT", "STRING", "text/plain", "UTF8_STRING"}),
              QStringLiteral("UTF8_STRING"));
    EXPECT_EQ(PasteboardTypeMapping::preferredTextTarget({"TEXT", "STRING", "text/plain;charset=utf-16"}),
              QStringLiteral("text/plain;charset=utf-16"));
    EXPECT_EQ(PasteboardTypeMapping::preferredTextTarget({"TEXT", "STRING"}), QStringLiteral("STRING"));
    EXPECT_EQ(PasteboardTypeMapping::preferredTextTarget({"COMPOUND_TEXT", "TEXT"}), QStringLiteral("TEXT"));
    EXPECT_EQ(PasteboardTypeMapping::preferredTextTarget({"TARGETS", "COMPOUND_TEXT"}),
              QStringLiteral("COMPOUND_TEXT"));
    EXPECT_FALSE(PasteboardTypeMapping::preferredTextTarget({"TARGETS", "image/png"}));

    EXPECT_EQ(PasteboardTypeMapping::preferredImageTarget({"image/jpeg", "image/bmp", "image/png"}),
              QStringLiteral("image/png"));
    EXPECT_EQ(PasteboardTypeMapping::preferredImageTarget({"image/jpeg", "image/bmp"}),
              QStringLiteral("image/bmp"));
    EXPECT_EQ(PasteboardTypeMapping::preferredImageTarget({"text/plain", "image/jpeg"}),
              QStringLiteral("image/jpeg"));
}

TEST(PasteboardTypeMapping, DecodesTextInTheEncodingItsTargetNames) {
    EXPECT_EQ(PasteboardTypeMapping::decodeText("caf\xc3\xa9", "UTF8_STRING"), QStringLiteral("café"));
    EXPECT_EQ(PasteboardTypeMapping::decodeText("caf\xe9", "STRING"), QStringLiteral("café"));
    EXPECT_EQ(
        PasteboardTypeMapping::decodeText(QByteArray("c\0a\0f\0\xe9\0", 8), "text/plain;charset=utf-16le"),
        QStringLiteral("café"));
    EXPECT_EQ(PasteboardTypeMapping::decodeText("caf\xe9", "TEXT", "STRING"), QStringLiteral("café"));
    EXPECT_EQ(PasteboardTypeMapping::decodeText("caf\xc3\xa9", "TEXT", "UTF8_STRING"),
              QStringLiteral("café"));
    // The reply's type names the encoding when it is an X11 text type.
    EXPECT_EQ(PasteboardTypeMapping::decodeText("caf\xe9", "UTF8_STRING", "STRING"), QStringLiteral("café"));
    // Charsets nobody knows are not guessed at, nor is TEXT answered as TEXT.
    EXPECT_FALSE(PasteboardTypeMapping::decodeText("x", "text/plain;charset=x-no-such-charset"));
    EXPECT_FALSE(PasteboardTypeMapping::decodeText("x", "TEXT", "TEXT"));
    // A NUL some owners put at the end is no part of the text.
    EXPECT_EQ(PasteboardTypeMapping::decodeText(QByteArray("end\0", 4), "UTF8_STRING"),
              QStringLiteral("end"));
}

TEST(PasteboardTypeMapping, RefusesATextTargetAnsweredWithATypeThatIsNoText) {
    const QByteArray atoms("\x04\0\0\0\x1f\0\0\0", 8);
    for (const char* replyType : {"ATOM", "INTEGER", "image/png"}) {
        SCOPED_TRACE(replyType);
        EXPECT_FALSE(PasteboardTypeMapping::decodeText(atoms, "UTF8_STRING", replyType));
        EXPECT_FALSE(PasteboardTypeMapping::decodeText(atoms, "text/plain", replyType));
    }
    // Owners answer a text/plain target with the target's own type, or another text/plain.
    EXPECT_EQ(PasteboardTypeMapping::decodeText("ok", "text/plain", "text/plain"), QStringLiteral("ok"));
    EXPECT_EQ(PasteboardTypeMapping::decodeText("ok", "text/plain;charset=utf-8", "text/plain"),
              QStringLiteral("ok"));
}

TEST(PasteboardTypeMapping, TakesPlainTextWithoutCharsetAsUTF8OnlyWhenItIsValidUTF8) {
    EXPECT_EQ(PasteboardTypeMapping::decodeText("\xc3\x86r\xc3\xb8 caf\xc3\xa9", "text/plain"),
              QStringLiteral("Ærø café"));
    EXPECT_EQ(PasteboardTypeMapping::decodeText("\xc6r\xf8 caf\xe9", "text/plain"),
              QStringLiteral("Ærø café"));
    // A charset that names UTF-8 is taken at its word.
    EXPECT_NE(PasteboardTypeMapping::decodeText("\xc6r\xf8", "text/plain;charset=utf-8"),
              QStringLiteral("Ærø"));
}

TEST(PasteboardTypeMapping, APasswordHintSaysSecretWhateverNULsOrSpacesEndIt) {
    const QList<QPair<QByteArray, bool>> cases{
        {"secret", true},
        {QByteArray("secret\0", 7), true},
        {QByteArray("secret\0\0", 8), true},
        {"secret\n", true},
        {QByteArray(" secret \0", 9), true},
        {"public", false},
        {"secrets", false},
        {"not secret", false},
        {QByteArray("sec\0ret", 7), false},
        {"", false},
    };
    for (const auto& [value, secret] : cases) {
        EXPECT_EQ(PasteboardTypeMapping::isSecretHint(value), secret) << value.toHex().toStdString();
    }
}

// Where the bytes are answered as the text's UTF-8 form, a text with that form is exactly
// what decoding gives: the reader may take a text it already holds in its place.
TEST(PasteboardTypeMapping, AnswersTheUTF8FormOnlyWhereDecodingKeepsTheBytes) {
    struct Case {
        QByteArray bytes;
        QString target;
        QString replyType;
        std::optional<QByteArray> form;
    };
    const QList<Case> cases{
        {"caf\xc3\xa9", "UTF8_STRING", {}, QByteArray("caf\xc3\xa9")},
        {QByteArray("end\0\0", 5), "UTF8_STRING", {}, QByteArray("end")},
        {"x", "text/plain", {}, QByteArray("x")},
        {"x", "text/plain;charset=UTF-8", {}, QByteArray("x")},
        {"x", "TEXT", "UTF8_STRING", QByteArray("x")},
        // Decoding drops a byte-order mark; other encodings change the bytes.
        {"\xef\xbb\xbf"
         "bom",
         "UTF8_STRING",
         {},
         std::nullopt},
        {"caf\xe9", "STRING", {}, std::nullopt},
        {"x", "TEXT", "STRING", std::nullopt},
        {QByteArray("x\0", 2), "text/plain;charset=utf-16le", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString() + " " + c.bytes.toHex().toStdString());
        const auto form = PasteboardTypeMapping::utf8Form(c.bytes, c.target, c.replyType);
        ASSERT_EQ(form.has_value(), c.form.has_value());
        if (form) {
            EXPECT_EQ(form->toByteArray(), *c.form);
            EXPECT_EQ(PasteboardTypeMapping::decodeText(c.bytes, c.target, c.replyType)->toUtf8(), *c.form);
        }
    }
}

TEST(PasteboardTypeMapping, ReadsTheURLListFormats) {
    EXPECT_EQ(PasteboardTypeMapping::parseURIList(
                  "# from a file manager\r\nfile:///a%20b\r\n\r\nhttps://x.org/\r\n"),
              (QList<QUrl>{QUrl("file:///a%20b"), QUrl("https://x.org/")}));
    EXPECT_EQ(PasteboardTypeMapping::parseURIList("not a url\nfile:///c"), QList<QUrl>{QUrl("file:///c")});
    // A space some programs leave unencoded in a path is encoded, not the file left out.
    EXPECT_EQ(PasteboardTypeMapping::parseURIList("file:///tmp/a b.txt\r\n"),
              QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/a b.txt"))});
    // A URL whose encoded form reads back as another one (a noncharacter in its path) is
    // left out: it could not be kept in the history or offered again as itself.
    EXPECT_EQ(PasteboardTypeMapping::parseURIList("file:///x\xef\xbf\xbfy\nfile:///d"),
              QList<QUrl>{QUrl("file:///d")});

    // Firefox writes UTF-16 with the page title on the second line.
    const QString mozilla = QStringLiteral("https://example.org/ä\nTitle");
    const QByteArray utf16(reinterpret_cast<const char*>(mozilla.utf16()), mozilla.size() * 2);
    EXPECT_EQ(PasteboardTypeMapping::parseMozillaURL(utf16), QUrl(QStringLiteral("https://example.org/ä")));
    EXPECT_EQ(PasteboardTypeMapping::parseMozillaURL("https://example.org/\ntitle"),
              QUrl("https://example.org/"));
    EXPECT_FALSE(PasteboardTypeMapping::parseMozillaURL(""));

    const QList<QUrl> files{QUrl("file:///a"), QUrl("file:///b%20c")};
    EXPECT_EQ(PasteboardTypeMapping::gnomeCopiedFiles(files), QByteArray("copy\nfile:///a\nfile:///b%20c"));
    EXPECT_EQ(PasteboardTypeMapping::parseGnomeCopiedFiles("cut\nfile:///a\nfile:///b%20c\n"), files);
    EXPECT_TRUE(PasteboardTypeMapping::parseGnomeCopiedFiles("move\nfile:///a").isEmpty());
    EXPECT_EQ(PasteboardTypeMapping::parseURIList(PasteboardTypeMapping::uriList(files)), files);
}

TEST(PasteboardTypeMapping, DecodesMarkupWithOrWithoutByteOrderMark) {
    const QString html = QStringLiteral("<b>ß</b>");
    QByteArray utf16("\xff\xfe");
    utf16.append(reinterpret_cast<const char*>(html.utf16()), html.size() * 2);
    EXPECT_EQ(PasteboardTypeMapping::decodeMarkup(utf16), html);
    EXPECT_EQ(PasteboardTypeMapping::decodeMarkup(html.toUtf8()), html);
    EXPECT_EQ(PasteboardTypeMapping::decodeMarkup("\xef\xbb\xbf" + html.toUtf8()), html);
}

} // namespace

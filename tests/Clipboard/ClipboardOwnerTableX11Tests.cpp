// Owners of every manner the watcher meets, each played by the tests' own raw owner, and
// what the history holds after each of their copies.
#include "ClipboardControllerX11Fixture.h"

namespace corvalo {
namespace {

struct OwnerRow {
    const char* name;
    // The raw owner's options and targets (see the peer's usage).
    QStringList owner;
    // What the history gains: the text of a new first record, a file, or nothing.
    std::optional<QString> recordedText;
    QList<QUrl> recordedFiles = {};
    // The representation kept beside the text, if one is.
    std::optional<QPair<QString, QByteArray>> kept = std::nullopt;
};

void PrintTo(const OwnerRow& row, std::ostream* out) {
    *out << row.name;
}

class OwnerTable : public ClipboardControllerX11Test, public ::testing::WithParamInterface<OwnerRow> {};

TEST_P(OwnerTable, TheHistoryHoldsWhatTheOwnerMeant) {
    const OwnerRow& row = GetParam();
    controller->start();
    const qint64 before = clipboard.changeCount();
    owners.push_back(std::make_unique<PeerProcess>(clipboardPeer, QStringList{"raw"} + row.owner));
    ASSERT_TRUE(owners.back()->waitForLine(QStringLiteral("ready")));
    // A slow owner answers each request in seconds.
    ASSERT_TRUE(waitUntil([&] { return clipboard.changeCount() != before; }, 60s));
    ASSERT_TRUE(waitUntil([&] { return !controller->isPreparingCopy(); }));

    if (row.recordedText) {
        ASSERT_EQ(store.entries().size(), 1);
        const ClipboardEntry& entry = store.entries().first();
        EXPECT_EQ(entry.text, row.recordedText);
        if (row.kept) {
            EXPECT_EQ(entry.richTextRepresentations,
                      (QMap<QString, QByteArray>{{row.kept->first, row.kept->second}}));
        }
    } else if (!row.recordedFiles.isEmpty()) {
        ASSERT_EQ(store.entries().size(), 1);
        EXPECT_EQ(store.entries().first().fileURLs, row.recordedFiles);
    } else {
        EXPECT_EQ(history(), QStringList());
    }
}

const QString quitAfterOne = QStringLiteral("--quit-after");

INSTANTIATE_TEST_SUITE_P(
    ClipboardController, OwnerTable,
    ::testing::Values(
        // Owners that quit once their copy was pasted: X11 data leaves with its owner.
        OwnerRow{"quits at once after one answer",
                 {quitAfterOne, "1", "UTF8_STRING=pasted once"},
                 QStringLiteral("pasted once")},
        OwnerRow{"quits 50 ms after one answer",
                 {quitAfterOne, "1", "--linger", "50", "UTF8_STRING=gone in 50 ms"},
                 QStringLiteral("gone in 50 ms")},
        OwnerRow{"quits 150 ms after one answer",
                 {quitAfterOne, "1", "--linger", "150", "UTF8_STRING=gone in 150 ms"},
                 QStringLiteral("gone in 150 ms")},
        OwnerRow{"answers each request in 2 s",
                 {"--delay", "2000", "UTF8_STRING=a busy program's copy"},
                 QStringLiteral("a busy program's copy")},
        // A password manager's hint, however it ends, hides the copy; another word does not.
        OwnerRow{"hint secret ended by a NUL",
                 {"UTF8_STRING=hunter2", "x-kde-passwordManagerHint=secret\\0"},
                 std::nullopt},
        OwnerRow{"hint other than secret ended by a NUL",
                 {"UTF8_STRING=not a password", "x-kde-passwordManagerHint=public\\0"},
                 QStringLiteral("not a password")},
        // Text as its owner meant it.
        OwnerRow{"COMPOUND_TEXT only",
                 {"COMPOUND_TEXT=\\xc6r\\xf8 \\e-F\\xe1\\xe2\\e-A caf\\xe9"},
                 QStringLiteral("Ærø αβ café")},
        OwnerRow{"TEXT answered as COMPOUND_TEXT",
                 {"TEXT:COMPOUND_TEXT=\\e-F\\xe1\\xe2\\e-A caf\\xe9"},
                 QStringLiteral("αβ café")},
        OwnerRow{"HTML only",
                 {"text/html=<p>Hello <b>world</b></p>"},
                 QStringLiteral("Hello world"),
                 {},
                 QPair<QString, QByteArray>{QStringLiteral("public.html"), "<p>Hello <b>world</b></p>"}},
        OwnerRow{"Latin-1 text/plain beside STRING",
                 {"text/plain=\\xc6r\\xf8 caf\\xe9", "STRING=\\xc6r\\xf8 caf\\xe9"},
                 QStringLiteral("Ærø café")},
        OwnerRow{"UTF-8 text/plain beside STRING",
                 {"text/plain=\\xc3\\x86r\\xc3\\xb8", "STRING=\\xc6r\\xf8"},
                 QStringLiteral("Ærø")},
        OwnerRow{"text target answered with ATOMs",
                 {"UTF8_STRING:ATOM:32=\\x04\\0\\0\\0\\x1f\\0\\0\\0"},
                 std::nullopt},
        OwnerRow{"URI with an unencoded space",
                 {"text/uri-list=file:///tmp/a b.txt\\r\\n"},
                 std::nullopt,
                 {QUrl::fromLocalFile(QStringLiteral("/tmp/a b.txt"))}}),
    [](const ::testing::TestParamInfo<OwnerRow>& info) {
        std::string name = info.param.name;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(uchar(c)); }, '_');
        return name;
    });

// Ten owners one after another, each quitting 50 ms after its copy was read: every copy is
// in the history, in order.
class QuittingOwners : public ClipboardControllerX11Test {};

TEST_F(QuittingOwners, TenInARowLoseNothing) {
    controller->start();
    QStringList expected;
    for (int copy = 0; copy < 10; ++copy) {
        const QString text = QStringLiteral("copy %1").arg(copy);
        expected.prepend(text);
        owners.push_back(std::make_unique<PeerProcess>(
            clipboardPeer, QStringList{"raw", "--quit-after", "1", "--linger", "50", "UTF8_STRING=" + text}));
        ASSERT_TRUE(owners.back()->waitForLine(QStringLiteral("served")));
    }
    ASSERT_TRUE(waitUntil([&] { return history().size() == 10; }));
    EXPECT_EQ(history(), expected);
}

} // namespace
} // namespace corvalo

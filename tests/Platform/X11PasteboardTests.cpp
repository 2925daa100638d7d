// The pasteboard over real X11 selections, with xclip and the tests' own Qt peer as
// the other applications.
#include "Platform/X11Pasteboard.h"

#include "PeerProcess.h"
#include "support/ExtremeImages.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace corvalo;
using corvalo::testing::PeerProcess;
using corvalo::testing::processEventsFor;
using corvalo::testing::runToEnd;
using corvalo::testing::waitUntil;
using namespace std::chrono_literals;

namespace {

const QString clipboardPeer = QStringLiteral(CORVALO_CLIPBOARD_PEER);

QString selectionName(X11Selection selection) {
    return selection == X11Selection::clipboard ? QStringLiteral("clipboard") : QStringLiteral("primary");
}

// xclip in the foreground, so the test decides how long its copy lives.
std::unique_ptr<PeerProcess> copyWithXclip(const QString& target, const QByteArray& bytes,
                                           X11Selection selection = X11Selection::clipboard) {
    return std::make_unique<PeerProcess>(
        QStringLiteral("xclip"),
        QStringList{"-quiet", "-selection", selectionName(selection), "-t", target, "-i"}, bytes,
        PeerProcess::Errors::hidden); // it reports every request it answers
}

std::optional<QByteArray> pasteWithXclip(const QString& target) {
    return runToEnd(QStringLiteral("xclip"), {"-o", "-selection", "clipboard", "-t", target});
}

// The targets this process offers, as another client sees them.
QByteArrayList offeredTargets() {
    return pasteWithXclip(QStringLiteral("TARGETS")).value_or(QByteArray()).split('\n');
}

std::unique_ptr<PeerProcess> offerWithPeer(const QStringList& options) {
    auto peer = std::make_unique<PeerProcess>(clipboardPeer, QStringList{"offer"} + options);
    EXPECT_TRUE(peer->waitForLine(QStringLiteral("ready")));
    return peer;
}

QImage testImage() {
    QImage image(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, qRgb(30 * x, 40 * y, 200));
        }
    }
    return image;
}

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

class X11PasteboardTest : public ::testing::Test {
protected:
    // Waits until the pasteboard has seen a change after `before`.
    bool waitForChange(qint64 before, X11Pasteboard& pasteboard) {
        return waitUntil([&] { return pasteboard.changeCount() != before; });
    }

    // Every test starts from a clipboard nobody else holds.
    void SetUp() override {
        pasteboard.clearContents();
        processEventsFor(50ms);
    }

    X11Pasteboard pasteboard;
};

struct ForeignCopy {
    const char* name;
    // Either xclip with one target ...
    QString xclipTarget;
    QByteArray xclipInput;
    // ... or the Qt peer with several.
    QStringList peerOptions;

    QSet<QString> types;
    std::optional<QString> plainText;
    std::optional<QByteArray> html;
    std::optional<QString> webURL;
    QList<QUrl> files;
};

void PrintTo(const ForeignCopy& copy, std::ostream* out) {
    *out << copy.name;
}

class ForeignCopies : public X11PasteboardTest, public ::testing::WithParamInterface<ForeignCopy> {};

TEST_P(ForeignCopies, AreReadAsTheRecordsTypes) {
    const ForeignCopy& copy = GetParam();
    const qint64 before = pasteboard.changeCount();
    std::unique_ptr<PeerProcess> owner = copy.peerOptions.isEmpty()
                                             ? copyWithXclip(copy.xclipTarget, copy.xclipInput)
                                             : offerWithPeer(copy.peerOptions);
    ASSERT_TRUE(waitForChange(before, pasteboard));

    EXPECT_EQ(pasteboard.types(), copy.types);
    EXPECT_EQ(pasteboard.string(QString(pasteboardtype::utf8PlainText)), copy.plainText);
    EXPECT_EQ(pasteboard.string(QString(pasteboardtype::plainText)), copy.plainText);
    EXPECT_EQ(pasteboard.data(QString(pasteboardtype::html)), copy.html);
    EXPECT_EQ(pasteboard.string(QString(pasteboardtype::url)), copy.webURL);
    EXPECT_EQ(pasteboard.fileURLs(), copy.files);
}

const QSet<QString> textTypes{QString(pasteboardtype::utf8PlainText), QString(pasteboardtype::plainText)};

INSTANTIATE_TEST_SUITE_P(
    X11Pasteboard, ForeignCopies,
    ::testing::Values(
        ForeignCopy{.name = "UTF-8 text",
                    .xclipTarget = "UTF8_STRING",
                    .xclipInput = "Grüße, 世界",
                    .types = textTypes,
                    .plainText = QStringLiteral("Grüße, 世界")},
        ForeignCopy{.name = "Latin-1 STRING",
                    .xclipTarget = "STRING",
                    .xclipInput = "caf\xe9",
                    .types = textTypes,
                    .plainText = QStringLiteral("café")},
        ForeignCopy{.name = "text with rich representations",
                    .peerOptions = {"--text", "Bold move", "--data", "text/html=<b>Bold</b> move", "--data",
                                    "text/rtf={\\rtf1 Bold move}"},
                    .types = textTypes +
                             QSet<QString>{QString(pasteboardtype::html), QString(pasteboardtype::rtf)},
                    .plainText = QStringLiteral("Bold move"),
                    .html = QByteArray("<b>Bold</b> move")},
        // A password is never read: its text stays with its owner.
        ForeignCopy{.name = "concealed marker",
                    .peerOptions = {"--text", "hunter2", "--data", "org.nspasteboard.ConcealedType=1"},
                    .types = textTypes + QSet<QString>{QString(pasteboardtype::concealed)}},
        ForeignCopy{
            .name = "concealed marker in its MIME form",
            .peerOptions = {"--text", "hunter2", "--data", "application/x-nspasteboard-concealed-type=1"},
            .types = textTypes + QSet<QString>{QString(pasteboardtype::concealed)}},
        ForeignCopy{.name = "password manager hint",
                    .peerOptions = {"--text", "hunter2", "--data", "x-kde-passwordManagerHint=secret"},
                    .types = textTypes + QSet<QString>{QString(pasteboardtype::concealed)}},
        ForeignCopy{.name = "password manager hint other than secret",
                    .peerOptions = {"--text", "visible", "--data", "x-kde-passwordManagerHint=public"},
                    .types = textTypes,
                    .plainText = QStringLiteral("visible")},
        ForeignCopy{.name = "file list",
                    .xclipTarget = "text/uri-list",
                    .xclipInput = "file:///tmp/a%20b.txt\r\n# comment\r\nfile:///tmp/c.png\r\n",
                    .types = {QString(pasteboardtype::fileURL)},
                    .files = {QUrl("file:///tmp/a%20b.txt"), QUrl("file:///tmp/c.png")}},
        ForeignCopy{.name = "web address from a browser",
                    .peerOptions = {"--text", "https://example.org/a?b#c", "--data",
                                    "text/uri-list=https://example.org/a?b#c"},
                    // Qt offers text/x-moz-url beside text/uri-list; both are the one URL.
                    .types = textTypes + QSet<QString>{QString(pasteboardtype::url)},
                    .plainText = QStringLiteral("https://example.org/a?b#c"),
                    .webURL = QStringLiteral("https://example.org/a?b#c")},
        ForeignCopy{.name = "unknown types keep their names",
                    .peerOptions = {"--text", "x", "--data", "application/x-corvalo-test=1"},
                    .types = textTypes + QSet<QString>{QStringLiteral("application/x-corvalo-test")},
                    .plainText = QStringLiteral("x")}),
    [](const auto& info) {
        QString name = QString::fromLatin1(info.param.name);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
        return name.toStdString();
    });

TEST_F(X11PasteboardTest, ReadsAnImageInAnyFormatAsPNG) {
    const QImage image = testImage();
    {
        SCOPED_TRACE("BMP through xclip");
        const qint64 before = pasteboard.changeCount();
        auto owner = copyWithXclip(QStringLiteral("image/bmp"), encoded(image, "BMP"));
        ASSERT_TRUE(waitForChange(before, pasteboard));
        EXPECT_EQ(pasteboard.types(), QSet<QString>{QString(pasteboardtype::png)});
        const auto png = pasteboard.imagePNG();
        ASSERT_TRUE(png);
        EXPECT_TRUE(png->startsWith("\x89PNG"));
        EXPECT_EQ(QImage::fromData(*png).convertToFormat(QImage::Format_RGB32), image);
    }
    {
        SCOPED_TRACE("a Qt program offering its image in every format it can write");
        QTemporaryDir folder;
        const QString path = QDir(folder.path()).filePath(QStringLiteral("image.png"));
        ASSERT_TRUE(image.save(path));
        const qint64 before = pasteboard.changeCount();
        auto owner = offerWithPeer({"--image", path});
        ASSERT_TRUE(waitForChange(before, pasteboard));
        EXPECT_EQ(pasteboard.types(), QSet<QString>{QString(pasteboardtype::png)});
        const auto png = pasteboard.imagePNG();
        ASSERT_TRUE(png);
        EXPECT_EQ(QImage::fromData(*png).convertToFormat(QImage::Format_RGB32), image);
    }
}

// Pictures too large to decode are taken and offered again as the very bytes copied;
// ordinary ones as PNG of the same picture.
TEST_F(X11PasteboardTest, ExtremeImagesAreTakenAndOfferedByteForByte) {
    const struct {
        const char* name;
        QByteArray png;
        bool asCopied;
    } cases[] = {
        {"a 300000 x 1 line", corvalo::testing::greyPNG({300000, 1}), true},
        {"a 1 x 300000 column", corvalo::testing::greyPNG({1, 300000}), true},
        {"a 60000 x 60000 page in a tiny file", corvalo::testing::headerOnlyPNG({60000, 60000}), true},
        {"an ordinary picture", encoded(testImage(), "PNG"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 before = pasteboard.changeCount();
        auto owner = copyWithXclip(QStringLiteral("image/png"), c.png);
        ASSERT_TRUE(waitForChange(before, pasteboard));
        const auto taken = pasteboard.imagePNG();
        ASSERT_TRUE(taken);
        if (c.asCopied) {
            EXPECT_TRUE(*taken == c.png);
        } else {
            EXPECT_EQ(QImage::fromData(*taken).convertToFormat(QImage::Format_RGB32), testImage());
        }

        pasteboard.clearContents();
        PasteboardItem item;
        item.set(QString(pasteboardtype::png), *taken);
        ASSERT_TRUE(pasteboard.writeObjects({item}));
        const auto offered = pasteWithXclip(QStringLiteral("image/png"));
        ASSERT_TRUE(offered);
        EXPECT_TRUE(*offered == *taken) << "offered as kept";
    }
}

TEST_F(X11PasteboardTest, ReadsALargeCopyThatArrivesInParts) {
    // Far above what one X request carries, so the owner sends it incrementally.
    QByteArray text;
    for (int i = 0; text.size() < 3 * 1024 * 1024; ++i) {
        text += QByteArray::number(i) + ' ';
    }
    const qint64 before = pasteboard.changeCount();
    auto owner = copyWithXclip(QStringLiteral("UTF8_STRING"), text);
    ASSERT_TRUE(waitForChange(before, pasteboard));
    const auto read = pasteboard.data(QString(pasteboardtype::utf8PlainText));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), text.size());
    EXPECT_TRUE(*read == text);
}

TEST_F(X11PasteboardTest, ATextTheProgramHoldsIsTakenFromItNotDecodedAgain) {
    const QString known = QStringLiteral("Grüße, held already");
    QMutex mutex;
    QByteArrayList asked;
    pasteboard.setKnownTexts([&](QByteArrayView utf8) -> std::optional<QString> {
        const QMutexLocker lock(&mutex);
        asked.append(utf8.toByteArray());
        return utf8 == known.toUtf8() ? std::optional(known) : std::nullopt;
    });
    // Each owner stays until the next one took its place.
    std::vector<std::unique_ptr<PeerProcess>> owners;
    const auto readAfterCopy = [&](const QString& target, const QByteArray& bytes) {
        const qint64 before = pasteboard.changeCount();
        owners.push_back(copyWithXclip(target, bytes));
        EXPECT_TRUE(waitForChange(before, pasteboard));
        return pasteboard.string(QString(pasteboardtype::utf8PlainText));
    };

    // The held string itself, whatever NULs the owner ends it with.
    const auto held = readAfterCopy(QStringLiteral("UTF8_STRING"), known.toUtf8() + QByteArray(2, '\0'));
    ASSERT_TRUE(held);
    EXPECT_EQ(held->constData(), known.constData());
    // Other UTF-8 texts are decoded; texts in other encodings are not even looked up.
    EXPECT_EQ(readAfterCopy(QStringLiteral("UTF8_STRING"), "Grüße, new"), QStringLiteral("Grüße, new"));
    EXPECT_EQ(readAfterCopy(QStringLiteral("STRING"), "caf\xe9"), QStringLiteral("café"));
    const QMutexLocker lock(&mutex);
    // A copy read again after a change of hands asks again.
    asked.erase(std::unique(asked.begin(), asked.end()), asked.end());
    EXPECT_EQ(asked, (QByteArrayList{known.toUtf8(), "Grüße, new"}));
}

TEST_F(X11PasteboardTest, ALargeCopyOfAHeldTextIsComparedWithItAsItArrives) {
    // Far above what one X request carries, so the owner sends it incrementally.
    const QString known = QStringLiteral("Zeile – held already\n").repeated(150000);
    const QByteArray utf8 = known.toUtf8();
    // The held text is never looked up by its bytes: they are not kept.
    std::atomic<int> lookups = 0;
    pasteboard.setKnownTexts(
        [&](QByteArrayView) -> std::optional<QString> {
            ++lookups;
            return std::nullopt;
        },
        [&] {
            const QString other = QStringLiteral("Zeile – another text\n").repeated(150000);
            return QList<KnownTextCandidate>{{other, other.toUtf8().size()}, {known, utf8.size()}};
        });
    std::vector<std::unique_ptr<PeerProcess>> owners;
    const auto readAfterCopy = [&](const QByteArray& bytes) {
        const qint64 before = pasteboard.changeCount();
        owners.push_back(copyWithXclip(QStringLiteral("UTF8_STRING"), bytes));
        EXPECT_TRUE(waitForChange(before, pasteboard));
        return pasteboard.string(QString(pasteboardtype::utf8PlainText));
    };

    const auto held = readAfterCopy(utf8);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->constData(), known.constData());
    EXPECT_EQ(lookups, 0);
    // A text of the same size that differs half-way is decoded from exactly what arrived.
    QByteArray other = utf8;
    other[other.size() / 2] = '#';
    const auto read = readAfterCopy(other);
    ASSERT_TRUE(read);
    EXPECT_NE(read->constData(), known.constData());
    EXPECT_TRUE(*read == QString::fromUtf8(other));
}

TEST_F(X11PasteboardTest, ACopyThatGoesOverTheSizeLimitIsNotRead) {
    SelectionReadLimits limits;
    limits.maximumBytes = 64 * 1024;
    // xclip answers one client at a time, and the fixture's own pasteboard reads the whole
    // copy too: only the size counts here, so this one waits its turn.
    limits.reply = 5s;
    limits.transfer = 10s;
    X11Pasteboard limited(X11Selection::clipboard, limits);
    auto owner = copyWithXclip(QStringLiteral("UTF8_STRING"), QByteArray(200 * 1024, 'x'));
    // (The program's own earlier clear may still be reported as a change of its own.)
    ASSERT_TRUE(waitUntil([&] { return limited.textIsOversized(); }));
    EXPECT_EQ(limited.types(), textTypes);
    EXPECT_FALSE(limited.string(QString(pasteboardtype::utf8PlainText)));

    // The limit the history's budget sets.
    X11Pasteboard budgeted(X11Selection::clipboard, SelectionReadLimits{.reply = 5s, .transfer = 10s});
    budgeted.setMaximumBytes(100 * 1024);
    auto large = copyWithXclip(QStringLiteral("UTF8_STRING"), QByteArray(200 * 1024, 'y'));
    ASSERT_TRUE(waitUntil([&] { return budgeted.textIsOversized(); }));
    EXPECT_FALSE(budgeted.string(QString(pasteboardtype::utf8PlainText)));
    const qint64 beforeSmall = budgeted.changeCount();
    auto small = copyWithXclip(QStringLiteral("UTF8_STRING"), QByteArray(50 * 1024, 'z'));
    ASSERT_TRUE(waitForChange(beforeSmall, budgeted));
    EXPECT_EQ(budgeted.string(QString(pasteboardtype::utf8PlainText)), QString(50 * 1024, u'z'));
    EXPECT_FALSE(budgeted.textIsOversized());
}

TEST_F(X11PasteboardTest, OwnWritesMoveTheChangeCountExactlyOnce) {
    struct Write {
        const char* name;
        std::function<bool(X11Pasteboard&)> write;
    };
    const QList<Write> writes{
        {"text",
         [](X11Pasteboard& p) { return p.setString("plain", QString(pasteboardtype::utf8PlainText)); }},
        {"image", [](X11Pasteboard& p) { return p.writeObjects({testImage()}); }},
        {"files",
         [](X11Pasteboard& p) {
             return p.writeObjects({QUrl("file:///tmp/a"), QUrl("file:///tmp/b")});
         }},
        {"item",
         [](X11Pasteboard& p) {
             PasteboardItem item;
             item.set(QString(pasteboardtype::utf8PlainText), "x");
             item.set(QString(pasteboardtype::html), "<i>x</i>");
             return p.writeObjects({item});
         }},
    };
    for (const Write& write : writes) {
        SCOPED_TRACE(write.name);
        const qint64 before = pasteboard.changeCount();
        pasteboard.clearContents();
        EXPECT_EQ(pasteboard.changeCount(), before + 1);
        ASSERT_TRUE(write.write(pasteboard));
        const qint64 afterWrite = pasteboard.changeCount();
        EXPECT_EQ(afterWrite, before + 2);
        // Nothing the X server reports later about these writes counts again.
        processEventsFor(300ms);
        EXPECT_EQ(pasteboard.changeCount(), afterWrite);
    }
}

TEST_F(X11PasteboardTest, OwnTextWithItsRepresentationsReachesOtherApplications) {
    pasteboard.clearContents();
    PasteboardItem item;
    item.set(QString(pasteboardtype::url), "https://example.org/page");
    item.set(QString(pasteboardtype::utf8PlainText), "Example page");
    item.set(QString(pasteboardtype::html), "<a href=\"https://example.org/page\">Example page</a>");
    item.set(QString(pasteboardtype::rtf), "{\\rtf1 Example page}");
    ASSERT_TRUE(pasteboard.writeObjects({item}));

    EXPECT_EQ(pasteWithXclip(QStringLiteral("UTF8_STRING")), QByteArray("Example page"));
    EXPECT_EQ(pasteWithXclip(QStringLiteral("text/html")),
              QByteArray("<a href=\"https://example.org/page\">Example page</a>"));
    EXPECT_EQ(pasteWithXclip(QStringLiteral("text/rtf")), QByteArray("{\\rtf1 Example page}"));
    EXPECT_EQ(pasteWithXclip(QStringLiteral("application/rtf")), QByteArray("{\\rtf1 Example page}"));
    EXPECT_EQ(pasteWithXclip(QStringLiteral("text/uri-list")), QByteArray("https://example.org/page\r\n"));

    // Read back in-process, the copy has the types it was written with.
    const QSet<QString> written{QString(pasteboardtype::url), QString(pasteboardtype::html),
                                QString(pasteboardtype::rtf)};
    EXPECT_EQ(pasteboard.types(), textTypes + written);
    EXPECT_EQ(pasteboard.string(QString(pasteboardtype::url)), QStringLiteral("https://example.org/page"));
}

TEST_F(X11PasteboardTest, SetStringAddsToWhatWasWrittenSinceTheClear) {
    pasteboard.clearContents();
    ASSERT_TRUE(pasteboard.setString(QStringLiteral("first"), QString(pasteboardtype::utf8PlainText)));
    ASSERT_TRUE(pasteboard.setString(QStringLiteral("<p>first</p>"), QString(pasteboardtype::html)));
    EXPECT_EQ(pasteWithXclip(QStringLiteral("UTF8_STRING")), QByteArray("first"));
    EXPECT_EQ(pasteWithXclip(QStringLiteral("text/html")), QByteArray("<p>first</p>"));

    pasteboard.clearContents();
    ASSERT_TRUE(pasteboard.setString(QStringLiteral("second"), QString(pasteboardtype::utf8PlainText)));
    EXPECT_EQ(pasteWithXclip(QStringLiteral("UTF8_STRING")), QByteArray("second"));
    EXPECT_FALSE(offeredTargets().contains("text/html"));
}

TEST_F(X11PasteboardTest, OwnFilesReachFileManagersAndOwnImagesArePNG) {
    const QList<QUrl> files{QUrl::fromLocalFile("/tmp/report one.pdf"), QUrl::fromLocalFile("/tmp/b.txt")};
    pasteboard.clearContents();
    ASSERT_TRUE(pasteboard.writeObjects({files.at(0), files.at(1)}));
    EXPECT_EQ(pasteWithXclip(QStringLiteral("text/uri-list")),
              QByteArray("file:///tmp/report%20one.pdf\r\nfile:///tmp/b.txt\r\n"));
    EXPECT_EQ(pasteWithXclip(QStringLiteral("x-special/gnome-copied-files")),
              QByteArray("copy\nfile:///tmp/report%20one.pdf\nfile:///tmp/b.txt"));
    EXPECT_EQ(pasteboard.fileURLs(), files);

    pasteboard.clearContents();
    ASSERT_TRUE(pasteboard.writeObjects({testImage()}));
    const auto png = pasteWithXclip(QStringLiteral("image/png"));
    ASSERT_TRUE(png);
    EXPECT_EQ(QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_RGB32), testImage());
}

TEST_F(X11PasteboardTest, RefusesWhatOneItemCannotHold) {
    pasteboard.clearContents();
    ASSERT_TRUE(pasteboard.setString(QStringLiteral("kept"), QString(pasteboardtype::utf8PlainText)));
    const qint64 before = pasteboard.changeCount();

    PasteboardItem first;
    first.set(QString(pasteboardtype::html), "<b>a</b>");
    PasteboardItem second;
    second.set(QString(pasteboardtype::rtf), "{\\rtf1 b}");
    EXPECT_FALSE(pasteboard.writeObjects({testImage(), testImage()}));
    EXPECT_FALSE(pasteboard.writeObjects({first, second}));
    EXPECT_FALSE(pasteboard.writeObjects({QImage()}));
    EXPECT_FALSE(pasteboard.setString(QStringLiteral("not a url"), QString(pasteboardtype::url)));

    EXPECT_EQ(pasteboard.changeCount(), before);
    EXPECT_EQ(pasteWithXclip(QStringLiteral("UTF8_STRING")), QByteArray("kept"));
}

TEST_F(X11PasteboardTest, AnotherApplicationsCopyReplacesTheOwnOne) {
    pasteboard.clearContents();
    ASSERT_TRUE(pasteboard.setString(QStringLiteral("mine"), QString(pasteboardtype::utf8PlainText)));
    const qint64 before = pasteboard.changeCount();

    auto owner = copyWithXclip(QStringLiteral("UTF8_STRING"), "theirs");
    ASSERT_TRUE(waitForChange(before, pasteboard));
    processEventsFor(100ms);
    EXPECT_EQ(pasteboard.changeCount(), before + 1);
    EXPECT_EQ(pasteboard.string(QString(pasteboardtype::utf8PlainText)), QStringLiteral("theirs"));

    // A write after someone else's copy starts from nothing, not from the old own copy.
    ASSERT_TRUE(pasteboard.setString(QStringLiteral("<p>new</p>"), QString(pasteboardtype::html)));
    EXPECT_TRUE(offeredTargets().contains("text/html"));
    EXPECT_FALSE(offeredTargets().contains("UTF8_STRING"));
    EXPECT_TRUE(owner->waitForExit()); // xclip ends once it lost the selection
}

// The longest time the main thread's event loop went without running, while the test
// waits: a 10 ms timer that notes every late tick.
class EventLoopGaps {
public:
    EventLoopGaps() {
        m_timer.setInterval(10ms);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_clock.restart()); });
        m_clock.start();
        m_timer.start();
    }
    qint64 longestMilliseconds() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

// A pasteboard that waits 0.6 s for an owner, and an owner that never answers in the
// given manner.
class UnresponsiveOwnerTest : public X11PasteboardTest {
protected:
    void takeSelection(const QStringList& manner) {
        const qint64 before = guarded.changeCount();
        owner = std::make_unique<PeerProcess>(clipboardPeer, manner);
        ASSERT_TRUE(owner->waitForLine(QStringLiteral("ready")));
        ASSERT_TRUE(waitForChange(before, guarded));
    }

    X11Pasteboard guarded{X11Selection::clipboard, SelectionReadLimits{.reply = 600ms}};
    std::unique_ptr<PeerProcess> owner;
};

TEST_F(UnresponsiveOwnerTest, AnOwnerThatNeverAnswersNeverHoldsUpTheMainThread) {
    EventLoopGaps gaps;
    QElapsedTimer clock;
    clock.start();
    takeSelection({QStringLiteral("silent")});
    // The change counts once the worker gave up on the owner ...
    EXPECT_GE(clock.elapsed(), 550);

    // ... and nothing of the copy makes anyone wait: the event loop ran on throughout.
    EXPECT_TRUE(guarded.types().isEmpty());
    EXPECT_FALSE(guarded.string(QString(pasteboardtype::utf8PlainText)));
    EXPECT_FALSE(guarded.imagePNG());
    EXPECT_TRUE(guarded.fileURLs().isEmpty());
    processEventsFor(50ms);
    EXPECT_LT(gaps.longestMilliseconds(), 350);

    // The next copy is read normally again.
    const qint64 afterSilent = guarded.changeCount();
    auto owner = copyWithXclip(QStringLiteral("UTF8_STRING"), "answered");
    ASSERT_TRUE(waitForChange(afterSilent, guarded));
    EXPECT_EQ(guarded.string(QString(pasteboardtype::utf8PlainText)), QStringLiteral("answered"));
}

TEST_F(UnresponsiveOwnerTest, AnOwnerThatListsItsTargetsButNeverSendsData) {
    takeSelection({QStringLiteral("targets-only")});

    EventLoopGaps gaps;
    EXPECT_EQ(guarded.types(), textTypes);
    EXPECT_FALSE(guarded.string(QString(pasteboardtype::utf8PlainText)));
    EXPECT_FALSE(guarded.data(QString(pasteboardtype::utf8PlainText)));
    EXPECT_FALSE(guarded.string(QString(pasteboardtype::plainText)));
    processEventsFor(50ms);
    EXPECT_LT(gaps.longestMilliseconds(), 350);
}

TEST_F(X11PasteboardTest, ASlowOwnersCopyIsReadWhileTheMainThreadRunsOn) {
    EventLoopGaps gaps;
    const qint64 before = pasteboard.changeCount();
    auto owner = std::make_unique<PeerProcess>(clipboardPeer, QStringList{"slow", "380", "slowly answered"});
    ASSERT_TRUE(owner->waitForLine(QStringLiteral("ready")));
    ASSERT_TRUE(waitForChange(before, pasteboard));
    EXPECT_EQ(pasteboard.types(), textTypes);
    EXPECT_EQ(pasteboard.string(QString(pasteboardtype::utf8PlainText)), QStringLiteral("slowly answered"));
    processEventsFor(50ms);
    // Two answers of the owner take 0.76 s; the event loop never waited for them.
    EXPECT_LT(gaps.longestMilliseconds(), 350);
}

TEST_F(X11PasteboardTest, ANewOwnerEndsTheWaitForASlowOne) {
    // Waits for an owner as long as the test could ever run: only the new owner ends it.
    X11Pasteboard patient(X11Selection::clipboard, SelectionReadLimits{.reply = 1h, .transfer = 1h});
    auto slow = std::make_unique<PeerProcess>(clipboardPeer,
                                              QStringList{"raw", "--delay", "3600000", "UTF8_STRING=never"});
    ASSERT_TRUE(slow->waitForLine(QStringLiteral("ready")));
    ASSERT_TRUE(waitUntil([&] { return patient.isReadingChange(); }));

    const qint64 before = patient.changeCount();
    auto sooner = std::make_unique<PeerProcess>(clipboardPeer, QStringList{"raw", "UTF8_STRING=sooner"});
    ASSERT_TRUE(waitUntil([&] { return patient.changeCount() != before; }, 30s));
    EXPECT_EQ(patient.changeCount(), before + 1);
    EXPECT_EQ(patient.string(QString(pasteboardtype::utf8PlainText)), QStringLiteral("sooner"));
}

// An owner that quits right after it answered (as `xclip -l 1` does) takes nothing away:
// its window destroyed and its client gone are no new copy.
TEST_F(X11PasteboardTest, AnOwnerThatQuitsAfterAnsweringLeavesItsCopy) {
    const qint64 before = pasteboard.changeCount();
    auto owner = std::make_unique<PeerProcess>(
        clipboardPeer, QStringList{"raw", "--quit-after", "1", "UTF8_STRING=still here"});
    ASSERT_TRUE(waitForChange(before, pasteboard));
    ASSERT_TRUE(owner->waitForExit());
    processEventsFor(300ms);
    EXPECT_EQ(pasteboard.changeCount(), before + 1);
    EXPECT_EQ(pasteboard.string(QString(pasteboardtype::utf8PlainText)), QStringLiteral("still here"));
}

TEST_F(X11PasteboardTest, EveryChangeSeenOfAFloodOfPlainAndSecretCopiesIsOneCopy) {
    // An owner that takes the clipboard again every 10 ms, every other copy a password.
    auto owner = std::make_unique<PeerProcess>(clipboardPeer, QStringList{"alternating", "10"});
    ASSERT_TRUE(owner->waitForLine(QStringLiteral("ready")));
    int plain = 0;
    int secret = 0;
    QStringList mixed;
    QObject::connect(&pasteboard, &X11Pasteboard::changed, [&] {
        const bool concealed = pasteboard.types().contains(pasteboardtype::concealed);
        const QString text = pasteboard.string(QString(pasteboardtype::utf8PlainText)).value_or(QString());
        if (concealed) {
            ++secret;
        } else if (text.startsWith(u"plain ")) {
            ++plain;
        }
        // A password's text is never even read; a copy not marked must be a plain one.
        if (concealed ? !text.isEmpty() : text.startsWith(u"secret ")) {
            mixed.append(text + (concealed ? " (concealed)" : " (not concealed)"));
        }
    });
    processEventsFor(3s);
    EXPECT_EQ(mixed, QStringList());
    EXPECT_GT(plain, 5);
    EXPECT_GT(secret, 5);
}

TEST_F(X11PasteboardTest, ThePrimarySelectionIsReadApartFromTheClipboard) {
    X11Pasteboard primary(X11Selection::primary);
    auto clipboardOwner = copyWithXclip(QStringLiteral("UTF8_STRING"), "copied");
    const qint64 before = primary.changeCount();
    auto selectionOwner =
        copyWithXclip(QStringLiteral("UTF8_STRING"), "selected in a terminal", X11Selection::primary);
    ASSERT_TRUE(waitForChange(before, primary));
    ASSERT_TRUE(waitUntil([&] {
        return pasteboard.string(QString(pasteboardtype::utf8PlainText)) == QStringLiteral("copied");
    }));
    EXPECT_EQ(primary.string(QString(pasteboardtype::utf8PlainText)),
              QStringLiteral("selected in a terminal"));

    // Written to PRIMARY, a text is what a terminal's Shift+Insert pastes.
    primary.clearContents();
    ASSERT_TRUE(
        primary.setString(QStringLiteral("for the terminal"), QString(pasteboardtype::utf8PlainText)));
    EXPECT_EQ(runToEnd(QStringLiteral("xclip"), {"-o", "-selection", "primary"}),
              QByteArray("for the terminal"));
    EXPECT_EQ(pasteWithXclip(QStringLiteral("UTF8_STRING")), QByteArray("copied"));
}

} // namespace

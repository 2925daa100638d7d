// A damaged history file costs only its damaged records, and never an image that a record
// on disk names: in the history, in the whole copy kept of a damaged file, or among the
// records kept aside because they could not be decoded. A file that cannot be rewritten
// is shown as read and says why, without a new copy at every start.
#include "ClipboardStoreFixture.h"

#include "Models/JSONCoding.h"

#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <csignal>
#include <functional>
#include <limits>
#include <string_view>
#include <sys/resource.h>

namespace corvalo {
namespace {

using corvalo::testing::writeFile;

class ClipboardStoreSalvageTest : public ClipboardStoreTest {
protected:
    // The records as the history file holds them, the first element starting a line and
    // the others inline after it, with `between` after the record at `strayAfter`.
    static QByteArray inlineDocument(const QList<QJsonObject>& records, qsizetype strayAfter = -1,
                                     const QByteArray& between = {}) {
        QByteArray document = "[\n";
        for (qsizetype index = 0; index < records.size(); ++index) {
            document += QJsonDocument(records.at(index)).toJson(QJsonDocument::Indented).trimmed();
            if (index == strayAfter) {
                document += between;
            }
            document += index + 1 < records.size() ? "," : "\n]\n";
        }
        return document;
    }

    QStringList dataFiles(const QString& pattern) {
        waitForSaves();
        return QDir(home.dataFolder()).entryList({pattern}, QDir::AllEntries | QDir::Hidden | QDir::System);
    }

    QString imageName(char fill) const { return pngName(png(fill)); }
    ClipboardEntry storedImage(char fill, qint64 ageSeconds) {
        EXPECT_TRUE(writeFile(imagePath(imageName(fill)), png(fill)));
        return imageRecord(imageName(fill), ageSeconds, png(fill).size());
    }

    void removeHistoryFiles() {
        for (const QString& name : dataFiles(QStringLiteral("clipboard*"))) {
            QFile::remove(dataPath(name));
        }
    }
    QString undecodablePath() const { return dataPath(QStringLiteral("clipboard.undecodable.json")); }
    // Whether the records kept aside hold the record with this id, wherever in them.
    bool keptAside(const QUuid& id) {
        return readFile(undecodablePath()).contains(json::encodeUUID(id).toUtf8());
    }
};

// Stray bytes between two records cost no record, whatever they are and wherever they lie.
TEST_F(ClipboardStoreSalvageTest, StrayBytesBetweenRecordsCostNoRecord) {
    QList<ClipboardEntry> records;
    QList<QJsonObject> json;
    for (int index = 0; index < 9; ++index) {
        records.append(index % 3 == 0 ? storedImage(char('a' + index), 60 + index)
                                      : textRecord(QStringLiteral("copy %1").arg(index), 60 + index));
        json.append(records.last().toJson());
    }
    for (const QByteArray stray : {"}", "]", "x", " // c", "}}"}) {
        for (const qsizetype after : {0, 4, 8}) {
            SCOPED_TRACE(stray.toStdString() + " after record " + std::to_string(after));
            for (const QString& name : dataFiles(QStringLiteral("clipboard*"))) {
                QFile::remove(dataPath(name));
            }
            ASSERT_TRUE(writeFile(historyPath(), inlineDocument(json, after, stray)));
            const auto store = openStore();
            EXPECT_EQ(ids(store->entries()), ids(records));
            EXPECT_TRUE(store->keptUnreadableAt());
            EXPECT_EQ(savedIDs(), ids(records));
        }
    }
}

// The images of every record on disk are there after two starts: those of the records the
// damage cost (named by the whole copy kept), those of records that cannot be decoded
// (named by the records kept aside), and, while a whole copy is kept, any other image too.
TEST_F(ClipboardStoreSalvageTest, TheImagesOfEveryRecordOnDiskSurviveTwoStarts) {
    const ClipboardEntry shown = storedImage('a', 60);
    const ClipboardEntry damaged = storedImage('b', 70);
    QJsonObject undecodable = storedImage('c', 80).toJson();
    undecodable[QStringLiteral("kind")] = QStringLiteral("animatedImage");
    const ClipboardEntry text = textRecord(QStringLiteral("text"), 90);
    const QString orphan = QString(64, u'd') + QStringLiteral(".png");
    ASSERT_TRUE(writeFile(imagePath(orphan), png('d')));
    const QStringList allImages = [&] {
        QStringList names{imageName('a'), imageName('b'), imageName('c'), orphan};
        names.sort();
        return names;
    }();

    QJsonObject damagedJSON = damaged.toJson();
    damagedJSON[QStringLiteral("sourceApplicationName")] = QStringLiteral("DAMAGE");
    QByteArray document = inlineDocument({shown.toJson(), damagedJSON, undecodable, text.toJson()}, 0, "}");
    document.replace("DAMAGE", "\\u0");
    ASSERT_TRUE(writeFile(historyPath(), document));
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        const auto store = openStore();
        EXPECT_EQ(ids(store->entries()), (QList<QUuid>{shown.id, text.id}));
        EXPECT_EQ(imageFiles(), allImages);
    }

    // A file read in full: only the image nobody names goes, not that of the record kept
    // aside because it could not be decoded.
    for (const QString& name : dataFiles(QStringLiteral("clipboard.unreadable-*"))) {
        QFile::remove(dataPath(name));
    }
    ASSERT_TRUE(
        corvalo::testing::writeJSONArray(historyPath(), {shown.toJson(), undecodable, text.toJson()}));
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        const auto store = openStore();
        EXPECT_EQ(ids(store->entries()), (QList<QUuid>{shown.id, text.id}));
        QStringList expected{imageName('a'), imageName('c')};
        expected.sort();
        EXPECT_EQ(imageFiles(), expected);
    }
}

// A file cut short before the image name of a record it held: nothing on disk names that
// image any more, yet it may be the copy the damage cost. While the file was not read in
// full no image goes; read in full, an image nobody names goes.
TEST_F(ClipboardStoreSalvageTest, AnImageWhoseNameTheDamageCutOffStays) {
    for (const bool cut : {true, false}) {
        SCOPED_TRACE(cut ? "cut before the second record's image name" : "read in full without it");
        removeHistoryFiles();
        const ClipboardEntry shown = storedImage('a', 60);
        const ClipboardEntry lost = storedImage('b', 70);
        QByteArray document = QJsonDocument(QJsonArray{shown.toJson(), lost.toJson()}).toJson();
        document.truncate(document.lastIndexOf("\"createdAt\""));
        ASSERT_FALSE(document.contains(imageName('b').toUtf8()));
        ASSERT_TRUE(
            writeFile(historyPath(), cut ? document : QJsonDocument(QJsonArray{shown.toJson()}).toJson()));

        const auto store = openStore();
        EXPECT_EQ(ids(store->entries()), QList<QUuid>{shown.id});
        QStringList expected{imageName('a')};
        if (cut) {
            expected.append(imageName('b'));
        }
        expected.sort();
        EXPECT_EQ(imageFiles(), expected);
    }
}

// A size the file does not say (no number, no whole number, out of range, negative, absent)
// costs no record: the record is measured again from its content as a copy is measured,
// and only a record whose content is not there to measure is kept aside. Its image stays.
TEST_F(ClipboardStoreSalvageTest, ARecordWhoseSizeCannotBeReadIsMeasuredAgainOrKeptAside) {
    ClipboardEntry text = textRecord(QStringLiteral("naïve text"), 60);
    text.richTextRepresentations = QMap<QString, QByteArray>{{QStringLiteral("public.html"), "<b>x</b>"}};
    text.note = QStringLiteral("a note"); // counted apart from the content
    const ClipboardEntry image = storedImage('i', 70);
    ClipboardEntry files = textRecord(QStringLiteral("unused"), 80);
    files.kind = ClipboardEntryKind::files;
    files.text = std::nullopt;
    files.fileURLs = {QUrl::fromLocalFile(QStringLiteral("/tmp/a b.txt")),
                      QUrl::fromLocalFile(QStringLiteral("/tmp/dir/../c.txt"))};
    const ClipboardEntry missingImage = imageRecord(QString(64, u'e') + QStringLiteral(".png"), 90, 5);
    const ClipboardEntry sized = textRecord(QStringLiteral("sized"), 100);
    // The sizes recording gives: UTF-8 bytes and representations; the PNG's bytes; the
    // standardised paths joined by U+0000.
    const QHash<QUuid, qint64> measured{
        {text.id, 11 + 8}, {image.id, png('i').size()}, {files.id, 12 + 1 + 10}, {sized.id, 5}};
    const QList<QUuid> live{text.id, image.id, files.id, sized.id};
    const QList<ClipboardEntry> records{text, image, files, missingImage, sized};

    for (const QByteArray form :
         {QByteArray(R"("many")"), QByteArray("123456789012345678901234567890"),
          QByteArray("-123456789012345678901234567890"), QByteArray("12.5"), QByteArray("-1"),
          QByteArray("null"), QByteArray("[]"), QByteArray("1e400"), QByteArray("NaN"), QByteArray()}) {
        SCOPED_TRACE(form.isEmpty() ? "absent" : form.toStdString());
        removeHistoryFiles();
        QByteArray document = "[\n";
        for (qsizetype index = 0; index < records.size(); ++index) {
            QJsonObject json = records.at(index).toJson();
            if (records.at(index).id != sized.id) {
                json[QStringLiteral("storageBytes")] = QStringLiteral("UNREADABLE");
                if (form.isEmpty()) {
                    json.remove(QStringLiteral("storageBytes"));
                }
            }
            document += QJsonDocument(json).toJson(QJsonDocument::Indented).trimmed();
            document += index + 1 < records.size() ? ",\n" : "\n]\n";
        }
        document.replace(R"("UNREADABLE")", form);
        ASSERT_TRUE(writeFile(historyPath(), document));
        // What Qt's own parser takes for JSON, the history takes too.
        const bool isJSON = QJsonDocument::fromJson(document).isArray();
        QString wholeCopy;

        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE(start);
            const auto store = openStore();
            EXPECT_TRUE(imageFiles().contains(image.imageFilename.value()));
            if (!isJSON) {
                // Records that are no JSON are damage: the file is kept whole, every image
                // with it, and what could be salvaged is the history.
                EXPECT_TRUE(ids(store->entries()).contains(sized.id));
                if (start == 1) {
                    ASSERT_TRUE(store->keptUnreadableAt());
                    wholeCopy = *store->keptUnreadableAt();
                }
                EXPECT_EQ(readFile(wholeCopy), document);
                continue;
            }
            EXPECT_EQ(ids(store->entries()), live);
            for (const ClipboardEntry& entry : store->entries()) {
                EXPECT_EQ(entry.storageBytes, measured.value(entry.id));
            }
            EXPECT_EQ(store->entries().constFirst().note, text.note);
            EXPECT_EQ(savedIDs(), live);
            EXPECT_TRUE(keptAside(missingImage.id));
        }
        if (isJSON) {
            // Measured once: the file says the sizes now.
            for (const QJsonValue& saved : readJSONArray(historyPath())) {
                const QJsonObject object = saved.toObject();
                EXPECT_EQ(object.value(QStringLiteral("storageBytes")).toInteger(),
                          measured.value(QUuid::fromString(object.value(QStringLiteral("id")).toString())));
            }
            EXPECT_EQ(QJsonDocument::fromJson(readFile(undecodablePath())).array().size(), 1);
        }
    }
}

// An image that anything kept aside names stays, however deep the name lies: in a record
// wrapped in an array or an object, at any depth of a value that is no record, as a key, or
// within a longer text such as a path. Only images nobody names go.
TEST_F(ClipboardStoreSalvageTest, AnImageNamedAnywhereInWhatIsKeptAsideStays) {
    const ClipboardEntry text = textRecord(QStringLiteral("text"), 60);
    const QString orphan = QString(64, u'd') + QStringLiteral(".png");
    using Wrap = std::function<QJsonValue(const QJsonObject& record, const QString& imageName)>;
    struct Case {
        const char* name;
        bool holdsRecord;
        Wrap value;
    };
    const QList<Case> cases{
        {"a record in an array", true,
         [](const QJsonObject& record, const QString&) { return QJsonArray{record}; }},
        {"a record in arrays three deep", true,
         [](const QJsonObject& record, const QString&) {
             return QJsonArray{QJsonArray{QJsonArray{record}}};
         }},
        {"a record in an object", true,
         [](const QJsonObject& record, const QString&) {
             return QJsonObject{{QStringLiteral("record"), record}};
         }},
        {"a name deep in a value of another kind", false,
         [](const QJsonObject&, const QString& imageName) {
             const QJsonObject part{{QStringLiteral("image"), QJsonArray{QJsonValue(), imageName}}};
             return QJsonObject{{QStringLiteral("kind"), QStringLiteral("album")},
                                {QStringLiteral("parts"), QJsonArray{1, part}}};
         }},
        {"a name as a key", false,
         [](const QJsonObject&, const QString& imageName) {
             return QJsonObject{{QStringLiteral("sizes"), QJsonObject{{imageName, 72}}}};
         }},
        {"a name within a path", false,
         [](const QJsonObject&, const QString& imageName) {
             return QJsonArray{QStringLiteral("/home/someone/Clipboard/") + imageName};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        removeHistoryFiles();
        const ClipboardEntry image = storedImage('i', 70);
        ASSERT_TRUE(writeFile(imagePath(orphan), png('d')));
        ASSERT_TRUE(corvalo::testing::writeJSONArray(
            historyPath(), {text.toJson(), c.value(image.toJson(), *image.imageFilename)}));
        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE(start);
            const auto store = openStore();
            EXPECT_TRUE(ids(store->entries()).contains(text.id));
            if (c.holdsRecord) {
                EXPECT_TRUE(ids(store->entries()).contains(image.id) || keptAside(image.id));
            }
            EXPECT_EQ(imageFiles(), QStringList{*image.imageFilename});
        }
    }
}

// The records kept aside are one JSON array, written whole; one written by an earlier
// version (records one after another) is taken into it, unless it is not all whole records:
// the history file is then kept whole instead, and that file left as it was.
TEST_F(ClipboardStoreSalvageTest, TheRecordsKeptAsideAreOneDocument) {
    const QString keptPath = dataPath(QStringLiteral("clipboard.undecodable.json"));
    const auto undecodableRecord = [&](const QString& text) {
        QJsonObject record = textRecord(text).toJson();
        record[QStringLiteral("kind")] = QStringLiteral("sound");
        return record;
    };
    const QJsonObject earlier1 = undecodableRecord(QStringLiteral("earlier one"));
    const QJsonObject earlier2 = undecodableRecord(QStringLiteral("earlier two"));
    const QJsonObject now1 = undecodableRecord(QStringLiteral("now"));
    const ClipboardEntry kept = textRecord(QStringLiteral("kept"));
    const QByteArray earlierForm =
        QJsonDocument(earlier1).toJson() + "\n" + QJsonDocument(earlier2).toJson() + "\n";

    ASSERT_TRUE(writeFile(keptPath, earlierForm));
    ASSERT_TRUE(corvalo::testing::writeJSONArray(historyPath(), {kept.toJson(), now1}));
    {
        const auto store = openStore();
        EXPECT_EQ(store->keptUnreadableAt(), keptPath);
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(readFile(keptPath), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_EQ(document.array(), (QJsonArray{earlier1, earlier2, now1}));
    EXPECT_EQ(permissions(keptPath), 0600);

    // Half a record at its end, as a write cut short left it.
    const QByteArray cutShort = earlierForm + QJsonDocument(earlier1).toJson().left(30);
    ASSERT_TRUE(writeFile(keptPath, cutShort));
    ASSERT_TRUE(corvalo::testing::writeJSONArray(historyPath(), {kept.toJson(), now1}));
    const QByteArray history = readFile(historyPath());
    const auto store = openStore();
    ASSERT_TRUE(store->keptUnreadableAt());
    EXPECT_TRUE(QFileInfo(*store->keptUnreadableAt()).fileName().startsWith("clipboard.unreadable-"));
    EXPECT_EQ(readFile(*store->keptUnreadableAt()), history);
    EXPECT_EQ(readFile(keptPath), cutShort);
    EXPECT_EQ(ids(store->entries()), QList<QUuid>{kept.id});
}

// A history file the program may not replace (it is no regular file, or no copy can be
// made beside it) is shown as far as it reads, is left as it is, and says why.
TEST_F(ClipboardStoreSalvageTest, AFileThatCannotBeRewrittenIsShownAndSaysWhy) {
    ASSERT_TRUE(QDir().mkpath(historyPath()));
    {
        const auto store = openStore();
        EXPECT_FALSE(store->allowsMetadataPersistence());
        ASSERT_TRUE(store->notSavedBecause());
        EXPECT_EQ(*store->notSavedBecause(), historyPath() + QStringLiteral(": not a regular file"));
        EXPECT_TRUE(dataFiles(QStringLiteral("clipboard.unreadable-*")).isEmpty());
    }
    ASSERT_TRUE(QDir(historyPath()).removeRecursively());

    // A data folder so deep that no name longer than the file's fits in it.
    QString deep = QDir(home.path()).filePath(QStringLiteral("deep"));
    const QString tail = QStringLiteral("/org.corvalo.Corvalo/clipboard.json");
    while (deep.size() + tail.size() < 4070) {
        deep += QLatin1Char('/') + QString(std::min<qsizetype>(200, 4070 - deep.size() - tail.size()), u'f');
    }
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(deep));
    const QString deepHistory = deep + tail;
    const ClipboardEntry first = textRecord(QStringLiteral("first"), 60);
    const ClipboardEntry last = textRecord(QStringLiteral("last"), 90);
    const QByteArray damaged = inlineDocument({first.toJson(), last.toJson()}, 0, "x");
    ASSERT_TRUE(writeFile(deepHistory, damaged));
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        const auto store = openStore();
        EXPECT_EQ(ids(store->entries()), (QList<QUuid>{first.id, last.id}));
        EXPECT_FALSE(store->allowsMetadataPersistence());
        ASSERT_TRUE(store->notSavedBecause());
        EXPECT_TRUE(store->notSavedBecause()->endsWith(QStringLiteral(": File name too long")))
            << store->notSavedBecause()->toStdString();
        store->recordText(QStringLiteral("a copy in memory"));
        EXPECT_EQ(store->entries().size(), 3);
        EXPECT_EQ(readFile(deepHistory), damaged);
        EXPECT_EQ(QFileInfo(deepHistory).dir().entryList({QStringLiteral("clipboard*")}, QDir::Files),
                  QStringList{QStringLiteral("clipboard.json")});
    }
    qputenv("XDG_DATA_HOME", previous);
}

// A disk that takes no more bytes: the damaged file is kept once, and not again at every
// start while it cannot be rewritten.
TEST_F(ClipboardStoreSalvageTest, AFileKeptWholeIsNotKeptAgainWhileItCannotBeRewritten) {
    const ClipboardEntry first = textRecord(QStringLiteral("first"), 60);
    const ClipboardEntry last = textRecord(QStringLiteral("last"), 90);
    const QByteArray damaged = inlineDocument({first.toJson(), last.toJson()}, 0, "x");
    ASSERT_TRUE(writeFile(historyPath(), damaged));

    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit full = previous;
    full.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
    QStringList keptAt;
    QStringList failures;
    for (int start = 1; start <= 3; ++start) {
        const auto store = openStore();
        QObject::connect(store.get(), &ClipboardStore::saveFailed,
                         [&](const QString& reason) { failures.append(reason); });
        EXPECT_EQ(ids(store->entries()), (QList<QUuid>{first.id, last.id}));
        ASSERT_TRUE(store->keptUnreadableAt());
        keptAt.append(*store->keptUnreadableAt());
        waitForSaves();
    }
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(keptAt, QStringList(3, keptAt.first()));
    EXPECT_EQ(dataFiles(QStringLiteral("clipboard.unreadable-*")).size(), 1);
    EXPECT_EQ(readFile(historyPath()), damaged);
    EXPECT_EQ(readFile(keptAt.first()), damaged);
    ASSERT_EQ(failures.size(), 3) << "each start says its saves fail";
    EXPECT_TRUE(failures.first().contains(QStringLiteral("clipboard.json")))
        << failures.first().toStdString();
}

// Whatever size the file says for a record, it counts what its content measures: its text
// and representations, its file references, its image file. An image with nothing to
// measure by (its file gone, no name, or a name the program never writes) counts nothing
// for its content. So no stored size, however absurd, and wherever the record lies, costs
// another record, named or plain, or an image; only a record with neither a content to
// measure nor a size that can be read is kept aside.
TEST_F(ClipboardStoreSalvageTest, NoStoredSizeCostsAnotherRecordOrAnImage) {
    enum class Kind { text, image, files, imageWithoutFile, imageWithoutName, imageWithUnsafeName };
    const struct {
        const char* name;
        Kind kind;
    } kinds[] = {
        {"text", Kind::text},
        {"image", Kind::image},
        {"files", Kind::files},
        {"image without its file", Kind::imageWithoutFile},
        {"image without a file name", Kind::imageWithoutName},
        {"image with a file name outside the folder", Kind::imageWithUnsafeName},
    };
    const QString text = QStringLiteral("naïve ") + QString(1000, u'a');
    const QByteArray oddPNG = png('o', 1000);
    const QList<QUrl> fileURLs{QUrl::fromLocalFile(QStringLiteral("/tmp/a b.txt")),
                               QUrl::fromLocalFile(QStringLiteral("/tmp/dir/../c.txt"))};
    const auto contentOf = [&](Kind kind) -> qint64 {
        switch (kind) {
        case Kind::text:
            return text.toUtf8().size();
        case Kind::image:
            return oddPNG.size();
        case Kind::files:
            return QByteArray("/tmp/a b.txt").size() + 1 + QByteArray("/tmp/c.txt").size();
        default:
            return 0; // nothing on disk
        }
    };
    // The size as the file writes it; absent: no size at all.
    const struct {
        const char* name;
        std::optional<QByteArray> json;
        std::optional<qint64> value; // when it reads as a size
    } sizes[] = {
        {"2^62", "4611686018427387904", qint64{1} << 62},
        {"2^63-1", "9223372036854775807", std::numeric_limits<qint64>::max()},
        {"ten times the content", std::nullopt, std::nullopt}, // filled in per kind
        {"a little more than the content", std::nullopt, std::nullopt},
        {"zero", "0", 0},
        {"-1", "-1", std::nullopt},
        {"-2^62", "-4611686018427387904", std::nullopt},
        {"absent", std::nullopt, std::nullopt},
    };
    ASSERT_TRUE(writeFile(dataPath(QStringLiteral("outside.png")), png('x')));
    for (const auto& kind : kinds) {
        for (const auto& size : sizes) {
            for (const bool newest : {true, false}) {
                SCOPED_TRACE(std::string(kind.name) + ", " + size.name + (newest ? ", newest" : ", second"));
                removeHistoryFiles();
                QDir(imageFolder()).removeRecursively();
                QDir().mkpath(imageFolder());
                const qint64 content = contentOf(kind.kind);
                ClipboardEntry odd = textRecord(text, newest ? 50 : 65);
                if (kind.kind == Kind::files) {
                    odd.kind = ClipboardEntryKind::files;
                    odd.text = std::nullopt;
                    odd.fileURLs = fileURLs;
                } else if (kind.kind != Kind::text) {
                    odd = imageRecord(pngName(oddPNG), newest ? 50 : 65);
                    if (kind.kind == Kind::image) {
                        ASSERT_TRUE(writeFile(imagePath(pngName(oddPNG)), oddPNG));
                    } else if (kind.kind == Kind::imageWithoutName) {
                        odd.imageFilename = std::nullopt;
                    }
                }
                QByteArray sizeJSON;
                std::optional<qint64> sizeValue = size.value;
                if (std::string_view(size.name) == "ten times the content") {
                    sizeValue = 10 * std::max<qint64>(content, 100);
                    sizeJSON = QByteArray::number(*sizeValue);
                } else if (std::string_view(size.name) == "a little more than the content") {
                    sizeValue = content + 100;
                    sizeJSON = QByteArray::number(*sizeValue);
                } else if (size.json) {
                    sizeJSON = *size.json;
                }
                ClipboardEntry namedImage = storedImage('n', 80);
                namedImage.name = QStringLiteral("Keep");
                ClipboardEntry noted = textRecord(QStringLiteral("noted"), 90);
                noted.note = QStringLiteral("keep this");
                const QList<ClipboardEntry> others{textRecord(QStringLiteral("newest plain"), 60),
                                                   namedImage,
                                                   noted,
                                                   storedImage('p', 95),
                                                   textRecord(QStringLiteral("older one"), 100),
                                                   textRecord(QStringLiteral("older two"), 110)};
                QList<ClipboardEntry> records = others;
                records.insert(newest ? 0 : 1, odd);
                QByteArray document = "[\n";
                for (qsizetype index = 0; index < records.size(); ++index) {
                    QJsonObject json = records.at(index).toJson();
                    if (records.at(index).id == odd.id) {
                        json.remove(QStringLiteral("storageBytes"));
                        if (!sizeJSON.isEmpty()) {
                            json[QStringLiteral("storageBytes")] = QStringLiteral("ODD SIZE");
                        }
                        if (kind.kind == Kind::imageWithUnsafeName) {
                            json[QStringLiteral("imageFilename")] = QStringLiteral("../outside.png");
                        }
                    }
                    document += QJsonDocument(json).toJson(QJsonDocument::Indented).trimmed();
                    document += index + 1 < records.size() ? ",\n" : "\n]\n";
                }
                document.replace(R"("ODD SIZE")", sizeJSON);
                ASSERT_TRUE(writeFile(historyPath(), document));
                // Room for every record as its content counts, and a little more: not for
                // any size the odd record claims beyond it.
                qint64 actual = content;
                for (const ClipboardEntry& record : others) {
                    actual += *record.totalStorageBytes();
                }
                changeSettings([&](AppSettings& s) { s.storageBudgetBytes = actual + 512; });
                const bool measurable = content > 0;
                const bool keptAsideExpected = !measurable && !(sizeValue && *sizeValue >= 0);
                const QList<QUuid> live = keptAsideExpected ? ids(others) : ids(records);

                const auto store = openStore();
                EXPECT_EQ(ids(store->entries()), live);
                EXPECT_EQ(keptAside(odd.id), keptAsideExpected);
                ASSERT_TRUE(store->recordText(QStringLiteral("a new copy")));
                EXPECT_EQ(ids(store->entries()), QList<QUuid>{store->entries().first().id} + live);
                EXPECT_EQ(savedIDs(), ids(store->entries()));
                if (const qsizetype at = ids(store->entries()).indexOf(odd.id); at >= 0) {
                    EXPECT_EQ(store->entries().at(at).storageBytes, content);
                    EXPECT_EQ(readJSONArray(historyPath()).at(at)[QStringLiteral("storageBytes")].toInteger(),
                              content);
                }
                QStringList images{imageName('n'), imageName('p')};
                if (kind.kind == Kind::image) {
                    images.append(pngName(oddPNG));
                }
                images.sort();
                EXPECT_EQ(imageFiles(), images);
            }
        }
    }
    EXPECT_EQ(corvalo::testing::readFile(dataPath(QStringLiteral("outside.png"))), png('x'));
}

// A name that what is kept aside spells with a JSON escape ("\u0036" for "6") names its
// image all the same: deleting the image's record leaves the file, at once and at the next
// start, whether the name lies in the whole copy of a damaged file or in records kept aside
// that are themselves damaged.
TEST_F(ClipboardStoreSalvageTest, ANameSpeltWithAnEscapeInWhatIsKeptAsideKeepsItsImage) {
    for (const bool wholeCopy : {true, false}) {
        SCOPED_TRACE(wholeCopy ? "in the whole copy of a file cut short" : "in damaged records kept aside");
        removeHistoryFiles();
        QDir(imageFolder()).removeRecursively();
        const ClipboardEntry image = storedImage('e', 60);
        const ClipboardEntry text = textRecord(QStringLiteral("text"), 70);
        const QByteArray name = image.imageFilename->toUtf8();
        const QByteArray spelt = "\\u00" + QByteArray::number(uchar(name.at(0)), 16) + name.mid(1);
        if (wholeCopy) {
            QByteArray document = inlineDocument(
                {image.toJson(), text.toJson(), textRecord(QStringLiteral("cut short"), 80).toJson()});
            document.chop(document.size() - document.lastIndexOf("\"cut short\""));
            document.replace(name, spelt);
            ASSERT_TRUE(writeFile(historyPath(), document));
        } else {
            writeHistory({image, text});
            ASSERT_TRUE(
                writeFile(undecodablePath(), "[\n{\"kind\": \"video\", \"imageFilename\": \"" + spelt));
        }
        {
            const auto store = openStore();
            ASSERT_EQ(ids(store->entries()), (QList<QUuid>{image.id, text.id}));
            EXPECT_EQ(store->entries().first().imageFilename, image.imageFilename);
            store->deleteEntry(image);
            EXPECT_EQ(ids(store->entries()), QList<QUuid>{text.id});
            EXPECT_EQ(imageFiles(), QStringList{*image.imageFilename});
        }
        const auto reopened = openStore();
        EXPECT_EQ(imageFiles(), QStringList{*image.imageFilename});
    }
}

// What an earlier start kept aside names its images even when the history file itself is

// Without a history file, nothing says which images in the folder were named: the opening
// sweep leaves them.
TEST_F(ClipboardStoreSalvageTest, WithoutAHistoryFileTheImagesInTheFolderStay) {
    const QByteArray bytes = png('w');
    ASSERT_TRUE(writeFile(imagePath(pngName(bytes)), bytes));
    ASSERT_FALSE(QFileInfo::exists(historyPath()));

    const auto store = openStore();
    EXPECT_TRUE(store->entries().isEmpty());
    EXPECT_EQ(imageFiles(), QStringList{pngName(bytes)});
}
// gone: an image copied again, then deleted, leaves the file that copy names.
TEST_F(ClipboardStoreSalvageTest, WhatIsKeptAsideNamesItsImagesWithoutAHistoryFile) {
    const QByteArray bytes = png('k');
    ASSERT_TRUE(writeFile(imagePath(pngName(bytes)), bytes));
    const QString keptCopy = dataPath(QStringLiteral("clipboard.unreadable-2026-01-01-000000.json"));
    ASSERT_TRUE(
        writeFile(keptCopy, "[\n" + QJsonDocument(imageRecord(pngName(bytes)).toJson()).toJson() + ",\n{"));
    ASSERT_FALSE(QFileInfo::exists(historyPath()));

    const auto store = openStore();
    const auto copied = store->recordImage(bytes);
    ASSERT_TRUE(copied);
    store->deleteEntry(*copied);
    EXPECT_TRUE(store->entries().isEmpty());
    EXPECT_EQ(imageFiles(), QStringList{pngName(bytes)});
}

// No image goes while anything on disk names it: pruning the last live record of an image
// keeps the file when the records kept aside name it, or the whole copy kept of a damaged
// file; only when nothing names it does it go.
TEST_F(ClipboardStoreSalvageTest, PruningKeepsAnImageThatWhatIsKeptAsideNames) {
    enum class Aside { undecodableRecord, wholeCopy, unreadableCopy, nothing };
    const struct {
        const char* name;
        Aside aside;
    } cases[] = {
        {"named only by a record that cannot be decoded", Aside::undecodableRecord},
        {"named only by the whole copy of a file cut short", Aside::wholeCopy},
        {"while a copy kept of an earlier file cannot be read", Aside::unreadableCopy},
        {"named by nothing kept aside", Aside::nothing},
    };
    const QString unreadableCopy = dataPath(QStringLiteral("clipboard.unreadable-2026-01-01-000000.json"));
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        removeHistoryFiles();
        QDir(unreadableCopy).removeRecursively();
        if (testCase.aside == Aside::unreadableCopy) {
            ASSERT_TRUE(QDir().mkpath(unreadableCopy)); // never a file the program can read
        }
        QDir(imageFolder()).removeRecursively();
        changeSettings([](AppSettings& s) { s.clipboardLimit = 5; });
        const ClipboardEntry image = storedImage('x', 100);
        QJsonObject video = imageRecord(*image.imageFilename, 50).toJson();
        video[QStringLiteral("kind")] = QStringLiteral("video");
        QJsonArray records;
        if (testCase.aside == Aside::undecodableRecord) {
            records.append(video);
        }
        for (int index = 1; index <= 4; ++index) {
            records.append(textRecord(QStringLiteral("text %1").arg(index), 60 + index).toJson());
        }
        records.append(image.toJson());
        if (testCase.aside == Aside::wholeCopy) {
            records.append(textRecord(QStringLiteral("cut short"), 110).toJson());
        }
        QByteArray document = QJsonDocument(records).toJson(QJsonDocument::Indented);
        if (testCase.aside == Aside::wholeCopy) {
            document.chop(document.size() - document.lastIndexOf("\"cut short\""));
        }
        ASSERT_TRUE(writeFile(historyPath(), document));

        {
            const auto store = openStore();
            ASSERT_EQ(store->entries().size(), 5);
            EXPECT_EQ(store->entries().last().id, image.id);
            EXPECT_EQ(store->keptUnreadableAt().has_value(),
                      testCase.aside == Aside::undecodableRecord || testCase.aside == Aside::wholeCopy);
            EXPECT_EQ(store->keptAsideUnreadable().has_value(), testCase.aside == Aside::unreadableCopy);
            ASSERT_TRUE(store->recordText(QStringLiteral("a new copy")));
            EXPECT_FALSE(ids(store->entries()).contains(image.id));
            EXPECT_EQ(imageFiles().contains(*image.imageFilename), testCase.aside != Aside::nothing);
        }
        // Nor does the next start's sweep take it.
        const auto reopened = openStore();
        EXPECT_EQ(imageFiles().contains(*image.imageFilename), testCase.aside != Aside::nothing);
    }
    QDir(unreadableCopy).removeRecursively();
}

} // namespace
} // namespace corvalo

// The rules both histories follow for the records of their files, over many generated
// histories: random stored sizes (absurd, negative, missing, near the content), images
// without their files or without a name of the program's, and names kept aside (a file
// cut short and kept whole, records that do not decode, damaged records kept aside, names
// spelt with JSON escapes). Counted, not timed: records the histories drop although they
// fit the limits counted by their real content (and records they keep beyond them), and
// PNGs gone although a file on disk names them. Also timed: opening a long screenshot
// history.
#include "BenchmarkHome.h"
#include "Capture/ScreenshotStore.h"
#include "Clipboard/ClipboardContent.h"
#include "Clipboard/ClipboardStore.h"
#include "Clipboard/HistoryPruner.h"
#include "Models/ImageFileName.h"
#include "Models/JSONCoding.h"
#include "Persistence/AppPaths.h"
#include "Persistence/SettingsStore.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>

using namespace corvalo;

namespace {

QString dataPath(const QString& name) {
    return QDir(*AppPaths::root()).filePath(name);
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

void clearDataFolder() {
    QDir(*AppPaths::root()).removeRecursively();
    if (!AppPaths::root() || !QDir().mkpath(dataPath(QStringLiteral("Clipboard"))) ||
        !QDir().mkpath(dataPath(QStringLiteral("Screenshots")))) {
        std::abort();
    }
}

// One generated record: what the file says, and what the history must make of it.
struct Generated {
    QJsonObject json;
    QUuid id;
    QDateTime createdAt;
    qint64 realBytes = 0; // its total as its real content counts
    bool exempt = false;
    bool usable = true; // a record the history reads and keeps to its rules
};

// The odd sizes a damaged or hand-edited file may hold; absent: no size at all.
struct OddSize {
    QByteArray json;
    bool readable = false; // a whole number of zero or more
};

class HistoryGenerator {
public:
    explicit HistoryGenerator(quint32 seed) : m_random(seed) {}

    int below(int bound) { return int(m_random.bounded(bound)); }
    bool chance(int percent) { return below(100) < percent; }

    OddSize size(qint64 real) {
        if (chance(50)) {
            return {QByteArray::number(real), true};
        }
        switch (below(10)) {
        case 0:
            return {"4611686018427387904", true};
        case 1:
            return {"9223372036854775807", true};
        case 2:
            return {"-1", false};
        case 3:
            return {"-4611686018427387904", false};
        case 4:
            return {"0", true};
        case 5:
            return {{}, false};
        case 6:
            return {QByteArray::number(10 * real + 7), true};
        case 7:
            return {QByteArray::number(real + 1 + below(5000)), true};
        case 8:
            return {"12.5", false};
        default:
            return {QByteArray::number(qint64(m_random.bounded(quint64{1} << 40))), true};
        }
    }

    QString text(int index) {
        QString text = QStringLiteral("copy %1 %2 ").arg(m_serial++).arg(index);
        const int length = 1 + below(300);
        for (int unit = 0; unit < length; ++unit) {
            const int roll = below(20);
            text.append(roll == 0 ? QChar(0xE9) : roll == 1 ? QChar(0x20AC) : QChar(u'a' + below(26)));
        }
        if (chance(5)) {
            text.append(QString::fromUcs4(U"\U0001F600"));
        }
        return text;
    }

    QByteArray png() {
        return QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(40 + below(3000), char('a' + below(26))) +
               QByteArray::number(m_serial++);
    }

    // The name as a JSON text: as it is, or its first character spelt as an escape.
    QByteArray spelt(const QString& name) {
        const QByteArray bytes = name.toUtf8();
        if (chance(50)) {
            return bytes;
        }
        return "\\u00" + QByteArray::number(uchar(bytes.at(0)), 16) + bytes.mid(1);
    }

private:
    QRandomGenerator m_random;
    int m_serial = 0;
};

// Every image name the files of the data folder of one history hold at the end: those that
// are JSON read as JSON, every string at any depth; the others (a file kept whole, damaged
// records kept aside) are the generator's own bytes, whose names it knows.
QSet<QString> namesOnDisk(const QString& prefix, const QHash<QByteArray, QSet<QString>>& generatedFiles,
                          qint64& unknownFiles) {
    QSet<QString> names;
    const QStringList files = QDir(*AppPaths::root()).entryList({prefix + QStringLiteral("*")}, QDir::Files);
    for (const QString& file : files) {
        QFile read(dataPath(file));
        if (!read.open(QIODevice::ReadOnly)) {
            ++unknownFiles;
            continue;
        }
        const QByteArray bytes = read.readAll();
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
        if (error.error != QJsonParseError::NoError) {
            const auto known =
                generatedFiles.constFind(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1));
            if (known == generatedFiles.cend()) {
                ++unknownFiles;
            } else {
                names.unite(*known);
            }
            continue;
        }
        QList<QJsonValue> pending{document.isArray() ? QJsonValue(document.array())
                                                     : QJsonValue(document.object())};
        while (!pending.isEmpty()) {
            const QJsonValue value = pending.takeLast();
            if (value.isString()) {
                for (const QString& name : ImageFileName::namesIn(value.toString())) {
                    names.insert(name);
                }
            } else if (value.isArray()) {
                for (const QJsonValue& element : value.toArray()) {
                    pending.append(element);
                }
            } else if (value.isObject()) {
                const QJsonObject object = value.toObject();
                for (auto member = object.begin(); member != object.end(); ++member) {
                    for (const QString& name : ImageFileName::namesIn(member.key())) {
                        names.insert(name);
                    }
                    pending.append(member.value());
                }
            }
        }
    }
    return names;
}

struct Tally {
    qint64 histories = 0;
    qint64 droppedThatFit = 0;
    qint64 keptBeyondLimits = 0;
    qint64 namedPNGsDeleted = 0;
    qint64 unknownFiles = 0;
};

// What the limits keep of the usable records, counted by their real content.
template <typename MaxAge>
QSet<QUuid> keptByRealContent(const QList<Generated>& records, qint64 maxCount, MaxAge maxAge,
                              qint64 budget) {
    QList<Generated> usable;
    for (const Generated& record : records) {
        if (record.usable) {
            usable.append(record);
        }
    }
    const auto decision = HistoryPruner::retained(
        usable, QDateTime::currentDateTimeUtc(), maxCount, maxAge, budget,
        [](const Generated& record) { return record.createdAt.toMSecsSinceEpoch(); },
        [](const Generated& record) { return record.realBytes; },
        [](const Generated& record) { return record.exempt; });
    QSet<QUuid> kept;
    for (const Generated& record : decision.kept) {
        kept.insert(record.id);
    }
    return kept;
}

// Compares what the history lists with what the limits keep counted by real content, and
// answers the records those limits keep: what the history holds from then on.
template <typename Entries>
QList<Generated> compare(const QList<Generated>& records, const AppSettings& limits, qint64 maxCount,
                         double maxAge, const Entries& entries, Tally& tally) {
    const QSet<QUuid> expected = keptByRealContent(records, maxCount, maxAge, limits.storageBudgetBytes);
    QSet<QUuid> listed;
    for (const auto& entry : entries) {
        listed.insert(entry.id);
    }
    tally.droppedThatFit += (expected - listed).size();
    tally.keptBeyondLimits += (listed - expected).size();
    QList<Generated> kept;
    for (const Generated& record : records) {
        if (expected.contains(record.id)) {
            kept.append(record);
        }
    }
    return kept;
}

void countDeletedNamedPNGs(const QString& folder, const QStringList& before, const QString& prefix,
                           const QHash<QByteArray, QSet<QString>>& generatedFiles, Tally& tally) {
    const QSet<QString> named = namesOnDisk(prefix, generatedFiles, tally.unknownFiles);
    for (const QString& name : before) {
        if (!QFile::exists(QDir(dataPath(folder)).filePath(name)) && named.contains(name)) {
            ++tally.namedPNGsDeleted;
        }
    }
}

QByteArray hashOf(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

// A history file as the generator wrote it: the names each file it wrote holds, the
// records as the history must take them, and a budget around their real sizes.
struct WrittenHistory {
    QHash<QByteArray, QSet<QString>> files;
    QList<Generated> records;
    qint64 budget = 0;
};

// Writes the records (their sizes as markers "SIZE n") as the history file, with the
// undecodable record after them; cuts it short inside a record at times; spells image names
// with escapes at times; and writes damaged records kept aside by an earlier start at times.
WrittenHistory writeHistory(HistoryGenerator& generator, const QString& fileName, QList<Generated> records,
                            const QStringList& names, const std::optional<QJsonObject>& undecodable) {
    WrittenHistory written;
    QByteArray document = "[\n";
    QList<qsizetype> starts;
    for (const Generated& record : records) {
        starts.append(document.size());
        document += QJsonDocument(record.json).toJson(QJsonDocument::Indented).trimmed() + ",\n";
    }
    if (undecodable) {
        document += QJsonDocument(*undecodable).toJson(QJsonDocument::Indented).trimmed() + ",\n";
    }
    document.chop(2);
    document += "\n]\n";
    // Cut short inside one of its records: the records from there on are lost.
    if (records.size() > 1 && generator.chance(25)) {
        const qsizetype cut = 1 + generator.below(int(records.size() - 1));
        document.truncate(starts.at(cut) + 20);
        for (qsizetype index = cut; index < records.size(); ++index) {
            records[index].usable = false;
        }
    }
    // Kept whole, the file names every image whose name it still holds, escapes or not.
    QSet<QString> named;
    for (const QString& name : names) {
        if (document.contains(name.toUtf8())) {
            named.insert(name);
            document.replace(name.toUtf8(), generator.spelt(name));
        }
    }
    for (qsizetype at = document.indexOf("\"SIZE "); at >= 0; at = document.indexOf("\"SIZE ", at)) {
        const qsizetype end = document.indexOf('"', at + 6);
        if (end < 0) {
            break;
        }
        document.replace(at, end - at + 1, document.mid(at + 6, end - at - 6));
    }
    written.files.insert(hashOf(document), named);
    if (!writeBytes(dataPath(fileName), document)) {
        std::abort();
    }
    if (generator.chance(10)) {
        const QStringList asideNames = names.mid(0, 1 + generator.below(2));
        QByteArray aside = "[\n";
        for (const QString& name : asideNames) {
            aside += "{\"kind\": \"video\", \"imageFilename\": \"" + generator.spelt(name) + "\"},\n";
        }
        aside += "{\"kind\": "; // cut short
        written.files.insert(hashOf(aside), QSet<QString>(asideNames.cbegin(), asideNames.cend()));
        const QString asideName =
            QString(fileName).replace(QStringLiteral(".json"), QStringLiteral(".undecodable.json"));
        if (!writeBytes(dataPath(asideName), aside)) {
            std::abort();
        }
    }
    qint64 total = 0;
    for (const Generated& record : records) {
        total += record.usable ? record.realBytes : 0;
    }
    written.budget = std::max<qint64>(1, total * (30 + generator.below(120)) / 100);
    written.records = std::move(records);
    return written;
}

// What a generated record's content is: its real size, whether there is anything to measure
// it by, whether the history can decode it, and a file name the file gives in place of its own.
struct Content {
    qint64 bytes = 0;
    bool measurable = true;
    bool decodable = true;
    std::optional<QString> writtenName;
};

// 3 to 14 records, newest first, a minute or so apart; one in seven named. `makeContent`
// fills each record's content in and says what it is.
template <typename Entry, typename MakeContent>
QList<Generated> generateRecords(HistoryGenerator& generator, const MakeContent& makeContent) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<Generated> records;
    const int count = 3 + generator.below(12);
    for (int index = 0; index < count; ++index) {
        Generated record;
        record.id = QUuid::createUuid();
        record.createdAt = now.addSecs(-60 * (index + 1) - generator.below(30));
        Entry entry;
        entry.id = record.id;
        entry.createdAt = record.createdAt;
        const Content content = makeContent(index, entry);
        record.realBytes = content.bytes;
        if (generator.chance(15)) {
            entry.name = QStringLiteral("Name %1").arg(index);
            record.exempt = true;
            record.realBytes += entry.name->toUtf8().size();
        }
        const OddSize size = generator.size(content.bytes);
        record.json = entry.toJson();
        if (content.writtenName) {
            record.json.insert(QStringLiteral("imageFilename"), *content.writtenName);
        }
        record.json.remove(QStringLiteral("storageBytes"));
        if (!size.json.isEmpty()) {
            record.json.insert(QStringLiteral("storageBytes"),
                               QStringLiteral("SIZE ") + QString::fromLatin1(size.json));
        }
        record.usable = content.decodable && (content.measurable || size.readable);
        records.append(record);
    }
    return records;
}

void generateClipboardHistory(HistoryGenerator& generator, SettingsStore& settings, Tally& tally) {
    clearDataFolder();
    const QString folder = QStringLiteral("Clipboard");
    QStringList names;
    const QList<Generated> records =
        generateRecords<ClipboardEntry>(generator, [&](int index, ClipboardEntry& entry) {
            entry.contentHash = ClipboardContent::hash(entry.id.toByteArray());
            Content content;
            const int kind = generator.below(100);
            if (kind < 40) {
                const QString text = generator.text(index);
                entry.kind = ClipboardEntryKind::text;
                entry.text = text;
                content.bytes = text.toUtf8().size();
            } else if (kind < 65) {
                const QByteArray png = generator.png();
                entry.kind = ClipboardEntryKind::image;
                entry.imageFilename = ClipboardContent::hash(png) + QStringLiteral(".png");
                if (!writeBytes(QDir(dataPath(folder)).filePath(*entry.imageFilename), png)) {
                    std::abort();
                }
                names.append(*entry.imageFilename);
                content.bytes = png.size();
            } else if (kind < 85) {
                const int files = 1 + generator.below(3);
                for (int file = 0; file < files; ++file) {
                    const QString path = QStringLiteral("/tmp/folder %1/file-%2.txt").arg(index).arg(file);
                    entry.fileURLs.append(QUrl::fromLocalFile(path));
                    content.bytes += path.toUtf8().size() + (file > 0 ? 1 : 0);
                }
                entry.kind = ClipboardEntryKind::files;
            } else {
                // An image with nothing to measure by: its file gone, no name, or a name outside.
                entry.kind = ClipboardEntryKind::image;
                content.measurable = false;
                const int which = generator.below(3);
                if (which == 0) {
                    entry.imageFilename =
                        ClipboardContent::hash(entry.id.toByteArray() + "gone") + QStringLiteral(".png");
                } else if (which == 2) {
                    content.writtenName = QStringLiteral("../outside.png");
                }
            }
            return content;
        });
    // A record that does not decode, naming an image of its own.
    std::optional<QJsonObject> undecodable;
    if (generator.chance(20)) {
        const QByteArray png = generator.png();
        const QString name = ClipboardContent::hash(png) + QStringLiteral(".png");
        writeBytes(QDir(dataPath(folder)).filePath(name), png);
        undecodable = QJsonObject{{QStringLiteral("kind"), QStringLiteral("video")},
                                  {QStringLiteral("imageFilename"), name}};
        names.append(name);
    }
    WrittenHistory history =
        writeHistory(generator, QStringLiteral("clipboard.json"), records, names, undecodable);
    AppSettings limits = settings.settings();
    limits.clipboardLimit = 1 + generator.below(int(records.size()) + 2);
    limits.clipboardRetentionDays = 365;
    limits.storageBudgetBytes = history.budget;
    settings.setSettings(limits);
    const QStringList before = QDir(dataPath(folder)).entryList(QDir::Files);
    const double maxAge = 365.0 * 86400;

    ClipboardStore store(settings);
    store.waitForSaves();
    QList<Generated> held =
        compare(history.records, limits, limits.clipboardLimit, maxAge, store.entries(), tally);
    // A copy prunes again.
    const QString copy = QStringLiteral("a new copy %1").arg(tally.histories);
    if (const auto recorded = store.recordText(copy)) {
        Generated copied;
        copied.id = recorded->id;
        copied.createdAt = recorded->createdAt;
        copied.realBytes = copy.toUtf8().size();
        held.prepend(copied);
    }
    store.waitForSaves();
    compare(held, limits, limits.clipboardLimit, maxAge, store.entries(), tally);
    countDeletedNamedPNGs(folder, before, QStringLiteral("clipboard"), history.files, tally);
    ++tally.histories;
}

void generateScreenshotHistory(HistoryGenerator& generator, SettingsStore& settings, Tally& tally) {
    clearDataFolder();
    const QString folder = QStringLiteral("Screenshots");
    QStringList names;
    const QList<Generated> records =
        generateRecords<ScreenshotEntry>(generator, [&](int, ScreenshotEntry& entry) {
            entry.imageFilename = ScreenshotEntry::imageFilenameFor(entry.id);
            entry.pixelWidth = 4;
            entry.pixelHeight = 4;
            names.append(entry.imageFilename);
            Content content;
            const int kind = generator.below(100);
            if (kind < 75) {
                const QByteArray png = generator.png();
                if (!writeBytes(QDir(dataPath(folder)).filePath(entry.imageFilename), png)) {
                    std::abort();
                }
                content.bytes = png.size();
            } else {
                content.measurable = false;
                if (kind >= 90) {
                    content.decodable = false; // names no file of the program's
                    content.writtenName = QStringLiteral("../outside.png");
                }
            }
            return content;
        });
    std::optional<QJsonObject> undecodable;
    if (generator.chance(20)) {
        // A screenshot without an identifier: it does not decode, and names its PNG.
        const QString name = ScreenshotEntry::imageFilenameFor(QUuid::createUuid());
        writeBytes(QDir(dataPath(folder)).filePath(name), generator.png());
        undecodable = QJsonObject{{QStringLiteral("imageFilename"), name}};
        names.append(name);
    }
    WrittenHistory history =
        writeHistory(generator, QStringLiteral("screenshots.json"), records, names, undecodable);
    AppSettings limits = settings.settings();
    limits.screenshotLimit = 1 + generator.below(int(records.size()) + 2);
    limits.screenshotRetentionDays = 90;
    limits.storageBudgetBytes = history.budget;
    settings.setSettings(limits);
    const QStringList before = QDir(dataPath(folder)).entryList(QDir::Files);
    const double maxAge = 90.0 * 86400;

    ScreenshotStore store(settings);
    const QList<Generated> held =
        compare(history.records, limits, limits.screenshotLimit, maxAge, store.entries(), tally);
    // A lowered limit, as the settings window applies it.
    limits.screenshotLimit = std::max<qint64>(1, limits.screenshotLimit - 1 - generator.below(3));
    settings.setSettings(limits);
    store.prune(QDateTime::currentDateTimeUtc());
    compare(held, limits, limits.screenshotLimit, maxAge, store.entries(), tally);
    countDeletedNamedPNGs(folder, before, QStringLiteral("screenshots"), history.files, tally);
    ++tally.histories;
}

void report(benchmark::State& state, const Tally& tally) {
    state.counters["histories"] = double(tally.histories);
    state.counters["dropped that fit"] = double(tally.droppedThatFit);
    state.counters["kept beyond limits"] = double(tally.keptBeyondLimits);
    state.counters["named PNGs deleted"] = double(tally.namedPNGsDeleted);
    state.counters["unknown files"] = double(tally.unknownFiles);
}

} // namespace

namespace {

// `state.range(0)` histories from the seed: the same histories at every run.
void runGenerated(benchmark::State& state, quint32 seed,
                  void (*generate)(HistoryGenerator&, SettingsStore&, Tally&)) {
    SettingsStore settings;
    Tally tally;
    for (auto _ : state) {
        HistoryGenerator generator(seed);
        for (qint64 history = 0; history < state.range(0); ++history) {
            generate(generator, settings, tally);
        }
    }
    report(state, tally);
}

} // namespace

static void BM_GeneratedClipboardHistories(benchmark::State& state) {
    runGenerated(state, 0x70A, generateClipboardHistory);
}
BENCHMARK(BM_GeneratedClipboardHistories)->Arg(10'000)->Unit(benchmark::kSecond)->Iterations(1);

static void BM_GeneratedScreenshotHistories(benchmark::State& state) {
    runGenerated(state, 0x70B, generateScreenshotHistory);
}
BENCHMARK(BM_GeneratedScreenshotHistories)->Arg(10'000)->Unit(benchmark::kSecond)->Iterations(1);

namespace {

// A screenshot history of `count` records, every PNG there, and the settings that keep
// them all.
void prepareScreenshotHistory(SettingsStore& settings, qint64 count) {
    clearDataFolder();
    AppSettings limits = settings.settings();
    limits.screenshotLimit = count;
    limits.screenshotRetentionDays = 90;
    settings.setSettings(limits);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QJsonArray array;
    for (qint64 index = 0; index < count; ++index) {
        ScreenshotEntry entry;
        entry.id = QUuid::createUuid();
        entry.createdAt = now.addSecs(-index);
        entry.imageFilename = ScreenshotEntry::imageFilenameFor(entry.id);
        entry.pixelWidth = 1440;
        entry.pixelHeight = 900;
        const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(200, 's');
        entry.storageBytes = png.size();
        if (index % 20 == 0) {
            entry.recognizedText = QStringLiteral("Quarterly report, page %1").arg(index);
        }
        if (!writeBytes(QDir(dataPath(QStringLiteral("Screenshots"))).filePath(entry.imageFilename), png)) {
            std::abort();
        }
        array.append(entry.toJson());
    }
    if (!writeBytes(dataPath(QStringLiteral("screenshots.json")), QJsonDocument(array).toJson())) {
        std::abort();
    }
}

} // namespace

// Opening a long screenshot history at once on the main thread: read, every size
// settled, pruned and saved.
static void BM_OpenScreenshotHistory(benchmark::State& state) {
    SettingsStore settings;
    prepareScreenshotHistory(settings, state.range(0));
    for (auto _ : state) {
        ScreenshotStore store(settings);
        if (store.entries().size() != state.range(0)) {
            state.SkipWithError("the history did not hold every screenshot");
            break;
        }
    }
}
BENCHMARK(BM_OpenScreenshotHistory)->Arg(5'000)->Unit(benchmark::kMillisecond);

// What the program does at start: the history is read, measured, pruned and saved on a
// worker. The time measured is the longest the main thread is blocked: the constructor, or
// a turn of the event loop that lists the records read or installs the history; "until
// listed" is when every screenshot is listed, "until open" when the history is open.
static void BM_OpenScreenshotHistoryInBackground(benchmark::State& state) {
    SettingsStore settings;
    prepareScreenshotHistory(settings, state.range(0));
    double untilListed = 0;
    double untilOpen = 0;
    for (auto _ : state) {
        QElapsedTimer opening;
        opening.start();
        ScreenshotStore store(settings, HistoryOpening::inBackground);
        qint64 longestBlock = opening.nsecsElapsed();
        std::optional<qint64> listed;
        while (!store.isOpen()) {
            QElapsedTimer turn;
            turn.start();
            QCoreApplication::processEvents();
            longestBlock = std::max(longestBlock, turn.nsecsElapsed());
            if (!listed && store.entries().size() == state.range(0)) {
                listed = opening.nsecsElapsed();
            }
        }
        untilOpen += double(opening.nsecsElapsed()) / 1e6;
        untilListed += double(listed.value_or(opening.nsecsElapsed())) / 1e6;
        state.SetIterationTime(double(longestBlock) / 1e9);
        if (store.entries().size() != state.range(0)) {
            state.SkipWithError("the history did not hold every screenshot");
            break;
        }
    }
    state.counters["until open ms"] = untilOpen / double(state.iterations());
    state.counters["until listed ms"] = untilListed / double(state.iterations());
}
BENCHMARK(BM_OpenScreenshotHistoryInBackground)->Arg(5'000)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return corvalo::bench::runInTemporaryHome(argc, argv);
}

// Random damage to history files, and what reading one must keep: every record whose
// bytes the damage left alone is handed on, from its own bytes, and nothing inside such a
// record is handed on alone.
#include "DamagedHistory.h"

#include "FuzzCheck.h"
#include "FuzzInput.h"

#include "Models/ClipboardEntry.h"
#include "Persistence/FileBytes.h"
#include "Persistence/JSONArrayReader.h"
#include "Persistence/RecordListEncoder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <random>

namespace corvalo::fuzz {

namespace {

// Texts that look like structure, so that a lost quote turns them into brackets.
const char* const texts[] = {
    "plain text",
    "a {b} [c] \"d\", e: \\ f",
    "line\none\ttab",
    "]}],{[\"x\":",
    "caf\u00e9 \u4e2d\u6587 \U0001F600",
    "",
    "https://example.org/a?b=[1]&c={2}",
};

// A text's line breaks as a string holds them, and raw with lines like the records' between.
constexpr QByteArrayView escapedLineBreak = "line\\none";
constexpr QByteArrayView rawLineBreaks = "line\n    },\n    {\n    }\none";

// Each line's indentation of four spaces a level changed to `level`.
QByteArray reindented(const QByteArray& document, QByteArrayView level) {
    QByteArray text;
    for (const QByteArray& line : document.split('\n')) {
        qsizetype spaces = 0;
        while (spaces < line.size() && line.at(spaces) == ' ') {
            ++spaces;
        }
        text += level.toByteArray().repeated(spaces / 4) + line.mid(spaces / 4 * 4) + '\n';
    }
    return text.chopped(1);
}

QByteArray laidOut(const QList<ClipboardEntry>& entries, Layout layout) {
    const QByteArray written = RecordListEncoder<ClipboardEntry>::encode(entries);
    switch (layout) {
    case Layout::asWritten:
        break;
    case Layout::twoSpaces:
        return reindented(written, "  ");
    case Layout::tabs:
        return reindented(written, "\t");
    case Layout::crlf:
        return QByteArray(written).replace("\n", "\r\n");
    case Layout::concatenated: {
        const qsizetype half = entries.size() / 2;
        return RecordListEncoder<ClipboardEntry>::encode(entries.mid(0, half)) +
               reindented(RecordListEncoder<ClipboardEntry>::encode(entries.mid(half)), "  ");
    }
    case Layout::rawLineBreaks:
        return QByteArray(written).replace(escapedLineBreak.toByteArray(), rawLineBreaks.toByteArray());
    }
    return written;
}

QJsonObject record(int index, std::minstd_rand& random) {
    const auto pick = [&](int bound) { return int(random() % unsigned(bound)); };
    const auto text = [&] { return QString::fromUtf8(texts[pick(int(std::size(texts)))]); };
    const QString id = QStringLiteral("R%1").arg(index);
    QJsonObject object{{QStringLiteral("id"), id},
                       {QStringLiteral("text"), text()},
                       {QStringLiteral("storageBytes"), 100 + pick(100000)},
                       {QStringLiteral("pinned"), pick(4) == 0}};
    if (const int count = pick(4)) {
        QJsonArray barcodes;
        for (int inner = 0; inner < count; ++inner) {
            barcodes.append(QJsonObject{
                {QStringLiteral("payload"), QStringLiteral("%1.b%2 ").arg(id).arg(inner) + text()},
                {QStringLiteral("format"), QStringLiteral("QRCode")},
                {QStringLiteral("points"),
                 QJsonArray{QJsonArray{pick(500), pick(500)}, QJsonArray{pick(500), 7}}}});
        }
        object.insert(QStringLiteral("detectedBarcodes"), barcodes);
    }
    if (pick(2) == 0) {
        QJsonArray entities;
        for (int inner = 0, count = pick(3); inner < count; ++inner) {
            entities.append(
                QJsonObject{{QStringLiteral("kind"), QStringLiteral("url")},
                            {QStringLiteral("value"), QStringLiteral("%1.e%2").arg(id).arg(inner)},
                            {QStringLiteral("range"), QJsonArray{inner, inner + 5}}});
        }
        object.insert(QStringLiteral("semanticMetadata"), QJsonObject{{QStringLiteral("entities"), entities},
                                                                      {QStringLiteral("language"), "en"}});
    }
    if (pick(3) == 0) {
        QJsonArray files;
        for (int inner = 0, count = 1 + pick(3); inner < count; ++inner) {
            files.append(QJsonObject{
                {QStringLiteral("path"), QStringLiteral("/home/u/%1 [%2].png").arg(id).arg(inner)},
                {QStringLiteral("bytes"), pick(1 << 20)}});
        }
        object.insert(QStringLiteral("files"), files);
    }
    return object;
}

// A clipboard record as the program keeps it: most are plain texts, whose eight members
// every such record shares; the others carry barcodes, files, a name and note, or
// semantic metadata, whose objects nest inside the record.
ClipboardEntry clipboardRecord(int index, std::minstd_rand& random) {
    const auto pick = [&](int bound) { return int(random() % unsigned(bound)); };
    const auto text = [&] { return QString::fromUtf8(texts[pick(int(std::size(texts)))]); };
    ClipboardEntry entry;
    entry.id = QUuid::fromRfc4122(QByteArray::number(qulonglong(random())).leftJustified(16, 'x'));
    entry.kind = ClipboardEntryKind::text;
    entry.contentHash = QString::fromLatin1(QByteArray::number(index).toHex().leftJustified(64, '0'));
    entry.createdAt = QDateTime::fromSecsSinceEpoch(1700000000 - index * 60, QTimeZone::utc());
    entry.storageBytes = 10 + pick(100000);
    switch (pick(8)) {
    case 0: { // an image with its barcodes
        entry.kind = ClipboardEntryKind::image;
        entry.imageFilename = QStringLiteral("%1.png").arg(QString(entry.contentHash.toString()));
        QList<DetectedBarcode> barcodes;
        for (int inner = 0, count = 1 + pick(7); inner < count; ++inner) {
            barcodes.append(
                {QStringLiteral("R%1.b%2 ").arg(index).arg(inner) + text(), QStringLiteral("QR")});
        }
        entry.detectedBarcodes = barcodes;
        if (pick(2) == 0) {
            entry.recognizedText = text();
        }
        break;
    }
    case 1: { // files
        entry.kind = ClipboardEntryKind::files;
        QList<QUrl> urls;
        for (int inner = 0, count = 1 + pick(3); inner < count; ++inner) {
            urls.append(
                QUrl::fromLocalFile(QStringLiteral("/home/u/R%1 [%2] {x}.png").arg(index).arg(inner)));
        }
        entry.fileURLs = urls;
        break;
    }
    case 2: // a text the user named and noted
        entry.text = text();
        entry.name = QStringLiteral("R%1 ").arg(index) + text();
        entry.tags = QStringList{QStringLiteral("work"), text()};
        entry.note = text();
        break;
    case 3: { // a text with its semantic metadata
        entry.text = text();
        ClipboardSemanticMetadata metadata;
        metadata.analyzerIdentifier = QStringLiteral("analyzer");
        metadata.analyzedAt = entry.createdAt;
        metadata.canonicalCategoryIDs = {SemanticCategoryID::email};
        for (int inner = 0, count = 1 + pick(4); inner < count; ++inner) {
            metadata.extractedEntities.append({QStringLiteral("R%1.e%2").arg(index).arg(inner),
                                               SemanticCategoryID::email,
                                               QStringLiteral("a%1@b.org").arg(inner), text(), 0.5});
        }
        entry.semanticMetadata = metadata;
        entry.semanticStorageBytes = 100;
        break;
    }
    default: // a plain text: the eight members only
        entry.text = QStringLiteral("R%1 ").arg(index) + text();
        break;
    }
    return entry;
}

// Where each element of a well-formed JSON array starts and ends.
QList<DamagedHistory::Span> elementSpans(const QByteArray& document) {
    QList<DamagedHistory::Span> spans;
    int depth = 0;
    bool inString = false;
    for (qsizetype index = 0; index < document.size(); ++index) {
        const char c = document.at(index);
        if (inString) {
            if (c == '\\') {
                ++index;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth == 2) {
                spans.append({index, -1});
            }
        } else if (c == '}' || c == ']') {
            if (depth-- == 2) {
                spans.last().end = index + 1;
            }
        }
    }
    return spans;
}

// One change to the undamaged bytes: `removed` bytes at `position` give way to `inserted`.
struct Change {
    Damage damage;
    qsizetype position;
    qsizetype removed;
    QByteArray inserted;

    bool touches(const DamagedHistory::Span& span) const {
        if (removed > 0) {
            return position < span.end && position + removed > span.start;
        }
        return position > span.start && position < span.end;
    }
    // Whether it lies wholly before `position` (a change at a record's start is before it).
    bool isBefore(qsizetype at) const { return position + removed <= at; }
};

QByteArray insertedBrackets(FuzzInput& choices) {
    static const char* const shapes[] = {"[",
                                         "{",
                                         "]",
                                         "}",
                                         "[[[[[[[[[[,",
                                         "\"x\":[[[[[[[[[[,",
                                         "{{{{{{{{{{",
                                         "]]]]]]]]]]]]",
                                         "}}}}}}}}}}}}",
                                         "[{",
                                         "}]",
                                         ",[",
                                         "{\"a\":[{"};
    QByteArray brackets;
    for (int count = 1 + choices.below(2); count > 0; --count) {
        brackets += shapes[choices.below(int(std::size(shapes)))];
    }
    return brackets;
}

// The start of the line `position` is on.
qsizetype lineStartOf(const QByteArray& document, qsizetype position) {
    return document.lastIndexOf('\n', position - 1) + 1;
}

Change change(FuzzInput& choices, const QByteArray& document, const QList<DamagedHistory::Span>& records,
              std::size_t kinds) {
    const auto damage = Damage(choices.below(int(kinds)));
    const qsizetype size = document.size();
    const qsizetype position = choices.word() * size / 65536;
    // Mostly a few bytes, now and then a whole record or more.
    const qsizetype length = 1 + (choices.below(4) == 0 ? choices.below(600) : choices.below(24));
    const qsizetype within = std::min(length, size - position);
    // The record a position falls in (or the last one before it).
    const auto recordAt = [&](qsizetype at) {
        qsizetype index = 0;
        while (index + 1 < records.size() && records.at(index + 1).start <= at) {
            ++index;
        }
        return index;
    };
    switch (damage) {
    case Damage::deleted:
        return {damage, position, within, {}};
    case Damage::zeroed:
        return {damage, position, within, QByteArray(within, '\0')};
    case Damage::truncated:
        return {damage, position, size - position, {}};
    case Damage::duplicated: {
        const qsizetype from = choices.word() * size / 65536;
        return {damage, position, 0, document.mid(from, length)};
    }
    case Damage::bracketsInserted:
        return {damage, position, 0, insertedBrackets(choices)};
    case Damage::fragmentInserted: {
        static const char* const fragments[] = {"{\"a\": [{", "\"x\": [", "},{"};
        const QByteArray fragment = fragments[choices.below(int(std::size(fragments)))];
        return {damage, choices.below(2) == 0 ? position : lineStartOf(document, position), 0, fragment};
    }
    case Damage::deletedToARecordLine: {
        // To the first or last line of this record or of one of the next two (on one line,
        // to its first or last byte).
        const bool onLines = document.contains('\n');
        const auto lineOf = [&](qsizetype at) { return onLines ? lineStartOf(document, at) : at; };
        qsizetype end = size;
        for (qsizetype target = recordAt(position) + choices.below(3); target < records.size(); ++target) {
            const DamagedHistory::Span& record = records.at(target);
            const qsizetype first = lineOf(record.start);
            const qsizetype last = lineOf(record.end - 1);
            const qsizetype line = choices.below(2) == 0 && first > position ? first : last;
            if (line > position) {
                end = line;
                break;
            }
        }
        return {damage, position, end - position, {}};
    }
    case Damage::flipped:
        return {damage, std::min(position, size - 1), 1,
                QByteArray(1, char(document.at(std::min(position, size - 1)) ^ (1 << choices.below(8))))};
    case Damage::escapeBroken:
        return {damage, position, 0, "\\u0"};
    case Damage::tornRewrite: {
        // Cut inside a record, then the whole file again.
        const DamagedHistory::Span& record = records.at(recordAt(position));
        const qsizetype cut =
            record.start + 1 + choices.word() % std::max<qsizetype>(record.end - record.start - 1, 1);
        return {damage, cut, size - cut, document};
    }
    }
    return {damage, position, 0, {}};
}

// The compact JSON of every object nested in the value, at any depth.
void addNestedObjects(const QJsonValue& value, QSet<QByteArray>& nested) {
    QList<QJsonValue> pending{value};
    bool outermost = true;
    while (!pending.isEmpty()) {
        const QJsonValue next = pending.takeLast();
        if (next.isObject()) {
            const QJsonObject object = next.toObject();
            if (!outermost) {
                nested.insert(QJsonDocument(object).toJson(QJsonDocument::Compact));
            }
            for (const QJsonValue& member : object) {
                pending.append(member);
            }
        } else if (next.isArray()) {
            for (const QJsonValue& element : next.toArray()) {
                pending.append(element);
            }
        }
        outermost = false;
    }
}

} // namespace

const char* damageName(Damage damage) {
    switch (damage) {
    case Damage::deleted:
        return "a range deleted";
    case Damage::duplicated:
        return "a range duplicated";
    case Damage::zeroed:
        return "a range zeroed";
    case Damage::truncated:
        return "cut short";
    case Damage::bracketsInserted:
        return "brackets inserted";
    case Damage::fragmentInserted:
        return "JSON inserted";
    case Damage::deletedToARecordLine:
        return "cut to a record";
    case Damage::flipped:
        return "a bit flipped";
    case Damage::tornRewrite:
        return "a torn rewrite";
    case Damage::escapeBroken:
        return "a broken escape";
    }
    return "";
}

const char* layoutName(Layout layout) {
    switch (layout) {
    case Layout::asWritten:
        return "as written";
    case Layout::twoSpaces:
        return "two spaces";
    case Layout::tabs:
        return "tabs";
    case Layout::crlf:
        return "CR LF";
    case Layout::concatenated:
        return "two arrays";
    case Layout::rawLineBreaks:
        return "raw line breaks";
    }
    return "";
}

const char* writerName(Writer writer) {
    return writer == Writer::program ? "the program" : "the generator";
}

DamagedHistory damagedHistory(QByteArrayView bytes, Writer writer, std::size_t kinds, Layout layout) {
    FuzzInput choices(bytes);
    const bool oneLine = choices.byte() % 2 != 0 && writer == Writer::generator;
    const int count = 2 + choices.below(39);
    std::minstd_rand random(choices.word() + 1);
    DamagedHistory history;
    history.writer = writer;
    history.oneLine = oneLine;
    QJsonArray records;
    if (writer == Writer::program) {
        history.layout = layout;
        QList<ClipboardEntry> entries;
        for (int index = 0; index < count; ++index) {
            entries.append(clipboardRecord(index, random));
            records.append(entries.last().toJson());
        }
        history.undamaged = laidOut(entries, layout);
        if (layout != Layout::concatenated) {
            records = QJsonDocument::fromJson(history.undamaged).array();
        }
    } else {
        for (int index = 0; index < count; ++index) {
            records.append(record(index, random));
        }
        history.undamaged =
            QJsonDocument(records).toJson(oneLine ? QJsonDocument::Compact : QJsonDocument::Indented);
    }
    for (const QJsonValue& record : records) {
        history.records.insert(record.toObject().value(QStringLiteral("id")).toString(), record);
        addNestedObjects(record, history.nestedObjects);
    }
    const QList<DamagedHistory::Span> spans = elementSpans(history.undamaged);

    // Once or twice, never overlapping, applied from the end so that positions hold. A torn
    // rewrite comes alone.
    QList<Change> changes{change(choices, history.undamaged, spans, kinds)};
    if (choices.below(2) == 1 && changes.first().damage != Damage::tornRewrite) {
        const Change second = change(choices, history.undamaged, spans, kinds);
        const Change& first = changes.first();
        const qsizetype firstEnd = first.position + std::max<qsizetype>(first.removed, 1);
        const qsizetype secondEnd = second.position + std::max<qsizetype>(second.removed, 1);
        if (second.damage != Damage::tornRewrite &&
            (secondEnd <= first.position || second.position >= firstEnd)) {
            changes.append(second);
        }
    }
    std::sort(changes.begin(), changes.end(),
              [](const Change& a, const Change& b) { return a.position > b.position; });
    history.damaged = history.undamaged;
    for (const Change& applied : changes) {
        history.damaged.replace(applied.position, applied.removed, applied.inserted);
        history.damages.append(applied.damage);
    }
    history.firstDamageAt = changes.last().position;

    for (const DamagedHistory::Span& span : spans) {
        if (std::any_of(changes.begin(), changes.end(), [&](const Change& c) { return c.touches(span); })) {
            continue;
        }
        qsizetype shift = 0;
        for (const Change& before : changes) {
            if (before.isBefore(span.start)) {
                shift += before.inserted.size() - before.removed;
            }
        }
        history.intactRecords.append({span.start + shift, span.end + shift});
    }
    if (changes.first().damage == Damage::tornRewrite) {
        // The whole file written again after the cut: every record of it is whole.
        const qsizetype copyStart = history.damaged.size() - history.undamaged.size();
        for (const DamagedHistory::Span& span : spans) {
            history.intactRecords.append({copyStart + span.start, copyStart + span.end});
        }
    }
    return history;
}

DamagedHistory damagedHistoryOfAnyWriter(QByteArrayView bytes) {
    if (bytes.isEmpty()) {
        return damagedHistory(bytes);
    }
    const auto choice = uchar(bytes.front());
    return damagedHistory(bytes.sliced(1), choice % 2 == 0 ? Writer::generator : Writer::program,
                          allDamageKinds, Layout(choice / 2 % layouts));
}

DamageTally& DamageTally::operator+=(const DamageTally& other) {
    files += other.files;
    intactRecords += other.intactRecords;
    intactRecordsLost += other.intactRecordsLost;
    innerObjectsHandedOn += other.innerObjectsHandedOn;
    damagedInnerObjectsHandedOn += other.damagedInnerObjectsHandedOn;
    recordsHandedOn += other.recordsHandedOn;
    undamagedMisread += other.undamagedMisread;
    stillValid += other.stillValid;
    return *this;
}

HandedOn readWithTheProgramsReader(const QByteArray& document) {
    FileBytes bytes;
    require(bytes.resize(document.size()), "memory for the document");
    std::memcpy(bytes.data(), document.constData(), size_t(document.size()));
    HandedOn handed;
    const auto read = JSONArrayReader::read(bytes, [&](QJsonValue element, QByteArrayView json) {
        const QByteArrayView trimmed = json.trimmed();
        const qsizetype start = trimmed.data() - bytes.data();
        handed.spans.append({start, start + trimmed.size()});
        handed.values.append(element);
        return true;
    });
    handed.readWhole = read == JSONArrayReader::Outcome::read;
    return handed;
}

QSet<QString> recordsHandedOnWhole(const DamagedHistory& history, const HandedOn& handed) {
    QSet<QString> whole;
    for (const QJsonValue& value : handed.values) {
        const QString id = value.toObject().value(QStringLiteral("id")).toString();
        if (const auto record = history.records.constFind(id);
            record != history.records.cend() && *record == value) {
            whole.insert(id);
        }
    }
    return whole;
}

DamageTally readDamagedHistory(const DamagedHistory& history, const ArrayReader& reader) {
    DamageTally tally;
    tally.files = 1;
    tally.intactRecords = history.intactRecords.size();

    const HandedOn undamaged = reader(history.undamaged);
    QJsonArray undamagedElements;
    for (const QJsonValue& value : undamaged.values) {
        undamagedElements.append(value);
    }
    // Two arrays one after the other are no document QJsonDocument reads: every record of
    // both is read, and the reading is not whole.
    const bool concatenated = history.layout == Layout::concatenated;
    QJsonArray expected = QJsonDocument::fromJson(history.undamaged).array();
    if (concatenated) {
        for (const QJsonValue& record : history.records) {
            expected.append(record);
        }
    }
    if (undamaged.readWhole == concatenated || (!concatenated && undamagedElements != expected) ||
        (concatenated && undamagedElements.size() != expected.size())) {
        tally.undamagedMisread = 1;
    }

    const HandedOn handed = reader(history.damaged);
    QJsonParseError error{};
    QJsonDocument::fromJson(history.damaged, &error);
    if (error.error == QJsonParseError::NoError) {
        // Still valid JSON: it cannot be told from an undamaged file, and is read as
        // QJsonDocument reads it, whatever became of its records.
        tally.intactRecords = 0;
        tally.stillValid = 1;
        return tally;
    }
    tally.recordsHandedOn = recordsHandedOnWhole(history, handed).size();
    const bool looksCutShort = error.offset >= history.damaged.trimmed().size();
    QList<bool> insideIntact(handed.spans.size(), false);
    for (const DamagedHistory::Span& record : history.intactRecords) {
        if (looksCutShort && record.end > history.firstDamageAt) {
            --tally.intactRecords;
            continue;
        }
        bool found = false;
        for (qsizetype index = 0; index < handed.spans.size(); ++index) {
            const DamagedHistory::Span& element = handed.spans.at(index);
            if (element.start == record.start && element.end == record.end) {
                found = true;
            } else if (element.start >= record.start && element.end <= record.end) {
                ++tally.innerObjectsHandedOn;
                insideIntact[index] = true;
            }
        }
        if (!found) {
            ++tally.intactRecordsLost;
        }
    }
    for (qsizetype index = 0; index < handed.values.size(); ++index) {
        const QJsonValue& value = handed.values.at(index);
        if (!insideIntact.at(index) && value.isObject() &&
            history.nestedObjects.contains(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact))) {
            ++tally.damagedInnerObjectsHandedOn;
        }
    }
    return tally;
}

void damagedHistoryKeepsIntactRecords(QByteArrayView bytes) {
    const DamagedHistory history = damagedHistoryOfAnyWriter(bytes);
    const DamageTally tally = readDamagedHistory(history);
    require(tally.undamagedMisread == 0, "an undamaged history is read as QJsonDocument reads it");
    require(tally.intactRecordsLost == 0, "every record the damage did not touch is handed on");
    require(tally.innerObjectsHandedOn == 0, "no object inside an undamaged record is handed on alone");
    require(history.oneLine || tally.damagedInnerObjectsHandedOn == 0,
            "no object nested in a damaged record is handed on alone in the program's layout");
}

} // namespace corvalo::fuzz

// Random damage to history files, and what reading one must keep: every record whose
// bytes the damage left alone is handed on, from its own bytes, and nothing inside such a
// record is handed on alone.
#include "DamagedHistory.h"

#include "FuzzCheck.h"
#include "FuzzInput.h"

#include "Persistence/FileBytes.h"
#include "Persistence/JSONArrayReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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

Change change(FuzzInput& choices, const QByteArray& document) {
    const auto damage = Damage(choices.below(int(damageKinds)));
    const qsizetype size = document.size();
    const qsizetype position = choices.word() * size / 65536;
    // Mostly a few bytes, now and then a whole record or more.
    const qsizetype length = 1 + (choices.below(4) == 0 ? choices.below(600) : choices.below(24));
    const qsizetype within = std::min(length, size - position);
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
        break;
    }
    return {damage, position, 0, insertedBrackets(choices)};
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
    }
    return "";
}

DamagedHistory damagedHistory(QByteArrayView bytes) {
    FuzzInput choices(bytes);
    const bool oneLine = choices.byte() % 2 != 0;
    const int count = 2 + choices.below(39);
    std::minstd_rand random(choices.word() + 1);
    QJsonArray records;
    for (int index = 0; index < count; ++index) {
        records.append(record(index, random));
    }
    DamagedHistory history;
    history.oneLine = oneLine;
    history.undamaged =
        QJsonDocument(records).toJson(oneLine ? QJsonDocument::Compact : QJsonDocument::Indented);

    // Once or twice, never overlapping, applied from the end so that positions hold.
    QList<Change> changes{change(choices, history.undamaged)};
    if (choices.below(2) == 1) {
        const Change second = change(choices, history.undamaged);
        const Change& first = changes.first();
        const qsizetype firstEnd = first.position + std::max<qsizetype>(first.removed, 1);
        const qsizetype secondEnd = second.position + std::max<qsizetype>(second.removed, 1);
        if (secondEnd <= first.position || second.position >= firstEnd) {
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

    for (const DamagedHistory::Span& span : elementSpans(history.undamaged)) {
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
    return history;
}

DamageTally& DamageTally::operator+=(const DamageTally& other) {
    files += other.files;
    intactRecords += other.intactRecords;
    intactRecordsLost += other.intactRecordsLost;
    innerObjectsHandedOn += other.innerObjectsHandedOn;
    undamagedMisread += other.undamagedMisread;
    stillValid += other.stillValid;
    return *this;
}

namespace {

// Each element handed on, by where its bytes lie in the document.
QList<DamagedHistory::Span> readSpans(const QByteArray& document, QJsonArray* elements = nullptr,
                                      JSONArrayReader::Outcome* outcome = nullptr) {
    FileBytes bytes;
    require(bytes.resize(document.size()), "memory for the document");
    std::memcpy(bytes.data(), document.constData(), size_t(document.size()));
    QList<DamagedHistory::Span> spans;
    const auto read = JSONArrayReader::read(bytes, [&](QJsonValue element, QByteArrayView json) {
        const QByteArrayView trimmed = json.trimmed();
        const qsizetype start = trimmed.data() - bytes.data();
        spans.append({start, start + trimmed.size()});
        if (elements) {
            elements->append(element);
        }
        return true;
    });
    if (outcome) {
        *outcome = read;
    }
    return spans;
}

} // namespace

DamageTally readDamagedHistory(const DamagedHistory& history) {
    DamageTally tally;
    tally.files = 1;
    tally.intactRecords = history.intactRecords.size();

    QJsonArray elements;
    auto outcome = JSONArrayReader::Outcome::notJSON;
    readSpans(history.undamaged, &elements, &outcome);
    if (outcome != JSONArrayReader::Outcome::read ||
        elements != QJsonDocument::fromJson(history.undamaged).array()) {
        tally.undamagedMisread = 1;
    }

    const QList<DamagedHistory::Span> handed = readSpans(history.damaged);
    QJsonParseError error{};
    QJsonDocument::fromJson(history.damaged, &error);
    if (error.error == QJsonParseError::NoError) {
        // Still valid JSON: it cannot be told from an undamaged file, and is read as
        // QJsonDocument reads it, whatever became of its records.
        tally.intactRecords = 0;
        tally.stillValid = 1;
        return tally;
    }
    const bool looksCutShort =
        error.error != QJsonParseError::NoError && error.offset >= history.damaged.trimmed().size();
    for (const DamagedHistory::Span& record : history.intactRecords) {
        if (looksCutShort && record.end > history.firstDamageAt) {
            --tally.intactRecords;
            continue;
        }
        bool found = false;
        for (const DamagedHistory::Span& element : handed) {
            if (element.start == record.start && element.end == record.end) {
                found = true;
            } else if (element.start >= record.start && element.end <= record.end) {
                ++tally.innerObjectsHandedOn;
            }
        }
        if (!found) {
            ++tally.intactRecordsLost;
        }
    }
    return tally;
}

void damagedHistoryKeepsIntactRecords(QByteArrayView bytes) {
    const DamageTally tally = readDamagedHistory(damagedHistory(bytes));
    require(tally.undamagedMisread == 0, "an undamaged history is read as QJsonDocument reads it");
    require(tally.intactRecordsLost == 0, "every record the damage did not touch is handed on");
    require(tally.innerObjectsHandedOn == 0, "no object inside an undamaged record is handed on alone");
}

} // namespace corvalo::fuzz

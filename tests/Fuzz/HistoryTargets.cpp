// The history files (clipboard, screenshots, snippets) as the stores read them at start,
// whatever another version, a crash or a hand edit left in them: the reader never
// crashes, reads whatever QJsonDocument reads (the reader before it) to the same records,
// salvages what it can from a damaged file, and every record it takes is saved and read
// back as the same record. The input also makes a damaged file of its own: its pieces
// between record separators (0x1E) are elements where QJsonDocument reads them alone as
// objects, and stray bytes between elements where they are brackets, commas or words; in
// any layout, the reader must hand on exactly those elements, in order. Run with large
// inputs and a timeout, a step that grows faster than the file is a finding.
#include "FuzzCheck.h"
#include "FuzzTargets.h"

#include "Models/ClipboardEntry.h"
#include "Models/ScreenshotEntry.h"
#include "Models/SnippetEntry.h"
#include "Persistence/JSONArrayReader.h"
#include "Persistence/JSONFile.h"
#include "Persistence/RecordListEncoder.h"
#include "Persistence/RecordListFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QUuid>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>

namespace corvalo::fuzz {

namespace {

// A file of this process's own folder holding exactly the bytes.
QString fileHolding(const QString& name, QByteArrayView bytes) {
    static const QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("corvalo-fuzz-XXXXXX")));
    require(folder.isValid(), "a temporary folder for the history files");
    const QString path = folder.filePath(name);
    QFile file(path);
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the history file can be written");
    require(file.write(bytes.data(), bytes.size()) == bytes.size(), "the history file is written whole");
    return path;
}

template <typename Record> void readSaveAndReadAgain(const QString& name, QByteArrayView bytes) {
    const RecordListFile<Record> file(fileHolding(name, bytes));
    const auto read = file.read();

    // Whatever the reader before this one read, this one reads to the same records.
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes.toByteArray(), &parseError);
    if (parseError.error == QJsonParseError::NoError && document.isArray()) {
        require(read.inFull, "a file QJsonDocument reads as an array is read in full");
        // One record per id: the first.
        QList<Record> records;
        QSet<QUuid> ids;
        qsizetype undecodable = 0;
        for (const QJsonValue& element : document.array()) {
            auto record = Record::fromJson(element);
            if (record && !ids.contains(record->id)) {
                ids.insert(record->id);
                records.append(std::move(record).value());
            } else {
                ++undecodable;
            }
        }
        require(read.records == records, "the records are the first of each id QJsonDocument's elements decode to");
        require(read.undecodable.size() == undecodable, "every element that does not decode is kept aside");
    }
    if (read.inFull) {
        for (const QByteArray& json : read.undecodable) {
            const QJsonDocument kept = QJsonDocument::fromJson("[" + json + "]");
            require(kept.isArray() && kept.array().size() == 1, "an element kept aside is the JSON of one element");
            const auto record = Record::fromJson(kept.array().first());
            require(!record || std::any_of(read.records.cbegin(), read.records.cend(),
                                           [&](const Record& first) { return first.id == record->id; }),
                    "an element kept aside does not decode, or repeats the id of a record read");
        }
    }
    if (const auto strict = file.readStrict()) {
        require(read.inFull && read.undecodable.isEmpty() && read.records == *strict,
                "a file read whole gives the same records when read leniently");
    }

    // The program saves with the record encoder; its document is what JSONFile writes.
    const QByteArray saved = RecordListEncoder<Record>::encode(read.records);
    const auto written = JSONFile::encode(RecordListFile<Record>::encode(read.records));
    require(written && *written == saved, "the record encoder writes what JSONFile writes");
    const RecordListFile<Record> savedFile(fileHolding(name + QStringLiteral(".saved"), saved));
    const auto reread = savedFile.readStrict();
    require(bool(reread), "every record read is saved in a form that is read again");
    require(*reread == read.records, "a record saved and read again is the record that was read");
}

// Stray bytes the reader must step over whatever follows them: closing brackets, commas,
// and words that are no JSON value. (A NUL is found by strchr too.)
bool isStray(QByteArrayView piece) {
    return std::all_of(piece.begin(), piece.end(),
                       [](char c) { return std::strchr("}],/ \t\r\nxyzXYZ", c) != nullptr; });
}

void damagedFileKeepsEveryUndamagedElement(QByteArrayView bytes) {
    if (bytes.isEmpty()) {
        return;
    }
    // The layout: the separator between elements, with or without the opening bracket.
    static const char* const separators[] = {",", ",\n    ", ",\r\n\t", ",\n", ",  \t "};
    const auto layout = static_cast<unsigned char>(bytes.front());
    const QByteArray separator = separators[layout % std::size(separators)];
    const bool opened = (layout / std::size(separators)) % 4 != 0;
    QByteArray document = opened ? "[\n" : "\n";
    QJsonArray expected;
    bool first = true;
    for (const QByteArrayView piece : QByteArray(bytes.sliced(1).data(), bytes.size() - 1).split('\x1e')) {
        QJsonParseError error{};
        const QJsonDocument alone = QJsonDocument::fromJson(piece.toByteArray(), &error);
        const bool element = error.error == QJsonParseError::NoError && alone.isObject();
        if (!element && !isStray(piece)) {
            continue;
        }
        if (element) {
            expected.append(alone.object());
        }
        document += (first ? QByteArray() : separator) + piece.toByteArray();
        first = false;
    }
    document += "\n]\n";
    FileBytes file;
    require(file.resize(document.size()), "memory for the document");
    std::memcpy(file.data(), document.constData(), size_t(document.size()));
    QJsonArray read;
    JSONArrayReader::read(file, [&](QJsonValue element, QByteArrayView) {
        read.append(element);
        return true;
    });
    require(read == expected, "a damaged file keeps every undamaged element, in order, and nothing else");
}

} // namespace

void clipboardHistory(QByteArrayView bytes) {
    readSaveAndReadAgain<ClipboardEntry>(QStringLiteral("clipboard.json"), bytes);
    damagedFileKeepsEveryUndamagedElement(bytes);
}

void screenshotHistory(QByteArrayView bytes) {
    readSaveAndReadAgain<ScreenshotEntry>(QStringLiteral("screenshots.json"), bytes);
    damagedFileKeepsEveryUndamagedElement(bytes);
}

void snippetHistory(QByteArrayView bytes) {
    readSaveAndReadAgain<SnippetEntry>(QStringLiteral("snippets.json"), bytes);
    damagedFileKeepsEveryUndamagedElement(bytes);
}

} // namespace corvalo::fuzz

// The history files (clipboard, screenshots, snippets) as the stores read them at start,
// whatever another version, a crash or a hand edit left in them: the reader never
// crashes, reads whatever QJsonDocument reads (the reader before it) to the same records,
// salvages what it can from a damaged file, and every record it takes is saved and read
// back as the same record.
#include "FuzzCheck.h"
#include "FuzzTargets.h"

#include "Models/ClipboardEntry.h"
#include "Models/ScreenshotEntry.h"
#include "Models/SnippetEntry.h"
#include "Persistence/JSONFile.h"
#include "Persistence/RecordListEncoder.h"
#include "Persistence/RecordListFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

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
        QList<Record> records;
        qsizetype undecodable = 0;
        for (const QJsonValue& element : document.array()) {
            if (auto record = Record::fromJson(element)) {
                records.append(std::move(record).value());
            } else {
                ++undecodable;
            }
        }
        require(read.records == records, "the records are those QJsonDocument's elements decode to");
        require(read.undecodable.size() == undecodable, "every element that does not decode is kept aside");
    }
    if (read.inFull) {
        for (const QByteArray& json : read.undecodable) {
            const QJsonDocument kept = QJsonDocument::fromJson("[" + json + "]");
            require(kept.isArray() && kept.array().size() == 1 && !Record::fromJson(kept.array().first()),
                    "an element kept aside is the JSON of one element that does not decode");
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

} // namespace

void clipboardHistory(QByteArrayView bytes) {
    readSaveAndReadAgain<ClipboardEntry>(QStringLiteral("clipboard.json"), bytes);
}

void screenshotHistory(QByteArrayView bytes) {
    readSaveAndReadAgain<ScreenshotEntry>(QStringLiteral("screenshots.json"), bytes);
}

void snippetHistory(QByteArrayView bytes) {
    readSaveAndReadAgain<SnippetEntry>(QStringLiteral("snippets.json"), bytes);
}

} // namespace corvalo::fuzz

// The history files (clipboard, screenshots, snippets) as the stores read them at start,
// whatever another version, a crash or a hand edit left in them: the reader never
// crashes, and every record it accepts is saved and read back as the same record.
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
    const auto lossy = file.readLossy();
    const auto strict = file.readStrict();
    if (strict) {
        require(lossy && lossy->discarded == 0 && lossy->elements == *strict,
                "a file read whole gives the same records when read leniently");
    }
    if (!lossy) {
        return;
    }
    const QList<Record>& records = lossy->elements;
    // The program saves with the record encoder; its document is what JSONFile writes.
    const QByteArray saved = RecordListEncoder<Record>::encode(records);
    const auto written = JSONFile::encode(RecordListFile<Record>::encode(records));
    require(written && *written == saved, "the record encoder writes what JSONFile writes");
    const RecordListFile<Record> savedFile(fileHolding(name + QStringLiteral(".saved"), saved));
    const auto reread = savedFile.readStrict();
    require(bool(reread), "every record read is saved in a form that is read again");
    require(*reread == records, "a record saved and read again is the record that was read");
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

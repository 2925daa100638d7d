#include "Persistence/HistoryFileRecovery.h"

#include "Models/ImageFileName.h"
#include "Persistence/AtomicFile.h"
#include "Persistence/JSONArrayReader.h"
#include "Persistence/JSONFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace corvalo {

namespace {

// "clipboard" for "clipboard.json".
QString stem(const QString& fileName) {
    return fileName.endsWith(QStringLiteral(".json")) ? fileName.chopped(5) : fileName;
}

// Everything in the folder named as a whole copy of the file, whatever it is.
QStringList wholeCopies(const QString& path) {
    const QFileInfo file(path);
    return file.dir().entryList({stem(file.fileName()) + QStringLiteral(".unreadable-*.json")},
                                QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The records of an undecodable file: one JSON array, or, as earlier versions wrote it,
// records one after another. Absent when it cannot be read, or when anything in it is not
// a whole record (a record cut short by a failed write, say); empty when there is none.
struct KeptRecords {
    QList<QByteArray> json;
    QList<QJsonValue> values;
};
std::optional<KeptRecords> readKeptRecords(const QString& path) {
    const auto text = JSONFile(path).read();
    if (!text) {
        return text.error().kind == FileError::Kind::NoSuchFile ? std::optional(KeptRecords{}) : std::nullopt;
    }
    FileBytes bytes;
    if (!bytes.resize(text->size())) {
        return std::nullopt;
    }
    std::memcpy(bytes.data(), text->constData(), size_t(text->size()));
    KeptRecords kept;
    // Where each record lies in the text, to see that nothing but whitespace is between.
    qsizetype covered = 0;
    bool onlyRecords = true;
    const auto outcome = JSONArrayReader::read(bytes, [&](QJsonValue value, QByteArrayView json) {
        const qsizetype start = json.data() - bytes.data();
        for (qsizetype index = covered; index < start; ++index) {
            onlyRecords = onlyRecords && isWhitespace(text->at(index));
        }
        covered = start + json.size();
        kept.json.append(json.toByteArray());
        kept.values.append(std::move(value));
        return true;
    });
    if (outcome == JSONArrayReader::Outcome::read) {
        return kept;
    }
    for (qsizetype index = covered; index < text->size(); ++index) {
        onlyRecords = onlyRecords && isWhitespace(text->at(index));
    }
    const qsizetype first = text->indexOf(QByteArrayView("["));
    const bool startsAsArray =
        first >= 0 && std::all_of(text->cbegin(), text->cbegin() + first, isWhitespace);
    if (onlyRecords && !startsAsArray) {
        return kept;
    }
    return std::nullopt;
}

// Adds every image file name the value holds, at any depth. Without recursion: a value
// read from a damaged file may nest deep.
void addImageNames(const QJsonValue& value, QSet<QString>& names) {
    const auto addNamesIn = [&](const QString& text) {
        for (const QString& name : ImageFileName::namesIn(text)) {
            names.insert(name);
        }
    };
    QList<QJsonValue> pending{value};
    while (!pending.isEmpty()) {
        const QJsonValue next = pending.takeLast();
        if (next.isString()) {
            addNamesIn(next.toString());
        } else if (next.isArray()) {
            const QJsonArray array = next.toArray();
            for (const QJsonValue& element : array) {
                pending.append(element);
            }
        } else if (next.isObject()) {
            const QJsonObject object = next.toObject();
            for (auto member = object.begin(); member != object.end(); ++member) {
                addNamesIn(member.key());
                pending.append(member.value());
            }
        }
    }
}

// The text with every JSON escape decoded ("\u0064" is "d", "\/" is "/"), wherever it lies:
// the bytes of a damaged file cannot be told into strings and the rest with certainty, and
// decoding an escape outside a string can only find a name more. Other bytes stand for
// themselves (a name is ASCII); an escape that is not one stays as it is.
QString withEscapesDecoded(QByteArrayView bytes) {
    QString text;
    text.reserve(bytes.size());
    for (qsizetype index = 0; index < bytes.size(); ++index) {
        const char byte = bytes[index];
        if (byte != '\\' || index + 1 >= bytes.size()) {
            text.append(QChar(uchar(byte)));
            continue;
        }
        const char escaped = bytes[index + 1];
        if (escaped == 'u' && index + 5 < bytes.size()) {
            const QByteArrayView digits = bytes.sliced(index + 2, 4);
            bool isUnit = std::all_of(digits.begin(), digits.end(),
                                      [](char digit) { return std::isxdigit(uchar(digit)) != 0; });
            const ushort unit = isUnit ? digits.toUShort(&isUnit, 16) : 0;
            if (isUnit) {
                text.append(QChar(unit));
                index += 5;
                continue;
            }
        }
        static constexpr std::string_view escapes = "\"\\/bfnrt";
        static constexpr std::string_view decoded = "\"\\/\b\f\n\r\t";
        if (const size_t at = escapes.find(escaped); at != std::string_view::npos) {
            text.append(QChar(uchar(decoded[at])));
            ++index;
            continue;
        }
        text.append(QChar(uchar(byte)));
    }
    return text;
}

} // namespace

QString HistoryFileRecovery::unreadableCopyName(const QString& fileName, const QDateTime& now, int attempt) {
    QString name =
        stem(fileName) + QStringLiteral(".unreadable-") + now.toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    if (attempt > 1) {
        name += QLatin1Char('-') + QString::number(attempt);
    }
    return name + QStringLiteral(".json");
}

QString HistoryFileRecovery::undecodableRecordsName(const QString& fileName) {
    return stem(fileName) + QStringLiteral(".undecodable.json");
}

HistoryFileRecovery::Outcome HistoryFileRecovery::keep(const QString& path, bool readInFull, bool decodedAny,
                                                       const QList<QByteArray>& undecodable,
                                                       const QDateTime& now) {
    // What is not a regular file of the program's (a symbolic link, a FIFO, a device) is
    // someone else's: it is neither moved nor written for the whole run.
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode)) {
        return Outcome{false, std::nullopt, path + QStringLiteral(": not a regular file")};
    }
    const auto keptWhole = [&]() -> Outcome {
        const auto kept = keepWhole(path, now);
        if (!kept) {
            return Outcome{false, std::nullopt, kept.error().message};
        }
        return Outcome{true, *kept, std::nullopt};
    };
    // A file of which not one record could be used is more likely a file of another
    // version than a history: it is kept whole, as it is.
    if (!readInFull || (!decodedAny && !undecodable.isEmpty())) {
        return keptWhole();
    }
    if (undecodable.isEmpty()) {
        return {};
    }
    const QFileInfo file(path);
    const QString recordsPath = file.dir().filePath(undecodableRecordsName(file.fileName()));
    if (addRecords(recordsPath, undecodable)) {
        return Outcome{true, recordsPath, std::nullopt};
    }
    return keptWhole();
}

HistoryFileRecovery::KeptImageNames HistoryFileRecovery::imageNamesKeptAside(const QString& path) {
    KeptImageNames kept;
    const QFileInfo file(path);
    // A file that is not all whole records may hold a name anywhere: its bytes are searched.
    const auto addNamesInBytes = [&](const QString& keptPath) {
        const auto bytes = JSONFile::readDataFile(keptPath, JSONFile::maximumFileBytes);
        if (!bytes) {
            kept.readRecordByRecord = false;
            if (!kept.unreadable) {
                kept.unreadable = bytes.error().message;
            }
            return;
        }
        for (const QString& name : ImageFileName::namesIn(QString::fromLatin1(*bytes))) {
            kept.names.insert(name);
        }
        // A name may be spelt with escapes, as any JSON string may.
        if (bytes->contains('\\')) {
            for (const QString& name : ImageFileName::namesIn(withEscapesDecoded(*bytes))) {
                kept.names.insert(name);
            }
        }
    };
    for (const QString& name : wholeCopies(path)) {
        kept.readRecordByRecord = false;
        addNamesInBytes(file.dir().filePath(name));
    }
    const QString recordsPath = file.dir().filePath(undecodableRecordsName(file.fileName()));
    const auto records = readKeptRecords(recordsPath);
    if (!records) {
        kept.readRecordByRecord = false;
        addNamesInBytes(recordsPath);
        return kept;
    }
    for (const QJsonValue& record : records->values) {
        addImageNames(record, kept.names);
    }
    return kept;
}

std::optional<QString> HistoryFileRecovery::existingWholeCopy(const QString& path) {
    struct stat file {};
    if (::lstat(QFile::encodeName(path).constData(), &file) != 0) {
        return std::nullopt;
    }
    const QDir folder = QFileInfo(path).dir();
    for (const QString& name : wholeCopies(path)) {
        const QString copyPath = folder.filePath(name);
        struct stat copy {};
        if (::lstat(QFile::encodeName(copyPath).constData(), &copy) == 0 && S_ISREG(copy.st_mode) &&
            copy.st_dev == file.st_dev && copy.st_ino == file.st_ino) {
            return copyPath;
        }
    }
    return std::nullopt;
}

Expected<QString, FileError> HistoryFileRecovery::keepWhole(const QString& path, const QDateTime& now) {
    // The file kept at an earlier start and never written since (a full disk, say): it is
    // kept already, under that name.
    if (auto existing = existingWholeCopy(path)) {
        return *existing;
    }
    const QFileInfo file(path);
    for (int attempt = 1; attempt < 100; ++attempt) {
        const QString copyPath = file.dir().filePath(unreadableCopyName(file.fileName(), now, attempt));
        // A second name for the same bytes: nothing is copied, and the next save, which
        // replaces the file, leaves them under this name untouched.
        const auto linked = AtomicFile::link(path, copyPath);
        if (linked) {
            return copyPath;
        }
        if (linked.error().posixCode == EEXIST) {
            continue;
        }
        // A file system without hard links: the file itself moves aside.
        const auto moved = AtomicFile::moveToNewName(path, copyPath);
        if (moved) {
            return copyPath;
        }
        if (moved.error().posixCode != EEXIST) {
            // the folder refuses a new name
            return FileError::fromErrno(moved.error().posixCode, file.absolutePath());
        }
    }
    return FileError::fromErrno(EEXIST, file.absolutePath());
}

bool HistoryFileRecovery::addRecords(const QString& path, const QList<QByteArray>& records) {
    // The records kept before stay as they are, whichever form they were written in; a file
    // that is not all whole records is left alone (the caller keeps the history file whole).
    const auto kept = readKeptRecords(path);
    if (!kept) {
        return false;
    }
    QByteArray document = "[\n";
    const QList<QByteArray> all = kept->json + records;
    for (qsizetype index = 0; index < all.size(); ++index) {
        document += all.at(index);
        document += index + 1 < all.size() ? ",\n" : "\n";
    }
    document += "]\n";
    return AtomicFile::write(path, document).ok();
}

} // namespace corvalo

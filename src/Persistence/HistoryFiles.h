#pragma once

#include "Persistence/AppPaths.h"
#include "Persistence/ImageFolder.h"
#include "Persistence/RecordListFile.h"

#include <QDir>
#include <QString>

#include <optional>

namespace corvalo {

// The JSON file and the image folder of one history, both in the data folder.
template <typename Record> struct HistoryFiles {
    RecordListFile<Record> list;
    ImageFolder images;

    // Absent when the data folder or the image folder cannot be made. The leftover
    // pending files of an interrupted background save go before anything reads the list.
    static std::optional<HistoryFiles> open(const QString& listFileName, const QString& imageFolderName) {
        const auto root = AppPaths::root();
        if (!root) {
            return std::nullopt;
        }
        auto folder = ImageFolder::open(imageFolderName);
        if (!folder) {
            return std::nullopt;
        }
        HistoryFiles files{RecordListFile<Record>(QDir(*root).filePath(listFileName)), *std::move(folder)};
        files.list.discardPreparedSaves();
        return files;
    }
};

} // namespace corvalo

#pragma once

#include "Persistence/BackgroundWork.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>

namespace corvalo {

// Decodes an image file on a worker thread and hands the image (null when the file is
// missing or no image) to `done` on the owner's thread; never once the owner is gone.
inline void loadImageInBackground(QObject* owner, const QString& path, std::function<void(QImage)> done) {
    runInBackground(
        owner, [path] { return QImage(path); }, std::move(done));
}

} // namespace corvalo

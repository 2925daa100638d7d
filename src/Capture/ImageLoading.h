#pragma once

#include "Persistence/BackgroundWork.h"
#include "Persistence/BoundedImageReader.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>

namespace corvalo {

// Decodes an image file on a worker thread and hands the picture to `done` on the owner's
// thread; never once the owner is gone. A picture too large to work on is measured, not
// decoded (see BoundedImageReader).
inline void loadImageInBackground(QObject* owner, const QString& path,
                                  std::function<void(BoundedImage)> done) {
    runInBackground(
        owner, [path] { return BoundedImageReader::whole(path); }, std::move(done));
}

} // namespace corvalo

#pragma once

#include "UI/Library/LibraryImageCache.h"

#include <QSize>
#include <QString>
#include <QTest>

namespace corvalo::testing {

// Waits until the cache has answered for the file (at most five seconds).
inline LibraryImageCache::Lookup waitForImage(LibraryImageCache& cache, const QString& path,
                                              const QSize& size, LibraryImageCache::Fit fit) {
    LibraryImageCache::Lookup lookup = cache.image(path, size, fit);
    for (int round = 0; round < 500 && lookup.state == LibraryImageCache::State::loading; ++round) {
        QTest::qWait(10);
        lookup = cache.image(path, size, fit);
    }
    return lookup;
}

} // namespace corvalo::testing

#include "UI/Library/LibraryImageCache.h"

#include <QFutureWatcher>
#include <QtConcurrent>

#include <algorithm>

namespace corvalo {

namespace {

// Decoding is the slow part; two readers keep a screenful of thumbnails coming without
// taking the machine.
constexpr int loaderThreads = 2;

qsizetype costOf(const QImage& image) {
    return std::max<qsizetype>(1, image.sizeInBytes());
}

} // namespace

LibraryImageCache::LibraryImageCache(qsizetype budgetBytes, QObject* parent)
    : QObject(parent), m_images(budgetBytes) {
    m_pool.setMaxThreadCount(loaderThreads);
}

LibraryImageCache::~LibraryImageCache() {
    m_pool.clear();
    m_pool.waitForDone();
}

LibraryImageCache::Lookup LibraryImageCache::image(const QString& path, const QSize& pixelSize, Fit fit) {
    const Key key{path, pixelSize, fit};
    if (const QImage* cached = m_images.object(key)) {
        return {State::ready, *cached};
    }
    if (m_oversized && m_oversized->first == key) {
        return {State::ready, m_oversized->second};
    }
    if (m_unreadable.contains(key)) {
        return {State::unreadable, {}};
    }
    if (m_oversizedPictures.contains(key)) {
        return {State::oversized, {}};
    }
    if (!m_loading.contains(key) && !pixelSize.isEmpty()) {
        m_loading.insert(key);
        auto* watcher = new QFutureWatcher<BoundedImage>(this);
        connect(watcher, &QFutureWatcher<BoundedImage>::finished, this, [this, watcher, key] {
            const BoundedImage read = watcher->result();
            const QImage& loaded = read.image;
            watcher->deleteLater();
            m_loading.remove(key);
            if (read.isOversized()) {
                m_oversizedPictures.insert(key);
            } else if (loaded.isNull()) {
                m_unreadable.insert(key);
            } else if (!m_images.insert(key, new QImage(loaded), costOf(loaded))) {
                // Larger than the whole budget: kept on its own until the next such image.
                m_oversized = {key, loaded};
            }
            Q_EMIT imageLoaded(key.path);
        });
        watcher->setFuture(QtConcurrent::run(&m_pool, &LibraryImageCache::load, path, pixelSize, fit));
    }
    return {pixelSize.isEmpty() ? State::unreadable : State::loading, {}};
}

BoundedImage LibraryImageCache::load(const QString& path, const QSize& pixelSize, Fit fit) {
    return BoundedImageReader::reduced(
        path, pixelSize, fit == Fit::fill ? BoundedImageReader::Fit::cover : BoundedImageReader::Fit::inside);
}

} // namespace corvalo

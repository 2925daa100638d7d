#pragma once

#include "Persistence/BoundedImageReader.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <optional>
#include <utility>

namespace corvalo {

// Reduced copies of the library's images (a row's thumbnail, the detail pane's picture),
// read and scaled on worker threads so that neither scrolling nor moving the selection
// waits for a decoder. Copies are kept by file name and size until the cache's budget is
// spent; a file that cannot be read, or whose picture is too large to show (see
// BoundedImageReader), is remembered as such and not tried again.
// Main thread only; loading runs on the cache's own threads.
class LibraryImageCache : public QObject {
    Q_OBJECT

public:
    enum class Fit {
        fill, // covers the size, centred, the overflow cut off (thumbnails)
        fit,  // inside the size, never enlarged (the detail pane)
    };
    enum class State {
        loading,
        ready,
        unreadable,
        oversized, // a picture beyond the limits: shown as a placeholder, never decoded
    };
    struct Lookup {
        State state = State::loading;
        QImage image; // when ready
    };

    static constexpr qsizetype defaultBudgetBytes = 48 * 1024 * 1024;

    explicit LibraryImageCache(qsizetype budgetBytes = defaultBudgetBytes, QObject* parent = nullptr);
    // Waits for the loads under way (each one image), so that none outlives the cache.
    ~LibraryImageCache() override;

    // The copy of the file at that size, in device pixels; otherwise starts reading it
    // (once, however often it is asked for) and answers `loading`.
    Lookup image(const QString& path, const QSize& pixelSize, Fit fit);

    // The image reduced as a copy for that size would be.
    static BoundedImage load(const QString& path, const QSize& pixelSize, Fit fit);

Q_SIGNALS:
    // A copy of the file is ready, or the file turned out to be unreadable.
    void imageLoaded(const QString& path);

private:
    struct Key {
        QString path;
        QSize size;
        Fit fit;
        friend bool operator==(const Key&, const Key&) = default;
        friend size_t qHash(const Key& key, size_t seed = 0) {
            return qHashMulti(seed, key.path, key.size.width(), key.size.height(), int(key.fit));
        }
    };

    QThreadPool m_pool;
    QCache<Key, QImage> m_images;
    QSet<Key> m_unreadable;
    QSet<Key> m_oversizedPictures;
    QSet<Key> m_loading;
    std::optional<std::pair<Key, QImage>> m_oversized;
};

} // namespace corvalo

#include "Capture/ImageAnnotationRenderer.h"
#include "Capture/ImageLoading.h"
#include "Clipboard/ClipboardStore.h"
#include "UI/Capture/PinnedScreenshotPanel.h"
#include "UI/Details/DetailImageView.h"
#include "UI/Library/LibraryImageCache.h"

#include "Application/AppModelHarness.h"
#include "ImageCacheWaiting.h"
#include "support/ExtremeImages.h"

#include <QEventLoop>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace corvalo {
namespace {

using testing::greyPNG;
using testing::headerOnlyPNG;
using testing::waitForImage;

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What recognition and barcode reading are handed for the file.
std::optional<BoundedImage> recognitionInput(const QString& path) {
    QObject owner;
    std::optional<BoundedImage> loaded;
    QEventLoop loop;
    loadImageInBackground(&owner, path, [&](BoundedImage image) {
        loaded = std::move(image);
        loop.quit();
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    return loaded;
}

// A copied image of each shape, through every road an image takes: recorded, thumbnail,
// detail preview, editor, recognition input, copied back. The shapes beyond the limits
// show placeholders and keep their bytes; ordinary pictures are shown as before.
TEST(ExtremeImages, EveryRoadShowsAPlaceholderAndTheHistoryKeepsTheBytes) {
    const struct {
        const char* name;
        QByteArray bytes;
        QSize size;
        bool oversized;
    } cases[] = {
        {"a 300000 x 1 line", greyPNG({300000, 1}), {300000, 1}, true},
        {"a 1 x 300000 column", greyPNG({1, 300000}), {1, 300000}, true},
        {"a 60000 x 60000 page in a tiny file", headerOnlyPNG({60000, 60000}), {60000, 60000}, true},
        {"an ordinary picture", greyPNG({800, 600}), {800, 600}, false},
    };
    testing::AppModelHarness harness;
    ClipboardStore& store = harness.model->clipboardStore();
    LibraryImageCache cache;
    const QSize thumbnail(92, 84);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        harness.pasteboard.simulateCopy({{QString(pasteboardtype::png), c.bytes}});
        harness.model->clipboardController().poll();
        ASSERT_FALSE(store.entries().isEmpty());
        const ClipboardEntry entry = store.entries().first();
        ASSERT_EQ(entry.kind, ClipboardEntryKind::image);
        const QString path = store.imageURL(entry)->toLocalFile();
        const QByteArray kept = fileBytes(path);
        if (c.oversized) {
            EXPECT_EQ(kept, c.bytes) << "kept byte for byte";
        } else {
            EXPECT_EQ(QImage::fromData(kept).size(), c.size);
        }

        const LibraryImageCache::Lookup row =
            waitForImage(cache, path, thumbnail, LibraryImageCache::Fit::fill);
        const DetailImageView::Decoded detail = DetailImageView::decode(path, QSize(600, 400));
        const auto edited = ImageAnnotationRenderer::load(path);
        const std::optional<BoundedImage> recognized = recognitionInput(path);
        ASSERT_TRUE(recognized.has_value());
        if (c.oversized) {
            EXPECT_EQ(row.state, LibraryImageCache::State::oversized);
            EXPECT_TRUE(detail.oversized);
            EXPECT_TRUE(detail.image.isNull());
            EXPECT_EQ(detail.sourceSize, c.size);
            ASSERT_FALSE(edited.ok());
            EXPECT_EQ(edited.error(), ImageEditingError::fileReadTooLarge);
            EXPECT_TRUE(recognized->isOversized());
            EXPECT_TRUE(recognized->image.isNull());
        } else {
            EXPECT_EQ(row.state, LibraryImageCache::State::ready);
            EXPECT_EQ(row.image.size(), thumbnail);
            EXPECT_FALSE(detail.oversized);
            EXPECT_EQ(detail.image.size(), QSize(533, 400));
            ASSERT_TRUE(edited.ok());
            EXPECT_EQ(edited->size(), c.size);
            EXPECT_EQ(recognized->image.size(), c.size);
        }

        harness.copyFromAnotherApplication(QStringLiteral("something newer"));
        ASSERT_TRUE(harness.model->clipboardController().recopy(entry));
        EXPECT_EQ(harness.pasteboard.contents().value(QString(pasteboardtype::png)), kept)
            << "copied back byte for byte";
        EXPECT_EQ(store.entries().first().id, entry.id);
    }
}

TEST(ExtremeImages, APinOfAPictureTooLargeToShowIsAPlaceholderOfTheSmallestSize) {
    PinnedScreenshotPanel pin{QImage()};
    EXPECT_EQ(pin.size(), PinnedScreenshotPanel::minimumContentSize);
    EXPECT_FALSE(pin.grab().isNull());
}

} // namespace
} // namespace corvalo

#include "../Library/LibraryFixtures.h"
#include "support/TemporaryHome.h"

#include "UI/Details/ClipboardDetailView.h"
#include "UI/Details/DetailImageView.h"
#include "UI/Details/RecognizedTextBlockView.h"
#include "UI/Details/ScreenshotDetailView.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace corvalo;
using namespace corvalo::fixtures;

namespace {

// An image of the given size with a diagonal band, written as a PNG.
QString writeImage(const QString& folder, const QString& name, const QSize& size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 160));
    QPainter painter(&image);
    painter.setPen(QPen(Qt::white, size.width() / 50));
    painter.drawLine(0, 0, size.width(), size.height());
    painter.end();
    const QString path = QDir(folder).filePath(name);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

bool waitForImage(DetailImageView* view) {
    QSignalSpy changed(view, &DetailImageView::imageChanged);
    return view->hasImage() || changed.wait(20000);
}

TEST(DetailImageViewTest, DecodesAtTheShownSizeAndNeverEnlarges) {
    const corvalo::testing::TemporaryHome home;
    const QString large = writeImage(home.path(), QStringLiteral("large.png"), QSize(3000, 2000));
    const QString small = writeImage(home.path(), QStringLiteral("small.png"), QSize(50, 40));

    const DetailImageView::Decoded fitted = DetailImageView::decode(large, QSize(300, 300));
    EXPECT_EQ(fitted.sourceSize, QSize(3000, 2000));
    EXPECT_EQ(fitted.image.size(), QSize(300, 200));

    const DetailImageView::Decoded kept = DetailImageView::decode(small, QSize(300, 300));
    EXPECT_EQ(kept.image.size(), QSize(50, 40));

    const DetailImageView::Decoded missing =
        DetailImageView::decode(QDir(home.path()).filePath(QStringLiteral("none.png")), QSize(300, 300));
    EXPECT_TRUE(missing.image.isNull());
}

TEST(DetailImageViewTest, AHugeScreenshotIsScaledOffTheMainThread) {
    const corvalo::testing::TemporaryHome home;
    const QSize huge(8000, 5000); // the most pixels read
    const QString path = writeImage(home.path(), QStringLiteral("huge.png"), huge);

    ScreenshotTableFormatChoice choice;
    ScreenshotDetailView view(&choice);
    view.resize(520, 760);
    view.show();
    view.setPane(ScreenshotDetailPane::make(ScreenshotDetailInput{
        screenshot(1, QStringLiteral("text")), HistorySelectionMode::copy, {}, QUrl::fromLocalFile(path)}));

    // Nothing is decoded while the pane is being built: the image arrives later.
    DetailImageView* image = view.imageView();
    EXPECT_TRUE(image->isLoading());
    EXPECT_FALSE(image->hasImage());
    EXPECT_FALSE(view.shownSections().contains(DetailSection::image));

    ASSERT_TRUE(waitForImage(image));
    EXPECT_EQ(image->sourceSize(), huge);
    const qreal ratio = image->devicePixelRatioF();
    EXPECT_LE(image->image().width(), qCeil(520 * ratio));
    EXPECT_LE(image->image().height(), qCeil(DetailImage::heightWithRecognizedText * ratio));
    EXPECT_EQ(view.shownSections(),
              (QList<DetailSection>{DetailSection::header, DetailSection::image,
                                    DetailSection::recognizedText, DetailSection::actions}));
    // With recognised text the image leaves it room.
    EXPECT_LE(image->height(), int(DetailImage::heightWithRecognizedText));
}

TEST(DetailImageViewTest, AnUnreadableImageLeavesTheSectionOut) {
    const corvalo::testing::TemporaryHome home;
    const QString path = QDir(home.path()).filePath(QStringLiteral("broken.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an image");
    file.close();

    ScreenshotTableFormatChoice choice;
    ScreenshotDetailView screenshotView(&choice);
    screenshotView.resize(520, 700);
    screenshotView.setPane(ScreenshotDetailPane::make(
        ScreenshotDetailInput{screenshot(1), HistorySelectionMode::copy, {}, QUrl::fromLocalFile(path)}));
    QSignalSpy screenshotDone(screenshotView.imageView(), &DetailImageView::imageChanged);
    ASSERT_TRUE(screenshotDone.wait(10000));
    EXPECT_EQ(
        screenshotView.shownSections(),
        (QList<DetailSection>{DetailSection::header, DetailSection::recognizedText, DetailSection::actions}));

    ClipboardDetailView clipboardView;
    clipboardView.resize(520, 700);
    clipboardView.setPane(ClipboardDetailPane::make(ClipboardDetailInput{
        imageEntry(1), HistorySelectionMode::copy, {}, true, {}, QUrl::fromLocalFile(path)}));
    QSignalSpy clipboardDone(clipboardView.imageView(), &DetailImageView::imageChanged);
    ASSERT_TRUE(clipboardDone.wait(10000));
    EXPECT_FALSE(clipboardView.imageView()->isVisibleTo(&clipboardView));
    EXPECT_TRUE(clipboardView.recognizedText()->isVisibleTo(&clipboardView));
}

TEST(DetailImageViewTest, ACopiedImageFillsThePreviewAtItsShownSize) {
    const corvalo::testing::TemporaryHome home;
    const QString path = writeImage(home.path(), QStringLiteral("copied.png"), QSize(4000, 1000));

    ClipboardDetailView view;
    view.resize(600, 700);
    view.show();
    view.setPane(ClipboardDetailPane::make(ClipboardDetailInput{
        imageEntry(1), HistorySelectionMode::copy, {}, true, {}, QUrl::fromLocalFile(path)}));
    DetailImageView* image = view.imageView();
    EXPECT_FALSE(image->hasImage());
    ASSERT_TRUE(waitForImage(image));
    EXPECT_TRUE(image->isVisibleTo(&view));
    const qreal ratio = image->devicePixelRatioF();
    EXPECT_LE(image->image().width(), qCeil(600 * ratio));
    EXPECT_EQ(image->sourceSize(), QSize(4000, 1000));

    // The same file again is not read again; once it has been replaced, it is.
    view.setPane(view.pane());
    EXPECT_FALSE(image->isLoading());
    EXPECT_TRUE(image->hasImage());
    QFile::remove(path);
    writeImage(home.path(), QStringLiteral("copied.png"), QSize(900, 1200));
    QFile replaced(path);
    ASSERT_TRUE(replaced.open(QIODevice::ReadWrite));
    replaced.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    replaced.close();
    view.setPane(view.pane());
    EXPECT_TRUE(image->isLoading());
    QSignalSpy reloaded(image, &DetailImageView::imageChanged);
    ASSERT_TRUE(reloaded.wait(10000));
    EXPECT_EQ(image->sourceSize(), QSize(900, 1200));
}

} // namespace

#include "../Library/LibraryFixtures.h"
#include "support/TemporaryHome.h"

#include "UI/Details/ClipboardDetailView.h"
#include "UI/Details/DetailActionRowsView.h"
#include "UI/Details/DetailImageView.h"
#include "UI/Details/DetailPaneScrollArea.h"
#include "UI/Details/RecognizedTextBlockView.h"
#include "UI/Details/ScreenshotDetailView.h"
#include "UI/Library/ActionButton.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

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

// What is amiss in the pane's layout at this very moment, the event loop not turned: a
// button not shown yet, the pane narrower than its column or shorter than its sections
// need there, or two buttons over each other. Empty when nothing is.
std::string layoutFault(const DetailPaneScrollArea& column) {
    const DetailPaneView* pane = column.pane();
    if (pane->width() != column.viewport()->width()) {
        return "the pane is not as wide as its column";
    }
    if (pane->height() < pane->minimumHeightForWidth(pane->width())) {
        return "the pane is " + std::to_string(pane->height()) + " high, its sections need " +
               std::to_string(pane->minimumHeightForWidth(pane->width()));
    }
    QList<QRect> frames;
    for (const ActionButton* button : pane->findChildren<ActionButton*>()) {
        // A widget hidden on purpose, or one added to a shown parent that Qt is to show on
        // a later turn of the event loop, between the button and the pane.
        bool hiddenOnPurpose = false;
        bool waitingToBeShown = false;
        for (const QWidget* widget = button; widget != pane; widget = widget->parentWidget()) {
            hiddenOnPurpose |= widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
            waitingToBeShown |= widget->isHidden() && !widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
        }
        if (hiddenOnPurpose) {
            continue;
        }
        if (waitingToBeShown) {
            return button->label().title.toStdString() + " is not shown yet";
        }
        const QRect frame(button->mapTo(pane, QPoint(0, 0)), button->size());
        for (const QRect& other : std::as_const(frames)) {
            if (frame.intersects(other)) {
                return button->label().title.toStdString() + " lies over another button";
            }
        }
        frames.append(frame);
    }
    return {};
}

// In a column too short for its sections, a pane is sized for what it shows in the same
// turn of the event loop that shows it: a paint already due then would otherwise catch its
// sections squeezed over each other. An image read off the main thread, and new action
// rows and part chips for the item shown.
TEST(DetailPaneScrollAreaTest, APaneIsSizedForWhatItShowsBeforeItCanBePainted) {
    using Part = ClipboardEntryPart;
    const corvalo::testing::TemporaryHome home;
    const QUrl image =
        QUrl::fromLocalFile(writeImage(home.path(), QStringLiteral("shot.png"), QSize(1600, 1000)));
    const QString text = QStringLiteral("Invoice 2024-117 total 1,280.00 EUR, see https://example.org/bill");
    ScreenshotTableFormatChoice choice;
    using Show = std::function<void(DetailPaneView&, const QUrl&, HistorySelectionMode, const QList<Part>&)>;
    const struct {
        const char* name;
        std::function<DetailPaneView*()> make;
        Show show;
    } cases[] = {
        {"screenshot", [&choice] { return new ScreenshotDetailView(&choice); },
         [&text](DetailPaneView& view, const QUrl& url, HistorySelectionMode mode, const QList<Part>& parts) {
             static_cast<ScreenshotDetailView&>(view).setPane(
                 ScreenshotDetailPane::make(ScreenshotDetailInput{screenshot(1, text), mode, parts, url}));
         }},
        {"copied image", [] { return new ClipboardDetailView; },
         [&text](DetailPaneView& view, const QUrl& url, HistorySelectionMode mode, const QList<Part>& parts) {
             static_cast<ClipboardDetailView&>(view).setPane(ClipboardDetailPane::make(
                 ClipboardDetailInput{imageEntry(1, text), mode, {}, true, parts, url}));
         }},
    };
    const Part link{Part::Kind::url, QStringLiteral("https://example.org/bill")};
    const Part mail{Part::Kind::email, QStringLiteral("billing@example.org")};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DetailPaneView* pane = c.make();
        DetailPaneScrollArea column(pane);
        column.resize(360, 260);
        column.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&column));
        c.show(*pane, QUrl(), HistorySelectionMode::copy, {});
        EXPECT_EQ(layoutFault(column), "");

        std::vector<std::string> faultsOnArrival;
        DetailImageView* imageView = pane->findChild<DetailImageView*>();
        ASSERT_NE(imageView, nullptr);
        QObject::connect(imageView, &DetailImageView::imageChanged, &column,
                         [&] { faultsOnArrival.push_back(layoutFault(column)); });
        c.show(*pane, image, HistorySelectionMode::copy, {});
        ASSERT_FALSE(imageView->hasImage());
        const int needWithoutImage = pane->minimumHeightForWidth(pane->width());
        ASSERT_TRUE(QTest::qWaitFor([imageView] { return imageView->hasImage(); }, 20000));
        ASSERT_FALSE(faultsOnArrival.empty());
        EXPECT_EQ(faultsOnArrival.front(), "");
        EXPECT_TRUE(imageView->isVisibleTo(pane));
        // The image did take room the column did not have.
        EXPECT_GT(pane->minimumHeightForWidth(pane->width()),
                  std::max(needWithoutImage, column.viewport()->height()));

        // The parts arrive, then the other mode's actions with more parts: rows and chips
        // built anew while their sections are shown.
        c.show(*pane, image, HistorySelectionMode::copy, {link});
        EXPECT_EQ(layoutFault(column), "") << "parts";
        c.show(*pane, image, HistorySelectionMode::paste, {link, mail});
        EXPECT_EQ(layoutFault(column), "") << "paste mode and more parts";
    }
}

} // namespace

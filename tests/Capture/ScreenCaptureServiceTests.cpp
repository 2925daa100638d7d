// The capture service over screens whose pixels the test knows: the image and its PNG,
// the rectangle reported, the failures, and the capture log.
#include "Capture/FrozenScreens.h"
#include "Capture/ScreenCaptureService.h"
#include "support/PatternedScreens.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

using testing::patternedScreen;

// A 1512 × 982 point display at scale 2, and a 1920 × 1080 one at scale 1 to its right.
FrozenScreens twoDisplays() {
    return FrozenScreens({{{7, QRect(0, 0, 1512, 982), 2.0}, patternedScreen({3024, 1964})},
                          {{9, QRect(1512, 0, 1920, 1080), 1.0}, patternedScreen({1920, 1080})}});
}

ScreenCaptureService::Result captured(const QRectF& rect, ScreenGrabbing& screens) {
    QFuture<ScreenCaptureService::Result> future = ScreenCaptureService::capture(rect, screens);
    future.waitForFinished();
    return future.result();
}

// Collects the capture log's lines while it lives.
class CaptureLogLines {
public:
    CaptureLogLines() {
        s_lines.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("org.corvalo.Corvalo.capture.info=true"));
        m_previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& line) {
                if (QByteArray(context.category) == "org.corvalo.Corvalo.capture") {
                    s_lines.append(line);
                }
            });
    }
    ~CaptureLogLines() {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    const QStringList& lines() const { return s_lines; }

private:
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

TEST(ScreenCaptureService, CapturesThePartOnTheDisplayWithTheLargerOverlapAtItsScale) {
    FrozenScreens screens = twoDisplays();
    struct Case {
        const char* name;
        QRectF rect;
        QRect sourceRect;
        QImage expected;
        qreal scale;
    };
    const Case cases[] = {
        {"100 × 50 points at scale 2",
         {100, 50, 100, 50},
         {100, 50, 100, 50},
         screens.image(0).copy(200, 100, 200, 100),
         2.0},
        {"fractional edges at scale 2",
         {10.3, 20.6, 100.2, 50.2},
         {10, 20, 101, 51},
         screens.image(0).copy(20, 40, 202, 102),
         2.0},
        {"spanning both displays",
         {1400, 100, 400, 200},
         {1512, 100, 288, 200},
         screens.image(1).copy(0, 100, 288, 200),
         1.0},
    };
    for (const Case& c : cases) {
        const ScreenCaptureService::Result result = captured(c.rect, screens);
        ASSERT_TRUE(result.ok()) << c.name;
        EXPECT_EQ(result->sourceRect(), c.sourceRect) << c.name;
        // Recognition is told the resolution the pixels have.
        EXPECT_EQ(result->scale(), c.scale) << c.name;
        EXPECT_EQ(result->imageAtScale().devicePixelRatio(), c.scale) << c.name;
        EXPECT_EQ(result->image().convertToFormat(QImage::Format_RGB32), c.expected) << c.name;
        EXPECT_EQ(QImage::fromData(result->pngData(), "PNG").convertToFormat(QImage::Format_RGB32),
                  c.expected)
            << c.name;
    }
}

// One display whose grab gives the pixels it is given, whatever is asked for.
class OneDisplayGrab final : public ScreenGrabbing {
public:
    OneDisplayGrab(CaptureDisplay display, QImage pixels) : m_display(display), m_pixels(std::move(pixels)) {}
    QList<CaptureDisplay> displays() const override { return {m_display}; }
    QImage grab(qsizetype, const QRect&) override { return m_pixels; }

private:
    CaptureDisplay m_display;
    QImage m_pixels;
};

// 1024 × 600 pixels at scale 1.5, which Qt tells as 683 × 400 points, the size 1025 × 600
// pixels have too: the grab tells which it is.
TEST(ScreenCaptureService, AFrozenScreenKeepsThePixelsOfItsScaleAndCapturesThemUnscaled) {
    const CaptureDisplay display{1, QRect(0, 0, 683, 400), 1.5};
    const struct {
        const char* name;
        QSize grabbed;
        QSize frozen;
    } cases[] = {
        {"the display's own pixels", {1024, 600}, {1024, 600}},
        {"the other count of pixels of those points", {1025, 600}, {1025, 600}},
        {"a grab at another density, brought to the points at the scale", {683, 400}, {1025, 600}},
    };
    for (const auto& c : cases) {
        OneDisplayGrab live(display, patternedScreen(c.grabbed));
        const std::shared_ptr<FrozenScreens> frozen = FrozenScreens::take(live);
        EXPECT_EQ(frozen->image(0).size(), c.frozen) << c.name;
        EXPECT_EQ(frozen->displays().first().pixels, c.frozen) << c.name;
        const auto whole = captured(QRectF(0, 0, 683, 400), *frozen);
        ASSERT_TRUE(whole.ok()) << c.name;
        EXPECT_EQ(whole->image().size(), c.frozen) << c.name;
    }
    // Unscaled: the last point's pixels are the display's last.
    OneDisplayGrab live(display, patternedScreen({1024, 600}));
    const auto corner = captured(QRectF(600, 300, 83, 100), *FrozenScreens::take(live));
    ASSERT_TRUE(corner.ok());
    EXPECT_EQ(corner->image().convertToFormat(QImage::Format_RGB32),
              patternedScreen({1024, 600}).copy(900, 450, 124, 150));
}

TEST(ScreenCaptureService, FailsWithoutADisplayOrWithoutPixels) {
    FrozenScreens screens = twoDisplays();
    const auto offScreen = captured(QRectF(5000, 0, 100, 100), screens);
    ASSERT_FALSE(offScreen.ok());
    EXPECT_EQ(offScreen.error(), ScreenCaptureError::noDisplay);

    FrozenScreens unreadable({{{1, QRect(0, 0, 800, 600), 1.0}, QImage()}});
    const auto noPixels = captured(QRectF(10, 10, 100, 100), unreadable);
    ASSERT_FALSE(noPixels.ok());
    EXPECT_EQ(noPixels.error(), ScreenCaptureError::noImage);
}

TEST(ScreenCaptureService, LogsRectanglesAndSizesOnly) {
    FrozenScreens screens = twoDisplays();
    {
        CaptureLogLines log;
        ASSERT_TRUE(captured(QRectF(10.3, 20.6, 100.2, 50.2), screens).ok());
        EXPECT_EQ(
            log.lines(),
            (QStringList{QStringLiteral("displays: 7 (0.0, 0.0, 1512.0, 982.0) | 9 (1512.0, 0.0, 1920.0, "
                                        "1080.0); selection: (10.3, 20.6, 100.2, 50.2)"),
                         QStringLiteral("capturing display 7 local rect (10.0, 20.0, 101.0, 51.0) scale "
                                        "2.000000 output 202x102"),
                         QStringLiteral("captured 202x102")}));
    }
    {
        CaptureLogLines log;
        ASSERT_FALSE(captured(QRectF(-300, 0, 100, 100), screens).ok());
        ASSERT_EQ(log.lines().size(), 2);
        EXPECT_EQ(log.lines().last(),
                  QStringLiteral("capture failed for rect (-300.0, 0.0, 100.0, 100.0): noDisplay"));
    }
}

} // namespace
} // namespace corvalo

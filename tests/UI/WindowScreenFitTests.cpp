// Windows open wholly on their screen: the fitting rule on screens of given sizes and
// scales, the fit applied to windows as they are shown, and the rows that scroll where a
// window is smaller than usual.
#include "UI/WindowScreenFit.h"

#include "UI/ScrollingContent.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMoveEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace corvalo {
namespace {

// A window manager that tells the frames it draws, or tells nothing.
class FixedFrameExtents final : public WindowFrameExtents {
public:
    explicit FixedFrameExtents(std::optional<QMargins> extents) : m_extents(extents) {}
    std::optional<QMargins> nativeExtents() const override { return m_extents; }

private:
    std::optional<QMargins> m_extents;
};

// A window manager that tells where a window landed (the same place until told another)
// and notes where the program asked for it since.
class LandingRecorder final : public WindowFrameExtents {
public:
    std::optional<QMargins> nativeExtents() const override { return QMargins(); }
    std::optional<Landing> landing(quint64) const override { return landed; }
    void moveWindowTo(quint64, const QPoint& place) override { asked.append(place); }

    std::optional<Landing> landed;
    QList<QPoint> asked;
};

// A screen's available area in the program's coordinates: its pixels divided by its scale.
QRect logicalArea(const QPoint& origin, const QSize& pixels, qreal scale, int topPanel = 0) {
    return QRect(origin, (QSizeF(pixels) / scale).toSize()).adjusted(0, topPanel, 0, 0);
}

QRect centredOn(const QRect& area, const QSize& size) {
    return QRect(area.center() + QPoint(1, 1) - QPoint(size.width() / 2, size.height() / 2), size);
}

TEST(WindowScreenFit, AWindowLargerThanAScaleTwoScreenIsMovedAndShrunkOntoIt) {
    const QRect big = logicalArea({0, 0}, {1600, 1000}, 2);         // 800 × 500
    const QRect small = logicalArea({1600, 0}, {1280, 800}, 2, 12); // 640 × 388, below a panel
    const QRect plain = logicalArea({0, 0}, {1920, 1080}, 1);
    const QMargins titled(4, 26, 4, 4);
    const QSize any(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const struct {
        const char* what;
        QRect frame;
        QMargins decorations;
        QSize minimum;
        QSize maximum;
        QRect available;
        QRect expected;
    } cases[] = {
        {"the library centred on 1600 × 1000 at scale 2 shrinks to the screen",
         centredOn(big, {920, 600}),
         {},
         {760, 480},
         any,
         big,
         QRect(0, 0, 800, 500)},
        {"a resizable window shrinks no further than its minimum, its corner on the screen",
         centredOn(small, {920, 600}),
         {},
         {760, 480},
         any,
         small,
         QRect(1600, 12, 760, 480)},
        {"a fixed-size titled window keeps its title bar on a smaller screen",
         centredOn(small, {708, 530}),
         titled,
         {700, 500},
         {700, 500},
         small,
         QRect(1600, 12, 708, 530)},
        {"a titled resizable window shrinks with its decorations counted",
         centredOn(big, {868, 640}),
         titled,
         {400, 300},
         any,
         big,
         QRect(0, 0, 800, 500)},
        {"a window off the right edge comes back whole",
         QRect(1700, 400, 400, 300),
         {},
         {200, 100},
         any,
         plain,
         QRect(1520, 400, 400, 300)},
        {"one above the top comes down",
         QRect(300, -80, 400, 300),
         titled,
         {},
         any,
         plain,
         QRect(300, 0, 400, 300)},
        {"a window that fits stays as it is",
         QRect(100, 100, 500, 400),
         titled,
         {},
         any,
         plain,
         QRect(100, 100, 500, 400)},
        {"no screen: nothing to fit into",
         QRect(-50, -50, 500, 400),
         {},
         {},
         any,
         QRect(),
         QRect(-50, -50, 500, 400)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect fitted =
            WindowScreenFit::fittedFrame(c.frame, c.decorations, c.minimum, c.maximum, c.available);
        EXPECT_EQ(fitted, c.expected);
        if (!c.available.isEmpty()) {
            EXPECT_TRUE(c.available.contains(fitted.topLeft())) << "the title bar is on the screen";
        }
    }
}

TEST(WindowScreenFit, AWindowWhoseContentScrollsGivesUpItsLimitsOnlyOnAScreenTooSmallForThem) {
    using Limits = WindowScreenFit::SizeLimits;
    const QSize any(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QRect big = logicalArea({0, 0}, {1600, 1000}, 2);
    const QRect small = logicalArea({0, 0}, {1280, 800}, 2, 12);
    const QMargins titled(4, 26, 4, 4);
    const struct {
        const char* what;
        Limits usual;
        QMargins decorations;
        QRect available;
        Limits expected;
    } cases[] = {
        {"the library's minimum on 640 × 388", {{760, 480}, any}, {}, small, {{640, 388}, any}},
        {"the library's minimum fits 800 × 500", {{760, 480}, any}, {}, big, {{760, 480}, any}},
        {"the fixed-size settings window loses the title bar's height on 800 × 500",
         {{700, 500}, {700, 500}},
         titled,
         big,
         {{700, 470}, {700, 470}}},
        {"and both sides on 640 × 388", {{700, 500}, {700, 500}}, titled, small, {{632, 358}, {632, 358}}},
        {"an ordinary screen keeps the usual limits",
         {{700, 500}, {700, 500}},
         titled,
         logicalArea({0, 0}, {1920, 1080}, 1),
         {{700, 500}, {700, 500}}},
        {"a maximum of its own stays", {{300, 200}, {900, 700}}, {}, small, {{300, 200}, {900, 700}}},
        {"no screen: the usual limits", {{760, 480}, any}, {}, QRect(), {{760, 480}, any}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WindowScreenFit::limitsOn(c.usual, c.decorations, c.available), c.expected);
    }

    // At 1.5 the window manager is told a resize step of 2 pixels: a room that limits the
    // window is an even number of pixels, or a manager that keeps to the step (metacity)
    // rounds the window up past the screen's edge. 1024 × 600 pixels, a 37-pixel title bar.
    const QRect atOneAndAHalf(0, 0, 682, 399);
    const QMargins titleBar(0, 25, 0, 0);
    const struct {
        const char* what;
        Limits usual;
        qreal scale;
        Limits expected;
    } steps[] = {
        {"the fixed-size settings window at 1.5: 1022 × 560 pixels, not 1023 × 561",
         {{700, 500}, {700, 500}},
         1.5,
         {{681, 373}, {681, 373}}},
        {"limits the room leaves alone stay at 1.5", {{300, 200}, {300, 200}}, 1.5, {{300, 200}, {300, 200}}},
        {"at 2 every point is whole steps", {{700, 500}, {700, 500}}, 2, {{682, 374}, {682, 374}}},
        {"at 1.25 the step is one pixel", {{700, 500}, {700, 500}}, 1.25, {{682, 374}, {682, 374}}},
    };
    for (const auto& c : steps) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WindowScreenFit::limitsOn(c.usual, titleBar, atOneAndAHalf, c.scale), c.expected);
    }

    // Shown on a small screen and then on a large one, the window takes each one's limits.
    QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    WindowScreenFit::setUsualSizeLimits(&window, QSize(700, 500), QSize(700, 500));
    EXPECT_EQ(window.size(), QSize(700, 500));
    window.show();
    WindowScreenFit::fitInto(&window, small);
    EXPECT_EQ(window.geometry(), small);
    WindowScreenFit::fitInto(&window, logicalArea({0, 0}, {1920, 1080}, 1));
    EXPECT_EQ(window.size(), QSize(700, 500));
    EXPECT_EQ(window.maximumSize(), QSize(700, 500));
}

// A row of controls keeps its height and scrolls sideways when it is too narrow for them.
TEST(WindowScreenFit, ARowTooNarrowForItsControlsScrollsAndGrowsByItsBar) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* row = new QWidget;
    auto* buttons = new QHBoxLayout(row);
    for (int index = 0; index < 6; ++index) {
        buttons->addWidget(new QPushButton(QStringLiteral("Button %1").arg(index)));
    }
    auto* strip = new HorizontalScrollStrip(row);
    column->addWidget(strip);
    column->addStretch(1);
    const int rowHeight = row->minimumSizeHint().height();
    const int rowWidth = row->minimumSizeHint().width();

    window.resize(rowWidth + 100, 300);
    window.show();
    QApplication::processEvents();
    EXPECT_FALSE(strip->scrolls());
    EXPECT_FALSE(strip->horizontalScrollBar()->isVisible());
    EXPECT_EQ(strip->height(), row->sizeHint().height()) << "as the row alone";

    window.resize(rowWidth / 2, 300);
    for (int pass = 0; pass < 3; ++pass) {
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
    }
    EXPECT_TRUE(strip->scrolls());
    EXPECT_TRUE(strip->horizontalScrollBar()->isVisible());
    EXPECT_GE(strip->horizontalScrollBar()->maximum(), rowWidth - strip->viewport()->width());
    EXPECT_GE(strip->viewport()->height(), rowHeight) << "never cut in height";
}

// The room a frame takes before the window is first shown is what the window manager says
// it draws around the program's windows; where it says nothing, what Qt knows of the frame. A window of
// fixed size on a screen lower than it and its title bar shrinks by exactly that room and
// its frame is centred on the screen; a frameless panel has no frame, whatever is said.
// Every place and size a window takes, as its move and resize events tell.
class GeometryLog final : public QObject {
public:
    explicit GeometryLog(QWidget* window) : m_window(window) { window->installEventFilter(this); }
    QList<QRect> geometries;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
            geometries.append(m_window->geometry());
        }
        return false;
    }

private:
    QWidget* m_window;
};

// A window that grows to a raised minimum (its frame turned out smaller than the room left
// for it, or it moved to a larger screen) first moves to where it will stand: a window
// manager shows each step, and one grown where it stood would pass the screen's edge.
TEST(WindowScreenFit, AWindowGrowingToItsLimitsNeverPassesTheScreensEdgeOnTheWay) {
    const QRect small = logicalArea({0, 0}, {1280, 800}, 2, 12);
    const QRect big = logicalArea({0, 0}, {1600, 1000}, 2);
    QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    WindowScreenFit::setUsualSizeLimits(&window, QSize(760, 480), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    window.show();
    WindowScreenFit::fitInto(&window, small);
    ASSERT_EQ(window.size(), small.size());
    window.move(150, 100);
    ASSERT_TRUE(big.contains(window.geometry()));

    const GeometryLog log(&window);
    WindowScreenFit::fitInto(&window, big);
    EXPECT_EQ(window.size(), QSize(760, 480));
    EXPECT_FALSE(log.geometries.isEmpty());
    for (const QRect& geometry : log.geometries) {
        EXPECT_TRUE(big.contains(geometry))
            << geometry.x() << "," << geometry.y() << " " << geometry.width() << "x" << geometry.height();
    }
}

// Bars that keep a band of the screen's pixels along its edges.
class FixedReservedArea final : public ScreenReservedArea {
public:
    explicit FixedReservedArea(QMargins kept) : m_kept(kept) {}
    QRect unreservedPartOf(const QRect& screen) const override { return screen.marginsRemoved(m_kept); }

private:
    QMargins m_kept;
};

// Where the window manager tells no work area (the offscreen screen tells none either), the
// bars' room is taken off the area, in whole points that leave it all.
TEST(WindowScreenFit, TheAreaLeavesTheRoomBarsKeepWhereNoWorkAreaIsTold) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_EQ(screen->availableGeometry(), screen->geometry());
    ASSERT_EQ(screen->devicePixelRatio(), 1.0);
    EXPECT_EQ(WindowScreenFit::availableArea(screen), screen->geometry()) << "no bars known";
    {
        WindowScreenFit fit(nullptr, {}, std::make_unique<FixedReservedArea>(QMargins(0, 21, 0, 0)));
        EXPECT_EQ(WindowScreenFit::availableArea(screen), screen->geometry().adjusted(0, 21, 0, 0));
    }
    {
        WindowScreenFit fit(nullptr, {}, std::make_unique<FixedReservedArea>(QMargins(48, 0, 0, 30)));
        EXPECT_EQ(WindowScreenFit::availableArea(screen), screen->geometry().adjusted(48, 0, 0, -30));
    }
    EXPECT_EQ(WindowScreenFit::availableArea(screen), screen->geometry()) << "the fit ended";
}

TEST(WindowScreenFit, TheRoomForAFrameIsTheOneTheWindowManagerTells) {
    const QRect available = logicalArea(QPoint(0, 0), QSize(1600, 1000), 2);
    const QMargins titleBar(1, 20, 1, 3);
    for (const std::optional<QMargins>& told :
         {std::optional<QMargins>(titleBar), std::optional<QMargins>()}) {
        SCOPED_TRACE(told ? "the window manager tells the frame" : "it tells nothing");
        WindowScreenFit fit(nullptr, std::make_unique<FixedFrameExtents>(told));
        QWidget window(nullptr, Qt::Window);
        WindowScreenFit::setUsualSizeLimits(&window, QSize(700, 500), QSize(700, 500));
        window.resize(700, 500);
        WindowScreenFit::centreInto(&window, available);
        // Qt knows no frame of a window not yet shown: a frame not told gets the room of a
        // usual title bar and border.
        const QMargins frame = told ? titleBar : WindowScreenFit::decorationsOf(&window);
        EXPECT_GE(frame.top(), 20) << "room for a title bar";
        EXPECT_GT(frame.left(), 0);
        EXPECT_EQ(WindowScreenFit::decorationsOf(&window), frame);
        EXPECT_EQ(window.size(), QSize(700, 500 - frame.top() - frame.bottom()));
        const QRect framed = window.geometry().marginsAdded(frame);
        EXPECT_TRUE(available.contains(framed));
        EXPECT_EQ(framed.left() - available.left(), available.right() - framed.right()) << "centred";

        QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        panel.winId();
        EXPECT_EQ(WindowScreenFit::decorationsOf(&panel), QMargins());
    }
}

TEST(WindowScreenFit, WindowsAreFittedAsTheyAreShownButNotMenusOrTheCaptureOverlay) {
    WindowScreenFit fit;
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();

    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    panel.setMinimumSize(200, 150);
    panel.setGeometry(available.left() - 100, available.top() - 60, available.width() + 300,
                      available.height() + 200);
    panel.show();
    EXPECT_TRUE(available.contains(panel.frameGeometry())) << "moved and shrunk onto the screen";
    EXPECT_EQ(panel.size(), available.size());
    panel.hide();
    panel.move(available.right() - 50, available.top() + 20);
    panel.show();
    EXPECT_TRUE(available.contains(panel.frameGeometry())) << "each time it is shown";

    QWidget overlay(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    const QRect covering = QGuiApplication::primaryScreen()->geometry().adjusted(-10, -10, 10, 10);
    overlay.setGeometry(covering);
    overlay.show();
    EXPECT_EQ(overlay.geometry(), covering) << "the overlay is placed by the program itself";
    EXPECT_FALSE(WindowScreenFit::isFitted(&overlay));

    QWidget menu(nullptr, Qt::Popup);
    EXPECT_FALSE(WindowScreenFit::isFitted(&menu));
    QWidget child(&panel);
    EXPECT_FALSE(WindowScreenFit::isFitted(&child));
}

// Whatever the window manager makes of a window's size hints, the window does not stay
// larger than its screen, and one maximized past the screen's edge is put back; a
// window that lies on the screen keeps its state.
TEST(WindowScreenFit, AWindowTheWindowManagerGrowsPastItsScreenIsShrunkBack) {
    WindowScreenFit fit;
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    window.setMinimumSize(200, 150);
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    window.setGeometry(available.left(), available.top(), 65534, 65534);
    EXPECT_TRUE(QTest::qWaitFor([&] { return available.contains(window.frameGeometry()); }))
        << window.width() << " × " << window.height();

    window.showMaximized();
    QTest::qWait(50);
    EXPECT_TRUE(available.contains(window.frameGeometry()));
    EXPECT_TRUE(window.isMaximized()) << "a window that lies on the screen stays maximized";
}

// A window is judged where the window manager put it, in the X server's pixels: one whose
// frame lies partly off the area is asked for where its frame lies on it, counting how far
// the manager moved it from the place last asked (some put the frame there, not the window).
TEST(WindowScreenFit, AWindowThatLandedPartlyOffTheAreaIsAskedForWhereItsFrameFits) {
    const QRect area(0, 0, 1024, 600);
    const QMargins titled(2, 18, 2, 2);
    const auto landing = [&titled](const QRect& window) {
        return WindowFrameExtents::Landing{window, window.marginsAdded(titled)};
    };
    const struct {
        const char* what;
        WindowFrameExtents::Landing landed;
        std::optional<QPoint> asked;
        std::optional<QPoint> expected;
    } cases[] = {
        {"a frame on the area stays", landing(QRect(2, 18, 1020, 580)), std::nullopt, std::nullopt},
        {"one pixel above the area (a place Qt rounds at scale 2)", landing(QRect(2, 17, 600, 400)),
         std::nullopt, QPoint(2, 18)},
        {"below the area, placed where asked", landing(QRect(100, 300, 600, 400)), QPoint(100, 300),
         QPoint(100, 198)},
        {"its frame put where the window was asked to be", landing(QRect(4, 36, 1020, 580)), QPoint(2, 18),
         QPoint(0, 0)},
        {"a frame wider than the area keeps its top-left corner on it", landing(QRect(-30, 40, 1100, 300)),
         std::nullopt, QPoint(2, 40)},
        {"past the right edge by a fractional scale's pixel", landing(QRect(2, 18, 1021, 400)), std::nullopt,
         QPoint(2, 18)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WindowScreenFit::putBackPlace(c.landed, area, c.asked), c.expected);
    }
}

// The check never loops: a window is put back only while it lands off its screen, and at
// most three times each time it is shown.
TEST(WindowScreenFit, AWindowIsPutBackOnlyWhileItLandsOffAndAFewTimesPerShow) {
    auto recorder = std::make_unique<LandingRecorder>();
    LandingRecorder& manager = *recorder;
    WindowScreenFit fit(nullptr, std::move(recorder));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    window.setGeometry(available.left() + 20, available.top() + 20, 200, 150);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto movedByTheManager = [&window] {
        QMoveEvent moved(window.pos(), window.pos());
        QCoreApplication::sendEvent(&window, &moved);
    };

    const QRect onScreen(available.topLeft() + QPoint(20, 20), QSize(200, 150));
    manager.landed = WindowFrameExtents::Landing{onScreen, onScreen};
    movedByTheManager();
    EXPECT_TRUE(manager.asked.isEmpty()) << "a window on the screen is left where it is";

    const QRect offScreen = onScreen.translated(-60, 0);
    manager.landed = WindowFrameExtents::Landing{offScreen, offScreen};
    for (int move = 0; move < 6; ++move) {
        movedByTheManager();
    }
    ASSERT_EQ(manager.asked.size(), 3) << "put back three times at most";
    EXPECT_EQ(manager.asked.first(), QPoint(available.left(), offScreen.top()));

    window.hide();
    window.show();
    movedByTheManager();
    EXPECT_EQ(manager.asked.size(), 4) << "shown again, it is put back again";
}

} // namespace
} // namespace corvalo

#include "UI/Details/DetailTextItem.h"
#include "UI/Library/ActionButton.h"
#include "UI/Palette/LibraryActionPaletteRowButton.h"

#include <QGuiApplication>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace corvalo;

namespace {

// Where a widget's drawing lies across it: the mean x of the pixels that stand out from
// its background, as a fraction of its width.
double inkCentre(QWidget& widget) {
    const QImage shot = widget.grab().toImage();
    const QColor background = shot.pixelColor(1, shot.height() / 2);
    double sum = 0;
    int count = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor pixel = shot.pixelColor(x, y);
            if (std::abs(pixel.lightness() - background.lightness()) > 60) {
                sum += x;
                ++count;
            }
        }
    }
    return count > 0 ? sum / count / shot.width() : 0.0;
}

// Widgets that draw their text themselves. A painter takes the application's direction,
// not its widget's; a right-to-left widget in a left-to-right application must still
// start its text at the right, beside its symbol.
TEST(RightToLeftPainting, HandDrawnTextStartsAtTheRightEdge) {
    ASSERT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
    };
    const Case cases[] = {
        {"palette row",
         [] {
             LibraryActionPaletteRow row;
             row.command = LibraryActionCommand(LibraryActionCommand::Kind::note);
             row.title = QStringLiteral("تحرير التفاصيل…");
             row.symbol = QStringLiteral("doc.text");
             return std::make_unique<LibraryActionPaletteRowButton>(row);
         }},
        {"detail text",
         [] {
             auto item = std::make_unique<DetailTextItem>();
             item->setSymbol(QStringLiteral("doc.text"));
             item->setText(QStringLiteral("لم يُعثر على نص مقروء"));
             return item;
         }},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        const std::unique_ptr<QWidget> widget = entry.make();
        widget->setLayoutDirection(Qt::RightToLeft);
        widget->resize(500, widget->sizeHint().height());
        EXPECT_GT(inkCentre(*widget), 0.75);
        widget->setLayoutDirection(Qt::LeftToRight);
        EXPECT_LT(inkCentre(*widget), 0.25);
    }
}

// Forward and back point the other way right to left; other symbols stay as drawn.
TEST(RightToLeftPainting, ActionButtonsMirrorOnlyDirectionalSymbols) {
    const auto symbolImage = [](const QString& symbol, Qt::LayoutDirection direction) {
        ActionButton button(ActionButtonLabel{QStringLiteral("Start"), symbol, std::nullopt, false},
                            DetailButtonStyle::bordered);
        button.setLayoutDirection(direction);
        return button.findChildren<QLabel*>().constFirst()->pixmap().toImage();
    };
    for (const QString symbol : {QStringLiteral("arrow.right"), QStringLiteral("chevron.left")}) {
        SCOPED_TRACE(symbol.toStdString());
        const QImage leftToRight = symbolImage(symbol, Qt::LeftToRight);
        ASSERT_FALSE(leftToRight.isNull());
        ASSERT_FALSE(leftToRight == leftToRight.mirrored(true, false)) << "the symbol is not symmetric";
        EXPECT_TRUE(symbolImage(symbol, Qt::RightToLeft) == leftToRight.mirrored(true, false));
    }
    const QImage copy = symbolImage(QStringLiteral("doc.on.doc"), Qt::LeftToRight);
    EXPECT_TRUE(symbolImage(QStringLiteral("doc.on.doc"), Qt::RightToLeft) == copy);
}

} // namespace

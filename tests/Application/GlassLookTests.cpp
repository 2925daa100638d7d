// The panels' shared look: the glass backdrop, the search field, key hints and the
// symbol images.
#include "UI/CorvaloGlassBackdrop.h"
#include "UI/CorvaloGlassSearchField.h"
#include "UI/KeyHint.h"
#include "UI/SymbolIcons.h"
#include "support/TemporaryHome.h"
#include "support/TranslatedStringsBundle.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

TEST(CorvaloGlassBackdrop, DarkGlowsStrongerAndShinesLessThanLight) {
    const CorvaloGlassBackdrop::Layers dark = CorvaloGlassBackdrop::layers(true);
    const CorvaloGlassBackdrop::Layers light = CorvaloGlassBackdrop::layers(false);
    EXPECT_DOUBLE_EQ(dark.accentGlow, 0.26);
    EXPECT_DOUBLE_EQ(light.accentGlow, 0.18);
    EXPECT_DOUBLE_EQ(dark.purpleGlow, 0.17);
    EXPECT_DOUBLE_EQ(light.purpleGlow, 0.11);
    EXPECT_DOUBLE_EQ(dark.topSheen, 0.035);
    EXPECT_DOUBLE_EQ(light.topSheen, 0.12);
    EXPECT_DOUBLE_EQ(dark.bottomShade, 0.08);
    EXPECT_DOUBLE_EQ(light.bottomShade, 0.015);
    EXPECT_DOUBLE_EQ(dark.accentGlowTail, 0.04);
    EXPECT_DOUBLE_EQ(dark.indigoGlowTail, 0.03);
}

// The backdrop painted into an image, with the palette's window colour.
QImage painted(CorvaloGlassBackdrop& backdrop, const QColor& window, Qt::LayoutDirection direction) {
    QPalette palette = backdrop.palette();
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Highlight, QColor(0, 122, 255));
    backdrop.setPalette(palette);
    backdrop.setLayoutDirection(direction);
    backdrop.resize(400, 300);
    QImage image(backdrop.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    backdrop.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

TEST(CorvaloGlassBackdrop, TheAccentGlowsFromTheLeadingTopCornerOnATranslucentSurface) {
    CorvaloGlassBackdrop backdrop;
    const QImage leftToRight = painted(backdrop, QColor(30, 30, 30), Qt::LeftToRight);
    const QColor topLeft = leftToRight.pixelColor(2, 2);
    const QColor topRight = leftToRight.pixelColor(397, 2);
    EXPECT_GT(topLeft.blue() - topLeft.red(), topRight.blue() - topRight.red())
        << "blue accent at the top left";
    EXPECT_LT(topLeft.alpha(), 255) << "the surface is translucent";
    EXPECT_GT(topLeft.alpha(), 0);

    const QImage rightToLeft = painted(backdrop, QColor(30, 30, 30), Qt::RightToLeft);
    const QColor mirroredRight = rightToLeft.pixelColor(397, 2);
    const QColor mirroredLeft = rightToLeft.pixelColor(2, 2);
    EXPECT_GT(mirroredRight.blue() - mirroredRight.red(), mirroredLeft.blue() - mirroredLeft.red())
        << "right to left, the leading corner is the top right";
}

TEST(CorvaloGlassBackdrop, TakesNoInput) {
    CorvaloGlassBackdrop backdrop;
    EXPECT_TRUE(backdrop.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(backdrop.focusPolicy(), Qt::NoFocus);
}

TEST(CorvaloGlassSearchField, TheClearButtonShowsFromTheFirstCharacterAndClears) {
    CorvaloGlassSearchField field(QStringLiteral("Search"), QStringLiteral("⌘F"));
    field.show();
    EXPECT_EQ(field.height(), 38);
    EXPECT_EQ(field.lineEdit()->placeholderText(), QStringLiteral("Search"));
    EXPECT_EQ(field.keyHint()->value(), QStringLiteral("⌘F"));
    EXPECT_TRUE(field.keyHint()->isVisible()) << "the key hint shows also while the field is empty";
    EXPECT_FALSE(field.clearButton()->isVisible());

    QSignalSpy changes(&field, &CorvaloGlassSearchField::textChanged);
    QTest::keyClick(field.lineEdit(), Qt::Key_A);
    EXPECT_TRUE(field.clearButton()->isVisible());
    QTest::keyClick(field.lineEdit(), Qt::Key_Backspace);
    EXPECT_FALSE(field.clearButton()->isVisible());

    field.setText(QStringLiteral("invoice"));
    EXPECT_TRUE(field.clearButton()->isVisible());
    field.clearButton()->click();
    EXPECT_TRUE(field.text().isEmpty());
    EXPECT_FALSE(field.clearButton()->isVisible());
    EXPECT_EQ(changes.count(), 4);
}

TEST(CorvaloGlassSearchField, KeyPressesGoToTheHandlerFirstAndOnlyUnhandledOnesReachTheText) {
    CorvaloGlassSearchField field(QStringLiteral("Search"), QStringLiteral("⌘F"));
    field.show();
    QList<std::pair<int, bool>> seen; // key, auto-repeat
    field.setKeyPressHandler([&](QKeyEvent* event) {
        seen.append({event->key(), event->isAutoRepeat()});
        return event->key() == Qt::Key_Down;
    });
    QSignalSpy submitted(&field, &CorvaloGlassSearchField::submitted);

    QTest::keyClick(field.lineEdit(), Qt::Key_X);
    QTest::keyClick(field.lineEdit(), Qt::Key_Down);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Y, Qt::NoModifier, QStringLiteral("y"), true);
    QApplication::sendEvent(field.lineEdit(), &repeat);
    QTest::keyClick(field.lineEdit(), Qt::Key_Return);

    EXPECT_EQ(field.text(), QStringLiteral("xy")) << "the handled arrow never reached the text";
    EXPECT_EQ(seen,
              (QList<std::pair<int, bool>>{
                  {Qt::Key_X, false}, {Qt::Key_Down, false}, {Qt::Key_Y, true}, {Qt::Key_Return, false}}))
        << "presses and repeats only, no releases";
    EXPECT_EQ(submitted.count(), 1);
}

TEST(CorvaloGlassSearchField, TheClearButtonIsNamedInTheDisplayLanguage) {
    corvalo::testing::TemporaryHome home;
    {
        CorvaloGlassSearchField field(QStringLiteral("Search"), QString());
        EXPECT_EQ(field.clearButton()->accessibleName(), QStringLiteral("Clear"));
    }
    corvalo::testing::TranslatedStringsBundle bundle(
        {{QStringLiteral("de"), QJsonObject{{QStringLiteral("action.clear"), QStringLiteral("Löschen")}}}});
    bundle.setDisplayLanguage(QStringLiteral("de"));
    CorvaloGlassSearchField field(QStringLiteral("Suchen"), QString());
    EXPECT_EQ(field.clearButton()->accessibleName(), QStringLiteral("Löschen"));
}

TEST(KeyHint, FitsItsGlyphsAndKeepsThemLeftToRight) {
    KeyHint shortHint(QStringLiteral("⌃A"));
    KeyHint longHint(QStringLiteral("⌃⌥⇧⌘Space"));
    EXPECT_GT(longHint.sizeHint().width(), shortHint.sizeHint().width());
    EXPECT_EQ(shortHint.sizeHint().height(), longHint.sizeHint().height());
    EXPECT_GE(shortHint.sizeHint().height(), QFontMetrics(shortHint.hintFont()).height() + 4);
    EXPECT_EQ(shortHint.hintFont().weight(), QFont::Medium);
    EXPECT_TRUE(shortHint.hintFont().fixedPitch() || QFontInfo(shortHint.hintFont()).fixedPitch());

    // Painted the same in a right-to-left window: the glyphs do not turn around.
    const auto render = [](KeyHint& hint) {
        hint.resize(hint.sizeHint());
        QImage image(hint.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        hint.render(&image);
        return image;
    };
    KeyHint leftToRight(QStringLiteral("⌃⇧C"));
    KeyHint rightToLeft(QStringLiteral("⌃⇧C"));
    rightToLeft.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(render(leftToRight), render(rightToLeft));
}

TEST(SymbolIcons, EverySymbolHasABundledImageAndUnknownSymbolsHaveNone) {
    ASSERT_FALSE(SymbolIcons::knownSymbols().isEmpty());
    for (const QString& symbol : SymbolIcons::knownSymbols()) {
        const QString path = SymbolIcons::bundledPath(symbol);
        ASSERT_FALSE(path.isEmpty()) << symbol.toStdString();
        EXPECT_FALSE(QIcon(path).pixmap(24, 24).isNull()) << symbol.toStdString() << " does not render";
        EXPECT_FALSE(SymbolIcons::icon(symbol).isNull()) << symbol.toStdString();
    }
    EXPECT_TRUE(SymbolIcons::bundledPath(QStringLiteral("no.such.symbol")).isEmpty());
    EXPECT_TRUE(SymbolIcons::icon(QStringLiteral("no.such.symbol")).isNull());
}

TEST(SymbolIcons, SymbolsMapToFreedesktopNamesAndTheTraySymbolToTheBundledImageOnly) {
    const QList<std::pair<QString, QString>> table{
        {QStringLiteral("doc.on.clipboard"), QStringLiteral("edit-paste")},
        {QStringLiteral("keyboard"), QStringLiteral("input-keyboard")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("edit-find")},
        {QStringLiteral("exclamationmark.triangle"), QStringLiteral("dialog-warning")},
        {QStringLiteral("square.on.square.intersection.dashed"), QString()},
    };
    for (const auto& [symbol, themeName] : table) {
        EXPECT_EQ(SymbolIcons::themeName(symbol), themeName) << symbol.toStdString();
    }
}

} // namespace
} // namespace corvalo

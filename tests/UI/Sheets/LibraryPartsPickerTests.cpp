#include "UI/Sheets/LibraryPartsPicker.h"
#include "UI/Sheets/ScreenFittedHeight.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace corvalo;

namespace {

using Kind = ClipboardEntryPart::Kind;

ClipboardEntryPart part(Kind kind, const char* value) {
    return ClipboardEntryPart{kind, QString::fromUtf8(value)};
}

TEST(LibraryPartsPickerLayoutTest, RowsInKindOrderAndPreselection) {
    const QList<ClipboardEntryPart> rows = LibraryPartsPickerLayout::rows(
        {part(Kind::email, "a@example.com"), part(Kind::url, "https://one.example"),
         part(Kind::barcode, "QR"), part(Kind::url, "https://two.example")});
    EXPECT_EQ(rows, (QList<ClipboardEntryPart>{
                        part(Kind::barcode, "QR"), part(Kind::url, "https://one.example"),
                        part(Kind::url, "https://two.example"), part(Kind::email, "a@example.com")}));
    EXPECT_EQ(LibraryPartsPickerLayout::initialIndex(rows, std::nullopt), 0);
    EXPECT_EQ(LibraryPartsPickerLayout::initialIndex(rows, Kind::url), 1);
    EXPECT_EQ(LibraryPartsPickerLayout::initialIndex(rows, Kind::email), 3);
    EXPECT_EQ(LibraryPartsPickerLayout::initialIndex(rows, Kind::phone), 0);

    const QUuid item = QUuid::createUuid();
    const std::optional<LibraryPartsPickerRequest> request = LibraryPartsPickerRequest::make(
        item, {part(Kind::email, "a@example.com"), part(Kind::url, "https://x")}, Kind::email);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->itemID, item);
    EXPECT_EQ(request->initialIndex, 1);
    EXPECT_NE(request,
              LibraryPartsPickerRequest::make(item, request->parts, Kind::email)); // a new id each time

    // No part, no picker: the panel shows a toast instead.
    EXPECT_EQ(LibraryPartsPickerRequest::make(item, {}, std::nullopt), std::nullopt);
    EXPECT_EQ(LibraryPartsEmptyToast::message(),
              QStringLiteral("No links, addresses, or codes were found in this item."));
    EXPECT_EQ(LibraryPartsEmptyToast::symbol(), QStringLiteral("text.magnifyingglass"));
}

struct UseLog {
    QList<std::pair<ClipboardEntryPart, LibraryPartUse>> uses;
    int closes = 0;

    LibraryPartsPicker::Callbacks callbacks() {
        return {[this](const ClipboardEntryPart& p, LibraryPartUse use) {
                    uses.append({p, use});
                },
                [this] { ++closes; }};
    }
};

LibraryPartsPickerRequest request(QList<ClipboardEntryPart> parts, int initialIndex = 0) {
    return LibraryPartsPickerRequest{QUuid::createUuid(), QUuid::createUuid(), std::move(parts),
                                     initialIndex};
}

const QList<ClipboardEntryPart> threeParts{part(Kind::sourceTitle, "Docs"),
                                           part(Kind::url, "https://a.example"),
                                           part(Kind::phone, "+1 202 555 0100")};

TEST(LibraryPartsPickerTest, AnInitialIndexOutsideTheRowsSelectsTheFirst) {
    UseLog log;
    for (const int initial : {-1, 3, 2}) {
        LibraryPartsPicker picker(request(threeParts, initial), HistorySelectionMode::copy, log.callbacks());
        EXPECT_EQ(picker.selectedIndex(), initial == 2 ? 2 : 0) << initial;
    }
}

TEST(LibraryPartsPickerTest, KeysMoveWithoutWrappingAndUseTheSelectedPart) {
    const struct {
        const char* name;
        LibraryKeyPress press;
        int startIndex;
        bool handled;
        int index;
        std::optional<LibraryPartUse> use;
        int closes;
    } cases[] = {
        {"down", {Qt::Key_Down, {}, {}}, 0, true, 1, std::nullopt, 0},
        {"down on the last row", {Qt::Key_Down, {}, {}}, 2, true, 2, std::nullopt, 0},
        {"up on the first row", {Qt::Key_Up, Qt::ShiftModifier, {}}, 0, true, 0, std::nullopt, 0},
        {"control-n", {Qt::Key_N, Qt::ControlModifier, QStringLiteral("\x0e")}, 0, true, 1, std::nullopt, 0},
        {"control-p", {Qt::Key_P, Qt::ControlModifier, QStringLiteral("\x10")}, 2, true, 1, std::nullopt, 0},
        {"return", {Qt::Key_Return, {}, QStringLiteral("\r")}, 1, true, 1, LibraryPartUse::use, 0},
        {"keypad enter",
         {Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r")},
         1,
         true,
         1,
         LibraryPartUse::use,
         0},
        {"shift-return", {Qt::Key_Return, Qt::ShiftModifier, {}}, 1, true, 1, LibraryPartUse::plainPaste, 0},
        {"super-return", {Qt::Key_Return, Qt::MetaModifier, {}}, 1, true, 1, LibraryPartUse::copyOnly, 0},
        {"shift-super-return",
         {Qt::Key_Return, Qt::ShiftModifier | Qt::MetaModifier, {}},
         1,
         true,
         1,
         LibraryPartUse::plainPaste,
         0},
        {"control-return",
         {Qt::Key_Return, Qt::ControlModifier, {}},
         1,
         true,
         1,
         LibraryPartUse::copyOnly,
         0},
        {"alt-return", {Qt::Key_Return, Qt::AltModifier, {}}, 1, true, 1, LibraryPartUse::use, 0},
        {"escape", {Qt::Key_Escape, {}, {}}, 1, true, 1, std::nullopt, 1},
        {"a plain letter", {Qt::Key_N, {}, QStringLiteral("n")}, 1, false, 1, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseLog log;
        LibraryPartsPicker picker(request(threeParts, c.startIndex), HistorySelectionMode::paste,
                                  log.callbacks());
        EXPECT_EQ(picker.handleKeyPress(c.press), c.handled);
        EXPECT_EQ(picker.selectedIndex(), c.index);
        EXPECT_EQ(log.closes, c.closes);
        if (c.use) {
            ASSERT_EQ(log.uses.size(), 1);
            EXPECT_EQ(log.uses.first().first, threeParts.at(c.index));
            EXPECT_EQ(log.uses.first().second, *c.use);
        } else {
            EXPECT_TRUE(log.uses.isEmpty());
        }
    }
}

TEST(LibraryPartsPickerTest, ReturnOnAnEmptyListIsTakenAndDoesNothing) {
    UseLog log;
    LibraryPartsPicker picker(request({}), HistorySelectionMode::copy, log.callbacks());
    EXPECT_TRUE(picker.handleKeyPress({Qt::Key_Return, {}, QStringLiteral("\r")}));
    EXPECT_TRUE(picker.handleKeyPress({Qt::Key_Down, {}, {}}));
    EXPECT_TRUE(log.uses.isEmpty());
    EXPECT_EQ(picker.selectedIndex(), 0);
}

TEST(LibraryPartsPickerTest, PointerSelectsAndClickUses) {
    UseLog log;
    LibraryPartsPicker picker(request(threeParts), HistorySelectionMode::copy, log.callbacks());
    QSignalSpy moved(&picker, &LibraryPartsPicker::selectedIndexChanged);
    picker.hover(2);
    EXPECT_EQ(picker.selectedIndex(), 2);
    EXPECT_TRUE(log.uses.isEmpty());
    picker.click(1);
    EXPECT_EQ(picker.selectedIndex(), 1);
    ASSERT_EQ(log.uses.size(), 1);
    EXPECT_EQ(log.uses.first().second, LibraryPartUse::use);
    EXPECT_EQ(moved.count(), 2);

    const QList<LibraryPartsPickerRow> rows = picker.rows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(1), (LibraryPartsPickerRow{QStringLiteral("Link"), QStringLiteral("https://a.example"),
                                                 true, true, QStringLiteral("https://a.example"),
                                                 QStringLiteral("Link, https://a.example")}));
    EXPECT_FALSE(rows.at(0).isSelected);
    EXPECT_FALSE(rows.at(0).monospacedValue); // a page title reads as text
    EXPECT_TRUE(rows.at(2).monospacedValue);
}

TEST(LibraryPartsPickerTest, TheFooterNamesTheKeysOfTheMode) {
    UseLog log;
    LibraryPartsPicker copying(request(threeParts), HistorySelectionMode::copy, log.callbacks());
    LibraryPartsPicker pasting(request(threeParts), HistorySelectionMode::paste, log.callbacks());
    using Hint = LibraryPartsPickerHint;
    EXPECT_EQ(copying.footerHints(), (QList<Hint>{{"Copy", "↩"}, {"Plain text", "⇧↩"}}));
    EXPECT_EQ(pasting.footerHints(), (QList<Hint>{{"Paste", "↩"}, {"Plain text", "⇧↩"}, {"Copy", "⌃↩"}}));
}

TEST(LibraryPartsPickerTest, HeightFromTheEstimateOrTheMeasuredContent) {
    EXPECT_EQ(LibraryPartsPickerLayout::estimatedHeight(1), 127);
    EXPECT_EQ(LibraryPartsPickerLayout::estimatedHeight(5), 275);
    EXPECT_EQ(LibraryPartsPickerLayout::estimatedHeight(-3), 90);

    UseLog log;
    LibraryPartsPicker one(request({part(Kind::url, "https://x")}), HistorySelectionMode::copy,
                           log.callbacks());
    EXPECT_EQ(one.height(std::nullopt), 127);
    EXPECT_EQ(one.height(150), 120);

    QList<ClipboardEntryPart> many;
    for (int i = 0; i < 20; ++i) {
        many.append(part(Kind::url, "https://x"));
    }
    LibraryPartsPicker long_(request(many), HistorySelectionMode::copy, log.callbacks());
    EXPECT_EQ(long_.height(700), 620);
    EXPECT_EQ(long_.height(std::nullopt), 780);
    long_.setMeasuredListHeight(200);
    long_.setMeasuredFooterHeight(40);
    EXPECT_EQ(long_.height(700), 240);
}

TEST(ScreenFittedHeightTest, Limits) {
    const struct {
        std::optional<qreal> screen;
        qreal content;
        qreal height;
    } cases[] = {{std::nullopt, 2000, 780}, {900, 2000, 780}, {700, 2000, 620}, {150, 2000, 120},
                 {200, 2000, 120},          {700, 90, 120},   {700, 300, 300}};
    for (const auto& c : cases) {
        EXPECT_EQ(ScreenFittedHeight::fitted(c.content, c.screen), c.height)
            << c.screen.value_or(-1) << " " << c.content;
    }
}

} // namespace

#include "UI/Details/ClipboardDetailView.h"
#include "UI/KeyHint.h"
#include "UI/Sheets/LibraryPartsPickerRowView.h"
#include "UI/Sheets/LibraryPartsPickerView.h"
#include "UI/Sheets/ModalChildSheet.h"
#include "UI/Sheets/ScreenFittedHeight.h"

#include "../Library/LibraryFixtures.h"

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <utility>

using namespace corvalo;

namespace {

using Kind = ClipboardEntryPart::Kind;

ClipboardEntryPart part(Kind kind, const char* value) {
    return ClipboardEntryPart{kind, QString::fromUtf8(value)};
}

// The panel behind the sheet: it counts the keys that reach it.
class Panel : public QWidget {
public:
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        ++keys;
        event->accept();
    }
};

// A panel with a picker sheet over it, recording what the picker's callbacks receive.
struct Harness {
    Panel panel;
    QList<std::pair<ClipboardEntryPart, LibraryPartUse>> uses;
    int closes = 0;
    ModalChildSheet* sheet = nullptr;
    LibraryPartsPickerView* view = nullptr;

    Harness(const QList<ClipboardEntryPart>& parts, std::optional<Kind> selecting,
            HistorySelectionMode mode) {
        panel.resize(760, 560);
        const auto request = LibraryPartsPickerRequest::make(QUuid::createUuid(), parts, selecting);
        auto* picker = new LibraryPartsPicker(*request, mode,
                                              {[this](const ClipboardEntryPart& chosen, LibraryPartUse use) {
                                                   uses.append({chosen, use});
                                               },
                                               [this] { ++closes; }});
        panel.show();
        panel.activateWindow();
        QApplication::setActiveWindow(&panel);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&panel));
        sheet = LibraryPartsPickerView::presentSheet(picker, &panel);
        view = sheet->findChild<LibraryPartsPickerView*>();
    }

    int selected() const {
        for (const LibraryPartsPickerRowView* row : view->rows()) {
            if (row->isSelected()) {
                return row->index();
            }
        }
        return -1;
    }
};

const QList<ClipboardEntryPart> mixedParts{
    part(Kind::email, "me@example.com"), part(Kind::url, "https://one.example"),
    part(Kind::barcode, "QR payload"), part(Kind::url, "https://two.example")};

TEST(LibraryPartsPickerViewTest, ListsTheRowsInKindOrderWithTheRequestedOneSelected) {
    Harness harness(mixedParts, Kind::url, HistorySelectionMode::copy);
    QStringList rows;
    for (const LibraryPartsPickerRowView* row : harness.view->rows()) {
        rows.append(row->row().kindLabel + QStringLiteral(": ") + row->row().value);
    }
    EXPECT_EQ(rows, (QStringList{"QR / barcode: QR payload", "Link: https://one.example",
                                 "Link: https://two.example", "Email: me@example.com"}));
    EXPECT_EQ(harness.selected(), 1);
    EXPECT_EQ(harness.view->rows().at(1)->toolTip(), QStringLiteral("https://one.example"));
    ASSERT_NE(harness.view, nullptr);
    EXPECT_TRUE(harness.view->hasFocus());
    // The card sits inside the panel, as tall as the height rule says, and no taller than
    // the panel allows.
    const QRect card = harness.sheet->card()->geometry();
    EXPECT_TRUE(harness.panel.rect().contains(card));
    EXPECT_EQ(card.width(), int(LibraryPartsPicker::width));
    EXPECT_GE(card.height(), int(ScreenFittedHeight::minimum));
    const qreal screenHeight = harness.panel.screen()->availableGeometry().height();
    EXPECT_EQ(card.height(), qCeil(harness.view->picker()->height(screenHeight)));

    QList<ClipboardEntryPart> many;
    for (int index = 0; index < 20; ++index) {
        many.append(ClipboardEntryPart{Kind::phone,
                                       QStringLiteral("+1 555 01%1").arg(index, 2, 10, QLatin1Char('0'))});
    }
    Harness tall(many, Kind::phone, HistorySelectionMode::copy);
    EXPECT_EQ(tall.sheet->card()->height(), tall.panel.height() - 2 * ModalChildSheet::cardMargin);
    tall.panel.resize(760, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(tall.sheet->card()->height(), 400 - 2 * ModalChildSheet::cardMargin);
}

TEST(LibraryPartsPickerViewTest, KeysMoveAndUseTheSelectedPart) {
    Harness harness(mixedParts, std::nullopt, HistorySelectionMode::paste);
    QWidget* sheet = harness.view;
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int selectedAfter;
    } moves[] = {
        {Qt::Key_Up, Qt::NoModifier, 0}, // held at the first row
        {Qt::Key_Down, Qt::NoModifier, 1},   {Qt::Key_N, Qt::ControlModifier, 2},
        {Qt::Key_Down, Qt::NoModifier, 3},   {Qt::Key_Down, Qt::NoModifier, 3}, // held at the last row
        {Qt::Key_P, Qt::ControlModifier, 2},
    };
    for (const auto& move : moves) {
        QTest::keyClick(sheet, move.key, move.modifiers);
        EXPECT_EQ(harness.selected(), move.selectedAfter)
            << QKeySequence(move.key | move.modifiers).toString().toStdString();
    }

    QTest::keyClick(sheet, Qt::Key_Return);
    QTest::keyClick(sheet, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(sheet, Qt::Key_Return, Qt::MetaModifier);
    QTest::keyClick(sheet, Qt::Key_Return, Qt::ShiftModifier | Qt::MetaModifier);
    const ClipboardEntryPart second = part(Kind::url, "https://two.example");
    EXPECT_EQ(harness.uses,
              (QList<std::pair<ClipboardEntryPart, LibraryPartUse>>{{second, LibraryPartUse::use},
                                                                    {second, LibraryPartUse::plainPaste},
                                                                    {second, LibraryPartUse::copyOnly},
                                                                    {second, LibraryPartUse::plainPaste}}));
    EXPECT_EQ(harness.closes, 0);
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_EQ(harness.closes, 1);

    // Nothing the picker does not use, a letter or Tab, reaches the panel behind it.
    QTest::keyClick(sheet, Qt::Key_A);
    QTest::keyClick(sheet, Qt::Key_Tab);
    EXPECT_EQ(harness.panel.keys, 0);
    EXPECT_TRUE(sheet->hasFocus());
    EXPECT_EQ(harness.uses.size(), 4);
}

TEST(LibraryPartsPickerViewTest, ThePanelsShortcutsWaitWhileTheSheetIsOpen) {
    Panel panel;
    panel.resize(760, 560);
    auto* column = new QVBoxLayout(&panel);
    auto* detail = new ClipboardDetailView(&panel);
    column->addWidget(detail);
    detail->setPane(
        ClipboardDetailPane::make(ClipboardDetailInput{fixtures::textEntry(QStringLiteral("x"), 1),
                                                       HistorySelectionMode::copy,
                                                       {QStringLiteral("value")},
                                                       true}));
    QSignalSpy values(detail, &ClipboardDetailView::semanticValueActivated);
    panel.show();
    panel.activateWindow();
    QApplication::setActiveWindow(&panel);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));

    QTest::keyClick(&panel, Qt::Key_1, Qt::MetaModifier);
    EXPECT_EQ(values.size(), 1);
    const int keysBefore = panel.keys;

    const auto request = LibraryPartsPickerRequest::make(QUuid::createUuid(), mixedParts, std::nullopt);
    ModalChildSheet* sheet = LibraryPartsPickerView::presentSheet(
        new LibraryPartsPicker(*request, HistorySelectionMode::copy, {}), &panel);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(qobject_cast<LibraryPartsPickerView*>(focused), nullptr);
    QTest::keyClick(focused, Qt::Key_1, Qt::MetaModifier);
    EXPECT_EQ(values.size(), 1);
    EXPECT_EQ(panel.keys, keysBefore);

    QSignalSpy dismissed(sheet, &QObject::destroyed);
    sheet->dismiss();
    ASSERT_TRUE(dismissed.wait(2000));
    QTest::keyClick(&panel, Qt::Key_1, Qt::MetaModifier);
    EXPECT_EQ(values.size(), 2);
}

TEST(LibraryPartsPickerViewTest, PointingSelectsAndClickingUses) {
    Harness harness(mixedParts, std::nullopt, HistorySelectionMode::copy);
    LibraryPartsPickerRowView* row = harness.view->rows().at(3);
    const QPointF inside(row->rect().center());
    QEnterEvent enter(inside, row->mapToGlobal(inside), row->mapToGlobal(inside));
    QApplication::sendEvent(row, &enter);
    EXPECT_EQ(harness.selected(), 3);
    EXPECT_TRUE(harness.view->rows().at(3)->isSelected());
    EXPECT_FALSE(harness.view->rows().at(0)->isSelected());

    QTest::mouseClick(harness.view->rows().at(2), Qt::LeftButton);
    EXPECT_EQ(harness.selected(), 2);
    ASSERT_EQ(harness.uses.size(), 1);
    EXPECT_EQ(harness.uses.at(0).first, part(Kind::url, "https://two.example"));
    EXPECT_EQ(harness.uses.at(0).second, LibraryPartUse::use);
}

TEST(LibraryPartsPickerViewTest, TheFooterNamesTheKeysOfTheMode) {
    const struct {
        HistorySelectionMode mode;
        QStringList texts;
        QStringList keys;
    } cases[] = {
        {HistorySelectionMode::copy, {"Copy", "Plain text"}, {"↩", "⇧↩", "Esc"}},
        {HistorySelectionMode::paste, {"Paste", "Plain text", "Copy"}, {"↩", "⇧↩", "⌃↩", "Esc"}},
    };
    for (const auto& c : cases) {
        Harness harness({part(Kind::phone, "+1 555 0100")}, std::nullopt, c.mode);
        EXPECT_EQ(harness.view->footerTexts(), c.texts);
        QStringList keys;
        for (const KeyHint* key : harness.view->footerKeys()) {
            keys.append(key->value());
        }
        EXPECT_EQ(keys, c.keys);
    }
}

TEST(LibraryPartsPickerViewTest, ALongAddressIsShortenedInItsMiddle) {
    const QString address =
        QStringLiteral("https://example.com/") + QString(400, u'x') + QStringLiteral("/end");
    Harness harness({ClipboardEntryPart{Kind::url, address}}, std::nullopt, HistorySelectionMode::copy);
    const LibraryPartsPickerRowView* row = harness.view->rows().first();
    const QString shown = row->shownValue();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("https://")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("/end")));
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_EQ(row->toolTip(), address);
}

} // namespace

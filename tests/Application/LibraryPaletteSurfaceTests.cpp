// The library's command palette in the real panel offscreen: opened with its key over the
// selected item, moved and run with the keys typed in the search field, its commands
// carried out by the item actions, and closed with the search field still focused.
#include "LibraryPanelFixture.h"

#include "UI/Onboarding/OnboardingPanel.h"

#include "UI/CorvaloGlassSearchField.h"
#include "UI/Library/ActionButton.h"
#include "UI/Library/HistoryPanel.h"
#include "UI/Library/HistoryPanelView.h"
#include "UI/Library/LibraryHeader.h"
#include "UI/Library/LibraryPalettePresenter.h"
#include "UI/Onboarding/OnboardingPanel.h"
#include "UI/Palette/LibraryActionPaletteRowButton.h"
#include "UI/Palette/LibraryActionPaletteView.h"
#include "UI/Palette/LibraryEmptyActionPaletteView.h"
#include "UI/Palette/LibraryInstructionComposerView.h"
#include "UI/KeyHint.h"

#include <QBuffer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace corvalo {
namespace {

using Kind = LibraryActionCommand::Kind;

class LibraryPaletteSurfaceTest : public testing::LibraryPanelFixture {
protected:
    void openLibrary(HistorySelectionMode mode = HistorySelectionMode::copy) {
        LibraryPanelFixture::openLibrary(mode);
    }
    LibraryActionPaletteView* paletteView() { return coordinator.palettePresenter()->paletteView(); }
    void openPalette() {
        press(Qt::Key_K, Qt::ControlModifier);
        ASSERT_TRUE(controller().isPaletteOpen());
        ASSERT_NE(paletteView(), nullptr);
    }
    // Moves the palette's selection down onto the command with the arrow key.
    void moveTo(Kind kind) {
        const QList<LibraryActionCommand> commands = paletteView()->palette()->availableCommands();
        const auto found =
            std::find_if(commands.cbegin(), commands.cend(),
                         [kind](const LibraryActionCommand& command) { return command.kind() == kind; });
        ASSERT_NE(found, commands.cend());
        for (qsizetype step = 0; step < found - commands.cbegin(); ++step) {
            press(Qt::Key_Down);
        }
        ASSERT_EQ(paletteView()->palette()->selectedCommand(), *found);
    }
};

TEST_F(LibraryPaletteSurfaceTest, TheCommandsButtonIsFilledOnlyWhileThePaletteIsOpen) {
    harness.model->clipboardStore().recordText(QStringLiteral("Note"), QStringLiteral("Mail"));
    openLibrary();
    ActionButton* commands = view()->header()->commandsButton();
    EXPECT_EQ(commands->style(), DetailButtonStyle::bordered);
    EXPECT_FALSE(commands->keyHint()->isProminent());

    openPalette();
    EXPECT_EQ(commands->style(), DetailButtonStyle::prominent);
    // Its key badge reads on the accent fill, as its title does.
    EXPECT_TRUE(commands->keyHint()->isProminent());

    press(Qt::Key_K, Qt::ControlModifier);
    ASSERT_FALSE(controller().isPaletteOpen());
    EXPECT_EQ(commands->style(), DetailButtonStyle::bordered);
    EXPECT_FALSE(commands->keyHint()->isProminent());
}

TEST_F(LibraryPaletteSurfaceTest, ItsKeyShowsThePaletteOfTheSelectedItemUnderTheCommandsButton) {
    harness.model->clipboardStore().recordText(QStringLiteral("Older note"), QStringLiteral("Mail"));
    harness.model->clipboardStore().recordText(QStringLiteral("Newest note"), QStringLiteral("Mail"));
    openLibrary();
    EXPECT_EQ(paletteView(), nullptr);

    openPalette();
    LibraryActionPaletteView* palette = paletteView();
    EXPECT_TRUE(palette->isVisible());
    EXPECT_EQ(palette->parentWidget(), view());
    EXPECT_EQ(palette->anchor(), view()->header()->commandsButton());
    EXPECT_EQ(palette->palette()->item().id(), controller().selectedItem()->id());
    const QList<LibraryActionCommand> commands = palette->palette()->availableCommands();
    QList<LibraryActionCommand> shown;
    for (LibraryActionPaletteRowButton* row : palette->rowButtons()) {
        if (row != nullptr) {
            shown.append(row->command());
        }
    }
    EXPECT_EQ(shown, commands);
    EXPECT_TRUE(searchField()->hasFocus());

    // Another selection gives the open palette the new item.
    const QUuid older = harness.model->clipboardStore().entries().last().id;
    controller().listState().setSelectedID(older);
    settle();
    ASSERT_EQ(paletteView(), palette);
    EXPECT_EQ(palette->palette()->item().id(), older);
}

TEST_F(LibraryPaletteSurfaceTest, TheInstructionKeyOpensThePaletteOnItsComposer) {
    harness.model->clipboardStore().recordText(QStringLiteral("Draft"), QStringLiteral("Mail"));
    openLibrary();
    press(Qt::Key_I, Qt::ControlModifier);
    ASSERT_TRUE(controller().isPaletteOpen());
    ASSERT_NE(paletteView(), nullptr);
    EXPECT_TRUE(paletteView()->palette()->showsInstructionComposer());
}

TEST_F(LibraryPaletteSurfaceTest, TheInstructionKeyDoesNothingWithoutAnItemThatHasText) {
    openLibrary();
    press(Qt::Key_I, Qt::ControlModifier);
    EXPECT_FALSE(controller().isPaletteOpen()) << "nothing selected";

    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    ASSERT_TRUE(harness.model->clipboardStore().recordImage(png, QStringLiteral("Viewer")));
    settle();
    ASSERT_EQ(controller().selectedItem()->kind(), LibraryItemKind::clipboard);
    press(Qt::Key_I, Qt::ControlModifier);
    EXPECT_FALSE(controller().isPaletteOpen()) << "an image without recognised text";
    EXPECT_EQ(paletteView(), nullptr);
}

TEST_F(LibraryPaletteSurfaceTest, KeysTypedInTheComposerStayWithTheInstruction) {
    harness.model->clipboardStore().recordText(QStringLiteral("Draft"), QStringLiteral("Mail"));
    openLibrary();
    press(Qt::Key_I, Qt::ControlModifier);
    ASSERT_NE(paletteView(), nullptr);
    QPlainTextEdit* field = paletteView()->composer()->field();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 1000));
    QTest::keyClicks(field, QStringLiteral("shorter"));

    // Panel commands on the item: snippet, delete, translate, edit, close the palette.
    for (const Qt::Key key : {Qt::Key_B, Qt::Key_D, Qt::Key_T, Qt::Key_E, Qt::Key_K}) {
        press(field, key, Qt::ControlModifier);
    }
    EXPECT_TRUE(harness.model->snippetStore().entries().isEmpty());
    EXPECT_EQ(harness.model->clipboardStore().entries().size(), 1);
    EXPECT_TRUE(controller().isPaletteOpen());
    ASSERT_NE(paletteView(), nullptr);
    EXPECT_TRUE(paletteView()->palette()->showsInstructionComposer());
    EXPECT_EQ(field->toPlainText(), QStringLiteral("shorter"));
    EXPECT_TRUE(field->hasFocus());
}

TEST_F(LibraryPaletteSurfaceTest, ArrowsInTheSearchFieldMoveThePalettesSelectionNotTheList) {
    harness.model->clipboardStore().recordText(QStringLiteral("First"), QStringLiteral("Mail"));
    harness.model->clipboardStore().recordText(QStringLiteral("Second"), QStringLiteral("Mail"));
    openLibrary();
    const QUuid selected = controller().selectedItem()->id();
    openPalette();
    const QList<LibraryActionCommand> commands = paletteView()->palette()->availableCommands();
    ASSERT_GE(commands.size(), 3);

    press(Qt::Key_Down);
    press(Qt::Key_Down);
    EXPECT_EQ(paletteView()->palette()->selectedCommand(), commands.at(2));
    EXPECT_TRUE(paletteView()->rowButton(commands.at(2))->isHighlighted());
    press(Qt::Key_Up);
    EXPECT_EQ(paletteView()->palette()->selectedCommand(), commands.at(1));
    EXPECT_EQ(controller().selectedItem()->id(), selected);
    EXPECT_TRUE(searchField()->hasFocus());
}

TEST_F(LibraryPaletteSurfaceTest, ReturnOnDeleteRemovesTheItemFromItsStoreAndClosesThePalette) {
    harness.model->clipboardStore().recordText(QStringLiteral("Keep me"), QStringLiteral("Mail"));
    harness.model->clipboardStore().recordText(QStringLiteral("Remove me"), QStringLiteral("Mail"));
    openLibrary();
    openPalette();
    moveTo(Kind::deleteItem);

    press(Qt::Key_Return);
    const QList<ClipboardEntry>& entries = harness.model->clipboardStore().entries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().text, QStringLiteral("Keep me"));
    EXPECT_FALSE(controller().isPaletteOpen());
    EXPECT_EQ(paletteView(), nullptr);
    EXPECT_EQ(view()->findChildren<LibraryActionPaletteView*>().size(), 0);
    EXPECT_TRUE(coordinator.historyPanel()->isVisible());
    EXPECT_TRUE(searchField()->hasFocus());
}

TEST_F(LibraryPaletteSurfaceTest, ReturnOnTheFirstCommandCopiesTheItemAndClosesTheLibrary) {
    harness.model->clipboardStore().recordText(QStringLiteral("Invoice 42"), QStringLiteral("Mail"));
    openLibrary();
    openPalette();
    ASSERT_EQ(paletteView()->palette()->selectedCommand()->kind(), Kind::activate);

    press(Qt::Key_Return);
    EXPECT_EQ(clipboardText(), QStringLiteral("Invoice 42"));
    EXPECT_FALSE(coordinator.historyPanel()->isVisible());
}

TEST_F(LibraryPaletteSurfaceTest, EscapeClosesThePaletteAndTheSearchFieldKeepsTheFocus) {
    harness.model->clipboardStore().recordText(QStringLiteral("Anything"), QStringLiteral("Mail"));
    openLibrary();
    openPalette();
    QTest::keyClicks(searchField(), QStringLiteral("any"));
    settle();
    ASSERT_NE(paletteView(), nullptr) << "typing filters the list, the palette stays";

    press(Qt::Key_Escape);
    EXPECT_FALSE(controller().isPaletteOpen());
    EXPECT_EQ(paletteView(), nullptr);
    EXPECT_TRUE(coordinator.historyPanel()->isVisible()) << "Escape closes only the palette";
    EXPECT_TRUE(searchField()->hasFocus());
    EXPECT_EQ(searchField()->text(), QStringLiteral("any"));
}

TEST_F(LibraryPaletteSurfaceTest, WithAnEmptyListItsKeyShowsTheTutorialPalette) {
    openLibrary();
    ASSERT_FALSE(controller().selectedItem().has_value());

    press(Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(controller().isPaletteOpen());
    EXPECT_EQ(paletteView(), nullptr);
    LibraryEmptyActionPaletteView* empty = coordinator.palettePresenter()->emptyPaletteView();
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->anchor(), view()->header()->commandsButton());

    press(Qt::Key_Return);
    EXPECT_FALSE(controller().isPaletteOpen()) << "the tutorial command closes the palette";
    EXPECT_EQ(coordinator.palettePresenter()->emptyPaletteView(), nullptr);
    // The tutorial opens from its first page, as a replay that stores nothing.
    ASSERT_NE(coordinator.onboardingPanel(), nullptr);
    EXPECT_TRUE(coordinator.onboardingPanel()->isVisible());
    ASSERT_NE(harness.model->onboardingSession(), nullptr);
    EXPECT_EQ(harness.model->onboardingSession()->step(), OnboardingStep::welcome);
    EXPECT_FALSE(harness.model->onboardingSession()->persistsProgress());
}

} // namespace
} // namespace corvalo

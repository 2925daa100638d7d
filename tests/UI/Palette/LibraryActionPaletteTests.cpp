#include "../Library/LibraryFixtures.h"

#include "UI/Palette/LibraryActionPalette.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace corvalo;
using namespace corvalo::fixtures;

namespace {

using Kind = LibraryActionCommand::Kind;

// Records which callbacks ran, in order, and the transforms handed over.
struct CallbackLog {
    QStringList calls;
    QList<TransformDefinition> transforms;

    LibraryActionPaletteCallbacks callbacks() {
        auto record = [this](const char* name) {
            return [this, name] { calls.append(QString::fromLatin1(name)); };
        };
        LibraryActionPaletteCallbacks callbacks;
        callbacks.onActivate = record("activate");
        callbacks.onPlainPaste = record("plainPaste");
        callbacks.onEdit = record("edit");
        callbacks.onSaveSnippet = record("saveSnippet");
        callbacks.onNote = record("note");
        callbacks.onOCR = record("ocr");
        callbacks.onRetryOCR = record("retryOCR");
        callbacks.onParts = record("parts");
        callbacks.onPin = record("pin");
        callbacks.onSaveFile = record("saveFile");
        callbacks.onTransform = [this](const TransformDefinition& definition) {
            calls.append(QStringLiteral("transform"));
            transforms.append(definition);
        };
        callbacks.onNewSnippet = record("newSnippet");
        callbacks.onCapture = record("capture");
        callbacks.onSettings = record("settings");
        callbacks.onTutorial = record("tutorial");
        callbacks.onDelete = record("delete");
        return callbacks;
    }
};

LibraryActionPaletteContext context(LibraryItem item, QList<CustomTransformAction> actions = {}) {
    return LibraryActionPaletteContext{std::move(item), std::move(actions), HistorySelectionMode::copy};
}

LibraryItem textItem() {
    return LibraryItem(textEntry(QStringLiteral("hello"), 1));
}

TEST(LibraryActionPaletteTest, SelectionStartsAtTheFirstCommandAndNeverWraps) {
    CallbackLog log;
    LibraryActionPalette palette(context(textItem()), log.callbacks());
    const QList<LibraryActionCommand> commands = palette.availableCommands();
    palette.shown();
    EXPECT_EQ(palette.selectedCommand(), commands.first());

    palette.handle(ActionPaletteInput::move(-1));
    EXPECT_EQ(palette.selectedCommand(), commands.first());
    palette.handle(ActionPaletteInput::move(1));
    EXPECT_EQ(palette.selectedCommand(), commands.at(1));
    palette.moveCommandSelection(1000);
    EXPECT_EQ(palette.selectedCommand(), commands.last());
    palette.handle(ActionPaletteInput::move(1));
    EXPECT_EQ(palette.selectedCommand(), commands.last());
    EXPECT_EQ(commands.last(), LibraryActionCommand(Kind::deleteItem));
}

TEST(LibraryActionPaletteTest, AMoveWithoutSelectionCountsFromTheFirstCommand) {
    CallbackLog log;
    LibraryActionPalette palette(context(textItem()), log.callbacks());
    ASSERT_EQ(palette.selectedCommand(), std::nullopt);
    palette.moveCommandSelection(1);
    EXPECT_EQ(palette.selectedCommand(), palette.availableCommands().at(1));
}

TEST(LibraryActionPaletteTest, ReturnRunsTheSelectedOrElseTheFirstCommand) {
    CallbackLog log;
    LibraryActionPalette palette(context(textItem()), log.callbacks());
    palette.handle(ActionPaletteInput::activate());
    palette.hover(LibraryActionCommand(Kind::note));
    palette.handle(ActionPaletteInput::activate());
    EXPECT_EQ(log.calls, (QStringList{"activate", "note"}));
    // Hovering selects and runs nothing; a click selects and runs once.
    palette.hover(LibraryActionCommand(Kind::deleteItem));
    EXPECT_EQ(log.calls.size(), 2);
    palette.click(LibraryActionCommand(Kind::deleteItem));
    EXPECT_EQ(log.calls, (QStringList{"activate", "note", "delete"}));
    EXPECT_EQ(palette.selectedCommand(), LibraryActionCommand(Kind::deleteItem));
}

TEST(LibraryActionPaletteTest, ANewCommandListRepairsALostSelection) {
    CallbackLog log;
    const CustomTransformAction action = [] {
        CustomTransformAction a;
        a.id = QUuid::createUuid();
        a.name = QStringLiteral("Tidy");
        return a;
    }();
    LibraryActionPalette palette(context(textItem(), {action}), log.callbacks());
    palette.shown();
    QSignalSpy changes(&palette, &LibraryActionPalette::selectedCommandChanged);

    // A command still listed stays selected.
    palette.hover(LibraryActionCommand(Kind::note));
    palette.setContext(context(textItem()));
    EXPECT_EQ(palette.selectedCommand(), LibraryActionCommand(Kind::note));

    // The custom action disabled in the settings while selected: the first command.
    palette.setContext(context(textItem(), {action}));
    palette.hover(LibraryActionCommand::custom(action.id));
    CustomTransformAction disabled = action;
    disabled.isEnabled = false;
    palette.setContext(context(textItem(), {disabled}));
    EXPECT_EQ(palette.selectedCommand(), LibraryActionCommand(Kind::activate));
    EXPECT_EQ(changes.count(), 3);

    // And a command that names it runs nothing any more.
    palette.activate(LibraryActionCommand::custom(action.id));
    EXPECT_TRUE(log.calls.isEmpty());
}

TEST(LibraryActionPaletteTest, EachCommandCallsItsOwnCallback) {
    CallbackLog log;
    LibraryActionPalette palette(context(LibraryItem(screenshot(1, QStringLiteral("menu")))),
                                 log.callbacks());
    for (const LibraryActionCommand& command : palette.availableCommands()) {
        if (command.kind() == Kind::customInstruction) {
            continue; // opens the composer, tested below
        }
        palette.activate(command);
    }
    EXPECT_EQ(log.calls, (QStringList{"activate",   "plainPaste", "saveSnippet", "edit",      "note",
                                      "ocr",        "parts",      "retryOCR",    "pin",       "saveFile",
                                      "transform",  "transform",  "transform",   "transform", "transform",
                                      "newSnippet", "capture",    "settings",    "tutorial",  "delete"}));
    QStringList transformIDs;
    for (const TransformDefinition& definition : log.transforms) {
        transformIDs.append(definition.id);
    }
    EXPECT_EQ(transformIDs,
              (QStringList{"translate", "summarize", "businessEmail", "bulletList", "structure"}));
    EXPECT_FALSE(palette.showsInstructionComposer());
}

TEST(LibraryActionPaletteTest, TheComposerRunsTheTrimmedInstruction) {
    CallbackLog log;
    LibraryActionPalette palette(context(textItem()), log.callbacks());
    palette.shown();
    palette.hover(LibraryActionCommand(Kind::note));
    QSignalSpy focus(&palette, &LibraryActionPalette::instructionFocusRequested);

    palette.activate(LibraryActionCommand(Kind::customInstruction));
    ASSERT_TRUE(palette.showsInstructionComposer());
    EXPECT_EQ(palette.width(), 380);
    EXPECT_EQ(palette.maximumHeight(900), 780);
    // The field asks for the focus only once it exists, on the next turn.
    EXPECT_EQ(focus.count(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(focus.count(), 1);

    // Blank text: Apply is off and Return runs nothing.
    palette.instructionComposer().setText(QStringLiteral("  \n\t "));
    EXPECT_FALSE(palette.instructionComposer().canApply());
    palette.handle(ActionPaletteInput::activate());
    EXPECT_TRUE(log.calls.isEmpty());

    // Moves are dropped while the composer shows; Return runs the instruction.
    palette.instructionComposer().setText(QStringLiteral("  Make it warmer\n"));
    palette.handle(ActionPaletteInput::move(1));
    EXPECT_EQ(palette.selectedCommand(), LibraryActionCommand(Kind::note));
    palette.handle(ActionPaletteInput::activate());
    ASSERT_EQ(log.transforms.size(), 1);
    EXPECT_EQ(log.transforms.first().instructions, QStringLiteral("Make it warmer"));
    EXPECT_TRUE(log.transforms.first().id.startsWith(QStringLiteral("one-off-")));
    EXPECT_EQ(log.transforms.first().name, QStringLiteral("Custom instruction"));

    // Leaving keeps the text and the list's selection.
    palette.hideInstructionComposer();
    EXPECT_FALSE(palette.showsInstructionComposer());
    EXPECT_EQ(palette.instructionComposer().text(), QStringLiteral("  Make it warmer\n"));
    EXPECT_EQ(palette.selectedCommand(), LibraryActionCommand(Kind::note));
    EXPECT_EQ(palette.width(), 300);
}

TEST(LibraryActionPaletteTest, WithoutTextThereIsNoComposer) {
    CallbackLog log;
    LibraryActionPalette palette(context(LibraryItem(imageEntry(1))), log.callbacks(),
                                 ActionPaletteInputEvent::make(ActionPaletteInput::openInstruction()));
    palette.shown();
    palette.setInputEvent(ActionPaletteInputEvent::make(ActionPaletteInput::openInstruction()));
    palette.activate(LibraryActionCommand(Kind::customInstruction));
    EXPECT_FALSE(palette.showsInstructionComposer());
}

TEST(LibraryActionPaletteTest, InputEventsActOncePerPress) {
    CallbackLog log;
    // ⌃I opens the palette with its event already waiting: the composer opens when shown.
    const ActionPaletteInputEvent opening =
        ActionPaletteInputEvent::make(ActionPaletteInput::openInstruction());
    LibraryActionPalette composing(context(textItem()), log.callbacks(), opening);
    EXPECT_FALSE(composing.showsInstructionComposer());
    composing.shown();
    EXPECT_TRUE(composing.showsInstructionComposer());

    LibraryActionPalette palette(context(textItem()), log.callbacks());
    palette.shown();
    const ActionPaletteInputEvent down = ActionPaletteInputEvent::make(ActionPaletteInput::move(1));
    palette.setInputEvent(down);
    palette.setInputEvent(down); // the same press seen again
    EXPECT_EQ(palette.selectedCommand(), palette.availableCommands().at(1));
    palette.setInputEvent(ActionPaletteInputEvent::make(ActionPaletteInput::move(1)));
    EXPECT_EQ(palette.selectedCommand(), palette.availableCommands().at(2));
    palette.setInputEvent(std::nullopt);
    EXPECT_EQ(palette.selectedCommand(), palette.availableCommands().at(2));
}

TEST(LibraryActionPaletteTest, HeightFollowsTheListAndTheScreen) {
    EXPECT_EQ(LibraryActionPalette::estimatedHeight(5, 2), 254);
    EXPECT_EQ(LibraryActionPalette::estimatedHeight(20, 3), 817);
    EXPECT_EQ(LibraryActionPalette::estimatedHeight(-4, -1), 53);

    CallbackLog log;
    // A files entry: 8 commands and 2 dividers.
    LibraryActionPalette files(context(LibraryItem(filesEntry({QStringLiteral("/tmp/a")}, 1))),
                               log.callbacks());
    ASSERT_EQ(files.availableCommands().size(), 8);
    EXPECT_EQ(files.maximumHeight(std::nullopt), 30 * 8 + 2 + 7 * 10 + 53);
    EXPECT_EQ(files.maximumHeight(150), 120); // a tiny screen holds every palette to 120
    files.setMeasuredCommandListHeight(90);
    EXPECT_EQ(files.maximumHeight(900), 120); // raised to the minimum

    // A text entry with eight custom actions: 25 rows, 3 dividers, more than fits.
    QList<CustomTransformAction> actions;
    for (int i = 0; i < 8; ++i) {
        CustomTransformAction action;
        action.id = QUuid::createUuid();
        action.name = QString::number(i);
        actions.append(action);
    }
    LibraryActionPalette text(context(textItem(), actions), log.callbacks());
    EXPECT_EQ(text.maximumHeight(900), 780);
    EXPECT_EQ(text.maximumHeight(700), 620);
}

TEST(LibraryEmptyActionPaletteTest, ReturnOrAClickOpensTheTutorial) {
    int tutorials = 0;
    // An event already waiting when it opens is not a new press.
    LibraryEmptyActionPalette palette([&] { ++tutorials; },
                                      ActionPaletteInputEvent::make(ActionPaletteInput::activate()));
    palette.setInputEvent(ActionPaletteInputEvent::make(ActionPaletteInput::move(1)));
    palette.setInputEvent(ActionPaletteInputEvent::make(ActionPaletteInput::openInstruction()));
    EXPECT_EQ(tutorials, 0);
    palette.setInputEvent(ActionPaletteInputEvent::make(ActionPaletteInput::activate()));
    EXPECT_EQ(tutorials, 1);
    palette.click();
    EXPECT_EQ(tutorials, 2);
}

} // namespace

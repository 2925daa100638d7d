#include "UI/Library/LibraryKeyEventFilter.h"
#include "UI/Library/LibraryKeyboard.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace corvalo;

namespace {

using Action = LibraryPanelAction;
using Kind = LibraryItemKind;

constexpr Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers shift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers alt = Qt::AltModifier;    // ⌥
constexpr Qt::KeyboardModifiers super = Qt::MetaModifier; // ⌘

// A letter as X11 reports it: with Control held the typed text is a control character.
LibraryKeyPress letter(char ch, Qt::KeyboardModifiers modifiers) {
    const int key = Qt::Key_A + (ch - 'a');
    const QString text = modifiers.testFlag(Qt::ControlModifier)
                             ? QString(QChar(ch - 'a' + 1))
                             : QString(QChar(modifiers.testFlag(Qt::ShiftModifier) ? ch - 32 : ch));
    return LibraryKeyPress{key, modifiers, text};
}

LibraryKeyPress key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                    const QString& text = QString()) {
    return LibraryKeyPress{key, modifiers, text};
}

LibraryKeyContext selected(Kind kind) {
    LibraryKeyContext context;
    context.selectedItemKind = kind;
    return context;
}

LibraryKeyContext nothingSelected() {
    return LibraryKeyContext{};
}

LibraryKeyContext withPalette(LibraryKeyContext context) {
    context.paletteOpen = true;
    return context;
}

LibraryKeyContext withEditor(LibraryKeyContext context) {
    context.inlineEditorOpen = true;
    return context;
}

LibraryKeyContext withSheet(LibraryKeyContext context) {
    context.sheetOrWindowOpen = true;
    return context;
}

CustomTransformAction customAction(const QString& name, std::optional<QString> keyEquivalent, bool enabled) {
    CustomTransformAction action;
    action.id = QUuid::createUuid();
    action.name = name;
    action.instructions = name;
    action.keyEquivalent = std::move(keyEquivalent);
    action.isEnabled = enabled;
    return action;
}

std::optional<LibraryPanelCommand> does(Action action) {
    return LibraryPanelCommand{action};
}

std::optional<LibraryPanelCommand> moves(Action action, int offset) {
    return LibraryPanelCommand{action, offset};
}

std::optional<LibraryPanelCommand> runs(BuiltInTransform transform) {
    return LibraryPanelCommand{Action::runBuiltInTransform, 0, transform};
}

const std::optional<LibraryPanelCommand> ignored = std::nullopt;

struct KeyCase {
    const char* name;
    LibraryKeyContext context;
    LibraryKeyPress press;
    std::optional<LibraryPanelCommand> expected;
};

void expectCommands(const std::vector<KeyCase>& cases) {
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(libraryPanelCommand(c.press, c.context), c.expected);
    }
}

TEST(LibraryKeyboardTest, OpenSheetsEscapeAndTheInlineEditor) {
    const LibraryKeyContext clip = selected(Kind::clipboard);
    expectCommands({
        {"sheet takes ⌃T", withSheet(clip), letter('t', ctrl), ignored},
        {"sheet takes ↓", withSheet(clip), key(Qt::Key_Down), ignored},
        {"sheet takes Escape", withSheet(withEditor(clip)), key(Qt::Key_Escape), ignored},
        {"Escape closes the editor first", withPalette(withEditor(clip)), key(Qt::Key_Escape),
         does(Action::closeInlineEditor)},
        {"then the palette", withPalette(clip), key(Qt::Key_Escape),
         does(Action::closePaletteAndFocusSearch)},
        {"then the panel", clip, key(Qt::Key_Escape), does(Action::dismissPanel)},
        {"Escape with modifiers", nothingSelected(), key(Qt::Key_Escape, shift | ctrl),
         does(Action::dismissPanel)},
        {"⌃W closes the panel", clip, letter('w', ctrl), does(Action::dismissPanel)},
        {"⌃W closes it with the palette open", withPalette(nothingSelected()), letter('w', ctrl),
         does(Action::dismissPanel)},
        {"⌃⇧W does not", clip, letter('w', ctrl | shift), ignored},
        {"sheet takes ⌃W", withSheet(clip), letter('w', ctrl), ignored},
        {"editor takes ⌃W", withEditor(clip), letter('w', ctrl), ignored},
        {"editor takes ⌃D", withEditor(clip), letter('d', ctrl), ignored},
        {"editor takes ↓", withEditor(clip), key(Qt::Key_Down), ignored},
        {"editor takes ⌃K", withEditor(clip), letter('k', ctrl), ignored},
        {"editor takes ⇧↩", withEditor(clip), key(Qt::Key_Return, shift), ignored},
    });
}

TEST(LibraryKeyboardTest, ControlTable) {
    const LibraryKeyContext clip = selected(Kind::clipboard);
    const LibraryKeyContext shot = selected(Kind::screenshot);
    const LibraryKeyContext snip = selected(Kind::snippet);
    const LibraryKeyContext none = nothingSelected();
    expectCommands({
        {"⌃⇧N opens the note sheet", clip, letter('n', ctrl | shift), does(Action::openNoteEditor)},
        {"⌃⇧N without selection", none, letter('n', ctrl | shift), does(Action::doNothing)},
        {"⌃⌥N new snippet", none, letter('n', ctrl | alt), does(Action::beginNewSnippet)},
        {"⌃N moves down", clip, letter('n', ctrl), moves(Action::moveSelection, 1)},
        {"⌃N moves the palette", withPalette(clip), letter('n', ctrl),
         moves(Action::movePaletteSelection, 1)},
        {"⌃⌘N", clip, letter('n', ctrl | super), ignored},
        {"⌃⇧⌥N", clip, letter('n', ctrl | shift | alt), ignored},
        {"⌃⇧P on an entry", clip, letter('p', ctrl | shift), does(Action::doNothing)},
        {"⌃⇧P on a screenshot", shot, letter('p', ctrl | shift), does(Action::pinScreenshot)},
        {"⌃⇧P without selection", none, letter('p', ctrl | shift), moves(Action::moveSelection, -1)},
        {"⌃⇧P without selection, palette", withPalette(none), letter('p', ctrl | shift),
         moves(Action::movePaletteSelection, -1)},
        {"⌃P moves up", clip, letter('p', ctrl), moves(Action::moveSelection, -1)},
        {"⌃⌥P moves up", clip, letter('p', ctrl | alt), moves(Action::moveSelection, -1)},
        {"⌃P moves the palette", withPalette(shot), letter('p', ctrl),
         moves(Action::movePaletteSelection, -1)},
        {"⌃K opens the palette", none, letter('k', ctrl), does(Action::openPalette)},
        {"⌃⇧K closes it", withPalette(clip), letter('k', ctrl | shift), does(Action::closePalette)},
        {"⌃T", none, letter('t', ctrl), runs(BuiltInTransform::translate)},
        {"⌃⇧T", clip, letter('t', ctrl | shift), runs(BuiltInTransform::translate)},
        {"⌃T with the palette open", withPalette(clip), letter('t', ctrl), runs(BuiltInTransform::translate)},
        {"⌃⇧S captures", clip, letter('s', ctrl | shift), does(Action::captureScreenshot)},
        {"⌃S summarises", clip, letter('s', ctrl), runs(BuiltInTransform::summarize)},
        {"⌃⇧M opens the note sheet", snip, letter('m', ctrl | shift), does(Action::openNoteEditor)},
        {"⌃⇧M without selection", none, letter('m', ctrl | shift), does(Action::doNothing)},
        {"⌃M business e-mail", clip, letter('m', ctrl), runs(BuiltInTransform::businessEmail)},
        {"⌃⌥M", clip, letter('m', ctrl | alt), ignored},
        {"⌃⇧L retries OCR", snip, letter('l', ctrl | shift), does(Action::retryOCR)},
        {"⌃⇧L without selection", none, letter('l', ctrl | shift), runs(BuiltInTransform::bulletList)},
        {"⌃L bullet list", clip, letter('l', ctrl), runs(BuiltInTransform::bulletList)},
        {"⌃R structure", clip, letter('r', ctrl | alt), runs(BuiltInTransform::structure)},
        {"⌃⇧O captures text", none, letter('o', ctrl | shift), does(Action::captureOCR)},
        {"⌃O copies OCR", shot, letter('o', ctrl), does(Action::copyOCR)},
        {"⌃O without selection", none, letter('o', ctrl), does(Action::doNothing)},
        {"⌃U parts", clip, letter('u', ctrl | super), does(Action::openParts)},
        {"⌃U without selection", none, letter('u', ctrl), does(Action::doNothing)},
        {"⌃⇧E saves a screenshot", shot, letter('e', ctrl | shift), does(Action::saveScreenshot)},
        {"⌃⇧E on a snippet", snip, letter('e', ctrl | shift), does(Action::doNothing)},
        {"⌃⇧E without selection", none, letter('e', ctrl | shift), does(Action::doNothing)},
        {"⌃E edits", snip, letter('e', ctrl), does(Action::beginEditing)},
        {"⌃E without selection", none, letter('e', ctrl), does(Action::doNothing)},
        {"⌃⇧B toggles the scope", none, letter('b', ctrl | shift), does(Action::toggleScope)},
        {"⌃B saves as snippet", clip, letter('b', ctrl), does(Action::saveAsSnippet)},
        {"⌃B without selection", none, letter('b', ctrl), does(Action::doNothing)},
        {"⌃I instruction", none, letter('i', ctrl), does(Action::openInstructionComposer)},
        {"⌃D deletes", shot, letter('d', ctrl), does(Action::deleteItem)},
        {"⌃D without selection", none, letter('d', ctrl), does(Action::doNothing)},
        {"⌃, settings", none, key(Qt::Key_Comma, ctrl, QStringLiteral(",")), does(Action::openSettings)},
        {"⌃Z is left to the field", clip, letter('z', ctrl), ignored},
        {"⌃C is left to the field", clip, letter('c', ctrl), ignored},
        {"⌃↓ moves nothing", clip, key(Qt::Key_Down, ctrl), ignored},
        {"⌃↩ is not a Return command", clip, key(Qt::Key_Return, ctrl, QStringLiteral("\r")), ignored},
    });
}

TEST(LibraryKeyboardTest, CustomActionsTakeTheLettersLeftOver) {
    LibraryKeyContext context = selected(Kind::clipboard);
    const CustomTransformAction disabledX = customAction(QStringLiteral("off"), QStringLiteral("x"), false);
    const CustomTransformAction enabledX = customAction(QStringLiteral("on"), QStringLiteral("X"), true);
    const CustomTransformAction laterX = customAction(QStringLiteral("later"), QStringLiteral("x"), true);
    const CustomTransformAction onT = customAction(QStringLiteral("t"), QStringLiteral("t"), true);
    const CustomTransformAction blankKey = customAction(QStringLiteral("blank"), QString(), true);
    context.customActions = {disabledX, enabledX, laterX, onT, blankKey};
    const std::optional<LibraryPanelCommand> runsEnabledX =
        LibraryPanelCommand{Action::runCustomAction, 0, std::nullopt, enabledX};
    LibraryKeyContext none = context;
    none.selectedItemKind.reset();
    expectCommands({
        {"⌃X runs the first enabled action", context, letter('x', ctrl), runsEnabledX},
        {"⌃⌥X", context, letter('x', ctrl | alt), runsEnabledX},
        {"⌃⌘X", context, letter('x', ctrl | super), runsEnabledX},
        {"⌃⇧X", context, letter('x', ctrl | shift), ignored},
        {"⌃X without selection", none, letter('x', ctrl), ignored},
        {"a built-in letter wins", context, letter('t', ctrl), runs(BuiltInTransform::translate)},
        {"a key without characters", context, key(Qt::Key_F5, ctrl), ignored},
    });
}

TEST(LibraryKeyboardTest, PlainTable) {
    const LibraryKeyContext clip = selected(Kind::clipboard);
    const LibraryKeyContext none = nothingSelected();
    expectCommands({
        {"↓", clip, key(Qt::Key_Down), moves(Action::moveSelection, 1)},
        {"⌘↓", clip, key(Qt::Key_Down, super), moves(Action::moveSelection, 1)},
        {"⌥↓ on the keypad", clip, key(Qt::Key_Down, alt | Qt::KeypadModifier),
         moves(Action::moveSelection, 1)},
        {"↓ in the palette", withPalette(clip), key(Qt::Key_Down), moves(Action::movePaletteSelection, 1)},
        {"↑", none, key(Qt::Key_Up, shift), moves(Action::moveSelection, -1)},
        {"↑ in the palette", withPalette(none), key(Qt::Key_Up), moves(Action::movePaletteSelection, -1)},
        {"⇧↩ pastes plain text", clip, key(Qt::Key_Return, shift), does(Action::pastePlainText)},
        {"⇧⌘↩ pastes plain text", clip, key(Qt::Key_Return, shift | super), does(Action::pastePlainText)},
        {"⇧ keypad Enter", clip, key(Qt::Key_Enter, shift | Qt::KeypadModifier),
         does(Action::pastePlainText)},
        {"⇧↩ without selection", none, key(Qt::Key_Return, shift), does(Action::doNothing)},
        {"⌘↩ only copies", clip, key(Qt::Key_Return, super), does(Action::copyOnly)},
        {"⌘↩ without selection", none, key(Qt::Key_Return, super), does(Action::doNothing)},
        {"↩ is left to the field", clip, key(Qt::Key_Return), ignored},
        {"⌥↩ is left to the field", clip, key(Qt::Key_Return, alt), ignored},
        {"typing", clip, letter('a', Qt::NoModifier), ignored},
        {"⇧ typing", clip, letter('a', shift), ignored},
        {"Tab", clip, key(Qt::Key_Tab), ignored},
    });
}

TEST(LibraryKeyboardTest, SearchFieldReturn) {
    EXPECT_EQ(librarySearchSubmitCommand(withPalette(selected(Kind::snippet))).action,
              Action::activatePaletteCommand);
    EXPECT_EQ(librarySearchSubmitCommand(withPalette(nothingSelected())).action,
              Action::activatePaletteCommand);
    EXPECT_EQ(librarySearchSubmitCommand(selected(Kind::screenshot)).action, Action::activateSelected);
    EXPECT_EQ(librarySearchSubmitCommand(nothingSelected()).action, Action::doNothing);
}

TEST(LibraryKeyboardTest, CommandCharactersAndModifiers) {
    const struct {
        const char* name;
        LibraryKeyPress press;
        QString characters;
    } cases[] = {
        {"control letter", letter('n', ctrl), QStringLiteral("n")},
        {"control shift letter", letter('s', ctrl | shift), QStringLiteral("s")},
        {"comma", key(Qt::Key_Comma, ctrl), QStringLiteral(",")},
        {"shifted punctuation", key(Qt::Key_Less, ctrl | shift, QStringLiteral("<")), QStringLiteral("<")},
        {"letter beyond ASCII", key(Qt::Key_Adiaeresis, ctrl), QStringLiteral("ä")},
        {"typed capital", letter('a', shift), QStringLiteral("a")},
        {"arrow", key(Qt::Key_Down, ctrl), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.press.characters(), c.characters);
    }
    const LibraryKeyPress withLocks =
        key(Qt::Key_N, ctrl | shift | Qt::KeypadModifier | Qt::GroupSwitchModifier);
    EXPECT_EQ(withLocks.commandModifiers(), ctrl | shift);
}

TEST(LibraryKeyboardTest, NoteShortcutAndScopeToggle) {
    EXPECT_TRUE(LibraryNoteShortcut::matches(QStringLiteral("N"), ctrl | shift));
    EXPECT_TRUE(LibraryNoteShortcut::matches(QStringLiteral("m"), ctrl | shift | Qt::KeypadModifier));
    EXPECT_FALSE(LibraryNoteShortcut::matches(QStringLiteral("n"), ctrl));
    EXPECT_FALSE(LibraryNoteShortcut::matches(QStringLiteral("n"), ctrl | shift | alt));
    EXPECT_FALSE(LibraryNoteShortcut::matches(QStringLiteral("b"), ctrl | shift));

    EXPECT_EQ(toggledScope(HistoryPresentationScope::all), HistoryPresentationScope::snippets);
    EXPECT_EQ(toggledScope(HistoryPresentationScope::snippets), HistoryPresentationScope::all);
}

// Stands in for the search field: counts the key events that reach it.
class KeyTarget : public QObject {
public:
    int keyPresses = 0;
    bool event(QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            ++keyPresses;
            return true;
        }
        return QObject::event(event);
    }
};

TEST(LibraryKeyEventFilterTest, PanelKeysNeverReachTheField) {
    KeyTarget field;
    LibraryKeyEventFilter filter([] { return selected(Kind::clipboard); });
    field.installEventFilter(&filter);
    QSignalSpy triggered(&filter, &LibraryKeyEventFilter::commandTriggered);

    // ⌃K deletes to the end of the line in a text field; here it opens the palette.
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_K, Qt::ControlModifier, QStringLiteral("\x0b"));
    override.ignore();
    QCoreApplication::sendEvent(&field, &override);
    EXPECT_TRUE(override.isAccepted());
    EXPECT_EQ(triggered.count(), 0);

    QKeyEvent press(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier, QStringLiteral("\x0b"));
    QCoreApplication::sendEvent(&field, &press);
    ASSERT_EQ(triggered.count(), 1);
    EXPECT_EQ(triggered.first().first().value<LibraryPanelCommand>().action, Action::openPalette);
    EXPECT_EQ(field.keyPresses, 0);

    // Held ↓ repeats.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(&field, &repeat);
    QCoreApplication::sendEvent(&field, &repeat);
    EXPECT_EQ(triggered.count(), 3);

    // ⌃C and typing stay with the field.
    QKeyEvent copyOverride(QEvent::ShortcutOverride, Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));
    copyOverride.ignore();
    QCoreApplication::sendEvent(&field, &copyOverride);
    EXPECT_FALSE(copyOverride.isAccepted());
    QKeyEvent typing(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(&field, &typing);
    EXPECT_EQ(field.keyPresses, 1);
    EXPECT_EQ(triggered.count(), 3);
}

} // namespace

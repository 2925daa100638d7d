#include "UI/Library/LibraryKeyboard.h"

#include <QKeyEvent>

#include <algorithm>

namespace corvalo {

namespace {

constexpr Qt::KeyboardModifiers commandModifierMask =
    Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;
// Qt gives keys that type a character the character's code point; named keys lie above.
constexpr int firstNamedKey = 0x01000000;

LibraryPanelCommand command(LibraryPanelAction action) {
    return LibraryPanelCommand{action};
}

LibraryPanelCommand transform(BuiltInTransform builtIn) {
    return LibraryPanelCommand{LibraryPanelAction::runBuiltInTransform, 0, builtIn};
}

// While the palette is open the moving keys move its highlight, not the list's selection.
LibraryPanelCommand move(const LibraryKeyContext& context, int offset) {
    return LibraryPanelCommand{context.paletteOpen ? LibraryPanelAction::movePaletteSelection
                                                   : LibraryPanelAction::moveSelection,
                               offset};
}

LibraryPanelCommand withSelectedItem(const LibraryKeyContext& context, LibraryPanelAction action) {
    return command(context.selectedItemKind ? action : LibraryPanelAction::doNothing);
}

LibraryPanelCommand onSelectedScreenshot(const LibraryKeyContext& context, LibraryPanelAction action) {
    return command(context.selectedItemKind == LibraryItemKind::screenshot ? action
                                                                           : LibraryPanelAction::doNothing);
}

// Control held, characters that no built-in letter claims: the first enabled custom action
// with that key equivalent, when Shift is not held and an item is selected.
std::optional<LibraryPanelCommand> customActionCommand(const QString& characters,
                                                       Qt::KeyboardModifiers modifiers,
                                                       const LibraryKeyContext& context) {
    if (modifiers.testFlag(Qt::ShiftModifier) || !context.selectedItemKind || characters.isEmpty()) {
        return std::nullopt;
    }
    for (const CustomTransformAction& action : context.customActions) {
        if (action.isEnabled && action.keyEquivalent && action.keyEquivalent->toLower() == characters) {
            return LibraryPanelCommand{LibraryPanelAction::runCustomAction, 0, std::nullopt, action};
        }
    }
    return std::nullopt;
}

std::optional<LibraryPanelCommand> controlCommand(const QString& characters, Qt::KeyboardModifiers modifiers,
                                                  const LibraryKeyContext& context) {
    using Action = LibraryPanelAction;
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    const bool selected = context.selectedItemKind.has_value();
    const char16_t letter = characters.size() == 1 ? characters.at(0).unicode() : 0;
    switch (letter) {
    case u'n':
        if (LibraryNoteShortcut::matches(characters, modifiers)) {
            return withSelectedItem(context, Action::openNoteEditor);
        }
        if (modifiers == (Qt::ControlModifier | Qt::AltModifier)) {
            return command(Action::beginNewSnippet);
        }
        if (modifiers == Qt::ControlModifier) {
            return move(context, 1);
        }
        return std::nullopt;
    case u'p':
        return shift && selected ? onSelectedScreenshot(context, Action::pinScreenshot) : move(context, -1);
    case u'k':
        return command(context.paletteOpen ? Action::closePalette : Action::openPalette);
    case u't':
        return transform(BuiltInTransform::translate);
    case u's':
        return shift ? command(Action::captureScreenshot) : transform(BuiltInTransform::summarize);
    case u'm':
        if (LibraryNoteShortcut::matches(characters, modifiers)) {
            return withSelectedItem(context, Action::openNoteEditor);
        }
        if (modifiers == Qt::ControlModifier) {
            return transform(BuiltInTransform::businessEmail);
        }
        return std::nullopt;
    case u'l':
        return shift && selected ? command(Action::retryOCR) : transform(BuiltInTransform::bulletList);
    case u'r':
        return transform(BuiltInTransform::structure);
    case u'o':
        return shift ? command(Action::captureOCR) : withSelectedItem(context, Action::copyOCR);
    case u'u':
        return withSelectedItem(context, Action::openParts);
    case u'e':
        return shift ? onSelectedScreenshot(context, Action::saveScreenshot)
                     : withSelectedItem(context, Action::beginEditing);
    case u'b':
        return shift ? command(Action::toggleScope) : withSelectedItem(context, Action::saveAsSnippet);
    case u'i':
        return command(Action::openInstructionComposer);
    case u'd':
        return withSelectedItem(context, Action::deleteItem);
    case u',':
        return command(Action::openSettings);
    default:
        return customActionCommand(characters, modifiers, context);
    }
}

std::optional<LibraryPanelCommand> plainCommand(int key, Qt::KeyboardModifiers modifiers,
                                                const LibraryKeyContext& context) {
    switch (key) {
    case Qt::Key_Down:
        return move(context, 1);
    case Qt::Key_Up:
        return move(context, -1);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (modifiers.testFlag(Qt::ShiftModifier)) {
            return withSelectedItem(context, LibraryPanelAction::pastePlainText);
        }
        if (modifiers.testFlag(Qt::MetaModifier)) {
            return withSelectedItem(context, LibraryPanelAction::copyOnly);
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// From the instruction composer's text field only the keys that move the palette's
// selection come through (the palette drops them while the composer shows); every other
// key belongs to the text being typed.
std::optional<LibraryPanelCommand> composerCommand(const LibraryKeyPress& press,
                                                   Qt::KeyboardModifiers modifiers,
                                                   const LibraryKeyContext& context) {
    if (!modifiers.testFlag(Qt::ControlModifier)) {
        return press.key == Qt::Key_Down || press.key == Qt::Key_Up
                   ? plainCommand(press.key, modifiers, context)
                   : std::nullopt;
    }
    const QString characters = press.characters();
    const bool moveDown = characters == u"n" && modifiers == Qt::ControlModifier;
    const bool moveUp = characters == u"p" && !modifiers.testFlag(Qt::ShiftModifier);
    return moveDown || moveUp ? controlCommand(characters, modifiers, context) : std::nullopt;
}

} // namespace

LibraryKeyPress LibraryKeyPress::fromEvent(const QKeyEvent& event) {
    return LibraryKeyPress{event.key(), event.modifiers(), event.text()};
}

QString LibraryKeyPress::characters() const {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        return QString(QChar(u'a' + (key - Qt::Key_A)));
    }
    const bool typesText = !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar unit) {
        return unit.category() != QChar::Other_Control;
    });
    if (typesText) {
        return text.toLower();
    }
    if (key > 0x20 && key < firstNamedKey) {
        const char32_t scalar = char32_t(key);
        return QString::fromUcs4(&scalar, 1).toLower();
    }
    return {};
}

Qt::KeyboardModifiers LibraryKeyPress::commandModifiers() const {
    return modifiers & commandModifierMask;
}

bool LibraryNoteShortcut::matches(const QString& characters, Qt::KeyboardModifiers modifiers) {
    const QString lowered = characters.toLower();
    return (lowered == u"n" || lowered == u"m") &&
           (modifiers & commandModifierMask) == (Qt::ControlModifier | Qt::ShiftModifier);
}

std::optional<LibraryPanelCommand> libraryPanelCommand(const LibraryKeyPress& press,
                                                       const LibraryKeyContext& context) {
    if (context.sheetOrWindowOpen) {
        return std::nullopt;
    }
    if (press.key == Qt::Key_Escape) {
        if (context.inlineEditorOpen) {
            return command(LibraryPanelAction::closeInlineEditor);
        }
        return command(context.paletteOpen ? LibraryPanelAction::closePaletteAndFocusSearch
                                           : LibraryPanelAction::dismissPanel);
    }
    if (context.inlineEditorOpen) {
        return std::nullopt;
    }
    const Qt::KeyboardModifiers modifiers = press.commandModifiers();
    if (modifiers == Qt::ControlModifier && press.characters() == u"w") {
        // The desktop's close key, as in every other window of the program.
        return command(LibraryPanelAction::dismissPanel);
    }
    if (context.instructionComposerFocused) {
        return composerCommand(press, modifiers, context);
    }
    if (modifiers.testFlag(Qt::ControlModifier)) {
        return controlCommand(press.characters(), modifiers, context);
    }
    return plainCommand(press.key, modifiers, context);
}

LibraryPanelCommand librarySearchSubmitCommand(const LibraryKeyContext& context) {
    if (context.paletteOpen) {
        return command(LibraryPanelAction::activatePaletteCommand);
    }
    return withSelectedItem(context, LibraryPanelAction::activateSelected);
}

HistoryPresentationScope toggledScope(HistoryPresentationScope scope) {
    return scope == HistoryPresentationScope::snippets ? HistoryPresentationScope::all
                                                       : HistoryPresentationScope::snippets;
}

} // namespace corvalo

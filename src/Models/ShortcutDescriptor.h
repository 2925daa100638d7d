#pragma once

#include "Models/Decoded.h"
#include "Models/RawValue.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <Qt>

#include <map>
#include <optional>

namespace corvalo {

// The five things a global hot key can do.
enum class ShortcutAction {
    showClipboard,     // copy the current selection, then show the clipboard library
    pasteClipboard,    // show the library to paste an item into the previous application
    showSnippets,      // show the library on the snippets
    captureScreenshot, // capture a dragged screen area as a screenshot
    captureOCR,        // capture a dragged screen area and copy its recognised text
};

template <> struct RawValues<ShortcutAction> {
    static constexpr std::array cases{
        std::pair{ShortcutAction::showClipboard, "showClipboard"},
        std::pair{ShortcutAction::pasteClipboard, "pasteClipboard"},
        std::pair{ShortcutAction::showSnippets, "showSnippets"},
        std::pair{ShortcutAction::captureScreenshot, "captureScreenshot"},
        std::pair{ShortcutAction::captureOCR, "captureOCR"},
    };
};

struct ShortcutDescriptor;
// One descriptor per action; iterates in the actions' canonical order, so the
// settings file lists them the same way at every save.
using ShortcutMap = std::map<ShortcutAction, ShortcutDescriptor>;

// One key combination: a virtual key code (a US key position, see VirtualKeyCodes.h)
// and a modifier mask. Both are stored in settings.json exactly as held here.
struct ShortcutDescriptor {
    static constexpr quint32 commandModifier = 0x100; // Super
    static constexpr quint32 shiftModifier = 0x200;
    static constexpr quint32 optionModifier = 0x800; // Alt
    static constexpr quint32 controlModifier = 0x1000;

    quint32 keyCode = 0;
    quint32 carbonModifiers = 0;

    friend bool operator==(const ShortcutDescriptor&, const ShortcutDescriptor&) = default;

    // "⌃⌥⇧⌘" for the modifiers that are set, always in that order, then the key's
    // label, with no separator ("⌃⇧C", "⌥Space"). Other mask bits show nothing.
    QString displayString() const;

    // The combination of a key press: the code of the key's US position and the mask
    // of Ctrl, Alt, Shift and Super; the keypad flag and every other modifier are
    // dropped. A press without modifiers still gives a descriptor (the recorder refuses
    // it). None for a key that has no position in the table (a lone modifier, media
    // keys, Print and the like), since no code could be stored for it.
    static std::optional<ShortcutDescriptor> fromKeyPress(int qtKey, Qt::KeyboardModifiers modifiers);

    // Ctrl+Shift with C, V, B, S and O.
    static const ShortcutMap& defaults();

    QJsonObject toJSON() const;
    // Both keys required, each an unsigned 32-bit whole number.
    static Decoded<ShortcutDescriptor> fromJSON(const QJsonValue& value);
};

inline size_t qHash(const ShortcutDescriptor& descriptor, size_t seed = 0) {
    return qHashMulti(seed, descriptor.keyCode, descriptor.carbonModifiers);
}

// The label of a key code: the letter, digit or symbol of its US key, "Space", or
// "Key " and the code in decimal for every other code, whatever its size.
class KeyCodeLabel {
public:
    KeyCodeLabel() = delete;
    static QString label(quint32 keyCode);
};

// The map is written as one array alternating an action's raw value and its
// descriptor object.
QJsonArray encodeShortcutMap(const ShortcutMap& shortcuts);
// Pairs in any order; a repeated action keeps its last pair. An odd length, an
// unknown action or a bad descriptor refuses the whole map.
Decoded<ShortcutMap> decodeShortcutMap(const QJsonValue& value);

} // namespace corvalo

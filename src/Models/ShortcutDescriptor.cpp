#include "Models/ShortcutDescriptor.h"

#include "Models/JSONCoding.h"
#include "Models/VirtualKeyCodes.h"

#include <array>

namespace corvalo {

namespace {

struct Label {
    VirtualKey key;
    const char* text;
};

constexpr std::array labels{
    Label{VirtualKey::A, "A"},         Label{VirtualKey::S, "S"},      Label{VirtualKey::D, "D"},
    Label{VirtualKey::F, "F"},         Label{VirtualKey::H, "H"},      Label{VirtualKey::G, "G"},
    Label{VirtualKey::Z, "Z"},         Label{VirtualKey::X, "X"},      Label{VirtualKey::C, "C"},
    Label{VirtualKey::V, "V"},         Label{VirtualKey::B, "B"},      Label{VirtualKey::Q, "Q"},
    Label{VirtualKey::W, "W"},         Label{VirtualKey::E, "E"},      Label{VirtualKey::R, "R"},
    Label{VirtualKey::Y, "Y"},         Label{VirtualKey::T, "T"},      Label{VirtualKey::Digit1, "1"},
    Label{VirtualKey::Digit2, "2"},    Label{VirtualKey::Digit3, "3"}, Label{VirtualKey::Digit4, "4"},
    Label{VirtualKey::Digit6, "6"},    Label{VirtualKey::Digit5, "5"}, Label{VirtualKey::Equal, "="},
    Label{VirtualKey::Digit9, "9"},    Label{VirtualKey::Digit7, "7"}, Label{VirtualKey::Minus, "-"},
    Label{VirtualKey::Digit8, "8"},    Label{VirtualKey::Digit0, "0"}, Label{VirtualKey::O, "O"},
    Label{VirtualKey::U, "U"},         Label{VirtualKey::I, "I"},      Label{VirtualKey::P, "P"},
    Label{VirtualKey::L, "L"},         Label{VirtualKey::J, "J"},      Label{VirtualKey::K, "K"},
    Label{VirtualKey::Semicolon, ";"}, Label{VirtualKey::N, "N"},      Label{VirtualKey::M, "M"},
    Label{VirtualKey::Space, "Space"},
};

constexpr ShortcutDescriptor controlShift(VirtualKey key) {
    return ShortcutDescriptor{code(key),
                              ShortcutDescriptor::controlModifier | ShortcutDescriptor::shiftModifier};
}

} // namespace

QString KeyCodeLabel::label(quint32 keyCode) {
    for (const Label& label : labels) {
        if (code(label.key) == keyCode) {
            return QString::fromLatin1(label.text);
        }
    }
    // Real key codes fit in 16 bits; a larger one can only come from an edited
    // settings file, and is shown as stored rather than cut down to another key.
    return QStringLiteral("Key %1").arg(keyCode);
}

QString ShortcutDescriptor::displayString() const {
    QString text;
    if (carbonModifiers & controlModifier) {
        text += QStringLiteral("⌃");
    }
    if (carbonModifiers & optionModifier) {
        text += QStringLiteral("⌥");
    }
    if (carbonModifiers & shiftModifier) {
        text += QStringLiteral("⇧");
    }
    if (carbonModifiers & commandModifier) {
        text += QStringLiteral("⌘");
    }
    return text + KeyCodeLabel::label(keyCode);
}

std::optional<ShortcutDescriptor> ShortcutDescriptor::fromKeyPress(int qtKey,
                                                                   Qt::KeyboardModifiers modifiers) {
    const auto keyCode = VirtualKeyCodes::fromQtKey(qtKey, modifiers.testFlag(Qt::KeypadModifier));
    if (!keyCode) {
        return std::nullopt;
    }
    quint32 mask = 0;
    if (modifiers.testFlag(Qt::ControlModifier)) {
        mask |= controlModifier;
    }
    if (modifiers.testFlag(Qt::AltModifier)) {
        mask |= optionModifier;
    }
    if (modifiers.testFlag(Qt::ShiftModifier)) {
        mask |= shiftModifier;
    }
    if (modifiers.testFlag(Qt::MetaModifier)) {
        mask |= commandModifier;
    }
    return ShortcutDescriptor{*keyCode, mask};
}

const ShortcutMap& ShortcutDescriptor::defaults() {
    static const ShortcutMap map{
        {ShortcutAction::showClipboard, controlShift(VirtualKey::C)},
        {ShortcutAction::pasteClipboard, controlShift(VirtualKey::V)},
        {ShortcutAction::showSnippets, controlShift(VirtualKey::B)},
        {ShortcutAction::captureScreenshot, controlShift(VirtualKey::S)},
        {ShortcutAction::captureOCR, controlShift(VirtualKey::O)},
    };
    return map;
}

QJsonObject ShortcutDescriptor::toJSON() const {
    return QJsonObject{
        {QStringLiteral("carbonModifiers"), static_cast<qint64>(carbonModifiers)},
        {QStringLiteral("keyCode"), static_cast<qint64>(keyCode)},
    };
}

Decoded<ShortcutDescriptor> ShortcutDescriptor::fromJSON(const QJsonValue& value) {
    if (!value.isObject()) {
        return decodeFailure(QStringLiteral("expected a shortcut object"));
    }
    const QJsonObject object = value.toObject();
    const auto keyCode = json::required(object, QStringLiteral("keyCode"), json::decodeUInt32);
    if (!keyCode) {
        return keyCode.error();
    }
    const auto modifiers = json::required(object, QStringLiteral("carbonModifiers"), json::decodeUInt32);
    if (!modifiers) {
        return modifiers.error();
    }
    return ShortcutDescriptor{*keyCode, *modifiers};
}

QJsonArray encodeShortcutMap(const ShortcutMap& shortcuts) {
    QJsonArray array;
    for (const auto& [action, descriptor] : shortcuts) {
        array.append(rawValue(action));
        array.append(descriptor.toJSON());
    }
    return array;
}

Decoded<ShortcutMap> decodeShortcutMap(const QJsonValue& value) {
    if (!value.isArray()) {
        return decodeFailure(QStringLiteral("expected an array of actions and shortcuts"));
    }
    const QJsonArray array = value.toArray();
    if (array.size() % 2 != 0) {
        return decodeFailure(QStringLiteral("an action without a shortcut"));
    }
    ShortcutMap shortcuts;
    for (qsizetype i = 0; i < array.size(); i += 2) {
        const auto action = decodeRawValue<ShortcutAction>(array.at(i));
        if (!action) {
            return action.error().at(QStringLiteral("[%1]").arg(i));
        }
        const auto descriptor = ShortcutDescriptor::fromJSON(array.at(i + 1));
        if (!descriptor) {
            return descriptor.error().at(QStringLiteral("[%1]").arg(i + 1));
        }
        shortcuts.insert_or_assign(*action, *descriptor);
    }
    return shortcuts;
}

} // namespace corvalo

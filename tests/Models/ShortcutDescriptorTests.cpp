#include "Models/ShortcutDescriptor.h"
#include "Models/VirtualKeyCodes.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

constexpr quint32 control = ShortcutDescriptor::controlModifier;
constexpr quint32 option = ShortcutDescriptor::optionModifier;
constexpr quint32 shift = ShortcutDescriptor::shiftModifier;
constexpr quint32 command = ShortcutDescriptor::commandModifier;

QJsonArray parseArray(const char* json) {
    return QJsonDocument::fromJson(json).array();
}

TEST(ShortcutAction, ListsTheFiveActionsInOrderAndReadsOnlyExactRawValues) {
    const auto cases = allCases<ShortcutAction>();
    QStringList raw;
    for (const ShortcutAction action : cases) {
        raw.append(rawValue(action));
        EXPECT_EQ(fromRawValue<ShortcutAction>(rawValue(action)), action);
    }
    EXPECT_EQ(raw, (QStringList{"showClipboard", "pasteClipboard", "showSnippets", "captureScreenshot",
                                "captureOCR"}));
    for (const char* unknown : {"ShowClipboard", "captureocr", "showClipboard ", "", "openSettings"}) {
        EXPECT_FALSE(fromRawValue<ShortcutAction>(QString::fromLatin1(unknown))) << unknown;
    }
}

TEST(ShortcutDescriptor, DisplayStringShowsModifierGlyphsInFixedOrderThenTheKeyLabel) {
    struct Case {
        quint32 modifiers;
        quint32 keyCode;
        const char* expected;
    };
    const Case cases[] = {
        {option, 49, "⌥Space"},
        {control, 41, "⌃;"},
        {command | shift | option | control, 0, "⌃⌥⇧⌘A"},
        {control | shift, 8, "⌃⇧C"},
        {control, 36, "⌃Key 36"},
        {0, 9, "V"},
        {0x400 | shift, 8, "⇧C"},       // caps lock adds nothing
        {0xFFFFFFFF, 31, "⌃⌥⇧⌘O"},      // neither do any other bits
        {command, 70000, "⌘Key 70000"}, // only an edited file holds such a code
        {0, 0xFFFFFFFF, "Key 4294967295"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShortcutDescriptor({c.keyCode, c.modifiers}).displayString(), QString::fromUtf8(c.expected))
            << c.expected;
    }
}

TEST(KeyCodeLabel, NamesUSKeyPositionsAndFallsBackToTheCode) {
    struct Case {
        quint32 keyCode;
        const char* label;
    };
    // The number row is not in key order; neither are the letters.
    const Case cases[] = {
        {0, "A"},
        {1, "S"},
        {6, "Z"},
        {11, "B"},
        {17, "T"},
        {18, "1"},
        {21, "4"},
        {22, "6"},
        {23, "5"},
        {24, "="},
        {25, "9"},
        {26, "7"},
        {27, "-"},
        {28, "8"},
        {29, "0"},
        {31, "O"},
        {32, "U"},
        {34, "I"},
        {37, "L"},
        {41, ";"},
        {45, "N"},
        {46, "M"},
        {49, "Space"},
        // Positions that exist but carry no label of their own.
        {10, "Key 10"},
        {30, "Key 30"},
        {33, "Key 33"},
        {36, "Key 36"},
        {39, "Key 39"},
        {50, "Key 50"},
        {65535, "Key 65535"},
        {65536, "Key 65536"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyCodeLabel::label(c.keyCode), QString::fromLatin1(c.label)) << c.keyCode;
    }
}

TEST(ShortcutDescriptor, DefaultsAreControlShiftWithCVBSO) {
    const ShortcutMap& defaults = ShortcutDescriptor::defaults();
    ASSERT_EQ(defaults.size(), 5u);
    const std::pair<ShortcutAction, const char*> expected[] = {
        {ShortcutAction::showClipboard, "⌃⇧C"}, {ShortcutAction::pasteClipboard, "⌃⇧V"},
        {ShortcutAction::showSnippets, "⌃⇧B"},  {ShortcutAction::captureScreenshot, "⌃⇧S"},
        {ShortcutAction::captureOCR, "⌃⇧O"},
    };
    for (const auto& [action, shown] : expected) {
        ASSERT_TRUE(defaults.contains(action));
        EXPECT_EQ(defaults.at(action).carbonModifiers, 4608u);
        EXPECT_EQ(defaults.at(action).displayString(), QString::fromUtf8(shown));
    }
    EXPECT_EQ(defaults.at(ShortcutAction::showClipboard), (ShortcutDescriptor{8, 4608}));
    EXPECT_EQ(defaults.at(ShortcutAction::captureScreenshot), (ShortcutDescriptor{1, 4608}));
    EXPECT_EQ(defaults.at(ShortcutAction::captureOCR), (ShortcutDescriptor{31, 4608}));
}

TEST(ShortcutDescriptor, FromKeyPressTakesTheUSKeyPositionAndTheFourModifiers) {
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        quint32 keyCode;
        quint32 mask;
    };
    const Case cases[] = {
        {Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, 8, 4608},
        {Qt::Key_A, Qt::MetaModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier, 0,
         control | option | shift | command},
        {Qt::Key_Space, Qt::AltModifier, 49, option},
        {Qt::Key_Semicolon, Qt::ControlModifier, 41, control},
        {Qt::Key_Escape, Qt::NoModifier, 53, 0},
        {Qt::Key_F1, Qt::MetaModifier, 0x7A, command},
        {Qt::Key_Return, Qt::ControlModifier, 36, control},
        {Qt::Key_Left, Qt::ControlModifier, 0x7B, control},
        // X11 reports the shifted symbol; the position is that of the key typing it.
        {Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier, 18, 4608},
        {Qt::Key_Colon, Qt::ControlModifier | Qt::ShiftModifier, 41, 4608},
        {Qt::Key_Asterisk, Qt::ShiftModifier, 28, shift},
        {Qt::Key_Backtab, Qt::ShiftModifier, 48, shift},
        // Keypad keys keep their own positions; the keypad flag itself is dropped.
        {Qt::Key_Asterisk, Qt::KeypadModifier, 0x43, 0},
        {Qt::Key_5, Qt::KeypadModifier | Qt::ControlModifier, 0x57, control},
        {Qt::Key_Enter, Qt::KeypadModifier, 0x4C, 0},
        {Qt::Key_Home, Qt::KeypadModifier, 0x59, 0}, // keypad 7 without NumLock
        {Qt::Key_Home, Qt::NoModifier, 0x73, 0},
        {Qt::Key_Enter, Qt::NoModifier, 0x4C, 0}, // a keypad key reported without the flag
        {Qt::Key_C, Qt::KeypadModifier | Qt::ControlModifier, 8, control},
        // Modifiers the mask has no bit for are dropped.
        {Qt::Key_V, Qt::GroupSwitchModifier | Qt::ControlModifier, 9, control},
    };
    for (const Case& c : cases) {
        const auto descriptor = ShortcutDescriptor::fromKeyPress(c.qtKey, c.modifiers);
        ASSERT_TRUE(descriptor) << std::hex << c.qtKey;
        EXPECT_EQ(*descriptor, (ShortcutDescriptor{c.keyCode, c.mask})) << std::hex << c.qtKey;
    }
    EXPECT_EQ(*ShortcutDescriptor::fromKeyPress(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier),
              ShortcutDescriptor::defaults().at(ShortcutAction::showClipboard));
}

TEST(ShortcutDescriptor, FromKeyPressGivesNothingForKeysWithoutAPosition) {
    for (const int key : {int(Qt::Key_Control), int(Qt::Key_Shift), int(Qt::Key_Alt), int(Qt::Key_Super_L),
                          int(Qt::Key_CapsLock), int(Qt::Key_Print), int(Qt::Key_unknown), 0}) {
        EXPECT_FALSE(ShortcutDescriptor::fromKeyPress(key, Qt::ControlModifier)) << std::hex << key;
    }
}

TEST(VirtualKeyCodes, EveryCodeWithAQtKeyComesBackFromThatKey) {
    int mapped = 0;
    for (quint32 keyCode = 0; keyCode < 0x100; ++keyCode) {
        if (const auto position = VirtualKeyCodes::toQtKey(keyCode)) {
            ++mapped;
            EXPECT_EQ(VirtualKeyCodes::fromQtKey(position->key, position->keypad), keyCode) << keyCode;
        }
    }
    EXPECT_GE(mapped, 100);
    EXPECT_EQ(VirtualKeyCodes::toQtKey(code(VirtualKey::Digit1)), (QtKeyPosition{Qt::Key_1, false}));
    EXPECT_EQ(VirtualKeyCodes::toQtKey(code(VirtualKey::Keypad1)), (QtKeyPosition{Qt::Key_1, true}));
    EXPECT_EQ(VirtualKeyCodes::toQtKey(code(VirtualKey::Insert)), (QtKeyPosition{Qt::Key_Insert, false}));
    EXPECT_FALSE(VirtualKeyCodes::toQtKey(0x0A));
    EXPECT_FALSE(VirtualKeyCodes::toQtKey(70000));
}

TEST(ShortcutDescriptor, JSONObjectHoldsBothNumbersAndRefusesAnythingElse) {
    const ShortcutDescriptor descriptor{8, 4608};
    EXPECT_EQ(QJsonDocument(descriptor.toJSON()).toJson(QJsonDocument::Compact),
              QByteArray(R"({"carbonModifiers":4608,"keyCode":8})"));
    EXPECT_EQ(*ShortcutDescriptor::fromJSON(descriptor.toJSON()), descriptor);
    EXPECT_EQ(
        *ShortcutDescriptor::fromJSON(
            QJsonDocument::fromJson(R"({"keyCode":4294967295,"carbonModifiers":0,"extra":1})").object()),
        (ShortcutDescriptor{4294967295u, 0}));

    for (const char* json : {
             R"({"carbonModifiers":4608})",
             R"({"keyCode":8})",
             R"({"keyCode":null,"carbonModifiers":4608})",
             R"({"keyCode":-1,"carbonModifiers":4608})",
             R"({"keyCode":4294967296,"carbonModifiers":4608})",
             R"({"keyCode":8.5,"carbonModifiers":4608})",
             R"({"keyCode":"8","carbonModifiers":4608})",
             R"({"keyCode":8,"carbonModifiers":true})",
             R"([8,4608])",
         }) {
        const QJsonDocument document = QJsonDocument::fromJson(json);
        const QJsonValue value =
            document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
        EXPECT_FALSE(ShortcutDescriptor::fromJSON(value)) << json;
    }
}

TEST(ShortcutMapCoding, WritesAlternatingPairsInActionOrderAndReadsThemBack) {
    const QJsonArray array = encodeShortcutMap(ShortcutDescriptor::defaults());
    ASSERT_EQ(array.size(), 10);
    EXPECT_EQ(array.at(0).toString(), QStringLiteral("showClipboard"));
    EXPECT_EQ(array.at(1).toObject(), (ShortcutDescriptor{8, 4608}.toJSON()));
    EXPECT_EQ(array.at(8).toString(), QStringLiteral("captureOCR"));
    EXPECT_EQ(*decodeShortcutMap(array), ShortcutDescriptor::defaults());

    const auto shuffled = decodeShortcutMap(parseArray(R"([
        "captureOCR", {"carbonModifiers": 256, "keyCode": 31},
        "showClipboard", {"carbonModifiers": 2048, "keyCode": 49},
        "captureOCR", {"carbonModifiers": 4096, "keyCode": 41}
    ])"));
    ASSERT_TRUE(shuffled);
    EXPECT_EQ(*shuffled, (ShortcutMap{{ShortcutAction::showClipboard, {49, option}},
                                      {ShortcutAction::captureOCR, {41, control}}}));
    EXPECT_TRUE(decodeShortcutMap(QJsonArray())->empty());
}

TEST(ShortcutMapCoding, AnyMalformedPairRefusesTheWholeMap) {
    for (const char* json : {
             R"(["showClipboard"])",
             R"(["showClipboard", {"carbonModifiers": 4608, "keyCode": 8}, "pasteClipboard"])",
             R"(["ShowClipboard", {"carbonModifiers": 4608, "keyCode": 8}])",
             R"(["openSettings", {"carbonModifiers": 4608, "keyCode": 8}])",
             R"([{"carbonModifiers": 4608, "keyCode": 8}, "showClipboard"])",
             R"(["showClipboard", {"carbonModifiers": 4608}])",
             R"(["showClipboard", null])",
             R"([1, {"carbonModifiers": 4608, "keyCode": 8}])",
             R"(["showClipboard", {"carbonModifiers": 4608, "keyCode": 8},
                 "pasteClipboard", {"carbonModifiers": 4608, "keyCode": -9}])",
         }) {
        EXPECT_FALSE(decodeShortcutMap(parseArray(json))) << json;
    }
    EXPECT_FALSE(
        decodeShortcutMap(QJsonValue(QJsonObject{{"showClipboard", ShortcutDescriptor{8, 0}.toJSON()}})));
    EXPECT_FALSE(decodeShortcutMap(QJsonValue(QStringLiteral("showClipboard"))));
}

} // namespace
} // namespace corvalo

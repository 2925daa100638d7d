#include "Models/KeyText.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace corvalo {

namespace {

constexpr QChar leftToRightIsolate(0x2066);
constexpr QChar popDirectionalIsolate(0x2069);

struct ModifierName {
    char16_t glyph;
    const char* name;
};

// In the order the desktop's menus name them.
constexpr std::array modifierNames{
    ModifierName{u'⌃', "Ctrl"},
    ModifierName{u'⌥', "Alt"},
    ModifierName{u'⇧', "Shift"},
    ModifierName{u'⌘', "Super"},
};

struct KeyName {
    const char16_t* glyph;
    const char* name;
};

constexpr std::array keyNames{
    KeyName{u"↩", "Return"}, KeyName{u"⎋", "Esc"}, KeyName{u"⌫", "Backspace"},
    KeyName{u"⌦", "Del"},    KeyName{u"⇥", "Tab"}, KeyName{u"←", "Left"},
    KeyName{u"→", "Right"},  KeyName{u"↑", "Up"},  KeyName{u"↓", "Down"},
};

} // namespace

QString KeyText::isolated(const QString& keys) {
    if (keys.isEmpty() || (keys.startsWith(leftToRightIsolate) && keys.endsWith(popDirectionalIsolate))) {
        return keys;
    }
    return leftToRightIsolate + keys + popDirectionalIsolate;
}

QString KeyText::desktopForm(const QString& glyphs) {
    qsizetype keyStart = 0;
    while (keyStart < glyphs.size() &&
           std::any_of(modifierNames.begin(), modifierNames.end(), [&](const ModifierName& modifier) {
               return glyphs.at(keyStart) == QChar(modifier.glyph);
           })) {
        ++keyStart;
    }
    const QString modifiers = glyphs.left(keyStart);
    QStringList parts;
    for (const ModifierName& modifier : modifierNames) {
        if (modifiers.contains(QChar(modifier.glyph))) {
            parts.append(QString::fromLatin1(modifier.name));
        }
    }
    QString key = glyphs.mid(keyStart);
    for (const KeyName& name : keyNames) {
        if (key == QString::fromUtf16(name.glyph)) {
            key = QString::fromLatin1(name.name);
        }
    }
    if (!key.isEmpty()) {
        parts.append(key);
    }
    return parts.join(QLatin1Char('+'));
}

} // namespace corvalo

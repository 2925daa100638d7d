#pragma once

#include <QString>

namespace corvalo {

// Key text ("⌃⇧C", "⌃N/P", "↩ · ⌃N") as every view shows it.
class KeyText {
public:
    KeyText() = delete;

    // Isolated left to right (U+2066 … U+2069): the glyphs keep their order inside
    // right-to-left text, where a widget's own direction would not keep it. Empty and
    // already isolated text come back as they are.
    static QString isolated(const QString& keys);

    // The form the desktop's menus use ("Ctrl+Shift+S", "Ctrl+,", "Super+Q") for a
    // combination written in glyphs; text after the first key that is no modifier
    // glyph is kept as the key's name.
    static QString desktopForm(const QString& glyphs);
};

} // namespace corvalo

#pragma once

#include <QString>

#include <optional>

namespace corvalo {

// The label inside every action button: a symbol, a title and, optionally, the key that
// does the same from the keyboard ("⌃T"). The glyph is a hint only; the panel's key table
// carries out the key. A wrapping title takes as many lines as its width needs and keeps
// the key badge whole beside it; a non-wrapping one takes the size it is given.
struct ActionButtonLabel {
    // Between the symbol, the title and the key badge.
    static constexpr qreal spacing = 7;

    QString title;
    QString symbol; // a symbol name, such as "doc.on.clipboard"
    std::optional<QString> key;
    bool wrapsTitle = false;

    friend bool operator==(const ActionButtonLabel&, const ActionButtonLabel&) = default;
};

} // namespace corvalo

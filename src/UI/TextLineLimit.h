#pragma once

#include <QFont>
#include <QString>

namespace corvalo {

// The text as it fits in at most `lines` lines of the given width, wrapped at word
// boundaries (anywhere when a word is longer than a line), the last line ending in "…"
// when text had to be left out. Line breaks in the text are kept.
QString textLimitedToLines(const QString& text, const QFont& font, int width, int lines);

} // namespace corvalo

#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace corvalo {

// The text of COMPOUND_TEXT (the ISO 2022 encoding older X11 programs send), decoded by
// Xlib through a display connection of its own (Xlib names the encodings by atoms).
// Nothing when no display can be reached or the bytes are no COMPOUND_TEXT. Any thread.
std::optional<QString> decodeCompoundText(const QByteArray& bytes);

} // namespace corvalo

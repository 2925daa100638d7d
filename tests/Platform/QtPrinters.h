#pragma once

#include <QString>

#include <optional>
#include <ostream>

// Readable failures for the Qt values the platform tests compare.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

#pragma once

#include "UI/SemanticColors.h"

#include <QColor>
#include <QPalette>

namespace corvalo {

// The red of destructive commands, of values over their limit and of failure messages: a
// little lighter on a dark theme so that it stays readable.
inline QColor destructiveColor(const QPalette& palette) {
    return SemanticColors::isDark(palette) ? QColor(255, 105, 97) : QColor(215, 0, 21);
}

} // namespace corvalo

#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace corvalo {

// The shades the panels use for secondary text and quiet fills, derived from the
// widget's palette so that they follow a light or dark theme.
class SemanticColors {
public:
    SemanticColors() = delete;

    // The palette's window colour is darker than mid-grey.
    static bool isDark(const QPalette& palette) { return palette.color(QPalette::Window).lightnessF() < 0.5; }

    static QColor secondaryText(const QPalette& palette) {
        return withAlpha(palette.color(QPalette::WindowText), 0.55);
    }
    static QColor tertiaryText(const QPalette& palette) {
        return withAlpha(palette.color(QPalette::WindowText), 0.30);
    }
    static QColor quaternaryFill(const QPalette& palette) {
        return withAlpha(palette.color(QPalette::WindowText), 0.10);
    }

    // Draws the widget's own text (a label's) in this colour.
    static void setTextColor(QWidget* widget, const QColor& color) {
        // A label inside a button draws with the button's text role, so both are set.
        QPalette colors = widget->palette();
        colors.setColor(QPalette::WindowText, color);
        colors.setColor(QPalette::ButtonText, color);
        widget->setPalette(colors);
    }

    static QColor withAlpha(QColor color, double alpha) {
        color.setAlphaF(float(alpha));
        return color;
    }
};

} // namespace corvalo

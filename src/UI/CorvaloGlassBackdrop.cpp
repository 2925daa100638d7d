#include "UI/CorvaloGlassBackdrop.h"

#include "UI/SemanticColors.h"

#include <QPainter>
#include <QRadialGradient>

namespace corvalo {

namespace {

const QColor purple(175, 82, 222);
const QColor indigo(88, 86, 214);

// A glow from `centre`: `inner` up to the start radius, then evenly through `middle` to
// clear at the end radius.
QRadialGradient glow(QPointF centre, double startRadius, double endRadius, const QColor& inner,
                     const QColor& middle) {
    QRadialGradient gradient(centre, endRadius);
    const double start = startRadius / endRadius;
    QColor clear = middle;
    clear.setAlphaF(0);
    gradient.setColorAt(0, inner);
    gradient.setColorAt(start, inner);
    gradient.setColorAt((start + 1) / 2, middle);
    gradient.setColorAt(1, clear);
    return gradient;
}

} // namespace

CorvaloGlassBackdrop::Layers CorvaloGlassBackdrop::layers(bool dark) {
    // Without a compositor's blur behind the window, the surface stays mostly opaque so
    // that text on it remains readable over any background.
    return dark ? Layers{0.86, 0.26, 0.04, 0.17, 0.03, 0.035, 0.08}
                : Layers{0.88, 0.18, 0.04, 0.11, 0.03, 0.12, 0.015};
}

CorvaloGlassBackdrop::CorvaloGlassBackdrop(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void CorvaloGlassBackdrop::paintEvent(QPaintEvent*) {
    const QPalette& colors = palette();
    const Layers layer = layers(SemanticColors::isDark(colors));
    const QRectF area = rect();
    const bool leftToRight = layoutDirection() == Qt::LeftToRight;
    const QPointF topLeading = leftToRight ? area.topLeft() : area.topRight();
    const QPointF bottomTrailing = leftToRight ? area.bottomRight() : area.bottomLeft();
    const QColor accent = colors.color(QPalette::Highlight);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(area, SemanticColors::withAlpha(colors.color(QPalette::Window), layer.surface));
    painter.fillRect(area, glow(topLeading, accentGlowStartRadius, accentGlowEndRadius,
                                SemanticColors::withAlpha(accent, layer.accentGlow),
                                SemanticColors::withAlpha(accent, layer.accentGlowTail)));
    painter.fillRect(area, glow(bottomTrailing, purpleGlowStartRadius, purpleGlowEndRadius,
                                SemanticColors::withAlpha(purple, layer.purpleGlow),
                                SemanticColors::withAlpha(indigo, layer.indigoGlowTail)));
    QLinearGradient sheen(area.topLeft(), area.bottomLeft());
    sheen.setColorAt(0, SemanticColors::withAlpha(Qt::white, layer.topSheen));
    sheen.setColorAt(0.5, SemanticColors::withAlpha(Qt::white, 0));
    sheen.setColorAt(1, SemanticColors::withAlpha(Qt::black, layer.bottomShade));
    painter.fillRect(area, sheen);
}

} // namespace corvalo

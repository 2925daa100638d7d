#pragma once

#include <QColor>
#include <QWidget>

namespace corvalo {

// The translucent background of the library, transform and tutorial panels: a tinted
// surface, a glow of the accent colour from the top leading corner, a purple glow from
// the bottom trailing corner and a sheen from top to bottom. Its window needs a
// translucent background. Purely decorative: it takes no input and says nothing to
// assistive technologies.
class CorvaloGlassBackdrop : public QWidget {
    Q_OBJECT

public:
    // The opacities of the layers, back to front.
    struct Layers {
        double surface;        // the tinted surface standing in for the blurred material
        double accentGlow;     // accent colour at the top leading corner,
        double accentGlowTail; // fading to this halfway, then to clear
        double purpleGlow;     // purple at the bottom trailing corner,
        double indigoGlowTail; // fading to indigo halfway, then to clear
        double topSheen;       // white at the top edge, clear halfway,
        double bottomShade;    // black at the bottom edge
        friend bool operator==(const Layers&, const Layers&) = default;
    };
    static Layers layers(bool dark);

    // Radii of the two glows, in device-independent pixels.
    static constexpr double accentGlowStartRadius = 20;
    static constexpr double accentGlowEndRadius = 720;
    static constexpr double purpleGlowStartRadius = 30;
    static constexpr double purpleGlowEndRadius = 680;

    explicit CorvaloGlassBackdrop(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace corvalo

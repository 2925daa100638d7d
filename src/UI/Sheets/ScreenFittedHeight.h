#pragma once

#include <QtGlobal>

#include <optional>

namespace corvalo {

// The height rule of the panel's command palette and parts picker: as tall as their
// content, never shorter than 120 points, and never taller than the screen's visible
// height less 80 points, nor than 780 points.
namespace ScreenFittedHeight {

inline constexpr qreal minimum = 120;
inline constexpr qreal maximum = 780;
inline constexpr qreal screenMargin = 80;

// The tallest allowed on a screen of this visible height; 780 without a screen.
qreal limit(std::optional<qreal> visibleScreenHeight);
// Content raised to the minimum, then held to the screen's limit.
qreal fitted(qreal contentHeight, std::optional<qreal> visibleScreenHeight);

} // namespace ScreenFittedHeight

} // namespace corvalo

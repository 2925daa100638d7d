#pragma once

#include <QRect>
#include <QStringList>

class QWidget;

namespace corvalo::testing {

// The screens a small HiDPI desktop gives the program, in its (logical) coordinates:
// 1600 × 1000 and 1280 × 800 pixels at scale 2, and an ordinary 1920 × 1080 one at scale 1.
inline const QRect scaleTwoLargeScreen(0, 0, 800, 500);
inline const QRect scaleTwoSmallScreen(0, 0, 640, 400);
inline const QRect ordinaryScreen(0, 0, 1920, 1080);

// Lays the window out as the window manager shows it on a screen of that available area:
// fitted into it and laid out.
void showOnScreen(QWidget* window, const QRect& available);

// The controls of a window on screen that the user cannot reach, each named: a control
// is reachable when it lies inside the window and every widget that holds it, except
// where a scroll area holds it whose scroll bar reaches it; the window itself lies inside
// `available`. Hidden controls (another tab's, a closed sheet's) are not looked at.
QStringList unreachableControls(const QWidget* window, const QRect& available);

} // namespace corvalo::testing

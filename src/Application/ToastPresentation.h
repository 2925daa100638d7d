#pragma once

#include <QRect>
#include <QSize>
#include <QtGlobal>

#include <optional>

namespace corvalo {

// How long a toast stays, how large its card is and how many lines of text it shows.
enum class ToastPresentationStyle {
    standard,   // 1.8 s, 300 × 52, two lines
    emphasized, // 2.8 s, 420 × 64, two lines
    extended,   // 5.0 s, 600 × 140, six lines: a notice that names values
};

struct ToastStyleMetrics {
    int durationMilliseconds = 0;
    QSize size;
    int lineLimit = 0;

    static ToastStyleMetrics of(ToastPresentationStyle style);
};

// The toast's frame on a screen: horizontally centred on the screen's available area,
// its top 48 pixels below the top of that area. An empty area (no screen) places it
// relative to the origin.
QRect toastFrame(const QRect& availableGeometry, const QSize& size);

// Which toast is on screen. At most one is: showing a new toast replaces the one before
// (which the caller hides at once); each toast's own removal, when it comes due, clears
// the slot only while that toast still holds it. Knows nothing of windows or timers.
class ToastTimeline {
public:
    using ToastID = quint64;

    struct Shown {
        ToastID id = 0;
        // The toast that was on screen until now, to be hidden at once.
        std::optional<ToastID> replaced;
    };

    Shown show();
    // The toast's time is up. True when it was the one on screen (the slot is now
    // empty); false for a toast already replaced, whose removal leaves the slot alone.
    bool expire(ToastID id);

    std::optional<ToastID> current() const { return m_current; }

private:
    ToastID m_next = 1;
    std::optional<ToastID> m_current;
};

} // namespace corvalo

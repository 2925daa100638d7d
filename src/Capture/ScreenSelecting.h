#pragma once

#include "Capture/ScreenCaptureError.h"
#include "Models/Expected.h"
#include "Platform/ScreenGrabbing.h"

#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corvalo {

// What the selection overlay shows for one selection.
struct ScreenSelectionPresentation {
    // The line in the banner at the top of every screen.
    QString instruction;
    // An area to mark on the screens it touches (global points), with a caption shown
    // when it is not empty.
    std::optional<QRect> highlightedFrame;
    std::optional<QString> highlightedLabel;
};

// The area the user chose: whole points within one screen, in global points (origin
// at the primary screen's top-left corner, y growing downward), and the screens as
// the overlay showed them while the user chose it.
struct ScreenSelectionResult {
    QRect rect;
    std::shared_ptr<ScreenGrabbing> screens;
};

// The selection overlay as the application model drives it. Main thread only.
class ScreenSelecting {
public:
    using Outcome = Expected<ScreenSelectionResult, ScreenCaptureError>;
    using Completion = std::function<void(const Outcome& outcome)>;

    virtual ~ScreenSelecting() = default;

    // Opens a selection on every screen, replacing one that is up (whose completion is
    // then never called). The completion runs at most once, on a later turn of the
    // event loop: with the chosen area, or `cancelled` when Escape ended the selection.
    virtual void begin(const ScreenSelectionPresentation& presentation, Completion completion) = 0;
    // Takes down whatever a selection put up and forgets its completion without calling
    // it. Harmless when no selection is up.
    virtual void tearDownSelection() = 0;
};

} // namespace corvalo

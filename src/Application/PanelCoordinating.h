#pragma once

#include "Application/HistorySelectionMode.h"
#include "Application/ToastPresentation.h"
#include "Models/ScreenshotEntry.h"
#include "ScreenshotCaptureInterface/ScreenshotCapturePayload.h"
#include "UI/Library/HistoryPresentationScope.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <optional>

namespace corvalo {

class OnboardingSession;

// What the application model asks of the panel coordinator, the one object that shows
// the program's floating panels and toasts. The model knows it without owning it and
// skips every request while it has none. Main thread only.
class PanelCoordinating : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // A short message (already in the display language) with a symbol; a new toast
    // replaces the one on screen.
    virtual void showToast(const QString& message, const QString& symbol, ToastPresentationStyle style) = 0;

    // Opens the library in the mode and scope. `startedAt` is when the request began, in
    // nanoseconds of the monotonic clock (absent: now); unless
    // `preservesSelectionCopyRequest`, a pending copy-the-selection request is dropped.
    virtual void showHistory(HistorySelectionMode mode, HistoryPresentationScope scope,
                             std::optional<quint64> startedAt, bool preservesSelectionCopyRequest) = 0;
    // Copies the selection of the application in front, then opens the library to copy.
    virtual void copySelectionAndShowHistory() = 0;
    // Shows the tutorial: with the running session, or a new (or replayed) one.
    virtual void showOnboarding(bool replay, OnboardingSession* session) = 0;
    // Puts the library, transform and tutorial panels away and closes the capture panel.
    virtual void closeTransientPanels() = 0;
    // When another application is in front, remembers it as the one to give the focus
    // back to; otherwise keeps what was remembered.
    virtual void rememberExternalFrontmostApplication() = 0;
    // After a capture selection: when the program is in front and none of its windows
    // that take the keyboard is on screen, the focus goes back to the remembered
    // application.
    virtual void finishOrdinaryCaptureSelection() = 0;
    // Offers the actions of a screenshot just captured and stored, when its image could
    // not be put on the clipboard.
    virtual void showCaptureActions(const ScreenshotCapturePayload& captured,
                                    const ScreenshotEntry& screenshot) = 0;
    // Opens a pinned-screenshot panel for the image, as large as the image's size in
    // points (its pixels divided by its device pixel ratio); any number may be open.
    virtual void showPin(const QImage& image) = 0;
    // Asks where to save a PNG file, proposing the name; absent when the user cancels.
    virtual std::optional<QString> chooseScreenshotSaveLocation(const QString& proposedName) = 0;
    // Forgets the panels' saved sizes and positions, puts an open one back to its default
    // and says so.
    virtual void resetWindowLayout() = 0;
};

} // namespace corvalo

#pragma once

#include "Application/PanelCoordinating.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

namespace corvalo::testing {

// The model's side of the panel coordinator, for the model's tests: every request is
// recorded, nothing is shown.
class RecordingPanelCoordinator final : public PanelCoordinating {
public:
    struct Toast {
        QString message;
        QString symbol;
        ToastPresentationStyle style;
    };
    struct HistoryRequest {
        HistorySelectionMode mode;
        HistoryPresentationScope scope;
        bool preservesSelectionCopyRequest;
    };

    QList<Toast> toasts;
    QList<HistoryRequest> historyRequests;
    int selectionCopies = 0;
    QList<QPair<bool, QPointer<OnboardingSession>>> onboardingRequests;
    int transientPanelClosings = 0;
    int returnApplicationRequests = 0;
    int captureSelectionFinishes = 0;
    // The screenshots whose actions were offered.
    QList<ScreenshotEntry> captureActionScreenshots;
    QList<QImage> pinnedImages;
    QStringList proposedSaveNames;
    // What the save dialog answers: a path, or absent for a cancel.
    std::optional<QString> saveLocation;
    // Every request, in order, by name.
    QStringList requests;

    void showToast(const QString& message, const QString& symbol, ToastPresentationStyle style) override {
        toasts.append({message, symbol, style});
        requests.append(QStringLiteral("showToast"));
    }
    void showHistory(HistorySelectionMode mode, HistoryPresentationScope scope, std::optional<quint64>,
                     bool preservesSelectionCopyRequest) override {
        historyRequests.append({mode, scope, preservesSelectionCopyRequest});
        requests.append(QStringLiteral("showHistory"));
    }
    void copySelectionAndShowHistory() override {
        ++selectionCopies;
        requests.append(QStringLiteral("copySelectionAndShowHistory"));
    }
    void showOnboarding(bool replay, OnboardingSession* session) override {
        onboardingRequests.append({replay, session});
        requests.append(QStringLiteral("showOnboarding"));
    }
    void closeTransientPanels() override {
        ++transientPanelClosings;
        requests.append(QStringLiteral("closeTransientPanels"));
    }
    void rememberExternalFrontmostApplication() override {
        ++returnApplicationRequests;
        requests.append(QStringLiteral("rememberExternalFrontmostApplication"));
    }
    void finishOrdinaryCaptureSelection() override {
        ++captureSelectionFinishes;
        requests.append(QStringLiteral("finishOrdinaryCaptureSelection"));
    }
    void showCaptureActions(const ScreenshotCapturePayload&, const ScreenshotEntry& screenshot) override {
        captureActionScreenshots.append(screenshot);
        requests.append(QStringLiteral("showCaptureActions"));
    }
    void showPin(const QImage& image) override {
        pinnedImages.append(image);
        requests.append(QStringLiteral("showPin"));
    }
    std::optional<QString> chooseScreenshotSaveLocation(const QString& proposedName) override {
        proposedSaveNames.append(proposedName);
        requests.append(QStringLiteral("chooseScreenshotSaveLocation"));
        return saveLocation;
    }
    void resetWindowLayout() override { requests.append(QStringLiteral("resetWindowLayout")); }
};

} // namespace corvalo::testing

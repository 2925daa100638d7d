#pragma once

#include "Models/ScreenshotEntry.h"
#include "ScreenshotCaptureInterface/ScreenshotCapturePayload.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace corvalo {

class AppModel;
class CaptureActionPanel;
class CaptureActionViewModel;
class PanelPresentation;
class PinnedScreenshotPanel;

// The windows of a capture: the capture-action panel placed by the selection it
// offers actions for, the pinned screenshots, and the dialog that asks where to save a
// PNG file. Deletes the panels it made when it goes. Main thread only.
class CaptureWindowPresenter final : public QObject {
    Q_OBJECT

public:
    // `closed` runs once the capture panel has closed itself (its close button or key).
    // The model and the presentation outlive the presenter.
    CaptureWindowPresenter(AppModel& model, PanelPresentation& presentation, std::function<void()> closed,
                           QObject* parent = nullptr);
    ~CaptureWindowPresenter() override;

    void showCaptureActions(const ScreenshotCapturePayload& captured, const ScreenshotEntry& screenshot);
    // Closes the capture-action panel (cancelling its extraction) and deletes it.
    void closeCapturePanel();
    CaptureActionPanel* capturePanel() const;

    // Opens a pinned-screenshot panel, centred on the screen under the pointer.
    void showPin(const QImage& image);
    // The pinned screenshots on screen, oldest first.
    QList<PinnedScreenshotPanel*> pinPanels() const;

    std::optional<QString> chooseScreenshotSaveLocation(const QString& proposedName);
    void setSaveLocationChooser(std::function<std::optional<QString>(const QString&)> chooser) {
        m_saveLocationChooser = std::move(chooser);
    }

private:
    AppModel& m_model;
    PanelPresentation& m_presentation;
    std::function<void()> m_closed;
    QPointer<CaptureActionPanel> m_capturePanel;
    QPointer<CaptureActionViewModel> m_captureActionModel;
    // Each deletes itself when closed.
    QList<QPointer<PinnedScreenshotPanel>> m_pinPanels;
    std::function<std::optional<QString>(const QString&)> m_saveLocationChooser;
};

} // namespace corvalo

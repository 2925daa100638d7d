#include "Application/CaptureWindowPresenter.h"

#include "Application/CaptureActionViewModel.h"
#include "Application/PanelPresentation.h"
#include "Application/PresenceWindows.h"
#include "Application/ScreenshotActions.h"
#include "Capture/CaptureLog.h"
#include "UI/Capture/CaptureActionPanel.h"
#include "UI/Capture/PinnedScreenshotPanel.h"
#include "UI/RoundedWindowShape.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>

namespace corvalo {

CaptureWindowPresenter::CaptureWindowPresenter(AppModel& model, PanelPresentation& presentation,
                                               std::function<void()> closed, QObject* parent)
    : QObject(parent), m_model(model), m_presentation(presentation), m_closed(std::move(closed)) {}

CaptureWindowPresenter::~CaptureWindowPresenter() {
    for (const QPointer<PinnedScreenshotPanel>& pin : std::as_const(m_pinPanels)) {
        delete pin.data();
    }
    delete m_capturePanel.data();
}

void CaptureWindowPresenter::showCaptureActions(const ScreenshotCapturePayload& captured,
                                                const ScreenshotEntry& screenshot) {
    closeCapturePanel();
    auto* viewModel = new CaptureActionViewModel(m_model, captured, screenshot, this);
    auto* panel = new CaptureActionPanel(*viewModel);
    m_capturePanel = panel;
    m_captureActionModel = viewModel;
    const QPointer<CaptureWindowPresenter> self(this);
    connect(panel, &CaptureActionPanel::closeRequested, this, [self] {
        if (self) {
            self->closeCapturePanel();
            self->m_closed();
        }
    });

    // Placed by the selection on the screen that shows it.
    const QRect selection = captured.sourceRect();
    QScreen* screen = QGuiApplication::screenAt(selection.center());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    const QRect visible = screen != nullptr ? screen->availableGeometry() : QRect();
    panel->move(ScreenshotActions::capturePanelOrigin(selection, visible, panel->size()));
    qCInfo(captureLog).noquote() << "capture panel shown at" << panel->geometry() << "for source"
                                 << selection;
    RoundedWindowShape::apply(panel, &CaptureActionPanel::cardOutline, m_presentation.desktopComposites());
    PresenceWindows::prepareForTransientPresentation();
    panel->show();
    panel->raise();
    panel->activateWindow();
    panel->setFocus();
    m_presentation.requestActivation(panel);
}

CaptureActionPanel* CaptureWindowPresenter::capturePanel() const {
    return m_capturePanel;
}

void CaptureWindowPresenter::closeCapturePanel() {
    if (m_captureActionModel) {
        m_captureActionModel->cancelRecognition();
    }
    if (m_capturePanel) {
        m_capturePanel->hide();
        // It may be handling its own key or button right now.
        m_capturePanel->deleteLater();
    }
    if (m_captureActionModel) {
        m_captureActionModel->deleteLater();
    }
    m_capturePanel.clear();
    m_captureActionModel.clear();
}

void CaptureWindowPresenter::showPin(const QImage& image) {
    auto* pin = new PinnedScreenshotPanel(image);
    m_pinPanels.removeAll(nullptr);
    m_pinPanels.append(pin);
    PresenceWindows::prepareForTransientPresentation();
    // Each pin opens centred on the screen under the pointer.
    m_presentation.positionCenteredOnActiveScreen(pin);
    pin->show();
    pin->raise();
    pin->activateWindow();
    m_presentation.requestActivation(pin);
}

QList<PinnedScreenshotPanel*> CaptureWindowPresenter::pinPanels() const {
    QList<PinnedScreenshotPanel*> open;
    for (const QPointer<PinnedScreenshotPanel>& pin : m_pinPanels) {
        if (pin) {
            open.append(pin);
        }
    }
    return open;
}

std::optional<QString> CaptureWindowPresenter::chooseScreenshotSaveLocation(const QString& proposedName) {
    if (m_saveLocationChooser) {
        return m_saveLocationChooser(proposedName);
    }
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) {
        folder = QDir::homePath();
    }
    QFileDialog dialog(nullptr);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("PNG (*.png)"));
    dialog.setDefaultSuffix(QStringLiteral("png"));
    dialog.setDirectory(folder);
    dialog.selectFile(proposedName);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

} // namespace corvalo

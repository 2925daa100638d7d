#include "Application/CaptureActionViewModel.h"

#include "Application/AppModel.h"
#include "UI/L10n.h"

#include <QPointer>

namespace corvalo {

CaptureActionViewModel::CaptureActionViewModel(AppModel& model, ScreenshotCapturePayload captured,
                                               ScreenshotEntry screenshot, QObject* parent)
    : QObject(parent), m_model(model), m_captured(std::move(captured)), m_screenshot(std::move(screenshot)) {}

CaptureActionViewModel::~CaptureActionViewModel() {
    cancelRecognition();
}

void CaptureActionViewModel::cancelRecognition() {
    if (m_recognitionTask) {
        m_recognitionTask->cancel();
        m_recognitionTask.reset();
    }
}

void CaptureActionViewModel::copyPrimary() {
    if (m_state.kind == OCRState::Kind::recognized) {
        m_model.recognition().copyOCRText(m_state.text, true);
        return;
    }
    m_model.copyScreenshot(m_captured);
}

void CaptureActionViewModel::extractText() {
    if (m_state.kind == OCRState::Kind::recognizing) {
        return;
    }
    cancelRecognition();
    setState({OCRState::Kind::recognizing, {}, false, {}});
    const TaskCancellation task;
    m_recognitionTask = task;
    QPointer<CaptureActionViewModel> self(this);
    m_model.recognition().recognizeOCR(
        m_captured.imageAtScale(), m_screenshot.id, false,
        [self, task](const Expected<OCRResult, OCRError>& result) {
            if (!self || task.isCancelled()) {
                return; // closed, or superseded: nothing changes
            }
            if (!result) {
                if (!result.error().isCancellation()) {
                    self->setState({OCRState::Kind::failed, {}, false, result.error().description()});
                }
                return;
            }
            if (result->text.isEmpty()) {
                self->setState({OCRState::Kind::noText, {}, false, {}});
                return;
            }
            self->m_model.recognition().copyOCRText(result->text, false);
            self->setState({OCRState::Kind::recognized, result->text, result->table.has_value(), {}});
        },
        task);
}

void CaptureActionViewModel::pinScreenshot() {
    if (PanelCoordinating* panels = m_model.panelCoordinator()) {
        // The pin shows the capture as large as it was on its screen.
        panels->showPin(m_captured.imageAtScale());
    }
}

void CaptureActionViewModel::saveScreenshot() {
    m_model.saveScreenshot(m_captured);
}

QString CaptureActionViewModel::primaryCopyTitle() const {
    return m_state.kind == OCRState::Kind::recognized
               ? L10n::string(QStringLiteral("capture.copy_text"), QStringLiteral("Copy Text"))
               : L10n::string(QStringLiteral("capture.copy_image"), QStringLiteral("Copy Image"));
}

QString CaptureActionViewModel::extractTextTitle() const {
    return m_state.kind == OCRState::Kind::notStarted || m_state.kind == OCRState::Kind::recognizing
               ? L10n::string(QStringLiteral("capture.extract_text"), QStringLiteral("Extract Text"))
               : L10n::string(QStringLiteral("capture.extract_again"), QStringLiteral("Read Again"));
}

void CaptureActionViewModel::setState(OCRState state) {
    m_state = std::move(state);
    Q_EMIT ocrStateChanged();
}

std::optional<CaptureActionKey> captureActionKey(int key, Qt::KeyboardModifiers modifiers) {
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (key == Qt::Key_Escape) {
        return CaptureActionKey::close;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        return held == Qt::NoModifier ? std::optional(CaptureActionKey::copy) : std::nullopt;
    }
    if (!held.testFlag(Qt::ControlModifier) || held.testFlag(Qt::AltModifier) ||
        held.testFlag(Qt::MetaModifier)) {
        return std::nullopt;
    }
    switch (key) {
    case Qt::Key_W: // the desktop's close key
        return CaptureActionKey::close;
    case Qt::Key_C:
        return CaptureActionKey::copy;
    case Qt::Key_O:
        return CaptureActionKey::extract;
    case Qt::Key_P:
        return CaptureActionKey::pin;
    case Qt::Key_S:
        return CaptureActionKey::save;
    default:
        return std::nullopt;
    }
}

} // namespace corvalo

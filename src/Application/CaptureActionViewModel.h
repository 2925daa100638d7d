#pragma once

#include "Capture/TaskCancellation.h"
#include "Models/ScreenshotEntry.h"
#include "ScreenshotCaptureInterface/ScreenshotCapturePayload.h"

#include <QObject>
#include <QString>

#include <optional>

namespace corvalo {

class AppModel;

// What the capture-action panel offers for a screenshot just captured and stored: copy
// (the image, or its text once extracted), extract the text on demand, pin, save. One
// per panel; destroying it cancels a running extraction. Main thread only.
class CaptureActionViewModel : public QObject {
    Q_OBJECT

public:
    struct OCRState {
        enum class Kind { notStarted, recognizing, recognized, noText, failed };
        Kind kind = Kind::notStarted;
        QString text; // recognized: never empty
        bool hasTable = false;
        QString message; // failed: the failure's description
    };

    // The model must outlive the view model.
    CaptureActionViewModel(AppModel& model, ScreenshotCapturePayload captured, ScreenshotEntry screenshot,
                           QObject* parent = nullptr);
    ~CaptureActionViewModel() override;

    const OCRState& ocrState() const { return m_state; }
    const ScreenshotCapturePayload& captured() const { return m_captured; }
    const ScreenshotEntry& screenshot() const { return m_screenshot; }
    AppModel& model() const { return m_model; }

    // The recognised text with the toast once recognised, else the image.
    void copyPrimary();
    // Recognises the screenshot in the foreground; its text is copied without a toast (the
    // panel shows it). Does nothing while an extraction runs.
    void extractText();
    void pinScreenshot();
    void saveScreenshot();
    // Cancels the running extraction; its outcome is then ignored.
    void cancelRecognition();

    // The localised titles of the copy and extract buttons for the state.
    QString primaryCopyTitle() const;
    QString extractTextTitle() const;

Q_SIGNALS:
    void ocrStateChanged();

private:
    void setState(OCRState state);

    AppModel& m_model;
    const ScreenshotCapturePayload m_captured;
    const ScreenshotEntry m_screenshot;
    OCRState m_state;
    std::optional<TaskCancellation> m_recognitionTask;
};

// The capture-action panel's keys. Letters with Ctrl (Shift allowed, Alt and Super not).
enum class CaptureActionKey { close, copy, extract, pin, save };
std::optional<CaptureActionKey> captureActionKey(int key, Qt::KeyboardModifiers modifiers);
// Every key but extract closes the panel afterwards.
inline bool captureActionKeyCloses(CaptureActionKey key) {
    return key != CaptureActionKey::extract;
}

} // namespace corvalo

#pragma once

#include "UI/ImageEditor/ImageAnnotationOutput.h"

namespace corvalo {

class ClipboardController;
class ScreenshotStore;

// The editor's flattened image as a new entry of the screenshot history.
class ScreenshotHistoryAnnotatedCopies final : public AnnotatedCopyStoring {
public:
    explicit ScreenshotHistoryAnnotatedCopies(ScreenshotStore& store) : m_store(store) {}
    QFuture<AnnotatedCopyStoreOutcome> storeAnnotatedCopy(const ScreenshotCapturePayload& payload,
                                                          std::function<bool()> isCurrent) override;

private:
    ScreenshotStore& m_store;
};

// The flattened image on the clipboard as the program's own write: not recorded again.
class ClipboardAnnotatedImageCopier final : public AnnotatedImageCopying {
public:
    explicit ClipboardAnnotatedImageCopier(ClipboardController& clipboard) : m_clipboard(clipboard) {}
    bool copyAnnotatedImage(const ScreenshotCapturePayload& payload) override;

private:
    ClipboardController& m_clipboard;
};

} // namespace corvalo

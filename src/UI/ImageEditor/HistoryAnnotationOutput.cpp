#include "UI/ImageEditor/HistoryAnnotationOutput.h"

#include "Capture/ScreenshotStore.h"
#include "Clipboard/ClipboardController.h"
#include "UI/L10n.h"

namespace corvalo {

QFuture<AnnotatedCopyStoreOutcome>
ScreenshotHistoryAnnotatedCopies::storeAnnotatedCopy(const ScreenshotCapturePayload& payload,
                                                     std::function<bool()> isCurrent) {
    return m_store
        .addEditedCopy(payload.pngData(), payload.image().width(), payload.image().height(), payload.scale(),
                       std::move(isCurrent))
        .then([](const ScreenshotStore::EditedCopyResult& result) {
            if (result) {
                return AnnotatedCopyStoreOutcome::stored();
            }
            if (result.error().cancelled) {
                return AnnotatedCopyStoreOutcome::cancelled();
            }
            if (result.error().error.kind == FileError::Kind::WriteOutOfSpace) {
                return AnnotatedCopyStoreOutcome::failed(
                    L10n::string(QStringLiteral("image_editor.save_no_room"),
                                 QStringLiteral("The edited image does not fit in the screenshot history.")));
            }
            return AnnotatedCopyStoreOutcome::failed(
                L10n::string(QStringLiteral("image_editor.save_failed"),
                             QStringLiteral("The edited image could not be saved.")));
        });
}

bool ClipboardAnnotatedImageCopier::copyAnnotatedImage(const ScreenshotCapturePayload& payload) {
    return m_clipboard.copyImage(payload.image(), false);
}

} // namespace corvalo

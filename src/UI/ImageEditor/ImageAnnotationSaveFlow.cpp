// Save and copy: the annotations are flattened and encoded in the background, the result
// stored as a new screenshot and then copied. Once stored, only the copy is retried.
#include "UI/ImageEditor/ImageAnnotationEditorModel.h"

#include "Capture/ImageAnnotationRenderer.h"
#include "Persistence/BackgroundWork.h"
#include "UI/ImageEditor/ImageAnnotationOutput.h"
#include "UI/L10n.h"

#include <QPointer>

namespace corvalo {

namespace {

// The flattened image keeps the source's scale: a copy of a scale-2 screenshot is one too.
Expected<ScreenshotCapturePayload, ImageEditingError> flatten(const QImage& source, double scale,
                                                              const QList<ImageAnnotation>& annotations) {
    auto rendered = ImageAnnotationRenderer::render(source, annotations);
    if (!rendered) {
        return rendered.error();
    }
    auto png = ImageAnnotationRenderer::encodePNG(*rendered);
    if (!png) {
        return png.error();
    }
    return ScreenshotCapturePayload(*rendered, *png, QRect(), scale);
}

} // namespace

void ImageAnnotationEditorModel::save() {
    if (m_busy || m_source.isNull()) {
        return;
    }
    if (m_guards.gestureInProgress && m_guards.gestureInProgress()) {
        return;
    }
    if (m_savedOutput) {
        finishCopy(*m_savedOutput);
        return;
    }
    if (m_guards.composingText && m_guards.composingText()) {
        return;
    }
    if (m_guards.endFieldEditing) {
        m_guards.endFieldEditing(); // a field being edited commits its entry first
    }
    m_busy = true;
    m_errorMessage.reset();
    const quint64 generation = ++m_saveGeneration;
    Q_EMIT changed();

    runInBackground(
        this,
        [source = m_source, scale = m_sourceScale, annotations = m_document.annotations] {
            return flatten(source, scale, annotations);
        },
        [this, generation](const Expected<ScreenshotCapturePayload, ImageEditingError>& flattened) {
            if (generation != m_saveGeneration) {
                return; // cancelled
            }
            if (!flattened) {
                m_errorMessage = localizedDescription(flattened.error());
                m_busy = false;
                Q_EMIT changed();
                return;
            }
            storeRendered(*flattened, generation);
        });
}

void ImageAnnotationEditorModel::storeRendered(const ScreenshotCapturePayload& payload, quint64 generation) {
    QPointer<ImageAnnotationEditorModel> self(this);
    auto isCurrent = [self, generation] { return self && self->m_saveGeneration == generation; };
    m_store.storeAnnotatedCopy(payload, isCurrent)
        .then(this,
              [this, payload, generation](const AnnotatedCopyStoreOutcome& outcome) {
                  switch (outcome.status) {
                  case AnnotatedCopyStoreOutcome::Status::stored:
                      // Stored is final: the save completes even if it was cancelled meanwhile.
                      m_savedOutput = payload;
                      m_busy = false;
                      finishCopy(payload);
                      Q_EMIT changed();
                      return;
                  case AnnotatedCopyStoreOutcome::Status::cancelled:
                      break;
                  case AnnotatedCopyStoreOutcome::Status::failed:
                      if (generation == m_saveGeneration) {
                          m_errorMessage = outcome.message;
                      }
                      break;
                  }
                  if (generation == m_saveGeneration) {
                      m_busy = false;
                      Q_EMIT changed();
                  }
              })
        .onCanceled(this, [this, generation] {
            if (generation == m_saveGeneration) {
                m_busy = false;
                Q_EMIT changed();
            }
        });
}

void ImageAnnotationEditorModel::finishCopy(const ScreenshotCapturePayload& payload) {
    if (m_copier.copyAnnotatedImage(payload)) {
        m_errorMessage.reset();
        Q_EMIT closeRequested();
        return;
    }
    m_errorMessage =
        L10n::string(QStringLiteral("image_editor.copy_failed"),
                     QStringLiteral("Image saved, but copying failed. Try Copy again or close this "
                                    "window."));
    Q_EMIT changed();
}

void ImageAnnotationEditorModel::cancelSave() {
    ++m_saveGeneration;
    if (m_busy) {
        m_busy = false;
        Q_EMIT changed();
    }
}

} // namespace corvalo

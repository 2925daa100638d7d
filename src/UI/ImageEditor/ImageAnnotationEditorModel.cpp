#include "UI/ImageEditor/ImageAnnotationEditorModel.h"

#include "Capture/ImageAnnotationRenderer.h"
#include "UI/L10n.h"
#include "Persistence/BackgroundWork.h"

namespace corvalo {

ImageAnnotationEditorModel::ImageAnnotationEditorModel(AnnotatedCopyStoring& store,
                                                       AnnotatedImageCopying& copier, QObject* parent)
    : QObject(parent), m_store(store), m_copier(copier) {}

ImageAnnotationEditorModel::~ImageAnnotationEditorModel() = default;

void ImageAnnotationEditorModel::setTool(std::optional<ImageAnnotationKind> tool) {
    if (m_tool == tool) {
        return;
    }
    m_tool = tool;
    Q_EMIT changed();
}

void ImageAnnotationEditorModel::setPenColor(const ImageAnnotationColor& color) {
    if (m_penColor == color) {
        return;
    }
    m_penColor = color;
    Q_EMIT changed();
}

void ImageAnnotationEditorModel::setPenLineWidth(double width) {
    if (m_penLineWidth == width) {
        return;
    }
    m_penLineWidth = width;
    Q_EMIT changed();
}

void ImageAnnotationEditorModel::setFocusedField(std::optional<EditorField> field) {
    if (m_focusedField == field) {
        return;
    }
    m_focusedField = std::move(field);
    Q_EMIT changed();
}

void ImageAnnotationEditorModel::setShowsGeometry(bool shows) {
    if (m_showsGeometry == shows) {
        return;
    }
    m_showsGeometry = shows;
    Q_EMIT changed();
}

void ImageAnnotationEditorModel::requestColorPanel() {
    ++m_colorOpenRequest;
    Q_EMIT changed();
}

void ImageAnnotationEditorModel::requestCanvasFocus() {
    ++m_canvasFocusRequest;
    Q_EMIT changed();
}

void ImageAnnotationEditorModel::setSelectedID(std::optional<QUuid> id) {
    if (m_document.selectedID == id) {
        return;
    }
    m_document.selectedID = id;
    Q_EMIT changed();
}

void ImageAnnotationEditorModel::editText(const QUuid& id) {
    m_document.selectedID = id;
    m_focusedField = EditorField::text(id);
    Q_EMIT changed();
}

QSizeF ImageAnnotationEditorModel::imageSize() const {
    if (m_source.isNull()) {
        return QSizeF(1, 1);
    }
    return QSizeF(m_source.width(), m_source.height());
}

bool ImageAnnotationEditorModel::editable() const {
    return !m_source.isNull() && !m_busy && !m_savedOutput;
}

bool ImageAnnotationEditorModel::atAnnotationLimit() const {
    return m_document.annotations.size() >= ImageAnnotationDocument::maximumAnnotations;
}

void ImageAnnotationEditorModel::load(const QString& path, double scale) {
    const quint64 generation = ++m_loadGeneration;
    m_sourceScale = scale;
    runInBackground(
        this, [path] { return ImageAnnotationRenderer::load(path); },
        [this, generation](const Expected<QImage, ImageEditingError>& loaded) {
            if (generation != m_loadGeneration) {
                return; // cancelled or superseded: nothing changes
            }
            if (loaded) {
                m_source = *loaded;
            } else {
                m_errorMessage =
                    L10n::string(QStringLiteral("image_editor.load_failed"),
                                 QStringLiteral("Could not open this image. It may be unavailable or "
                                                "exceed the 40-megapixel editing limit.")) +
                    QLatin1Char(' ') + localizedDescription(loaded.error());
            }
            Q_EMIT changed();
        });
}

void ImageAnnotationEditorModel::cancelLoad() {
    ++m_loadGeneration;
}

void ImageAnnotationEditorModel::setSource(const QImage& image) {
    ++m_loadGeneration;
    m_source = image;
    Q_EMIT changed();
}

} // namespace corvalo

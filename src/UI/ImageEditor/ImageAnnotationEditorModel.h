#pragma once

#include "ScreenshotCaptureInterface/ScreenshotCapturePayload.h"
#include "Models/ImageAnnotationDocument.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace corvalo {

class AnnotatedCopyStoring;
class AnnotatedImageCopying;

// The field of the editor that holds the keyboard focus: the text of one annotation, or
// a number field identified by the annotation it edits and its title.
struct EditorField {
    enum class Kind { text, number };
    Kind kind = Kind::text;
    std::optional<QUuid> annotationID;
    QString label;

    static EditorField text(const QUuid& id) { return {Kind::text, id, {}}; }
    static EditorField number(std::optional<QUuid> id, QString label) {
        return {Kind::number, id, std::move(label)};
    }
    friend bool operator==(const EditorField&, const EditorField&) = default;
};

// What the window tells the save flow about the focus: a canvas gesture or an input
// method composition under way blocks a save; a field being edited ends its editing
// before the annotations are read.
struct ImageAnnotationSaveGuards {
    std::function<bool()> gestureInProgress;
    std::function<bool()> composingText;
    std::function<void()> endFieldEditing;
};

// The image annotation editor without its widgets: the image, the document and the
// editor's state, the editing operations through which every change goes, the load of
// the image and the save-and-copy flow. Views observe `changed`.
class ImageAnnotationEditorModel : public QObject {
    Q_OBJECT

public:
    ImageAnnotationEditorModel(AnnotatedCopyStoring& store, AnnotatedImageCopying& copier,
                               QObject* parent = nullptr);
    ~ImageAnnotationEditorModel() override;

    // The loaded image and the state the views show.
    const QImage& source() const { return m_source; }
    const ImageAnnotationDocument& document() const { return m_document; }
    std::optional<ImageAnnotationKind> tool() const { return m_tool; }
    const ImageAnnotationColor& penColor() const { return m_penColor; }
    double penLineWidth() const { return m_penLineWidth; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    bool isBusy() const { return m_busy; }
    const std::optional<ScreenshotCapturePayload>& savedOutput() const { return m_savedOutput; }
    int canvasFocusRequest() const { return m_canvasFocusRequest; }
    const std::optional<EditorField>& focusedField() const { return m_focusedField; }
    bool showsGeometry() const { return m_showsGeometry; }
    int colorOpenRequest() const { return m_colorOpenRequest; }

    void setTool(std::optional<ImageAnnotationKind> tool);
    void setPenColor(const ImageAnnotationColor& color);
    void setPenLineWidth(double width);
    void setFocusedField(std::optional<EditorField> field);
    void setShowsGeometry(bool shows);
    void requestColorPanel();
    // The canvas takes the keyboard focus.
    void requestCanvasFocus();
    // The canvas's selection: any identifier or none, without a commit or a repair.
    void setSelectedID(std::optional<QUuid> id);
    // The canvas asks to edit a text annotation: it is selected and its field focused.
    void editText(const QUuid& id);
    void setSaveGuards(ImageAnnotationSaveGuards guards) { m_guards = std::move(guards); }

    // Derived on every read.
    const ImageAnnotation* selected() const { return m_document.selected(); }
    QSizeF imageSize() const;
    bool editable() const;
    bool atAnnotationLimit() const;

    // The image: decoded in the background; a load that is cancelled or superseded
    // changes nothing. A failure sets the error line. `scale`: the image's pixels per point,
    // which the saved copy keeps.
    void load(const QString& path, double scale = 1.0);
    void cancelLoad();
    // For tests and the window: the image as if it had just loaded.
    void setSource(const QImage& image);

    // The editing operations; each refuses silently when it cannot act.
    void add(std::optional<QRectF> rect = std::nullopt);
    void addStroke(const ImageAnnotation& annotation);
    void update(std::optional<QUuid> id, const std::function<void(ImageAnnotation&)>& change);
    void reshapeAnnotation(const ImageAnnotation& annotation);
    void deleteSelection();
    void select(int offset);
    void undo();
    void redo();

    // Save and copy: flattens and stores the image, then copies it; once stored, only
    // the copy is retried. Cancel stops a running save; nothing is stored after it.
    void save();
    void cancelSave();

    static constexpr int maximumTextLength = 2000; // user-perceived characters
    // The text cut to its first 2000 user-perceived characters.
    static QString limitedText(const QString& text);

Q_SIGNALS:
    void changed();
    // A successful copy: the window closes.
    void closeRequested();

private:
    void commitChange(const QList<ImageAnnotation>& annotations);
    void finishCopy(const ScreenshotCapturePayload& payload);
    void storeRendered(const ScreenshotCapturePayload& payload, quint64 generation);

    AnnotatedCopyStoring& m_store;
    AnnotatedImageCopying& m_copier;
    ImageAnnotationSaveGuards m_guards;

    QImage m_source;
    double m_sourceScale = 1.0;
    ImageAnnotationDocument m_document;
    std::optional<ImageAnnotationKind> m_tool = ImageAnnotationKind::rectangle;
    ImageAnnotationColor m_penColor = ImageAnnotationColor::standardRed();
    double m_penLineWidth = 4;
    std::optional<QString> m_errorMessage;
    bool m_busy = false;
    std::optional<ScreenshotCapturePayload> m_savedOutput;
    int m_canvasFocusRequest = 0;
    std::optional<EditorField> m_focusedField;
    bool m_showsGeometry = false;
    int m_colorOpenRequest = 0;

    quint64 m_loadGeneration = 0;
    quint64 m_saveGeneration = 0;
};

} // namespace corvalo

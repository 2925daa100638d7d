#pragma once

#include "UI/ImageEditor/ImageAnnotationEditorModel.h"

#include <QWidget>

#include <array>

class QAction;
class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace corvalo {

class AnnotationNumberField;

// The strip under the canvas: the text and font size of a selected text annotation, the
// previous and next buttons, the position counter and delete, and the collapsible
// "Position and Size" fields of the selection. Shows the editor's state in `refresh`.
class ImageAnnotationInspector : public QWidget {
    Q_OBJECT

public:
    explicit ImageAnnotationInspector(ImageAnnotationEditorModel& editor, QWidget* parent = nullptr);

    void refresh();

    QLabel* counter() const { return m_counter; }
    QPlainTextEdit* textField() const { return m_text; }
    AnnotationNumberField* fontSizeField() const { return m_fontSize; }
    QToolButton* geometryToggle() const { return m_geometryToggle; }
    const std::array<AnnotationNumberField*, 4>& geometryFields() const { return m_geometryFields; }
    QAction* previousAction() const { return m_previous; }
    QAction* nextAction() const { return m_next; }
    QAction* deleteAction() const { return m_delete; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyDirectionalIcons();
    void refreshText();
    void refreshGeometry();

    ImageAnnotationEditorModel& m_editor;
    QWidget* m_textGroup;
    QPlainTextEdit* m_text;
    std::optional<QUuid> m_textFor;
    AnnotationNumberField* m_fontSize;
    QWidget* m_spacer;
    QAction* m_previous;
    QAction* m_next;
    QAction* m_delete;
    QLabel* m_counter;
    QToolButton* m_geometryToggle;
    QWidget* m_geometryRow;
    std::array<AnnotationNumberField*, 4> m_geometryFields{};
};

} // namespace corvalo

#pragma once

#include "UI/ImageEditor/ImageAnnotationEditorModel.h"
#include "UI/ImageEditor/ImageAnnotationColorWell.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QToolButton;

namespace corvalo {

class AnnotationNumberField;
class ImageAnnotationColorWell;
class StyleColorBinding;

// The editor's first row: Select, the seven kinds, Add, the style of the selection or
// the pen (colour, Filled, line width), Undo and Redo; every command with its key.
// It keeps no state: `refresh` shows the editor's state, the buttons call its operations.
class ImageAnnotationToolbar : public QWidget {
    Q_OBJECT

public:
    // `undoInField` undoes (or redoes) the typing of a focused text or number field and
    // returns true; false when no field has the focus.
    ImageAnnotationToolbar(ImageAnnotationEditorModel& editor, std::function<bool(bool redo)> undoInField,
                           QWidget* parent = nullptr);

    void refresh();

    QToolButton* button(const QString& name) const { return m_buttons.value(name); }
    QAction* action(const QString& name) const { return m_actions.value(name); }
    ImageAnnotationColorWell* colorWell() const { return m_well; }
    AnnotationNumberField* lineWidthField() const { return m_lineWidth; }

private:
    QToolButton* addCommand(const QString& name, const QString& symbol, const QString& tooltip,
                            const QList<QKeySequence>& keys, std::function<void()> run);
    void chooseKind(ImageAnnotationKind kind);
    void rebuildWellIfNeeded();

    ImageAnnotationEditorModel& m_editor;
    std::function<bool(bool)> m_undoInField;
    QHash<QString, QToolButton*> m_buttons;
    QHash<QString, QAction*> m_actions;
    QWidget* m_styleGroup = nullptr;
    QPointer<ImageAnnotationColorWell> m_well;
    QString m_wellIdentity;
    std::shared_ptr<StyleColorBinding> m_colorBinding;
    QAction* m_colorCommand = nullptr;
    QToolButton* m_filled = nullptr;
    AnnotationNumberField* m_lineWidth = nullptr;
};

} // namespace corvalo

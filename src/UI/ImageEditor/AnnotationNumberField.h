#pragma once

#include "UI/ImageEditor/ImageAnnotationEditorModel.h"

#include <QLineEdit>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace corvalo {

// A titled number entry of the editor: shows the value in the user's locale and hands an
// entry to its binding when editing ends (focus leaves, or Save and Copy ends it first).
// A new selection gives a fresh field: half-typed text of the old one is dropped.
class AnnotationNumberField : public QWidget {
    Q_OBJECT

public:
    struct Binding {
        QString title;
        EditorField identity;
        QString text; // the value as shown
        bool enabled = true;
        std::function<bool(const QString&)> commit; // false: not a number
    };

    explicit AnnotationNumberField(ImageAnnotationEditorModel& editor, QWidget* parent = nullptr);

    void setBinding(Binding binding);
    QLineEdit* entry() const { return m_entry; }
    QLabel* label() const { return m_label; }

private:
    void commitEntry();

    ImageAnnotationEditorModel& m_editor;
    QLabel* m_label;
    QLineEdit* m_entry;
    std::optional<Binding> m_binding;
};

} // namespace corvalo

#include "UI/ImageEditor/AnnotationNumberField.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace corvalo {

namespace {

// Reports focus changes of the entry to the editor's focus state.
class FocusReportingEdit : public QLineEdit {
public:
    std::function<void(bool)> onFocus;

protected:
    void focusInEvent(QFocusEvent* event) override {
        QLineEdit::focusInEvent(event);
        if (onFocus) {
            onFocus(true);
        }
    }
    void focusOutEvent(QFocusEvent* event) override {
        QLineEdit::focusOutEvent(event);
        if (onFocus) {
            onFocus(false);
        }
    }
};

} // namespace

AnnotationNumberField::AnnotationNumberField(ImageAnnotationEditorModel& editor, QWidget* parent)
    : QWidget(parent), m_editor(editor), m_label(new QLabel(this)) {
    auto* entry = new FocusReportingEdit;
    m_entry = entry;
    m_entry->setFixedWidth(75);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label, 1);
    layout->addWidget(m_entry);
    connect(m_entry, &QLineEdit::editingFinished, this, &AnnotationNumberField::commitEntry);
    entry->onFocus = [this](bool focused) {
        if (!m_binding) {
            return;
        }
        if (focused) {
            m_editor.setFocusedField(m_binding->identity);
        } else if (m_editor.focusedField() == m_binding->identity) {
            m_editor.setFocusedField(std::nullopt);
        }
    };
}

void AnnotationNumberField::setBinding(Binding binding) {
    const bool sameField = m_binding && m_binding->identity == binding.identity;
    m_label->setText(binding.title);
    m_entry->setPlaceholderText(binding.title);
    m_entry->setAccessibleName(binding.title);
    setEnabled(binding.enabled);
    // Text being typed stays while the field is the same one; a new selection replaces it.
    if (!sameField || !m_entry->hasFocus() || !m_entry->isModified()) {
        m_entry->setText(binding.text);
        m_entry->setModified(false);
    }
    m_binding = std::move(binding);
}

void AnnotationNumberField::commitEntry() {
    if (!m_binding || !m_entry->isModified()) {
        return;
    }
    m_entry->setModified(false);
    const QString text = m_entry->text();
    const Binding binding = *m_binding; // the commit may rebuild this field
    if (!binding.commit(text)) {
        m_entry->setText(binding.text); // not a number: the current value again
    }
}

} // namespace corvalo

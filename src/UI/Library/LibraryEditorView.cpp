#include "UI/Library/LibraryEditorView.h"

#include "UI/Details/SnippetLabelFields.h"
#include "UI/Library/ActionButton.h"
#include "UI/Library/LibraryInlineEditor.h"
#include "UI/Library/LibraryItemActions.h"
#include "UI/SymbolIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace corvalo {

namespace {

constexpr int symbolSize = 18;

} // namespace

LibraryEditorView::LibraryEditorView(LibraryInlineEditor& editor, LibraryItemActions& actions,
                                     QWidget* parent)
    : QWidget(parent), m_editor(editor), m_actions(actions), m_symbol(new QLabel(this)),
      m_title(new QLabel(this)), m_labelFields(new QWidget(this)), m_name(new QLineEdit(m_labelFields)),
      m_tags(new QLineEdit(m_labelFields)), m_text(new QPlainTextEdit(this)),
      m_cancel(new ActionButton(LibraryInlineEditor::cancelButtonLabel(), DetailButtonStyle::standard, this)),
      m_save(new ActionButton(LibraryInlineEditor::saveButtonLabel(), DetailButtonStyle::bordered, this)),
      m_paste(new ActionButton(LibraryInlineEditor::pasteButtonLabel(), DetailButtonStyle::prominent, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);

    QFont headline = m_title->font();
    headline.setBold(true);
    m_title->setFont(headline);
    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(6);
    titleRow->addWidget(m_symbol);
    titleRow->addWidget(m_title, 1);
    column->addLayout(titleRow);

    auto* fields = new QVBoxLayout(m_labelFields);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(int(SnippetLabelFields::spacing));
    m_name->setPlaceholderText(SnippetLabelFields::namePlaceholder());
    m_tags->setPlaceholderText(SnippetLabelFields::tagsPlaceholder());
    auto* tagsHint = new QLabel(SnippetLabelFields::tagsHint(), m_labelFields);
    tagsHint->setForegroundRole(QPalette::PlaceholderText);
    auto* tagsBox = new QVBoxLayout();
    tagsBox->setSpacing(int(SnippetLabelFields::hintSpacing));
    tagsBox->addWidget(m_tags);
    tagsBox->addWidget(tagsHint);
    fields->addWidget(m_name);
    fields->addLayout(tagsBox);
    column->addWidget(m_labelFields);

    m_text->document()->setDocumentMargin(8);
    m_text->setTabChangesFocus(false);
    m_text->setStyleSheet(QStringLiteral("QPlainTextEdit { border-radius: 12px; border: 0.5px solid "
                                         "rgba(128, 128, 128, 178); background: rgba(128, 128, 128, 30); }"));
    column->addWidget(m_text, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    buttons->addStretch(1);
    buttons->addWidget(m_paste);
    column->addLayout(buttons);

    connect(m_cancel, &ActionButton::clicked, &m_actions, &LibraryItemActions::cancelEditor);
    connect(m_save, &ActionButton::clicked, &m_actions, [this] { m_actions.saveEditor(false); });
    connect(m_paste, &ActionButton::clicked, &m_actions, [this] { m_actions.saveEditor(true); });
    const auto shortcut = [this](const QKeySequence& keys, auto action) {
        auto* handle = new QShortcut(keys, this);
        handle->setContext(Qt::WidgetWithChildrenShortcut);
        connect(handle, &QShortcut::activated, this, action);
    };
    shortcut(QKeySequence(Qt::Key_Escape), [this] { m_actions.cancelEditor(); });
    shortcut(QKeySequence(Qt::ControlModifier | Qt::Key_S), [this] {
        if (m_editor.showsSaveButton()) {
            m_actions.saveEditor(false);
        }
    });
    shortcut(QKeySequence(Qt::ControlModifier | Qt::Key_Return), [this] { m_actions.saveEditor(true); });
    shortcut(QKeySequence(Qt::ControlModifier | Qt::Key_Enter), [this] { m_actions.saveEditor(true); });

    connect(m_name, &QLineEdit::textEdited, &m_editor, &LibraryInlineEditor::setName);
    connect(m_tags, &QLineEdit::textEdited, &m_editor, &LibraryInlineEditor::setTags);
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] { m_editor.setText(m_text->toPlainText()); });
    connect(&m_editor, &LibraryInlineEditor::opened, this, &LibraryEditorView::editorOpened);
    connect(&m_editor, &LibraryInlineEditor::changed, this, &LibraryEditorView::editorChanged);
    editorChanged();
}

void LibraryEditorView::editorOpened() {
    m_name->setText(m_editor.name());
    m_tags->setText(m_editor.tags());
    m_text->setPlainText(m_editor.text());
    m_text->moveCursor(QTextCursor::End);
    // The text takes the focus once the view is on screen.
    QTimer::singleShot(0, m_text, [text = m_text] { text->setFocus(Qt::OtherFocusReason); });
}

void LibraryEditorView::editorChanged() {
    m_symbol->setPixmap(SymbolIcons::icon(m_editor.titleSymbol()).pixmap(symbolSize, symbolSize));
    m_title->setText(m_editor.title());
    m_labelFields->setVisible(m_editor.showsLabelFields());
    m_save->setVisible(m_editor.showsSaveButton());
    m_paste->setEnabled(m_editor.canPaste());
}

} // namespace corvalo

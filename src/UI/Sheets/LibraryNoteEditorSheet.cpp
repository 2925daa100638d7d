#include "UI/Sheets/LibraryNoteEditorSheet.h"

#include "UI/DestructiveColor.h"
#include "UI/Details/DetailFonts.h"
#include "UI/Details/TagChipsView.h"
#include "UI/Library/ActionButton.h"
#include "UI/Palette/RoundedTextWell.h"
#include "UI/Palette/SymbolTextLabel.h"
#include "UI/ScrollingContent.h"
#include "UI/SemanticColors.h"
#include "UI/SymbolIcons.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace corvalo {

namespace {

using Field = LibraryNoteEditor::Field;

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette colors = widget->palette();
    colors.setColor(QPalette::WindowText, color);
    widget->setPalette(colors);
}

QLabel* label(const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    return label;
}

} // namespace

LibraryNoteEditorSheet::LibraryNoteEditorSheet(const LibraryNoteEditorRequest& request, bool isAIAvailable,
                                               SaveHandler onSave, QWidget* panel)
    : ModalChildSheet(panel), m_onSave(std::move(onSave)) {
    LibraryNoteEditor::Callbacks callbacks;
    callbacks.onSave = [this](const LibraryNoteEditorSubmission& submission) {
        const bool saved = m_onSave && m_onSave(submission);
        if (saved) {
            dismiss();
        }
        return saved;
    };
    callbacks.onCancel = [this] { dismiss(); };
    m_editor = new LibraryNoteEditor(request, isAIAvailable, std::move(callbacks), this);
    buildCard();
    refresh();
    connect(m_editor, &LibraryNoteEditor::stateChanged, this, &LibraryNoteEditorSheet::refresh);
    connect(m_editor, &LibraryNoteEditor::focusRequested, this, &LibraryNoteEditorSheet::focus);
}

void LibraryNoteEditorSheet::buildCard() {
    QWidget* card = this->card();
    card->setFixedWidth(int(LibraryNoteEditor::width));
    const int inset = int(LibraryNoteEditor::inset);
    const int spacing = int(LibraryNoteEditor::spacing);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(inset, inset, inset, inset);
    cardLayout->setSpacing(spacing);

    // The fields scroll where the panel is too low for the whole card; the save message and
    // the buttons stay in view below them.
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);

    layout->addWidget(new SymbolTextLabel(LibraryNoteEditor::titleSymbol(), LibraryNoteEditor::title(),
                                          DetailFonts::headline(font()), body));

    layout->addWidget(label(LibraryNoteEditor::nameLabel(), DetailFonts::callout(font()), body));
    m_title = new QLineEdit(m_editor->name(), body);
    m_title->setPlaceholderText(LibraryNoteEditor::nameLabel());
    m_title->setAccessibleName(LibraryNoteEditor::nameLabel());
    layout->addWidget(m_title);

    layout->addWidget(label(LibraryNoteEditor::noteLabel(), DetailFonts::callout(font()), body));
    auto* well = new RoundedTextWell(noteInset, noteCornerRadius, body);
    well->setFixedHeight(int(LibraryNoteEditor::noteEditorHeight));
    m_note = well->editor();
    m_note->setPlainText(m_editor->note());
    m_note->setAccessibleName(LibraryNoteEditor::noteLabel());
    layout->addWidget(well);
    layout->addWidget(makeNoteFooter());
    layout->addWidget(makeTagSection());
    cardLayout->addWidget(new VerticalScrollBody(body, card), 1);

    m_saveFailed = new QLabel(LibraryNoteEditor::saveFailedMessage(), card);
    m_saveFailed->setFont(DetailFonts::callout(font()));
    m_saveFailed->setWordWrap(true);
    setTextColor(m_saveFailed, destructiveColor(palette()));
    cardLayout->addWidget(m_saveFailed);
    cardLayout->addWidget(makeButtonRow());

    for (QWidget* field :
         {static_cast<QWidget*>(m_title), static_cast<QWidget*>(m_note), static_cast<QWidget*>(m_tags)}) {
        field->installEventFilter(this);
    }
    connect(m_title, &QLineEdit::textChanged, m_editor, &LibraryNoteEditor::setName);
    connect(m_note, &QPlainTextEdit::textChanged, this, [this] { m_editor->setNote(m_note->toPlainText()); });
    connect(m_tags, &QLineEdit::textChanged, m_editor, &LibraryNoteEditor::setTagText);
    setTabOrder(m_title, m_note);
    setTabOrder(m_note, m_tags);
}

QWidget* LibraryNoteEditorSheet::makeNoteFooter() {
    auto* footer = new QWidget(card());
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* hint = label(LibraryNoteEditor::copyHint(), DetailFonts::caption(font()), footer);
    hint->setWordWrap(true);
    setTextColor(hint, SemanticColors::secondaryText(palette()));
    m_counter = label(QString(), DetailFonts::caption(font()), footer);
    m_counter->setLayoutDirection(Qt::LeftToRight);
    row->addWidget(hint, 1, Qt::AlignVCenter);
    row->addWidget(m_counter, 0, Qt::AlignVCenter);
    return footer;
}

QWidget* LibraryNoteEditorSheet::makeTagSection() {
    auto* section = new QWidget(card());
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* tagsLabel = new SymbolTextLabel(QStringLiteral("tag"), LibraryNoteEditor::tagsLabel(),
                                          DetailFonts::caption(font()), section);
    tagsLabel->setColor(SemanticColors::secondaryText(palette()));
    tagsLabel->setToolTip(m_editor->helpText());
    header->addWidget(tagsLabel, 0, Qt::AlignVCenter);

    m_autoTags = new QCheckBox(LibraryNoteEditor::autoTagsLabel(), section);
    m_autoTags->setFont(DetailFonts::caption(font()));
    m_autoTags->setIcon(SymbolIcons::icon(QStringLiteral("sparkles")));
    m_autoTags->setAccessibleName(LibraryNoteEditor::autoTagsAccessibilityLabel());
    m_autoTags->setAccessibleDescription(m_editor->helpText());
    m_autoTags->setToolTip(m_editor->autoTagsTooltip());
    connect(m_autoTags, &QCheckBox::clicked, m_editor, &LibraryNoteEditor::setGenerateTags);
    header->addWidget(m_autoTags, 0, Qt::AlignVCenter);
    header->addStretch(1);

    m_tagEdit = new ActionButton(m_editor->tagEditButtonLabel(), DetailButtonStyle::bordered, section);
    connect(m_tagEdit, &QAbstractButton::clicked, m_editor, &LibraryNoteEditor::toggleTagEditing);
    header->addWidget(m_tagEdit, 0, Qt::AlignVCenter);
    column->addLayout(header);

    m_tags = new QLineEdit(m_editor->tagText(), section);
    m_tags->setPlaceholderText(LibraryNoteEditor::tagsLabel());
    m_tags->setAccessibleName(LibraryNoteEditor::tagsLabel());
    m_tags->setToolTip(LibraryNoteEditor::tagFieldTooltip());
    column->addWidget(m_tags);

    m_chips = new TagChipsView(section);
    m_chips->setToolTip(LibraryNoteEditor::tagChipsTooltip());
    connect(m_chips, &TagChipsView::editRequested, m_editor, &LibraryNoteEditor::toggleTagEditing);
    column->addWidget(m_chips);

    m_noTags = label(LibraryNoteEditor::emptyTagsText(), DetailFonts::caption(font()), section);
    setTextColor(m_noTags, SemanticColors::tertiaryText(palette()));
    m_noTags->setToolTip(m_editor->helpText());
    column->addWidget(m_noTags);
    return section;
}

QWidget* LibraryNoteEditorSheet::makeButtonRow() {
    auto* buttons = new QWidget(card());
    buttons->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    m_cancel = new ActionButton(LibraryNoteEditor::cancelButtonLabel(), DetailButtonStyle::bordered, buttons);
    m_save = new ActionButton(LibraryNoteEditor::saveButtonLabel(), DetailButtonStyle::prominent, buttons);
    row->addWidget(m_cancel);
    row->addWidget(m_save);
    connect(m_cancel, &QAbstractButton::clicked, m_editor, &LibraryNoteEditor::cancel);
    connect(m_save, &QAbstractButton::clicked, m_editor, &LibraryNoteEditor::save);
    return buttons;
}

void LibraryNoteEditorSheet::refresh() {
    m_counter->setText(m_editor->noteLengthText());
    setTextColor(m_counter, m_editor->isNoteOverLimit() ? destructiveColor(palette())
                                                        : SemanticColors::secondaryText(palette()));
    m_save->setEnabled(m_editor->canSave());

    m_autoTags->setChecked(m_editor->generateTags());
    m_autoTags->setEnabled(m_editor->isAutoTagsToggleEnabled());

    m_tagEdit->setVisible(m_editor->showsTagEditButton());
    m_tagEdit->setLabel(m_editor->tagEditButtonLabel());
    m_tagEdit->setAccessibleName(m_editor->tagEditButtonAccessibilityLabel());

    const LibraryNoteEditor::TagBody body = m_editor->tagBody();
    m_tags->setVisible(body == LibraryNoteEditor::TagBody::field);
    m_chips->setVisible(body == LibraryNoteEditor::TagBody::chips);
    if (body == LibraryNoteEditor::TagBody::chips) {
        m_chips->setTags(m_editor->normalizedTags());
    }
    m_noTags->setVisible(body == LibraryNoteEditor::TagBody::empty);
    m_saveFailed->setVisible(m_editor->saveFailed());
}

void LibraryNoteEditorSheet::focus(Field field) {
    switch (field) {
    case Field::name:
        m_title->setFocus(Qt::OtherFocusReason);
        return;
    case Field::note:
        m_note->setFocus(Qt::OtherFocusReason);
        return;
    case Field::tags:
        m_tags->setFocus(Qt::OtherFocusReason);
        return;
    }
}

std::optional<Field> LibraryNoteEditorSheet::fieldOf(QObject* widget) const {
    if (widget == m_title) {
        return Field::name;
    }
    if (widget == m_note) {
        return Field::note;
    }
    if (widget == m_tags) {
        return Field::tags;
    }
    return std::nullopt;
}

bool LibraryNoteEditorSheet::eventFilter(QObject* watched, QEvent* event) {
    const std::optional<Field> field = fieldOf(watched);
    if (!field) {
        return ModalChildSheet::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::InputMethod:
        // Unconfirmed input (preedit) means the input method is composing.
        m_editor->setComposing(!static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty());
        break;
    case QEvent::FocusIn:
        m_editor->setFocusedField(field);
        break;
    case QEvent::FocusOut:
        // A field that loses the focus has its composition confirmed or dropped.
        m_editor->setComposing(false);
        break;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (m_editor->handleKeyPress(*field, LibraryKeyPress::fromEvent(*key))) {
            key->accept();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return ModalChildSheet::eventFilter(watched, event);
}

void LibraryNoteEditorSheet::keyPressEvent(QKeyEvent* event) {
    // A press the focused control left alone: the keys that act anywhere in the sheet
    // (Escape, ⌘↩, ⌘G, ⌘T), read as from the note, where Return makes no save. Tab has
    // already moved the focus within the sheet.
    if (event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab) {
        m_editor->handleKeyPress(Field::note, LibraryKeyPress::fromEvent(*event));
    }
    ModalChildSheet::keyPressEvent(event);
}

void LibraryNoteEditorSheet::showEvent(QShowEvent* event) {
    ModalChildSheet::showEvent(event);
    if (!m_wasShown) {
        m_wasShown = true;
        m_editor->shown();
    }
}

} // namespace corvalo

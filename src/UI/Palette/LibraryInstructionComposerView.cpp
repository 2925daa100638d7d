#include "UI/Palette/LibraryInstructionComposerView.h"

#include "UI/Details/DetailFonts.h"
#include "UI/KeyHint.h"
#include "UI/Library/ActionButton.h"
#include "UI/Palette/LibraryActionPalette.h"
#include "UI/Palette/RoundedTextWell.h"
#include "UI/Palette/SymbolTextLabel.h"
#include "UI/SemanticColors.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace corvalo {

namespace {

constexpr int fieldPadding = 12;
constexpr qreal fieldCornerRadius = 11;

} // namespace

LibraryInstructionComposerView::LibraryInstructionComposerView(LibraryActionPalette& palette, QWidget* parent)
    : QWidget(parent), m_palette(palette),
      m_back(
          new ActionButton(LibraryInstructionComposer::backButtonLabel(), DetailButtonStyle::bordered, this)),
      m_field(new RoundedTextWell(fieldPadding, fieldCornerRadius, this)),
      m_cancel(new ActionButton(LibraryInstructionComposer::cancelButtonLabel(), DetailButtonStyle::bordered,
                                this)),
      m_apply(new ActionButton(LibraryInstructionComposer::applyButtonLabel(), DetailButtonStyle::prominent,
                               this)) {
    const int padding = int(LibraryInstructionComposer::padding);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(int(LibraryInstructionComposer::spacing));

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(m_back);
    top->addStretch(1);
    top->addWidget(new KeyHint(LibraryInstructionComposer::applyKeyHint(), this));
    layout->addLayout(top);

    layout->addWidget(new SymbolTextLabel(QStringLiteral("text.bubble"), LibraryInstructionComposer::title(),
                                          DetailFonts::headline(font()), this));

    auto* description = new QLabel(LibraryInstructionComposer::description(), this);
    description->setWordWrap(true);
    description->setFont(DetailFonts::callout(font()));
    QPalette secondary = description->palette();
    secondary.setColor(QPalette::WindowText, SemanticColors::secondaryText(QWidget::palette()));
    description->setPalette(secondary);
    layout->addWidget(description);

    m_field->setEdged(true);
    m_field->setGrowth(LibraryInstructionComposer::minimumFieldLines,
                       LibraryInstructionComposer::maximumFieldLines,
                       int(LibraryInstructionComposer::minimumFieldHeight));
    m_field->editor()->setTabChangesFocus(true);
    m_field->editor()->setPlaceholderText(LibraryInstructionComposer::placeholder());
    m_field->editor()->setPlainText(m_palette.instructionComposer().text());
    m_field->editor()->installEventFilter(this);
    layout->addWidget(m_field);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(m_cancel);
    bottom->addStretch(1);
    bottom->addWidget(m_apply);
    layout->addLayout(bottom);

    m_apply->setEnabled(m_palette.instructionComposer().canApply());
    connect(m_field->editor(), &QPlainTextEdit::textChanged, this,
            &LibraryInstructionComposerView::textEdited);
    connect(m_field->editor()->document()->documentLayout(),
            &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &LibraryInstructionComposerView::preferredHeightChanged);
    connect(m_back, &QAbstractButton::clicked, this, [this] { m_palette.hideInstructionComposer(); });
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { m_palette.hideInstructionComposer(); });
    connect(m_apply, &QAbstractButton::clicked, this, [this] { m_palette.runCustomInstruction(); });
}

QPlainTextEdit* LibraryInstructionComposerView::field() const {
    return m_field->editor();
}

void LibraryInstructionComposerView::focusField() {
    m_field->editor()->setFocus(Qt::OtherFocusReason);
}

void LibraryInstructionComposerView::textEdited() {
    m_palette.instructionComposer().setText(m_field->editor()->toPlainText());
    m_apply->setEnabled(m_palette.instructionComposer().canApply());
}

bool LibraryInstructionComposerView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_field->editor() ||
        (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)) {
        return QWidget::eventFilter(watched, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers =
        key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const bool isEscape = key->key() == Qt::Key_Escape && modifiers == Qt::NoModifier;
    const bool isApply = isReturn && modifiers == Qt::ControlModifier;
    if (!isEscape && !isApply) {
        return false;
    }
    // Claimed before any shortcut of the panel; it comes back as a key press.
    event->accept();
    if (event->type() == QEvent::KeyPress) {
        if (isEscape) {
            m_palette.hideInstructionComposer();
        } else if (m_apply->isEnabled()) {
            // The transform usually closes the palette, and this view with it.
            m_palette.runCustomInstruction();
        }
    }
    return true;
}

} // namespace corvalo

#include "UI/Settings/CustomActionCard.h"

#include "UI/L10n.h"
#include "Models/CustomActionEditing.h"
#include "UI/SemanticColors.h"
#include "UI/SymbolIcons.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace corvalo {

namespace {

constexpr int keyFieldWidth = 48;
constexpr int instructionsMinimumHeight = 58;
constexpr int instructionsMaximumHeight = 96;

} // namespace

CustomActionCard::CustomActionCard(const CustomTransformAction& action, QWidget* parent)
    : QFrame(parent), m_id(action.id), m_name(new QLineEdit(this)), m_key(new QLineEdit(this)),
      m_enabled(new QCheckBox(this)), m_delete(new QToolButton(this)),
      m_instructions(new QPlainTextEdit(this)), m_resultTitle(new QLabel(this)),
      m_resultDescription(new QLabel(this)), m_autoCopy(new QCheckBox(this)) {
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(13, 13, 13, 13);
    layout->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    QFont headline = m_name->font();
    headline.setBold(true);
    m_name->setFont(headline);
    m_key->setFixedWidth(keyFieldWidth);
    m_key->setAlignment(Qt::AlignCenter);
    m_delete->setIcon(SymbolIcons::icon(QStringLiteral("trash")));
    m_delete->setAutoRaise(true);
    header->addWidget(m_name, 1);
    header->addWidget(m_key);
    header->addWidget(m_enabled);
    header->addWidget(m_delete);
    layout->addLayout(header);

    m_instructions->setMinimumHeight(instructionsMinimumHeight);
    m_instructions->setMaximumHeight(instructionsMaximumHeight);
    m_instructions->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_instructions->setTabChangesFocus(true);
    layout->addWidget(m_instructions);

    auto* strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("resultStrip"));
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(10, 10, 10, 10);
    stripLayout->setSpacing(10);
    auto* symbol = new QLabel(strip);
    symbol->setPixmap(SymbolIcons::icon(QStringLiteral("arrow.right.doc.on.clipboard")).pixmap(20, 20));
    symbol->setFixedWidth(30);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QFont caption = m_resultTitle->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    caption.setWeight(QFont::DemiBold);
    m_resultTitle->setFont(caption);
    QFont smaller = m_resultDescription->font();
    smaller.setPointSizeF(smaller.pointSizeF() * 0.8);
    m_resultDescription->setFont(smaller);
    SemanticColors::setTextColor(m_resultDescription, SemanticColors::secondaryText(palette()));
    texts->addWidget(m_resultTitle);
    texts->addWidget(m_resultDescription);
    stripLayout->addWidget(symbol);
    stripLayout->addLayout(texts);
    stripLayout->addStretch(1);
    stripLayout->addWidget(m_autoCopy);
    layout->addWidget(strip);

    // Only the user's edits are reported, never the card showing what is stored.
    connect(m_name, &QLineEdit::textEdited, this,
            [this](const QString& text) { Q_EMIT nameEdited(m_id, text); });
    connect(m_key, &QLineEdit::textEdited, this,
            [this](const QString& text) { Q_EMIT keyEdited(m_id, text); });
    connect(m_enabled, &QCheckBox::clicked, this, [this](bool on) { Q_EMIT enabledChanged(m_id, on); });
    connect(m_autoCopy, &QCheckBox::clicked, this, [this](bool on) { Q_EMIT autoCopyChanged(m_id, on); });
    connect(m_delete, &QToolButton::clicked, this, [this] { Q_EMIT deleteRequested(m_id); });
    connect(m_instructions, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_updating) {
            Q_EMIT instructionsEdited(m_id, m_instructions->toPlainText());
        }
    });

    retranslate();
    setAction(action);
}

void CustomActionCard::setAction(const CustomTransformAction& action) {
    m_updating = true;
    const QString name = action.displayName();
    if (m_name->text() != name) {
        m_name->setText(name);
    }
    const QString key = CustomActionEditing::keyText(action);
    if (m_key->text() != key) {
        m_key->setText(key);
    }
    const QString instructions = action.resolvedInstructions();
    if (m_instructions->toPlainText() != instructions) {
        const int position = m_instructions->textCursor().position();
        m_instructions->setPlainText(instructions);
        QTextCursor cursor = m_instructions->textCursor();
        cursor.setPosition(std::min<int>(position, int(instructions.size())));
        m_instructions->setTextCursor(cursor);
    }
    m_enabled->setChecked(action.isEnabled);
    m_autoCopy->setChecked(action.autoCopiesResult);
    m_updating = false;
}

void CustomActionCard::retranslate() {
    m_name->setPlaceholderText(
        L10n::string(QStringLiteral("settings.action_name"), QStringLiteral("Action name")));
    m_name->setAccessibleName(m_name->placeholderText());
    m_key->setPlaceholderText(L10n::string(QStringLiteral("settings.action_key"), QStringLiteral("Key")));
    m_key->setAccessibleName(m_key->placeholderText());
    m_enabled->setText(L10n::string(QStringLiteral("settings.action_enabled"), QStringLiteral("Enabled")));
    m_resultTitle->setText(
        L10n::string(QStringLiteral("settings.result_behavior"), QStringLiteral("After completion")));
    m_resultDescription->setText(L10n::string(QStringLiteral("settings.auto_copy_description"),
                                              QStringLiteral("Copy the generated result to the clipboard")));
    m_autoCopy->setAccessibleName(m_resultDescription->text());
    m_delete->setAccessibleName(L10n::string(QStringLiteral("action.delete"), QStringLiteral("Delete")));
    m_delete->setToolTip(m_delete->accessibleName());
}

} // namespace corvalo

#include "UI/Settings/SettingsForm.h"

#include "UI/ScrollingContent.h"
#include "UI/SemanticColors.h"
#include "UI/SymbolIcons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corvalo {

namespace {

constexpr int symbolSize = 16;

} // namespace

SettingsSection::SettingsSection(QWidget* parent) : QGroupBox(parent), m_rows(new QVBoxLayout(this)) {
    m_rows->setSpacing(8);
    m_rows->setContentsMargins(12, 10, 12, 12);
    QFont titleFont = font();
    titleFont.setBold(true);
    setFont(titleFont);
}

void SettingsSection::addRow(QWidget* row) {
    // The section's title is bold; its rows are not.
    QFont rowFont = row->font();
    rowFont.setBold(false);
    row->setFont(rowFont);
    m_rows->addWidget(row);
}

void SettingsSection::addLayout(QBoxLayout* layout) {
    for (int index = 0; index < layout->count(); ++index) {
        if (QWidget* row = layout->itemAt(index)->widget()) {
            QFont rowFont = row->font();
            rowFont.setBold(false);
            row->setFont(rowFont);
        }
    }
    m_rows->addLayout(layout);
}

SettingsHint::SettingsHint(QWidget* parent) : QLabel(parent) {
    setWordWrap(true);
    QFont caption = font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    setFont(caption);
    setTextFormat(Qt::PlainText);
    applyColors();
}

void SettingsHint::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::ThemeChange) {
        applyColors();
    }
}

void SettingsHint::applyColors() {
    const QPalette inherited = parentWidget() ? parentWidget()->palette() : palette();
    SemanticColors::setTextColor(this, SemanticColors::secondaryText(inherited));
}

SettingsLabelledRow::SettingsLabelledRow(QWidget* value, QWidget* parent)
    : QWidget(parent), m_label(new QLabel(this)), m_value(value) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
    layout->addStretch(1);
    layout->addWidget(m_value, 0, Qt::AlignVCenter);
    // A status beside its label stays on one line.
    if (auto* status = qobject_cast<SettingsStatusLabel*>(value)) {
        status->setWrapping(false);
    }
}

SettingsStatusLabel::SettingsStatusLabel(QWidget* parent)
    : QWidget(parent), m_symbol(new QLabel(this)), m_text(new QLabel(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_symbol);
    layout->addWidget(m_text, 1);
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    m_symbol->setAccessibleName(QString());
}

void SettingsStatusLabel::setStatus(const QString& symbol, const QString& text, const QColor& color) {
    m_symbolName = symbol;
    m_color = color;
    m_symbol->setVisible(!symbol.isEmpty());
    if (!symbol.isEmpty()) {
        m_symbol->setPixmap(SymbolIcons::icon(symbol).pixmap(symbolSize, symbolSize));
    }
    m_text->setText(text);
    SemanticColors::setTextColor(m_text, color);
}

void SettingsStatusLabel::setWrapping(bool wraps) {
    m_text->setWordWrap(wraps);
}

QString SettingsStatusLabel::text() const {
    return m_text->text();
}

QScrollArea* makeSettingsScrollPage(QWidget* content) {
    // The page shows through, so a scrolled page looks like any other.
    return ScrollingContent::vertical(content);
}

QColor settingsWarningColor() {
    return QColor(0xd9, 0x77, 0x06);
}

QColor settingsGrantedColor() {
    return QColor(0x1f, 0x9d, 0x45);
}

} // namespace corvalo

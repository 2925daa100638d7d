#include "UI/Library/EmptyHistoryView.h"

#include "UI/L10n.h"
#include "UI/Library/TintedSymbol.h"
#include "UI/SemanticColors.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace corvalo {

EmptyHistoryView::EmptyHistoryView(QWidget* parent)
    : LocalizedWidget(parent), m_symbol(new QLabel(this)), m_title(new QLabel(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_symbol->setAlignment(Qt::AlignCenter);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() > 0 ? titleFont.pointSizeF() * 17.0 / 13.0 : 13);
    titleFont.setWeight(QFont::Bold);
    m_title->setFont(titleFont);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(10);
    column->addStretch(1);
    column->addWidget(m_symbol);
    column->addWidget(m_title);
    column->addStretch(1);
    retranslate();
    applyColors();
}

QString EmptyHistoryView::title() const {
    return m_title->text();
}

void EmptyHistoryView::retranslate() {
    m_title->setText(L10n::string(QStringLiteral("history.empty"), QStringLiteral("No history yet")));
}

void EmptyHistoryView::applyColors() {
    const QColor secondary = SemanticColors::secondaryText(palette());
    m_symbol->setPixmap(
        tintedSymbol(QStringLiteral("clock.arrow.circlepath"), symbolSize, secondary, devicePixelRatioF()));
    SemanticColors::setTextColor(m_title, secondary);
}

} // namespace corvalo

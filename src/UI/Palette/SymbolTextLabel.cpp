#include "UI/Palette/SymbolTextLabel.h"

#include "UI/SymbolIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace corvalo {

namespace {

constexpr int spacing = 6;

} // namespace

SymbolTextLabel::SymbolTextLabel(const QString& symbol, const QString& text, const QFont& font,
                                 QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_icon(new QLabel(this)), m_text(new QLabel(text, this)) {
    m_text->setFont(font);
    m_text->setWordWrap(true);
    const int extent = QFontMetrics(font).height();
    m_icon->setFixedSize(extent, extent);
    m_icon->setVisible(!SymbolIcons::icon(symbol).isNull());
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addWidget(m_icon, 0, Qt::AlignVCenter);
    layout->addWidget(m_text, 1, Qt::AlignVCenter);
    setColor(palette().color(QPalette::WindowText));
}

void SymbolTextLabel::setColor(const QColor& color) {
    QPalette colors = m_text->palette();
    colors.setColor(QPalette::WindowText, color);
    m_text->setPalette(colors);
    const QIcon icon = SymbolIcons::icon(m_symbol);
    if (icon.isNull()) {
        return;
    }
    // The symbol is drawn in the text's colour.
    QPixmap symbol = icon.pixmap(m_icon->size(), devicePixelRatioF());
    QPainter tint(&symbol);
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(symbol.rect(), color);
    tint.end();
    m_icon->setPixmap(symbol);
}

} // namespace corvalo

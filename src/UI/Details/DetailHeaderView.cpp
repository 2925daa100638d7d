#include "UI/Details/DetailHeaderView.h"

#include "UI/Details/DetailFonts.h"
#include "UI/Details/DetailTextItem.h"
#include "UI/Library/TintedSymbol.h"
#include "UI/SemanticColors.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

namespace corvalo {

namespace {

void setSymbol(QLabel* label, const QString& symbol, const QColor& color) {
    const int size = QFontMetrics(label->font()).height();
    label->setPixmap(tintedSymbol(symbol, size, color, label->devicePixelRatioF()));
    label->setFixedSize(size, size);
}

void setTextColor(QLabel* label, const QColor& color) {
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, color);
    label->setPalette(colors);
}

} // namespace

DetailHeaderView::DetailHeaderView(QWidget* parent)
    : QWidget(parent), m_title(new DetailTextItem(this)), m_kept(new QLabel(this)), m_date(new QLabel(this)) {
    setFont(DetailFonts::caption(font()));
    m_title->setTone(DetailTextItem::Tone::secondary);
    m_date->setTextFormat(Qt::PlainText);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(m_title, 1, Qt::AlignVCenter);
    row->addWidget(m_kept);
    row->addWidget(m_date);
    m_kept->setToolTip(DetailHeader::keptHint());
    m_kept->setAccessibleName(DetailHeader::keptHint());
    m_kept->hide();
    applyColors();
}

void DetailHeaderView::setHeader(const DetailHeader& header) {
    m_header = header;
    m_title->setSymbol(header.symbol);
    m_title->setText(header.title);
    m_title->setToolTip(header.title);
    m_kept->setVisible(header.isKept);
    m_date->setText(DetailHeader::dateText(header.date, locale()));
}

QString DetailHeaderView::titleText() const {
    return m_title->fullText();
}

QString DetailHeaderView::dateText() const {
    return m_date->text();
}

bool DetailHeaderView::showsKeptMark() const {
    return m_kept->isVisibleTo(this);
}

void DetailHeaderView::applyColors() {
    setTextColor(m_date, SemanticColors::tertiaryText(palette()));
    setSymbol(m_kept, DetailHeader::keptSymbol(), SemanticColors::tertiaryText(palette()));
}

void DetailHeaderView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        applyColors();
    }
    QWidget::changeEvent(event);
}

} // namespace corvalo

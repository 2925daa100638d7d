#include "UI/Library/LibrarySnippetsChip.h"

#include "UI/KeyHint.h"
#include "UI/L10n.h"
#include "UI/Library/TintedSymbol.h"
#include "UI/SemanticColors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace corvalo {

namespace {

constexpr int symbolSize = 15;
constexpr int crossSize = 9;
constexpr qreal cornerRadius = 7;

} // namespace

LibrarySnippetsChip::LibrarySnippetsChip(QWidget* parent)
    : QAbstractButton(parent), m_symbol(new QLabel(this)), m_title(new QLabel(this)),
      m_cross(new QLabel(this)), m_key(new KeyHint(QStringLiteral("⌃⇧B"), this)) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    for (QLabel* label : {m_symbol, m_title, m_cross}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_symbol->setFixedSize(symbolSize, symbolSize);
    m_cross->setFixedSize(crossSize, crossSize);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(11, 6, 11, 6);
    row->setSpacing(spacing);
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    row->addWidget(m_title, 0, Qt::AlignVCenter);
    row->addWidget(m_cross, 0, Qt::AlignVCenter);
    row->addWidget(m_key, 0, Qt::AlignVCenter);
    retranslate();
    applyColors();
}

void LibrarySnippetsChip::setKey(const QString& key) {
    m_key->setValue(key);
}

QString LibrarySnippetsChip::key() const {
    return m_key->value();
}

QString LibrarySnippetsChip::title() const {
    return m_title->text();
}

QSize LibrarySnippetsChip::sizeHint() const {
    return layout()->totalSizeHint();
}

void LibrarySnippetsChip::retranslate() {
    m_title->setText(L10n::string(QStringLiteral("library.snippets"), QStringLiteral("Snippets")));
    setText(m_title->text());
}

void LibrarySnippetsChip::applyColors() {
    const QColor color = palette().color(QPalette::WindowText);
    m_symbol->setPixmap(
        tintedSymbol(QStringLiteral("text.badge.star"), symbolSize, color, devicePixelRatioF()));
    m_cross->setPixmap(tintedSymbol(QStringLiteral("xmark"), crossSize, color, devicePixelRatioF()));
}

void LibrarySnippetsChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    const QColor text = palette().color(QPalette::WindowText);
    painter.fillPath(shape, SemanticColors::withAlpha(text, isDown() ? 0.20 : underMouse() ? 0.14 : 0.08));
    painter.setPen(QPen(SemanticColors::withAlpha(text, 0.10), 1));
    painter.drawPath(shape);
}

void LibrarySnippetsChip::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LocaleChange) {
        retranslate();
    } else if (event->type() == QEvent::PaletteChange) {
        applyColors();
    }
    QAbstractButton::changeEvent(event);
}

} // namespace corvalo

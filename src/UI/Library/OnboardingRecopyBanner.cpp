#include "UI/Library/OnboardingRecopyBanner.h"

#include "UI/Details/DetailFonts.h"
#include "UI/KeyHint.h"
#include "UI/L10n.h"
#include "UI/Library/TintedSymbol.h"
#include "UI/SemanticColors.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace corvalo {

namespace {

constexpr int symbolSize = 22;

} // namespace

OnboardingRecopyBanner::OnboardingRecopyBanner(QWidget* parent)
    : LocalizedWidget(parent), m_symbol(new QLabel(this)), m_title(new QLabel(this)),
      m_step(new QLabel(QStringLiteral("3 / 3"), this)), m_message(new QLabel(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    m_symbol->setFixedSize(symbolFrame, symbolFrame);
    m_symbol->setAlignment(Qt::AlignCenter);
    m_title->setFont(DetailFonts::headline(font()));
    QFont stepFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (const qreal size = DetailFonts::caption(font()).pointSizeF(); size > 0) {
        stepFont.setPointSizeF(size);
    }
    stepFont.setWeight(QFont::DemiBold);
    m_step->setFont(stepFont);
    m_message->setWordWrap(true);

    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(8);
    titleRow->addWidget(m_title, 0, Qt::AlignVCenter);
    titleRow->addWidget(m_step, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(3);
    texts->addLayout(titleRow);
    texts->addWidget(m_message);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 11, 14, 11);
    row->setSpacing(12);
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);
    row->addSpacing(12);
    row->addWidget(new KeyHint(QStringLiteral("↩"), this), 0, Qt::AlignVCenter);
    retranslate();
    applyColors();
}

QString OnboardingRecopyBanner::title() const {
    return m_title->text();
}

QString OnboardingRecopyBanner::message() const {
    return m_message->text();
}

void OnboardingRecopyBanner::retranslate() {
    m_title->setText(
        L10n::string(QStringLiteral("onboarding.recopy.title"), QStringLiteral("Bring the note back")));
    m_message->setText(
        L10n::string(QStringLiteral("onboarding.recopy.message"),
                     QStringLiteral("Select the practice note and press Return to copy it again.")));
    // Read as one element.
    setAccessibleName(m_title->text() + QStringLiteral(", ") + m_message->text());
}

void OnboardingRecopyBanner::applyColors() {
    m_symbol->setPixmap(tintedSymbol(QStringLiteral("arrow.right.doc.on.clipboard"), symbolSize,
                                     palette().color(QPalette::Highlight), devicePixelRatioF()));
    const QColor secondary = SemanticColors::secondaryText(palette());
    SemanticColors::setTextColor(m_step, secondary);
    SemanticColors::setTextColor(m_message, secondary);
}

void OnboardingRecopyBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.fillPath(card, SemanticColors::withAlpha(palette().color(QPalette::Base), 0.55));
    painter.setPen(QPen(SemanticColors::withAlpha(palette().color(QPalette::WindowText), 0.08), 1));
    painter.drawPath(card);
}

} // namespace corvalo

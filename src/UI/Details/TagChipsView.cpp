#include "UI/Details/TagChipsView.h"

#include "UI/Details/DetailFonts.h"
#include "UI/SemanticColors.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <cmath>

namespace corvalo {

namespace {

// One capsule: the tag on one line, cut at its end when the chip is narrower than it.
class TagChip : public QAbstractButton {
public:
    TagChip(const QString& text, QWidget* parent) : QAbstractButton(parent), m_text(text) {
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setAccessibleName(text);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath capsule;
        const QRectF box = QRectF(rect());
        capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
        const QColor text = palette().color(QPalette::WindowText);
        const qreal fill = 0.7 * (isDown() ? 0.24 : underMouse() ? 0.18 : 0.12);
        painter.fillPath(capsule, SemanticColors::withAlpha(text, fill));
        painter.setPen(text);
        painter.setFont(font());
        const QRect inner = rect().adjusted(int(LibraryItemTagChips::chipHorizontalPadding), 0,
                                            -int(LibraryItemTagChips::chipHorizontalPadding), 0);
        // A tag reads in its own direction, whatever the program's language.
        const int direction = m_text.isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
        painter.drawText(inner, int(Qt::AlignCenter) | direction,
                         painter.fontMetrics().elidedText(m_text, Qt::ElideRight, inner.width()));
    }

    bool event(QEvent* event) override {
        if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
            update();
        }
        return QAbstractButton::event(event);
    }

private:
    QString m_text;
};

} // namespace

TagChipsView::TagChipsView(QWidget* parent) : QWidget(parent) {
    setFont(DetailFonts::caption(font()));
    setToolTip(LibraryItemTagChips::tooltip());
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TagChipsView::setTags(const QStringList& tags) {
    if (tags == m_tags && !m_chips.isEmpty()) {
        return;
    }
    m_tags = tags;
    updateGeometry();
    arrange();
}

TagChipFit TagChipsView::fitFor(std::optional<qreal> width) const {
    const QFontMetricsF metrics(font());
    return LibraryItemTagChips::fit(
        m_tags,
        [&metrics](const QString& text) {
            return std::ceil(metrics.horizontalAdvance(text)) +
                   2 * LibraryItemTagChips::chipHorizontalPadding;
        },
        width);
}

QSize TagChipsView::sizeHint() const {
    const QSizeF size = fitFor(std::nullopt).size;
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

QSize TagChipsView::minimumSizeHint() const {
    return {0, m_tags.isEmpty() ? 0 : int(LibraryItemTagChips::chipHeight)};
}

int TagChipsView::heightForWidth(int width) const {
    return int(std::ceil(fitFor(qreal(width)).size.height()));
}

void TagChipsView::arrange() {
    m_fit = fitFor(qreal(width()));
    qDeleteAll(m_chips);
    m_chips.clear();
    QStringList texts = m_tags.first(m_fit.visibleTagCount);
    if (m_fit.overflowText) {
        texts.append(*m_fit.overflowText);
    }
    for (qsizetype index = 0; index < texts.size() && index < m_fit.frames.size(); ++index) {
        auto* chip = new TagChip(texts.at(index), this);
        if (m_fit.overflowText && index == texts.size() - 1) {
            chip->setAccessibleName(m_fit.overflowAccessibilityLabel.value_or(QString()));
        }
        chip->setGeometry(QStyle::visualRect(layoutDirection(), rect(), m_fit.frames.at(index).toRect()));
        connect(chip, &QAbstractButton::clicked, this, &TagChipsView::editRequested);
        chip->show();
        m_chips.append(chip);
    }
}

void TagChipsView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

void TagChipsView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange) {
        updateGeometry();
        arrange();
    }
    QWidget::changeEvent(event);
}

} // namespace corvalo

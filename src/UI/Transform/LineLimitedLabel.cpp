#include "UI/Transform/LineLimitedLabel.h"

#include "UI/TextLineLimit.h"

#include <QEvent>
#include <QFontMetrics>

namespace corvalo {

LineLimitedLabel::LineLimitedLabel(int lines, QWidget* parent) : QLabel(parent), m_lines(lines) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void LineLimitedLabel::setFullText(const QString& text) {
    if (text == m_fullText) {
        return;
    }
    m_fullText = text;
    reflow();
    updateGeometry();
}

void LineLimitedLabel::setLineLimit(int lines) {
    if (lines == m_lines) {
        return;
    }
    m_lines = lines;
    reflow();
    updateGeometry();
}

int LineLimitedLabel::idealWidth() const {
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString& line : m_fullText.split(QLatin1Char('\n'))) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    const QMargins margins = contentsMargins();
    // A pixel more than the advance, so that the text measured never wraps at its own width.
    return m_fullText.isEmpty() ? 0 : widest + 1 + margins.left() + margins.right();
}

QString LineLimitedLabel::shownText(int width) const {
    const QMargins margins = contentsMargins();
    return textLimitedToLines(m_fullText, font(), width - margins.left() - margins.right(), m_lines);
}

int LineLimitedLabel::heightForWidth(int width) const {
    if (m_fullText.isEmpty()) {
        return 0;
    }
    const int lines = static_cast<int>(shownText(width).count(QLatin1Char('\n'))) + 1;
    const QMargins margins = contentsMargins();
    return lines * QFontMetrics(font()).lineSpacing() + margins.top() + margins.bottom();
}

QSize LineLimitedLabel::sizeHint() const {
    const int width = idealWidth();
    return {width, heightForWidth(std::max(width, 1))};
}

QSize LineLimitedLabel::minimumSizeHint() const {
    return {0, m_fullText.isEmpty() ? 0 : QFontMetrics(font()).lineSpacing()};
}

void LineLimitedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    reflow();
}

void LineLimitedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        reflow();
    }
}

void LineLimitedLabel::reflow() {
    const QString shown = shownText(width());
    if (shown == text()) {
        return;
    }
    QLabel::setText(shown);
    // A text cut short shows whole in its tool tip.
    const bool cut =
        QString(shown).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified() != m_fullText.simplified();
    setToolTip(cut ? m_fullText : QString());
    updateGeometry();
}

} // namespace corvalo

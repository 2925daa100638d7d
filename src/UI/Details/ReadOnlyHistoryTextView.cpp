#include "UI/Details/ReadOnlyHistoryTextView.h"

#include "UI/SemanticColors.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>

#include <algorithm>

namespace corvalo {

namespace {

// Enough of the text to measure any height up to the largest limit a pane sets.
constexpr qsizetype measuredPrefix = 4000;
constexpr qreal quietShade = 0.18;

} // namespace

ReadOnlyHistoryTextView::ReadOnlyHistoryTextView(const Look& look, QWidget* parent)
    : QWidget(parent), m_look(look), m_edit(new QPlainTextEdit(this)) {
    m_edit->setReadOnly(true);
    m_edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_edit->setFrameShape(QFrame::NoFrame);
    m_edit->setFocusPolicy(Qt::ClickFocus);
    m_edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_edit->viewport()->setAutoFillBackground(false);
    m_edit->setAutoFillBackground(false);
    QPalette colors = m_edit->palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    m_edit->setPalette(colors);
    m_edit->document()->setDocumentMargin(look.inset);
    // Placed by hand: a layout would answer the height-for-width questions in the view's place.
    if (look.maximumHeight) {
        setMaximumTextHeight(*look.maximumHeight);
    } else {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
}

void ReadOnlyHistoryTextView::setMaximumTextHeight(int height) {
    m_look.maximumHeight = height;
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMaximumHeight(height);
    updateGeometry();
}

QString ReadOnlyHistoryTextView::previewText(const QString& text) {
    if (text.size() <= previewLimit) {
        return text;
    }
    qsizetype end = previewLimit;
    if (text.at(end - 1).isHighSurrogate()) {
        --end;
    }
    return text.first(end) + QStringLiteral("\n…");
}

void ReadOnlyHistoryTextView::setText(const QString& text) {
    if (text == m_text && !m_edit->document()->isEmpty()) {
        return;
    }
    m_text = text;
    m_edit->setPlainText(previewText(text));
    m_edit->verticalScrollBar()->setValue(0);
    updateGeometry();
}

bool ReadOnlyHistoryTextView::hasHeightForWidth() const {
    return m_look.maximumHeight.has_value();
}

int ReadOnlyHistoryTextView::heightForWidth(int width) const {
    const int limit = m_look.maximumHeight.value_or(QWIDGETSIZE_MAX);
    const QFontMetrics fm(m_edit->font());
    const int textWidth = std::max(width - 2 * m_look.inset - 2, 1);
    const QRect bounds = fm.boundingRect(
        QRect(0, 0, textWidth, limit), Qt::TextWordWrap | Qt::TextWrapAnywhere, m_text.left(measuredPrefix));
    return std::min(limit, bounds.height() + 2 * m_look.inset + 2);
}

QSize ReadOnlyHistoryTextView::sizeHint() const {
    if (m_look.maximumHeight) {
        return {240, heightForWidth(240)};
    }
    return {240, 160};
}

QSize ReadOnlyHistoryTextView::minimumSizeHint() const {
    const int line = QFontMetrics(m_edit->font()).height() + 2 * m_look.inset;
    return {80, std::min(line, m_look.maximumHeight.value_or(line))};
}

void ReadOnlyHistoryTextView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_edit->setGeometry(rect());
}

void ReadOnlyHistoryTextView::paintEvent(QPaintEvent*) {
    if (m_look.fillOpacity <= 0) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_look.cornerRadius, m_look.cornerRadius);
    // A faint shade of the text colour, so it follows a light or dark theme.
    painter.fillPath(shape, SemanticColors::withAlpha(palette().color(QPalette::WindowText),
                                                      quietShade * m_look.fillOpacity));
}

} // namespace corvalo

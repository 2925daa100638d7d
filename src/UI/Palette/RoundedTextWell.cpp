#include "UI/Palette/RoundedTextWell.h"

#include "UI/SemanticColors.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace corvalo {

RoundedTextWell::RoundedTextWell(int padding, qreal cornerRadius, QWidget* parent)
    : QFrame(parent), m_editor(new QPlainTextEdit(this)), m_padding(padding), m_cornerRadius(cornerRadius) {
    setFrameShape(QFrame::NoFrame);
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setAutoFillBackground(false);
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->document()->setDocumentMargin(0);
    QPalette colors = m_editor->palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::PlaceholderText, SemanticColors::secondaryText(palette()));
    m_editor->setPalette(colors);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->addWidget(m_editor);
}

void RoundedTextWell::setEdged(bool edged) {
    m_edged = edged;
    update();
}

void RoundedTextWell::setGrowth(int minimumLines, int maximumLines, int minimumHeight) {
    m_growth = Growth{minimumLines, maximumLines, minimumHeight};
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The plain text layout measures its document in lines.
    connect(m_editor->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &QWidget::updateGeometry, Qt::UniqueConnection);
    updateGeometry();
}

QSize RoundedTextWell::sizeHint() const {
    if (!m_growth) {
        return QFrame::sizeHint();
    }
    const int lines = std::clamp(int(m_editor->document()->documentLayout()->documentSize().height()),
                                 m_growth->minimumLines, m_growth->maximumLines);
    const int text = lines * m_editor->fontMetrics().lineSpacing() + 2 * m_editor->frameWidth() + 4;
    return {QFrame::sizeHint().width(), std::max(m_growth->minimumHeight, text + 2 * m_padding)};
}

QSize RoundedTextWell::minimumSizeHint() const {
    return m_growth ? sizeHint() : QFrame::minimumSizeHint();
}

void RoundedTextWell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_cornerRadius, m_cornerRadius);
    const QColor text = palette().color(QPalette::WindowText);
    painter.fillPath(shape, SemanticColors::withAlpha(text, 0.05));
    if (m_edged) {
        painter.setPen(QPen(SemanticColors::withAlpha(text, 0.13), 1));
        painter.drawPath(shape);
    }
}

} // namespace corvalo

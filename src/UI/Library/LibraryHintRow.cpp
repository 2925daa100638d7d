#include "UI/Library/LibraryHintRow.h"

#include "UI/Details/DetailFonts.h"
#include "UI/L10n.h"
#include "UI/Library/ShortcutHint.h"
#include "UI/SemanticColors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>
#include <utility>

namespace corvalo {

namespace {

// The hints' labels in the display language, with their key glyphs.
QList<std::pair<QString, QString>> hintTexts() {
    return {
        {L10n::string(QStringLiteral("history.keys_hint"), QStringLiteral("Move")),
         QStringLiteral("↑↓ · ⌃N/P")},
        {L10n::string(QStringLiteral("library.use"), QStringLiteral("Use")), QStringLiteral("↩")},
        {L10n::string(QStringLiteral("library.plain_paste"), QStringLiteral("Plain text")),
         QStringLiteral("⇧↩")},
        {L10n::string(QStringLiteral("library.actions"), QStringLiteral("Commands")), QStringLiteral("⌃K")},
    };
}

} // namespace

LibraryHintRow::LibraryHintRow(QWidget* parent) : LocalizedWidget(parent), m_countLabel(new QLabel(this)) {
    m_countLabel->setFont(DetailFonts::caption(font()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(sidePadding, 0, sidePadding, 0);
    row->setSpacing(spacing);
    row->addWidget(m_countLabel, 0, Qt::AlignVCenter);
    row->addStretch(1);
    for (const auto& [label, glyph] : hintTexts()) {
        auto* hint = new ShortcutHint(label, glyph, this);
        m_hints.append(hint);
        row->addWidget(hint, 0, Qt::AlignVCenter);
    }
    retranslate();
    applyColors();
}

void LibraryHintRow::setResultCount(qsizetype count) {
    // Each search keystroke sets it: only the count's text changes.
    m_count = count;
    showCount();
}

void LibraryHintRow::showCount() {
    m_countLabel->setText(L10n::count(QStringLiteral("library.result_count"), m_count,
                                      QStringLiteral("{count, plural, one {# item} other {# items}}")));
    placeHints();
}

QSize LibraryHintRow::minimumSizeHint() const {
    const QSize count = m_countLabel->sizeHint();
    int height = count.height();
    for (const ShortcutHint* hint : m_hints) {
        height = std::max(height, hint->sizeHint().height());
    }
    return {2 * sidePadding + count.width(), height};
}

void LibraryHintRow::placeHints() {
    int used = 2 * sidePadding + m_countLabel->sizeHint().width();
    bool fits = true;
    for (ShortcutHint* hint : m_hints) {
        used += spacing + hint->sizeHint().width();
        fits = fits && used <= width();
        if (hint->isVisibleTo(this) != fits) {
            hint->setVisible(fits);
        }
    }
}

void LibraryHintRow::resizeEvent(QResizeEvent* event) {
    LocalizedWidget::resizeEvent(event);
    placeHints();
}

QString LibraryHintRow::resultCountText() const {
    return m_countLabel->text();
}

void LibraryHintRow::retranslate() {
    showCount();
    const QList<std::pair<QString, QString>> texts = hintTexts();
    for (qsizetype index = 0; index < m_hints.size(); ++index) {
        m_hints.at(index)->setLabel(texts.at(index).first);
    }
    placeHints();
}

void LibraryHintRow::applyColors() {
    SemanticColors::setTextColor(m_countLabel, SemanticColors::secondaryText(palette()));
}

} // namespace corvalo

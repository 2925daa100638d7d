#include "UI/Sheets/LibraryPartsChipsRowView.h"

#include "UI/Details/DetailFonts.h"
#include "UI/Details/HistoryActionFlowLayout.h"
#include "UI/KeyHint.h"
#include "UI/Library/ActionButton.h"

namespace corvalo {

LibraryPartsChipsRowView::LibraryPartsChipsRowView(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void LibraryPartsChipsRowView::setRow(const LibraryPartsChipsRow& row) {
    if (row == m_row && layout() != nullptr) {
        return;
    }
    m_row = row;
    qDeleteAll(m_chips);
    m_chips.clear();
    delete m_keyHint;
    delete layout();
    auto* flow =
        new HistoryActionFlowLayout(row.trailingLastAction, HistoryActionLayout::detailRowSpacing, this);
    for (const LibraryPartsChip& chip : row.chips) {
        auto* button = new ActionButton(ActionButtonLabel{chip.text(), QString(), std::nullopt, false},
                                        DetailButtonStyle::bordered, this);
        // The small control size: chip texts in the caption font.
        button->setFont(DetailFonts::caption(font()));
        button->setToolTip(row.chipTooltip);
        const ClipboardEntryPart::Kind kind = chip.kind;
        connect(button, &QAbstractButton::clicked, this, [this, kind] { Q_EMIT kindOpened(kind); });
        flow->addWidget(button);
        m_chips.append(button);
    }
    m_keyHint = new KeyHint(row.keyHint, this);
    flow->addWidget(m_keyHint);
    // Shown at once, not on the event loop's next turn, when Qt would show a widget added
    // to a shown parent: the pane holding the row is sized for the chips before it paints.
    for (ActionButton* chip : std::as_const(m_chips)) {
        chip->show();
    }
    m_keyHint->show();
    setAccessibleName(row.accessibilityLabel);
    updateGeometry();
}

} // namespace corvalo

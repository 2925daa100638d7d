#include "UI/Details/DetailPaneView.h"

#include "UI/Details/DetailActionRowsView.h"
#include "UI/Details/DetailFonts.h"
#include "UI/Details/DetailHeaderView.h"
#include "UI/Details/DetailTextItem.h"
#include "UI/Details/TagChipLayout.h"
#include "UI/Details/TagChipsView.h"

#include <QVBoxLayout>

#include <algorithm>

namespace corvalo {

DetailPaneView::DetailPaneView(qreal inset, qreal sectionSpacing, QWidget* parent)
    : QWidget(parent), m_column(new QVBoxLayout(this)), m_header(new DetailHeaderView(this)),
      m_nameHeading(new DetailTextItem(this)), m_tagChips(new TagChipsView(this)),
      m_note(new DetailTextItem(this)), m_noteTagStatus(new DetailTextItem(this)),
      m_actionRows(new DetailActionRowsView(this)) {
    const int margin = int(inset);
    m_column->setContentsMargins(margin, margin, margin, margin);
    m_column->setSpacing(int(sectionSpacing));

    m_nameHeading->setFont(DetailFonts::title(font()));
    m_nameHeading->setMaximumLines(LibraryItemNameHeading::maximumLines);
    m_nameHeading->setClickable(true);
    m_nameHeading->setToolTip(LibraryItemNameHeading::tooltip());

    m_note->setFont(DetailFonts::callout(font()));
    m_note->setTone(DetailTextItem::Tone::secondary);
    m_note->setSymbol(LibraryNotePreview::symbol());
    m_note->setMaximumLines(LibraryNotePreview::maximumLines);
    m_note->setClickable(true);
    m_note->setToolTip(LibraryNotePreview::tooltip());

    m_noteTagStatus->setFont(DetailFonts::caption(font()));
    m_noteTagStatus->setTone(DetailTextItem::Tone::secondary);
    m_noteTagStatus->setMaximumLines(2);

    const auto editDetails = [this] { Q_EMIT actionTriggered(DetailAction::editDetails); };
    connect(m_nameHeading, &QAbstractButton::clicked, this, editDetails);
    connect(m_tagChips, &TagChipsView::editRequested, this, editDetails);
    connect(m_note, &QAbstractButton::clicked, this, editDetails);
    connect(m_noteTagStatus, &QAbstractButton::clicked, this, editDetails);
    connect(m_actionRows, &DetailActionRowsView::triggered, this, [this](const DetailActionButton& button) {
        if (button.transform) {
            Q_EMIT transformTriggered(*button.transform);
        } else {
            Q_EMIT actionTriggered(button.action);
        }
    });

    addSection(DetailSection::header, m_header);
    addSection(DetailSection::nameHeading, m_nameHeading);
    addSection(DetailSection::tagChips, m_tagChips);
    addSection(DetailSection::note, m_note);
    addSection(DetailSection::noteTagStatus, m_noteTagStatus);
    addSection(DetailSection::actions, m_actionRows);
    // Room left over below a pane whose sections do not fill it stays at the bottom.
    m_column->addStretch(0);
}

void DetailPaneView::addSection(DetailSection section, QWidget* widget, int stretch) {
    // The column holds the sections in their order, whichever pane adds them.
    int index = 0;
    for (auto it = m_sections.cbegin(); it != m_sections.cend() && it.key() < section; ++it) {
        ++index;
    }
    m_sections.insert(section, widget);
    m_column->insertWidget(index, widget, stretch);
    widget->setVisible(m_listed.contains(section) && isSectionReady(section));
}

void DetailPaneView::setHeader(const DetailHeader& header) {
    m_header->setHeader(header);
}

void DetailPaneView::setAnnotations(const DetailAnnotations& annotations) {
    m_nameHeading->setText(annotations.name.value_or(QString()));
    m_tagChips->setTags(annotations.tags);
    m_note->setText(annotations.note ? annotations.note->text : QString());
}

void DetailPaneView::setActionRows(const QList<DetailActionRow>& rows) {
    m_actionRows->setRows(rows);
}

void DetailPaneView::setNoteTagStatus(const std::optional<LibraryNoteTagStatus>& status) {
    m_status = status;
    if (status) {
        const bool inProgress = status->kind == LibraryNoteTagStatus::Kind::progress;
        m_noteTagStatus->setText(status->text);
        m_noteTagStatus->setBusy(inProgress);
        m_noteTagStatus->setClickable(!inProgress);
        m_noteTagStatus->setToolTip(inProgress ? QString() : LibraryNotePreview::tooltip());
    } else {
        m_noteTagStatus->setBusy(false);
    }
    refreshSections();
}

void DetailPaneView::showSections(const QList<DetailSection>& sections) {
    m_listed = sections;
    refreshSections();
}

bool DetailPaneView::isSectionReady(DetailSection section) const {
    return section != DetailSection::noteTagStatus || m_status.has_value();
}

void DetailPaneView::refreshSections() {
    for (auto it = m_sections.cbegin(); it != m_sections.cend(); ++it) {
        it.value()->setVisible(m_listed.contains(it.key()) && isSectionReady(it.key()));
    }
    Q_EMIT shownWidgetsChanged();
}

int DetailPaneView::minimumHeightForWidth(int width) const {
    const QMargins margins = m_column->contentsMargins();
    const int inner = std::max(0, width - margins.left() - margins.right());
    int height = margins.top() + margins.bottom();
    int shown = 0;
    for (int index = 0; index < m_column->count(); ++index) {
        const QLayoutItem* item = m_column->itemAt(index);
        if (item->isEmpty()) {
            continue; // a hidden section, or the stretch below the sections
        }
        const int smallest = item->minimumSize().height();
        height += item->hasHeightForWidth() ? std::max(item->heightForWidth(inner), smallest) : smallest;
        ++shown;
    }
    return height + std::max(0, shown - 1) * m_column->spacing();
}

QList<DetailSection> DetailPaneView::shownSections() const {
    QList<DetailSection> shown;
    for (int index = 0; index < m_column->count(); ++index) {
        QWidget* widget = m_column->itemAt(index)->widget();
        if (widget != nullptr && widget->isVisibleTo(this)) {
            shown.append(m_sections.key(widget));
        }
    }
    return shown;
}

} // namespace corvalo

#pragma once

#include "Intelligence/TransformDefinition.h"
#include "UI/Details/DetailPaneElements.h"
#include "UI/Details/LibraryNoteViews.h"

#include <QList>
#include <QMap>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace corvalo {

class DetailActionRowsView;
class DetailHeaderView;
class DetailTextItem;
class TagChipsView;

// What the three detail panes share: a column of sections top to bottom, of which exactly
// those the pane lists are shown, in their fixed order; the header, the name, tags and
// note with the automatic-tagging line, and the action rows. A pane acts on nothing
// itself: every control ends in one of its signals, which the panel carries out.
class DetailPaneView : public QWidget {
    Q_OBJECT

public:
    // The line on automatic tagging, while the tagging reports on this pane's item.
    void setNoteTagStatus(const std::optional<LibraryNoteTagStatus>& status);

    // The sections shown now, top to bottom.
    QList<DetailSection> shownSections() const;
    // The height the shown sections need at the width: each section wrapped to it (the
    // action rows in as many rows as their buttons take), the others at their smallest.
    int minimumHeightForWidth(int width) const;
    QWidget* sectionWidget(DetailSection section) const { return m_sections.value(section); }

    DetailHeaderView* headerView() const { return m_header; }
    DetailTextItem* nameHeading() const { return m_nameHeading; }
    TagChipsView* tagChips() const { return m_tagChips; }
    DetailTextItem* notePreview() const { return m_note; }
    DetailTextItem* noteTagStatus() const { return m_noteTagStatus; }
    DetailActionRowsView* actionRows() const { return m_actionRows; }

Q_SIGNALS:
    // A button of the action rows, or the name, the tags, the note or the tagging line,
    // which open the details sheet (`editDetails`).
    void actionTriggered(corvalo::DetailAction action);
    // Translate or Summarize: the transform to run on the item's text.
    void transformTriggered(const corvalo::TransformDefinition& transform);
    // Sections or parts of them were shown or hidden. Showing a widget lays the column out
    // at once at the pane's present size, which may now be too short for it: whoever sizes
    // the pane does so before the event loop turns, or the next paint squeezes the sections
    // over each other.
    void shownWidgetsChanged();

protected:
    DetailPaneView(qreal inset, qreal sectionSpacing, QWidget* parent);

    // Places a pane's own section in the column at its place in the sections' order.
    void addSection(DetailSection section, QWidget* widget, int stretch = 0);
    void setHeader(const DetailHeader& header);
    void setAnnotations(const DetailAnnotations& annotations);
    void setActionRows(const QList<DetailActionRow>& rows);
    // Shows the listed sections that are ready to be shown, hides the others.
    void showSections(const QList<DetailSection>& sections);
    void refreshSections();
    // A listed section that has nothing to show yet (an image still loading) stays hidden.
    virtual bool isSectionReady(DetailSection section) const;

private:
    QVBoxLayout* m_column;
    QMap<DetailSection, QWidget*> m_sections;
    QList<DetailSection> m_listed;
    std::optional<LibraryNoteTagStatus> m_status;
    DetailHeaderView* m_header;
    DetailTextItem* m_nameHeading;
    TagChipsView* m_tagChips;
    DetailTextItem* m_note;
    DetailTextItem* m_noteTagStatus;
    DetailActionRowsView* m_actionRows;
};

} // namespace corvalo

#include "UI/Details/SnippetDetailPane.h"

namespace corvalo {

SnippetDetailPane SnippetDetailPane::make(const SnippetEntry& entry, HistorySelectionMode selectionMode) {
    SnippetDetailPane pane;
    // Snippets are never pruned, so the kept mark would say nothing.
    pane.header = DetailHeader{entry.name, QStringLiteral("text.badge.star"), entry.updatedAt, false};
    pane.sections.append(DetailSection::header);
    pane.annotations = DetailAnnotations::make(std::nullopt, entry.tags, entry.note,
                                               NoteTagTarget{NoteTagTarget::Kind::snippet, entry.id});
    pane.annotations.appendSections(pane.sections);
    pane.text = entry.text;
    pane.sections.append(DetailSection::text);
    pane.actionRows = {
        DetailActionRow{{DetailButtons::primaryUse(selectionMode), DetailButtons::plainPaste(),
                         DetailButtons::edit(false), DetailButtons::deleteItem()},
                        true},
        DetailActionRow{{DetailButtons::editDetails(), DetailButtons::translate()}, false},
    };
    pane.sections.append(DetailSection::actions);
    return pane;
}

} // namespace corvalo

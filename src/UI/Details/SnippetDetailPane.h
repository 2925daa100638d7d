#pragma once

#include "Application/HistorySelectionMode.h"
#include "Models/SnippetEntry.h"
#include "UI/Details/DetailPaneElements.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvalo {

// The detail pane of a snippet: its name is the header's title, so it has no name heading,
// and it has no source, parts or recognised values.
struct SnippetDetailPane {
    static constexpr qreal sectionSpacing = 13;
    static constexpr qreal inset = 18;
    static constexpr qreal actionRowSpacing = 8;
    static constexpr qreal textInset = 16;

    QList<DetailSection> sections;
    DetailHeader header;           // dated by the last change, never marked as kept
    DetailAnnotations annotations; // without a name: the header shows it
    QString text;
    QList<DetailActionRow> actionRows;

    static SnippetDetailPane make(const SnippetEntry& entry, HistorySelectionMode selectionMode);
};

} // namespace corvalo

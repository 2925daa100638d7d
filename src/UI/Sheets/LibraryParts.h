#pragma once

#include "Models/ClipboardEntryPart.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace corvalo {

// How a part picked in the parts picker is used.
enum class LibraryPartUse {
    use,        // copy or paste, as the panel's mode says
    plainPaste, // paste as plain text
    copyOnly,   // copy without pasting
};

// The name of a kind of part, in the display language ("Link", "Page title").
QString localizedPartKindLabel(ClipboardEntryPart::Kind kind);

// How many parts of one kind an item has.
struct LibraryPartsChip {
    ClipboardEntryPart::Kind kind = ClipboardEntryPart::Kind::barcode;
    int count = 1;

    // The label, and for every kind but the page's address and title a space and the count.
    QString
    text(const std::function<QString(ClipboardEntryPart::Kind)>& label = localizedPartKindLabel) const;

    friend bool operator==(const LibraryPartsChip&, const LibraryPartsChip&) = default;
};

namespace LibraryPartsSummary {

// One chip per kind present, in kind order.
QList<LibraryPartsChip> chips(const QList<ClipboardEntryPart>& parts);
// The chip texts joined by " · "; empty for an item without parts.
QString text(const QList<ClipboardEntryPart>& parts,
             const std::function<QString(ClipboardEntryPart::Kind)>& label = localizedPartKindLabel);

} // namespace LibraryPartsSummary

namespace LibraryPartsPickerLayout {

inline constexpr qreal width = 460;

// Kind order; parts of one kind keep their order. Nothing is removed or merged.
QList<ClipboardEntryPart> rows(const QList<ClipboardEntryPart>& parts);
// The first row of the kind; 0 without a kind or without a row of it.
int initialIndex(const QList<ClipboardEntryPart>& rows, std::optional<ClipboardEntryPart::Kind> selecting);
// The picker's height before its list has been measured: the parts and the title row.
qreal estimatedHeight(int partCount);

} // namespace LibraryPartsPickerLayout

// What opens the parts picker on one item; every opening gets an id of its own, which
// alone makes two requests equal.
struct LibraryPartsPickerRequest {
    QUuid id;
    QUuid itemID;
    QList<ClipboardEntryPart> parts; // in picker order
    int initialIndex = 0;

    // The parts in picker order with the first part of `selecting` preselected; absent
    // when the item has no part, and no picker opens (the panel says so with a toast).
    static std::optional<LibraryPartsPickerRequest> make(const QUuid& itemID,
                                                         const QList<ClipboardEntryPart>& parts,
                                                         std::optional<ClipboardEntryPart::Kind> selecting);

    friend bool operator==(const LibraryPartsPickerRequest& lhs, const LibraryPartsPickerRequest& rhs) {
        return lhs.id == rhs.id;
    }
};

// The toast that stands in for the picker when an item has no part.
struct LibraryPartsEmptyToast {
    static QString message();
    static QString symbol() { return QStringLiteral("text.magnifyingglass"); }
};

// The chip row of the detail panes: one chip per kind, each opening the picker on its
// kind, and the picker's key at the right edge of the last row. Absent without parts.
struct LibraryPartsChipsRow {
    QList<LibraryPartsChip> chips;
    QString keyHint;            // "⌃U"
    QString accessibilityLabel; // the summary of the chips
    QString chipTooltip;        // "Copy a part…"
    bool trailingLastAction = true;

    static std::optional<LibraryPartsChipsRow> make(const QList<ClipboardEntryPart>& parts);

    friend bool operator==(const LibraryPartsChipsRow&, const LibraryPartsChipsRow&) = default;
};

} // namespace corvalo

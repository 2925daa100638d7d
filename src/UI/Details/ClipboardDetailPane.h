#pragma once

#include "Application/HistorySelectionMode.h"
#include "Models/ClipboardEntry.h"
#include "Models/ClipboardEntryPart.h"
#include "UI/Details/DetailPaneElements.h"
#include "UI/Details/RecognizedValueButtons.h"
#include "UI/Sheets/LibraryParts.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace corvalo {

// What the clipboard entry's pane is built from.
struct ClipboardDetailInput {
    ClipboardEntry entry;
    HistorySelectionMode selectionMode = HistorySelectionMode::copy;
    // The entry's copyable values for the current search, in order.
    QStringList semanticValues;
    // False while the command palette is open: its keys must not trigger the values.
    bool semanticShortcutsEnabled = true;
    // The entry's parts, derived by the panel.
    QList<ClipboardEntryPart> parts;
    // The clipboard store's address of the entry's image, when it has one.
    std::optional<QUrl> imageURL;
    // Why text recognition cannot run now, while it cannot.
    std::optional<OCRError> recognitionUnavailable;
};

// One row of a files entry's list.
struct DetailFileRow {
    QString name;    // the last path component
    QString tooltip; // the full path

    static QString symbol() { return QStringLiteral("doc"); }
    static DetailFileRow of(const QUrl& file);

    friend bool operator==(const DetailFileRow&, const DetailFileRow&) = default;
};

// The entry itself, by kind: its text, its image with the recognised text, or its files.
struct ClipboardDetailPreview {
    // The most of a text the pane shows; it keeps one unit more, so that its view still
    // sees that the text goes on. A long text is never copied whole into the pane.
    static constexpr qsizetype shownTextLimit = 20000;

    ClipboardEntryKind kind = ClipboardEntryKind::text;
    // The text's first `shownTextLimit` + 1 units.
    QString text;
    // The view leaves the image out when the file cannot be read; the text block stays.
    std::optional<QUrl> imageURL;
    std::optional<RecognizedTextBlock> recognizedText;
    // One row each (see DetailFileRow), made as the list shows them.
    QList<QUrl> files;

    friend bool operator==(const ClipboardDetailPreview&, const ClipboardDetailPreview&) = default;
};

// Where a text was copied from: the page's title and address.
struct DetailSourceLine {
    static constexpr int maximumLines = 2;

    QString text;    // joined by " · "
    QString tooltip; // one per line

    friend bool operator==(const DetailSourceLine&, const DetailSourceLine&) = default;
};

// The detail pane of a clipboard entry, as a description its view draws top to bottom.
struct ClipboardDetailPane {
    static constexpr qreal sectionSpacing = 13;
    static constexpr qreal inset = 18;
    static constexpr qreal actionRowSpacing = 8;
    static constexpr qreal maximumRecognizedTextHeight = 120;

    QList<DetailSection> sections;
    DetailHeader header;
    DetailAnnotations annotations;
    std::optional<DetailSourceLine> sourceLine;
    ClipboardDetailPreview preview;
    std::optional<LibraryPartsChipsRow> partsChips;
    RecognizedValueList recognizedValues;
    QList<DetailActionRow> actionRows;

    static ClipboardDetailPane make(const ClipboardDetailInput& input);
};

// Text to act on: a text (even empty), or recognised text that says something.
bool clipboardEntryHasText(const ClipboardEntry& entry);

} // namespace corvalo

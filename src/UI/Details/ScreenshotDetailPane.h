#pragma once

#include "Application/HistorySelectionMode.h"
#include "Capture/DocumentOutputFormat.h"
#include "Models/ClipboardEntryPart.h"
#include "Models/ScreenshotEntry.h"
#include "UI/Details/DetailPaneElements.h"
#include "UI/Library/LibraryItem.h"
#include "UI/Sheets/LibraryParts.h"

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace corvalo {

// What the screenshot's pane is built from.
struct ScreenshotDetailInput {
    ScreenshotEntry entry;
    HistorySelectionMode selectionMode = HistorySelectionMode::copy;
    QList<ClipboardEntryPart> parts;
    // The screenshot store's address of the image.
    QUrl imageURL;
    // Whether recognised tables can be rendered in every format; until then the format menu
    // offers "Text" alone.
    bool tableFormatterAvailable = false;
    // Why text recognition cannot run now, while it cannot.
    std::optional<OCRError> recognitionUnavailable;
};

// The formats a recognised table can be copied in, in menu order.
namespace ScreenshotTableFormats {

QList<DocumentOutputFormat> all();
QList<DocumentOutputFormat> offered(bool tableFormatterAvailable);

} // namespace ScreenshotTableFormats

// The format menu and the Copy button beside the "OCR" heading of a screenshot with a table.
struct ScreenshotTableExport {
    static constexpr qreal menuWidth = 130;

    QList<DocumentOutputFormat> formats;
    ActionButtonLabel copyButtonLabel;
    QKeySequence copyShortcut; // Ctrl+C, bound only while the table is there

    friend bool operator==(const ScreenshotTableExport&, const ScreenshotTableExport&) = default;
};

// The screenshot's recognised text: under an "OCR" heading once there is text, with the
// table export when a table was recognised; else the reading or nothing-read note.
struct ScreenshotTextSection {
    static constexpr qreal maximumTextHeight = 130;

    RecognizedTextBlock block;
    std::optional<ScreenshotTableExport> tableExport;

    // Shown as written in every language.
    static QString heading() { return QStringLiteral("OCR"); }
    static QString headingSymbol() { return QStringLiteral("text.badge.checkmark"); }

    friend bool operator==(const ScreenshotTextSection&, const ScreenshotTextSection&) = default;
};

// The screenshot itself, scaled to fit; the view leaves it out when the file cannot be read.
struct DetailImage {
    static constexpr qreal cornerRadius = 9;
    // With recognised text (even empty) below it, the image leaves it room.
    static constexpr qreal heightWithRecognizedText = 250;

    QUrl url;
    std::optional<qreal> maximumHeight;

    friend bool operator==(const DetailImage&, const DetailImage&) = default;
};

// The detail pane of a screenshot, as a description its view draws top to bottom.
struct ScreenshotDetailPane {
    static constexpr qreal sectionSpacing = 12;
    static constexpr qreal inset = 18;
    static constexpr qreal actionRowSpacing = 8;

    QList<DetailSection> sections;
    DetailHeader header;
    DetailAnnotations annotations;
    DetailImage image;
    ScreenshotTextSection recognizedText;
    std::optional<LibraryPartsChipsRow> partsChips;
    QList<DetailActionRow> actionRows;

    static ScreenshotDetailPane make(const ScreenshotDetailInput& input);
};

// The format chosen in a screenshot pane's menu, the one state a pane keeps. It carries
// over from one screenshot to the next and starts again at "Text" once another kind of
// item, the editor or nothing has been shown in the pane's place.
class ScreenshotTableFormatChoice {
public:
    DocumentOutputFormat format() const { return m_format; }
    void choose(DocumentOutputFormat format) { m_format = format; }
    // What the detail area now shows: an item of this kind, or (none) the editor or the
    // empty view.
    void detailShown(std::optional<LibraryItemKind> kind);

private:
    DocumentOutputFormat m_format = DocumentOutputFormat::plainText;
};

} // namespace corvalo

#include "UI/Details/ScreenshotDetailPane.h"

#include "UI/L10n.h"

namespace corvalo {

namespace ScreenshotTableFormats {

QList<DocumentOutputFormat> all() {
    const auto cases = allCases<DocumentOutputFormat>();
    return QList<DocumentOutputFormat>(cases.begin(), cases.end());
}

QList<DocumentOutputFormat> offered(bool tableFormatterAvailable) {
    return tableFormatterAvailable ? all() : QList<DocumentOutputFormat>{DocumentOutputFormat::plainText};
}

} // namespace ScreenshotTableFormats

namespace {

bool hasText(const ScreenshotEntry& entry) {
    return entry.recognizedText && !entry.recognizedText->isEmpty();
}

ScreenshotTextSection makeTextSection(const ScreenshotDetailInput& input) {
    ScreenshotTextSection section{RecognizedTextBlock::make(
        input.entry.recognizedText, ScreenshotTextSection::maximumTextHeight, input.recognitionUnavailable)};
    if (hasText(input.entry) && input.entry.table) {
        section.tableExport = ScreenshotTableExport{
            ScreenshotTableFormats::offered(input.tableFormatterAvailable),
            ActionButtonLabel{L10n::string(QStringLiteral("action.copy"), QStringLiteral("Copy")),
                              QStringLiteral("doc.on.doc"), QStringLiteral("⌃C"), false},
            QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key_C))};
    }
    return section;
}

DetailActionButton modelButton(DetailAction action, const QString& title, const char* symbol,
                               const QString& key) {
    return DetailActionButton{action, ActionButtonLabel{title, QString::fromLatin1(symbol), key, true}};
}

QList<DetailActionRow> makeActionRows(const ScreenshotDetailInput& input) {
    const bool text = hasText(input.entry);

    DetailActionRow use{{DetailButtons::primaryUse(input.selectionMode)}, true};
    if (text) {
        use.buttons.append(DetailButtons::plainPaste());
    }
    use.buttons.append(DetailButtons::edit(true));
    use.buttons.append(DetailButtons::deleteItem());

    DetailActionRow more{{DetailButtons::copyOCR(), DetailButtons::openParts(), DetailButtons::editDetails(),
                          modelButton(DetailAction::pinScreenshot,
                                      L10n::string(QStringLiteral("action.pin"), QStringLiteral("Pin")),
                                      "pin", QStringLiteral("⌃⇧P")),
                          modelButton(DetailAction::saveScreenshot,
                                      L10n::string(QStringLiteral("action.save"), QStringLiteral("Save")),
                                      "square.and.arrow.down", QStringLiteral("⌃⇧E"))},
                         false};
    // Like the clipboard pane, no transform is offered before there is text to work on.
    if (text) {
        more.buttons.append(DetailButtons::summarize());
    }
    return {use, more, DetailActionRow{{DetailButtons::retryOCR()}, false}};
}

} // namespace

ScreenshotDetailPane ScreenshotDetailPane::make(const ScreenshotDetailInput& input) {
    const ScreenshotEntry& entry = input.entry;
    ScreenshotDetailPane pane;
    pane.annotations = DetailAnnotations::make(entry.name, entry.tags, entry.note,
                                               NoteTagTarget{NoteTagTarget::Kind::screenshot, entry.id});
    pane.header =
        DetailHeader{L10n::string(QStringLiteral("library.screenshot"), QStringLiteral("Screenshot")),
                     QStringLiteral("camera.viewfinder"), entry.createdAt, pane.annotations.isKept()};
    pane.sections.append(DetailSection::header);
    pane.annotations.appendSections(pane.sections);

    pane.image = DetailImage{input.imageURL, entry.recognizedText
                                                 ? std::optional<qreal>(DetailImage::heightWithRecognizedText)
                                                 : std::nullopt};
    pane.sections.append(DetailSection::image);
    pane.recognizedText = makeTextSection(input);
    pane.sections.append(DetailSection::recognizedText);

    pane.partsChips = LibraryPartsChipsRow::make(input.parts);
    if (pane.partsChips) {
        pane.sections.append(DetailSection::partsChips);
    }
    pane.actionRows = makeActionRows(input);
    pane.sections.append(DetailSection::actions);
    return pane;
}

void ScreenshotTableFormatChoice::detailShown(std::optional<LibraryItemKind> kind) {
    if (kind != LibraryItemKind::screenshot) {
        m_format = DocumentOutputFormat::plainText;
    }
}

} // namespace corvalo

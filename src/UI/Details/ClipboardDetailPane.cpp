#include "UI/Details/ClipboardDetailPane.h"

#include "UI/L10n.h"
#include "UI/Library/LibraryRowContent.h"

namespace corvalo {

namespace {

std::optional<DetailSourceLine> makeSourceLine(const std::optional<ClipboardSourceContext>& context) {
    if (!context) {
        return std::nullopt;
    }
    QStringList values;
    for (const std::optional<QString>& value : {context->title(), context->url()}) {
        if (value) {
            values.append(*value);
        }
    }
    if (values.isEmpty()) {
        return std::nullopt;
    }
    return DetailSourceLine{values.join(QStringLiteral(" · ")), values.join(u'\n')};
}

ClipboardDetailPreview makePreview(const ClipboardDetailInput& input) {
    const ClipboardEntry& entry = input.entry;
    ClipboardDetailPreview preview{entry.kind};
    switch (entry.kind) {
    case ClipboardEntryKind::text:
        preview.text =
            entry.text ? entry.text->mid(0, ClipboardDetailPreview::shownTextLimit + 1) : QString();
        break;
    case ClipboardEntryKind::image:
        preview.imageURL = input.imageURL;
        preview.recognizedText =
            RecognizedTextBlock::make(entry.recognizedText, ClipboardDetailPane::maximumRecognizedTextHeight,
                                      input.recognitionUnavailable);
        break;
    case ClipboardEntryKind::files:
        preview.files = entry.fileURLs;
        break;
    }
    return preview;
}

QList<DetailActionRow> makeActionRows(const ClipboardDetailInput& input) {
    const ClipboardEntry& entry = input.entry;
    const bool hasText = clipboardEntryHasText(entry);
    const bool isImage = entry.kind == ClipboardEntryKind::image;

    DetailActionRow use{{DetailButtons::primaryUse(input.selectionMode)}, true};
    if (hasText) {
        use.buttons.append(DetailButtons::plainPaste());
    }
    if (hasText || isImage) {
        use.buttons.append(DetailButtons::edit(isImage));
    }
    use.buttons.append(DetailButtons::deleteItem());

    DetailActionRow more{{}, false};
    if (isImage) {
        more.buttons.append(DetailButtons::copyOCR());
    }
    more.buttons.append(DetailButtons::openParts());
    more.buttons.append(DetailButtons::editDetails());
    if (hasText) {
        more.buttons.append(DetailButtons::translate());
        more.buttons.append(DetailButtons::summarize());
    }

    QList<DetailActionRow> rows{use, more};
    if (isImage) {
        rows.append(DetailActionRow{{DetailButtons::retryOCR()}, false});
    }
    return rows;
}

} // namespace

bool clipboardEntryHasText(const ClipboardEntry& entry) {
    return entry.text || (entry.recognizedText && !entry.recognizedText->isEmpty());
}

ClipboardDetailPane ClipboardDetailPane::make(const ClipboardDetailInput& input) {
    const ClipboardEntry& entry = input.entry;
    ClipboardDetailPane pane;
    pane.annotations = DetailAnnotations::make(entry.name, entry.tags, entry.note,
                                               NoteTagTarget{NoteTagTarget::Kind::clipboard, entry.id});
    pane.header = DetailHeader{entry.sourceApplicationName.value_or(L10n::string(
                                   QStringLiteral("history.unknown_source"), QStringLiteral("Unknown app"))),
                               clipboardKindSymbol(entry.kind), entry.createdAt, pane.annotations.isKept()};
    pane.sections.append(DetailSection::header);
    pane.annotations.appendSections(pane.sections);

    pane.sourceLine = makeSourceLine(entry.sourceContext);
    if (pane.sourceLine) {
        pane.sections.append(DetailSection::sourceLine);
    }
    pane.preview = makePreview(input);
    pane.sections.append(DetailSection::preview);

    pane.partsChips = LibraryPartsChipsRow::make(input.parts);
    if (pane.partsChips) {
        pane.sections.append(DetailSection::partsChips);
    }
    pane.recognizedValues = RecognizedValueList::make(input.semanticValues, input.semanticShortcutsEnabled);
    if (!pane.recognizedValues.buttons.isEmpty()) {
        pane.sections.append(DetailSection::recognizedValues);
    }
    pane.actionRows = makeActionRows(input);
    pane.sections.append(DetailSection::actions);
    return pane;
}

DetailFileRow DetailFileRow::of(const QUrl& file) {
    return DetailFileRow{ClipboardEntry::lastPathComponent(file),
                         file.isLocalFile() ? file.toLocalFile() : file.path()};
}

} // namespace corvalo

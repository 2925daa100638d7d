#include "UI/Details/DetailPaneElements.h"

#include "UI/L10n.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

namespace corvalo {

QString DetailHeader::keptHint() {
    return L10n::string(
        QStringLiteral("name.kept_hint"),
        QStringLiteral("Items with a name, tags, or a note are not removed by the count or age limits."));
}

QString DetailHeader::dateText(const QDateTime& date, const QLocale& locale) {
    const std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateTimeInstance(
        icu::DateFormat::kMedium, icu::DateFormat::kShort, icu::Locale(locale.name().toUtf8().constData())));
    if (!format) {
        return locale.toString(date, QLocale::ShortFormat);
    }
    icu::UnicodeString text;
    format->format(static_cast<UDate>(date.toMSecsSinceEpoch()), text);
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

DetailAnnotations DetailAnnotations::make(const std::optional<QString>& name,
                                          const std::optional<QStringList>& tags,
                                          const std::optional<QString>& note, const NoteTagTarget& target) {
    return DetailAnnotations{name, tags.value_or(QStringList()), LibraryNotePreview::make(note), target};
}

void DetailAnnotations::appendSections(QList<DetailSection>& sections) const {
    if (name) {
        sections.append(DetailSection::nameHeading);
    }
    if (!tags.isEmpty()) {
        sections.append(DetailSection::tagChips);
    }
    if (note) {
        sections.append(DetailSection::note);
    }
    sections.append(DetailSection::noteTagStatus);
}

RecognizedTextBlock RecognizedTextBlock::make(const std::optional<QString>& recognizedText,
                                              qreal maximumTextHeight,
                                              const std::optional<OCRError>& recognitionUnavailable) {
    if (!recognizedText && recognitionUnavailable) {
        return RecognizedTextBlock{State::unavailable,
                                   OCRError::unavailableHeadline(),
                                   QStringLiteral("exclamationmark.triangle"),
                                   recognitionUnavailable->unavailableReason(),
                                   QString(),
                                   maximumTextHeight};
    }
    if (!recognizedText) {
        return RecognizedTextBlock{
            State::reading,
            L10n::string(QStringLiteral("capture.ocr_reading"), QStringLiteral("Reading text…")),
            QStringLiteral("text.viewfinder"),
            QString(),
            QString(),
            maximumTextHeight};
    }
    if (recognizedText->isEmpty()) {
        return RecognizedTextBlock{
            State::nothingRead,
            L10n::string(QStringLiteral("capture.ocr_no_text"), QStringLiteral("No readable text found")),
            QStringLiteral("text.magnifyingglass"),
            QString(),
            QString(),
            maximumTextHeight};
    }
    return RecognizedTextBlock{State::text, QString(),       QString(),
                               QString(),   *recognizedText, maximumTextHeight};
}

namespace DetailButtons {

namespace {

DetailActionButton bordered(DetailAction action, const QString& title, const char* symbol,
                            const QString& key) {
    return DetailActionButton{action, ActionButtonLabel{title, QString::fromLatin1(symbol), key, true}};
}

// Titled and drawn as the transform's definition names it.
DetailActionButton transformButton(BuiltInTransform transform, const QString& key) {
    const TransformDefinition definition = TransformDefinition::builtIn(transform);
    DetailActionButton button{DetailAction::transform,
                              ActionButtonLabel{definition.name, definition.symbolName, key, true}};
    button.transform = definition;
    return button;
}

} // namespace

DetailActionButton primaryUse(HistorySelectionMode selectionMode) {
    const QString title = selectionMode == HistorySelectionMode::paste
                              ? L10n::string(QStringLiteral("action.paste"), QStringLiteral("Paste"))
                              : L10n::string(QStringLiteral("action.copy"), QStringLiteral("Copy"));
    DetailActionButton button =
        bordered(DetailAction::activate, title, "arrow.right.doc.on.clipboard", QStringLiteral("↩"));
    button.style = DetailButtonStyle::prominent;
    return button;
}

DetailActionButton plainPaste() {
    return bordered(DetailAction::plainPaste,
                    L10n::string(QStringLiteral("library.plain"), QStringLiteral("Plain")), "textformat",
                    QStringLiteral("⇧↩"));
}

DetailActionButton deleteItem() {
    const QString title = L10n::string(QStringLiteral("action.delete"), QStringLiteral("Delete"));
    DetailActionButton button = bordered(DetailAction::deleteItem, title, "trash", QStringLiteral("⌃D"));
    button.style = DetailButtonStyle::standard;
    button.destructive = true;
    button.tooltip = title;
    return button;
}

DetailActionButton edit(bool isImage) {
    const QString title =
        isImage ? L10n::string(QStringLiteral("image_editor.title"), QStringLiteral("Edit Image"))
                : L10n::string(QStringLiteral("action.edit"), QStringLiteral("Edit"));
    return bordered(DetailAction::edit, title, "pencil", QStringLiteral("⌃E"));
}

DetailActionButton copyOCR() {
    return bordered(DetailAction::copyOCR,
                    L10n::string(QStringLiteral("action.copy_ocr"), QStringLiteral("Copy OCR Text")),
                    "doc.on.clipboard", QStringLiteral("⌃O"));
}

DetailActionButton openParts() {
    return bordered(DetailAction::openParts,
                    L10n::string(QStringLiteral("parts.command"), QStringLiteral("Copy a part…")),
                    "list.bullet.rectangle", QStringLiteral("⌃U"));
}

DetailActionButton editDetails() {
    return bordered(DetailAction::editDetails,
                    L10n::string(QStringLiteral("note.command"), QStringLiteral("Edit Details…")),
                    "note.text", QStringLiteral("⌃⇧N"));
}

DetailActionButton translate() {
    return transformButton(BuiltInTransform::translate, QStringLiteral("⌃T"));
}

DetailActionButton summarize() {
    return transformButton(BuiltInTransform::summarize, QStringLiteral("⌃S"));
}

DetailActionButton retryOCR() {
    return bordered(DetailAction::retryOCR,
                    L10n::string(QStringLiteral("ocr.retry"), QStringLiteral("Retry OCR with Language…")),
                    "arrow.clockwise", QStringLiteral("⌃⇧L"));
}

} // namespace DetailButtons

} // namespace corvalo

#pragma once

#include "Application/HistorySelectionMode.h"
#include "Intelligence/NoteTagTarget.h"
#include "Intelligence/TransformDefinition.h"
#include "Models/OCRError.h"
#include "Models/TransformActions.h"
#include "UI/Details/LibraryNoteViews.h"
#include "UI/Library/ActionButtonLabel.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvalo {

// The sections of the detail panes, top to bottom in the order they can appear. A pane
// lists only the sections it shows; a section left out takes no space.
enum class DetailSection {
    header,
    nameHeading,
    tagChips,
    note,
    noteTagStatus, // shown by the view only while the tagging reports on this item
    sourceLine,
    preview,
    image,
    recognizedText,
    partsChips,
    recognizedValues,
    text,
    actions,
};

// The line at the top of every pane: where or what the item is, and when.
struct DetailHeader {
    QString title;
    QString symbol;
    QDateTime date;
    bool isKept = false; // named, tagged or noted: exempt from the history's limits

    // The tooltip of the kept mark.
    static QString keptHint();
    static QString keptSymbol() { return QStringLiteral("tag"); }
    // The date and time in the system's locale (not the display language's): an
    // abbreviated date with a short time, "May 1, 2025, 8:00 AM".
    static QString dateText(const QDateTime& date, const QLocale& locale = QLocale::system());

    friend bool operator==(const DetailHeader&, const DetailHeader&) = default;
};

// What the user added to an item, as its pane shows it under the header: the name
// heading, the tag chips and the note, and the line on automatic tagging.
struct DetailAnnotations {
    std::optional<QString> name;
    QStringList tags;
    std::optional<LibraryNotePreview> note;
    NoteTagTarget noteTagTarget;

    static DetailAnnotations make(const std::optional<QString>& name, const std::optional<QStringList>& tags,
                                  const std::optional<QString>& note, const NoteTagTarget& target);

    // Named, tagged or noted: the history's count and age limits leave the item alone.
    bool isKept() const { return name || !tags.isEmpty() || note; }
    // The sections of what is present, then the tagging status, which the view shows only
    // while the tagging reports on this item.
    void appendSections(QList<DetailSection>& sections) const;

    friend bool operator==(const DetailAnnotations&, const DetailAnnotations&) = default;
};

// An image's recognised text: a note while recognition has not delivered, read nothing
// or cannot run, else the text itself in a scroll area of limited height.
struct RecognizedTextBlock {
    enum class State { reading, nothingRead, unavailable, text };

    State state = State::reading;
    QString label;  // for every state but `text`
    QString symbol; // for every state but `text`
    QString reason; // for `unavailable`: the module's path and the loader's reason
    QString text;   // for `text`, as stored (a text of spaces is a text)
    qreal maximumTextHeight = 0;

    // `maximumTextHeight` is the pane's limit for the scroll area. A text not read yet
    // is said to be unreadable for now while `recognitionUnavailable` says why.
    static RecognizedTextBlock make(const std::optional<QString>& recognizedText, qreal maximumTextHeight,
                                    const std::optional<OCRError>& recognitionUnavailable = std::nullopt);

    friend bool operator==(const RecognizedTextBlock&, const RecognizedTextBlock&) = default;
};

// What a button of a pane's action rows does, by the closure the pane was built with or,
// for Pin and Save, by the application model.
enum class DetailAction {
    activate,
    plainPaste,
    edit,
    deleteItem,
    copyOCR,
    openParts,
    editDetails,
    transform, // runs `DetailActionButton::transform` on the item's text
    retryOCR,
    pinScreenshot,
    saveScreenshot,
};

enum class DetailButtonStyle {
    prominent, // the primary button
    bordered,
    standard, // Delete, with the destructive role
};

struct DetailActionButton {
    DetailAction action = DetailAction::activate;
    ActionButtonLabel label;
    DetailButtonStyle style = DetailButtonStyle::bordered;
    bool destructive = false;
    std::optional<QString> tooltip;
    std::optional<TransformDefinition> transform;

    friend bool operator==(const DetailActionButton&, const DetailActionButton&) = default;
};

// One wrapping row of buttons; with `trailingLastAction` its last button sits at the right
// edge when it fits there.
struct DetailActionRow {
    static constexpr qreal spacing = 8;

    QList<DetailActionButton> buttons;
    bool trailingLastAction = false;

    friend bool operator==(const DetailActionRow&, const DetailActionRow&) = default;
};

// The buttons the three panes share; every label wraps its title.
namespace DetailButtons {

// "Copy", or "Paste" in paste mode.
DetailActionButton primaryUse(HistorySelectionMode selectionMode);
DetailActionButton plainPaste();
DetailActionButton deleteItem();
DetailActionButton edit(bool isImage);
DetailActionButton copyOCR();
DetailActionButton openParts();
// "Edit Details…": the title, note and tags sheet.
DetailActionButton editDetails();
DetailActionButton translate();
DetailActionButton summarize();
DetailActionButton retryOCR();

} // namespace DetailButtons

} // namespace corvalo

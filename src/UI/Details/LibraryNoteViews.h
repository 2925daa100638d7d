#pragma once

#include "Intelligence/NoteTagTarget.h"
#include "UI/Library/ActionButtonLabel.h"

#include <QString>

#include <optional>

namespace corvalo {

// The note under an item's name in its detail pane; a click opens the details sheet.
struct LibraryNotePreview {
    static constexpr int maximumLines = 3;

    QString text;

    static QString symbol() { return QStringLiteral("note.text"); }
    static QString tooltip();
    // Nothing for an item without a note.
    static std::optional<LibraryNotePreview> make(const std::optional<QString>& note);

    friend bool operator==(const LibraryNotePreview&, const LibraryNotePreview&) = default;
};

// The line a detail pane shows while automatic tagging reports on its item.
struct LibraryNoteTagStatus {
    enum class Kind {
        progress, // a spinner beside the text
        button,   // the text opens the details sheet
    };

    Kind kind = Kind::progress;
    QString text;

    // Only while the latest report names this item; a finished tagging shows nothing.
    static std::optional<LibraryNoteTagStatus> make(const std::optional<NoteTagReport>& latest,
                                                    const NoteTagTarget& target);

    friend bool operator==(const LibraryNoteTagStatus&, const LibraryNoteTagStatus&) = default;
};

} // namespace corvalo

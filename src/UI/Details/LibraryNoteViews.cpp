#include "UI/Details/LibraryNoteViews.h"

#include "UI/L10n.h"

namespace corvalo {

QString LibraryNotePreview::tooltip() {
    return L10n::string(QStringLiteral("note.command"), QStringLiteral("Edit Details…"));
}

std::optional<LibraryNotePreview> LibraryNotePreview::make(const std::optional<QString>& note) {
    if (!note) {
        return std::nullopt;
    }
    return LibraryNotePreview{*note};
}

std::optional<LibraryNoteTagStatus> LibraryNoteTagStatus::make(const std::optional<NoteTagReport>& latest,
                                                               const NoteTagTarget& target) {
    if (!latest || latest->target != target) {
        return std::nullopt;
    }
    switch (latest->outcome) {
    case NoteTagOutcome::generating:
        return LibraryNoteTagStatus{Kind::progress, L10n::string(QStringLiteral("note.generating"),
                                                                 QStringLiteral("Generating tags…"))};
    case NoteTagOutcome::failed:
    case NoteTagOutcome::unavailable:
        return LibraryNoteTagStatus{
            Kind::button,
            L10n::string(QStringLiteral("note.ai_failed"),
                         QStringLiteral("Your note is saved. Open details and enable automatic tags to "
                                        "retry."))};
    case NoteTagOutcome::full:
        return LibraryNoteTagStatus{
            Kind::button, L10n::string(QStringLiteral("note.tags_full"),
                                       QStringLiteral("Tag limit reached. Edit tags to make room."))};
    case NoteTagOutcome::complete:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace corvalo

#pragma once

#include <QString>

namespace corvalo {

// The notices of everything the histories do not keep, or not yet: each is said once, as it
// happens, in a toast and the log (AppModel::presentNotKept).

// What the user is told when a copy was not kept in the clipboard history, from the
// reason the store gives (its budget message, or why an image could not be written);
// paths in the home folder are written with "~". It never quotes the copy itself.
QString copyNotKeptNotice(const QString& reason);

enum class HistoryKind { clipboard, screenshots };

// What the user is told when a history's list could not be saved: it is kept in memory
// and saved with the next change, or at quit.
QString historyNotSavedNotice(HistoryKind history, const QString& reason);

// What the user is told when a screenshot's image could not be written, and why.
QString screenshotNotKeptNotice(const QString& reason);

} // namespace corvalo

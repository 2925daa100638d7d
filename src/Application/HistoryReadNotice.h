#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace corvalo {

// What the user is told once the histories are open when a history file could not be
// read in full (that nothing was lost, and where what could not be read is kept), when it
// held a record twice (`droppedDuplicates`: only the first is shown) and when one may not
// be written in this run (which file, and why); paths in the home folder are written with
// "~", and when something kept aside cannot be read (`keptAsideUnreadable`, why), so that no
// image goes meanwhile. None when every file was read whole and may be written.
std::optional<QString> historyReadNotice(const QStringList& keptAt, const QStringList& notSavedBecause = {},
                                         bool droppedDuplicates = false,
                                         const QStringList& keptAsideUnreadable = {});

// A path, or a text that starts with one, with the home folder written as "~".
QString withHomeAsTilde(const QString& path);

} // namespace corvalo

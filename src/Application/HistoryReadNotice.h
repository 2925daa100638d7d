#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace corvalo {

// What the user is told once the histories are open when a history file could not be
// read in full: that nothing was lost, and where what could not be read is kept (the home
// folder written as "~"). None when every file was read whole.
std::optional<QString> historyReadNotice(const QStringList& keptAt);

} // namespace corvalo

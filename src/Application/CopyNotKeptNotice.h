#pragma once

#include <QString>

namespace corvalo {

// What the user is told when a copy was not kept in the clipboard history, from the
// reason the store gives (its budget message, or why an image could not be written);
// paths in the home folder are written with "~". It never quotes the copy itself.
QString copyNotKeptNotice(const QString& reason);

} // namespace corvalo

#pragma once

#include "Models/AppSettings.h"

#include <QString>

#include <optional>

namespace corvalo {

// What the user is told at start when settings.json could not be read in full: that the
// file could not be read, and which values stand in until a setting is changed. None
// when the file was read whole (or there was none).
std::optional<QString> settingsReadNotice(const AppSettings& settings);

} // namespace corvalo

#pragma once

#include <QLoggingCategory>

namespace corvalo {

// The clipboard log: stages of reading and recording copies, with sizes and counts only,
// never what was copied.
Q_DECLARE_LOGGING_CATEGORY(clipboardLog)

} // namespace corvalo

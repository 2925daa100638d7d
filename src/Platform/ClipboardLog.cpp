#include "Platform/ClipboardLog.h"

namespace corvalo {

Q_LOGGING_CATEGORY(clipboardLog, "org.corvalo.Corvalo.clipboard", QtWarningMsg)

} // namespace corvalo

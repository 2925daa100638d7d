#pragma once

#include "Models/RecordText.h"

#include <QString>

namespace corvalo {

// The one-line preview of a row's text: leading white space skipped, at most `limit`
// user-perceived characters kept, line feeds and carriage returns turned into spaces,
// then trimmed. The cut comes before the line breaks are replaced, so a text that starts
// with many line breaks previews short. Rows use a limit of 240.
QString historyRowPreview(const QString& text, qsizetype limit);
// The same for a record's text, of which only the head the preview needs is converted.
QString historyRowPreview(const RecordText& text, qsizetype limit);

} // namespace corvalo

#pragma once

#include <QFont>

namespace corvalo {

// The text styles of the detail panes and the parts picker, derived from the widget's
// font so that they follow the user's font size: a small caption, a callout a little
// below body size, a bold headline and a large semibold title.
namespace DetailFonts {

QFont caption(const QFont& base);
QFont callout(const QFont& base);
QFont headline(const QFont& base);
QFont title(const QFont& base);

} // namespace DetailFonts

} // namespace corvalo

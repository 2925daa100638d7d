#pragma once

#include <QFont>
#include <QString>

namespace corvalo::testing {

// Tests that measure laid-out text choose their font: the default sans-serif differs
// between machines (DejaVu Sans on a bare Debian, Noto Sans on many desktops), and with
// it every width, line height and place where a text wraps.

// DejaVu Sans (fonts-dejavu-core, installed by the install script), loaded from its file
// so that no font configuration can put another family in its place.
QFont layoutFont();

// Makes the layout font the application's font, at the size the application's font has,
// for the lifetime of the object; widgets and painters made meanwhile take it.
class ScopedLayoutFont {
public:
    ScopedLayoutFont();
    ~ScopedLayoutFont();
    ScopedLayoutFont(const ScopedLayoutFont&) = delete;
    ScopedLayoutFont& operator=(const ScopedLayoutFont&) = delete;

private:
    QFont m_before;
};

} // namespace corvalo::testing

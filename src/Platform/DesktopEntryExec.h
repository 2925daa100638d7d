#pragma once

#include <QString>

#include <optional>

namespace corvalo {

// The Exec key of a desktop entry file, as it is written in the file: the program is
// quoted for the Exec rules, percent signs doubled (no field codes), and the result
// escaped as a desktop-entry string, so that no path can end the line or change
// what is run.
class DesktopEntryExec {
public:
    DesktopEntryExec() = delete;

    // The Exec value that runs the program with no arguments.
    static QString forProgram(const QString& program);
    // The program an Exec value runs (its first argument), or none when the value is
    // empty or malformed (an unterminated quote, a stray escape).
    static std::optional<QString> program(const QString& execValue);
};

} // namespace corvalo

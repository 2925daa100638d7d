#pragma once

#include "Platform/ApplicationWorkspace.h"

#include <QString>

#include <optional>

namespace corvalo {

// The application a copy came from, as the history records it.
struct ClipboardSourceMetadata {
    std::optional<QString> applicationName;
    std::optional<QString> bundleIdentifier;
    // Absent when the window does not name its process.
    std::optional<qint32> processIdentifier;

    static ClipboardSourceMetadata of(const RunningApplication& application) {
        return {application.localizedName, application.bundleIdentifier, application.processIdentifier};
    }

    friend bool operator==(const ClipboardSourceMetadata&, const ClipboardSourceMetadata&) = default;
};

} // namespace corvalo

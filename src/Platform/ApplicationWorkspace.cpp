#include "Platform/ApplicationWorkspace.h"

namespace corvalo {

std::optional<RunningApplication> ApplicationWorkspace::externalFrontmostApplication() {
    auto application = frontmostApplication();
    if (!application || application->isThisProcess) {
        return std::nullopt;
    }
    return application;
}

} // namespace corvalo

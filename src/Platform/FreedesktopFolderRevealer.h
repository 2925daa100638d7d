#pragma once

#include "Platform/FolderRevealing.h"

namespace corvalo {

// Shows a folder selected in the file manager through the freedesktop FileManager1
// interface on the session bus; without a file manager that answers, the folder itself
// is opened through the desktop's URL handler.
class FreedesktopFolderRevealer final : public FolderRevealing {
public:
    bool reveal(const QString& path) override;
};

} // namespace corvalo

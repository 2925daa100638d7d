#pragma once

#include <QString>

namespace corvalo {

// Shows a folder to the user in the desktop's file manager.
class FolderRevealing {
public:
    virtual ~FolderRevealing() = default;

    // Selects the folder in a file-manager window; opens the folder itself when no file
    // manager answers. False when neither worked.
    virtual bool reveal(const QString& path) = 0;
};

} // namespace corvalo

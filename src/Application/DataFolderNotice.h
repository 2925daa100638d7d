#pragma once

#include "Persistence/AppPaths.h"

#include <QString>

namespace corvalo {

// What the user is told at start when the data folder cannot be used: which folder,
// why, and that nothing is read from it or saved in this run. Paths in the home folder
// are written with "~".
QString dataFolderNotice(const DataFolderProblem& problem);

// What the user is told at start when an image folder can be used but not written:
// which folder, why, and that what it holds is not kept meanwhile.
QString unwritableFolderNotice(const UnwritableFolder& folder);

} // namespace corvalo

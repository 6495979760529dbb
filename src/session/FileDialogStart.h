#pragma once

#include <QString>

// Where an open or save dialog starts: in the folder the user last chose in one during this run,
// else in the user's documents folder, else in the home folder; never in the program's own folder
// or wherever the program happened to be started from. A suggested name ("spectrum.csv") is
// placed in that folder; a suggestion that names its folder is kept as it is.
namespace FileDialogStart {
// `lastFolder`, `documents` and `home` count only where they are folders that exist.
QString path(const QString& suggested, const QString& lastFolder, const QString& documents,
             const QString& home);
} // namespace FileDialogStart

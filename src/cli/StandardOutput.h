#pragma once

#include <QString>

class QTextStream;

// Standard output as a script sees it: a write that fails because the reader has gone (`| head`
// that has read its lines) is the normal end of a pipeline, not an error; any other failure
// (a full disk, `> /dev/full`) means the output is lost and the run must say so.
namespace StandardOutput {
// True when standard output is a pipe or socket whose reading end has been closed.
bool readerGone();
// After a flush: empty when everything written to `out` reached standard output (or its reader
// left on purpose), otherwise what went wrong.
QString writeError(QTextStream& out);
} // namespace StandardOutput

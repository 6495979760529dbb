#include "StandardOutput.h"

#include <QIODevice>
#include <QTextStream>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

bool StandardOutput::readerGone() {
#ifdef Q_OS_WIN
    return false;
#else
    // A pipe without a reader reports an error condition to poll at once; a file, a terminal and
    // a pipe that is merely full do not.
    pollfd fd{STDOUT_FILENO, POLLOUT, 0};
    return ::poll(&fd, 1, 0) == 1 && (fd.revents & POLLERR) != 0;
#endif
}

QString StandardOutput::writeError(QTextStream& out) {
    out.flush();
    if (out.status() != QTextStream::WriteFailed || readerGone())
        return {};
    const QIODevice* device = out.device();
    return QStringLiteral("standard output could not be written: %1")
        .arg(device ? device->errorString() : QStringLiteral("write failed"));
}

/*
 * Serves a MeterModel on a pseudo-terminal that a program opens like a serial port. Every byte the
 * program writes arrives on the master, goes to the model's feed, and each reply joins a queue of
 * Outgoing entries, each with a not-before time on clock_. scheduleWrite and writeDue drain that
 * queue. They wait on the single-shot timer until the head is due, or on the write notifier while
 * the program's side is full. With pacing_ on, bytes leave no faster than BytesPerSecond. On Linux
 * an inotify watch on the slave path clears a leftover exclusive mark once no other process holds
 * the line.
 */
#include "PtyMeter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/inotify.h>
#endif

namespace {
// Small chunks keep the pace close to the line's even while the event loop is busy.
constexpr int PacingTickMs = 2;
} // namespace

// Every due time is clock_'s elapsed time plus a delay. The timer is single-shot because
// scheduleWrite arms it again each time it is needed.
PtyMeter::PtyMeter(MeterModel& model, QObject* parent) : QObject(parent), model_(model) {
    writeTimer_.setTimerType(Qt::PreciseTimer);
    writeTimer_.setSingleShot(true);
    connect(&writeTimer_, &QTimer::timeout, this, &PtyMeter::writeDue);
    clock_.start();
}

// The notifiers are deleted before the descriptors they watch are closed.
PtyMeter::~PtyMeter() {
    removeLink();
    delete readNotifier_;
    delete writeNotifier_;
    delete closingNotifier_;
    if (closings_ >= 0)
        ::close(closings_);
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
}

// A second call keeps the open pty and returns true. On failure error_ holds the system's error
// text and no descriptor stays open.
bool PtyMeter::open() {
    if (master_ >= 0)
        return true;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        if (master >= 0)
            ::close(master);
        return false;
    }
    const char* name = ::ptsname(master);
    // Keeping our own slave open means the master never reads EIO when the program closes the
    // line.
    const int slave = name ? ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK) : -1;
    if (slave < 0) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        ::close(master);
        return false;
    }
    // Raw mode passes bytes unchanged, with no echo, line editing or CR/LF translation. A pty does
    // not pace by the speed set here; writeDue does that.
    termios tio{};
    if (::tcgetattr(slave, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::cfsetispeed(&tio, B19200);
        ::cfsetospeed(&tio, B19200);
        ::tcsetattr(slave, TCSANOW, &tio);
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    master_ = master;
    slave_ = slave;
    slavePath_ = QString::fromLocal8Bit(name);

    readNotifier_ = new QSocketNotifier(master_, QSocketNotifier::Read, this);
    connect(readNotifier_, &QSocketNotifier::activated, this, &PtyMeter::readFrames);
    writeNotifier_ = new QSocketNotifier(master_, QSocketNotifier::Write, this);
    // The master is nearly always writable, so this notifier is enabled only after an EAGAIN or a
    // short write.
    writeNotifier_->setEnabled(false);
    connect(writeNotifier_, &QSocketNotifier::activated, this, &PtyMeter::writeDue);
    watchClosings();
    qCDebug(lcSim) << "pty" << slavePath_;
    return true;
}

// If the watch cannot be set up, closings_ stays -1 and lineClosed never runs. The line still
// works; only a leftover exclusive mark is not cleared.
void PtyMeter::watchClosings() {
#ifdef Q_OS_LINUX
    // Our own slave is open already: what the watch sees are the programs'.
    closings_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (closings_ < 0 ||
        ::inotify_add_watch(closings_, QFile::encodeName(slavePath_).constData(), IN_CLOSE) < 0) {
        qCWarning(lcSim) << "cannot watch the line's closings:" << std::strerror(errno);
        if (closings_ >= 0)
            ::close(closings_);
        closings_ = -1;
        return;
    }
    closingNotifier_ = new QSocketNotifier(closings_, QSocketNotifier::Read, this);
    connect(closingNotifier_, &QSocketNotifier::activated, this, &PtyMeter::lineClosed);
#endif
}

void PtyMeter::lineClosed() {
#ifdef Q_OS_LINUX
    // What closed does not matter (several closings may come as one event): what counts is
    // whether anyone still has the line.
    alignas(inotify_event) char events[4096];
    // All pending events are read, so the notifier does not fire again for the same closings.
    while (::read(closings_, events, sizeof events) > 0) {
    }
#ifdef TIOCGEXCL
    // A line without the exclusive mark has nothing to clear.
    int exclusive = 0;
    if (::ioctl(slave_, TIOCGEXCL, &exclusive) == 0 && !exclusive)
        return;
#endif
    if (heldElsewhere())
        return;
    // A program that set TIOCEXCL and then closed leaves the mark on the line, because our own
    // slave keeps it open, and that would refuse the next program's open.
    if (::ioctl(slave_, TIOCNXCL) != 0)
        qCWarning(lcSim) << "cannot clear the line's exclusive mark:" << std::strerror(errno);
    else
        qCDebug(lcSim) << "line free again";
#endif
}

// Scans every /proc/<pid>/fd for a link to the slave path. Only our own slave_ descriptor is
// skipped, so any other descriptor, even one in this process, counts as a holder.
bool PtyMeter::heldElsewhere() const {
#ifdef Q_OS_LINUX
    // Programs of other users cannot be looked into; such a program is a rare client of a
    // simulator, and at worst loses a mark that only guards against a second opening.
    const QString self = QString::number(QCoreApplication::applicationPid());
    const QString ours = QString::number(slave_);
    const QFileInfo slave(slavePath_);
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& pid : processes) {
        if (pid.isEmpty() || !pid.front().isDigit())
            continue;
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        const QFileInfoList entries =
            fds.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo& fd : entries)
            if (!(pid == self && fd.fileName() == ours) && fd.symLinkTarget() == slave.filePath())
                return true;
    }
#endif
    return false;
}

bool PtyMeter::placeLink(const QString& path) {
    if (slavePath_.isEmpty())
        return false;
    // An existing symlink at the path is replaced; any other existing file is left alone and the
    // call fails.
    const QFileInfo existing(path);
    if (existing.isSymLink())
        QFile::remove(path);
    else if (existing.exists()) {
        error_ = QStringLiteral("%1 exists and is not a symlink").arg(path);
        return false;
    }
    if (!QFile::link(slavePath_, path)) {
        error_ = QStringLiteral("cannot create %1").arg(path);
        return false;
    }
    removeLink();
    link_ = path;
    return true;
}

void PtyMeter::removeLink() {
    // Only our own link: another simulator may have taken the path over meanwhile.
    if (!link_.isEmpty() && QFileInfo(link_).symLinkTarget() == QFileInfo(slavePath_).filePath())
        QFile::remove(link_);
    link_.clear();
}

// Counts every byte still queued, including entries that are not yet due.
qsizetype PtyMeter::bytesQueued() const {
    qsizetype n = 0;
    for (const Outgoing& o : queue_)
        n += o.bytes.size();
    return n;
}

void PtyMeter::readFrames() {
    char buffer[512];
    for (;;) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0)
            break; // EAGAIN: drained; EIO cannot happen while our slave stays open
        // Each chunk goes to the model as it was read, whatever way it splits frames.
        const auto replies = model_.feed(QByteArray(buffer, int(n)));
        for (const MeterModel::Reply& reply : replies) {
            if (reply.bytes.isEmpty())
                continue;
            // For example, a Slow fault reply with delayMs 450 becomes due 450 ms from now.
            const qint64 due = clock_.elapsed() + reply.delayMs;
            // Example: a 1000-byte reply with pauseAt 300 and pauseMs 2000 becomes 300 bytes due
            // now and 700 bytes carrying a 2000 ms gap. writeDue times that gap from when the 300
            // bytes have left. With pauseAt 0 the whole reply is simply delayed by pauseMs.
            if (reply.pauseAt >= 0 && reply.pauseAt < reply.bytes.size()) {
                if (reply.pauseAt == 0) {
                    queue_.enqueue({reply.bytes, due + reply.pauseMs});
                    continue;
                }
                queue_.enqueue({reply.bytes.left(reply.pauseAt), due});
                queue_.enqueue({reply.bytes.mid(reply.pauseAt), due, false, reply.pauseMs});
                continue;
            }
            queue_.enqueue({reply.bytes, due});
        }
    }
    scheduleWrite();
}

void PtyMeter::scheduleWrite() {
    if (queue_.isEmpty()) {
        writeNotifier_->setEnabled(false);
        return;
    }
    // If the head is not due, the timer waits out the rest. If it is due, pacing ticks every 2 ms
    // to let bytes accrue; otherwise the write happens at once.
    const qint64 wait = queue_.head().notBeforeMs - clock_.elapsed();
    if (wait > 0) {
        writeTimer_.start(int(wait));
        return;
    }
    if (pacing_)
        writeTimer_.start(PacingTickMs);
    else
        writeDue();
}

void PtyMeter::writeDue() {
    writeNotifier_->setEnabled(false);
    while (!queue_.isEmpty()) {
        Outgoing& head = queue_.head();
        const qint64 nowMs = clock_.elapsed();
        if (head.notBeforeMs > nowMs)
            break;
        qsizetype allowed = head.bytes.size();
        const qint64 nowUs = clock_.nsecsElapsed() / 1000;
        if (pacing_) {
            // An answer starts when the line is free; its bytes then follow at the baud rate.
            if (!head.started)
                lineFreeAtUs_ = std::max(lineFreeAtUs_, nowUs - 1000);
            const double usPerByte = 1e6 / BytesPerSecond;
            // Example: with BytesPerSecond 1920, usPerByte is about 521, so 3000 µs after the line
            // was free, 5 bytes are allowed.
            allowed = std::min<qsizetype>(allowed, qsizetype((nowUs - lineFreeAtUs_) / usPerByte));
            if (allowed <= 0)
                break;
        }
        head.started = true;
        const ssize_t n = ::write(master_, head.bytes.constData(), size_t(allowed));
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                writeNotifier_->setEnabled(true); // the program's side is full: wait for room
                return;
            }
            qCWarning(lcSim) << "write failed" << std::strerror(errno);
            // Any other error drops every queued reply; nothing sends them again.
            queue_.clear();
            return;
        }
        if (pacing_)
            lineFreeAtUs_ += qint64(double(n) * 1e6 / BytesPerSecond);
        head.bytes.remove(0, n);
        if (head.bytes.isEmpty()) {
            queue_.dequeue();
            // The rest of a pausing answer is due once the part before it has left the line.
            if (!queue_.isEmpty() && queue_.head().gapMs >= 0 && !queue_.head().started) {
                const qint64 lineDoneMs =
                    pacing_ ? std::max(clock_.elapsed(), lineFreeAtUs_ / 1000) : clock_.elapsed();
                queue_.head().notBeforeMs = lineDoneMs + queue_.head().gapMs;
                queue_.head().gapMs = -1;
            }
        } else if (n < allowed) {
            writeNotifier_->setEnabled(true);
            return;
        }
    }
    // Entries that are not yet due, or are paced, keep the timer running.
    if (!queue_.isEmpty())
        scheduleWrite();
}

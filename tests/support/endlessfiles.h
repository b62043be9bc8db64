#pragma once

// Files that are regular as far as stat() tells, yet must never be read to their end or waited
// on: Linux only.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <csignal>
#include <optional>

#include <fcntl.h>
#include <sys/klog.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

/** Each process's page map: a regular file of size 0 that reads on for terabytes. */
inline const QString EndlessFile = QStringLiteral("/proc/self/pagemap");

/** The kernel's log as it reads out: a regular file whose read waits until there is news. */
inline const QString KernelMessages = QStringLiteral("/proc/kmsg");

/**
 * Why this test may not use KernelMessages as a file whose read would wait, or nothing when it
 * may. Every byte read from /proc/kmsg is taken from the kernel's log for good, as a system log
 * service takes it, so the file is used only while the log holds nothing unread: then a read
 * waits, or fails at once when it may not wait, and takes nothing.
 */
inline std::optional<QString> cannotWaitOnKernelMessages()
{
    if (::geteuid() != 0)
        return QStringLiteral("only root may read /proc/kmsg");
    struct stat status;
    if (::stat("/proc/kmsg", &status) != 0 || !S_ISREG(status.st_mode))
        return QStringLiteral("/proc/kmsg is no regular file here (a container hides it)");
    constexpr int SizeUnread = 9; // SYSLOG_ACTION_SIZE_UNREAD
    const int unread = ::klogctl(SizeUnread, nullptr, 0);
    if (unread < 0)
        return QStringLiteral("the kernel does not say how much of its log is unread");
    if (unread > 0)
        return QStringLiteral("the kernel's log holds %1 unread bytes, which reading /proc/kmsg "
                              "would take from it for good")
                .arg(unread);
    return std::nullopt;
}

/**
 * A write lease that this process holds on a file of its own while this lives: any other open
 * of the file waits until the lease is given up, 45 seconds by default, and one that may not
 * wait fails at once. The holder is told of each such open by SIGIO, which is ignored meanwhile.
 */
class HeldLease
{
public:
    explicit HeldLease(const QString &name)
        : mPrevious(std::signal(SIGIO, SIG_IGN))
        , mFd(::open(QFile::encodeName(name).constData(), O_RDWR | O_CLOEXEC))
    {
        mHeld = mFd >= 0 && ::fcntl(mFd, F_SETLEASE, F_WRLCK) == 0;
    }
    ~HeldLease()
    {
        if (mFd >= 0)
            ::close(mFd);
        std::signal(SIGIO, mPrevious);
    }
    HeldLease(const HeldLease &) = delete;
    HeldLease &operator=(const HeldLease &) = delete;

    bool held() const { return mHeld; }

private:
    void (*mPrevious)(int);
    int mFd;
    bool mHeld = false;
};

/** Why a HeldLease could not be taken. */
inline const char *const CannotLease =
        "this file system or process takes no leases (/proc/sys/fs/leases-enable)";

/**
 * Puts a file that must not be read to its end or waited on at `name`: for "endless" a link to
 * EndlessFile, for "kernel messages" a link to KernelMessages, for "leased" a file holding
 * `bytes` whose open would wait for the lease that `lease` then holds. False when it could not be
 * made; `skip` then says why if this process may not make it here (the caller skips), and is
 * empty if something failed that should not have.
 */
inline bool makeWaitingFile(const QString &situation, const QString &name, const QByteArray &bytes,
                            std::optional<HeldLease> &lease, QString &skip)
{
    skip.clear();
    if (situation == "endless")
        return QFile::link(EndlessFile, name);
    if (situation == "kernel messages") {
        if (const std::optional<QString> reason = cannotWaitOnKernelMessages()) {
            skip = *reason;
            return false;
        }
        return QFile::link(KernelMessages, name);
    }
    QFile file(name);
    if (situation != "leased" || !file.open(QIODevice::WriteOnly)
        || file.write(bytes) != bytes.size() || !file.flush())
        return false;
    file.close();
    lease.emplace(name);
    if (!lease->held())
        skip = QString::fromLatin1(CannotLease);
    return lease->held();
}

} // namespace testsupport

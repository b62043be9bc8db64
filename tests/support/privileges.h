#pragma once

#include <functional>
#include <vector>

#include <grp.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

/**
 * While it lives, this thread obeys file permissions as any user would, even when the tests run
 * as root: it gives up root's power to read and write past them. Elsewhere it does nothing.
 */
class ObeyFilePermissions
{
public:
    ObeyFilePermissions()
    {
        if (::geteuid() != 0 || ::syscall(SYS_capget, &mHeader, mSaved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {mSaved[0], mSaved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        mReduced = ::syscall(SYS_capset, &mHeader, reduced) == 0;
    }
    ~ObeyFilePermissions()
    {
        if (mReduced)
            ::syscall(SYS_capset, &mHeader, mSaved);
    }
    /** Whether permissions hold now: for a user always, for root once it gave up its power. */
    bool holds() const { return ::geteuid() != 0 || mReduced; }

    ObeyFilePermissions(const ObeyFilePermissions &) = delete;
    ObeyFilePermissions &operator=(const ObeyFilePermissions &) = delete;

private:
    __user_cap_header_struct mHeader {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct mSaved[2] {};
    bool mReduced = false;
};

/**
 * Whether file permissions bind this thread now: for a user always, for root only once it gave up
 * its power to write past them (see ObeyFilePermissions).
 */
inline bool filePermissionsBind()
{
    if (::geteuid() != 0)
        return true;
    __user_cap_header_struct header {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct capabilities[2] {};
    return ::syscall(SYS_capget, &header, capabilities) == 0
            && (capabilities[0].effective & (1u << CAP_DAC_OVERRIDE)) == 0;
}

/**
 * Runs `work` in a child process as the user `uid` with the group `gid` and the further groups
 * `groups` (numbers no account needs to have), and returns whether it returned true there. Only
 * root can do this; the caller skips otherwise. Fork only where no other thread runs.
 */
inline bool runAsUser(uid_t uid, gid_t gid, const std::vector<gid_t> &groups,
                      const std::function<bool()> &work)
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        const bool switched = ::setgroups(groups.size(), groups.data()) == 0 && ::setgid(gid) == 0
                && ::setuid(uid) == 0;
        ::_exit(switched && work() ? 0 : 1);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace testsupport

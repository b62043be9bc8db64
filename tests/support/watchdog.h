#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

/**
 * Ends the test program with a failure when its scope is not left in time, so that a program
 * blocked for good (in an open() on a pipe, say) fails its test instead of stalling the run.
 */
class Watchdog
{
public:
    Watchdog(std::string what, std::chrono::seconds limit = std::chrono::seconds(20))
        : mWhat(std::move(what))
        , mThread([this, limit] {
            std::unique_lock lock(mMutex);
            if (!mDone.wait_for(lock, limit, [this] { return mLeft; })) {
                std::fprintf(stderr, "FAIL!  : %s did not end within %lld s: it hangs\n",
                             mWhat.c_str(), static_cast<long long>(limit.count()));
                std::fflush(stderr);
                std::_Exit(EXIT_FAILURE);
            }
        })
    { }

    ~Watchdog()
    {
        {
            std::lock_guard lock(mMutex);
            mLeft = true;
        }
        mDone.notify_one();
        mThread.join();
    }

    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

private:
    std::string mWhat;
    std::mutex mMutex;
    std::condition_variable mDone;
    bool mLeft = false;
    std::thread mThread;
};

} // namespace testsupport

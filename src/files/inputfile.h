#pragma once

#include "nativename.h"

#include <cstdint>
#include <istream>
#include <memory>

namespace files {

/**
 * A regular file opened for reading, as a binary stream. Anything else of that name, a folder, a
 * pipe, a device or a socket, or a link to one, is never opened in a way that could block or wake
 * a device, and no read ever waits: a file whose read would (like /proc/kmsg) fails at once. A
 * read error sets the stream's badbit.
 *
 * At most `limit` bytes are handed over (see readlimits.h), and at most one chunk of 64 KiB more
 * is read: a file that holds more reads as a read error once its first `limit` bytes are passed,
 * and tooLong() then tells why.
 */
class InputFile : public std::istream
{
public:
    enum class State {
        Open,
        NotAFile,   // nothing of that name, or no regular file
        Unreadable, // a regular file that cannot be opened (no permission) or read at once
    };

    InputFile(const NativeName &name, std::int64_t limit);
    ~InputFile() override;

    State state() const { return mState; }
    bool isOpen() const { return mState == State::Open; }
    /**
     * Whether a read failed: for want of the disk, because the file would make the reader wait,
     * or because it is too long. A reader that catches what the stream throws sees it here.
     */
    bool readFailed() const;
    /** Whether reading stopped because the file holds more than `limit` bytes. */
    bool tooLong() const;

private:
    class Buffer;

    std::unique_ptr<Buffer> mBuffer;
    State mState = State::NotAFile;
};

} // namespace files

#pragma once

#include <QString>

#include <istream>
#include <memory>

namespace files {

/**
 * A regular file opened for reading, as a binary stream. Anything else of that name, a folder, a
 * pipe, a device or a socket, or a link to one, is never opened in a way that could block or wake
 * a device. A read error sets the stream's badbit.
 */
class InputFile : public std::istream
{
public:
    enum class State {
        Open,
        NotAFile,   // nothing of that name, or no regular file
        Unreadable, // a regular file that cannot be opened, for want of permission, say
    };

    explicit InputFile(const QString &name);
    ~InputFile() override;

    State state() const { return mState; }
    bool isOpen() const { return mState == State::Open; }

private:
    class Buffer;

    std::unique_ptr<Buffer> mBuffer;
    State mState = State::NotAFile;
};

} // namespace files

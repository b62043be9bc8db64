#include "inputfile.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <streambuf>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace files {

namespace {

using State = InputFile::State;

#ifdef Q_OS_UNIX
State stateOfError(int error)
{
    return error == ENOENT || error == ENOTDIR ? State::NotAFile : State::Unreadable;
}

/**
 * Opens a regular file without blocking: the type is checked before the file is opened, so that a
 * device is never opened at all, and again on what was opened, in case the name changed meanwhile.
 * O_NONBLOCK keeps even that open from waiting for the writer of a pipe.
 */
State openRegular(const QString &name, QFile &file)
{
    const QByteArray native = QFile::encodeName(name);
    struct stat status;
    if (::stat(native.constData(), &status) != 0)
        return stateOfError(errno);
    if (!S_ISREG(status.st_mode))
        return State::NotAFile;
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return stateOfError(errno);
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || flags < 0
        || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return State::NotAFile;
    }
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFile::AutoCloseHandle)) {
        ::close(fd);
        return State::Unreadable;
    }
    return State::Open;
}
#else
State openRegular(const QString &name, QFile &file)
{
    if (!QFileInfo(name).isFile())
        return State::NotAFile;
    file.setFileName(name);
    return file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ? State::Open : State::Unreadable;
}
#endif

} // namespace

/** Reads the file in chunks; a read error throws, which the stream turns into its badbit. */
class InputFile::Buffer : public std::streambuf
{
public:
    QFile file;

protected:
    int_type underflow() override
    {
        const qint64 got = file.read(mChunk.data(), qint64(mChunk.size()));
        if (got < 0)
            throw std::ios_base::failure(file.errorString().toStdString());
        if (got == 0)
            return traits_type::eof();
        setg(mChunk.data(), mChunk.data(), mChunk.data() + got);
        return traits_type::to_int_type(mChunk[0]);
    }

private:
    std::array<char, 64 * 1024> mChunk {};
};

InputFile::InputFile(const QString &name)
    : std::istream(nullptr)
    , mBuffer(std::make_unique<Buffer>())
{
    mState = openRegular(name, mBuffer->file);
    if (mState == State::Open)
        rdbuf(mBuffer.get());
    else
        setstate(std::ios::failbit);
}

InputFile::~InputFile() = default;

} // namespace files

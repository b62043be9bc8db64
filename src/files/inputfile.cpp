#include "inputfile.h"

#include "inputfile_p.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <streambuf>
#include <string>

namespace files {

/**
 * Reads the file in chunks and hands over no more than its limit; a chunk that goes beyond it
 * tells that the file is longer, so at most one chunk more than the limit is ever read. A read
 * error throws, which the stream turns into its badbit; it is remembered, so that every later read
 * fails as well.
 */
class InputFile::Buffer : public std::streambuf
{
public:
    explicit Buffer(std::int64_t limit)
        : mLimit(std::max<std::int64_t>(limit, 0))
    { }

    QFile file;

    /** Reads the first chunk; false when the file would make the reader wait. */
    bool start()
    {
        fetch();
        return !mFailure.wouldBlock;
    }
    bool failed() const { return mFailed; }
    bool tooLong() const { return mTooLong; }

protected:
    int_type underflow() override
    {
        if (gptr() == egptr()) {
            if (!mFailed && !mAtEnd)
                fetch();
            if (mFailed)
                throw std::ios_base::failure(mFailure.reason);
            if (mAtEnd)
                return traits_type::eof();
        }
        return traits_type::to_int_type(*gptr());
    }

private:
    void fetch()
    {
        // Always a whole chunk, also where fewer bytes are left below the limit: some files
        // read only in pieces of whole entries (/proc/self/pagemap in 8 bytes).
        const std::int64_t left = mLimit - mRead;
        const qint64 got = detail::readSome(file, mChunk.data(), qint64(mChunk.size()), mFailure);
        if (got < 0) {
            mFailed = true;
        } else if (got == 0) {
            mAtEnd = true;
        } else if (got > left) {
            mTooLong = mFailed = true;
            mFailure.reason = "the file is longer than " + std::to_string(mLimit) + " bytes";
        } else {
            mRead += got;
            setg(mChunk.data(), mChunk.data(), mChunk.data() + got);
        }
    }

    const std::int64_t mLimit;
    std::int64_t mRead = 0;
    bool mAtEnd = false;
    bool mFailed = false;
    bool mTooLong = false;
    detail::ReadFailure mFailure;
    std::array<char, 64 * 1024> mChunk {};
};

InputFile::InputFile(const NativeName &name, std::int64_t limit)
    : std::istream(nullptr)
    , mBuffer(std::make_unique<Buffer>(limit))
{
    mState = detail::openRegular(name, mBuffer->file);
    // A file whose very first read would wait is refused at once, like one that cannot be opened.
    if (mState == State::Open && !mBuffer->start()) {
        mBuffer->file.close();
        mState = State::Unreadable;
    }
    if (mState == State::Open)
        rdbuf(mBuffer.get());
    else
        setstate(std::ios::failbit);
}

InputFile::~InputFile() = default;

bool InputFile::readFailed() const
{
    return mBuffer->failed();
}

bool InputFile::tooLong() const
{
    return mBuffer->tooLong();
}

} // namespace files

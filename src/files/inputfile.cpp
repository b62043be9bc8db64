#include "inputfile.h"

#include "inputfile_p.h"

#include <QFile>

#include <array>
#include <streambuf>

namespace files {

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
    mState = detail::openRegular(name, mBuffer->file);
    if (mState == State::Open)
        rdbuf(mBuffer.get());
    else
        setstate(std::ios::failbit);
}

InputFile::~InputFile() = default;

} // namespace files

#include "replacefile.h"

#include "replacement_p.h"

#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <optional>
#include <streambuf>

namespace files {

namespace {

constexpr QLatin1String TemporaryPrefix(".zizoravir-");
constexpr QLatin1String TemporarySuffix(".tmp");
constexpr qsizetype TemporaryDigits = 8;

// How often a save begins again when the file changed under it; each try costs a few system
// calls, and eight copies saving one file at once need more than a handful now and then.
constexpr int MostAttempts = 100;

/** Hands what is streamed to the replacement in large pieces and notes the first failure. */
class ReplacementBuffer : public std::streambuf
{
public:
    explicit ReplacementBuffer(detail::Replacement &file)
        : mFile(file)
    {
        setp(mChunk.data(), mChunk.data() + mChunk.size());
    }

    bool failed() const { return mFailed; }

protected:
    int_type overflow(int_type c) override
    {
        if (!writeOut())
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            sputc(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }

    std::streamsize xsputn(const char *data, std::streamsize size) override
    {
        if (size < std::streamsize(mChunk.size()))
            return std::streambuf::xsputn(data, size);
        // A large piece goes straight to the file, after what waits before it.
        if (!writeOut() || !writeAll(data, size))
            return 0;
        return size;
    }

    int sync() override { return writeOut() ? 0 : -1; }

private:
    bool writeOut()
    {
        const bool written = writeAll(pbase(), pptr() - pbase());
        setp(mChunk.data(), mChunk.data() + mChunk.size());
        return written;
    }

    bool writeAll(const char *data, std::streamsize size)
    {
        // Each write reaches the system or fails there and then: a full disk shows at once.
        if (!mFailed && size > 0 && !mFile.write(data, size))
            mFailed = true;
        return !mFailed;
    }

    detail::Replacement &mFile;
    std::array<char, 64 * 1024> mChunk {};
    bool mFailed = false;
};

/** How the replacement failed; a step that failed without saying why is no success. */
WriteResult failed(const detail::Replacement &file)
{
    const WriteFailure failure = file.failure();
    return WriteResult(failure == WriteFailure::None ? WriteFailure::Unknown : failure);
}

} // namespace

QString detail::newTemporaryName()
{
    return TemporaryPrefix
            + QString::number(QRandomGenerator::global()->generate(), 16)
                      .rightJustified(TemporaryDigits, u'0')
            + TemporarySuffix;
}

bool detail::isTemporaryName(QStringView name)
{
    if (name.size() != TemporaryPrefix.size() + TemporaryDigits + TemporarySuffix.size()
        || !name.startsWith(TemporaryPrefix) || !name.endsWith(TemporarySuffix))
        return false;
    const QStringView digits = name.mid(TemporaryPrefix.size(), TemporaryDigits);
    return std::all_of(digits.begin(), digits.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
    });
}

QString detail::temporaryNamePattern()
{
    return TemporaryPrefix + u'*' + TemporarySuffix;
}

bool detail::ReplacementRecord::fail(WriteFailure why)
{
    if (failure == WriteFailure::None)
        failure = why;
    return false;
}

WriteResult replaceFile(const NativeName &name, const std::function<bool(std::ostream &)> &write)
{
    // Where another program replaced the file between two of the first steps (another copy
    // saving it too), the save begins again before anything is written.
    std::optional<detail::Replacement> opened;
    for (int attempt = 0; attempt < MostAttempts; ++attempt) {
        opened.emplace(name);
        if (opened->isOpen() || opened->failure() != WriteFailure::Changed)
            break;
    }
    detail::Replacement &file = *opened;
    if (!file.isOpen())
        return failed(file);

    ReplacementBuffer buffer(file);
    std::ostream out(&buffer);
    const bool produced = write(out);
    out.flush();
    // A full disk may show only here, so each step is checked before the old file goes; a
    // replacement that is not committed is discarded.
    if (buffer.failed())
        return failed(file);
    if (!produced || !out.good())
        return WriteResult(WriteFailure::SourceFailed);
    if (!file.commit())
        return failed(file);
    return {};
}

WriteResult replaceFile(const NativeName &name, std::string_view bytes)
{
    return replaceFile(name, [bytes](std::ostream &out) {
        out.write(bytes.data(), std::streamsize(bytes.size()));
        return true;
    });
}

} // namespace files

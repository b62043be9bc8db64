#include "levellistfile.h"

#include <algorithm>
#include <array>
#include <istream>
#include <new>

namespace model {

namespace {

constexpr std::string_view EndRecord = "ENDE";
constexpr std::string_view CrLf = "\r\n";

} // namespace

std::string_view RecordList::const_iterator::operator*() const
{
    const std::size_t end = mBytes->find(CrLf, mAt);
    return std::string_view(*mBytes).substr(mAt, end - mAt);
}

RecordList::const_iterator &RecordList::const_iterator::operator++()
{
    mAt = mBytes->find(CrLf, mAt) + CrLf.size();
    return *this;
}

RecordList::const_iterator RecordList::const_iterator::operator++(int)
{
    const_iterator before = *this;
    ++*this;
    return before;
}

void RecordList::append(std::string_view record)
{
    mBytes += record;
    mBytes += CrLf;
    ++mCount;
}

namespace {

/**
 * Splits DATEN.DAT into records while streaming it in chunks. A record ends at a comma, a CR, a
 * CR LF (one boundary), a lone LF or the end of the file; spaces before a record are skipped and
 * every other byte is kept as read. A double quote is an ordinary byte.
 */
class LevelListReader
{
public:
    enum class Step { Record, End, Failed };

    explicit LevelListReader(std::istream &in)
        : mIn(in)
    { }

    /**
     * Reads the next record and hands its bytes to `keep` in pieces, as they come, so that a
     * record of any length needs no more memory than what `keep` makes of it.
     */
    template<typename Keep>
    Step next(Keep &&keep)
    {
        bool started = false; // skipped spaces count: a line of spaces is an empty record
        bool inRecord = false;
        for (;;) {
            if (mPos == mLength && !fill())
                return mFailed ? Step::Failed : started ? Step::Record : Step::End;
            const char *begin = mBuffer.data() + mPos;
            const char *const end = mBuffer.data() + mLength;
            if (mAfterCr) {
                mAfterCr = false;
                if (*begin == '\n') {
                    ++mPos;
                    continue; // the LF of a CR LF ends nothing more
                }
            }
            if (!inRecord) {
                const char *const first = begin;
                while (begin != end && *begin == ' ')
                    ++begin;
                started = started || begin != first;
                mPos = std::size_t(begin - mBuffer.data());
                if (begin == end)
                    continue;
            }
            const char *const stop = std::find_if(
                    begin, end, [](char c) { return c == '\r' || c == '\n' || c == ','; });
            if (stop != begin) {
                started = inRecord = true;
                keep(std::string_view(begin, std::size_t(stop - begin)));
            }
            mPos = std::size_t(stop - mBuffer.data());
            if (stop == end)
                continue;
            ++mPos;
            mAfterCr = *stop == '\r';
            return Step::Record;
        }
    }

    /** Reads past the next record. */
    Step skip()
    {
        return next([](std::string_view) {});
    }

private:
    bool fill()
    {
        mPos = mLength = 0;
        if (mFailed)
            return false;
        mIn.read(mBuffer.data(), std::streamsize(mBuffer.size()));
        // A read error (a folder opened as a file, say) sets badbit; the end of the file does not.
        if (mIn.bad()) {
            mFailed = true;
            return false;
        }
        mLength = std::size_t(mIn.gcount());
        return mLength > 0;
    }

    std::istream &mIn;
    std::array<char, 64 * 1024> mBuffer {};
    std::size_t mPos = 0;
    std::size_t mLength = 0;
    bool mAfterCr = false;
    bool mFailed = false;
};

/** Whether a record handed over in pieces is exactly "ENDE", holding no more of it than that. */
class EndRecordMatch
{
public:
    void operator()(std::string_view piece)
    {
        if (piece.size() > EndRecord.size() - std::min(mLength, EndRecord.size())) {
            mLength = EndRecord.size() + 1;
            return;
        }
        mMatches = mMatches && EndRecord.substr(mLength, piece.size()) == piece;
        mLength += piece.size();
    }
    bool matches() const { return mMatches && mLength == EndRecord.size(); }

private:
    std::size_t mLength = 0;
    bool mMatches = true;
};

} // namespace

std::optional<RecordList> parseLevelNames(std::istream &file)
{
    using Step = LevelListReader::Step;
    try {
        LevelListReader reader(file);
        if (reader.skip() != Step::Record)
            return std::nullopt; // no first record: unreadable or empty
        RecordList names;
        std::string record;
        for (;;) {
            record.clear();
            switch (reader.next([&record](std::string_view piece) { record += piece; })) {
            case Step::Failed:
                return std::nullopt;
            case Step::End:
                return names;
            case Step::Record:
                if (record == EndRecord)
                    return names;
                names.append(record);
            }
        }
    } catch (const std::bad_alloc &) {
        return std::nullopt;
    }
}

bool streamRewrite(std::istream &oldFile, const std::vector<std::string> &chosenNames,
                   std::ostream &newFile)
{
    using Step = LevelListReader::Step;
    LevelListReader reader(oldFile);
    const auto copy = [&newFile](std::string_view piece) {
        newFile.write(piece.data(), std::streamsize(piece.size()));
    };
    if (reader.next(copy) != Step::Record)
        return false; // no first record: unreadable or empty
    newFile << '\r';
    for (const std::string &name : chosenNames)
        newFile << name << '\r';
    newFile << EndRecord << '\r';

    // The old level names are dropped; without an "ENDE" after them there is nothing to keep.
    for (;;) {
        EndRecordMatch end;
        if (reader.next(end) != Step::Record)
            return false;
        if (end.matches())
            break;
    }
    for (;;) {
        switch (reader.next(copy)) {
        case Step::Failed:
            return false;
        case Step::End:
            newFile << CrLf;
            return bool(newFile);
        case Step::Record:
            newFile << CrLf;
            if (!newFile)
                return false;
        }
    }
}

std::string recreateBytes(const std::vector<std::string> &chosenNames)
{
    std::string bytes = "NoName\r";
    for (const std::string &name : chosenNames) {
        bytes += name;
        bytes += '\r';
    }
    bytes += EndRecord;
    for (int i = 0; i < 10; ++i)
        bytes += "\r---LEER---0";
    bytes += '\r';
    bytes += CrLf;
    return bytes;
}

std::string factoryBytes()
{
    std::string bytes = "NoName\r\n";
    for (int level = 1; level <= 16; ++level)
        bytes += "raum" + std::to_string(level) + ".kvr\r\n";
    bytes += "ENDE\r\n";
    for (int i = 0; i < 10; ++i)
        bytes += "---LEER---0\r\n";
    return bytes;
}

bool isStorableName(std::string_view name)
{
    return !name.empty() && name.front() != ' ' && name != EndRecord
            && name.find_first_of(",\r\n") == std::string_view::npos;
}

} // namespace model

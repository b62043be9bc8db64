#include "levellistfile.h"

#include "filereplace.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <istream>
#include <new>
#include <system_error>

namespace model {

namespace fs = std::filesystem;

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

void RecordList::Append(std::string_view record)
{
    mBytes += record;
    mBytes += CrLf;
    ++mCount;
}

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

    /** Reads the next record and appends its bytes to `out`. */
    Step Next(std::string &out)
    {
        bool started = false; // skipped spaces count: a line of spaces is an empty record
        bool inRecord = false;
        for (;;) {
            if (mPos == mLength && !fill())
                return mFailed ? Step::Failed : started ? Step::Record : Step::End;
            const char byte = mBuffer[mPos++];
            if (mAfterCr) {
                mAfterCr = false;
                if (byte == '\n')
                    continue; // the LF of a CR LF ends nothing more
            }
            switch (byte) {
            case '\r':
                mAfterCr = true;
                return Step::Record;
            case '\n':
            case ',':
                return Step::Record;
            case ' ':
                started = true;
                if (inRecord)
                    out.push_back(byte);
                break;
            default:
                started = inRecord = true;
                out.push_back(byte);
            }
        }
    }

    /** Appends every remaining record to `list`; false on a read failure. */
    bool ReadRest(RecordList &list)
    {
        // Kept records take about the bytes still to read: room for them at once spares the
        // copies of a growing string, which would need twice the file's size at the last step.
        if (const std::uintmax_t rest = bytesLeft(); rest < list.mBytes.max_size() / 2)
            list.mBytes.reserve(list.mBytes.size() + std::size_t(rest));
        for (;;) {
            switch (Next(list.mBytes)) {
            case Step::Failed:
                return false;
            case Step::End:
                return true;
            case Step::Record:
                list.mBytes += CrLf;
                ++list.mCount;
            }
        }
    }

private:
    /** What is left to read, where the stream can tell; 0 where it cannot (a pipe). */
    std::uintmax_t bytesLeft()
    {
        const std::istream::pos_type here = mIn.tellg();
        if (here == std::istream::pos_type(-1) || !mIn.seekg(0, std::ios::end))
            return 0;
        const std::istream::pos_type end = mIn.tellg();
        mIn.seekg(here);
        if (end < here)
            return 0;
        return std::uintmax_t(end - here) + (mLength - mPos);
    }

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

std::optional<RecordList> ReadLevelNames(const fs::path &path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open())
        return std::nullopt;
    return ReadLevelNames(file);
}

std::optional<RecordList> ReadLevelNames(std::istream &file)
{
    using Step = LevelListReader::Step;
    try {
        LevelListReader reader(file);
        std::string record;
        if (reader.Next(record) != Step::Record)
            return std::nullopt; // no first record: missing, unreadable or empty
        RecordList names;
        for (;;) {
            record.clear();
            switch (reader.Next(record)) {
            case Step::Failed:
                return std::nullopt;
            case Step::End:
                return names;
            case Step::Record:
                if (record == EndRecord)
                    return names;
                names.Append(record);
            }
        }
    } catch (const std::bad_alloc &) {
        return std::nullopt;
    }
}

std::optional<LevelList> ReadForRewrite(const fs::path &path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open())
        return std::nullopt;
    return ReadForRewrite(file);
}

std::optional<LevelList> ReadForRewrite(std::istream &file)
{
    using Step = LevelListReader::Step;
    try {
        LevelListReader reader(file);
        LevelList list;
        if (reader.Next(list.NameLine) != Step::Record)
            return std::nullopt;
        std::string record;
        do {
            record.clear();
            if (reader.Next(record) != Step::Record)
                return std::nullopt; // the end came before "ENDE", or reading failed
        } while (record != EndRecord);
        if (!reader.ReadRest(list.TrailerRecords))
            return std::nullopt;
        return list;
    } catch (const std::bad_alloc &) {
        return std::nullopt;
    }
}

std::string RewriteBytes(std::string_view nameLine, const std::vector<std::string> &chosenNames,
                         const RecordList &trailer)
{
    std::string bytes;
    bytes += nameLine;
    bytes += '\r';
    for (const std::string &name : chosenNames) {
        bytes += name;
        bytes += '\r';
    }
    bytes += EndRecord;
    bytes += '\r';
    bytes += trailer.Bytes();
    bytes += CrLf;
    return bytes;
}

std::string RecreateBytes(const std::vector<std::string> &chosenNames)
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

std::string FactoryBytes()
{
    std::string bytes = "NoName\r\n";
    for (int level = 1; level <= 16; ++level)
        bytes += "raum" + std::to_string(level) + ".kvr\r\n";
    bytes += "ENDE\r\n";
    for (int i = 0; i < 10; ++i)
        bytes += "---LEER---0\r\n";
    return bytes;
}

namespace {

template<typename Build>
bool writeBuilt(const fs::path &path, std::string *error, Build build)
{
    std::string bytes;
    try {
        bytes = build();
    } catch (const std::bad_alloc &) {
        if (error)
            *error = "not enough memory";
        return false;
    }
    return ReplaceFile(path, bytes, error);
}

} // namespace

bool WriteRewrite(std::string_view nameLine, const std::vector<std::string> &chosenNames,
                  const RecordList &trailer, const fs::path &path, std::string *error)
{
    return writeBuilt(path, error, [&] { return RewriteBytes(nameLine, chosenNames, trailer); });
}

bool WriteRecreate(const std::vector<std::string> &chosenNames, const fs::path &path,
                   std::string *error)
{
    return writeBuilt(path, error, [&] { return RecreateBytes(chosenNames); });
}

bool WriteFactory(const fs::path &path, std::string *error)
{
    return writeBuilt(path, error, [] { return FactoryBytes(); });
}

bool IsStorableName(std::string_view name)
{
    return !name.empty() && name.front() != ' ' && name != EndRecord
            && name.find_first_of(",\r\n") == std::string_view::npos;
}

} // namespace model

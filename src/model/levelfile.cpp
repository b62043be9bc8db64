#include "levelfile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <sstream>

namespace model {

std::string WriteLevel(const LevelGrid &grid)
{
    std::string bytes;
    bytes.reserve(CellCount * 4 + 2);
    for (CellNumber n = 1; n <= CellCount; ++n) {
        if (!grid.isWall(n))
            continue;
        char digits[4];
        const auto end = std::to_chars(std::begin(digits), std::end(digits), n).ptr;
        bytes.append(digits, end);
        bytes += '\r'; // a lone CR between numbers, as the game's files have it
    }
    bytes += "\r\n";
    return bytes;
}

namespace {

enum ByteClass : unsigned char { Other, Separator, Digit, Plus, Point };

constexpr std::array<ByteClass, 256> Classes = [] {
    std::array<ByteClass, 256> classes {};
    for (char c : {',', '\r', '\n', ' ', '\t'})
        classes[static_cast<unsigned char>(c)] = Separator;
    for (char c = '0'; c <= '9'; ++c)
        classes[static_cast<unsigned char>(c)] = Digit;
    classes['+'] = Plus;
    classes['.'] = Point;
    return classes;
}();

// Eight bytes at a time: most of a file of garbage is skipped in search of the next separator.
constexpr std::uint64_t EachByte = 0x0101010101010101u;
constexpr std::uint64_t HighBits = 0x8080808080808080u;

/** The high bit of every byte of `word` that is not zero. */
constexpr std::uint64_t nonZeroBytes(std::uint64_t word)
{
    return ((word & ~HighBits) + ~HighBits) | word;
}

/** The high bit of every byte of `word` that is a separator. */
constexpr std::uint64_t separatorBytes(std::uint64_t word)
{
    const std::uint64_t others = nonZeroBytes(word ^ (EachByte * ','))
            & nonZeroBytes(word ^ (EachByte * '\r')) & nonZeroBytes(word ^ (EachByte * '\n'))
            & nonZeroBytes(word ^ (EachByte * ' ')) & nonZeroBytes(word ^ (EachByte * '\t'));
    return ~others & HighBits;
}

/** The first separator in the whole words from p on, or where the last, short word begins. */
inline const unsigned char *skipToSeparator(const unsigned char *p, const unsigned char *end)
{
    // The step does not wait for the bytes, so the processor can look at words ahead.
    for (; end - p >= 8; p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if (const std::uint64_t found = separatorBytes(word)) {
            if constexpr (std::endian::native == std::endian::little)
                return p + std::countr_zero(found) / 8;
            else
                return p + std::countl_zero(found) / 8;
        }
    }
    return p;
}

/** Any value above the last cell number stays here, so no number of digits can wrap around. */
constexpr unsigned Saturated = 1000;

/** Bytes read per piece: the piece lives on the stack, so that a small file costs no allocation. */
constexpr std::streamsize ChunkSize = 16 * 1024;

/** Splits bytes into items and makes walls of the cell numbers among them, piece by piece. */
class ItemReader
{
public:
    explicit ItemReader(LevelGrid &grid)
        : mGrid(grid)
    { }

    /** Reads [p, end); *end must be readable and hold a separator, which is not read. */
    void feed(const unsigned char *p, const unsigned char *end);
    /** The end of the file also ends the last item. */
    void finish();

private:
    enum State {
        Between,  // before an item: separators are skipped
        Signed,   // "+" and no digit yet
        Whole,    // digits
        Fraction, // digits, a point and zeros only
        Junk,     // not a number: skipped up to the next separator
    };

    void take(unsigned value)
    {
        if (isCellNumber(static_cast<int>(value)))
            mGrid.setWall(static_cast<CellNumber>(value), true);
    }
    static unsigned digit(unsigned char c) { return static_cast<unsigned>(c - '0'); }

    LevelGrid &mGrid;
    State mState = Between;
    unsigned mValue = 0;
};

void ItemReader::feed(const unsigned char *p, const unsigned char *const end)
{
    State state = mState;
    unsigned value = mValue;
    while (p != end) {
        switch (state) {
        case Junk:
            for (;;) {
                p = skipToSeparator(p, end);
                // The separator at *end stops this without a test for the end on every byte.
                while (Classes[*p] != Separator)
                    ++p;
                if (p == end)
                    break;
                // Most items of garbage are junk from their first byte on: stay here for them.
                if (Classes[*++p] != Other) {
                    state = Between;
                    break;
                }
            }
            break;
        case Between:
            // Digits and a separator, the items the editor writes, are read here one after
            // another; anything else leaves the loop.
            for (;;) {
                while (p != end && Classes[*p] == Separator)
                    ++p;
                if (p == end || digit(*p) > 9)
                    break;
                value = digit(*p);
                while (digit(*++p) <= 9)
                    value = std::min(value * 10 + digit(*p), Saturated);
                if (p == end || Classes[*p] != Separator) {
                    state = Whole;
                    break;
                }
                take(value);
                ++p;
            }
            if (state == Between && p != end)
                state = Classes[*p++] == Plus ? Signed : Junk;
            break;
        case Signed: {
            const unsigned char c = *p++;
            switch (Classes[c]) {
            case Separator:
                state = Between;
                break;
            case Digit:
                value = digit(c);
                state = Whole;
                break;
            default:
                state = Junk;
                break;
            }
            break;
        }
        case Whole:
            while (digit(*p) <= 9) {
                value = std::min(value * 10 + digit(*p), Saturated);
                ++p;
            }
            if (p == end)
                break;
            switch (Classes[*p++]) {
            case Separator:
                take(value);
                state = Between;
                break;
            case Point:
                state = Fraction;
                break;
            default:
                state = Junk;
                break;
            }
            break;
        case Fraction:
            while (*p == '0')
                ++p;
            if (p == end)
                break;
            if (Classes[*p++] == Separator) {
                take(value);
                state = Between;
            } else {
                state = Junk;
            }
            break;
        }
    }
    mState = state;
    mValue = value;
}

void ItemReader::finish()
{
    if (mState == Whole || mState == Fraction)
        take(mValue);
    mState = Between;
}

} // namespace

void ReadLevel(std::istream &file, LevelGrid &grid)
{
    using Traits = std::streambuf::traits_type;
    std::streambuf *source = file.rdbuf();
    if (!file || !source)
        return;
    ItemReader reader(grid);
    std::array<char, ChunkSize + 1> chunk; // one more for the separator that ends every piece
    try {
        // Take only what the source holds already, so that a failure while it fetches more
        // cannot take bytes it had handed over with it. Asked after sgetc, in_avail counts the
        // bytes held without asking the system (std::filebuf would).
        while (!Traits::eq_int_type(source->sgetc(), Traits::eof())) {
            const std::streamsize ready =
                    std::clamp<std::streamsize>(source->in_avail(), 1, ChunkSize);
            const std::streamsize got = source->sgetn(chunk.data(), ready);
            if (got <= 0)
                break;
            chunk[static_cast<std::size_t>(got)] = '\n';
            const auto *begin = reinterpret_cast<const unsigned char *>(chunk.data());
            reader.feed(begin, begin + got);
        }
    } catch (...) {
        // A failing source ends reading; an item it cut short is not taken.
        return;
    }
    reader.finish();
}

std::optional<LevelGrid> ReadLevelThrough(const ReadSome &read, std::int64_t limit)
{
    std::string bytes;
    for (;;) {
        const auto held = static_cast<std::int64_t>(bytes.size());
        if (held >= limit)
            return std::nullopt;
        const std::int64_t wanted = std::min<std::int64_t>(ChunkSize, limit - held);
        bytes.resize(static_cast<std::size_t>(held + wanted));
        const std::int64_t got = read(bytes.data() + held, wanted);
        if (got < 0 || got > wanted)
            return std::nullopt;
        bytes.resize(static_cast<std::size_t>(held + got));
        if (got == 0)
            break;
    }
    std::istringstream in(std::move(bytes));
    LevelGrid grid;
    ReadLevel(in, grid);
    return grid;
}

} // namespace model

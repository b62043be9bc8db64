#include "properties.h"

#include "levelfile.h"
#include "levellistfile.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <sstream>
#include <vector>

namespace fuzzing {

namespace {

model::LevelGrid read(std::string_view bytes)
{
    std::istringstream in {std::string(bytes)};
    model::LevelGrid grid;
    model::ReadLevel(in, grid);
    return grid;
}

/** The item rules of the level reader, written as plainly as possible. */
model::LevelGrid readPlainly(std::string_view bytes)
{
    model::LevelGrid grid;
    auto isSeparator = [](char c) {
        return c == ',' || c == '\r' || c == '\n' || c == ' ' || c == '\t';
    };
    // Each pass takes one item and steps over the single separator behind it. Two separators in a
    // row, as in CRLF, give an empty item, which the test for an empty whole part drops.
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t end = i;
        while (end < bytes.size() && !isSeparator(bytes[end]))
            ++end;
        std::string_view item = bytes.substr(i, end - i);
        i = end + 1;
        // Only one plus sign is removed: "+5" counts as 5, while "++5" fails the digit test below.
        if (!item.empty() && item.front() == '+')
            item.remove_prefix(1);
        const std::size_t point = item.find('.');
        std::string_view whole = item.substr(0, point);
        // A fraction is accepted only if it is all zeros: "12." and "12.00" mean 12, while "12.5"
        // is skipped.
        if (point != std::string_view::npos
            && item.substr(point + 1).find_first_not_of('0') != std::string_view::npos)
            continue;
        if (whole.empty() || whole.find_first_not_of("0123456789") != std::string_view::npos)
            continue;
        const std::size_t digits = whole.find_first_not_of('0');
        if (digits == std::string_view::npos)
            continue; // zero
        // Leading zeros go before the length is tested, so "0021" is still 21. The limit of three
        // digits also keeps std::stoi from overflowing on long items.
        whole.remove_prefix(digits);
        if (whole.size() > 3)
            continue;
        const int n = std::stoi(std::string(whole));
        if (model::isCellNumber(n))
            grid.setWall(n, true);
    }
    return grid;
}

/** The first record as the record rules say: spaces skipped, up to a comma, CR or LF. */
std::string firstRecordPlainly(std::string_view bytes)
{
    // Clamping npos to the size makes empty input and input of nothing but spaces give an empty
    // record. "  A,B" gives "A".
    const std::size_t begin = std::min(bytes.find_first_not_of(' '), bytes.size());
    const std::size_t end = std::min(bytes.find_first_of(",\r\n", begin), bytes.size());
    return std::string(bytes.substr(begin, end - begin));
}

/**
 * ReadLevelThrough on the bytes with this limit, given in pieces of 1 to 16 bytes as the bytes
 * themselves choose; a read fails once `failAt` bytes are given, if that many are there.
 */
std::optional<model::LevelGrid> readThrough(std::string_view bytes, std::int64_t limit,
                                            std::size_t failAt, bool &overasked)
{
    std::size_t at = 0;
    std::int64_t room = limit;
    const model::ReadSome source = [&](char *buffer, std::int64_t capacity) -> std::int64_t {
        if (capacity < 1 || capacity > room)
            overasked = true;
        if (at >= failAt)
            return -1;
        const std::size_t piece =
                at < bytes.size() ? 1 + static_cast<unsigned char>(bytes[at]) % 16 : 1;
        const std::size_t count = std::min(
                {static_cast<std::size_t>(capacity), piece, bytes.size() - at, failAt - at});
        std::copy_n(bytes.data() + at, count, buffer);
        at += count;
        room -= static_cast<std::int64_t>(count);
        return static_cast<std::int64_t>(count);
    };
    return model::ReadLevelThrough(source, limit);
}

std::vector<std::string> strings(const model::RecordList &records)
{
    return std::vector<std::string>(records.begin(), records.end());
}

} // namespace

std::string checkLevelFile(std::string_view bytes)
{
    const model::LevelGrid grid = read(bytes);
    if (!(grid == readPlainly(bytes)))
        return "the reader disagrees with the plain reading of the item rules";
    // Read piece by piece within a bound, as Explorer's thumbnails read a stream.
    const auto size = static_cast<std::int64_t>(bytes.size());
    const std::size_t never = bytes.size() + 1;
    bool overasked = false;
    const std::optional<model::LevelGrid> within = readThrough(bytes, size + 1, never, overasked);
    if (!within || !(*within == grid))
        return "a level read in pieces within its bound is another grid";
    if (readThrough(bytes, size, never, overasked))
        return "a level as long as the bound is read in pieces";
    if (readThrough(bytes, size + 1, bytes.size() / 2, overasked))
        return "a level whose reading fails is read in pieces";
    if (overasked)
        return "reading in pieces asked for more than the bound";
    const std::string written = model::WriteLevel(grid);
    const model::LevelGrid again = read(written);
    if (!(again == grid))
        return "a written level reads back as another grid";
    if (model::WriteLevel(again) != written)
        return "a level written twice gives other bytes";
    return {};
}

std::string checkLevelList(std::string_view bytes)
{
    std::istringstream forNames {std::string(bytes)};
    const auto names = model::parseLevelNames(forNames);
    if (bytes.empty())
        return names ? "an empty file is read as a level list" : "";
    if (!names)
        return "a file of some bytes has no level list";

    const std::vector<std::string> chosen = strings(*names);
    std::istringstream old {std::string(bytes)};
    std::ostringstream rewrite;
    if (!model::streamRewrite(old, chosen, rewrite))
        return {}; // no "ENDE": nothing to rewrite
    const std::string rewritten = rewrite.str();
    if (rewritten.rfind(firstRecordPlainly(bytes) + '\r', 0) != 0)
        return "a rewritten file does not begin with the old first record";
    std::istringstream namesAgainIn(rewritten);
    const auto namesAgain = model::parseLevelNames(namesAgainIn);
    if (!namesAgain)
        return "a rewritten file cannot be read";
    if (strings(*namesAgain) != chosen)
        return "a rewritten file lists other names";
    // Read again, the rewritten file has the same first record and trailer records plus the
    // empty one its last line end makes; so a second rewrite adds one line end and no more.
    std::istringstream rewrittenIn(rewritten);
    std::ostringstream again;
    if (!model::streamRewrite(rewrittenIn, chosen, again))
        return "a rewritten file cannot be rewritten";
    if (again.str() != rewritten + "\r\n")
        return "a second rewrite changes more than the one empty record it adds";
    return {};
}

} // namespace fuzzing

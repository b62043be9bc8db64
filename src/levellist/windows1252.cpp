/*
 * Converts between Windows-1252 bytes and QString one character at a time. Both directions share
 * one table for 0x80 to 0x9F and pass other values through unchanged, so text decoded here encodes
 * back to the same bytes.
 */
#include "windows1252.h"

#include <array>

namespace levellist {

namespace {

// The characters of the bytes 0x80 to 0x9F; every other byte is the Latin-1 character.
constexpr std::array<char16_t, 32> CharactersOf80To9F = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, //
};

std::optional<char> encode(char16_t unit)
{
    // U+0080 to U+009F must go through the table: U+0081 is in it, but U+0080 is not and has no
    // byte.
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return char(unit);
    for (std::size_t i = 0; i < CharactersOf80To9F.size(); ++i) {
        // The index gives the byte: U+2019 stands at index 18, so it becomes 0x92.
        if (CharactersOf80To9F[i] == unit)
            return char(0x80 + i);
    }
    return std::nullopt;
}

} // namespace

QString fromWindows1252(std::string_view bytes)
{
    QString text;
    text.reserve(qsizetype(bytes.size()));
    for (const char byte : bytes) {
        // Where char is signed, bytes from 0x80 on are negative and would miss the range test
        // below.
        const auto value = static_cast<unsigned char>(byte);
        text.append(value >= 0x80 && value < 0xA0 ? QChar(CharactersOf80To9F[value - 0x80])
                                                  : QChar(char16_t(value)));
    }
    return text;
}

std::optional<std::string> toWindows1252(const QString &text)
{
    std::string bytes;
    bytes.reserve(std::size_t(text.size()));
    // A surrogate (a character beyond U+FFFF) finds no byte either.
    for (const QChar unit : text) {
        const std::optional<char> byte = encode(unit.unicode());
        if (!byte)
            return std::nullopt;
        bytes.push_back(*byte);
    }
    return bytes;
}

} // namespace levellist

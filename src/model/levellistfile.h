#pragma once

#include <cstddef>
#include <istream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace model {

/** The game's level list, always in the current folder under this bare name. */
inline constexpr char LevelListFileName[] = "DATEN.DAT";

/**
 * Records of DATEN.DAT kept as the bytes read. They are stored the way a rewrite writes them
 * back, each followed by CR LF, which no record holds itself; so a list takes at most twice the
 * bytes the records took in the file.
 */
class RecordList
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::string_view *;
        using reference = std::string_view;

        const_iterator() = default;
        std::string_view operator*() const;
        const_iterator &operator++();
        const_iterator operator++(int);
        bool operator==(const const_iterator &other) const { return mAt == other.mAt; }

    private:
        friend class RecordList;
        const_iterator(const std::string *bytes, std::size_t at)
            : mBytes(bytes)
            , mAt(at)
        { }
        const std::string *mBytes = nullptr;
        std::size_t mAt = 0;
    };

    /** Adds one record; a record never holds CR or LF (those end it when reading). */
    void append(std::string_view record);

    std::size_t size() const { return mCount; }
    bool empty() const { return mCount == 0; }
    const_iterator begin() const { return const_iterator(&mBytes, 0); }
    const_iterator end() const { return const_iterator(&mBytes, mBytes.size()); }

    /** Every record followed by CR LF: the form a rewrite writes them back in. */
    std::string_view bytes() const { return mBytes; }

    bool operator==(const RecordList &) const = default;

private:
    std::string mBytes;
    std::size_t mCount = 0;
};

// The records as streams the caller opened; levellist reads and replaces DATEN.DAT on disk.

/**
 * The level names of the file's bytes, opened in binary mode: every record after the first up to
 * "ENDE" (or to the end of the file when it has no "ENDE"). The first record is read past, not
 * kept, so memory follows the names, not the file. Nothing for an unreadable or empty file.
 */
std::optional<RecordList> parseLevelNames(std::istream &file);

/**
 * Streams the file anew from the old one: the old first record, the chosen names, "ENDE", and every
 * record after the old file's first "ENDE", each followed by CR LF, then CR LF. The kept records
 * are copied as they are read, so memory does not grow with the file. False when the old file is
 * empty or has no "ENDE", or reading or writing fails; what was written then is to be dropped.
 */
bool streamRewrite(std::istream &oldFile, const std::vector<std::string> &chosenNames,
                   std::ostream &newFile);
/** A new file around the chosen names, with the game's default first record and trailer. */
std::string recreateBytes(const std::vector<std::string> &chosenNames);
/** The file as the game ships it: 327 bytes listing raum1.kvr to raum16.kvr. */
std::string factoryBytes();

/**
 * Whether a level file name comes back from the file as the same single record: it must hold
 * no comma, CR or LF, and must not start with a space (the reader skips spaces before a record).
 */
bool isStorableName(std::string_view name);

} // namespace model

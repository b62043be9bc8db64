#pragma once

#include <cstddef>
#include <filesystem>
#include <istream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace model {

/** The game's level list, always in the current folder under this bare name. */
inline const std::filesystem::path DatenFile {"DATEN.DAT"};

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
    void Append(std::string_view record);

    std::size_t size() const { return mCount; }
    bool empty() const { return mCount == 0; }
    const_iterator begin() const { return const_iterator(&mBytes, 0); }
    const_iterator end() const { return const_iterator(&mBytes, mBytes.size()); }

    /** Every record followed by CR LF: the form a rewrite writes them back in. */
    std::string_view Bytes() const { return mBytes; }

    bool operator==(const RecordList &) const = default;

private:
    friend class LevelListReader;
    std::string mBytes;
    std::size_t mCount = 0;
};

/** DATEN.DAT as a rewrite needs it: what comes before and after the level names. */
struct LevelList
{
    std::string NameLine;
    RecordList TrailerRecords;
};

/**
 * The level names of the file: every record after the first up to "ENDE" (or to the end of the
 * file when it has no "ENDE"). Nothing for a missing, unreadable or empty file.
 */
std::optional<RecordList> ReadLevelNames(const std::filesystem::path &path = DatenFile);
/** The same from a stream opened in binary mode, e.g. bytes already in memory. */
std::optional<RecordList> ReadLevelNames(std::istream &file);

/**
 * The first record and every record after the first "ENDE". Nothing for a missing, unreadable
 * or empty file, and for a file without "ENDE".
 */
std::optional<LevelList> ReadForRewrite(const std::filesystem::path &path = DatenFile);
/** The same from a stream opened in binary mode, e.g. bytes already in memory. */
std::optional<LevelList> ReadForRewrite(std::istream &file);

/** The kept first record, the chosen names, "ENDE", the kept trailer records. */
std::string RewriteBytes(std::string_view nameLine, const std::vector<std::string> &chosenNames,
                         const RecordList &trailer);
/** A new file around the chosen names, with the game's default first record and trailer. */
std::string RecreateBytes(const std::vector<std::string> &chosenNames);
/** The file as the game ships it: 327 bytes listing raum1.kvr to raum16.kvr. */
std::string FactoryBytes();

// The writers replace the file only once its new contents are complete; on failure they return
// false and, if `error` is given, say what failed.
bool WriteRewrite(std::string_view nameLine, const std::vector<std::string> &chosenNames,
                  const RecordList &trailer, const std::filesystem::path &path = DatenFile,
                  std::string *error = nullptr);
bool WriteRecreate(const std::vector<std::string> &chosenNames,
                   const std::filesystem::path &path = DatenFile, std::string *error = nullptr);
bool WriteFactory(const std::filesystem::path &path = DatenFile, std::string *error = nullptr);

/**
 * Whether a level file name comes back from the file as the same single record: it must hold
 * no comma, CR or LF, and must not start with a space (the reader skips spaces before a record).
 */
bool IsStorableName(std::string_view name);

} // namespace model

#pragma once

#include <QString>

#include <filesystem>
#include <utility>

namespace files {

/**
 * A file name in the system's own form, the one its file functions take: on Unix bytes, which
 * need not be text in any encoding, on Windows UTF-16. Every function of the files layer that
 * takes a name takes this; a QString converts to it. Each platform has its own conversions
 * (nativename_unix.cpp, nativename_win.cpp).
 */
class NativeName
{
public:
    /** No name, which names no file. */
    NativeName() = default;
    /** The name Qt holds as text, in the system's form (on Unix as QFile::encodeName gives it). */
    NativeName(const QString &name);

    /**
     * A name as the system handed it to the program, in argv or the environment: on Unix its
     * very bytes, whatever they are, so that a name that is no text still names that file and
     * no other; on Windows decoded as QFile::decodeName decodes it.
     */
    static NativeName fromSystem(const char *name);

    /** The name as text: on Windows the name itself; on Unix as well as its bytes decode. */
    QString toString() const;

    /** The name in the system's form: its bytes on Unix, its UTF-16 on Windows. */
    const std::filesystem::path &path() const { return mPath; }

    bool isEmpty() const { return mPath.empty(); }
    /**
     * Whether the name holds a NUL character: the system takes it for the end of the name, so it
     * would name a shorter one. Such a name names no file; every check of a name asks this.
     */
    bool holdsNul() const;

private:
    explicit NativeName(std::filesystem::path path)
        : mPath(std::move(path))
    { }

    std::filesystem::path mPath;
};

} // namespace files

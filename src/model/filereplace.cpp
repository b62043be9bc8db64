#include "filereplace.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <system_error>

namespace model {

namespace fs = std::filesystem;

namespace {

bool fail(std::string *error, const std::string &what)
{
    if (error)
        *error = what;
    return false;
}

/** A name beside `target` that no file has yet. */
fs::path freshNameBeside(const fs::path &target)
{
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (;;) {
        fs::path candidate = target;
        candidate += ".new-" + std::to_string(random() % 1000000000u);
        std::error_code ignored;
        if (!fs::exists(fs::symlink_status(candidate, ignored)))
            return candidate;
    }
}

} // namespace

bool ReplaceFile(const fs::path &path, std::string_view bytes, std::string *error)
{
    std::error_code ec;
    // Writing through a link replaces what it points to and keeps the link.
    fs::path target = path;
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
        target = fs::weakly_canonical(path, ec);
        if (ec)
            return fail(error, ec.message());
    }
    const fs::file_status old = fs::status(target, ec);
    if (fs::is_directory(old))
        return fail(error, std::make_error_code(std::errc::is_a_directory).message());

    if (fs::exists(old)) {
        // Respect a file the user made read-only, as an editor that wrote in place would.
        std::ofstream probe(target, std::ios::binary | std::ios::app);
        if (!probe)
            return fail(error, std::make_error_code(std::errc::permission_denied).message());
    }

    const fs::path temporary = freshNameBeside(target);
    {
        errno = 0;
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return fail(error, std::strerror(errno));
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        // A full disk often shows only when the buffered bytes reach it, at flush or close.
        const int writeErrno = errno;
        const bool written = static_cast<bool>(out);
        out.close();
        if (!written || !out) {
            fs::remove(temporary, ec);
            return fail(error, std::strerror(writeErrno ? writeErrno : EIO));
        }
    }
    if (fs::exists(old))
        fs::permissions(temporary, old.permissions(), ec);

    fs::rename(temporary, target, ec);
    if (ec) {
        const std::string reason = ec.message();
        fs::remove(temporary, ec);
        return fail(error, reason);
    }
    return true;
}

} // namespace model

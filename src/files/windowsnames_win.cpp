#include "windowsnames_p.h"

#include <QDir>

#include <cstddef>

namespace files::detail {

namespace {

constexpr std::wstring_view LongPrefix = L"\\\\?\\";
constexpr std::wstring_view LongNetworkPrefix = L"\\\\?\\UNC\\";
constexpr std::wstring_view DevicePrefix = L"\\\\.\\";

bool startsWith(const std::wstring &text, std::wstring_view prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

std::wstring systemName(const QString &name)
{
    const std::wstring native = QDir::toNativeSeparators(name).toStdWString();
    // The first call tells the room the full path needs; a name of that length could still
    // grow in between if the current folder changed, so the room is checked again.
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
                ::GetFullPathNameW(native.c_str(), DWORD(full.size()), full.data(), nullptr);
        if (length == 0)
            return {};
        if (length < full.size()) {
            full.resize(length);
            break;
        }
        full.resize(length);
    }
    if (startsWith(full, LongPrefix) || startsWith(full, DevicePrefix))
        return full;
    if (startsWith(full, L"\\\\"))
        return std::wstring(LongNetworkPrefix) + full.substr(2);
    return std::wstring(LongPrefix) + full;
}

std::wstring folderOf(const std::wstring &name)
{
    const std::size_t separator = name.find_last_of(L'\\');
    return separator == std::wstring::npos ? std::wstring() : name.substr(0, separator);
}

std::wstring leafOf(const std::wstring &name)
{
    const std::size_t separator = name.find_last_of(L'\\');
    return separator == std::wstring::npos ? name : name.substr(separator + 1);
}

std::wstring finalNameOf(HANDLE handle, const std::wstring &name)
{
    std::wstring final(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(handle, final.data(), DWORD(final.size()),
                                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            break;
        if (length < final.size()) {
            final.resize(length);
            // The system names what lies on a network share \\?\UNC\server\share, a drive \\?\C:.
            return startsWith(final, LongPrefix) ? final : std::wstring(LongPrefix) + final;
        }
        final.resize(length); // the room needed, with the terminating zero
    }
    std::wstring longForm(name.size() + 1, L'\0');
    for (;;) {
        const DWORD length =
                ::GetLongPathNameW(name.c_str(), longForm.data(), DWORD(longForm.size()));
        if (length == 0)
            return name;
        if (length < longForm.size()) {
            longForm.resize(length);
            return longForm;
        }
        longForm.resize(length);
    }
}

namespace {

// The most links one name may lead through, as the system counts them.
constexpr int MostLinks = 63;

/** A symbolic link's reparse data, as FSCTL_GET_REPARSE_POINT gives it. */
struct SymbolicLinkData
{
    ULONG tag;
    USHORT dataLength;
    USHORT reserved;
    USHORT substituteOffset;
    USHORT substituteLength;
    USHORT printOffset;
    USHORT printLength;
    ULONG flags;
    WCHAR path[1];
};

/** `name` without its long prefix, as the system's functions that resolve `..` take it. */
QString withoutLongPrefix(const std::wstring &name)
{
    if (startsWith(name, LongNetworkPrefix))
        return QString::fromStdWString(L"\\\\" + name.substr(LongNetworkPrefix.size()));
    if (startsWith(name, LongPrefix))
        return QString::fromStdWString(name.substr(LongPrefix.size()));
    return QString::fromStdWString(name);
}

/** Where the symbolic link `link` leads; nothing when it is no symbolic link. */
std::wstring linkTarget(const std::wstring &link)
{
    const HANDLE handle = ::CreateFileW(
            link.c_str(), FILE_READ_ATTRIBUTES,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
            FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return {};
    alignas(ULONG) char buffer[MAXIMUM_REPARSE_DATA_BUFFER_SIZE];
    DWORD size = 0;
    BY_HANDLE_FILE_INFORMATION information {};
    const bool isLink = ::GetFileInformationByHandle(handle, &information)
            && (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            && ::DeviceIoControl(handle, FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer, sizeof buffer,
                                 &size, nullptr);
    ::CloseHandle(handle);
    const auto *data = reinterpret_cast<const SymbolicLinkData *>(buffer);
    if (!isLink || size < offsetof(SymbolicLinkData, path) || data->tag != IO_REPARSE_TAG_SYMLINK
        || offsetof(SymbolicLinkData, path) + data->substituteOffset + data->substituteLength
                > size)
        return {};
    std::wstring target(data->path + data->substituteOffset / sizeof(WCHAR),
                        data->substituteLength / sizeof(WCHAR));
    if (data->flags & SYMLINK_FLAG_RELATIVE)
        return systemName(withoutLongPrefix(folderOf(link)) + u'\\'
                          + QString::fromStdWString(target));
    // An absolute link names the object manager's \??\C:\..., which is \\?\C:\... here.
    if (startsWith(target, L"\\??\\"))
        target.replace(0, 4, LongPrefix);
    return target;
}

} // namespace

std::wstring followLastLinks(const std::wstring &name)
{
    std::wstring current = name;
    for (int links = 0; links <= MostLinks; ++links) {
        const std::wstring next = linkTarget(current);
        if (next.empty())
            return current;
        current = next;
    }
    ::SetLastError(ERROR_CANT_RESOLVE_FILENAME);
    return {};
}

bool entryExists(const std::wstring &name)
{
    return ::GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace files::detail

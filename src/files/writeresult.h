#pragma once

#include <QString>

namespace files {

/** Why a file could not be written, as far as the system tells. */
enum class WriteFailure {
    None,
    DiskFull,      // no room left on the disk, or the user's quota is used up
    ReadOnlyFile,  // the file itself may not be written
    ReadOnlyDisk,  // the disk or its mount is read-only
    NoFolder,      // the folder that is to hold the file is not there
    Vanished,      // the file went while it was being replaced
    Appeared,      // another file took the name while a new one was being written
    Folder,        // a folder has the file's name
    NotAFile,      // a device, a pipe or a socket has the file's name
    NameTooLong,   // the name, or the path to it, is longer than the system allows
    InvalidName,   // the name holds characters the system does not allow in names
    AccessDenied,  // the folder may not be written or searched, or a link may not be followed
    LinkLoop,      // links that lead in a circle, or too many of them
    InUse,         // another program holds the file and does not let it go
    RightsNotKept, // the old file's access list could not be given to the new one
    DeviceError,   // the disk reported an error
    NotReady,      // the drive is not ready, or no longer there
    NetworkError,  // the network share went away, or the network failed
    NotLasting,    // the new file is in place, but might not survive a power cut
    SourceFailed,  // what was to be written could not be produced (its source was unreadable)
    Changed,       // the name led elsewhere between two steps: another program was saving it too
    Unknown,
};

/** Whether a file was written, and if not, why. */
class [[nodiscard]] WriteResult
{
public:
    /** Success. */
    WriteResult() = default;
    explicit WriteResult(WriteFailure failure)
        : mFailure(failure)
    { }

    bool succeeded() const { return mFailure == WriteFailure::None; }
    explicit operator bool() const { return succeeded(); }
    WriteFailure failure() const { return mFailure; }

private:
    WriteFailure mFailure = WriteFailure::None;
};

/**
 * The reason in one German sentence, for the line after the message that the file could not be
 * written; empty for success and for a source that failed, which its own message explains.
 */
QString reasonText(WriteFailure failure);

} // namespace files

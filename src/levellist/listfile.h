#pragma once

#include "levellistfile.h"

#include <optional>
#include <string>
#include <vector>

namespace files {
class WriteResult;
}

namespace levellist {

// DATEN.DAT in the current folder. Only a regular file of that name is read or replaced;
// anything else counts as a file that cannot be read and makes every writer fail. So does a file
// longer than files::MaxLevelListFileSize: reading stops there, as at a read error.

/** The level names, or nothing when the file is missing, no file, unreadable or empty. */
std::optional<model::RecordList> ReadLevelNames();

// Each writer tells whether the file was written, and if not, why (writeresult.h); a writer
// that fails keeps the old file.

/**
 * The old file's first record, the chosen names and the records after the old file's "ENDE",
 * streamed from the old file into the new one. Fails with WriteFailure::SourceFailed when the
 * old file cannot be read, is empty or has no "ENDE", and as replaceFile says when writing fails.
 */
files::WriteResult WriteRewrite(const std::vector<std::string> &chosenNames);
/** A new file around the chosen names. */
files::WriteResult WriteRecreate(const std::vector<std::string> &chosenNames);
/** The file as the game ships it. */
files::WriteResult WriteFactory();

} // namespace levellist

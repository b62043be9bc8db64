#pragma once

#include "levellistfile.h"

#include <optional>
#include <string>
#include <vector>

namespace levellist {

// DATEN.DAT in the current folder. Only a regular file of that name is read or replaced;
// anything else counts as a file that cannot be read and makes every writer fail. So does a file
// longer than files::MaxLevelListFileSize: reading stops there, as at a read error.

/** The level names, or nothing when the file is missing, no file, unreadable or empty. */
std::optional<model::RecordList> ReadLevelNames();

/**
 * The old file's first record, the chosen names and the records after the old file's "ENDE",
 * streamed from the old file into the new one. False, with the old file kept, when the old file
 * cannot be read, is empty or has no "ENDE", or when writing fails.
 */
bool WriteRewrite(const std::vector<std::string> &chosenNames);
/** A new file around the chosen names; false, with the old file kept, when writing fails. */
bool WriteRecreate(const std::vector<std::string> &chosenNames);
/** The file as the game ships it; false, with the old file kept, when writing fails. */
bool WriteFactory();

} // namespace levellist

#pragma once

namespace faults {

/**
 * Counts, from now on, this process's calls of write, writev, fsync, linkat and renameat, the
 * calls by which a writer changes what is on the disk, and kills the process (SIGKILL) just before
 * the `n`th of them is made. 0 counts nothing.
 */
void killAtCall(int n);

} // namespace faults

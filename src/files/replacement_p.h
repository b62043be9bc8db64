#pragma once

#include "nativename.h"
#include "writeresult.h"

#include <QString>

#include <memory>

namespace files::detail {

/**
 * A new name for a temporary file beside a target: ".zizoravir-", eight lower-case hexadecimal
 * digits and ".tmp", of the same short length whatever the target's name.
 */
QString newTemporaryName();

/** Whether `name` is a name newTemporaryName() gives, and so one of the program's own files. */
bool isTemporaryName(QStringView name);

/** A wildcard pattern that matches every name newTemporaryName() gives, and a few more. */
QString temporaryNamePattern();

/**
 * What a replacement notes on every platform: why it failed, the first reason only, and whether
 * the new contents are in the target's place. Each platform's state of a replacement builds on
 * it.
 */
struct ReplacementRecord
{
    WriteFailure failure = WriteFailure::None;
    // The new contents are in the target's place: nothing of the replacement is to be undone.
    bool committed = false;

    /** Notes `why` unless another reason came first; always false, for `return fail(...)`. */
    bool fail(WriteFailure why);
};

/**
 * The new contents of a file while they are written: a private temporary file beside the target,
 * which commit() puts in the target's place in one step, so that the target is at any moment the
 * old file or the new one, complete. What was there is checked first: only a regular file, or
 * nothing, is ever replaced. A replacement that is not committed leaves nothing behind, and one
 * that a killed copy of the program left is removed by the next replacement in that folder.
 *
 * Each platform has its own half (replacement_unix.cpp, replacement_win.cpp).
 */
class Replacement
{
public:
    explicit Replacement(const NativeName &name);
    ~Replacement();
    Replacement(const Replacement &) = delete;
    Replacement &operator=(const Replacement &) = delete;

    /** Whether the target may be replaced and the temporary file is ready for writing. */
    bool isOpen() const;

    /** Writes all of `data` straight to the file; false when the system took less. */
    bool write(const char *data, qint64 size);

    /**
     * Syncs the new contents to disk, gives them what the system keeps of the old file, and puts
     * them in the target's place, lastingly; false, with the old file untouched, on any failure.
     */
    bool commit();

    /** Why the replacement could not be opened, written or committed; None until then. */
    WriteFailure failure() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace files::detail

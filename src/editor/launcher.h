#pragma once

namespace editor {

/** Starts a new copy of the editor for "Neu"; tests answer from a script. */
class Launcher
{
public:
    virtual ~Launcher() = default;

    /** Starts the new copy and returns whether it started. */
    virtual bool startNewCopy() = 0;
};

/**
 * Starts the running program's own file by its full path, without arguments, in the current
 * folder, as a process of its own. A file of the same name in the current folder or on the
 * search path is never started instead.
 */
class ProcessLauncher : public Launcher
{
public:
    bool startNewCopy() override;
};

} // namespace editor

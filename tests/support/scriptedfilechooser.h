#pragma once

#include "filechooser.h"
#include "launcher.h"

#include <QStringList>

#include <optional>

namespace testsupport {

/** A name for the chooser to return, or Cancel. */
inline const QString Cancel = QStringLiteral("<cancel>");

/** Answers the file dialog from a script of names; past its end, the user cancels. */
class ScriptedChooser : public editor::FileChooser
{
public:
    void answer(const QStringList &names) { mNames += names; }

    std::optional<QString> askSaveName() override { return next(saveAsks); }
    std::optional<QString> askOpenName() override { return next(openAsks); }

    int saveAsks = 0;
    int openAsks = 0;
    int unscripted = 0;

private:
    std::optional<QString> next(int &asks)
    {
        ++asks;
        if (mNames.empty()) {
            ++unscripted;
            return std::nullopt;
        }
        const QString name = mNames.takeFirst();
        if (name == Cancel)
            return std::nullopt;
        return name;
    }

    QStringList mNames;
};

/** Starts nothing; says the start succeeded or failed, as the test sets it. */
class ScriptedLauncher : public editor::Launcher
{
public:
    bool startNewCopy() override
    {
        ++starts;
        return succeeds;
    }

    bool succeeds = true;
    int starts = 0;
};

} // namespace testsupport

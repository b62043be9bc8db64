/*
 * Joins the size-limited reader and replaceFile to the model's parsing and formatting of
 * DATEN.DAT; only the rewrite needs the old file, while the other two writers get their bytes
 * without reading it.
 */
#include "listfile.h"

#include "inputfile.h"
#include "readlimits.h"
#include "replacefile.h"
#include "writeresult.h"

namespace levellist {

namespace {

const QString FileName = QString::fromLatin1(model::LevelListFileName);

} // namespace

std::optional<model::RecordList> ReadLevelNames()
{
    files::InputFile file(FileName, files::MaxLevelListFileSize);
    if (!file.isOpen())
        return std::nullopt;
    return model::parseLevelNames(file);
}

files::WriteResult WriteRewrite(const std::vector<std::string> &chosenNames)
{
    files::InputFile old(FileName, files::MaxLevelListFileSize);
    // Returns before replaceFile is called; SelectionWindow::finish then offers WriteRecreate, as
    // after any failed rewrite.
    if (!old.isOpen())
        return files::WriteResult(files::WriteFailure::SourceFailed);
    return files::replaceFile(FileName, [&](std::ostream &out) {
        return model::streamRewrite(old, chosenNames, out);
    });
}

files::WriteResult WriteRecreate(const std::vector<std::string> &chosenNames)
{
    return files::replaceFile(FileName, model::recreateBytes(chosenNames));
}

files::WriteResult WriteFactory()
{
    return files::replaceFile(FileName, model::factoryBytes());
}

} // namespace levellist

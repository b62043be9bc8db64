/*
 * Ties the model's level list functions to one fixed file name: reading goes through a
 * size-limited input file, while the three writers go through files::replaceFile and reduce its
 * result to true or false.
 */
#include "listfile.h"

#include "inputfile.h"
#include "readlimits.h"
#include "replacefile.h"

namespace levellist {

namespace {

const QString FileName = QString::fromLatin1(model::LevelListFileName);

} // namespace

std::optional<model::RecordList> ReadLevelNames()
{
    files::InputFile file(FileName, files::MaxLevelListFileSize);
    if (!file.isOpen())
        return std::nullopt;
    return model::ReadLevelNames(file);
}

bool WriteRewrite(const std::vector<std::string> &chosenNames)
{
    // Stays open as the source while the callback below fills the new file, so it must outlive
    // that call.
    files::InputFile old(FileName, files::MaxLevelListFileSize);
    if (!old.isOpen())
        return false;
    return files::replaceFile(
                   FileName,
                   [&](std::ostream &out) { return model::WriteRewrite(old, chosenNames, out); })
            .succeeded();
}

bool WriteRecreate(const std::vector<std::string> &chosenNames)
{
    return files::replaceFile(FileName, model::recreateBytes(chosenNames)).succeeded();
}

bool WriteFactory()
{
    return files::replaceFile(FileName, model::factoryBytes()).succeeded();
}

} // namespace levellist

#include "listfile.h"

#include "files/inputfile.h"
#include "files/replacefile.h"

namespace levellist {

namespace {

const QString FileName = QString::fromLatin1(model::DatenFile);

} // namespace

std::optional<model::RecordList> ReadLevelNames()
{
    files::InputFile file(FileName);
    if (!file.isOpen())
        return std::nullopt;
    return model::ReadLevelNames(file);
}

bool WriteRewrite(const std::vector<std::string> &chosenNames)
{
    files::InputFile old(FileName);
    if (!old.isOpen())
        return false;
    return files::ReplaceFile(FileName, [&](std::ostream &out) {
        return model::WriteRewrite(old, chosenNames, out);
    });
}

bool WriteRecreate(const std::vector<std::string> &chosenNames)
{
    return files::ReplaceFile(FileName, model::RecreateBytes(chosenNames));
}

bool WriteFactory()
{
    return files::ReplaceFile(FileName, model::FactoryBytes());
}

} // namespace levellist

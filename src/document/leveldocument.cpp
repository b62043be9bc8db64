#include "leveldocument.h"

#include "inputfile.h"
#include "levelfile.h"
#include "replacefile.h"

namespace document {

LevelDocument::LevelDocument(QObject *parent)
    : QObject(parent)
{ }

void LevelDocument::setWall(model::CellNumber n, bool wall)
{
    if (mGrid.isWall(n) == wall)
        return;
    mGrid.setWall(n, wall);
    emit cellChanged(n);
}

void LevelDocument::setGrid(const model::LevelGrid &grid)
{
    mGrid = grid;
    emit fieldChanged();
}

void LevelDocument::ClearAll()
{
    mGrid.ClearAll();
    emit fieldChanged();
}

void LevelDocument::FillAll()
{
    mGrid.FillAll();
    emit fieldChanged();
}

void LevelDocument::EmptyAll()
{
    mGrid.EmptyAll();
    emit fieldChanged();
}

void LevelDocument::InvertAll()
{
    mGrid.InvertAll();
    emit fieldChanged();
}

LoadResult LevelDocument::load(files::InputFile &file)
{
    // Read into an empty field of its own, which takes the place of the level being edited
    // only once the file proved not too long.
    model::LevelGrid loaded;
    model::ReadLevel(file, loaded);
    if (file.tooLong())
        return LoadResult::TooLong;
    setGrid(loaded);
    return LoadResult::Loaded;
}

files::WriteResult LevelDocument::save(const QString &name) const
{
    // Only a level file is replaced, never a folder, a device or a pipe of that name.
    return files::replaceFile(name, model::WriteLevel(mGrid));
}

} // namespace document

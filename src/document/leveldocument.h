#pragma once

#include "levelgrid.h"

#include <QObject>
#include <QString>

namespace files {
class InputFile;
class WriteResult;
} // namespace files

namespace document {

/** What a load did. */
enum class LoadResult {
    Loaded,  // the file's level is the one being edited now
    TooLong, // the file holds more than a level file may: the level being edited stays
};

/**
 * The level being edited. Its grid changes only through the operations below, and each of them
 * then tells which cells changed: cellChanged for one cell, fieldChanged when the whole field
 * was set afresh. Whatever shows the level, or tells of it, follows these two signals.
 */
class LevelDocument : public QObject
{
    Q_OBJECT

public:
    explicit LevelDocument(QObject *parent = nullptr);

    const model::LevelGrid &grid() const { return mGrid; }
    bool isWall(model::CellNumber n) const { return mGrid.isWall(n); }

    /** Makes cell n a wall or empty; tells of it when the cell changed. */
    void setWall(model::CellNumber n, bool wall);
    /** Makes `grid` the level being edited. */
    void setGrid(const model::LevelGrid &grid);

    // The bulk operations of model::LevelGrid, each telling of the whole field afterwards.
    void ClearAll();
    void FillAll();
    void EmptyAll();
    void InvertAll();

    /**
     * Reads the level from `file`, an open level file (see readlimits.h for its bound), into an
     * empty field that becomes the level being edited, unless the file proves too long: then
     * the level being edited stays as it was. A read error midway keeps what was read.
     */
    LoadResult load(files::InputFile &file);

    /**
     * Writes the level into the file `name` (files::replaceFile): the old file stays as it was
     * unless the new one was written completely.
     */
    files::WriteResult save(const QString &name) const;

signals:
    /** Cell n, and no other, has changed. */
    void cellChanged(model::CellNumber n);
    /** The whole field was set afresh: any cell may have changed. */
    void fieldChanged();

private:
    model::LevelGrid mGrid;
};

} // namespace document

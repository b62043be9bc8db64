#pragma once

#include "leveldocument.h"
#include "levelgrid.h"

#include <QAccessibleWidget>
#include <QObject>
#include <QPointer>

#include <array>

namespace editor {

class GridView;

/** What the cell (row, column) of the field is called: "Zeile 1, Spalte 4: Mauer". */
QString cellAccessibleName(int row, int column, bool wall);

/**
 * Tells assistive technology of the new names of the field's cells as the document changes
 * them: a cell's name when it is not the name told last, so that a change of the whole field
 * announces the names that changed and no others. A start cell is called "Start" whatever the
 * grid holds there, and is never announced. A child of the view, which it announces for.
 */
class CellNameAnnouncer : public QObject
{
public:
    CellNameAnnouncer(GridView *view, const document::LevelDocument &document);

private:
    void announceName(model::CellNumber n);

    GridView *mView;
    const document::LevelDocument &mDocument;
    /** The walls as assistive technology was last told of them. */
    model::LevelGrid mAnnounced;
};

/**
 * Makes every GridView an accessible table of 20 x 20 cells. Called by the first GridView made;
 * later calls do nothing.
 */
void installAccessibleField();

/**
 * The field as assistive technology sees it: a table whose 400 cells are read from the view's
 * grid when asked, so that they always tell what the field shows.
 */
class AccessibleField : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit AccessibleField(GridView *view);
    ~AccessibleField() override;

    GridView *view() const;

    void *interface_cast(QAccessible::InterfaceType type) override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface *child) const override;

    QAccessibleInterface *caption() const override;
    QAccessibleInterface *summary() const override;
    QAccessibleInterface *cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface *> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int selectedColumnCount() const override;
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int column) const override;
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int column) override;
    bool unselectRow(int row) override;
    bool unselectColumn(int column) override;
    void modelChange(QAccessibleTableModelChangeEvent *event) override;

private:
    /** The cells asked for so far, made when first asked for; 0 for one not yet made. */
    mutable std::array<QAccessible::Id, model::CellCount> mCells {};
};

/** One cell of the field: its name tells row, column and content; pressing it is a click. */
class AccessibleFieldCell : public QAccessibleInterface,
                            public QAccessibleTableCellInterface,
                            public QAccessibleActionInterface
{
public:
    /** Row and column count from 1, as in the cell's name. */
    AccessibleFieldCell(GridView *view, int row, int column);

    bool isValid() const override;
    QObject *object() const override;
    QWindow *window() const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text type, const QString &text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    bool isSelected() const override;
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    QList<QAccessibleInterface *> rowHeaderCells() const override;
    int columnIndex() const override;
    int rowIndex() const override;
    int columnExtent() const override;
    int rowExtent() const override;
    QAccessibleInterface *table() const override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    QPointer<GridView> mView;
    int mRow;
    int mColumn;
};

} // namespace editor

/*
 * Presents the level field to assistive technology as a 20 x 20 table whose cells can be pressed.
 * Qt gets the table from a registered factory, and the table makes a cell's interface when that
 * cell is first asked for. Cells store only their position: name, rectangle and visibility are
 * worked out from the view at the time of the query. Separately, an announcer follows the
 * document's two signals and reports cells whose wall differs from what was last told. Qt's child
 * and table indexes count from 0, the level grid's rows, columns and cell numbers from 1.
 */
#include "accessiblefield.h"

#include "accessibility.h"
#include "gridview.h"
#include "twips.h"

#include <QMetaObject>
#include <QWindow>

namespace editor {

using model::GridSize;

namespace {

// Qt tries the names of an object's class and its base classes until a factory answers, so null
// for another name leaves that object to the other factories.
QAccessibleInterface *createAccessibleField(const QString &className, QObject *object)
{
    if (className != QLatin1String(GridView::staticMetaObject.className()))
        return nullptr;
    auto *view = qobject_cast<GridView *>(object);
    return view ? new AccessibleField(view) : nullptr;
}

// Row and column count from 1 here. The bound on the column matters as much as the one on the row,
// since a column past the end would spill into the next row's cells.
bool isInField(int row, int column)
{
    return row >= 1 && row <= GridSize && column >= 1 && column <= GridSize;
}

} // namespace

QString cellAccessibleName(int row, int column, bool wall)
{
    // The figure always starts on a start cell, whatever the level file says of it.
    const QString content = model::isStartCell(model::cellAt(row, column))
            ? QStringLiteral("Start")
            : (wall ? QStringLiteral("Mauer") : QStringLiteral("leer"));
    return QStringLiteral("Zeile %1, Spalte %2: %3").arg(row).arg(column).arg(content);
}

// The copy of the grid taken here is the baseline for later comparisons, so walls that already
// exist are not announced.
CellNameAnnouncer::CellNameAnnouncer(GridView *view, const document::LevelDocument &document)
    : QObject(view)
    , mView(view)
    , mDocument(document)
    , mAnnounced(document.grid())
{
    connect(&document, &document::LevelDocument::cellChanged, this,
            &CellNameAnnouncer::announceName);
    // A change of the whole field names no cells, so all are compared. If it alters three ordinary
    // cells, three events go out, not 400.
    connect(&document, &document::LevelDocument::fieldChanged, this, [this] {
        for (model::CellNumber n = 1; n <= model::CellCount; ++n)
            announceName(n);
    });
}

void CellNameAnnouncer::announceName(model::CellNumber n)
{
    const bool wall = mDocument.isWall(n);
    if (model::isStartCell(n) || mAnnounced.isWall(n) == wall)
        return;
    // Noting the new wall here keeps the baseline in step, so the same value reported again sends
    // nothing.
    mAnnounced.setWall(n, wall);
    QAccessibleEvent event(mView, QAccessible::NameChanged);
    // Cell numbers count from 1 and child indexes from 0: cell 21 is child 20.
    event.setChild(n - 1);
    QAccessible::updateAccessibility(&event);
}

void installAccessibleField()
{
    ui::installAccessibleFactory(createAccessibleField);
}

AccessibleField::AccessibleField(GridView *view)
    : QAccessibleWidget(view, QAccessible::Table)
{ }

// Registered interfaces stay in Qt's cache until they are deleted by id, so the table has to
// remove the cells it made.
AccessibleField::~AccessibleField()
{
    for (QAccessible::Id id : mCells) {
        if (id != 0)
            QAccessible::deleteAccessibleInterface(id);
    }
}

GridView *AccessibleField::view() const
{
    return static_cast<GridView *>(widget());
}

void *AccessibleField::interface_cast(QAccessible::InterfaceType type)
{
    // The caller gets a void pointer, so the cast must be made here: with several base classes,
    // the table part has an address of its own.
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessibleInterface *AccessibleField::childAt(int x, int y) const
{
    // The same rounding as a press of the mouse.
    const QPoint inView = view()->mapFromGlobal(QPoint(x, y));
    const std::optional<model::CellNumber> n =
            cellAtTwips(ui::pixelsToTwips(inView.x()), ui::pixelsToTwips(inView.y()));
    if (!n)
        return nullptr;
    return child(*n - 1);
}

// Makes the cell at the first request and returns the same interface afterwards. Index 0 is cell 1
// and index 399 is cell 400; an index outside gives null.
QAccessibleInterface *AccessibleField::child(int index) const
{
    if (index < 0 || index >= model::CellCount)
        return nullptr;
    // This must be a reference, so that the id assigned below lands in mCells, where later calls
    // and the destructor find it.
    QAccessible::Id &id = mCells.at(static_cast<std::size_t>(index));
    if (id == 0) {
        const model::CellNumber n = index + 1;
        id = QAccessible::registerAccessibleInterface(
                new AccessibleFieldCell(view(), model::RowOf(n), model::ColumnOf(n)));
    }
    return QAccessible::accessibleInterface(id);
}

int AccessibleField::childCount() const
{
    return model::CellCount;
}

int AccessibleField::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child)
        return -1;
    // Qt's tableCellInterface() is not const, hence the const_cast. It gives null for an interface
    // that is no table cell.
    auto *cell = const_cast<QAccessibleInterface *>(child)->tableCellInterface();
    if (!cell || cell->table() != this)
        return -1;
    // The inverse of child(): row index 3 and column index 5 give 3 * 20 + 5 = 65, the index of
    // cell 66.
    return cell->rowIndex() * GridSize + cell->columnIndex();
}

QAccessibleInterface *AccessibleField::caption() const
{
    return nullptr;
}

QAccessibleInterface *AccessibleField::summary() const
{
    return nullptr;
}

QAccessibleInterface *AccessibleField::cellAt(int row, int column) const
{
    // Without this check, row 0 and column 20 would give index 20, which is the first cell of the
    // second row.
    if (!isInField(row + 1, column + 1))
        return nullptr;
    return child(row * GridSize + column);
}

// Nothing on the field can be selected: a press changes a cell at once.

int AccessibleField::selectedCellCount() const
{
    return 0;
}

QList<QAccessibleInterface *> AccessibleField::selectedCells() const
{
    return {};
}

QString AccessibleField::columnDescription(int) const
{
    return {};
}

QString AccessibleField::rowDescription(int) const
{
    return {};
}

int AccessibleField::selectedColumnCount() const
{
    return 0;
}

int AccessibleField::selectedRowCount() const
{
    return 0;
}

int AccessibleField::columnCount() const
{
    return GridSize;
}

int AccessibleField::rowCount() const
{
    return GridSize;
}

QList<int> AccessibleField::selectedColumns() const
{
    return {};
}

QList<int> AccessibleField::selectedRows() const
{
    return {};
}

bool AccessibleField::isColumnSelected(int) const
{
    return false;
}

bool AccessibleField::isRowSelected(int) const
{
    return false;
}

bool AccessibleField::selectRow(int)
{
    return false;
}

bool AccessibleField::selectColumn(int)
{
    return false;
}

bool AccessibleField::unselectRow(int)
{
    return false;
}

bool AccessibleField::unselectColumn(int)
{
    return false;
}

void AccessibleField::modelChange(QAccessibleTableModelChangeEvent *)
{
    // The field always has its 20 x 20 cells; only their names change.
}

AccessibleFieldCell::AccessibleFieldCell(GridView *view, int row, int column)
    : mView(view)
    , mRow(row)
    , mColumn(column)
{ }

// The pointer to the view turns null when the view is destroyed, so a cell that is still held by
// then reports itself invalid.
bool AccessibleFieldCell::isValid() const
{
    return !mView.isNull();
}

// A cell is no QObject, which is why window() has to go through the parent table.
QObject *AccessibleFieldCell::object() const
{
    return nullptr;
}

QWindow *AccessibleFieldCell::window() const
{
    QAccessibleInterface *field = parent();
    return field ? field->window() : nullptr;
}

QAccessibleInterface *AccessibleFieldCell::childAt(int, int) const
{
    return nullptr;
}

// Qt caches the view's interface, so this yields the same table object each time and
// indexOfChild() can compare addresses.
QAccessibleInterface *AccessibleFieldCell::parent() const
{
    return mView ? QAccessible::queryAccessibleInterface(mView.data()) : nullptr;
}

QAccessibleInterface *AccessibleFieldCell::child(int) const
{
    return nullptr;
}

int AccessibleFieldCell::childCount() const
{
    return 0;
}

int AccessibleFieldCell::indexOfChild(const QAccessibleInterface *) const
{
    return -1;
}

// Only a name is offered. It is built from the view's grid during the call, so a change of the
// level leaves nothing stale here.
QString AccessibleFieldCell::text(QAccessible::Text type) const
{
    if (type != QAccessible::Name || !mView)
        return {};
    return cellAccessibleName(mRow, mColumn, mView->grid().isWall(model::cellAt(mRow, mColumn)));
}

void AccessibleFieldCell::setText(QAccessible::Text, const QString &) { }

QRect AccessibleFieldCell::rect() const
{
    if (!mView)
        return {};
    const QRect square = cellRect(mRow, mColumn);
    // Accessibility expects screen coordinates, so the corner is mapped from the view's; the size
    // stays as it is.
    return QRect(mView->mapToGlobal(square.topLeft()), square.size());
}

QAccessible::Role AccessibleFieldCell::role() const
{
    return QAccessible::Cell;
}

QAccessible::State AccessibleFieldCell::state() const
{
    QAccessible::State state;
    if (!mView || !mView->isVisible())
        state.invisible = true;
    return state;
}

void *AccessibleFieldCell::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableCellInterface)
        return static_cast<QAccessibleTableCellInterface *>(this);
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
}

bool AccessibleFieldCell::isSelected() const
{
    return false;
}

QList<QAccessibleInterface *> AccessibleFieldCell::columnHeaderCells() const
{
    return {};
}

QList<QAccessibleInterface *> AccessibleFieldCell::rowHeaderCells() const
{
    return {};
}

// Back to Qt's count from 0: the column called 4 in the name has index 3.
int AccessibleFieldCell::columnIndex() const
{
    return mColumn - 1;
}

int AccessibleFieldCell::rowIndex() const
{
    return mRow - 1;
}

int AccessibleFieldCell::columnExtent() const
{
    return 1;
}

int AccessibleFieldCell::rowExtent() const
{
    return 1;
}

QAccessibleInterface *AccessibleFieldCell::table() const
{
    return parent();
}

QStringList AccessibleFieldCell::actionNames() const
{
    return {pressAction()};
}

// Another action's name, or a view that is gone, is ignored. The view is also the context of the
// queued call: if it is destroyed first, Qt drops the call and the captured pointer is not used.
// Row and column are copied, so the cell itself need not last until then.
void AccessibleFieldCell::doAction(const QString &actionName)
{
    if (actionName != pressAction() || !mView)
        return;
    // Queued, as a push button's press is: a message box the press opens must not hold up the
    // call of the assistive technology until it is closed.
    QMetaObject::invokeMethod(
            mView.data(),
            [view = mView.data(), row = mRow, column = mColumn] { view->pressCell(row, column); },
            Qt::QueuedConnection);
}

QStringList AccessibleFieldCell::keyBindingsForAction(const QString &) const
{
    return {};
}

} // namespace editor

#pragma once
// The recorder list the AI setup windows share: the program's recorders in
// ascending ID order, a look-up by ID, and what a copy between recorders starts
// from (the chosen row and the names of every row).
#include <QList>
#include <QString>
#include <QStringList>

#include <QPoint>

class DeviceIteminfo;
class QGridLayout;
class QListWidget;
class QWidget;

namespace kvaisetup {

// The recorders of the device model, by ascending ID; empty without a model.
QList<DeviceIteminfo *> sortedDevices();
// The recorder with this ID, or null.
DeviceIteminfo *deviceById(quint64 id);
// The copy source (current row, else the first) and the names of all rows.
// False when the list has fewer than two rows or the source has no name.
bool copySourceAndNames(QListWidget *list, QString &source, QStringList &names);
// The (column, row) of a shown widget in the grid; (-1, -1) when hidden or not in it.
QPoint gridCell(QGridLayout *grid, QWidget *widget);

} // namespace kvaisetup

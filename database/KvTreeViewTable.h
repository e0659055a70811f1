#pragma once
// The saved-view tree's tables of "base": TTreeGroup (groups and views) and
// TTreeChannel (the channels of each view's windows).
#include <QList>
#include <QMap>
#include <QObject>

#include "KvViewTable.h"

class QSqlQuery;
class kvTreeItem;

class KvTreeViewTable : public QObject {
    Q_OBJECT
public:
    explicit KvTreeViewTable(QObject *parent = nullptr);

    // Inserts the item's row; true when the database gave it an identifier.
    bool addTreeGroup(kvTreeItem &item);
    // Deletes the item, every item below it and all their channel rows in
    // one transaction; false when nothing could be deleted. Rows left below a
    // deleted group would stay hidden yet keep their names in use at every
    // later start, and a view's channel rows would belong to no view.
    bool delTreeGroup(qint64 id);
    bool modTreeGroup(kvTreeItem &item);
    // Every row as a new item; the caller owns them.
    QList<kvTreeItem *> getTreegroup();
    // Writes the view's channels; refuses a view without an identifier (its
    // rows would be filed under 0, a view that does not exist).
    bool addTreeViewChs(kvTreeItem &item);
    void getTreeViewChs(QMap<qint64, ViewChInfo> &channels, qint64 viewId);
    // Replaces the view's channel rows in one transaction.
    bool modTreeViewChs(kvTreeItem &item);

    // Creates the two tables and the top group (row 1) in a database that
    // lacks them.
    static void repairTreeTables(QSqlQuery *query);
    // The CREATE statements, and those plus the top group row.
    static QStringList createStatements();
    static QStringList templateStatements();
};

/*
 * Reads the strategy rows, passes them to the tree, then deletes them, so the tree must keep no
 * pointer.
 */
#include "KvAlarmConfigModelMng.h"

#include "KvChannelAlarmStrategyTable.h"
#include "kvTreeModel.h"

KvAlarmConfigModelMng::KvAlarmConfigModelMng(kvTreeModel *tree)
{
    if (!tree)
        return;
    const QList<KvChannelAlarmStrategy *> rows = KvChannelAlarmStrategyTable().getAllChannelAlarmStrategys();
    m_rows = rows.size();
    tree->initTreeForAlarmCOnfigStategyIDs(rows);
    qDeleteAll(rows);
}

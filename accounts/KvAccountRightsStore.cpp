#include "KvAccountRightsStore.h"

#include "DataBaseWrap.h"
#include "KvChannelRightTable.h"
#include "KvUser.h"

namespace kvaccountrights {

void store(qint64 userId, const QMap<quint64, KvChannelRight *> &rights)
{
    KvChannelRightTable table;
    KvUser owner;
    owner.ID = userId;
    QMap<quint64, KvChannelRight *> stored = table.getChannelRights(&owner);
    QMap<quint64, KvChannelRight *> updates;
    QMap<quint64, KvChannelRight *> inserts;
    for (auto it = rights.cbegin(); it != rights.cend(); ++it)
        (stored.contains(quint64(it.value()->GroupChannelID)) ? updates : inserts).insert(it.key(), it.value());
    qDeleteAll(stored);
    if (!updates.isEmpty())
        table.setChannelRights(updates);
    if (!inserts.isEmpty())
        table.InsertChannelRights(inserts);
}

void releaseLater(const QMap<quint64, KvChannelRight *> &rights)
{
    const QList<KvChannelRight *> records = rights.values();
    if (records.isEmpty())
        return;
    if (DataBaseWrap *db = DataBaseWrap::getSqlDB(QStringLiteral("base")))
        db->postSqlexec([records](kvDataBase *) { qDeleteAll(records); });
    else
        qDeleteAll(records);
}

} // namespace kvaccountrights

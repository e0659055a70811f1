#pragma once
// Writes an account's channel rights: rows the account has are updated, the
// others inserted, so that no right is dropped for a channel the account
// had no row for yet.
#include <QMap>

class KvChannelRight;

namespace kvaccountrights {
void store(qint64 userId, const QMap<quint64, KvChannelRight *> &rights);
// The store's queued writes read the records later on its worker; this frees
// them behind those writes.
void releaseLater(const QMap<quint64, KvChannelRight *> &rights);
} // namespace kvaccountrights

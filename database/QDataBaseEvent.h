#pragma once
#include <QEvent>
#include <QList>
#include <QString>

// Event numbers (DevicesLoaded, GroupsLoaded, ChannelsLoaded, ...) come from
// the one table of custom events.
#include "KvCustomEvent.h"

// Operation codes carried by the database reply events.
namespace DBOperationCode {
enum : int {
    Add = 0,
    Modify = 1,
    Delete = 2,
    Load = 3,
    AddSeveral = 4,
};
}

// Result of a table operation, posted to the receiver that asked for it.
class QDataBaseEvent : public QEvent
{
public:
    QDataBaseEvent(int type, int operation, bool result, void *user);
    QDataBaseEvent(int type, int operation, bool result, const QString &text, void *user);
    QDataBaseEvent(int type, int operation, quint64 value, void *user);
    QDataBaseEvent(int type, int operation, bool result, void *user, const QList<quint64> &ids);

    int operation() const { return m_operation; }
    bool result() const { return m_result; }
    quint64 value() const { return m_value; }
    QString text() const { return m_text; }
    void *user() const { return m_user; }
    QList<quint64> ids() const { return m_ids; }
    // Events that carry a value and a result flag (the relay list reads) set the flag after construction.
    void setResult(bool result) { m_result = result; }

private:
    int m_operation = 0;
    bool m_result = false;
    quint64 m_value = 0;
    QString m_text;
    void *m_user = nullptr;
    QList<quint64> m_ids;
};

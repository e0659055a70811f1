/*
 * Builds the event that reports a table operation's outcome: type becomes the Qt event number, and
 * each constructor fills the fields its reply needs. The others keep the header's defaults, so the
 * value form leaves result() false until setResult() is called.
 */
#include "QDataBaseEvent.h"

QDataBaseEvent::QDataBaseEvent(int type, int operation, bool result, void *user)
    : QEvent(QEvent::Type(type)), m_operation(operation), m_result(result), m_user(user)
{
}

QDataBaseEvent::QDataBaseEvent(int type, int operation, bool result, const QString &text, void *user)
    : QEvent(QEvent::Type(type)), m_operation(operation), m_result(result), m_text(text), m_user(user)
{
}

QDataBaseEvent::QDataBaseEvent(int type, int operation, quint64 value, void *user)
    : QEvent(QEvent::Type(type)), m_operation(operation), m_value(value), m_user(user)
{
}

QDataBaseEvent::QDataBaseEvent(int type, int operation, bool result, void *user, const QList<quint64> &ids)
    : QEvent(QEvent::Type(type)), m_operation(operation), m_result(result), m_user(user), m_ids(ids)
{
}

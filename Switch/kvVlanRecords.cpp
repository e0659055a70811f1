#include "kvVlanRecords.h"

#include <QRegExp>
#include <QRegExpValidator>

const char *const kvvlan::kVlanIdPattern =
    "(^[4][0][9][0-4]$|^[4][0][0-8][0-9]$|^[1-3][0-9][0-9][0-9]$|^?[0-9][0-9][0-9]$|^?[0-9][0-9]$|^?[0-9]|[2-9]$)";

QRegExpValidator *kvvlan::newVlanIdValidator(QObject *parent)
{
    return new QRegExpValidator(QRegExp(QString::fromLatin1(kVlanIdPattern), Qt::CaseSensitive), parent);
}

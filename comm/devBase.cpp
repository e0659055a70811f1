#include "devBase.h"

#include <QDebug>

// The device library wrapper is not built yet; the parameters are logged.
int devBase::initMiradNetParam(const QByteArray &json)
{
    qDebug().noquote() << "network parameters:" << QString::fromUtf8(json);
    return 0;
}

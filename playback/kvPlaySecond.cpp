#include "kvPlaySecond.h"

#include "devBase.h"
#include "kvPlaybackCommon.h"
#include "kvVendorDispatch.h"

#include <QString>
#include <QTime>

namespace kvpb {

namespace {

QDateTime fromTimeText(char (&buffer)[kTimeBufferBytes])
{
    buffer[kTimeBufferBytes - 1] = 0;
    return QDateTime::fromString(QString::fromUtf8(buffer), QLatin1String(kDateTimeFormat));
}

} // namespace

QDateTime secondOfPlayTime(quint64 ms)
{
    if (ms == 0)
        return QDateTime();
    // The library's text shows the time's UTC fields; the window reads them
    // as its own clock's, as it reads the text.
    const QDateTime wall = QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::UTC);
    const QTime at = wall.time();
    return QDateTime(wall.date(), QTime(at.hour(), at.minute(), at.second()));
}

QDateTime remotePlaySecond(devBase *dev, void *handle)
{
    if (!dev)
        return QDateTime();
    if (const quint64 ms = dev->getRemotePlayTimeMillisecond(handle))
        return secondOfPlayTime(ms);
    char buffer[kTimeBufferBytes] = {};
    if (dev->getRemotePlayTime(handle, buffer, kTimeBufferBytes) != 0)
        return QDateTime();
    return fromTimeText(buffer);
}

QDateTime localPlaySecond(int vendor, void *handle)
{
    const quint64 ms =
        devBase::isLocalSessionExist(handle) ? qt_get_current_time_millisecond(VendorType(vendor), handle) : 0;
    if (ms != 0)
        return secondOfPlayTime(ms);
    char buffer[kTimeBufferBytes] = {};
    if (devBase::getLocalCurTime(vendor, handle, buffer, kTimeBufferBytes) != 0)
        return QDateTime();
    return fromTimeText(buffer);
}

} // namespace kvpb

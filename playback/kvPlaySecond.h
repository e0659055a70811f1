#pragma once
// The play time a playback window titles: the second of the picture on
// screen. The library's time text rounds to the nearest second, so from the
// middle of a second on it named the next one; the play time in
// milliseconds is cut to its second instead, and the text serves only where
// the library gives no milliseconds.
#include <QDateTime>
#include <QtGlobal>

class devBase;

namespace kvpb {

// The whole second of a play time in milliseconds since the epoch, with the
// date and time fields the library's time text shows; invalid for 0.
QDateTime secondOfPlayTime(quint64 ms);
// The second of the picture a device's playback session shows; invalid
// when the session tells no time.
QDateTime remotePlaySecond(devBase *dev, void *handle);
// The same for a local file session of the vendor.
QDateTime localPlaySecond(int vendor, void *handle);

} // namespace kvpb

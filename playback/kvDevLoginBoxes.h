#pragma once
// The channel check boxes that replace the channel tree of the playback
// pages when the operator is logged in directly to one device.
#include <QList>
#include <QVector>

#include <functional>

class DeviceIteminfo;
class QCheckBox;
class QScrollArea;
class kvChannelData;

namespace kvpb {

// One unchecked box per channel of the device, named after it, two per row,
// in a scroll area; the boxes are appended to `boxes` and a click on one
// calls onClick with it.
QScrollArea *buildChannelBoxes(DeviceIteminfo *device, QVector<QCheckBox *> &boxes,
                               const std::function<void(QCheckBox *)> &onClick);
// The device's channels whose boxes are checked, in box order.
QList<kvChannelData *> checkedBoxChannels(DeviceIteminfo *device, const QVector<QCheckBox *> &boxes);

} // namespace kvpb

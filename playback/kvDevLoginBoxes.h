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
// A box was clicked: with more than `limit` boxes checked it is unchecked
// again and false returned; otherwise the channel at its place gets the
// check state of `role` (2 checked, 0 not) and true is returned (also for a
// box that is not one of `boxes`, which changes nothing).
bool applyBoxCheck(DeviceIteminfo *device, const QVector<QCheckBox *> &boxes, QCheckBox *box, int limit, int role);

} // namespace kvpb

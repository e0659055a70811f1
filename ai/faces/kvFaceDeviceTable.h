#pragma once
// The steps the face forms share around the apply-to-devices table: the
// table's look and header check box, the target devices of the checked rows,
// sending one request to a device and writing the rows' results.
#include <QJsonObject>
#include <QList>
#include <QString>

struct ApplyToDevice;
class DeviceIteminfo;
class FaceOperateObj;
class KvApplyToDeviceModel;
class QCheckBox;
class QTableView;

namespace kvfaces {

// Columns, delegate, model and the tristate header box at (6, 6); the
// model's current device becomes devName.
QCheckBox *setupApplyTable(QTableView *view, KvApplyToDeviceModel *model, const QString &devName);
// Shows a model state in the header box (signals blocked).
void showHeaderState(QCheckBox *box, int state);
// The state a click on the header box asks for: partly checked turns into 2.
int headerClickState(QCheckBox *box);

// The checked rows whose device could do face operations when listed.
QList<ApplyToDevice *> usableRows(KvApplyToDeviceModel *model);
// The devices of those rows, each row's own device (never another device of
// the same name), once each, in ascending id, still configured and online.
QList<DeviceIteminfo *> targetDevices(KvApplyToDeviceModel *model);

FaceOperateObj *faceOperate(DeviceIteminfo *dev);
// Posts over HTTP(S) with time-out and -1; a device logged in over the media
// protocol goes through its face operation object when allowMedia is set.
// True when the request was handed over.
bool sendToDevice(DeviceIteminfo *dev, const QString &path, const QJsonObject &body, int msgType, int timeoutSec,
                  bool allowMedia);

// The rows after a face request to dev: unusable checked rows get
// unsupported, the row of dev gets status (and dev as its device).
void markRequestRows(KvApplyToDeviceModel *model, DeviceIteminfo *dev, const QString &status,
                     const QString &unsupported);
// The rows of dev after its face reply: adding/editing becomes failed or
// saved; with editingOnly only the editing rows change.
void markFaceResult(KvApplyToDeviceModel *model, DeviceIteminfo *dev, int code, bool editingOnly);
// Takes the groups of a group reply into the device's group map.
void mergeGroups(DeviceIteminfo *dev, const QJsonObject &data);

} // namespace kvfaces

#pragma once
// The steps the face forms share around the apply-to-devices table: the
// table's look and header check box, the target devices of the checked rows,
// sending one request to a device and writing the rows' results.
#include "DeviceIteminfo.h"
#include "FaceOperateObj.h"
#include "kvFacesEnv.h"

#include <QJsonObject>
#include <QList>
#include <QString>

struct ApplyToDevice;
class KvApplyToDeviceModel;
class QCheckBox;
class QTableView;

namespace kvfaces {

bool groupCreated(const QJsonObject &data);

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
// Tells that the device refused to make the group and ends the wait.
void reportGroupRefused(DeviceIteminfo *dev);

// The save of the add-face forms: for each target device with a face
// operation object, (re)connects its failure and reply signals to the form,
// then asks for the group by name, made first when missing. True when a
// request was handed over.
template <class Form>
bool saveToDevices(Form *form, const QList<DeviceIteminfo *> &targets,
                   void (FaceOperateObj::*reply)(QJsonObject, DeviceIteminfo *))
{
    bool sent = false;
    for (DeviceIteminfo *dev : targets) {
        FaceOperateObj *face = faceOperate(dev);
        if (!face)
            continue;
        QObject::disconnect(face, &FaceOperateObj::Req_Failed, form, &Form::OnSearchFail);
        QObject::disconnect(face, reply, form, &Form::FaceConfigAddFaceDialogSlot);
        QObject::connect(face, &FaceOperateObj::Req_Failed, form, &Form::OnSearchFail, Qt::UniqueConnection);
        QObject::connect(face, reply, form, &Form::FaceConfigAddFaceDialogSlot, Qt::UniqueConnection);
        const qint64 group = form->IsHaveGroup(dev->m_faceGroups);
        sent = (group < 0 ? form->AddGroupReq(dev) : form->AddFaceInfoReq(dev, group)) || sent;
    }
    return sent;
}

// A group reply of a save: the groups join the device's map; when made, the
// face follows into the group found by name.
template <class Form>
void continueAfterGroup(Form *form, const QJsonObject &data, DeviceIteminfo *dev)
{
    if (!dev)
        return;
    mergeGroups(dev, data);
    if (!groupCreated(data)) {
        reportGroupRefused(dev);
        return;
    }
    // A face that cannot leave leaves the save's wait to its time-out.
    form->AddFaceInfoReq(dev, form->IsHaveGroup(dev->m_faceGroups));
}

} // namespace kvfaces

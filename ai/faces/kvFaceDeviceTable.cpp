#include "kvFaceDeviceTable.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "FaceOperateObj.h"
#include "KvApplyToDeviceModel.h"
#include "httpObj.h"
#include "kvFaceRules.h"
#include "kvFacesEnv.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QTableView>

namespace kvfaces {
namespace {

constexpr int kHeaderHeight = 30;
constexpr int kHeaderBoxPos = 6;
constexpr int kHeaderBoxSize = 20;
constexpr int kMediaProtocol = 2;

} // namespace

QCheckBox *setupApplyTable(QTableView *view, KvApplyToDeviceModel *model, const QString &devName)
{
    view->setFocusPolicy(Qt::NoFocus);
    view->horizontalHeader()->setFixedHeight(kHeaderHeight);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->hide();
    view->setModel(model);
    view->setItemDelegate(new KvApplyToDeviceDelegate(view));
    const int widths[] = {100, 100, 300, 300};
    for (int c = 0; c < 4; ++c)
        view->setColumnWidth(c, widths[c]);
    view->horizontalHeader()->setStretchLastSection(true);
    if (!devName.isEmpty())
        model->m_curDevName = devName;
    auto *box = new QCheckBox(view->horizontalHeader()->viewport());
    box->setTristate(true);
    box->setCheckState(Qt::Unchecked);
    box->setMinimumSize(kHeaderBoxSize, kHeaderBoxSize);
    box->setGeometry(kHeaderBoxPos, kHeaderBoxPos, kHeaderBoxSize, kHeaderBoxSize);
    return box;
}

void showHeaderState(QCheckBox *box, int state)
{
    const bool blocked = box->blockSignals(true);
    box->setCheckState(state == 0 ? Qt::Unchecked : state == 2 ? Qt::Checked : Qt::PartiallyChecked);
    box->blockSignals(blocked);
}

int headerClickState(QCheckBox *box)
{
    if (box->checkState() == Qt::PartiallyChecked) {
        const bool blocked = box->blockSignals(true);
        box->setCheckState(Qt::Checked);
        box->blockSignals(blocked);
        return 2;
    }
    return box->checkState() == Qt::Checked ? 2 : 0;
}

QList<ApplyToDevice *> usableRows(KvApplyToDeviceModel *model)
{
    QList<ApplyToDevice *> out;
    for (ApplyToDevice *row : model->getChkLs())
        if (row->isOnline)
            out << row;
    return out;
}

// A row stands for its own device, not for every device of that name: by
// name, ticking one of two same-named recorders would write faces to, or
// delete them from, the one left unticked.
QList<DeviceIteminfo *> targetDevices(KvApplyToDeviceModel *model)
{
    QList<DeviceIteminfo *> rowsDevices;
    for (ApplyToDevice *row : usableRows(model))
        rowsDevices << row->devInfo;
    QList<DeviceIteminfo *> out;
    for (DeviceIteminfo *dev : env().devices())
        if (dev && dev->m_logined && rowsDevices.contains(dev) && !out.contains(dev))
            out << dev;
    return out;
}

FaceOperateObj *faceOperate(DeviceIteminfo *dev)
{
    return dev ? qobject_cast<FaceOperateObj *>(dev->m_faceOperate) : nullptr;
}

bool sendToDevice(DeviceIteminfo *dev, const QString &path, const QJsonObject &body, int msgType, int timeoutSec,
                  bool allowMedia)
{
    if (!dev)
        return false;
    if (dev->m_realProtocol == kMediaProtocol) {
        FaceOperateObj *face = faceOperate(dev);
        return allowMedia && face && face->OnOperateRsp(body, dev);
    }
    return dev->m_httpObj && dev->m_httpObj->postAPI(path, body, msgType, timeoutSec, -1);
}

void markRequestRows(KvApplyToDeviceModel *model, DeviceIteminfo *dev, const QString &status,
                     const QString &unsupported)
{
    for (ApplyToDevice *row : model->getChkLs()) {
        if (!row->isOnline)
            row->statusText = unsupported;
        else if (row->devInfo == dev)
            row->statusText = status;
    }
    model->refreshStatus();
}

void markFaceResult(KvApplyToDeviceModel *model, DeviceIteminfo *dev, int code, bool editingOnly)
{
    for (ApplyToDevice *row : model->getChkLs()) {
        if (row->devInfo != dev)
            continue;
        if (row->statusText == statusAdding() && !editingOnly)
            row->statusText = code != 0 ? statusAddFailed() : LoadStringFromID(TextSaved);
        else if (row->statusText == statusEditing())
            row->statusText = code != 0 ? statusEditFailed() : LoadStringFromID(TextSaved);
    }
    model->refreshStatus();
}

void mergeGroups(DeviceIteminfo *dev, const QJsonObject &data)
{
    for (const QJsonValue &v : data.value(QStringLiteral("Group")).toArray()) {
        const QJsonObject group = v.toObject();
        dev->m_faceGroups.insert(group.value(QStringLiteral("Id")).toVariant().toLongLong(), group);
    }
}

void reportGroupRefused(DeviceIteminfo *dev)
{
    env().message(dev->m_address + QLatin1Char(' ') + LoadStringFromID(TextGroupCreateFailed), false);
    stopWait();
}

} // namespace kvfaces

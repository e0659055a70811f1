#include "KvFaceConfigDeviceDialog.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "FaceOperateObj.h"
#include "KvApplyToDeviceModel.h"
#include "KvClock.h"
#include "Model_ServiceLocator.h"
#include "kvFaceDeviceTable.h"
#include "kvFaceRules.h"
#include "kvFacesEnv.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
constexpr int kDeleteDialogWidth = 600;
constexpr int kDeleteDialogHeight = 254;
constexpr int kOkMinWidth = 60;
constexpr int kMsPerSecond = 1000;
} // namespace

KvFaceConfigDeviceDialog::KvFaceConfigDeviceDialog(QWidget *parent, DeviceIteminfo *device)
    : Widget_DialogBase(parent), m_pCurDev(device)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("KvFaceConfigDeviceDialog"));
    resize(kDeleteDialogWidth, kDeleteDialogHeight);
    setMinimumWidth(kDeleteDialogWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    m_pViewDev = new QTableView(this);
    layout->addWidget(m_pViewDev);
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->addStretch();
    m_pBtnOk = new QPushButton(this);
    m_pBtnOk->setMinimumWidth(kOkMinWidth);
    row->addWidget(m_pBtnOk);
    layout->addLayout(row);
    kvfaces::env().topWindow(this, true);
    // When the busy indicator closes itself, a device that never answered
    // holds back no later press: its row keeps its in-progress text, which
    // a late reply or the next press's reply replaces.
    m_waitLimit.setSingleShot(true);
    connect(&m_waitLimit, &QTimer::timeout, this, [this] { m_pendingDevs.clear(); });
    init();
    CreateConnect();
}

KvFaceConfigDeviceDialog::~KvFaceConfigDeviceDialog() { kvfaces::env().topWindow(this, false); }

void KvFaceConfigDeviceDialog::init()
{
    m_pBtnOk->setText(LoadStringFromID(715));
    m_pBtnOk->setObjectName(QStringLiteral("tablebtn"));
    m_model = kvfaces::applyModel();
    m_pHeaderChk = kvfaces::setupApplyTable(m_pViewDev, m_model, m_pCurDev ? m_pCurDev->m_name : QString());
    if (m_pCurDev)
        m_model->m_curDevName = m_pCurDev->m_name;
}

void KvFaceConfigDeviceDialog::CreateConnect()
{
    connect(m_pBtnOk, &QPushButton::clicked, this, &KvFaceConfigDeviceDialog::OnBtnOkClick);
    connect(this, &KvFaceConfigDeviceDialog::headerViewStateChange, m_model,
            &KvApplyToDeviceModel::headerViewStateToTable);
    connect(m_pHeaderChk, &QCheckBox::clicked, this, &KvFaceConfigDeviceDialog::headerCheckBoxRsp);
    connect(m_model, &KvApplyToDeviceModel::checkStateToHeaderView, this,
            &KvFaceConfigDeviceDialog::tableItemChangedRsp);
    m_model->init();
}

void KvFaceConfigDeviceDialog::tableItemChangedRsp(int state) { kvfaces::showHeaderState(m_pHeaderChk, state); }

void KvFaceConfigDeviceDialog::headerCheckBoxRsp() { emit headerViewStateChange(kvfaces::headerClickState(m_pHeaderChk)); }

void KvFaceConfigDeviceDialog::getSelDevice(QList<ApplyToDevice *> &out) const { out += kvfaces::usableRows(m_model); }

void KvFaceConfigDeviceDialog::getSelDeviceInfoByTable(QList<DeviceIteminfo *> &out) const
{
    out += kvfaces::targetDevices(m_model);
}

void KvFaceConfigDeviceDialog::OnBtnOkClick()
{
    // No operator meets this: the modal busy window covers the dialog for as
    // long as requests are pending (its limit clears them too). It keeps a
    // press that reaches the slot some other way from deleting twice.
    if (!m_pendingDevs.isEmpty())
        return;
    QList<DeviceIteminfo *> targets;
    getSelDeviceInfoByTable(targets);
    bool sent = false;
    for (DeviceIteminfo *dev : targets) {
        FaceOperateObj *face = kvfaces::faceOperate(dev);
        if (!face)
            continue;
        disconnect(face, &FaceOperateObj::FaceConfigFaceReq, this, &KvFaceConfigDeviceDialog::OnFaceConfigFaceReq);
        connect(face, &FaceOperateObj::FaceConfigFaceReq, this, &KvFaceConfigDeviceDialog::OnFaceConfigFaceReq,
                Qt::UniqueConnection);
        if (kvfaces::sendToDevice(dev, QStringLiteral("/API/AI/Faces/Remove"),
                                  kvfaces::deleteOnDevicesRequest(m_faceList), kvfaces::MsgDeleteOnDevices,
                                  kvfaces::kRequestTimeoutSec, true)) {
            sent = true;
            m_pendingDevs << dev;
        }
        kvfaces::markRequestRows(m_model, dev, LoadStringFromID(kvfaces::TextDeleting),
                                 kvfaces::statusDeleteUnsupported());
    }
    m_pViewDev->viewport()->update();
    if (!sent)
        return;
    m_waitLimit.start(kv::scaledMs(kvfaces::kWaitSec * kMsPerSecond));
    kvfaces::startWait(this, kvfaces::kWaitSec);
}

void KvFaceConfigDeviceDialog::OnFaceConfigFaceReq(QJsonObject reply, QObject *sender)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    if (data.value(QStringLiteral("MsgId")).toString() != kvfaces::deleteOnDevicesMsgId())
        return;
    // A reply without a result code is no proof that anything was deleted.
    OnDeleteFaceFinish(kvfaces::firstResult(data, -1), qobject_cast<DeviceIteminfo *>(sender));
}

void KvFaceConfigDeviceDialog::OnDeleteFaceFinish(int result, DeviceIteminfo *device)
{
    const QString deleting = LoadStringFromID(kvfaces::TextDeleting);
    for (ApplyToDevice *row : m_model->getChkLs())
        if (row->devInfo == device && row->statusText == deleting)
            row->statusText = LoadStringFromID(result == 0 ? kvfaces::TextDeleted : kvfaces::TextDeleteRowFailed);
    m_model->refreshStatus();
    m_pViewDev->viewport()->update();
    m_pendingDevs.removeAll(device);
    if (m_pendingDevs.isEmpty())
        kvfaces::stopWait();
}

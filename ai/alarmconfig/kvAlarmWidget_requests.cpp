// The AI alarm page's requests: one message type per path, the reply chain
// that each reply continues (Range then Get; reads then writes of a copy to
// devices), the busy dialog around every chain and the operator's messages.
#include "kvAlarmWidget.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "httpObj.h"
#include "kvAlarmCopyWidget.h"
#include "kvSetupDeviceList.h"
#include "kvalarmFDmodel.h"

#include <QDebug>
#include <QLabel>
#include <QListWidget>
#include <QSpacerItem>
#include <QStackedWidget>

using namespace kvalarmcfg;

namespace {

constexpr int kReqTextOffline = 1199;
constexpr int kReqTextLoadFailed = 208;
constexpr int kReqTextNoAnswer = 373;
constexpr int kReqTextShown = 1236;
constexpr int kReqTextSaved = 222;
constexpr int kReqTextSaveFailed = 1061;
constexpr int kReqTextCopied = 1431;
constexpr int kReqTextCopyFailed = 1432;
constexpr int kReqTextDevices = 1319;
constexpr int kReqTextCopyDevices = 1442;
constexpr int kReqHttpDefaultProtocol = -1;
constexpr int kReqFirstTargetWrite = 11;

const int kCopyReads[] = {9, 12, 18, 15, 21, 29, 32, 35, 38, kTypeAttendanceRange, kTypeGroupGet};
const int kCopyWrites[] = {11, 14, 17, 20, 23, 31, 34, 37, 40, kTypeAttendanceSet, kTypeGroupSet};

} // namespace

QJsonObject kvAlarmWidget::getJsonObject(int function)
{
    if (function == FaceGroups)
        return groupSetBody(m_bCopying ? m_groupMap : m_pModel->rows());
    if (function == FaceAttendance)
        return attendanceSetBody(m_faValues);
    if (isLinkageFunction(function))
        return linkageSetBody(m_values[size_t(function)]);
    return QJsonObject();
}

void kvAlarmWidget::sendHttpReq(int type)
{
    DeviceIteminfo *dev = currentDevice();
    const bool reachable = dev && dev->m_httpObj && dev->isLoggedIn() && dev->isOnlineDev();
    if (!reachable && m_bCopying) {
        // A copy target that is gone or offline ends the run: no reply would.
        copyDevRes(false);
        return;
    }
    if (!dev || !dev->m_httpObj)
        return;
    if (!reachable) {
        message(kReqTextOffline, false);
        return;
    }
    qDebug() << "sendHttpReq: " << type << "m_curDev:" << dev->m_name;
    if (type < kTypeFirst || type > kTypeLast)
        return;
    QJsonObject body;
    if (type == kTypeGroupSet)
        body = getJsonObject(FaceGroups);
    else if (type == kTypeAttendanceSet)
        body = getJsonObject(FaceAttendance);
    else if (linkageStepOfType(type) == 2)
        body = getJsonObject(linkageFunctionOfType(type));
    else
        body = queryBody(type);
    if (!dev->m_httpObj->postAPI(requestPath(type), body, type, m_httpTimeoutSec, kReqHttpDefaultProtocol)) {
        // Nothing went out, so no answer will end a busy dialog: it ends as
        // an unanswered request does, before any dialog is up.
        HttpRespSlot(type, QJsonObject(), -1);
        return;
    }
    if (m_env.startWait)
        m_env.startWait(this, kWaitSeconds);
}

void kvAlarmWidget::HttpRespSlot(int type, QJsonObject data, int status)
{
    qDebug() << "HttpRespSlot" << type << "-------------" << data;
    if (status != 0 || emptyReply(data)) {
        if (m_bRefresh)
            refreshTimeOut();
        if (m_bSave) {
            m_bSave = false;
            if (m_env.stopWait)
                m_env.stopWait();
            message(kReqTextNoAnswer, false);
        }
        if (m_bCopying)
            copyDevRes(false);
        return;
    }
    if (type < kTypeFirst || type > kTypeLast)
        return;

    auto shown = [this](int page) {
        m_bRefresh = false;
        StackedWidget->setCurrentIndex(page);
        if (m_env.stopWait)
            m_env.stopWait();
        message(kReqTextShown, true);
    };
    auto written = [this](bool ok) {
        if (m_bCopying) {
            if (ok)
                getNextHttp();
            else
                copyDevRes(false);
            return;
        }
        m_bSave = false;
        if (m_env.stopWait)
            m_env.stopWait();
        message(ok ? kReqTextSaved : kReqTextSaveFailed, ok);
    };

    const int function = linkageFunctionOfType(type);
    if (function > 0) {
        switch (linkageStepOfType(type)) {
        case 0:
            readRange(m_range[size_t(function)], data);
            sendHttpReq(type + 1);
            return;
        case 1:
            readValues(m_values[size_t(function)], data);
            if (m_bCopying) {
                getNextHttp();
                return;
            }
            updateSharedInterface(m_funcIndex, QString());
            shown(1);
            return;
        default:
            written(setSucceeded(data));
            return;
        }
    }
    switch (type) {
    case kTypeAttendanceRange:
        readAttendanceRange(m_faRange, data);
        sendHttpReq(kTypeAttendanceGet);
        return;
    case kTypeAttendanceGet:
        readAttendanceValues(m_faValues, data);
        if (m_bCopying) {
            getNextHttp();
            return;
        }
        updateFAInterface();
        shown(2);
        return;
    case kTypeAttendanceSet:
        written(setSucceeded(data));
        return;
    case kTypeGroupGet:
        readGroups(m_groupMap, data);
        if (m_bCopying) {
            getNextHttp();
            return;
        }
        updateInterfacedetection(m_funcIndex);
        shown(0);
        return;
    case kTypeGroupSet:
        written(groupSetSucceeded(data));
        return;
    default:
        return;
    }
}

void kvAlarmWidget::getNextHttp()
{
    if (m_requestQueue.isEmpty())
        return;
    const int type = m_requestQueue.takeFirst();
    if (type == kQueueEnd) {
        copyDevRes(true);
        return;
    }
    if (type == kReqFirstTargetWrite) {
        const quint64 id = m_targetDevs.isEmpty() ? 0 : m_targetDevs.takeFirst();
        detachDevice();
        attachDevice(m_env.device ? m_env.device(id) : nullptr);
    }
    sendHttpReq(type);
}

void kvAlarmWidget::copyDevRes(bool ok)
{
    m_bCopying = false;
    m_requestQueue.clear();
    m_targetDevs.clear();
    if (m_env.stopWait)
        m_env.stopWait();
    detachDevice();
    if (m_hasReturnDev) {
        DeviceIteminfo *back = m_env.device ? m_env.device(m_returnDevId) : nullptr;
        m_hasReturnDev = false;
        m_returnDevId = 0;
        const int row = back ? listRowOfName(back->m_name) : -1;
        if (row >= 0) {
            m_pListGroup->setCurrentRow(row);
            OnSingleClicked(m_pListGroup->item(row));
        } else {
            resetToGroupPage();
        }
    }
    message(ok ? kReqTextCopied : kReqTextCopyFailed, ok);
}

void kvAlarmWidget::refreshTimeOut()
{
    m_bRefresh = false;
    if (m_env.stopWait)
        m_env.stopWait();
    hideWidget();
    message(kReqTextLoadFailed, false);
    if (m_funcIndex >= 1 && m_funcIndex <= 10) {
        m_hintSpacer->changeSize(0, 5, QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_pLaResHint->setText(LoadStringFromID(kReqTextNoAnswer));
        m_pLaResHint->show();
        StackedWidget->setCurrentIndex(1);
    } else if (m_funcIndex == FaceGroups) {
        m_pLaNopermission->setText(LoadStringFromID(kReqTextNoAnswer));
        m_pLaNopermission->show();
        StackedWidget->setCurrentIndex(0);
    }
}

void kvAlarmWidget::copyDevToDevs()
{
    QString source;
    QStringList names;
    if (!kvaisetup::copySourceAndNames(m_pListGroup, source, names))
        return;
    QString from;
    QStringList to;
    {
        auto *content = new kvAlarmCopyWidget;
        content->setItems(names, source, LoadStringFromID(kReqTextDevices));
        Dialog_Base dialog(content, LoadStringFromID(kReqTextCopyDevices), this, true, 0);
        connect(content, &kvAlarmCopyWidget::copyRequest, this,
                [&from, &to](const QString &f, const QStringList &t) {
                    from = f;
                    to = t;
                },
                Qt::UniqueConnection);
        kvwidgets::runDialog(&dialog);
    }
    if (from.isEmpty() || to.isEmpty())
        return;
    m_bCopying = true;
    m_targetDevs.clear();
    const QList<DeviceIteminfo *> devices = m_env.devices ? m_env.devices() : QList<DeviceIteminfo *>();
    for (DeviceIteminfo *dev : devices) {
        if (to.contains(dev->m_name))
            m_targetDevs << dev->deviceId();
        if (dev->m_name == from) {
            if (m_hasCurDev) {
                m_returnDevId = m_curDevId;
                m_hasReturnDev = true;
            }
            attachDevice(dev);
        }
    }
    m_requestQueue.clear();
    for (int t : kCopyReads)
        m_requestQueue << t;
    for (int i = 0; i < m_targetDevs.size(); ++i) {
        for (int t : kCopyWrites)
            m_requestQueue << t;
    }
    m_requestQueue << kQueueEnd;
    getNextHttp();
}

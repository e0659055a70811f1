// Face group pop-ups of the face search page: the compare groups (their faces
// become the compare pictures) and the filter groups (sent with the search),
// fetched of the current device on first use and remembered per device.
#include "KvFaceID.h"

#include "AlarmGrpWidget.h"
#include "DeviceIteminfo.h"
#include "FaceOperateObj.h"
#include "Model_ServiceLocator.h"

#include <QListWidget>
#include <QPushButton>

namespace {

constexpr int kTextNoTabDevice = 621;
constexpr int kTextDeviceHasNoGroups = 1186;
constexpr int kGroupMsgType = 123;
const QString kMsgComparePopupGroups = QStringLiteral("FDGroup_getPic0_VMS");
const QString kMsgFilterPopupGroups = QStringLiteral("FDGroup_getPic1_VMS");

} // namespace

void KvFaceID::OnBtnGroup(bool filter)
{
    if (!m_pCurDev) {
        notice(kTextNoTabDevice);
        return;
    }
    if (!m_pCurDev->m_faceGroups.isEmpty()) {
        showCurGroup(filter);
        return;
    }
    FaceOperateObj *global = Model_ServiceLocator::getFaceOperateObj();
    if (!global)
        return;
    connect(global, &FaceOperateObj::updateFaceAlarmGrpReq, this, &KvFaceID::updateAlarmGrpRes,
            Qt::UniqueConnection);
    // Over the media road the device's own request object takes the reply.
    if (auto *own = qobject_cast<FaceOperateObj *>(m_pCurDev->m_faceOperate); own && own != global)
        connect(own, &FaceOperateObj::updateFaceAlarmGrpReq, this, &KvFaceID::updateAlarmGrpRes,
                Qt::UniqueConnection);
    global->getGroupInfo(m_pCurDev, filter ? kMsgFilterPopupGroups : kMsgComparePopupGroups, kGroupMsgType);
}

void KvFaceID::updateAlarmGrpRes(qulonglong devId, bool filter)
{
    if (m_pCurDev && m_pCurDev->deviceId() == devId)
        showCurGroup(filter);
}

void KvFaceID::showCurGroup(bool filter)
{
    if (!m_pCurDev) {
        notice(kTextNoTabDevice);
        return;
    }
    if (m_pCurDev->m_faceGroups.isEmpty()) {
        notice(kTextDeviceHasNoGroups);
        return;
    }
    AlarmGrpWidget *list = filter ? m_pFilterGrpWidget : m_pPicGrpWidget;
    QPushButton *anchor = filter ? ui->m_btnfiltergrp : ui->m_btnpicgrps;
    const QList<qint64> checked = (filter ? m_filterGrpIdMap : m_picGrpIdMap).value(m_pCurDev);
    list->updateAlarmGrpItem(m_pCurDev->m_faceGroups, !filter, filter, filter, checked);
    list->adjustSize();
    // Its left edge on the button's, its bottom on the button's bottom.
    QPoint at = anchor->mapToGlobal(QPoint(0, anchor->height() - list->height()));
    if (!list->isWindow() && list->parentWidget())
        at = list->parentWidget()->mapFromGlobal(at);
    list->move(at);
    list->show();
    list->raise();
}

void KvFaceID::getGroupId(bool filter)
{
    if (!m_pCurDev)
        return;
    QList<qint64> ids;
    if (!filter) {
        m_pPicGrpWidget->getCheckedItems(ids);
        m_picGrpIdMap.insert(m_pCurDev, ids);
        if (ids.isEmpty())
            return;
        ClearCompareFaceInfo();
        m_session.m_pCompareDev = m_pCurDev;
        Get_AllFaceId_ByGrpId(m_pCurDev, ids);
        return;
    }
    m_pFilterGrpWidget->getCheckedItems(ids);
    const auto stored = m_filterGrpIdMap.constFind(m_pCurDev);
    bool changed = stored == m_filterGrpIdMap.constEnd() || stored->size() != ids.size();
    if (!changed)
        for (qint64 id : *stored)
            changed = changed || !ids.contains(id);
    m_filterGrpIdMap.insert(m_pCurDev, ids);
    if (changed)
        OnSearchBtnClick();
}

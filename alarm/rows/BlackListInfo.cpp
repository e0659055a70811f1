// Block-list captures of the live face and plate lists in the alarm pop-up
// screen: no alarm row, no recording, no alarm-log entry.
#include "BlackListInfo.h"
#include "KvAlarmLinkageEnv.h"
#include "alarm_tablemodel.h"

#include <QVariant>

BlackListInfo *BlackListInfo::fromCapture(const QJsonObject &json)
{
    auto *info = new BlackListInfo;
    info->similarity = json.value(QStringLiteral("Similarity")).toVariant().toFloat();
    info->age = json.value(QStringLiteral("Age")).toInt();
    info->sex = json.value(QStringLiteral("Sex")).toInt();
    info->mouthMask = json.value(QStringLiteral("MouthMask")).toInt();
    info->glassesType = json.value(QStringLiteral("GlassesType")).toInt();
    info->blockListTimeOut = json.value(QStringLiteral("BlockListTimeOut")).toInt();
    info->isBlacklist = json.value(QStringLiteral("isBlacklist")).toBool();
    info->image1 = QByteArray::fromBase64(json.value(QStringLiteral("image1")).toString().toLatin1());
    info->image2 = QByteArray::fromBase64(json.value(QStringLiteral("image2")).toString().toLatin1());
    info->chName = json.value(QStringLiteral("Chname")).toString();
    info->devName = json.value(QStringLiteral("Devname")).toString();
    info->time = json.value(QStringLiteral("Curtime")).toString();
    info->owner = json.value(QStringLiteral("Owner")).toString();
    info->carType = json.value(QStringLiteral("CarType")).toString();
    info->carBrand = json.value(QStringLiteral("CarBrand")).toString();
    info->plateColor = json.value(QStringLiteral("PlateColor")).toString();
    info->snapId = json.value(QStringLiteral("SnapId")).toString();
    info->isFaceBlack = json.value(QStringLiteral("isFaceBlack")).toBool();
    return info;
}

void alarm_tablemodel::addBlackList(kvChannelData *node, const QJsonObject &json)
{
    if (json.isEmpty())
        return;
    BlackListInfo *info = BlackListInfo::fromCapture(json);
    // The live face list always hands the capture's time-out over, so no
    // capture comes without one; should one, it stays for the settings'
    // pop-up time rather than closing the pop-up at once.
    if (!json.contains(QStringLiteral("BlockListTimeOut")))
        info->blockListTimeOut = KvAlarmLinkageEnv::get()->popupSeconds();
    if (!m_popup) {
        delete info;
        return;
    }
    m_popup->addBlacklistItem(node, info, info->blockListTimeOut);
    m_popup->showDialog();
}

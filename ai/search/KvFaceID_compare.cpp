// Compare pictures of the face search page: made from files, device pictures
// or checked hits, uploaded to the tab devices, paged, deleted and cleared;
// the comparison search and the manual compare.
#include "KvFaceID.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "FaceOperateObj.h"
#include "KvAttributesWidget.h"
#include "KvClientSvgPushBtn.h"
#include "KvComparePicWidget.h"
#include "KvDialogRunner.h"
#include "KvEquipmentModel.h"
#include "KvFaceDevBtn.h"
#include "KvFileDialog.h"
#include "KvSearchPicWidget.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "SelDevFacePicDialog.h"
#include "Widget_Menu_OpenPicture.h"
#include "kvTreeModel.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

using namespace kvfacesearch;

namespace {

constexpr int kTextNoFaceChannel = 605;
constexpr int kTextNoFiles = 1709;
constexpr int kTextComparePlaying = 1260;
constexpr int kTextCompareDeviceGone = 989;
constexpr int kMaxFiles = 30;
constexpr int kChoiceFiles = 0;
constexpr int kChoiceDevice = 1;
const QString kSelKey = QStringLiteral("bSelOnUi");
const QString kImageKey = QStringLiteral("Image1");

FaceOperateObj *compareOpsOf(DeviceIteminfo *dev)
{
    return dev ? qobject_cast<FaceOperateObj *>(dev->m_faceOperate) : nullptr;
}

// A compare picture made from a picked device picture or a checked hit.
QJsonObject comparePictureOf(const QJsonObject &source, bool withMd5)
{
    const bool faceImage = !source.contains(QStringLiteral("bFaceImage")) ||
                           source.value(QStringLiteral("bFaceImage")).toBool();
    QJsonObject out{{"Id", -1},
                    {"GrpId", 1},
                    {"Image1", source.value(faceImage ? QStringLiteral("FaceImage") : kImageKey)},
                    {"Feature", source.value(QStringLiteral("Feature"))},
                    {"FtVersion", source.value(QStringLiteral("FtVersion"))},
                    {"UIid", double(KvFaceID::s_nUIid++)}};
    if (withMd5)
        out.insert(QStringLiteral("MD5"), source.value(QStringLiteral("MD5")));
    return out;
}

QJsonArray numbersOf(const QList<int> &values)
{
    QJsonArray out;
    for (int v : values)
        out.append(v);
    return out;
}

} // namespace

void KvFaceID::selPicByLocal(QList<QJsonObject> &out)
{
    KvFileDialog dialog;
    for (const char *suffix : {"jpg", "jpeg", "png"})
        dialog.m_strFilter += QStringLiteral("*.%1 ").arg(QLatin1String(suffix));
    dialog.m_fileMode = QFileDialog::ExistingFiles;
    dialog.m_strDir = Model_ServiceLocator::s_bcurPath;
    dialog.showDialog();
    const QStringList files = dialog.m_fileList;
    if (files.isEmpty() || files.size() > kMaxFiles) {
        Msg()->setMsg(LoadStringFromID(kTextNoFiles), false, 0, false, kNoticeMs, true);
        return;
    }
    Model_ServiceLocator::s_bcurPath = QFileInfo(files.first()).absolutePath();
    for (const QString &file : qAsConst(files))
        out.append(comparePictureFromFile(file, s_nUIid++));
}

void KvFaceID::selPicByDevCapture(QList<QJsonObject> &out, DeviceIteminfo *dev)
{
    QList<QJsonObject> picked;
    if (!SelDevFacePicDialog::pickFacePictures(dev, this, picked))
        return;
    for (const QJsonObject &p : qAsConst(picked))
        out.append(comparePictureOf(p, true));
}

void KvFaceID::OnAddBtnClick()
{
    if (!m_pTreeModel || m_pTreeModel->faceDevList().isEmpty()) {
        notice(kTextNoFaceChannel);
        return;
    }
    QList<DeviceIteminfo *> devs;
    Get_AllDeviceItemInfo(devs, 0);
    auto *options = new AddOptionDialog(nullptr);
    int choice = -1;
    {
        Dialog_Base frame(options, LoadStringFromID(AddOptionDialog::kMsgTitle), this);
        frame.activateWindow();
        frame.raise();
        if (kvwidgets::runDialog(&frame) != ResultAccepted)
            return;
        choice = options->m_nType;
    }
    QList<QJsonObject> made;
    if (choice == kChoiceFiles)
        selPicByLocal(made);
    else if (choice == kChoiceDevice)
        selPicByDevCapture(made, m_pCurDev);
    QMap<kvFaceIdString, QJsonObject> pictures;
    for (const QJsonObject &p : qAsConst(made))
        pictures.insert(m_session.addLocalPicture(), p);
    OnFillComparePicJson(pictures, devs, true, kMsgAddCompare);
}

void KvFaceID::OnFillComparePicJson(const QMap<kvFaceIdString, QJsonObject> &pictures,
                                    const QList<DeviceIteminfo *> &devs, bool showWait, const QString &msgId)
{
    if (pictures.isEmpty())
        return;
    for (auto it = pictures.begin(); it != pictures.end(); ++it)
        m_comparePictures.insert(it.key(), it.value());
    const bool sent = m_session.uploadComparePictures(pictures, devs, msgId, m_pCurDev);
    AdjustPage();
    if (showWait && sent)
        startWait();
}

void KvFaceID::parseFaceObj_Add_ComparePic(const QJsonObject &data, const QString &msgId, DeviceIteminfo *dev)
{
    if (!dev)
        return;
    if (!m_session.takeCompareAnswer(dev, data))
        return;
    compareUploadsAnswered(msgId);
}

void KvFaceID::compareUploadsAnswered(const QString &msgId)
{
    AdjustPage();
    stopWait();
    if (msgId == kMsgAddManualCompare) {
        QStringList keys;
        ui->m_pComparePic->getSelPicByStr(keys, true);
        OnCompareReq(keys);
    }
}

void KvFaceID::AdjustPage()
{
    const ComparePage page = comparePage(m_session.m_comparePicIds.size(), m_compareCurPage);
    m_comparePageCount = pageCount(m_session.m_comparePicIds.size(), kComparePerPage);
    m_compareCurPage = page.page;
    ui->m_pLinePage_2->setText(QString::number(m_compareCurPage));
    ui->m_pLabPage_3->setText(QStringLiteral("/%1").arg(m_comparePageCount));
    updateComparePagerButtons();
    QList<QJsonObject> shown;
    QStringList keys;
    for (int i = page.begin; i < page.end; ++i) {
        const kvFaceIdString key = m_session.m_comparePicIds.at(i);
        const QMap<DeviceIteminfo *, QJsonObject> records = m_session.m_comparePicMap.value(key);
        // A picture no device holds yet is not offered for comparison.
        if (records.isEmpty())
            continue;
        QJsonObject picture = records.first();
        if (!picture.contains(kImageKey) && m_comparePictures.contains(key))
            picture.insert(kImageKey, m_comparePictures.value(key).value(kImageKey));
        shown.append(picture);
        keys.append(key.toString());
    }
    ui->m_pComparePic->AddPicWidget(shown, true, keys);
    setSelAllChkBoxStatus(0);
}

void KvFaceID::OnFacePicPageBtnClick()
{
    QObject *b = sender();
    if (b == ui->m_pBtnFirst_3) {
        m_compareCurPage = 1;
    } else if (b == ui->m_pBtnLast_3) {
        if (m_compareCurPage >= m_comparePageCount)
            return;
        m_compareCurPage = m_comparePageCount;
    } else if (b == ui->m_pBtnPrev_3) {
        if (m_compareCurPage <= 1)
            return;
        --m_compareCurPage;
    } else if (b == ui->m_pBtnNext_3) {
        if (m_compareCurPage >= m_comparePageCount)
            return;
        ++m_compareCurPage;
    }
    ui->m_pLinePage_2->setText(QString::number(m_compareCurPage));
    updateComparePagerButtons();
    getPicReq();
}

void KvFaceID::getPicReq()
{
    // A page below 1 (left in the field unconfirmed) counts as page 1.
    const ComparePage page = comparePage(m_session.m_comparePicIds.size(), ui->m_pLinePage_2->text().toInt());
    m_compareCurPage = page.page;
    ui->m_pLinePage_2->setText(QString::number(page.page));
    const QJsonArray missing = m_session.missingCompareIds(page);
    if (missing.isEmpty()) {
        AdjustPage();
        return;
    }
    DeviceIteminfo *dev = m_session.m_pCompareDev;
    KvEquipmentModel *devices = Model_ServiceLocator::getDevicesModel();
    const bool known = dev && devices && devices->isExitDev(dev) && dev->isOnlineDev();
    if (known && Get_FaceInfo_ByFaceId(dev, missing)) {
        startWait();
        return;
    }
    notice(kTextCompareDeviceGone);
}

bool KvFaceID::IsHaveFace(const QString &md5) const
{
    if (md5.isEmpty())
        return false;
    for (const kvFaceIdString &key : m_session.m_comparePicIds) {
        const QMap<DeviceIteminfo *, QJsonObject> records = m_session.m_comparePicMap.value(key);
        if (!records.isEmpty() && records.first().value(QStringLiteral("MD5")).toString() == md5)
            return true;
    }
    return false;
}

bool KvFaceID::Get_FaceInfo_ByFaceId(DeviceIteminfo *dev, const QJsonArray &ids)
{
    const KvFaceSearchSession::Transport &t = m_session.transport();
    return dev && t.send && t.send(dev, groupFacesByIdRequest(ids), kPathAddedFacesById, false);
}

void KvFaceID::Get_AllFaceId_ByGrpId(DeviceIteminfo *dev, const QList<qint64> &groupIds)
{
    const KvFaceSearchSession::Transport &t = m_session.transport();
    if (dev && t.send && t.send(dev, groupFaceIdsRequest(groupIds), kPathAddedFaceIds, false))
        startWait();
}

void KvFaceID::parseFaceObj_GetAddedFacesId(const QJsonObject &data, DeviceIteminfo *dev)
{
    if (!dev)
        return;
    const QJsonArray first = m_session.registerGroupFaceIds(data);
    // The group's device holds the records the strip shows first.
    m_session.m_pCompareDev = dev;
    if (!Get_FaceInfo_ByFaceId(dev, first)) {
        AdjustPage();
        stopWait();
    }
}

void KvFaceID::parseFaceObj_GetAddedFacesById(const QJsonObject &data, DeviceIteminfo *dev)
{
    if (!dev)
        return;
    const QMap<kvFaceIdString, QJsonObject> records = m_session.takeGroupFaceRecords(dev, data);
    for (auto it = records.begin(); it != records.end(); ++it)
        if (!m_comparePictures.contains(it.key()))
            m_comparePictures.insert(it.key(), it.value());
    QList<DeviceIteminfo *> others;
    for (FaceDevTab *tab : qAsConst(m_devBtnMap))
        if (tab->device != dev && !others.contains(tab->device))
            others.append(tab->device);
    if (others.isEmpty() || records.isEmpty()) {
        AdjustPage();
        stopWait();
        return;
    }
    OnFillComparePicJson(records, others, true, kMsgAddCompare);
}

void KvFaceID::OnDelBtnClick()
{
    QStringList keys;
    ui->m_pComparePic->delSelPicByStr(keys);
    ui->m_pComparePic->SortPic();
    DelFaceByFaceIDStr(keys);
    getPicReq();
    setSelAllChkBoxStatus(0);
}

void KvFaceID::DelFaceByFaceIDStr(const QStringList &keys)
{
    QList<kvFaceIdString> ids;
    for (const QString &k : keys) {
        ids.append(kvFaceIdString::fromString(k));
        m_comparePictures.remove(ids.last());
    }
    m_session.deleteComparePictures(ids);
}

void KvFaceID::setSelAllChkBoxStatus(int)
{
    QList<QJsonObject> all;
    QList<QJsonObject> checked;
    ui->m_pComparePic->getSelPic(all, false);
    ui->m_pComparePic->getSelPic(checked, true);
    const int n = all.size();
    const int k = checked.size();
    if (k == 0) {
        ui->m_pChkAll->setCheckState(Qt::Unchecked);
        ui->m_pBtnDel->setEnabled(false);
    } else {
        ui->m_pChkAll->setCheckState(k == n ? Qt::Checked : Qt::PartiallyChecked);
        ui->m_pBtnDel->setEnabled(true);
    }
    for (FaceDevTab *tab : qAsConst(m_devBtnMap))
        if (FaceOperateObj *ops = compareOpsOf(tab->device))
            ops->switchComparePicSel(checked);
}

void KvFaceID::ClearCompareFaceInfo()
{
    DeviceIteminfo *compareDev = m_session.m_pCompareDev;
    if (compareDev && !deviceHasTab(compareDev))
        connectDevice(compareDev, false);
    m_session.clearComparePictures();
    m_comparePictures.clear();
    ui->m_pComparePic->AddPicWidget({}, true);
    m_comparePageCount = 1;
    m_compareCurPage = 1;
    ui->m_pLinePage_2->setText(QStringLiteral("1"));
    ui->m_pLabPage_3->setText(QStringLiteral("/1"));
    updateComparePagerButtons();
}

void KvFaceID::OnCompareReq(const QStringList &keys)
{
    FaceSearchInputs in;
    if (!prepareFaceSearch(1, in))
        return;
    const QList<DeviceIteminfo *> &devs = in.devs;
    const QDateTime &start = in.start;
    const QDateTime &end = in.end;
    bool sent = false;
    for (DeviceIteminfo *dev : qAsConst(devs)) {
        if (!compareOpsOf(dev))
            continue;
        QJsonArray faces;
        for (const QString &k : keys)
            faces.append(m_session.m_comparePicMap.value(kvFaceIdString::fromString(k)).value(dev));
        QJsonArray groups;
        for (qint64 g : m_filterGrpIdMap.value(dev))
            groups.append(double(g));
        QJsonObject data{{"MsgId", kMsgCompareFaces},
                         {"StartTime", requestTime(start)},
                         {"EndTime", requestTime(end)},
                         {"Chn", numbersOf(checkedChannelsOf(dev, 0))},
                         {"Similarity", ui->m_pSliderSimilarity->value()},
                         {"WithRecord", 1},
                         {"Engine", 0},
                         {"count", keys.size()},
                         {"FaceInfo", faces},
                         {"AlarmGroup", groups}};
        const std::pair<const char *, const QJsonArray *> attributes[] = {
            {"Gender", &in.gender}, {"fAttrAge", &in.age}, {"GlassesType", &in.glasses},
            {"Expression", &in.expression}, {"MouthMask", &in.mask}};
        for (const auto &a : attributes)
            if (!a.second->isEmpty())
                data.insert(QLatin1String(a.first), *a.second);
        sent = m_session.sendSearch(dev, QJsonObject{{"msgType", "AI_searchSnapedFaces"}, {"data", data}}) || sent;
    }
    m_bCompareResult = true;
    if (sent)
        startWait();
}

void KvFaceID::OnMCompareBtnClick()
{
    if (playing()) {
        notice(kTextComparePlaying);
        return;
    }
    m_chkPicIds.clear();
    ui->m_pChkAllEx->setChecked(false);
    QList<QJsonObject> hits;
    ui->m_pSearchPic->getSelPic(hits);
    compareHits(hits);
}

void KvFaceID::compareHits(const QList<QJsonObject> &hits)
{
    if (hits.isEmpty())
        return;
    QList<DeviceIteminfo *> devs;
    for (FaceDevTab *tab : qAsConst(m_devBtnMap))
        if (!devs.contains(tab->device))
            devs.append(tab->device);
    ClearCompareFaceInfo();
    QMap<kvFaceIdString, QJsonObject> pictures;
    for (const QJsonObject &hit : qAsConst(hits))
        pictures.insert(m_session.addLocalPicture(), comparePictureOf(hit, false));
    OnFillComparePicJson(pictures, devs, true, kMsgAddManualCompare);
}

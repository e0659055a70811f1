// The strip's extra-face editing: extra pictures of one library face shown
// as repeat tiles, an add tile that collects new pictures (local files or
// snapped faces) and the add and remove requests with their replies.
#include "kvPicSelwidget.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "FaceOperateObj.h"
#include "KvDialogRunner.h"
#include "KvFileDialog.h"
#include "KvPictureRecords.h"
#include "KvRepeatVisitorsFaceImage.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "Widget_DialogBase.h"
#include "Widget_Menu_OpenPicture.h"
#include "kvWaitingDialog.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QListWidget>
#include <QPixmap>
#include <QToolButton>

namespace kvpicsel_extra {

enum ExtraTexts {
    kTextAddTitle = 607,
    kTextSnapTitle = 610,
    // The snapped-face picker takes several faces: none chosen is the refusal.
    kTextNoneChosen = 4021,
    kTextConfirmTitle = 1268,
    kTextAskDelete = 1269,
    kTextAskAdd = 1270,
    kTextDeleteFailed = 1306,
    kTextDeleted = 1307,
    kTextAdded = 1308,
    kTextAddFailed = 1309,
    kTextFileCount = 1709,
    kTextSomeKnown = 2424,
};

constexpr int kMaxFiles = 30;
constexpr int kTileWidth = 135;
constexpr int kTileHeight = 190;
constexpr int kEntryHeight = 200;
constexpr int kAddEntryHeight = 160;
constexpr int kMessageMs = 3000;
constexpr int kWaitSec = 35;
constexpr int kViewMode = 1;
constexpr int kEditMode = 2;
constexpr int kHttpMsgType = 101;
constexpr int kAlreadyKnown = -12;
constexpr int kAddTileId = -1;

int s_nextWord = 0;

void notice(const QString &text, bool success = false)
{
    Msg()->setMsg(text, success, 0, false, kMessageMs, true);
}

bool confirm(QWidget *parent, int textId, int titleId)
{
    auto *box = new Widget_ConfirmBox(LoadStringFromID(textId));
    Dialog_Base frame(box, LoadStringFromID(titleId), parent);
    return kvwidgets::runDialog(&frame) == ResultConfirmed;
}

QStringList chooseFilesByDialog(QWidget *)
{
    KvFileDialog dialog;
    for (const char *ext : {"jpg", "jpeg", "png"})
        dialog.m_strFilter += QStringLiteral("*.%1 ").arg(QLatin1String(ext));
    dialog.m_fileMode = QFileDialog::ExistingFiles;
    dialog.m_strDir = Model_ServiceLocator::s_bcurPath;
    dialog.showDialog();
    return dialog.m_fileList;
}

void startWaiting(QWidget *over, QPoint centre, int seconds)
{
    if (kvWaitingDialog *wait = Model_ServiceLocator::getWaitingDialog())
        wait->startWaitForDialg(centre, over, seconds);
}

void stopWaiting()
{
    if (kvWaitingDialog *wait = Model_ServiceLocator::getWaitingDialog())
        wait->stopWaitForDialg();
}

kvPicSelwidget::ExtraFaceHooks defaultHooks()
{
    kvPicSelwidget::ExtraFaceHooks h;
    h.chooseFiles = chooseFilesByDialog;
    // No snapped-face picker is installed by default.
    h.pickSnapped = [](QWidget *, DeviceIteminfo *, const QJsonObject &, QList<QJsonObject> &) { return false; };
    h.waitStart = startWaiting;
    h.waitStop = stopWaiting;
    return h;
}

} // namespace kvpicsel_extra

using namespace kvpicsel_extra;

kvPicSelwidget::ExtraFaceHooks &kvPicSelwidget::extraFaceHooks()
{
    static ExtraFaceHooks hooks = defaultHooks();
    return hooks;
}

void kvPicSelwidget::resetExtraFaceHooks()
{
    extraFaceHooks() = defaultHooks();
}

QString kvPicSelwidget::addMsgId() const
{
    return QStringLiteral("RepeatDetail_AddExtraFaces_%1_VMS").arg(m_msgWord);
}

QString kvPicSelwidget::deleteMsgId() const
{
    return QStringLiteral("Repeat_DeleteExtraFaces_%1_VMS").arg(m_msgWord);
}

QList<KvRepeatVisitorsFaceImage *> kvPicSelwidget::repeatTiles() const
{
    QList<KvRepeatVisitorsFaceImage *> out;
    for (int row = 0; row < m_picwidget->count(); ++row) {
        auto *tile = qobject_cast<KvRepeatVisitorsFaceImage *>(m_picwidget->itemWidget(m_picwidget->item(row)));
        if (tile && m_repeatTiles.contains(tile))
            out << tile;
    }
    return out;
}

void kvPicSelwidget::bindDevice(DeviceIteminfo *device)
{
    if (m_device && m_device != device) {
        if (QObject *ops = m_device->m_faceOperate)
            ops->disconnect(this);
    }
    m_device = device;
    if (!m_msgWord)
        m_msgWord = ++s_nextWord;
    auto *ops = device ? qobject_cast<FaceOperateObj *>(device->m_faceOperate) : nullptr;
    if (!ops)
        return;
    connect(ops, &FaceOperateObj::Req_Failed, this, &kvPicSelwidget::On_Req_Failed_Slot, Qt::UniqueConnection);
    connect(ops, &FaceOperateObj::RepeatVisitor_rsp, this, &kvPicSelwidget::RepeatVisitor_rspSlot,
            Qt::UniqueConnection);
}

void kvPicSelwidget::RepeatAddPicWidget(const QList<QJsonObject> &faces, int mode, DeviceIteminfo *device,
                                        KvRepeatVisitorsObj *record)
{
    bindDevice(device);
    if (record)
        m_visitorFace = record->matchedFaceInfo;
    m_btnForward->setEnabled(!faces.isEmpty());
    m_btnBackward->setEnabled(!faces.isEmpty());
    DelAddPic(true);
    for (const QJsonObject &face : faces) {
        const QByteArray bytes = QByteArray::fromBase64(face.value(QLatin1String("Image")).toString().toLatin1());
        auto *tile = new KvRepeatVisitorsFaceImage(bytes, this);
        tile->setFixedSize(kTileWidth, kTileHeight);
        tile->ShowBtn(mode != kViewMode);
        tile->m_picId = face.value(QLatin1String("Id")).toInt();
        tile->m_clickEnabled = false;
        connect(tile, &KvRepeatVisitorsFaceImage::DelPicReq, this, &kvPicSelwidget::OnDelPicReq,
                Qt::UniqueConnection);
        auto *item = new QListWidgetItem(m_picwidget);
        item->setSizeHint(QSize(kTileWidth, kEntryHeight));
        m_picwidget->setItemWidget(item, tile);
        m_repeatTiles.insert(tile, face);
        m_repeatItems.insert(tile, item);
    }
    if (mode != kViewMode)
        AdditionalPic(device);
}

void kvPicSelwidget::FaceConfigAddEtrFace(const QList<QJsonObject> &faces, DeviceIteminfo *device,
                                          const QJsonObject &face)
{
    KvRepeatVisitorsObj record;
    record.matchedFaceInfo = face;
    RepeatAddPicWidget(faces, kEditMode, device, &record);
}

void kvPicSelwidget::AdditionalPic(DeviceIteminfo *device)
{
    if (device != m_device)
        bindDevice(device);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("emap/AddMap"))).save(&buffer, "PNG");
    auto *tile = new KvRepeatVisitorsFaceImage(png, this);
    tile->ShowBtn(false);
    tile->m_picId = kAddTileId;
    tile->m_clickEnabled = true;
    connect(tile, &KvRepeatVisitorsFaceImage::RepeatPicIsClick, this, &kvPicSelwidget::OnPicIsClickReq,
            Qt::UniqueConnection);
    auto *item = new QListWidgetItem(m_picwidget);
    item->setSizeHint(QSize(kTileWidth, kAddEntryHeight));
    m_picwidget->setItemWidget(item, tile);
    m_repeatTiles.insert(tile, QJsonObject());
    m_repeatItems.insert(tile, item);
}

void kvPicSelwidget::DelAddPic(bool all)
{
    const QList<KvRepeatVisitorsFaceImage *> tiles = m_repeatTiles.keys();
    for (KvRepeatVisitorsFaceImage *tile : tiles) {
        if (all || tile->m_picId == kAddTileId)
            removeRepeatTile(tile, false);
    }
}

void kvPicSelwidget::removeRepeatTile(KvRepeatVisitorsFaceImage *tile, bool fromItsSignal)
{
    QListWidgetItem *item = m_repeatItems.take(tile);
    m_repeatTiles.remove(tile);
    if (item) {
        m_picwidget->removeItemWidget(item);
        delete m_picwidget->takeItem(m_picwidget->row(item));
    }
    // A tile that asked for its own removal is still in its signal.
    if (fromItsSignal) {
        tile->hide();
        tile->deleteLater();
    } else {
        delete tile;
    }
}

void kvPicSelwidget::OnPicIsClickReq(int)
{
    auto *option = new AddOptionDialog;
    Dialog_Base frame(option, LoadStringFromID(kTextAddTitle), this);
    frame.activateWindow();
    frame.raise();
    if (kvwidgets::runDialog(&frame) != ResultAccepted)
        return;
    QList<QJsonObject> faces;
    if (option->m_nType == 1) {
        if (!selPicByDevCapture(faces))
            return;
    } else if (option->m_nType == 0) {
        faces = selPicByLocal();
    }
    if (!faces.isEmpty())
        OnAddExtrPicJson(faces);
}

QList<QJsonObject> kvPicSelwidget::selPicByLocal()
{
    const QStringList files = extraFaceHooks().chooseFiles(this);
    QList<QJsonObject> faces;
    if (files.isEmpty() || files.size() > kMaxFiles) {
        notice(LoadStringFromID(kTextFileCount));
        return faces;
    }
    Model_ServiceLocator::s_bcurPath = QFileInfo(files.first()).absolutePath();
    for (const QString &path : files) {
        QFile file(path);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        QJsonObject face{{QStringLiteral("Id"), kAddTileId},
                         {QStringLiteral("FaceId"), m_visitorFace.value(QLatin1String("Id"))}};
        face.insert(QStringLiteral("Image"),
                    bytes.isEmpty() ? QJsonValue() : QJsonValue(QString::fromLatin1(bytes.toBase64())));
        faces << face;
    }
    return faces;
}

bool kvPicSelwidget::selPicByDevCapture(QList<QJsonObject> &out)
{
    FaceOperateObj::s_EngineType = 1;
    QList<QJsonObject> chosen;
    const bool accepted = extraFaceHooks().pickSnapped(this, m_device, m_visitorFace, chosen);
    FaceOperateObj::s_EngineType = 0;
    if (!accepted)
        return false;
    if (chosen.isEmpty()) {
        notice(LoadStringFromID(kTextNoneChosen));
        return false;
    }
    for (const QJsonObject &snap : chosen) {
        const QJsonValue flag = snap.value(QLatin1String("bFaceImage"));
        const bool plain = !flag.isUndefined() && !flag.toBool();
        out << QJsonObject{{QStringLiteral("Id"), kAddTileId},
                           {QStringLiteral("FaceId"), m_visitorFace.value(QLatin1String("Id"))},
                           {QStringLiteral("Image"), snap.value(plain ? QLatin1String("Image1")
                                                                      : QLatin1String("FaceImage"))}};
    }
    return true;
}

bool kvPicSelwidget::sendExtraFaces(const QJsonObject &request, const QString &path)
{
    if (!m_device)
        return false;
    return FaceOperateObj::sendRequest(m_device, request, path, kHttpMsgType);
}

void kvPicSelwidget::OnAddExtrPicJson(const QList<QJsonObject> &faces)
{
    if (faces.isEmpty() || !confirm(this, kTextAskAdd, kTextConfirmTitle))
        return;
    m_addedFaces = faces;
    QJsonArray list;
    for (const QJsonObject &f : faces)
        list.append(f);
    const QJsonObject data{{QStringLiteral("MsgId"), addMsgId()},
                           {QStringLiteral("Count"), int(faces.size())},
                           {QStringLiteral("ExtFaceInfo"), list}};
    sendExtraFaces(QJsonObject{{QStringLiteral("msgType"), QStringLiteral("AI_addExtraFaces")},
                               {QStringLiteral("data"), data}},
                   QStringLiteral("/API/AI/ExtraFaces/Add"));
}

void kvPicSelwidget::OnDelPicReq(KvRepeatVisitorsFaceImage *tile)
{
    if (!m_repeatTiles.contains(tile))
        return;
    m_delFace = m_repeatTiles.value(tile);
    if (!confirm(this, kTextAskDelete, kTextConfirmTitle))
        return;
    removeRepeatTile(tile, true);
    const QJsonObject data{{QStringLiteral("MsgId"), deleteMsgId()},
                           {QStringLiteral("ExtFaceInfo"), QJsonArray{m_delFace}}};
    const bool sent = sendExtraFaces(QJsonObject{{QStringLiteral("msgType"), QStringLiteral("AI_deleteExtraFaces")},
                                                 {QStringLiteral("data"), data}},
                                     QStringLiteral("/API/AI/ExtraFaces/Remove"));
    if (sent)
        extraFaceHooks().waitStart(this, mapToGlobal(pos()) + QPoint(width() / 2, height()), kWaitSec);
}

void kvPicSelwidget::On_Req_Failed_Slot(int)
{
    extraFaceHooks().waitStop();
}

void kvPicSelwidget::RepeatVisitor_rspSlot(QJsonObject reply)
{
    const QJsonObject data = reply.value(QLatin1String("data")).toObject();
    const QString msgId = data.value(QLatin1String("MsgId")).toString();
    if (msgId == deleteMsgId())
        parseRepeatDetailObj_DeleteExtraFaces(data);
    else if (msgId == addMsgId())
        parseRepeatDetailObj_AddExtraFaces(data);
}

void kvPicSelwidget::parseRepeatDetailObj_DeleteExtraFaces(const QJsonObject &data)
{
    const int code = data.value(QLatin1String("Result")).toArray().at(0).toInt();
    if (code != 0) {
        notice(LoadStringFromID(kTextDeleteFailed));
        extraFaceHooks().waitStop();
        return;
    }
    notice(LoadStringFromID(kTextDeleted), true);
    emit DelPicFinish();
}

void kvPicSelwidget::parseRepeatDetailObj_AddExtraFaces(const QJsonObject &data)
{
    const QJsonArray codes = data.value(QLatin1String("Result")).toArray();
    QList<QJsonObject> kept;
    int accepted = 0;
    bool known = false;
    bool failed = false;
    for (int j = 0; j < codes.size(); ++j) {
        const int code = codes.at(j).toInt();
        if (code == 0) {
            if (j < m_addedFaces.size())
                kept << m_addedFaces.at(j);
            ++accepted;
        } else if (code == kAlreadyKnown) {
            known = true;
        } else {
            failed = true;
        }
    }
    if (accepted == 0 || failed) {
        notice(LoadStringFromID(kTextAddFailed));
        m_addedFaces.clear();
        extraFaceHooks().waitStop();
        return;
    }
    m_addedFaces = kept;
    for (KvRepeatVisitorsFaceImage *tile : m_repeatTiles.keys())
        tile->m_clickEnabled = false;
    if (known)
        notice(LoadStringFromID(kTextSomeKnown));
    else
        notice(LoadStringFromID(kTextAdded), true);
    emit AddPicFinish();
}

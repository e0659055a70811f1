// What a live window asks the device about its channel besides video: the
// lens modes of the PTZ panels, recording tags stamped with the device's
// clock, the zero channel's enlarged picture and the player's play reset.
#include "PreviewVideo.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvDate.h"
#include "KvDevParamWrap.h"
#include "KvDialogRunner.h"
#include "KvLocalManualRecordFileInfoTable.h"
#include "KvTagWidget.h"
#include "KvVideoScreen.h"
#include "PreviewVideoFrame.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "VideoControlBarManager.h"
#include "devBase.h"
#include "httpObj.h"
#include "kvDevWrap.h"
#include "kvChannelData.h"
#include "kvTreeEnv.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstring>

namespace ptz_bridge {
constexpr int kTimeoutSec = 20;
constexpr int kTypeDeviceTime = 142;
constexpr int kTypeTag = 139;
constexpr int kTypeZeroGet = 218;
constexpr int kTypeZeroSet = 219;
constexpr int kMsgNotRecording = 2241;
constexpr int kMsgZeroFailed = 2256;
constexpr int kMsgBadDeviceTime = 168;
constexpr int kTagTitle = 1679;
constexpr int kLensModeMessage = 714;
constexpr int kZeroTestKind = 336;
constexpr int kZeroRecordSize = 32;
constexpr int kZeroComposite = 200; // back to the composite picture
constexpr int kZeroNoChannel = 32;  // a sub-picture without a channel
constexpr int kMediaProtocol = 2;
constexpr int kMsgP2pLimit = 907;

// The lens-mode parameter request of an IP camera's channel.
QString lensRequest(quint64 channel)
{
    const QJsonObject request{{QStringLiteral("message"), kLensModeMessage},
                              {QStringLiteral("type"), double(channel)},
                              {QStringLiteral("data"), QString()}};
    return QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Indented));
}

void message(int id)
{
    if (Model_MsgHelper *m = Msg())
        m->setMsg(LoadStringFromID(id), false, 0, false, 3000, true);
}

} // namespace ptz_bridge

// ---- lens modes ----------------------------------------------------------------------------

void PreviewVideo::sendPTZ(const QString &command)
{
    devBase *conn = m_device ? m_device->m_conn : nullptr;
    if (!conn || !m_channel)
        return;
    conn->setParam(ptz_bridge::lensRequest(m_channel->getNO()), command,
                   ptz_bridge::kLensModeMessage, this);
}

void PreviewVideo::setPTZ(VideoControlBarManager *manager, int focusMode, int powerMode, int tdnaf)
{
    devBase *conn = m_device ? m_device->m_conn : nullptr;
    if (!conn || !m_channel)
        return;
    const QJsonObject item{{QStringLiteral("Channel"), double(m_channel->getNO())},
                           {QStringLiteral("FocusMode"), focusMode},
                           {QStringLiteral("PowerMode"), powerMode},
                           {QStringLiteral("TDNAF"), tdnaf}};
    const QJsonObject request{{QStringLiteral("msgType"), QStringLiteral("setAfocusInfo")},
                              {QStringLiteral("data"), QJsonObject{{QStringLiteral("Channel"), QJsonArray{item}}}}};
    const QByteArray json = QJsonDocument(request).toJson(QJsonDocument::Indented);
    async_set_json_param p;
    std::memset(&p, 0, sizeof p);
    p.json = json.constData();
    p.json_length = uint32_t(json.size());
    p.callback = &VideoControlBarManager::PTZSetCallBack;
    p.user = manager;
    conn->startAsyncSetJson(&p);
}

void PreviewVideo::getPTZ(VideoControlBarManager *manager)
{
    devBase *conn = m_device ? m_device->m_conn : nullptr;
    if (!m_channel || !conn)
        return;
    if (m_device->isIPCDevice()) {
        conn->queryParam(ptz_bridge::lensRequest(m_channel->getNO()), ptz_bridge::kLensModeMessage, manager);
        return;
    }
    const QByteArray json =
        QJsonDocument(QJsonObject{{QStringLiteral("msgType"), QStringLiteral("getAfocusInfo")}})
            .toJson(QJsonDocument::Indented);
    async_query_json_param p;
    std::memset(&p, 0, sizeof p);
    p.json = json.constData();
    p.json_length = uint32_t(json.size());
    p.callback = &VideoControlBarManager::PTZQueryCallBack;
    p.user = manager;
    // Listed before the start: the answer may come before the call returns.
    VideoControlBarManager::ptzQueryStarted(manager);
    const int handle = conn->startAsyncQueryJson(&p);
    if (handle == 0) {
        if (!m_ptzQueryHandle)
            VideoControlBarManager::ptzQueryStopped(manager);
        return; // a query that did not start leaves a running one stoppable
    }
    m_ptzQueryHandle = reinterpret_cast<void *>(intptr_t(handle));
    m_ptzQueryManager = manager;
}

void PreviewVideo::stopgetPTZ()
{
    devBase *conn = m_device ? m_device->m_conn : nullptr;
    if (!conn || !m_ptzQueryHandle)
        return;
    conn->stopAsyncJson(m_ptzQueryHandle);
    m_ptzQueryHandle = nullptr;
    VideoControlBarManager::ptzQueryStopped(m_ptzQueryManager.data());
    m_ptzQueryManager.clear();
}

// ---- recording tags ----------------------------------------------------------------------------

void PreviewVideo::AddCustomizedTag()
{
    if (m_device)
        GetCurPreViewTime();
}

void PreviewVideo::GetCurPreViewTime()
{
    if (!m_channel || !m_device)
        return;
    if (m_channel->getRecordStatus() == 0) {
        ptz_bridge::message(ptz_bridge::kMsgNotRecording);
        return;
    }
    connect(m_device, QOverload<int, QJsonObject, int, qlonglong>::of(&DeviceIteminfo::sendGetPreviewTime), this,
            &PreviewVideo::ParsePreviewTimeRes, Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    if (m_device->m_httpObj)
        m_device->m_httpObj->postAPIwithParam(QStringLiteral("/API/SystemConfig/DateTime/Get"),
                                              QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}},
                                              ptz_bridge::kTypeDeviceTime, qlonglong(quintptr(this)),
                                              ptz_bridge::kTimeoutSec, -1);
}

void PreviewVideo::ParsePreviewTimeRes(int, QJsonObject Timeobj, int res, qlonglong param)
{
    if (param != qlonglong(quintptr(this)) || !m_channel || !m_device)
        return;
    const bool answered = res == 0 && Timeobj.value(QStringLiteral("result")).toString() == QLatin1String("success");
    QDateTime deviceTime;
    const bool readable =
        answered && DeviceIteminfo::clockFromAnswer(Timeobj.value(QStringLiteral("data")).toObject(), deviceTime);
    // Every reading of the device clock (the workstation's when the query
    // failed) goes to the channel's pending manual recording.
    takeDeviceClock(readable ? deviceTime : QDateTime::currentDateTime());
    if (!answered)
        return;
    if (!readable) {
        qWarning() << "device time not readable:" << Timeobj.value(QStringLiteral("data")).toObject();
        ptz_bridge::message(ptz_bridge::kMsgBadDeviceTime);
        return;
    }
    const QString board = m_device->getBoardChName(int(m_channel->getNO()));
    auto *content = new KvTagWidget;
    content->SetInitChnNameTime(board, KvDateTime::display(deviceTime, KvDateTime::DisplayDateTimeFormat(0)),
                                QStringLiteral("Tag"));
    Dialog_Base dialog(content, LoadStringFromID(ptz_bridge::kTagTitle), this, true, 0);
    dialog.activateWindow();
    dialog.raise();
    emit SendActivatePreviewSig();
    const int result = kvwidgets::runDialog(&dialog);
    const QString name = content->getTagName();
    if (result != 0 || name.isEmpty() || !m_device->m_httpObj)
        return;
    const QJsonObject data{{QStringLiteral("channel"), QJsonArray{board}},
                           {QStringLiteral("Tag_name"), name},
                           {QStringLiteral("Tag_date"), KvDate::toString(deviceTime.date(), QStringLiteral("MM/dd/yyyy"))},
                           {QStringLiteral("Tag_time"), KvTime::toString(deviceTime.time(), QStringLiteral("hh:mm:ss"))},
                           {QStringLiteral("operate"), 0}};
    m_device->m_httpObj->postAPI(QStringLiteral("/API/Playback/Tag/Set"),
                                 QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")},
                                             {QStringLiteral("data"), data}},
                                 ptz_bridge::kTypeTag, ptz_bridge::kTimeoutSec, -1);
}

void PreviewVideo::takeDeviceClock(const QDateTime &time)
{
    KvLocalManualRecordFileInfoTable *manual = Model_ServiceLocator::getManualRecordFile();
    if (!m_channel || !manual || !manual->setWebportDevtimeToDb(m_channel->getID(), time))
        return;
    // The tree's row keeps the mark for the next start.
    m_channel->setHasRecord(true);
    kvTreeEnv::instance()->dbModChannel(*m_channel);
}

// ---- zero channel ------------------------------------------------------------------------------

void PreviewVideo::processZeroChnPlay(bool enlarge)
{
    m_bZeroEnlarge = enlarge;
    if (!m_device)
        return;
    if (m_device->m_realProtocol == ptz_bridge::kMediaProtocol) {
        _KvRemote_Test_ test;
        test.number = ptz_bridge::kZeroTestKind;
        test.json = QStringLiteral("{}");
        test.receiver = this;
        stopZeroTest();
        if (m_device->m_conn)
            m_zeroTestHandle = m_device->m_conn->remoteTestStart(test);
        if (!m_zeroTestHandle)
            ptz_bridge::message(ptz_bridge::kMsgZeroFailed);
        return;
    }
    connect(m_device, &DeviceIteminfo::SendHttpZeroChnInfo, this, &PreviewVideo::ParseHttpZeroChnRes,
            Qt::UniqueConnection);
    if (m_device->m_httpObj)
        m_device->m_httpObj->postAPI(QStringLiteral("/API/PreviewChannel/ZeroChnState/Get"),
                                     QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}},
                                     ptz_bridge::kTypeZeroGet, ptz_bridge::kTimeoutSec, -1);
}

PreviewVideo::ZeroChnChoice PreviewVideo::zeroChannelChoice(const QJsonObject &data, bool enlarge, int clickedIndex)
{
    ZeroChnChoice c;
    const int split = data.value(QStringLiteral("split_mode")).toInt();
    const int mode = data.value(QStringLiteral("preview_mode")).toInt(0);
    if (split == 1) {
        c.toggleCell = mode == 1;
        return c;
    }
    if (mode == 1 && !enlarge) {
        c.toggleCell = true;
        return c;
    }
    if (mode == 1) {
        c.request = QJsonObject{{QStringLiteral("encode_ch"), 200}, {QStringLiteral("preview_mode"), 0}};
    } else {
        const QJsonArray list = data.value(QStringLiteral("chn_list")).toArray();
        const int ch = clickedIndex >= 0 && clickedIndex < list.size() ? list.at(clickedIndex).toInt() : 1;
        c.request = QJsonObject{{QStringLiteral("encode_ch"), ch}, {QStringLiteral("preview_mode"), 1}};
    }
    c.toggleCell = enlarge || split < 2 || mode != 0;
    return c;
}

QByteArray PreviewVideo::zeroChannelRecordBytes(quint8 channel, quint8 mode)
{
    // int size (host order), byte 1, mode, channel, then zeros up to 32 bytes.
    QByteArray r(ptz_bridge::kZeroRecordSize, '\0');
    const qint32 size = ptz_bridge::kZeroRecordSize;
    std::memcpy(r.data(), &size, sizeof size);
    r[4] = char(1);
    r[5] = char(mode);
    r[6] = char(channel);
    return r;
}

PreviewVideo::ZeroChnRecord PreviewVideo::zeroChannelRecord(const QJsonObject &reply, bool enlarge, int clickedIndex)
{
    ZeroChnRecord c;
    const int split = reply.value(QStringLiteral("SplitMode")).toInt();
    const int mode = reply.value(QStringLiteral("PreviewMode")).toInt();
    if (split == 1) {
        c.toggleCell = mode == 1;
        return c;
    }
    if (mode == 1) {
        if (enlarge)
            c.record = zeroChannelRecordBytes(ptz_bridge::kZeroComposite, 0);
        c.toggleCell = true;
        return c;
    }
    // A split without a sub-picture mapping, or a press outside the list,
    // names no channel: nothing is chosen.
    const QJsonArray list = reply.value(QStringLiteral("ChnList")).toArray();
    if (clickedIndex < 0 || clickedIndex >= list.size())
        return c;
    const int w = list.at(clickedIndex).toInt(ptz_bridge::kZeroNoChannel);
    if (w == ptz_bridge::kZeroNoChannel)
        return c;
    c.record = zeroChannelRecordBytes(quint8(w), 1);
    c.toggleCell = enlarge || split < 2 || mode != 0;
    return c;
}

void PreviewVideo::stopZeroTest()
{
    if (m_zeroTestHandle && m_device && m_device->m_conn)
        m_device->m_conn->remoteTestStop(m_zeroTestHandle);
    m_zeroTestHandle = nullptr;
}

void PreviewVideo::zeroChannelReply(const QByteArray &json)
{
    stopZeroTest();
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isObject() || !m_device)
        return;
    const QJsonObject reply = doc.object();
    const ZeroChnRecord c =
        zeroChannelRecord(reply, m_bZeroEnlarge, QureyCurClickZeroChnNum(reply.value(QStringLiteral("SplitMode")).toInt()));
    if (!c.record.isEmpty() && m_device->m_conn)
        if (kvDevWrap *wrap = kvDevWrap::getDevWrap())
            wrap->postSetSimpleMsgToDev(DeviceIteminfo::getVendor(m_device->getfactoryType()),
                                        m_device->m_conn->m_devHandle, ptz_bridge::kZeroTestKind, 0, c.record, this);
    if (c.toggleCell && m_grid)
        m_grid->maxmizeOrRestoreVideo(true);
}

void PreviewVideo::ParseHttpZeroChnRes(int, QJsonObject obj, int res)
{
    KvDevParamWrap *wrap = m_device ? m_device->m_paramWrap : nullptr;
    if (!wrap || !m_channel || !wrap->isZeroChn(int(m_channel->getNO())) || res != 0 ||
        obj.value(QStringLiteral("result")).toString() != QLatin1String("success"))
        return;
    const QJsonObject data = obj.value(QStringLiteral("data")).toObject();
    const ZeroChnChoice c =
        zeroChannelChoice(data, m_bZeroEnlarge, QureyCurClickZeroChnNum(data.value(QStringLiteral("split_mode")).toInt()));
    if (!c.request.isEmpty() && m_device->m_httpObj)
        m_device->m_httpObj->postAPI(QStringLiteral("/API/PreviewChannel/ZeroChnState/Set"),
                                     QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")},
                                                 {QStringLiteral("data"), c.request}},
                                     ptz_bridge::kTypeZeroSet, ptz_bridge::kTimeoutSec, -1);
    if (c.toggleCell && m_grid)
        m_grid->maxmizeOrRestoreVideo(true);
}

// ---- play reset ---------------------------------------------------------------------------------

void PreviewVideo::recvpreviewmsg(unsigned char msg)
{
    if (msg == 2 && m_session && m_device && m_device->m_conn)
        m_device->m_conn->playreset(m_session, nullptr);
}

// ---- P2P time limit -----------------------------------------------------------------------------

void PreviewVideo::p2pTimeLimitReached()
{
    if (!m_session)
        return; // stopped meanwhile: nothing to say
    if (Model_MsgHelper *m = Msg())
        m->Popinfo(LoadStringFromID(ptz_bridge::kMsgP2pLimit), 0);
    if (m_frame)
        m_frame->stopPreview(true, true);
    else
        stopPreview();
}

// The playback window on workstation recordings: the play request of the
// window's repaired file list, the local session's play modes, seeks that
// map the time line's wall-clock times into the files' own times (a seek
// into a gap goes on at the next file), the title time mapped back, and
// the local session's status events.
#include "DeviceIteminfo.h"
#include "FileSearch.h"
#include "KvAppSettings.h"
#include "KvCustomEvent.h"
#include "KvDate.h"
#include "KvLocalRecordFileInfo.h"
#include "Widget_Playback_TimeCtrl.h"
#include "Widget_Playback_Video.h"
#include "Widget_Video.h"
#include "kvVendorDispatch.h"
#include "devBase.h"
#include "kvChannelData.h"
#include "kvLocalRecordBars.h"
#include "kvPlaySecond.h"
#include "kvPlaybackCommon.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>

namespace kvpbv_local {
constexpr int kOwnVendor = 0;
constexpr int kOtherMakerA = 1;
constexpr int kOtherMakerB = 2;
} // namespace kvpbv_local

void Widget_Playback_Video::setPlayMode(bool remote)
{
    if (remote != m_bRemote)
        stop();
    m_bRemote = remote;
}

int Widget_Playback_Video::localVendor() const
{
    DeviceIteminfo *d = m_channel ? m_channel->getDevice() : nullptr;
    return d ? d->getfactoryType() : kvpbv_local::kOwnVendor;
}

QByteArray Widget_Playback_Video::localPlayRequest() const
{
    QJsonArray list;
    const QList<KvLocalRecordFileInfo> files = shownLocalFiles();
    const QList<bool> playable = localPlayable();
    for (int i = 0; i < files.size(); ++i) {
        if (i < playable.size() && !playable.at(i))
            continue;
        const KvLocalRecordFileInfo &f = files.at(i);
        list.append(QJsonObject{{QStringLiteral("path"), f.path},
                                {QStringLiteral("begin time"), double(FileSearch::changeQDateTimeToQuint64(f.start))},
                                {QStringLiteral("end time"), double(FileSearch::changeQDateTimeToQuint64(f.end))}});
    }
    if (list.isEmpty())
        return QByteArray();
    return kvpb::compact(QJsonObject{{QStringLiteral("file list"), list},
                                     {QStringLiteral("sync play"), m_bSyncPlay},
                                     {QStringLiteral("strategy"), kvpb::playStrategy()}});
}

void *Widget_Playback_Video::startLocalSession()
{
    const QByteArray text = localPlayRequest();
    if (text.isEmpty())
        return nullptr;
    _Stream_Params_ p;
    p.receiver = this;
    p.user = this;
    p.json = text.constData();
    p.window = reinterpret_cast<void *>(m_video->winId());
    p.statusCallback = &devBase::sysCallback;
    // The dragged zoom and cut-out rectangles are drawn into every frame.
    p.drawCallback = reinterpret_cast<void *>(&Widget_Playback_Video::drawCallback);
    kv_error_code error = 0;
    m_localFileIndex = 0;
    return devBase::startLocalPlay(localVendor(), kvevent::LocalPlayStatus, p, error);
}

int Widget_Playback_Video::sessionPlayMode(const QByteArray &text)
{
    if (!m_playHandle)
        return -1;
    if (!m_bRemote)
        return devBase::setLocalPlayMode(localVendor(), m_playHandle, text.constData());
    return m_dev ? m_dev->setPlayMode(m_playHandle, text.constData()) : -1;
}

void Widget_Playback_Video::seekLocal(const QDateTime &target)
{
    const kvlocalbars::Seek s = kvlocalbars::seekTarget(shownLocalFiles(), target);
    QString text = KvDateTime::toString(target, QLatin1String(kvpb::kDateTimeFormat));
    int index = m_localFileIndex;
    if (s.index >= 0) {
        index = s.index;
        text = KvDateTime::toString(s.fileTime, QLatin1String(kvpb::kDateTimeFormat));
    }
    const int vendor = localVendor();
    int moved = -1;
    if (vendor == kvpbv_local::kOwnVendor) {
        const QByteArray json = kvpb::compact(QJsonObject{{QStringLiteral("index"), index}, {QStringLiteral("time"), text}});
        moved = devBase::switchLocalPlayTimev1(kvpbv_local::kOwnVendor, m_playHandle, json.constData());
    } else {
        moved = devBase::switchLocalPlayTime(vendor, m_playHandle, text.toUtf8().constData());
    }
    // A move the player refused leaves it in the file it played: the title
    // time stays mapped through that file's start.
    if (moved == 0)
        m_localFileIndex = index;
}

bool Widget_Playback_Video::localTitleTime(QDateTime &now, QDateTime &fileStart)
{
    now = kvpb::localPlaySecond(localVendor(), m_playHandle);
    if (!now.isValid())
        return false;
    const QList<KvLocalRecordFileInfo> files = shownLocalFiles();
    if (m_localFileIndex >= 0 && m_localFileIndex < files.size()) {
        const KvLocalRecordFileInfo &f = files.at(m_localFileIndex);
        // The file's own time back on the wall clock of the time line.
        if (f.start <= now && now <= f.end && f.saveStartTime.isValid())
            now = kvlocalbars::wallTimeOf(f, now);
        fileStart = f.saveStartTime;
    }
    return now.isValid();
}

void Widget_Playback_Video::onLocalStatus(const QString &status)
{
    if (status == QLatin1String("file play end")) {
        stop();
        emit curWndPlayFileEnd();
    } else if (status == QLatin1String("file play next")) {
        // A channel whose device is not found (no longer among the devices;
        // its workstation files stay and play with the own player) follows
        // the player too: the own player goes on by itself, and an index left on
        // the previous file would read the next file's times against that
        // file's span, so the title and the pointer would show a wrong time
        // for the rest of the play.
        DeviceIteminfo *d = m_channel ? m_channel->getDevice() : nullptr;
        const bool otherMaker = d && (d->m_factoryType == kvpbv_local::kOtherMakerA ||
                                      d->m_factoryType == kvpbv_local::kOtherMakerB);
        if (otherMaker) {
            devBase::nextLocalFilePlay(localVendor(), m_playHandle);
        } else {
            ++m_localFileIndex;
            m_bFileSwitched = true;
        }
    } else if (status == QLatin1String("normal frame") || status == QLatin1String("fisheye frame")) {
        if (m_channel)
            setFisheyeModeRsp(m_channel->getLocalPlayBackFishMode());
    } else if (status == QLatin1String("create decoder failed")) {
        showStatusMessage(kMsgDecoderFailed);
        stop();
        emit curWndPlayFileEnd();
        // The own player keeps its decoders marked short until told.
        if (localVendor() == kvpbv_local::kOwnVendor)
            qt_clear_resources_shortage(VendorType(0));
    } else if (status == QLatin1String("render picture")) {
        if (m_bPlaying && m_playHandle)
            m_video->RenderImageBySdk(true);
    }
}

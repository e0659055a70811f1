// The live window's IP-speaker intercom and voice broadcast.
#include "PreviewVideo.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvIpSpeakerFacade.h"
#include "Model_ServiceLocator.h"
#include "kvChannelData.h"
#include "previewTalkWidget.h"
#include "KvVideoScreen.h"

namespace {
constexpr int kSpeakerProgress = 101;
constexpr int kSpeakerGone = 104;
constexpr int kEndlessPlays = -1; // a broadcast played until it is stopped

// The window's latest request for a spoken text, kept on the window: an
// answer that comes after a newer request or after the talk was closed is
// stale and opens nothing.
const char kSpeechRequest[] = "pendingSpeechRequest";

quint64 newSpeechRequest(QObject *window)
{
    static quint64 last = 0;
    window->setProperty(kSpeechRequest, ++last);
    return last;
}

bool isPendingSpeech(const QObject *window, quint64 request)
{
    return request != 0 && window->property(kSpeechRequest).toULongLong() == request;
}

bool speakerEnds(int status)
{
    switch (status) {
    case 2: case 3: case 4: case 100: case 102: case 103: case kSpeakerGone:
        return true;
    default:
        return false;
    }
}
} // namespace

void PreviewVideo::connectSpeakerStatus(bool on)
{
    IPSpeakerManager *manager = IPSpeakerManager::getIPSpeakerManager();
    if (on)
        connect(manager, &IPSpeakerManager::ipSpeakerStatusSig, this, &PreviewVideo::ipSpeakerTalkStatusSlot,
                Qt::UniqueConnection);
    else
        disconnect(manager, &IPSpeakerManager::ipSpeakerStatusSig, this, &PreviewVideo::ipSpeakerTalkStatusSlot);
}

void PreviewVideo::dropSpokenText()
{
    if (m_broadcastText.isEmpty())
        return;
    // The window's use of the file ends; the file goes when nobody else (a
    // window, the alarm page, a speaker task, the alarm rows) has it.
    textToAudioFileManager::getTextToAudioFile()->removeText(m_broadcastText);
    m_broadcastText.clear();
}

void PreviewVideo::closeSpeakerTalk()
{
    // A text still being spoken for the window opens nothing any more.
    newSpeechRequest(this);
    connectSpeakerStatus(false);
    if (DeviceIteminfo *speaker = IPSpeakerManager::relatedSpeaker(m_channel))
        IPSpeakerManager::getIPSpeakerManager()->stopIntercom(speaker);
    dropSpokenText();
}

void PreviewVideo::speakerTalkEnded(bool panelHide)
{
    talkCounterDown();
    talkStateChanged(panelHide, true);
}

void PreviewVideo::speakerTalkStarted()
{
    ++m_nOpenTalk;
    previewTalkWidget::GetInstance()->ShowWidget(m_grid);
    previewTalkWidget::GetInstance()->setChannel(m_channel);
}

void PreviewVideo::speakerStartRefused(const QString &error)
{
    connectSpeakerStatus(false);
    if (!error.isEmpty())
        localMessage(error, false, 0);
    if (Model_ServiceLocator::kv_nLoginType == 1)
        emit ChNStalkStatusChanged();
}

void PreviewVideo::openIpSpeakerTalk()
{
    if (!m_channel)
        return;
    IPSpeakerManager *manager = IPSpeakerManager::getIPSpeakerManager();
    DeviceIteminfo *speaker = IPSpeakerManager::relatedSpeaker(m_channel);
    if (m_bIntercom) {
        connectSpeakerStatus(false);
        if (speaker)
            manager->stopIntercom(speaker);
        m_bIntercom = false;
        speakerTalkEnded(true);
        return;
    }
    if (!speaker)
        return;
    connectSpeakerStatus(true);
    QString error;
    if (manager->startIntercom(speaker, qint64(m_channel->getID()), error, this)) {
        m_bIntercom = true;
        speakerTalkStarted();
        talkStateChanged(false, true);
        return;
    }
    speakerStartRefused(error);
}

void PreviewVideo::openOrCloseVoiceBroadcast(const BroadcastInfo &info)
{
    if (!m_channel)
        return;
    IPSpeakerManager *manager = IPSpeakerManager::getIPSpeakerManager();
    DeviceIteminfo *speaker = IPSpeakerManager::relatedSpeaker(m_channel);
    if (m_bBroadcast) {
        connectSpeakerStatus(false);
        if (speaker)
            manager->stopPlayAudioFile(speaker);
        dropSpokenText();
        m_bBroadcast = false;
        speakerTalkEnded(true);
        return;
    }
    if (!speaker)
        return;
    connectSpeakerStatus(true);
    const auto start = [this, info](DeviceIteminfo *target, const QString &path) {
        // Again: a talk opened and closed meanwhile took the connection.
        connectSpeakerStatus(true);
        if (path.isEmpty()) {
            connectSpeakerStatus(false);
            localMessage(LoadStringFromID(kMsgNoAudioFile), false, 0);
            return;
        }
        QString error;
        // A broadcast without a count stays without one when it resumes.
        const int plays = info.playCount == kEndlessPlays ? kEndlessPlays : info.playCount - info.playedCount;
        if (IPSpeakerManager::getIPSpeakerManager()->startPlayAudioFile(target, qint64(m_channel->getID()), error, path,
                                                                         plays, this)) {
            if (!info.isAudioFile)
                m_broadcastText = info.content;
            m_bBroadcast = true;
            speakerTalkStarted();
            previewTalkWidget::GetInstance()->setReportProgress(info.playedCount, info.playCount);
            talkStateChanged(false, true);
            return;
        }
        if (!info.isAudioFile)
            textToAudioFileManager::getTextToAudioFile()->removeText(info.content);
        speakerStartRefused(error);
    };
    if (info.isAudioFile) {
        start(speaker, info.content);
        return;
    }
    // The text is spoken into a file while the live view goes on; the
    // broadcast opens when the file is there, if the window still shows the
    // channel with no talk of its own open. A newer request of the window
    // replaces one still being spoken: the operator wants the last text.
    const quint64 request = newSpeechRequest(this);
    kvChannelData *const channel = m_channel;
    textToAudioFileManager::getTextToAudioFile()->textToAudioFile(
        info.content, this, [this, info, channel, request, start](const QString &path) {
            const bool pending = isPendingSpeech(this, request);
            if (pending)
                newSpeechRequest(this);
            DeviceIteminfo *target = m_channel == channel ? IPSpeakerManager::relatedSpeaker(m_channel) : nullptr;
            if (pending && target && !m_bIntercom && !m_bBroadcast) {
                start(target, path);
                return;
            }
            // Stale: this answer's use of the file is given back.
            if (!path.isEmpty())
                textToAudioFileManager::getTextToAudioFile()->removeText(info.content);
            if (!m_bIntercom && !m_bBroadcast)
                connectSpeakerStatus(false);
        });
}

void PreviewVideo::ipSpeakerTalkStatusSlot(QObject *receiver, DeviceIteminfo *ipSpeaker, int status, QString text,
                                           int palyedNum, int)
{
    if (receiver != this)
        return;
    previewTalkWidget *panel = previewTalkWidget::GetInstance();
    const BroadcastInfo &stored = KvVideoscreenVoiceEditWidget::s_BroadcastInfo;
    if (status == kSpeakerProgress) {
        panel->setReportProgress(palyedNum + stored.playedCount, stored.playCount);
        return;
    }
    // Only a window with an intercom or broadcast of its own has one to end.
    if (!speakerEnds(status) || (!m_bIntercom && !m_bBroadcast))
        return;
    connectSpeakerStatus(false);
    IPSpeakerManager::getIPSpeakerManager()->stopIntercom(ipSpeaker);
    dropSpokenText();
    if (status == kSpeakerGone && m_bBroadcast) {
        // Played again from where it stopped once the speaker is back.
        offLineTask task;
        task.channel = m_channel;
        task.speaker = ipSpeaker;
        task.window = this;
        task.info = stored;
        task.info.playedCount = panel->getReportProgress();
        ipspeakerOfflineTaskManager::getOfflineManager()->insertOfflineTask(task);
    }
    m_bIntercom = false;
    m_bBroadcast = false;
    talkCounterDown();
    panel->HideWidget();
    if (!text.isEmpty())
        localMessage(text, false, 0);
    talkStateChanged(false, true);
}

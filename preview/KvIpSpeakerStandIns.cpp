/*
 * Supplies the broadcast edit dialog, the intercom or broadcast menu, and the speaker calls that
 * pass through one replaceable set of functions. The dialog turns its fields into a BroadcastInfo
 * and back, while the calls fall back to false, null, an empty path or no action when their
 * function is unset. Interrupted broadcasts wait in a list; implementOfflineTask hands one of them
 * back to its window, after publishing its details in the shared s_BroadcastInfo.
 */
#include "KvIpSpeakerStandIns.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvPreview.h"
#include "PreviewVideo.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

// One copy for the whole process: a resumed broadcast overwrites what an earlier one left here.
BroadcastInfo KvVideoscreenVoiceEditWidget::s_BroadcastInfo;

namespace {
constexpr int kStrIntercom = 2807;
constexpr int kStrBroadcast = 2805;
constexpr int kStrOk = 312;
constexpr int kStrCancel = 28;
constexpr int kEditMinWidth = 320;
} // namespace

KvVideoscreenVoiceEditWidget::KvVideoscreenVoiceEditWidget(QWidget *parent) : Widget_DialogBase(parent)
{
    setMinimumWidth(kEditMinWidth);
    m_text = new QLineEdit(this);
    m_plays = new QSpinBox(this);
    // The lower bound of 1 means the dialog can never return a broadcast with zero plays.
    m_plays->setRange(1, kMaxPlays);
    m_ok = new QPushButton(LoadStringFromID(kStrOk), this);
    auto *cancel = new QPushButton(LoadStringFromID(kStrCancel), this);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_ok);
    row->addWidget(cancel);
    auto *column = new QVBoxLayout(this);
    column->addWidget(m_text);
    column->addWidget(m_plays);
    column->addLayout(row);
    // The signal carries only the result code and a null second argument; the text and the number
    // of plays are read through getBroadcastMsg. Nothing here checks for an empty text, so a
    // confirmed dialog may still return one.
    connect(m_ok, &QPushButton::clicked, this, [this] { emit doneRequest(ResultConfirmed, nullptr); });
    connect(cancel, &QPushButton::clicked, this, [this] { emit doneRequest(ResultCancelled, nullptr); });
}

void KvVideoscreenVoiceEditWidget::setBroadcastMsg(const BroadcastInfo &info)
{
    m_text->setText(info.text);
    // A total of 0, as in an info that was never filled, shows as 1; a total above kMaxPlays is
    // cut to it by the spin box.
    m_plays->setValue(qMax(1, info.total));
}

BroadcastInfo KvVideoscreenVoiceEditWidget::getBroadcastMsg() const
{
    BroadcastInfo info;
    info.text = m_text->text().trimmed();
    // Decides between playing a file and speaking the text: the entry counts as a file only if it
    // names an existing regular file at this moment. "  hello " is trimmed to "hello" and, with no
    // such file, is returned with file = false; a relative path is looked up from the current
    // directory.
    info.file = !info.text.isEmpty() && QFileInfo(info.text).isFile();
    info.total = m_plays->value();
    // The count restarts at zero, so progress held in an info given to setBroadcastMsg does not
    // come back out.
    info.played = 0;
    return info;
}

// As a Qt::Popup the menu closes on a click outside it. A click on a button only emits the choice,
// true for intercom and false for broadcast; hiding the menu is not done here.
KvVideoScreenIntercomMenu::KvVideoScreenIntercomMenu(QWidget *parent) : QFrame(parent, Qt::Popup)
{
    m_intercom = new QPushButton(LoadStringFromID(kStrIntercom), this);
    m_broadcast = new QPushButton(LoadStringFromID(kStrBroadcast), this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->addWidget(m_intercom);
    column->addWidget(m_broadcast);
    connect(m_intercom, &QPushButton::clicked, this, [this] { emit intercomTypeSig(true); });
    connect(m_broadcast, &QPushButton::clicked, this, [this] { emit intercomTypeSig(false); });
}

namespace {
// Built on first use, so installing a back end does not depend on static initialization order.
KvIpSpeakerBackend &speakerBackend()
{
    static KvIpSpeakerBackend b;
    return b;
}
} // namespace

bool kvSpeakerRelation::isRelationIPSpeaker(kvChannelData *channel) { return getIpcRelationSpeaker(channel) != nullptr; }

DeviceIteminfo *kvSpeakerRelation::getIpcRelationSpeaker(kvChannelData *channel)
{
    const KvIpSpeakerBackend &b = speakerBackend();
    return channel && b.relatedSpeaker ? b.relatedSpeaker(channel) : nullptr;
}

IPSpeakerManager *IPSpeakerManager::getIPSpeakerManager()
{
    static IPSpeakerManager *manager = new IPSpeakerManager;
    return manager;
}

void IPSpeakerManager::setBackend(KvIpSpeakerBackend backend) { speakerBackend() = std::move(backend); }

const KvIpSpeakerBackend &IPSpeakerManager::backend() { return speakerBackend(); }

bool IPSpeakerManager::startIntercom(DeviceIteminfo *speaker, qint64 channel, QString &error, QObject *receiver)
{
    const KvIpSpeakerBackend &b = speakerBackend();
    // The function runs only with a speaker and an installed back end; otherwise the result is
    // false and `error` is left as it was.
    return speaker && b.startIntercom && b.startIntercom(speaker, channel, error, receiver);
}

void IPSpeakerManager::stopIntercom(DeviceIteminfo *speaker)
{
    if (speaker && speakerBackend().stopIntercom)
        speakerBackend().stopIntercom(speaker);
}

bool IPSpeakerManager::startPlayAudioFile(DeviceIteminfo *speaker, qint64 channel, QString &error, const QString &path,
                                          int plays, QObject *receiver)
{
    const KvIpSpeakerBackend &b = speakerBackend();
    return speaker && b.startPlayAudioFile && b.startPlayAudioFile(speaker, channel, error, path, plays, receiver);
}

void IPSpeakerManager::stopPlayAudioFile(DeviceIteminfo *speaker)
{
    if (speaker && speakerBackend().stopPlayAudioFile)
        speakerBackend().stopPlayAudioFile(speaker);
}

textToAudioFileManager *textToAudioFileManager::getTextToAudioFile()
{
    static textToAudioFileManager manager;
    return &manager;
}

QString textToAudioFileManager::textToAudioFile(const QString &text)
{
    return speakerBackend().textToAudioFile ? speakerBackend().textToAudioFile(text) : QString();
}

void textToAudioFileManager::removeText(const QString &text)
{
    if (speakerBackend().removeText)
        speakerBackend().removeText(text);
}

bool kvSpeakerAlarmConfig::existedAudioText(const QString &text)
{
    return speakerBackend().existedAudioText && speakerBackend().existedAudioText(text);
}

ipspeakerOfflineTaskManager *ipspeakerOfflineTaskManager::getOfflineManager()
{
    static ipspeakerOfflineTaskManager manager;
    return &manager;
}

void ipspeakerOfflineTaskManager::insertOfflineTask(const offLineTask &task) { m_tasks.append(task); }

void ipspeakerOfflineTaskManager::implementOfflineTask()
{
    // An open talk leaves the whole list untouched, so the tasks remain for a later call.
    if (PreviewVideo::m_nOpenTalk >= 1 || KvPreview::s_bOpenDevTalk)
        return;
    // The index advances only past tasks that stay. With a closed window, then a logged-out
    // speaker, then a ready task: the first is removed (i stays 0), the second is skipped (i = 1),
    // the third is removed and started, and the second remains.
    for (int i = 0; i < m_tasks.size();) {
        // Copied because the entry is removed before its fields are used.
        const offLineTask t = m_tasks.at(i);
        if (!t.window) {
            m_tasks.removeAt(i);
            continue;
        }
        if (!t.speaker || !t.speaker->isLoggedIn()) {
            ++i;
            continue;
        }
        // openOrCloseVoiceBroadcast may also close, so a window already broadcasting is passed
        // over and its task keeps its place.
        if (t.window->isBroadcastOpen()) {
            ++i;
            continue;
        }
        m_tasks.removeAt(i);
        // The window counts the resumed plays on from what the task had done.
        KvVideoscreenVoiceEditWidget::s_BroadcastInfo = t.info;
        t.window->openOrCloseVoiceBroadcast(t.info);
        // One broadcast at a time: the rest wait for the next run.
        return;
    }
}

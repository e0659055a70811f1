// The pop-up of an alarm and the alarm sound queue.
#include "KvAlarmLinkageEnv.h"
#include "alarm_modelitem.h"
#include "alarm_tablemodel.h"

#include <QDebug>
#include <QTimer>

#include <algorithm>

namespace {
constexpr int kPopupFullScreen = 2;
} // namespace

void alarm_tablemodel::processAlarmPopup(kvChannelData *node, alarm_modelitem *row)
{
    if (!node || !row || !m_popup || !m_popup->hasMainWindow())
        return;
    frlprAlarmPopup(node, row, QJsonObject());
}

void alarm_tablemodel::frlprAlarmPopup(kvChannelData *node, alarm_modelitem *row, const QJsonObject &json)
{
    if (!node || !row || !m_popup)
        return;
    if (KvAlarmLinkageEnv::get()->popupMode() == kPopupFullScreen) {
        if (row->m_type != ALARM_VIDEO_LOSS && row->m_type != ALARM_OFFLINE)
            m_popup->addFullScreenChannel(node);
        return;
    }
    m_popup->addAlarmItem(*row, json);
    // A dialog already showing keeps its channel; the alarm only joins its list.
    if (!m_popup->dialogVisible()) {
        m_popup->showDialog();
        m_popup->setChannelPreview(node);
    }
}

void alarm_tablemodel::OnClosePopupDialog()
{
    if (m_popup)
        m_popup->stopPreview();
}

void alarm_tablemodel::OnAllPopupPreviewStop()
{
    if (m_popup && m_popup->dialogVisible())
        m_popup->hideDialog();
}

void alarm_tablemodel::CloseAlarmScreen()
{
    if (m_popup)
        m_popup->close();
    m_popup = nullptr;
}

void alarm_tablemodel::emitAlarmSound(alarm_modelitem *row, bool begin)
{
    if (!row)
        return;
    KvAlarmLinkageEnv *env = KvAlarmLinkageEnv::get();
    if (begin) {
        if (m_currentSound && m_currentSound->type == row->m_type)
            return;
        for (const SoundEntry *entry : qAsConst(m_soundQueue)) {
            if (entry->type == row->m_type)
                return;
        }
        if (!env->soundEnabled())
            return;
        auto *entry = new SoundEntry;
        if (m_soundPlayer)
            entry->sound = m_soundPlayer->make(env->soundFile(row->m_type));
        entry->type = row->m_type;
        entry->channel = row->m_channel;
        m_soundQueue.append(entry);
        if (!m_currentSound)
            setnextSound();
        return;
    }
    if (m_currentSound && m_currentSound->type == row->m_type && m_currentSound->channel == row->m_channel) {
        // The sound plays to its end; the next one starts beside it.
        if (m_currentSound->sound)
            m_endingSounds.push_back(std::move(m_currentSound->sound));
        delete m_currentSound;
        m_currentSound = nullptr;
        setnextSound();
        return;
    }
    for (int i = 0; i < m_soundQueue.size(); ++i) {
        SoundEntry *entry = m_soundQueue.at(i);
        if (entry->type == row->m_type && entry->channel == row->m_channel) {
            delete m_soundQueue.takeAt(i);
            return;
        }
    }
}

void alarm_tablemodel::setnextSound()
{
    if (m_soundQueue.isEmpty())
        return;
    qDebug() << "alarm sound queue:" << m_soundQueue.size();
    m_currentSound = m_soundQueue.takeFirst();
    if (m_currentSound->sound && KvAlarmLinkageEnv::get()->soundEnabled())
        m_currentSound->sound->play();
    m_soundTimer->start();
}

void alarm_tablemodel::pollSound()
{
    m_endingSounds.erase(std::remove_if(m_endingSounds.begin(), m_endingSounds.end(),
                                        [](const std::unique_ptr<KvAlarmSound> &s) { return s->isFinished(); }),
                         m_endingSounds.end());
    if (!m_currentSound)
        return;
    // An entry without a playable sound counts as finished.
    if (m_currentSound->sound && !m_currentSound->sound->isFinished())
        return;
    delete m_currentSound;
    m_currentSound = nullptr;
    setnextSound();
}

int alarm_tablemodel::currentSoundType() const
{
    return m_currentSound ? m_currentSound->type : -1;
}

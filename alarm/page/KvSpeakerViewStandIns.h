#pragma once
// Stand-ins for the two views of the IP speaker subsystem that the alarm
// configuration page shows on its speaker tab (the speaker's relations to
// cameras, the speaker's alarm audio). They keep the current speaker and
// count what the page asks of them; the speaker subsystem replaces them.
#include <QLabel>

class DeviceIteminfo;

class KvAlarmSpeakerViewStandIn : public QLabel {
public:
    explicit KvAlarmSpeakerViewStandIn(QWidget *parent = nullptr)
        : QLabel(parent)
    {
        setAlignment(Qt::AlignCenter);
    }
    void setCurIpSpeaker(DeviceIteminfo *speaker) { m_speaker = speaker; }
    DeviceIteminfo *curIpSpeaker() const { return m_speaker; }
    void refresh() { ++m_refreshes; }
    void saveChange() { ++m_saves; }
    int refreshes() const { return m_refreshes; }
    int saves() const { return m_saves; }

private:
    DeviceIteminfo *m_speaker = nullptr;
    int m_refreshes = 0;
    int m_saves = 0;
};

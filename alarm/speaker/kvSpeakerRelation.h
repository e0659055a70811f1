#pragma once
// Which camera channels belong to which IP speaker, for the whole run: a
// class-wide map from the speaker's device object to its channel objects,
// loaded from TSpeakerChannel at start and written back on every change.
#include "KvStartupServices.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class DeviceIteminfo;
class kvChannelData;

class kvSpeakerRelation : public QObject, public KvStartupSelfLoad {
    Q_OBJECT
public:
    explicit kvSpeakerRelation(QObject *parent = nullptr);

    // The registry's load after the devices are known (event 1030).
    void load() override { getSqlSpeakerRelationData(); }
    void getSqlSpeakerRelationData();

    static bool isRelationIPSpeaker(kvChannelData *channel);
    // The first speaker in key order whose list holds the channel; null when none.
    static DeviceIteminfo *getIpcRelationSpeaker(kvChannelData *channel);
    static QList<kvChannelData *> getRelationChannel(DeviceIteminfo *speaker);
    // Makes channels the speaker's relation. Channels in intercom or broadcast
    // with the speaker stay related: false with message 2873 naming them. A
    // failed write changes nothing: false with message 17.
    static bool setRelationChannel(DeviceIteminfo *speaker, QList<kvChannelData *> channels, QString &message);
    // Memory only.
    static int deleteIpSpeaker(DeviceIteminfo *speaker);
    static void deleteChannel(QList<kvChannelData *> channels);

    static QMap<DeviceIteminfo *, QList<kvChannelData *>> s_RelationMap;

protected:
    void customEvent(QEvent *event) override;

private:
    void deviceDeleted(quint64 id);

    QMap<qint64, QList<qint64>> m_loaded;
};

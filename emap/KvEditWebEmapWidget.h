#pragma once
// An online map in the browser engine, kept in step with the objects of one
// map. Edit mode takes drops from the e-map trees and lets markers be dragged,
// edited and deleted; view mode shows alarms and asks its owner for a
// channel's video on a double click.
// The browser view has its own off-the-record profile (KvMapView).
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include "KvEMapsModel.h"
#include "KvEmapCanvasParts.h"
#include "MapChannel.h"

class kvChannelData;
class kvTreeModel;

class KvEditWebEmapWidget : public KvMapView
{
    Q_OBJECT
public:
    static constexpr int kNothingSelectedText = 1074;
    static constexpr int kLinkExistsText = 2334;
    static constexpr int kModifyHotSpotTitle = 1076;
    static constexpr int kModifyHotRegionTitle = 1077;
    static constexpr int kDeleteHotSpotText = 1078;
    static constexpr int kDeleteHotRegionText = 1079;
    static constexpr int kDeleteTitle = 45;
    static constexpr int kMessageMs = 3000;
    // Alarm kinds of the page beside the alarm types: end an animation, and
    // bounce and centre without a label.
    static constexpr int kStopAlarm = -1;
    static constexpr int kFocusAlarm = -2;

    static QString pageUrl(int mapKind);

    KvEditWebEmapWidget(int mapKind, QWidget *parent, bool editable);
    ~KvEditWebEmapWidget() override;

    // The models the view works on (the registry's by default).
    void setModels(KvEMapsModel *maps, kvTreeModel *channels);

    void setCurrentEmap(KvEmap *map);
    // Forgets the map, so that the next setCurrentEmap loads the page again.
    void resetCurrentEmap();
    void commitWebModifyData();
    void updateEmapObjectsView(KvEmapObject *object, KvEMapsModel::UPDATEOBJ kind);
    void setAllEmapObjVisible();
    void setHotSpotFocus(quint64 channelId);
    void removeEmapObj(KvEmapObject *object);

    // The marker record the page gets for an object.
    QJsonObject markerRecord(const KvEmapObject *object) const;
    bool markerVisible(const KvEmapObject *object) const;

    KvEmap *currentMap() const { return m_map; }
    KvEmapObject *currentObject() const { return m_current; }
    QList<KvEmapObject *> objects() const { return m_objects; }
    bool editable() const { return m_editable; }
    int mapKind() const { return m_kind; }

    bool showStandardHotSpots = true;
    bool showBallHotSpots = true;

public slots:
    void AlarmAnimation(const KvEmapAlarm &alarm, quint64 channelId);
    void processClearAllAlarmReq();
    void ProcessEmapObjectPress(const QString &id);
    void ProcessEmapObjectDBPress(const QString &id);
    void removeMarker(const QString &name, const QString &id);
    void modifyMarker(const QString &id);
    void onMarkerDragEnd(double lng, double lat, quint64 id);
    void InitWebEmap();
    void changeEmapInfo(const QVariant &record);

signals:
    void pressEmaoObjectReq(quint8 type, quint64 id);
    void hotSpotDbClicked(kvChannelData *channel);
    // The page answered a drop: the new object is stored (or refused).
    void dropFinished(bool stored);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // Where a drag comes from: a widget of this process, or null.
    virtual QObject *dropSource(const QDropEvent *event) const;

private:
    KvEMapsModel *maps() const;
    kvTreeModel *channels() const;
    KvEmapObject *objectForId(const QString &id) const;
    KvEmapObject *objectForId(quint64 id) const;
    // The current object, or the one with this id.
    KvEmapObject *targetObject(const QString &id) const;
    void runScript(const QString &script);
    void saveMap();
    void onModelChange(KvEmap *map, KvEmapObject *object, KvEMapsModel::UPDATEOBJ kind);
    void announce(KvEmapObject *object, KvEMapsModel::UPDATEOBJ kind);
    void storeDropped(KvEmapObject *object, bool isChannel, const QVariant &position);
    void message(int id, const QString &arg = QString()) const;

    int m_kind;
    bool m_editable;
    bool m_savePending = true;
    bool m_pageLoaded = false;
    bool m_announcing = false;
    QPointer<KvEmap> m_map;
    KvEmapObject *m_current = nullptr;
    QList<KvEmapObject *> m_objects;
    QString m_focusedId; // marker that setHotSpotFocus made bounce
    QPointer<KvEMapsModel> m_maps;
    kvTreeModel *m_channels = nullptr;
};

#include "KvEditWebEmapWidget.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvAppSettingItem.h"
#include "KvDialogRunner.h"
#include "KvEmapDrop.h"
#include "KvEmapObjectDialog.h"
#include "KvEmapTreeView.h"
#include "MapChannel.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "Widget_DialogBase.h"
#include "kvChannelData.h"
#include "kvTreeModel.h"

#include <QDebug>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPointer>
#include <QSettings>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <memory>

namespace {
const char kLanguageSetting[] = "function-customize/LanguageCurrent";
const uint kDefaultLanguage = 1;

QString idText(quint64 id) { return QString::number(id); }

bool number(const QVariantMap &m, const char *key, double *out)
{
    const QVariant v = m.value(QLatin1String(key));
    if (!v.isValid() || v.isNull())
        return false;
    bool ok = false;
    *out = v.toDouble(&ok);
    return ok;
}
} // namespace

QString KvEditWebEmapWidget::pageUrl(int mapKind)
{
    return mapKind == KvEmap::OnlineMapFirst ? QStringLiteral("qrc:/png/res/darkgreen/onlineMap/google.html")
                                             : QStringLiteral("qrc:/png/res/darkgreen/onlineMap/baidu.html");
}

KvEditWebEmapWidget::KvEditWebEmapWidget(int mapKind, QWidget *parent, bool editable)
    : KvMapView(parent), m_kind(mapKind), m_editable(editable)
{
    setAcceptDrops(true);
    MapChannel *channel = bridge();
    connect(channel, &MapChannel::ProcessEmapObjectPressRecv, this, &KvEditWebEmapWidget::ProcessEmapObjectPress);
    connect(channel, &MapChannel::ProcessEmapObjectDBPressRecv, this,
            &KvEditWebEmapWidget::ProcessEmapObjectDBPress);
    connect(channel, &MapChannel::removeMarkerRecv, this, &KvEditWebEmapWidget::removeMarker);
    connect(channel, &MapChannel::modifyMarkerRecv, this, &KvEditWebEmapWidget::modifyMarker);
    connect(channel, &MapChannel::onMarkerDragEndRecv, this, &KvEditWebEmapWidget::onMarkerDragEnd);
    connect(channel, &MapChannel::LoadEmapRecv, this, &KvEditWebEmapWidget::InitWebEmap);
    connect(channel, &MapChannel::ChangeEmapCenterAndScaleRecv, this, &KvEditWebEmapWidget::changeEmapInfo);
    setModels(nullptr, nullptr);
}

KvEditWebEmapWidget::~KvEditWebEmapWidget()
{
    if (m_editable && m_savePending)
        saveMap();
}

void KvEditWebEmapWidget::setModels(KvEMapsModel *mapsModel, kvTreeModel *channelModel)
{
    if (m_maps)
        disconnect(m_maps, nullptr, this, nullptr);
    m_maps = mapsModel ? mapsModel : Model_ServiceLocator::getEmapmodel();
    m_channels = channelModel;
    if (m_maps)
        connect(m_maps, &KvEMapsModel::updateEmapobjSig, this, &KvEditWebEmapWidget::onModelChange);
}

KvEMapsModel *KvEditWebEmapWidget::maps() const { return m_maps; }

kvTreeModel *KvEditWebEmapWidget::channels() const
{
    return m_channels ? m_channels : Model_ServiceLocator::getGroupModel();
}

void KvEditWebEmapWidget::message(int id, const QString &arg) const
{
    QString text = LoadStringFromID(id);
    if (!arg.isNull())
        text = text.arg(arg);
    if (Model_MsgHelper *msg = Msg())
        msg->setMsg(text, kMessageMs);
}

void KvEditWebEmapWidget::runScript(const QString &script) { mapPage()->runJavaScript(script); }

// ---- records --------------------------------------------------------------------------

bool KvEditWebEmapWidget::markerVisible(const KvEmapObject *o) const
{
    return o->Type == KvEmapObject::LinkSpot || (showStandardHotSpots && o->picType == 0)
           || (showBallHotSpots && o->picType != 0);
}

QJsonObject KvEditWebEmapWidget::markerRecord(const KvEmapObject *o) const
{
    QSettings *s = KvAppSettingItemBase::settings();
    const uint language = s ? s->value(QLatin1String(kLanguageSetting), kDefaultLanguage).toUInt() : kDefaultLanguage;
    QJsonObject r;
    r.insert(QStringLiteral("ID"), idText(o->ID));
    r.insert(QStringLiteral("CoordinateX"), o->CoordinateX);
    r.insert(QStringLiteral("CoordinateY"), o->CoordinateY);
    r.insert(QStringLiteral("Type"), int(o->Type));
    r.insert(QStringLiteral("EmapID"), idText(o->EmapID));
    r.insert(QStringLiteral("ChannelID"), idText(o->ChannelID));
    r.insert(QStringLiteral("LinkMapID"), idText(o->LinkMapID));
    r.insert(QStringLiteral("Name"), o->Name);
    r.insert(QStringLiteral("picType"), int(o->picType));
    r.insert(QStringLiteral("colorName"), o->colorName.toLower());
    r.insert(QStringLiteral("bgColor"), o->bgColor.toLower());
    r.insert(QStringLiteral("Language"), qint64(language));
    r.insert(QStringLiteral("Editable"), m_editable);
    r.insert(QStringLiteral("Visible"), markerVisible(o));
    return r;
}

KvEmapObject *KvEditWebEmapWidget::objectForId(quint64 id) const
{
    for (KvEmapObject *o : m_objects)
        if (o->ID == id)
            return o;
    return nullptr;
}

KvEmapObject *KvEditWebEmapWidget::objectForId(const QString &id) const
{
    bool ok = false;
    const quint64 value = id.toULongLong(&ok);
    return ok ? objectForId(value) : nullptr;
}

KvEmapObject *KvEditWebEmapWidget::targetObject(const QString &id) const
{
    return m_current ? m_current : objectForId(id);
}

// ---- the map ----------------------------------------------------------------------------

void KvEditWebEmapWidget::saveMap()
{
    if (m_map && maps())
        maps()->modifyEmap(m_map);
}

void KvEditWebEmapWidget::setCurrentEmap(KvEmap *map)
{
    if (!map || map == m_map)
        return;
    if (m_map && m_pageLoaded) {
        saveMap();
        m_map = map;
        m_current = nullptr;
        InitWebEmap();
        return;
    }
    m_map = map;
    m_current = nullptr;
    m_pageLoaded = true;
    mapPage()->load(QUrl(pageUrl(m_kind)));
}

void KvEditWebEmapWidget::resetCurrentEmap()
{
    m_map = nullptr;
    m_current = nullptr;
    m_objects.clear();
    m_pageLoaded = false;
}

void KvEditWebEmapWidget::commitWebModifyData()
{
    if (!m_savePending)
        return;
    saveMap();
    m_savePending = false;
}

void KvEditWebEmapWidget::InitWebEmap()
{
    if (!m_map)
        return;
    m_objects.clear();
    m_current = nullptr;
    bridge()->removeAllMarker();
    runScript(QStringLiteral("SetCenterAndScale(%1)")
                  .arg(QStringLiteral("{x:%1, y:%2, scale:%3}")
                           .arg(m_map->CoordinateX)
                           .arg(m_map->CoordinateY)
                           .arg(m_map->zoomRate)));
    if (!maps())
        return;
    for (KvEmapObject *o : maps()->getEmapObjectByEmapID(m_map->getID())) {
        m_objects.append(o);
        bridge()->markerDrop(markerRecord(o));
    }
}

void KvEditWebEmapWidget::changeEmapInfo(const QVariant &record)
{
    if (!m_map)
        return;
    const QVariantMap m = record.toMap();
    double x = 0;
    double y = 0;
    double scale = 0;
    if (!number(m, "x", &x) || !number(m, "y", &y) || !number(m, "scale", &scale))
        return;
    m_map->setCenterZoom(x, y, scale);
    qDebug() << "changeEmapInfo" << x << y << scale;
}

// ---- page events ------------------------------------------------------------------------

void KvEditWebEmapWidget::ProcessEmapObjectPress(const QString &id)
{
    KvEmapObject *o = objectForId(id);
    if (!o)
        return;
    m_current = o;
    if (o->Type != KvEmapObject::LinkSpot)
        emit pressEmaoObjectReq(o->Type, o->ChannelID);
}

void KvEditWebEmapWidget::ProcessEmapObjectDBPress(const QString &id)
{
    KvEmapObject *o = objectForId(id);
    if (!o)
        return;
    m_current = o;
    if (o->Type == KvEmapObject::LinkSpot) {
        emit pressEmaoObjectReq(KvEmapObject::LinkSpot, o->LinkMapID);
        return;
    }
    if (m_editable)
        return;
    kvTreeModel *t = channels();
    emit hotSpotDbClicked(t ? t->getChForID(o->ChannelID, kvTreeModel::EveryChannel) : nullptr);
}

void KvEditWebEmapWidget::modifyMarker(const QString &id)
{
    KvEmapObject *o = targetObject(id);
    if (!o || !maps())
        return;
    auto *content = new Widget_emap_modify_object(o);
    const int title = o->Type == KvEmapObject::LinkSpot ? kModifyHotRegionTitle
                      : o->Type == KvEmapObject::HotSpot ? kModifyHotSpotTitle
                                                         : -1;
    Dialog_Base dialog(content, title < 0 ? QString() : LoadStringFromID(title), this);
    const QPointer<KvEmapObject> guard(o);
    const int result = kvwidgets::runDialog(&dialog);
    // While the dialog ran, a device that logged in with fewer channels may
    // have taken the marker off the map (and its object gone with it).
    if (result == ResultCancelled || !guard || !m_objects.contains(o))
        return;
    KvEmapObject copy(*o);
    copy.Name = content->getObjectName();
    copy.colorName = content->getColorName();
    copy.bgColor = content->getBackGroundName();
    copy.picType = quint8(content->getPicType());
    copy.ipcAngle = content->getIPCAngle();
    if (!maps()->modifyemapObject(&copy))
        return;
    *o = copy;
    announce(o, KvEMapsModel::OBJ_MODIFY);
    bridge()->modifyMarkerClicked(markerRecord(o));
}

void KvEditWebEmapWidget::removeMarker(const QString &name, const QString &id)
{
    KvEmapObject *o = targetObject(id);
    if (!o)
        return;
    const int question = o->Type == KvEmapObject::LinkSpot ? kDeleteHotRegionText
                         : o->Type == KvEmapObject::HotSpot ? kDeleteHotSpotText
                                                            : -1;
    const QString text = question < 0 ? QString() : LoadStringFromID(question) + QStringLiteral("[%1]").arg(name);
    auto *box = new Widget_ConfirmBox(text, this);
    Dialog_Base dialog(box, LoadStringFromID(kDeleteTitle), this);
    const QPointer<KvEmapObject> guard(o);
    const int result = kvwidgets::runDialog(&dialog);
    // The marker may have left the map while the question was open.
    if (result != 0 || !guard || !m_objects.contains(o))
        return;
    removeEmapObj(o);
}

void KvEditWebEmapWidget::removeEmapObj(KvEmapObject *object)
{
    if (!m_map || !object || object->EmapID != m_map->getID() || !maps())
        return;
    if (!maps()->removeemapObject(object))
        return;
    if (object->Type == KvEmapObject::HotSpot) {
        kvTreeModel *t = channels();
        if (kvChannelData *ch = t ? t->getChForID(object->ChannelID, kvTreeModel::EveryChannel) : nullptr) {
            ch->setOnMap(false);
            t->updateChannelhotSpot(ch);
        }
    }
    m_objects.removeOne(object);
    bridge()->removeMarkerClicked(idText(object->ID));
    if (m_current == object)
        m_current = nullptr;
    announce(object, KvEMapsModel::OBJ_DELETE);
    // Other views drop their pointers when the change is announced.
    object->deleteLater();
}

void KvEditWebEmapWidget::onMarkerDragEnd(double lng, double lat, quint64 id)
{
    KvEmapObject *o = m_current ? m_current : objectForId(id);
    if (!o || !maps())
        return;
    KvEmapObject copy(*o);
    copy.CoordinateX = lng;
    copy.CoordinateY = lat;
    if (!maps()->modifyemapObject(&copy))
        return;
    o->CoordinateX = lng;
    o->CoordinateY = lat;
    announce(o, KvEMapsModel::OBJ_MODIFY);
}

// ---- changes made elsewhere -------------------------------------------------------------

void KvEditWebEmapWidget::announce(KvEmapObject *object, KvEMapsModel::UPDATEOBJ kind)
{
    m_announcing = true;
    maps()->changeemapObject(m_map, object, kind);
    m_announcing = false;
}

void KvEditWebEmapWidget::onModelChange(KvEmap *map, KvEmapObject *object, KvEMapsModel::UPDATEOBJ kind)
{
    if (m_announcing || !m_map || map != m_map)
        return;
    updateEmapObjectsView(object, kind);
}

void KvEditWebEmapWidget::updateEmapObjectsView(KvEmapObject *object, KvEMapsModel::UPDATEOBJ kind)
{
    if (!m_map || !object)
        return;
    switch (kind) {
    case KvEMapsModel::OBJ_DELETE:
        if (object->EmapID != m_map->getID())
            return;
        m_objects.removeOne(object);
        if (m_current == object)
            m_current = nullptr;
        bridge()->removeMarkerClicked(idText(object->ID));
        break;
    case KvEMapsModel::OBJ_MODIFY:
        if (KvEmapObject *listed = objectForId(object->ID)) {
            bridge()->removeMarkerClicked(idText(object->ID));
            bridge()->markerDrop(markerRecord(object));
            if (listed != object)
                *listed = *object;
        }
        break;
    case KvEMapsModel::OBJ_ADD:
        if (objectForId(object->ID))
            return;
        bridge()->markerDrop(markerRecord(object));
        m_objects.append(object);
        break;
    }
}

void KvEditWebEmapWidget::setAllEmapObjVisible()
{
    if (!m_map)
        return;
    for (const KvEmapObject *o : qAsConst(m_objects))
        bridge()->setMarkerVisible(idText(o->ID), markerVisible(o));
}

// ---- alarms -----------------------------------------------------------------------------

void KvEditWebEmapWidget::AlarmAnimation(const KvEmapAlarm &alarm, quint64 channelId)
{
    if (!m_map)
        return;
    for (const KvEmapObject *o : qAsConst(m_objects)) {
        if (o->Type == KvEmapObject::HotSpot && o->ChannelID == channelId) {
            bridge()->sendAlarm(alarm.active ? alarm.type : kStopAlarm, idText(o->ID));
            return;
        }
    }
}

void KvEditWebEmapWidget::processClearAllAlarmReq()
{
    if (m_map)
        bridge()->clearAllAlarm();
}

void KvEditWebEmapWidget::setHotSpotFocus(quint64 channelId)
{
    if (!m_map)
        return;
    if (!m_focusedId.isEmpty())
        bridge()->sendAlarm(kStopAlarm, m_focusedId);
    m_focusedId.clear();
    for (const KvEmapObject *o : qAsConst(m_objects)) {
        if (o->Type == KvEmapObject::HotSpot && o->ChannelID == channelId) {
            m_focusedId = idText(o->ID);
            bridge()->sendAlarm(kFocusAlarm, m_focusedId);
            return;
        }
    }
}

// ---- drag and drop ----------------------------------------------------------------------

QObject *KvEditWebEmapWidget::dropSource(const QDropEvent *event) const { return event->source(); }

void KvEditWebEmapWidget::dragEnterEvent(QDragEnterEvent *event)
{
    if (m_editable && qobject_cast<KvEmapTreeView *>(dropSource(event))) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return;
    }
    event->ignore();
}

void KvEditWebEmapWidget::dragMoveEvent(QDragMoveEvent *event)
{
    if (m_editable && qobject_cast<KvEmapTreeView *>(dropSource(event)) && rect().contains(event->pos())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return;
    }
    event->ignore();
}

void KvEditWebEmapWidget::dropEvent(QDropEvent *event)
{
    // The payload is an ID looked up in the models, never an address: a map or
    // channel removed while it is dragged is then not found instead of read freed.
    const kvemap::TreeDrop check =
        kvemap::checkTreeDrop(dropSource(event), m_editable, m_map && maps(), rect(), event->pos());
    if (check != kvemap::TreeDrop::Accepted) {
        if (check == kvemap::TreeDrop::NothingSelected)
            message(kNothingSelectedText);
        event->ignore();
        return;
    }
    const QPoint pos = event->pos();
    event->setDropAction(Qt::MoveAction);
    kvemap::DroppedObject dropped =
        kvemap::objectFromDrop(event->mimeData(), maps(), channels(), m_map, kLinkExistsText);
    if (dropped.refusalText)
        message(dropped.refusalText, dropped.refusalArg);
    if (!dropped.object)
        return;
    const bool isChannel = dropped.isChannel;
    event->accept();
    // The position arrives later; the view or the map may be gone by then,
    // and a page that goes away never answers: the box frees the object.
    auto box = std::make_shared<std::unique_ptr<KvEmapObject>>(std::move(dropped.object));
    QPointer<KvEditWebEmapWidget> self(this);
    QPointer<KvEmap> target(m_map);
    mapPage()->runJavaScript(QStringLiteral("getLngLat(%1)").arg(QStringLiteral("{x:%1, y:%2}").arg(pos.x()).arg(pos.y())),
                             [self, target, isChannel, box](const QVariant &answer) {
                                 if (self && target && self->m_map == target)
                                     self->storeDropped(box->release(), isChannel, answer);
                             });
}

void KvEditWebEmapWidget::storeDropped(KvEmapObject *object, bool isChannel, const QVariant &position)
{
    const QVariantMap m = position.toMap();
    double x = 0;
    double y = 0;
    // A page whose map is not ready yet gives no position: nothing is placed.
    if (!maps() || !number(m, "x", &x) || !number(m, "y", &y)) {
        delete object;
        emit dropFinished(false);
        return;
    }
    object->CoordinateX = x;
    object->CoordinateY = y;
    object->setParent(maps());
    if (!maps()->addemapObject(object)) {
        delete object;
        emit dropFinished(false);
        return;
    }
    // The channel counts as placed only once its marker is stored; it is
    // looked up again, as the tree may have changed meanwhile.
    kvChannelData *channel = nullptr;
    if (isChannel && channels())
        channel = channels()->getChForID(object->ChannelID, kvTreeModel::EveryChannel);
    if (channel) {
        channel->setOnMap(true);
        channels()->updateChannelhotSpot(channel);
    }
    m_objects.append(object);
    announce(object, KvEMapsModel::OBJ_ADD);
    bridge()->markerDrop(markerRecord(object));
    emit dropFinished(true);
}

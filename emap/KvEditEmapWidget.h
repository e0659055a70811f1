#pragma once
// The picture-map canvas: the map's picture scaled by a zoom rate and panned,
// one object widget per object of the map, the move panel at the top left and
// the thumbnail preview at the bottom right. In edit mode objects are placed
// by drops from the e-map trees, moved, and deleted; in view mode they show
// alarms and open the channel or the linked map on a double click.
#include <QList>
#include <QMultiMap>
#include <QPair>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QWidget>

#include "KvEMapsModel.h"
#include "KvEmapCanvasParts.h"

class KvWidgetAction;
class kvPopMenuWidget;
class kvChannelData;
class kvTreeModel;

class KvEditEmapWidget : public QWidget
{
    Q_OBJECT
public:
    using TrackRoute = QMultiMap<quint64, QPair<quint64, Widget_emap_Object *>>;

    // Strings of the canvas's messages and menu.
    static constexpr int kDeleteText = 54;
    static constexpr int kModifyText = 919;
    static constexpr int kDeleteTitle = 45;
    static constexpr int kDragRefusedText = 1072;
    static constexpr int kNothingSelectedText = 1074;
    static constexpr int kNoObjectText = 1075;
    static constexpr int kModifyHotSpotTitle = 1076;
    static constexpr int kModifyHotRegionTitle = 1077;
    static constexpr int kDeleteHotSpotText = 1078;
    static constexpr int kDeleteHotRegionText = 1079;
    static constexpr int kLinkExistsText = 2334;
    static constexpr int kNoLinkableText = 1080;
    static constexpr int kHotRegionTitle = 1081;
    static constexpr int kHotRegionFailedText = 1082;
    static constexpr int kMessageMs = 3000;
    static constexpr int kPanStep = 3;
    static constexpr QSize kMenuEntrySize{90, 38};

    KvEditEmapWidget(QWidget *parent, bool editMode);
    ~KvEditEmapWidget() override;

    // The models the canvas works on (the registry's by default).
    void setModels(KvEMapsModel *maps, kvTreeModel *channels);

    void init(KvEmap *map, int width, int height);
    void commitModifyData();
    void updateEmapObjectsView(KvEmapObject *object, KvEMapsModel::UPDATEOBJ kind);
    void setAllEmapObjVisible();
    void removeEmapObj(KvEmapObject *object);
    void onTreeChannelResp(quint64 channelId);
    void setHotSpotFocus(quint64 channelId);
    void AlarmAnimation(const KvEmapAlarm &alarm, quint64 channelId);

    void setTrackMapModel(bool on) { m_tracking = on; }
    void setEmapObjVisibleByTrackChannel(const QList<kvChannelData *> &channels);
    void setTrackingDataMap(const TrackRoute &route);
    void setCurrentTrackingStep(int step);
    // The route segments drawn at the current step: (start anchor, end anchor,
    // whether it is the current step's).
    struct Segment {
        QPoint from;
        QPoint to;
        bool current;
        bool arrow;
        // False for a step whose line an earlier step already drew: only its
        // arrow head is drawn, so the direction of every step stays visible.
        bool line = true;
    };
    QList<Segment> routeSegments() const;
    // The capture-time labels of the current step: rectangle and time (s).
    QList<QPair<QRect, quint64>> routeLabels() const;

    KvEmap *currentMap() const { return m_map; }
    bool editMode() const { return m_editMode; }
    double zoomRate() const { return m_zoomRate; }
    double fitRate() const { return m_fitRate; }
    QRectF outputRect() const { return m_outRect; }
    QRectF sourceRect() const { return m_srcRect; }
    QList<Widget_emap_Object *> objectWidgets() const { return m_thumb->objectWidgets; }
    Widget_emap_Object *selectedWidget() const { return m_thumb->selected; }
    Widget_emap_movePanel *movePanel() const { return m_panel; }
    kvPopMenuWidget *contextMenu() const { return m_menu; }
    KvWidgetAction *modifyEntry() const { return m_modify; }
    KvWidgetAction *deleteEntry() const { return m_delete; }
    widget_emap_thumbnails_preview *thumbnail() const { return m_thumb; }
    // Canvas point of an object at thumbnail point (x, y), and the reverse.
    QPoint widgetCorner(double x, double y) const;
    QPointF toThumbnail(const QPointF &canvasPoint) const;

    bool showOrdinary = true;
    bool showSmart = true;

public slots:
    void saveStateToDB();
    void updateEditEmapRes();
    void forwordToLeft();
    void forwordToUp();
    void forwordToDown();
    void forwordToRight();
    void fullScreen();
    void largerres();
    void smaller();
    void valueChangedRes(int value);
    // Puts out the alarm lights of every object, with or without a map shown.
    void clearAllAlarm();
    void processClearAllAlarmReq();
    void deleteEmapObject();
    void modifyEmapObject();
    void KvEmapDeletedSlot();
    // Asks for the maps this map can link to, then offers them in a dialog.
    void addHotRegion();

signals:
    void onDbClickRegion(KvEmap *map);
    void showEditEmapObjectButton(bool editMode, int objectType);
    void pressEmaoObjectReq(quint8 type, quint64 id);
    void hotSpotDbClicked(kvChannelData *channel);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void customEvent(QEvent *event) override;
    // Where a drag comes from: a widget of this process, or null.
    virtual QObject *dropSource(const QDropEvent *event) const;

private:
    KvEMapsModel *maps() const;
    kvTreeModel *channels() const;
    bool passesFilters(const KvEmapObject *o) const;
    Widget_emap_Object *makeObjectWidget(KvEmapObject *object);
    void createObjectWidgets();
    void clearObjectWidgets();
    void createWidget(int width);
    void caculateoutPutImageRect(int W, int H);
    void placeWidget(Widget_emap_Object *w);
    void selectWidget(Widget_emap_Object *w, bool press);
    void raiseThumbnail();
    void onModelChange(KvEmap *map, KvEmapObject *object, KvEMapsModel::UPDATEOBJ kind);
    void onObjectPress();
    void onObjectDoublePress();
    void onObjectRightPress();
    void message(int id, const QString &arg = QString()) const;
    Widget_emap_Object *widgetForId(quint64 id) const;
    // The selected widget with its object; null (and a message) otherwise.
    Widget_emap_Object *selectedWithObject() const;
    // Tells the model (and so the other canvases) of a change shown here already.
    void announce(KvEmapObject *object, KvEMapsModel::UPDATEOBJ kind);

    bool m_editMode;
    Widget_emap_movePanel *m_panel = nullptr;
    widget_emap_thumbnails_preview *m_thumb = nullptr;
    QRectF m_outRect;
    QRectF m_srcRect;
    QPixmap m_picture;
    double m_fitRate = 0;
    double m_zoomRate = 1.0;
    QPoint m_press;
    QPointer<KvEmap> m_map;
    bool m_savePending = true;
    kvPopMenuWidget *m_menu = nullptr;
    KvWidgetAction *m_modify = nullptr;
    KvWidgetAction *m_delete = nullptr;
    bool m_tracking = false;
    int m_trackStep = 0;
    TrackRoute m_route;
    QPointer<KvEMapsModel> m_maps;
    kvTreeModel *m_channels = nullptr;
    bool m_modelsSet = false;
    // Set while the canvas announces its own change, which it already shows.
    bool m_announcing = false;
    // Filled by the query that addHotRegion queues; owned here.
    QList<KvEmap *> m_linkable;
    bool m_linkQueryPending = false;
};

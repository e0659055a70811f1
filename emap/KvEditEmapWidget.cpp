/*
 * Draws one e-map with an icon for each of its objects, and handles zoom, pan, selection, editing,
 * drag and drop, alarms and a tracking route. Opening a map through init saves the previous map's
 * view, loads the picture and builds the icons. Object positions and the visible rectangle are
 * kept in thumbnail units; m_outRect and m_srcRect tie that rectangle to the canvas and to the
 * picture. The icon list and the selection live in the thumbnail widget. Additions and deletions
 * are stored through the model first and then announced, while m_announcing stops this canvas from
 * reacting to its own announcement.
 */
#include "KvEditEmapWidget.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvEmapDialogs.h"
#include "KvEmapDrop.h"
#include "KvEmapHotRegionDialog.h"
#include "KvEmapObjectDialog.h"
#include "QDataBaseEvent.h"
#include "DataBaseWrap.h"
#include "KvDate.h"
#include "KvEmapTable.h"
#include "KvEmapTreeView.h"
#include "KvWidgetAction.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "Widget_DialogBase.h"
#include "alarm_tablemodel.h"
#include "kvChannelData.h"
#include "kvTreeModel.h"
#include "kvpopupwidget.h"

#include <QAction>
#include <QLabel>
#include <QDragEnterEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QSet>
#include <QSlider>
#include <QtMath>

namespace {
// Tolerance around zero for a map's stored zoom rate: a value closer to zero than this means that
// no view was saved for the map.
const double kNoZoom = 1e-9;
// Offset from an icon's top left corner to the point where route lines start and end. An icon at
// (100, 100) is joined at (130, 150).
const QPoint kRouteAnchor(30, 50);
} // namespace

KvEditEmapWidget::KvEditEmapWidget(QWidget *parent, bool editMode) : QWidget(parent), m_editMode(editMode)
{
    // Qt needs the type registered under this name before a signal can carry such a list through a
    // queued connection.
    qRegisterMetaType<QList<quint64>>("QList<quint64>");
    // Object widgets read the mode when they are pressed.
    setProperty("emapEditMode", editMode);
    // Panel and thumbnail stay hidden until createWidget shows them, which happens when a map is
    // opened.
    m_panel = new Widget_emap_movePanel(this);
    m_thumb = new widget_emap_thumbnails_preview(this);
    m_panel->hide();
    m_thumb->hide();
    m_menu = new kvPopMenuWidget(this);
    m_modify = new KvWidgetAction(m_menu);
    m_delete = new KvWidgetAction(m_menu);
    for (const auto &entry : {qMakePair(m_modify, kModifyText), qMakePair(m_delete, kDeleteText)}) {
        entry.first->setText(LoadStringFromID(entry.second));
        entry.first->hideIcon();
        entry.first->setActionSize(kMenuEntrySize);
        // Without its icon the entry's square goes to the text: the entry is
        // 90 wide in all, and "Modify" is not cut.
        entry.first->actionWidget()->label()->setFixedWidth(kMenuEntrySize.width() - KvWidgetActionWidget::kSpacing);
        m_menu->addAction(entry.first);
    }
    connect(m_panel, &Widget_emap_movePanel::forwordToDown, this, &KvEditEmapWidget::forwordToDown);
    connect(m_panel, &Widget_emap_movePanel::forwordToRight, this, &KvEditEmapWidget::forwordToRight);
    connect(m_panel, &Widget_emap_movePanel::forwordToUp, this, &KvEditEmapWidget::forwordToUp);
    connect(m_panel, &Widget_emap_movePanel::forwordToLeft, this, &KvEditEmapWidget::forwordToLeft);
    connect(m_panel, &Widget_emap_movePanel::fullScreen, this, &KvEditEmapWidget::fullScreen);
    connect(m_panel, &Widget_emap_movePanel::larger, this, &KvEditEmapWidget::largerres);
    connect(m_panel, &Widget_emap_movePanel::smaller, this, &KvEditEmapWidget::smaller);
    // The slider is the one way in for zoom: the buttons and the wheel set its value, and the rate
    // is changed when this signal comes back.
    connect(m_panel, &Widget_emap_movePanel::valueChangedReq, this, &KvEditEmapWidget::valueChangedRes);
    connect(m_thumb, &widget_emap_thumbnails_preview::updateEditEmapRequest, this,
            &KvEditEmapWidget::updateEditEmapRes);
    connect(m_delete, &QAction::triggered, this, &KvEditEmapWidget::deleteEmapObject);
    connect(m_modify, &QAction::triggered, this, &KvEditEmapWidget::modifyEmapObject);
    // Clearing the alarm list (the alarm bar's clear button) clears every map's marks.
    if (alarm_tablemodel *linkage = alarm_tablemodel::getATModel())
        connect(linkage, &alarm_tablemodel::clearAllAlarmForEmap, this, &KvEditEmapWidget::processClearAllAlarmReq);
    setAcceptDrops(true);
    // With two null arguments this takes the application's own models, so a canvas works without
    // any further call.
    setModels(nullptr, nullptr);
}

KvEditEmapWidget::~KvEditEmapWidget()
{
    // A canvas in view mode writes nothing here, and one in edit mode writes only with a save
    // pending.
    if (m_editMode && m_savePending)
        saveStateToDB();
    // A query still running writes into m_linkable: wait for it.
    if (m_linkQueryPending)
        DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([](kvDataBase *) {});
    // The rows belong to the canvas. They are freed after the wait above, because the running
    // query would otherwise fill a list that is being destroyed.
    qDeleteAll(m_linkable);
}

// Switches the canvas to other models; a null map model means the application's. The old model is
// disconnected first, or its announcements would still change the icons shown here.
void KvEditEmapWidget::setModels(KvEMapsModel *mapsModel, kvTreeModel *channelModel)
{
    if (m_maps)
        disconnect(m_maps, nullptr, this, nullptr);
    m_maps = mapsModel ? mapsModel : Model_ServiceLocator::getEmapmodel();
    // Null is kept as it is: channels() then asks the service locator on each call, so a tree that
    // is created later is still found.
    m_channels = channelModel;
    if (m_maps) {
        connect(m_maps, &KvEMapsModel::savePicEmapToDB, this, &KvEditEmapWidget::saveStateToDB);
        // Changes made on another canvas of the same map show here too.
        connect(m_maps, &KvEMapsModel::updateEmapobjSig, this, &KvEditEmapWidget::onModelChange);
    }
}

KvEMapsModel *KvEditEmapWidget::maps() const { return m_maps; }

kvTreeModel *KvEditEmapWidget::channels() const
{
    return m_channels ? m_channels : Model_ServiceLocator::getGroupModel();
}

// Shows a text for kMessageMs. The test is for a null string, not an empty one: an empty but
// non-null argument still replaces the text's place marker, while a null one leaves the text as
// loaded.
void KvEditEmapWidget::message(int id, const QString &arg) const
{
    QString text = LoadStringFromID(id);
    if (!arg.isNull())
        text = text.arg(arg);
    if (Model_MsgHelper *msg = Msg())
        msg->setMsg(text, kMessageMs);
}

// Link spots pass whatever the filters say. Other objects are split by picType: 0 follows
// showOrdinary, anything else follows showSmart.
bool KvEditEmapWidget::passesFilters(const KvEmapObject *o) const
{
    return o->Type == KvEmapObject::LinkSpot || (o->picType == 0 && showOrdinary) || (o->picType != 0 && showSmart);
}

// ---- geometry -----------------------------------------------------------------------

QPoint KvEditEmapWidget::widgetCorner(double x, double y) const
{
    // Maps a point in thumbnail units to the corner of its icon. With a visible rectangle of (0,
    // 0, 200, 150) shown on an output rectangle of (0, 0, 800, 600), the object at (50, 30) lies
    // at pixel (200, 120), and kAnchor is taken off both values so that the icon's anchor, not its
    // corner, sits there.
    const QRectF v = m_thumb->visibleRect();
    // An empty visible rectangle would divide by zero; the icon goes to the canvas corner instead.
    if (v.width() <= 0 || v.height() <= 0)
        return QPoint();
    return QPoint(int((x - v.x()) * m_outRect.width() / v.width() - Widget_emap_Object::kAnchor + m_outRect.x()),
                  int((y - v.y()) * m_outRect.height() / v.height() - Widget_emap_Object::kAnchor + m_outRect.y()));
}

// The inverse of widgetCorner without the anchor: with the rectangles of that example, pixel (200,
// 120) gives (50, 30) again. An empty output rectangle, as with no picture, yields (0, 0).
QPointF KvEditEmapWidget::toThumbnail(const QPointF &p) const
{
    const QRectF v = m_thumb->visibleRect();
    if (m_outRect.width() <= 0 || m_outRect.height() <= 0)
        return QPointF();
    return QPointF((p.x() - m_outRect.x()) * v.width() / m_outRect.width() + v.x(),
                   (p.y() - m_outRect.y()) * v.height() / m_outRect.height() + v.y());
}

void KvEditEmapWidget::placeWidget(Widget_emap_Object *w)
{
    if (KvEmapObject *o = w->getEmapObject())
        w->move(widgetCorner(o->CoordinateX, o->CoordinateY));
}

// Called after an icon has been raised, because the icon would otherwise cover the thumbnail,
// which is a sibling widget on the same canvas.
void KvEditEmapWidget::raiseThumbnail()
{
    if (m_thumb->isAreaShown() || !isVisible())
        m_thumb->raise();
}

// ---- opening a map ------------------------------------------------------------------

void KvEditEmapWidget::init(KvEmap *map, int width, int height)
{
    // Opening the map already shown changes nothing: zoom, position and selection stay as they
    // are.
    if (map == m_map)
        return;
    // Must run while m_map and the icons still belong to the previous map, since the view and the
    // object rows are written from them.
    saveStateToDB();
    // Without this, deleting the previous map later would still call the slot of a canvas that
    // shows another one.
    if (m_map)
        disconnect(m_map, &QObject::destroyed, this, &KvEditEmapWidget::KvEmapDeletedSlot);
    m_map = map;
    if (map)
        connect(map, &QObject::destroyed, this, &KvEditEmapWidget::KvEmapDeletedSlot, Qt::UniqueConnection);
    m_zoomRate = 1;
    clearObjectWidgets();
    m_picture = QPixmap();
    if (map) {
        QSize refused;
        // A refused picture reports its size in the second argument, which stays invalid
        // otherwise. The map is opened all the same, only without a picture.
        m_picture = kvemap::loadMapPicture(map->path, &refused);
        if (refused.isValid()) {
            if (Model_MsgHelper *msg = Msg())
                msg->setMsg(KvCreateEmapWidget::tooLargeText(refused), kMessageMs);
        }
    }
    m_thumb->init(map, m_picture);
    const int W = width ? width : this->width();
    const int H = height ? height : this->height();
    // The largest zoom at which the whole picture fits. A 2000 by 1000 picture on an 800 by 600
    // canvas gives min(0.4, 0.6) = 0.4. Zero stands for no picture, which also avoids dividing by
    // its size.
    m_fitRate = m_picture.isNull() ? 0 : qMin(double(W) / m_picture.width(), double(H) / m_picture.height());
    // A null map has by now cleared the icons, the picture and the thumbnail, so this leaves an
    // empty canvas.
    if (!map)
        return;
    const double saved = map->zoomRate;
    if (saved > -kNoZoom && saved < kNoZoom) {
        // Never saved: whole map at zoom 1. Its objects still show.
        createWidget(width);
        createObjectWidgets();
        caculateoutPutImageRect(width, height);
    } else {
        // A negative stored rate is replaced by the fitting one, or by 1 when there is no picture
        // to fit.
        m_zoomRate = saved > 0 ? saved : (m_fitRate > 0 ? m_fitRate : 1.0);
        createWidget(width);
        createObjectWidgets();
        // The stored rectangle is put back before the output rectangle is worked out. One without
        // a size is replaced by the whole thumbnail area, as icon positions are divided by its
        // width and height.
        m_thumb->setVisibleRect(QRectF(map->CoordinateX, map->CoordinateY, map->width, map->height));
        if (map->width <= 0 || map->height <= 0)
            m_thumb->setVisibleRect(QRectF(0, 0, widget_emap_thumbnails_preview::kAreaWidth,
                                           widget_emap_thumbnails_preview::kAreaHeight));
        caculateoutPutImageRect(width, height);
        m_thumb->restorLastStatus();
    }
    raiseThumbnail();
    update();
}

void KvEditEmapWidget::createObjectWidgets()
{
    if (!m_map || !maps())
        return;
    for (KvEmapObject *o : maps()->getEmapObjectByEmapID(m_map->getID()))
        makeObjectWidget(o);
}

// Builds the icon of an object and adds it to the list shared with the thumbnail. It does not look
// for an icon the object may already have; a caller that can be told twice, like
// updateEmapObjectsView, checks with widgetForId first.
Widget_emap_Object *KvEditEmapWidget::makeObjectWidget(KvEmapObject *object)
{
    auto *w = new Widget_emap_Object(object, this);
    // While a route is tracked a new icon starts hidden, whatever its filter says.
    w->setVisible(passesFilters(object) && !m_tracking);
    m_thumb->objectWidgets.append(w);
    connect(w, &Widget_emap_Object::eMapObjectPress, this, &KvEditEmapWidget::onObjectPress, Qt::UniqueConnection);
    connect(w, &Widget_emap_Object::eMapObjectDBPress, this, &KvEditEmapWidget::onObjectDoublePress,
            Qt::UniqueConnection);
    connect(w, &Widget_emap_Object::eMapObjectRightPress, this, &KvEditEmapWidget::onObjectRightPress,
            Qt::UniqueConnection);
    placeWidget(w);
    return w;
}

// The list and the selection are emptied before the icons are deleted, so that nothing reached
// during the deletion can find a pointer to a freed icon.
void KvEditEmapWidget::clearObjectWidgets()
{
    const QList<Widget_emap_Object *> old = m_thumb->objectWidgets;
    m_thumb->objectWidgets.clear();
    m_thumb->selected = nullptr;
    qDeleteAll(old);
}

void KvEditEmapWidget::createWidget(int width)
{
    m_panel->move(10, 10);
    m_panel->show();
    // A zoom rate of zero or below falls back to the fitting rate, and the slider is set to match
    // in both cases.
    if (m_zoomRate > 1e-12) {
        m_panel->setSliderValue(m_zoomRate);
    } else {
        m_zoomRate = m_fitRate;
        m_panel->setSliderValue(m_fitRate);
    }
    const int w = width ? width : this->width();
    m_thumb->move(w - m_thumb->width(), height() - m_thumb->height());
    m_thumb->show();
    setObjectName(QStringLiteral("Emap_edit"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Works out which part of the canvas the picture covers and how large a part of the thumbnail is
// visible. Zero for both sizes means the current size of the canvas.
void KvEditEmapWidget::caculateoutPutImageRect(int W, int H)
{
    if (W == 0 && H == 0) {
        W = width();
        H = height();
    }
    const double sw = m_zoomRate * m_picture.width();
    const double sh = m_zoomRate * m_picture.height();
    // The whole picture fits, so it is centred. A 1000 by 500 picture at zoom 0.5 is 500 by 250
    // and lands at (150, 175) on an 800 by 600 canvas. A missing picture has size 0 and leaves
    // here too, so the divisions by sw and sh below never meet zero.
    if (W >= sw && H >= sh) {
        m_outRect = QRectF((W - sw) / 2, (H - sh) / 2, sw, sh);
        m_thumb->setInputParam(0, 0, 0, 0);
        return;
    }
    if (sw > W && sh > H)
        m_outRect = QRectF(0, 0, W, H);
    else if (W > sw)
        m_outRect = QRectF((W - sw) / 2, 0, sw, height());
    else if (H > sh)
        m_outRect = QRectF(0, (H - sh) / 2, width(), sh);
    const double fw = m_thumb->getFullWidgetWidget()->width();
    const double fh = m_thumb->getFullWidgetWidget()->height();
    // The visible share of each side, in thumbnail units. At zoom 2 the same picture is 2000 by
    // 1000, so an 800 by 600 canvas shows 0.4 of the thumbnail's width and 0.6 of its height. The
    // last two arguments are the shift, none here.
    m_thumb->setInputParam(fw * W / sw, fh * H / sh, 0, 0);
}

// Answers the thumbnail when its visible rectangle has changed: takes the matching part of the
// picture as the source for painting and moves the icons along.
void KvEditEmapWidget::updateEditEmapRes()
{
    const QRectF v = m_thumb->visibleRect();
    const double fw = m_thumb->getFullWidgetWidget()->width();
    const double fh = m_thumb->getFullWidgetWidget()->height();
    const double pw = m_picture.width();
    const double ph = m_picture.height();
    if (m_thumb->isWholeMap())
        m_srcRect = QRectF(0, 0, pw, ph);
    else
        m_srcRect = QRectF(v.x() * pw / fw, v.y() * ph / fh, v.width() * pw / fw, v.height() * ph / fh);
    update();
    // Hidden icons are left where they are and must be placed again before they are shown. The
    // attribute holds an icon's own hidden state, so icons are still placed while the canvas
    // itself is not on screen.
    for (Widget_emap_Object *w : m_thumb->objectWidgets)
        if (!w->testAttribute(Qt::WA_WState_Hidden))
            placeWidget(w);
}

// ---- zoom and pan -------------------------------------------------------------------

void KvEditEmapWidget::valueChangedRes(int value)
{
    // The slider counts in percent: 150 is a zoom rate of 1.5.
    m_zoomRate = value / 100.0;
    caculateoutPutImageRect(width(), height());
}

void KvEditEmapWidget::largerres()
{
    // Enlarges by 7 percent in whole slider steps. At 0.5 the value goes from 50 to 53. At 0.1 the
    // product 10.7 is cut back to 10, the slider would not move, and so 4 is added to reach 14.
    int n = int(m_zoomRate * 1.07 * 100);
    if (n == int(m_zoomRate * 100))
        n += 4;
    m_panel->getSlider()->setValue(n);
}

void KvEditEmapWidget::smaller() { m_panel->getSlider()->setValue(int(m_zoomRate / 1.07 * 100)); }

void KvEditEmapWidget::fullScreen() { m_panel->getSlider()->setValue(int(m_fitRate * 100)); }

void KvEditEmapWidget::wheelEvent(QWheelEvent *event)
{
    // One wheel event changes the zoom by a factor of 1.1, whatever the size of its delta. QSlider
    // keeps the value within its range, so no limit is needed here.
    const double rate = event->angleDelta().y() > 0 ? m_zoomRate * 1.1 : m_zoomRate / 1.1;
    m_panel->getSlider()->setValue(int(rate * 100));
    event->accept();
}

// Pans by handing back the visible size unchanged with a shift of kPanStep, in thumbnail units.
// The other three directions differ only in axis and sign.
void KvEditEmapWidget::forwordToLeft()
{
    const QRectF v = m_thumb->visibleRect();
    m_thumb->setInputParam(v.width(), v.height(), -kPanStep, 0);
}

void KvEditEmapWidget::forwordToRight()
{
    const QRectF v = m_thumb->visibleRect();
    m_thumb->setInputParam(v.width(), v.height(), kPanStep, 0);
}

void KvEditEmapWidget::forwordToUp()
{
    const QRectF v = m_thumb->visibleRect();
    m_thumb->setInputParam(v.width(), v.height(), 0, -kPanStep);
}

void KvEditEmapWidget::forwordToDown()
{
    const QRectF v = m_thumb->visibleRect();
    m_thumb->setInputParam(v.width(), v.height(), 0, kPanStep);
}

void KvEditEmapWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The zoom stays as the user set it; only the rate used by fullScreen and as a fallback
    // follows the new size.
    if (!m_picture.isNull())
        m_fitRate = qMin(double(width()) / m_picture.width(), double(height()) / m_picture.height());
    if (m_map)
        caculateoutPutImageRect(width(), height());
    m_thumb->move(width() - m_thumb->width(), height() - m_thumb->height());
}

// ---- mouse --------------------------------------------------------------------------

void KvEditEmapWidget::mousePressEvent(QMouseEvent *event)
{
    // A press that reaches the canvas itself ends the selection, and -1 tells the listeners that
    // no object type is selected.
    if (Widget_emap_Object *sel = m_thumb->selected) {
        sel->clearMousePress();
        m_thumb->selected = nullptr;
    }
    emit showEditEmapObjectButton(m_editMode, -1);
    const QSize area = m_thumb->getFullWidgetWidget()->size();
    const QRect thumbArea(width() - area.width(), height() - area.height(), area.width(), area.height());
    if (m_thumb->isVisible() && thumbArea.contains(event->pos())) {
        // This value marks a press that began in the thumbnail's corner; mouseMoveEvent then does
        // not pan until a new press sets a real point.
        m_press = QPoint(-1, -1);
        event->ignore();
        return;
    }
    m_press = event->pos();
    event->accept();
}

void KvEditEmapWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->pos();
    // With an object selected a move never pans: it drags the object, or does nothing if the
    // object is not held down or the canvas is in view mode.
    if (Widget_emap_Object *sel = m_thumb->selected) {
        if (!sel->isPressed() || !m_editMode)
            return;
        // Outside the picture the object stays at its last position, so it cannot be dragged off
        // the map.
        if (!m_outRect.contains(p))
            return;
        const QRectF v = m_thumb->visibleRect();
        sel->move(p.x() - Widget_emap_Object::kAnchor, p.y() - Widget_emap_Object::kAnchor);
        if (KvEmapObject *o = sel->getEmapObject()) {
            // The new position goes straight into the object, in thumbnail units; it is stored
            // when the button is released.
            o->CoordinateX = int(p.x() - m_outRect.x()) * v.width() / m_outRect.width() + v.x();
            o->CoordinateY = int(p.y() - m_outRect.y()) * v.height() / m_outRect.height() + v.y();
        }
        event->accept();
        return;
    }
    const QSize area = m_thumb->getFullWidgetWidget()->size();
    const QRect thumbArea(width() - area.width(), height() - area.height(), area.width(), area.height());
    if ((m_thumb->isVisible() && thumbArea.contains(p)) || m_press == QPoint(-1, -1))
        return;
    // A fitting rate of zero means there is no picture, hence nothing to pan.
    if (m_fitRate > -1e-10 && m_fitRate < 1e-10)
        return;
    const double sw = m_zoomRate * m_picture.width();
    const double sh = m_zoomRate * m_picture.height();
    if (width() > sw && height() > sh)
        return;
    if (!rect().contains(p))
        return;
    const QRectF v = m_thumb->visibleRect();
    // The shift is the way from the new point back to the old one, so the picture follows the
    // pointer. Dragging 100 pixels left on a canvas 800 wide with 100 units visible shifts the
    // view by 100 * 100 / 800 = 12.5 units to the right.
    m_thumb->setInputParam(v.width(), v.height(), (m_press.x() - p.x()) * v.width() / width(),
                           (m_press.y() - p.y()) * v.height() / height());
    // The next move is measured from here; with the old point kept, the distance already covered
    // would be added again.
    m_press = p;
    event->ignore();
}

void KvEditEmapWidget::mouseReleaseEvent(QMouseEvent *event)
{
    Widget_emap_Object *sel = m_thumb->selected;
    // Without a selected object there is no move to store, and the release is left unhandled.
    KvEmapObject *o = sel ? sel->getEmapObject() : nullptr;
    if (!o || !m_map || !maps())
        return;
    const QRectF v = m_thumb->visibleRect();
    // The model announces the move to the other canvases; this one shows it.
    m_announcing = true;
    // The position is passed relative to the corner of the visible rectangle, not in the absolute
    // units held by the object.
    m_thumb->saveEmapobjectPos(o->CoordinateX - v.x(), o->CoordinateY - v.y(), sel, m_map, KvEMapsModel::OBJ_MODIFY,
                               maps());
    m_announcing = false;
    event->accept();
}

void KvEditEmapWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.save();
    if (!m_picture.isNull())
        p.drawPixmap(m_outRect, m_picture, m_srcRect);
    p.restore();
    if (!m_tracking || m_route.isEmpty())
        return;
    p.setRenderHint(QPainter::Antialiasing);
    for (const Segment &s : routeSegments()) {
        QPen pen(s.current ? Qt::red : Qt::blue, 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        p.setPen(pen);
        if (s.line)
            p.drawLine(s.from, s.to);
        // Two objects placed on one spot give no direction to point in: the
        // unit vector would divide by a length of zero. Nobody sees a
        // difference (the painter draws nothing towards a point that is no
        // number); the guard only keeps the arithmetic sound.
        if (!s.arrow || s.from == s.to)
            continue;
        // The arrow's tip lies at 80 percent of the way and its wings reach 20 pixels back and 10
        // to each side. From (0, 0) to (100, 0) the tip is (80, 0), back is (-1, 0), and the wings
        // end at (60, -10) and (60, 10). Finished steps get one wing, the current step both.
        const QPoint tip = s.from + QPoint(qRound(0.8 * (s.to.x() - s.from.x())), qRound(0.8 * (s.to.y() - s.from.y())));
        const QPointF back = QPointF(s.from - s.to) / qSqrt(qreal(QPoint::dotProduct(s.from - s.to, s.from - s.to)));
        const QPointF q = QPointF(tip) + 20 * back;
        const QPointF n(-10 * back.y(), 10 * back.x());
        p.drawLine(QPointF(tip), q + n);
        if (s.current)
            p.drawLine(QPointF(tip), q - n);
    }
    QFont font = p.font();
    font.setPixelSize(12);
    p.setFont(font);
    const QString format = KvDateTime::DisplayDateTimeFormat(0);
    for (const auto &label : routeLabels()) {
        p.fillRect(label.first, Qt::red);
        p.setPen(QPen(Qt::white, 1.0));
        // The low 32 bits of the value are read as seconds since 1970 and held as UTC before being
        // formatted.
        const QDateTime at = QDateTime::fromSecsSinceEpoch(qint64(quint32(label.second)), Qt::UTC);
        p.drawText(label.first, Qt::AlignCenter, KvDateTime::display(at, format));
    }
}

// Gives the time labels of the current step: one at the object it starts from and one at the next.
// Steps count from 1, so step j joins entries j - 1 and j; a step out of range gives no labels.
QList<QPair<QRect, quint64>> KvEditEmapWidget::routeLabels() const
{
    QList<QPair<QRect, quint64>> out;
    const QList<QPair<quint64, Widget_emap_Object *>> entries = m_route.values();
    const int j = m_trackStep;
    if (!m_tracking || j < 1 || j > entries.size())
        return out;
    Widget_emap_Object *w1 = entries.at(j - 1).second;
    const bool last = j == entries.size();
    // The last entry has no successor and is paired with itself, which leaves a single label.
    Widget_emap_Object *w2 = last ? w1 : entries.at(j).second;
    if (!w1 || !w2)
        return out;
    const QSize size(140, 20);
    const QRect first(w1->pos() + QPoint(50, 10), size);
    out.append(qMakePair(first, entries.at(j - 1).first));
    if (w1 != w2)
        out.append(qMakePair(QRect(w2->pos() + QPoint(50, 10), size), entries.at(j).first));
    else if (!last)
        out.append(qMakePair(QRect(QPoint(first.x(), first.top() + 21), size), entries.at(j).first));
    return out;
}

// ---- objects ------------------------------------------------------------------------

Widget_emap_Object *KvEditEmapWidget::widgetForId(quint64 id) const
{
    for (Widget_emap_Object *w : m_thumb->objectWidgets)
        if (w->getEmapObject() && w->getEmapObject()->ID == id)
            return w;
    return nullptr;
}

// Takes over changes that concern the map shown here. Either the announced map or the object's own
// map ID is enough, so a null map is accepted.
void KvEditEmapWidget::onModelChange(KvEmap *map, KvEmapObject *object, KvEMapsModel::UPDATEOBJ kind)
{
    if (m_announcing || !m_map || !object)
        return;
    const quint64 shown = m_map->getID();
    if ((map && map->getID() == shown) || object->EmapID == shown)
        updateEmapObjectsView(object, kind);
}

// Brings the icons in line with a change already made to the model; nothing is stored here. Icons
// are found by object ID, since the sender may pass another copy of the object.
void KvEditEmapWidget::updateEmapObjectsView(KvEmapObject *object, KvEMapsModel::UPDATEOBJ kind)
{
    if (!object)
        return;
    switch (kind) {
    case KvEMapsModel::OBJ_ADD:
        // Announced twice (by the model and by a page) it still shows once.
        if (!widgetForId(object->ID))
            makeObjectWidget(object);
        break;
    case KvEMapsModel::OBJ_MODIFY:
        if (Widget_emap_Object *w = widgetForId(object->ID)) {
            if (w->getEmapObject() != object)
                *w->getEmapObject() = *object;
            placeWidget(w);
            w->setpaintColor(QColor(object->colorName));
            w->setbackgroundColor(QColor(object->bgColor));
            w->setEmapObjectName(object->Name);
            w->setPicType(object->picType);
            w->setIpcAngle(object->ipcAngle);
        }
        break;
    case KvEMapsModel::OBJ_DELETE:
        if (Widget_emap_Object *w = widgetForId(object->ID)) {
            // The selection is dropped before the icon is deleted, or it could go on pointing to a
            // freed widget.
            if (m_thumb->selected) {
                m_thumb->selected->clearMousePress();
                m_thumb->selected = nullptr;
            }
            m_thumb->objectWidgets.removeOne(w);
            delete w;
        }
        break;
    }
}

void KvEditEmapWidget::setAllEmapObjVisible()
{
    if (!m_map)
        return;
    for (Widget_emap_Object *w : m_thumb->objectWidgets) {
        // An icon is placed before it is shown, because updateEditEmapRes skips hidden icons and
        // its last position may belong to an earlier zoom or pan.
        if (passesFilters(w->getEmapObject())) {
            placeWidget(w);
            w->show();
        } else {
            w->hide();
        }
    }
}

// Makes an icon the selected one and releases the previous. With press set it is also raised and
// drawn as pressed; a double press passes false and changes the selection alone.
void KvEditEmapWidget::selectWidget(Widget_emap_Object *w, bool press)
{
    if (m_thumb->selected && m_thumb->selected != w)
        m_thumb->selected->clearMousePress();
    m_thumb->selected = w;
    if (press) {
        w->setEmapObjectOnly();
        w->raise();
        raiseThumbnail();
        w->mousePress();
    }
}

void KvEditEmapWidget::onObjectPress()
{
    auto *w = qobject_cast<Widget_emap_Object *>(sender());
    // A signal from an icon that has already left the list is dropped, as is a call that was not
    // made by an icon.
    if (!w || !m_thumb->objectWidgets.contains(w))
        return;
    selectWidget(w, true);
    const KvEmapObject *o = w->getEmapObject();
    emit showEditEmapObjectButton(m_editMode, o ? o->Type : -1);
    // A link spot is only selected by a single press; opening its map takes the double press.
    if (o && o->Type != KvEmapObject::LinkSpot)
        emit pressEmaoObjectReq(o->Type, o->ChannelID);
}

void KvEditEmapWidget::onObjectDoublePress()
{
    auto *w = qobject_cast<Widget_emap_Object *>(sender());
    if (!w || !m_thumb->objectWidgets.contains(w))
        return;
    selectWidget(w, false);
    const KvEmapObject *o = w->getEmapObject();
    if (!o)
        return;
    if (o->Type == KvEmapObject::LinkSpot) {
        emit pressEmaoObjectReq(KvEmapObject::LinkSpot, o->LinkMapID);
    } else if (!m_editMode) {
        // In view mode a double press reports the hot spot's channel, or null if the tree does not
        // know it. In edit mode it does no more than select.
        kvTreeModel *t = channels();
        emit hotSpotDbClicked(t ? t->getChForID(o->ChannelID, kvTreeModel::EveryChannel) : nullptr);
    }
}

void KvEditEmapWidget::onObjectRightPress()
{
    auto *w = qobject_cast<Widget_emap_Object *>(sender());
    if (!m_editMode || !w || !m_thumb->objectWidgets.contains(w))
        return;
    selectWidget(w, true);
    const QSize icon = w->getEmapObjsize();
    // The menu's entries act on the selected icon, so the selection has to be made before the menu
    // opens at the icon's middle.
    m_menu->exec(mapToGlobal(w->pos() + QPoint(icon.width() / 2, icon.height() / 2)));
}

// Returns the selected icon once it is sure to have an object. Otherwise the user has already been
// told why, and callers just return.
Widget_emap_Object *KvEditEmapWidget::selectedWithObject() const
{
    Widget_emap_Object *w = m_thumb->selected;
    if (!w) {
        message(kNothingSelectedText);
        return nullptr;
    }
    if (!w->getEmapObject()) {
        message(kNoObjectText);
        return nullptr;
    }
    return w;
}

// Tells the other canvases of a change that this one shows already. The flag covers the call
// itself, so it relies on the model's signal being delivered directly: a queued one would arrive
// after the reset.
void KvEditEmapWidget::announce(KvEmapObject *object, KvEMapsModel::UPDATEOBJ kind)
{
    m_announcing = true;
    maps()->changeemapObject(m_map, object, kind);
    m_announcing = false;
}

void KvEditEmapWidget::modifyEmapObject()
{
    Widget_emap_Object *w = selectedWithObject();
    if (!w)
        return;
    KvEmapObject *o = w->getEmapObject();
    auto *content = new Widget_emap_modify_object(o);
    // Each change shows on the selected object at once.
    connect(content, &Widget_emap_modify_object::textColorChange, w,
            [w](const QString &c) { w->setpaintColor(QColor(c)); });
    connect(content, &Widget_emap_modify_object::backGroundColorChange, w,
            [w](const QString &c) { w->setbackgroundColor(QColor(c)); });
    connect(content, &Widget_emap_modify_object::objectNameChange, w, &Widget_emap_Object::setEmapObjectName);
    connect(content, &Widget_emap_modify_object::picTypeChange, w,
            [w](int type) { w->setPicType(static_cast<unsigned char>(type)); });
    connect(content, &Widget_emap_modify_object::ipcAngleChange, w, &Widget_emap_Object::setIpcAngle);
    const int title = o->Type == KvEmapObject::HotSpot     ? kModifyHotSpotTitle
                      : o->Type == KvEmapObject::LinkSpot ? kModifyHotRegionTitle
                                                          : -1;
    Dialog_Base dialog(content, title < 0 ? QString() : LoadStringFromID(title), this);
    // Turns null when the icon is deleted. The dialog runs its own event loop, so that can happen
    // before runDialog returns.
    const QPointer<Widget_emap_Object> guard(w);
    const int result = kvwidgets::runDialog(&dialog);
    // While the dialog ran, a device that logged in with fewer channels may
    // have taken the object off the map: its widget and object are gone.
    if (!guard || !m_thumb->objectWidgets.contains(w) || w->getEmapObject() != o)
        return;
    const auto showStored = [w, o] {
        w->setpaintColor(QColor(o->colorName));
        w->setbackgroundColor(QColor(o->bgColor));
        w->setEmapObjectName(o->Name);
        w->setPicType(o->picType);
        w->setIpcAngle(o->ipcAngle);
    };
    if (result == ResultCancelled) {
        // The preview goes back to the stored look.
        showStored();
        return;
    }
    // The edits go into a copy and reach the object only once stored, so after a failure the
    // object still holds what the database has.
    KvEmapObject copy(*o);
    copy.Name = content->getObjectName();
    copy.colorName = content->getColorName();
    copy.bgColor = content->getBackGroundName();
    copy.picType = quint8(content->getPicType());
    copy.ipcAngle = content->getIPCAngle();
    if (!maps() || !maps()->modifyemapObject(&copy)) {
        // The row kept the stored values: the previewed look left in place
        // would read as saved until the map is opened again.
        showStored();
        return;
    }
    *o = copy;
    showStored();
    w->updatehotSpotToolTips();
    announce(o, KvEMapsModel::OBJ_MODIFY);
}

void KvEditEmapWidget::deleteEmapObject()
{
    Widget_emap_Object *w = selectedWithObject();
    if (!w)
        return;
    KvEmapObject *o = w->getEmapObject();
    const int question = o->Type == KvEmapObject::LinkSpot ? kDeleteHotRegionText : kDeleteHotSpotText;
    // The argument is applied to the bracketed part alone, so a place marker in the loaded
    // question is not touched.
    auto *box = new Widget_ConfirmBox(LoadStringFromID(question) + QStringLiteral("[%1]").arg(o->Name), this);
    Dialog_Base dialog(box, LoadStringFromID(kDeleteTitle), this);
    const QPointer<Widget_emap_Object> guard(w);
    const int result = kvwidgets::runDialog(&dialog);
    // The object may have left the map while the question was open.
    if (result != 0 || !guard || !m_thumb->objectWidgets.contains(w) || w->getEmapObject() != o)
        return;
    removeEmapObj(o);
}

// Removes an object of the open map in a fixed order: from the model, from the canvas, off its
// channel's flag, then announced and finally freed. An object of another map is ignored.
void KvEditEmapWidget::removeEmapObj(KvEmapObject *object)
{
    if (!object || !m_map || object->EmapID != m_map->getID() || !maps())
        return;
    // Looked up beforehand, while the object is certain to be listed; the result may be null, and
    // the rest of the removal does not need it.
    Widget_emap_Object *w = widgetForId(object->ID);
    // A row that could not be deleted keeps its object on the map: the widget
    // stays shown and selected, since hiding it would read as deleted.
    if (!maps()->removeemapObject(object))
        return;
    if (w) {
        if (m_thumb->selected == w)
            m_thumb->selected = nullptr;
        m_thumb->objectWidgets.removeOne(w);
        delete w;
    }
    if (object->Type == KvEmapObject::HotSpot) {
        kvTreeModel *t = channels();
        if (kvChannelData *ch = t ? t->getChForID(object->ChannelID, kvTreeModel::EveryChannel) : nullptr) {
            // The channel no longer has a hot spot, so its flag is cleared and the tree is told to
            // update its entry.
            ch->setOnMap(false);
            t->updateChannelhotSpot(ch);
        }
    }
    // The object must still exist here, since the receivers read its ID and map ID to find their
    // own icons.
    announce(object, KvEMapsModel::OBJ_DELETE);
    // Every canvas has dropped its widget of it by now.
    object->deleteLater();
    emit showEditEmapObjectButton(true, -1);
}

void KvEditEmapWidget::onTreeChannelResp(quint64 channelId)
{
    Widget_emap_Object *found = nullptr;
    for (Widget_emap_Object *w : m_thumb->objectWidgets) {
        const KvEmapObject *o = w->getEmapObject();
        // The channel ID is compared for hot spots only; link spots are created here with channel
        // ID 0.
        if (o && o->Type == KvEmapObject::HotSpot && o->ChannelID == channelId && m_map && o->EmapID == m_map->getID()) {
            found = w;
            break;
        }
    }
    // A channel that is not on this map leaves nothing selected.
    if (m_thumb->selected)
        m_thumb->selected->clearMousePress();
    m_thumb->selected = found;
    if (found)
        found->mousePress();
}

// ---- alarms -------------------------------------------------------------------------

void KvEditEmapWidget::AlarmAnimation(const KvEmapAlarm &alarm, quint64 channelId)
{
    if (!m_map)
        return;
    // The loop does not stop at the first match, so each hot spot of the channel on this map shows
    // the alarm.
    for (Widget_emap_Object *w : m_thumb->objectWidgets) {
        const KvEmapObject *o = w->getEmapObject();
        if (o && o->Type == KvEmapObject::HotSpot && o->ChannelID == channelId)
            w->setHotSpotWithLight(alarm);
    }
}

void KvEditEmapWidget::processClearAllAlarmReq()
{
    if (!m_map)
        return;
    for (Widget_emap_Object *w : m_thumb->objectWidgets)
        w->setEmapObjectOnly();
}

void KvEditEmapWidget::clearAllAlarm()
{
    for (Widget_emap_Object *w : m_thumb->objectWidgets)
        w->clearAlarmLight();
}

void KvEditEmapWidget::setHotSpotFocus(quint64 channelId)
{
    // Selects and raises the channel's hot spot as a press on it would, but without the signals
    // that onObjectPress sends.
    if (!m_map)
        return;
    if (m_thumb->selected)
        m_thumb->selected->clearMousePress();
    for (Widget_emap_Object *w : m_thumb->objectWidgets) {
        const KvEmapObject *o = w->getEmapObject();
        if (o && o->Type == KvEmapObject::HotSpot && o->ChannelID == channelId) {
            m_thumb->selected = w;
            w->setEmapObjectOnly();
            w->raise();
            raiseThumbnail();
            w->mousePress();
            return;
        }
    }
}

// ---- tracking -----------------------------------------------------------------------

void KvEditEmapWidget::setEmapObjVisibleByTrackChannel(const QList<kvChannelData *> &list)
{
    kvTreeModel *t = channels();
    for (Widget_emap_Object *w : m_thumb->objectWidgets) {
        const KvEmapObject *o = w->getEmapObject();
        kvChannelData *ch = (t && o && o->Type == KvEmapObject::HotSpot)
                                ? t->getChForID(o->ChannelID, kvTreeModel::EveryChannel)
                                : nullptr;
        // Only hot spots whose channel is in the list stay visible. Link spots are hidden, and
        // without a device tree every icon is.
        w->setVisible(ch && list.contains(ch));
    }
    // Icons that have just become visible were skipped by earlier placements and are moved to
    // their current positions here.
    updateEditEmapRes();
}

void KvEditEmapWidget::setTrackingDataMap(const TrackRoute &route)
{
    m_route = route;
    // The marks are cleared on all entries before the ends are set, because one icon can occur
    // several times in a route and carry a mark from an earlier one.
    for (const auto &entry : route)
        if (entry.second)
            entry.second->setTrackPosition(Widget_emap_Object::TrackNone);
    if (!route.isEmpty()) {
        Widget_emap_Object *first = route.first().second;
        Widget_emap_Object *last = route.last().second;
        // A route that starts and ends on the same object needs a mark of its own; setting first
        // and then last would leave just the second.
        if (first && first == last) {
            first->setTrackPosition(Widget_emap_Object::TrackBoth);
        } else {
            if (first)
                first->setTrackPosition(Widget_emap_Object::TrackFirst);
            if (last)
                last->setTrackPosition(Widget_emap_Object::TrackLast);
        }
    }
    update();
}

void KvEditEmapWidget::setCurrentTrackingStep(int step)
{
    // Steps count from 1. Step 0 draws nothing, and a step beyond the last entry draws the whole
    // route in blue without a current segment or labels.
    m_trackStep = step;
    update();
}

// Lists the segments up to the current step, in the order of the route's keys. The current one
// comes last and is therefore painted over the earlier ones.
QList<KvEditEmapWidget::Segment> KvEditEmapWidget::routeSegments() const
{
    QList<Segment> out;
    const QList<QPair<quint64, Widget_emap_Object *>> entries = m_route.values();
    // QMultiMap::values lists keys in ascending order.
    QSet<QPair<int, int>> drawnKeys;
    QList<QPair<QPoint, QPoint>> drawn;
    for (int j = 1; j <= m_trackStep && j <= entries.size(); ++j) {
        Widget_emap_Object *w1 = entries.at(j - 1).second;
        Widget_emap_Object *w2 = j < entries.size() ? entries.at(j).second : w1;
        if (!w1 || !w2)
            continue;
        const QPoint a = w1->pos() + kRouteAnchor;
        const QPoint b = w2->pos() + kRouteAnchor;
        const bool current = j == m_trackStep;
        // A way already drawn in either direction is not drawn again, except for the current step.
        // On a route A, B, A, B at step 3, the second segment from B to A gets its arrow but no
        // line, while the third is drawn once more in red.
        const bool seen = drawn.contains(qMakePair(a, b)) || drawn.contains(qMakePair(b, a));
        const bool line = current || !seen;
        if (line) {
            drawn.append(qMakePair(a, b));
            drawn.append(qMakePair(b, a));
        }
        out.append(Segment{a, b, current, w1 != w2, line});
    }
    return out;
}

// ---- drag and drop ------------------------------------------------------------------

QObject *KvEditEmapWidget::dropSource(const QDropEvent *event) const { return event->source(); }

void KvEditEmapWidget::dragEnterEvent(QDragEnterEvent *event)
{
    // Qt gives no source for a drag from another application. The cast then yields null and the
    // drag is refused with a message, as it is in view mode.
    if (m_editMode && qobject_cast<KvEmapTreeView *>(dropSource(event))) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return;
    }
    message(kDragRefusedText);
    event->ignore();
}

void KvEditEmapWidget::dragMoveEvent(QDragMoveEvent *event)
{
    // Over the margin around the picture the drop is refused, so an object cannot be placed
    // outside the map.
    if (m_editMode && qobject_cast<KvEmapTreeView *>(dropSource(event)) && m_outRect.contains(event->pos())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return;
    }
    event->ignore();
}

void KvEditEmapWidget::dropEvent(QDropEvent *event)
{
    // Only a tree view of this process starts these drags; the payload is an
    // ID that is looked up in the models, never an address: a map or channel
    // removed while it is dragged is then not found instead of read freed.
    const kvemap::TreeDrop check =
        kvemap::checkTreeDrop(dropSource(event), m_editMode, m_map && maps(), m_outRect, event->pos());
    if (check != kvemap::TreeDrop::Accepted) {
        if (check == kvemap::TreeDrop::NothingSelected)
            message(kNothingSelectedText);
        event->ignore();
        return;
    }
    const QPoint pos = event->pos();
    event->setDropAction(Qt::MoveAction);
    event->accept();
    kvemap::DroppedObject dropped =
        kvemap::objectFromDrop(event->mimeData(), maps(), channels(), m_map, kLinkExistsText);
    if (dropped.refusalText)
        message(dropped.refusalText, dropped.refusalArg);
    if (!dropped.object)
        return;
    // From here on the raw pointer has to be handled by this method until the model takes the
    // object over.
    KvEmapObject *object = dropped.object.release();
    kvChannelData *channel =
        dropped.isChannel ? channels()->getChForID(object->ChannelID, kvTreeModel::EveryChannel) : nullptr;
    const QPointF at = toThumbnail(pos);
    object->CoordinateX = at.x();
    object->CoordinateY = at.y();
    // The model owns the stored objects; the canvas only shows them.
    object->setParent(maps());
    if (!maps()->addemapObject(object)) {
        // The model did not take the object, so it is freed here. Nothing has been shown or
        // flagged yet, and there is nothing else to undo.
        delete object;
        return;
    }
    // The channel counts as placed only once its hot spot is stored.
    if (channel) {
        channel->setOnMap(true);
        channels()->updateChannelhotSpot(channel);
    }
    Widget_emap_Object *w = makeObjectWidget(object);
    if (m_thumb->selected)
        m_thumb->selected->clearMousePress();
    m_thumb->selected = w;
    w->mousePress();
    w->move(pos.x() - Widget_emap_Object::kAnchor, pos.y() - Widget_emap_Object::kAnchor);
    w->show();
    w->raise();
    raiseThumbnail();
    announce(object, KvEMapsModel::OBJ_ADD);
    emit showEditEmapObjectButton(true, object->Type);
}

// ---- state --------------------------------------------------------------------------

void KvEditEmapWidget::saveStateToDB()
{
    // Writes the view and the position of every icon's object. The view is the zoom rate with the
    // visible rectangle in thumbnail units, the same values init reads to restore it.
    if (!m_map)
        return;
    const QRectF v = m_thumb->visibleRect();
    m_map->zoomRate = m_zoomRate;
    m_map->CoordinateX = v.x();
    m_map->CoordinateY = v.y();
    m_map->width = v.width();
    m_map->height = v.height();
    KvEmapTable().modifyEmap(m_map);
    KvEmapObjectTable objects;
    for (Widget_emap_Object *w : m_thumb->objectWidgets)
        if (w->getEmapObject())
            objects.modifyEmapObject(w->getEmapObject());
}

// Stores the state only if a save is pending, so calling it again does nothing further.
void KvEditEmapWidget::commitModifyData()
{
    if (!m_savePending)
        return;
    saveStateToDB();
    m_savePending = false;
}

void KvEditEmapWidget::KvEmapDeletedSlot()
{
    // The QPointer has already let go of the map; nothing else refers to it.
    if (!m_map)
        m_route.clear();
}

// ---- hot regions from the dialog --------------------------------------------------

void KvEditEmapWidget::addHotRegion()
{
    // Starts a query for maps that can be linked and returns at once; customEvent goes on when the
    // rows have arrived. A second request is ignored until then, as it would free the list the
    // query is filling.
    if (!m_map || m_linkQueryPending)
        return;
    qDeleteAll(m_linkable);
    m_linkable.clear();
    m_linkQueryPending = true;
    KvEmapTable().getLinkedEmaps(m_map->getID(), m_linkable, this, this);
}

void KvEditEmapWidget::customEvent(QEvent *event)
{
    if (int(event->type()) != CustomEventType::EmapsLoaded)
        return;
    auto *e = static_cast<QDataBaseEvent *>(event);
    if (e->operation() != DBOperationCode::Load)
        return;
    // Reset before the checks below, so that a result with no rows or no open map does not block
    // later requests.
    m_linkQueryPending = false;
    if (!m_map || !maps())
        return;
    if (m_linkable.isEmpty()) {
        message(kNoLinkableText);
        return;
    }
    // The rows name maps by ID; the model holds the records themselves.
    auto *content = new Widget_emap_addHotRegion(m_map, m_linkable);
    Dialog_Base dialog(content, LoadStringFromID(kHotRegionTitle), this);
    // The map is tested again because it can be deleted while the dialog runs its event loop.
    if (kvwidgets::runDialog(&dialog) != ResultAccepted || !m_map)
        return;
    const QRectF out = m_outRect;
    // All chosen links start at the middle of the visible picture, one on top of the other, and
    // are dragged to their places afterwards.
    const QPoint centre(int(out.x() + out.width() / 2), int(out.y() + out.height() / 2));
    const QPointF at = toThumbnail(centre);
    for (int row = 0; row < content->getEmapList().size(); ++row) {
        if (!content->isChecked(row))
            continue;
        const quint64 linked = content->getEmapList().at(row)->getID();
        // A map is linked at most once from here, so one that already has its spot on this map is
        // passed over.
        if (maps()->isExistLinkEmapSpotInCurEmap(linked, m_map->getID()))
            continue;
        auto *object = new KvEmapObject(maps());
        object->Type = KvEmapObject::LinkSpot;
        object->EmapID = m_map->getID();
        object->ChannelID = 0;
        object->LinkMapID = linked;
        object->Name = content->nameAt(row);
        object->colorName = content->colourNameAt(row);
        object->CoordinateX = at.x();
        object->CoordinateY = at.y();
        // Through the model, so that every canvas of the map shows it.
        if (!maps()->addemapObject(object)) {
            // Deleting the object also takes it out of its parent, the model. The remaining rows
            // are still tried.
            delete object;
            message(kHotRegionFailedText);
            continue;
        }
        Widget_emap_Object *w = makeObjectWidget(object);
        w->show();
        w->raise();
        raiseThumbnail();
        announce(object, KvEMapsModel::OBJ_ADD);
        emit showEditEmapObjectButton(true, KvEmapObject::LinkSpot);
    }
}

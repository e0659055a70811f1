/*
 * Paints a node from its kind, state, port and texts, and folds or unfolds the branch below it. A
 * state arrives through setCurStatus, often by the device's signal, and selects the colour, the
 * picture and the button. Painting also records data for later calls: m_btnRect, which
 * mousePressEvent tests, and m_font, which ShowCompleteName measures with. Folding works on the
 * direct child items, since Qt hides everything beneath a hidden item. A double click on a switch
 * that is not offline opens its details.
 */
#include "kvRectItem.h"

#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvEquipmentModel.h"
#include "CXmlLanguage.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "kvDevicedetails.h"

#include <QColor>
#include <QDebug>
#include <QFontMetrics>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolTip>

namespace {

constexpr qreal kNodeRepaintScale = 1.01;
constexpr int kDetailsTitle = 1971;
constexpr int kBadgeBase = 1969;
// Not 1968: that text names the on/off column of the port attributes.
constexpr int kBadgeSwitch = 4043;
constexpr int kBadgeUnknown = 648;
constexpr int kBadgeOther = 2230;
constexpr int kPortText = 708;
constexpr int kDot = 20;

// Uplink ports of the three PoE switch models.
constexpr quint64 kModel4 = 0x4B760700012F0501ULL;
constexpr quint64 kModel8 = 0x4B760700012F0901ULL;
constexpr quint64 kModel16 = 0x4B76070001331802ULL;

// Gives the uplink's label when both model code and port match, for example G2 for kModel16 with
// port 18. An empty result tells portText to use the plain port number.
QString uplinkName(quint64 code, int port)
{
    if (code == kModel4 && port == 5)
        return QStringLiteral("G1");
    if (code == kModel8 && port == 9)
        return QStringLiteral("G1");
    if (code == kModel16 && port == 17)
        return QStringLiteral("G1");
    if (code == kModel16 && port == 18)
        return QStringLiteral("G2");
    return QString();
}

// The letter is part of a picture name, used for the state dot and for the button. A state other
// than alarm or offline gives b.
QString stateLetter(int state)
{
    return state == kvtopology::kStateAlarm ? QStringLiteral("r")
           : state == kvtopology::kStateOffline ? QStringLiteral("g")
                                                : QStringLiteral("b");
}

// The few pictures of the nodes' buttons and state dots, each read once: every
// node sets its button when made and again for each level shown, and a map
// holds hundreds of nodes. Graphics items live on the GUI thread alone.
QImage picture(const QString &url)
{
    static QHash<QString, QImage> pictures;
    auto it = pictures.constFind(url);
    // A picture that cannot be loaded is stored as a null image too, so its file is not tried
    // again on every paint.
    if (it == pictures.constEnd())
        it = pictures.insert(url, QImage(url));
    return it.value();
}

} // namespace

kvRectItem::kvRectItem(int devType, const QString &name, const QString &ip, const QString &mac, QGraphicsItem *parent)
    : QObject(nullptr), QGraphicsItem(parent), m_nDevType(devType), m_strName(name), m_strIp(ip), m_strMac(mac)
{
    init();
}

// The colour is owned by the node; the device is not and is left alone.
kvRectItem::~kvRectItem() { delete m_pColor; }

void kvRectItem::init()
{
    // The item's origin is the centre of its box, so by default the node reaches from -120 to 120
    // across and from -60 to 60 down.
    setRect(QRectF(-120, -60, 240, 120));
    setButton(QStringLiteral("Switch/b-"));
    m_pColor = new QColor(kvtopology::accentColour());
}

void kvRectItem::setButton(const QString &name)
{
    // The early return needs a loaded image as well as the same name, because a node starts with
    // neither.
    if (name == m_btnName && !m_btnImage.isNull())
        return;
    m_btnName = name;
    m_btnImage = picture(ResFun::GetSvgResUrlByName(name, true));
}

void kvRectItem::setRect(const QRectF &r)
{
    if (r == m_rect)
        return;
    // The scene must hear of the change while boundingRect still gives the old area. Emptying the
    // cache afterwards makes the next call take the new m_rect.
    prepareGeometryChange();
    m_rect = r;
    m_boundingRect = QRectF();
    update();
}

QRectF kvRectItem::boundingRect() const
{
    if (m_boundingRect.width() == 0 && m_boundingRect.height() == 0)
        m_boundingRect = m_rect;
    return m_boundingRect;
}

void kvRectItem::setCurDevice(DeviceIteminfo *dev)
{
    if (!dev)
        return;
    m_pCurDevice = dev;
    // The unique connection keeps one signal from running setCurStatus twice when the same device
    // is set again. A null device changes nothing.
    connect(dev, &DeviceIteminfo::sendSwitchStatus, this, &kvRectItem::setCurStatus, Qt::UniqueConnection);
}

QColor kvRectItem::stateColour() const
{
    if (m_nStatus == kvtopology::kStateAlarm)
        return QColor(QStringLiteral("#ff0000"));
    if (m_nStatus == kvtopology::kStateOffline)
        return QColor(QStringLiteral("#666666"));
    return QColor(kvtopology::accentColour());
}

// The sign shows what a click will do: minus while the children are visible, plus while they are
// hidden. An expanded node in alarm gives "Switch/r-".
QString kvRectItem::buttonName(bool expanded) const
{
    return QStringLiteral("Switch/") + stateLetter(m_nStatus) + (expanded ? QStringLiteral("-") : QStringLiteral("+"));
}

// Unknown switches and groups share one text, and a kind not listed here gets the base's text.
QString kvRectItem::badgeText() const
{
    switch (m_nDevType) {
    case kvtopology::kKindBase:
        return LoadStringFromID(kBadgeBase);
    case kvtopology::kKindSwitch:
        return LoadStringFromID(kBadgeSwitch);
    case kvtopology::kKindNvr:
    case kvtopology::kKindDvr:
    case kvtopology::kKindCamera:
        return kvtopology::recorderOrCameraName(m_nDevType);
    case kvtopology::kKindUnknownSwitch:
    case kvtopology::kKindGroup:
        return LoadStringFromID(kBadgeUnknown);
    case kvtopology::kKindOther:
        return LoadStringFromID(kBadgeOther);
    default:
        return LoadStringFromID(kBadgeBase);
    }
}

// Builds the name from a family for the kind and a suffix for the state: a camera in alarm gives
// "Switch/MetachannelAlarm", and in the normal state "Switch/Metachannel".
QString kvRectItem::pictureName() const
{
    QString family;
    switch (m_nDevType) {
    case kvtopology::kKindBase:
        family = QStringLiteral("Switch/NetworkNode");
        break;
    case kvtopology::kKindSwitch:
        family = QStringLiteral("Switch/Switchdevice");
        break;
    case kvtopology::kKindCamera:
        family = QStringLiteral("Switch/Metachannel");
        break;
    case kvtopology::kKindUnknownSwitch:
        // Returns at once, so an unknown switch keeps the same picture in every state.
        return QStringLiteral("Switch/Switchdevice");
    case kvtopology::kKindNvr:
    case kvtopology::kKindDvr:
    case kvtopology::kKindGroup:
    case kvtopology::kKindOther:
        family = QStringLiteral("Switch/Normaldevice");
        break;
    default:
        // An empty name makes paint leave the picture out.
        return QString();
    }
    if (m_nStatus == kvtopology::kStateAlarm)
        return family + QStringLiteral("Alarm");
    if (m_nStatus == kvtopology::kStateOffline)
        return family + QStringLiteral("Offline");
    return family;
}

// Describes the port of the switch this node hangs on, found by m_strSwitchMac. Port 9 of a
// kModel8 switch reads G1, while port 3 gives the port text followed by ": 3". Without a known
// switch the plain number is used, and a port of zero or less gives no text.
QString kvRectItem::portText() const
{
    if (m_nPort <= 0)
        return QString();
    if (!m_strSwitchMac.isEmpty()) {
        for (DeviceIteminfo *dev : kvtopology::devices()) {
            if (dev->m_macAddr == m_strSwitchMac) {
                const QString uplink = uplinkName(dev->m_devSubType, m_nPort);
                if (!uplink.isEmpty())
                    return uplink;
            }
        }
    }
    return QStringLiteral("%1: %2").arg(LoadStringFromID(kPortText)).arg(m_nPort);
}

void kvRectItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const qreal x = m_rect.x();
    const qreal y = m_rect.y();
    const qreal w = m_rect.width();
    const qreal h = m_rect.height();
    const QColor colour = stateColour();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->setPen(QPen(colour, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawRoundedRect(m_rect, 10, 10, Qt::AbsoluteSize);
    // A top node has no parent item and gets no state dot on its upper edge.
    if (parentItem()) {
        const QImage dot = picture(ResFun::GetSvgResUrlByName(QStringLiteral("Switch/") + stateLetter(m_nStatus), true));
        painter->drawImage(QRect(int(x + w / 2 - 10), int(y - 10), kDot, kDot), dot);
    }
    // From here on this local hides the function picture, so images that need the function must be
    // fetched above this line or through setButton.
    const QString picture = pictureName();
    if (!picture.isEmpty())
        painter->drawPixmap(QRect(int(x + w / 10), int(y + h / 4), int(w / 4), int(h / 2)),
                            QPixmap(ResFun::GetPngResUrlByName(picture, true)));
    // Kept for ShowCompleteName, which has to measure with the same font to know which texts were
    // cut.
    m_font = painter->font();
    const QString badge = badgeText();
    const QFontMetrics metrics(m_font);
    const QRect textRect = metrics.boundingRect(badge);
    // tx centres the text and ty is its baseline, not its top. In the default box a badge 40 wide
    // starts at x -20 with its baseline at y -30.
    const int tx = int(x + (w - textRect.width()) / 2);
    const int ty = int(y + h / 4);
    // The pill spans the text's ascent and descent, so white letters never
    // stand out of it whatever the font size.
    QPainterPath badgePath;
    badgePath.addRoundedRect(QRectF(tx - 5, ty - metrics.ascent() - 1, textRect.width() + 10, metrics.height() + 2),
                             10, 10, Qt::AbsoluteSize);
    painter->setPen(QPen(colour, 2));
    painter->fillPath(badgePath, colour);
    painter->drawPath(badgePath);
    painter->setPen(QPen(Qt::white, 2));
    painter->drawText(QPoint(tx, ty), badge);
    painter->setPen(QPen(colour, 2));
    const QString port = portText();
    if (!port.isEmpty())
        painter->drawText(QRect(int(x + w / 10 + 10), int(y + 3 * h / 4), int(w / 4), int(h / 2)), port,
                          QTextOption());
    QString name = m_strName;
    // The copy is shortened and m_strName stays whole, since the tool tip shows the full text.
    geteElidedText(painter->font(), name, int(w / 2));
    painter->drawText(QRectF(int(x + w / 2), int(y + 3 * h / 7), int(w / 2), 16), name, QTextOption());
    QString ip = m_strIp;
    geteElidedText(painter->font(), ip, int(w / 2));
    painter->drawText(QRectF(int(x + w / 2), int(y + 5 * h / 7), int(w / 2), 16), ip, QTextOption());
    const int bx = int(x + w / 2 - 10);
    // The button straddles the middle of the lower edge: in the default box it covers x -10 to 10
    // and y 50 to 70.
    const int by = int(y + h - 10);
    if (m_nChildrenCount != 0)
        painter->drawImage(QRect(bx, by, kDot, kDot), m_btnImage);
    // Stored in item coordinates for mousePressEvent. Before the first paint the rectangle is
    // empty and contains no click.
    m_btnRect = QRectF(bx, by, kDot, kDot);
}

// Shortens text in place and returns true if it was too wide; text that fits is left untouched.
// The width of three dots is taken off first: with 120 available and dots 10 wide, the result has
// to fit into 110.
bool kvRectItem::geteElidedText(const QFont &font, QString &text, int width)
{
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(text) <= width)
        return false;
    text = metrics.elidedText(text, Qt::ElideRight, width - metrics.horizontalAdvance(QStringLiteral("...")));
    return true;
}

// Maps through the first view of the scene. Without a view the scene position is returned, and
// without a scene (0, 0).
QPointF kvRectItem::getGlobalPos(QPointF itemPos) const
{
    if (!scene())
        return QPointF(0, 0);
    const QPointF scenePos = mapToScene(itemPos);
    const QList<QGraphicsView *> views = scene()->views();
    if (views.isEmpty())
        return scenePos;
    QGraphicsView *view = views.first();
    return view->viewport()->mapToGlobal(view->mapFromScene(scenePos));
}

// Shows the full name or IP as a tool tip where paint had to cut it. The positions and the half
// width repeat those in paint, so the two must be changed together.
void kvRectItem::ShowCompleteName()
{
    qDebug() << "ShowCompleteName" << "ip:" << m_strIp;
    const qreal x = m_rect.x();
    const qreal y = m_rect.y();
    const qreal w = m_rect.width();
    const qreal h = m_rect.height();
    const struct {
        QString text;
        QPointF at;
    } lines[] = {{m_strName, QPointF(x + w / 2, y + 3 * h / 7)}, {m_strIp, QPointF(x + w / 2, y + 5 * h / 7)}};
    for (const auto &line : lines) {
        // geteElidedText alters its argument, so it gets a copy; just its answer matters here.
        QString copy = line.text;
        if (geteElidedText(m_font, copy, int(w / 2)))
            QToolTip::showText(getGlobalPos(line.at).toPoint(), line.text, nullptr, QRect(), kToolTipMs);
    }
}

// Each view is scaled by 1.01 and straight back, which makes it work out its transform anew while
// the zoom stays the same apart from rounding.
void kvRectItem::repaintViews()
{
    if (scene()) {
        for (QGraphicsView *view : scene()->views()) {
            view->scale(kNodeRepaintScale, kNodeRepaintScale);
            view->scale(1 / kNodeRepaintScale, 1 / kNodeRepaintScale);
            view->update();
        }
    }
    update();
}

void kvRectItem::setChildHide()
{
    // Each child is switched by its own visibility, so children in mixed states swap rather than
    // align, and the button follows the last one. A node without children keeps its button.
    for (QGraphicsItem *child : childItems()) {
        if (child->isVisible()) {
            child->hide();
            setButton(buttonName(false));
        } else {
            child->show();
            setButton(buttonName(true));
        }
    }
    repaintViews();
}

// Unlike setChildHide this sets one state for all direct children, whatever they showed before.
// The button is set inside the loop so that a node without children keeps the one it has.
void kvRectItem::setChildStatus(bool show)
{
    for (QGraphicsItem *child : childItems()) {
        setButton(buttonName(show));
        child->setVisible(show);
    }
    repaintViews();
}

void kvRectItem::setCurStatus(int status)
{
    // A value outside the known states is dropped, and the node keeps its last valid state.
    if (status < kvtopology::kStateNormal || status > kvtopology::kStateOffline)
        return;
    m_nStatus = status;
    *m_pColor = stateColour();
    // The button's colour depends on the state, so its name is built again, with the sign taken
    // from the child's present visibility.
    for (QGraphicsItem *child : childItems())
        setButton(buttonName(child->isVisible()));
    repaintViews();
}

// The first device on a port creates that port's list; further ones are appended to it in order of
// arrival.
void kvRectItem::addPortChildDev(int port, _PortdevInfo info) { m_mapPortChildDev[port].append(info); }

void kvRectItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // The button is tested first, and a hit does not reach the base class, so folding a branch
    // does not also select the node.
    if (m_btnRect.contains(event->pos())) {
        setChildHide();
        event->accept();
        return;
    }
    QGraphicsItem::mousePressEvent(event);
}

void kvRectItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event) { QGraphicsItem::mouseMoveEvent(event); }
void kvRectItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event) { QGraphicsItem::mouseReleaseEvent(event); }

void kvRectItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    event->accept();
    // Details need a switch with a device behind it that is not offline; for other nodes the
    // double click is consumed without effect.
    if (m_nDevType != kvtopology::kKindSwitch || !m_pCurDevice || m_nStatus == kvtopology::kStateOffline)
        return;
    auto *details = new kvDevicedetails(true, nullptr);
    details->InitDevice(m_pCurDevice);
    details->getDevicedetails();
    // Framed over the main window, also when the page has a window of its own.
    QWidget *mainWindow = qobject_cast<QWidget *>(Model_ServiceLocator::mainWnd());
    // The frame lives on the stack and is destroyed when this handler returns, so nothing may keep
    // a pointer to it.
    Dialog_Base frame(details, LoadStringFromID(kDetailsTitle), mainWindow, true, 0);
    frame.setWindowModality(Qt::ApplicationModal);
    frame.show();
    frame.activateWindow();
    frame.raise();
    kvwidgets::runDialog(&frame);
}

/*
 * Holds what a node shows as plain public fields, next to the state and geometry that painting and
 * clicks share. The functions from badgeText to buttonName derive their results from these fields
 * on each call, so a changed field shows at the next paint. Changes of size and state should go
 * through setRect and setCurStatus, which also refresh the cached area, the button and the views.
 */
#pragma once
// One node of the topology picture: the hidden base of the map, a switch, a
// recorder, a camera, a placeholder for the devices behind one port or
// another device. Its child items are the links to its child nodes.
#include "kvTopologyRecords.h"

#include <QFont>
#include <QGraphicsItem>
#include <QImage>
#include <QObject>
#include <QRectF>

class DeviceIteminfo;
class QColor;

class kvRectItem : public QObject, public QGraphicsItem {
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)
public:
    // Differs from the value of kvLineItem, so type() tells nodes and links apart in a scene.
    static constexpr int kType = QGraphicsItem::UserType + 1;
    static constexpr int kToolTipMs = 5000;

    kvRectItem(int devType, const QString &name, const QString &ip, const QString &mac,
               QGraphicsItem *parent = nullptr);
    ~kvRectItem() override;

    int type() const override { return kType; }
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    void init();
    void setRect(const QRectF &r);
    void setCurDevice(DeviceIteminfo *dev);
    DeviceIteminfo *getCurDevice() const { return m_pCurDevice; }
    // The count is kept by hand and is not tied to childItems; paint draws the button when it is
    // not zero.
    void setCurChildrenPlus() { ++m_nChildrenCount; }
    int getCurChildrenCount() const { return m_nChildrenCount; }
    void setChildHide();
    void setChildStatus(bool show);
    void addPortChildDev(int port, _PortdevInfo info);
    static bool geteElidedText(const QFont &font, QString &text, int width);
    QPointF getGlobalPos(QPointF itemPos) const;
    void ShowCompleteName();

    // What paint shows, for the views and the tests.
    QString badgeText() const;
    QString portText() const;
    QString pictureName() const;
    QColor stateColour() const;
    QString buttonName(bool expanded) const;
    const QRectF &buttonRect() const { return m_btnRect; }
    QString buttonPicture() const { return m_btnName; }

public slots:
    void setCurStatus(int status);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;

public:
    int m_nChildIndex = 0;
    // Not owned by the node, and null until setCurDevice is given a device.
    DeviceIteminfo *m_pCurDevice = nullptr;
    QRectF m_rect;
    // Mutable because the const boundingRect fills it on demand; an empty rectangle means not yet
    // computed.
    mutable QRectF m_boundingRect;
    int m_nChildrenCount = 0;
    QRectF m_btnRect;
    QImage m_btnImage;
    int m_nDevType = 0;
    QString m_strName;
    QString m_strIp;
    // The key is the port number, and one port can have several devices.
    QMap<int, QList<_PortdevInfo>> m_mapPortChildDev;
    QList<_otherdevInfo> m_listOtherDev;
    QString m_strMac;
    // The MAC of the switch whose port is m_nPort; portText needs both to name an uplink.
    QString m_strSwitchMac;
    int m_nPort = 0;
    int m_nStatus = 0;
    QColor *m_pColor = nullptr;
    QFont m_font;

private:
    void setButton(const QString &name);
    void repaintViews();

    QString m_btnName;
};

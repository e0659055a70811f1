/*
 * Lays out a hot spot's labels, fills them from the camera record and paints the ball, the panel
 * and the selection marks. A left press on the ball does not select the spot by itself: it emits
 * eMapObjectPress, and the selection flag changes through mousePress and clearMousePress. The
 * record is held by pointer and read again in updateMapChannelInfo, so it must still exist at each
 * such call.
 */
#include "kvEditScene_emap_Object.h"

#include "CXmlLanguage.h"
#include "ResFun.h"
#include "kvLineEdit.h"
#include "kvSceneSingleEmap.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>
#include <QPixmap>
#include <QCursor>

namespace {
constexpr int kNameShortAt = 9;
constexpr int kNameKeep = 5;
constexpr int kMarkSide = 5;

// The expanding spacer pushes the value to the right edge. The row has no parent yet; the caller's
// addLayout takes ownership of it.
QHBoxLayout *countRow(QLabel *caption, QLabel *value)
{
    auto *row = new QHBoxLayout;
    row->addWidget(caption);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(value);
    return row;
}
} // namespace

kvEditScene_emap_Object::kvEditScene_emap_Object(kvEditSceneObject *object, QWidget *parent)
    : QWidget(parent), m_pObject(object)
{
    setWindowTitle(QStringLiteral("Form"));
    setFixedSize(kWidth, kHeight);
    auto *column = new QVBoxLayout(this);
    // The labels start 9 pixels inside the dark panel, which paintEvent fills from (30, 44): 30 +
    // 9 = 39 and 44 + 9 = 53.
    column->setContentsMargins(39, 53, column->contentsMargins().right(), column->contentsMargins().bottom());
    mLabChannelName = new QLabel(QStringLiteral("CH1"), this);
    mLabChannelName->setObjectName(QStringLiteral("mLabChannelName"));
    m_LabEnter = new QLabel(QStringLiteral("Enter"), this);
    m_LabdisplayEnter = new QLabel(QStringLiteral("1"), this);
    m_LabExit = new QLabel(QStringLiteral("Exit"), this);
    m_LabdisplayExit = new QLabel(QStringLiteral("1"), this);
    for (QLabel *l : {mLabChannelName, m_LabEnter, m_LabdisplayEnter, m_LabExit, m_LabdisplayExit})
        l->setStyleSheet(QStringLiteral("color:#ffffff;"));
    column->addWidget(mLabChannelName);
    column->addLayout(countRow(m_LabEnter, m_LabdisplayEnter));
    column->addLayout(countRow(m_LabExit, m_LabdisplayExit));
    // Reads through m_pObject at once, so the constructor needs a non-null object.
    updateMapChannelInfo();
    m_name = object->channelName;
    m_LabEnter->setText(LoadStringFromID(1510));
    m_LabExit->setText(LoadStringFromID(938));
}

void kvEditScene_emap_Object::updateMapChannelInfo()
{
    mLabChannelName->setText(m_pObject->channelName);
    m_LabdisplayEnter->setText(QString::number(uint(m_pObject->enterCnt)));
    m_LabdisplayExit->setText(QString::number(uint(m_pObject->exitCnt)));
}

void kvEditScene_emap_Object::mousePress()
{
    m_bPressed = true;
    update();
}

void kvEditScene_emap_Object::clearMousePress()
{
    m_bPressed = false;
    update();
}

QString kvEditScene_emap_Object::getObjectNameDrawText() const
{
    // A name of 8 UTF-16 units is returned whole; one of 9 goes through fitted and gets the dots.
    return m_name.size() < kNameShortAt ? m_name : kvLineEdit::fitted(m_name, kNameKeep, 0) + QStringLiteral("...");
}

void kvEditScene_emap_Object::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QPen(m_penColor, 1));
    if (m_bPressed)
        for (const QPoint &corner : {QPoint(10, 0), QPoint(45, 0), QPoint(10, 52), QPoint(45, 52)})
            painter.drawRect(QRect(corner, QSize(kMarkSide, kMarkSide)));
    // Reaches (130, 144), exactly the fixed widget size; alpha 150 lets the map show through.
    // Filled before the ball is drawn, because the two overlap and the ball belongs on top.
    painter.fillRect(QRect(30, 44, 100, 100), QColor(43, 44, 46, 150));
    painter.drawPixmap(QRect(8, 5, 44, 44), QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("emap/emap-hotspot_ball"))));
}

void kvEditScene_emap_Object::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && ballArea().contains(event->pos())) {
        emit eMapObjectPress();
        event->accept();
        return;
    }
    // An ignored press travels on to the parent widget, so a click beside the ball still reaches
    // the map.
    event->ignore();
}

void kvEditScene_emap_Object::enterEvent(QEvent *event)
{
    const QPoint at = mapFromGlobal(QCursor::pos());
    if (ballArea().contains(at)) {
        QToolTip::showText(mapToGlobal(QPoint(30, 38)), m_name, this);
        event->accept();
        return;
    }
    QWidget::enterEvent(event);
}

#include "kvFaceConfigWidget.h"

#include "CXmlLanguage.h"
#include "KvLookEditions.h"
#include "kvpopupwidget.h"

#include <QAction>
#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

kvFaceConfigWidget::kvFaceConfigWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kvFaceConfigWidget"));
    resize(kDefaultWidth, kDefaultHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    // The dark grey edition's pages are dark; the picture area goes with them.
    pal.setColor(QPalette::Window, kvIsLook(KvLook::Graphite) ? QColor(83, 83, 83) : QColor(245, 247, 248));
    setPalette(pal);
    m_pMenu = new kvPopMenuWidget(this);
    m_pActLocal = new QAction(LoadStringFromID(739), this);
    m_pActLocal->setData(1);
    m_pActRemote = new QAction(LoadStringFromID(740), this);
    m_pActRemote->setData(2);
    m_pMenu->addAction(m_pActLocal);
    m_pMenu->addAction(m_pActRemote);
    connect(m_pActLocal, &QAction::triggered, this, &kvFaceConfigWidget::getLocalPicture);
    connect(m_pActRemote, &QAction::triggered, this, &kvFaceConfigWidget::getRemotePicture);
}

kvFaceConfigWidget::~kvFaceConfigWidget() = default;

void kvFaceConfigWidget::setPicName(const QByteArray &picture)
{
    m_PicName = picture;
    update();
}

void kvFaceConfigWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        m_pMenu->popup(QCursor::pos());
}

void kvFaceConfigWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QImage image = QImage::fromData(m_PicName);
    if (!image.isNull())
        painter.drawPixmap(rect(), QPixmap::fromImage(image));
    if (m_PicName.isEmpty()) {
        painter.setBrush(palette().window());
        painter.drawRect(0, 0, width() - 1, height() - 1);
    }
}

void kvFaceConfigWidget::hideEvent(QHideEvent *event)
{
    m_pMenu->hide();
    QWidget::hideEvent(event);
}

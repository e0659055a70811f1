#include "KvFacePicWidget.h"

#include "KvAppSettings.h"
#include "ResFun.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

KvFacePicWidget::KvFacePicWidget(QWidget *parent)
    : QWidget(parent)
{
}

KvFacePicWidget::~KvFacePicWidget()
{
    m_picData.clear();
    m_picPath.clear();
}

QColor KvFacePicWidget::placeholderColour(bool blackEdition)
{
    return blackEdition ? QColor(0, 0, 0) : QColor(18, 27, 35);
}

QRect KvFacePicWidget::playMarkRect(const QSize &widget)
{
    const int half = kPlayMarkSize / 2;
    return QRect(widget.width() / 2 - half, widget.height() / 2 - half, kPlayMarkSize, kPlayMarkSize);
}

void KvFacePicWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QImage picture;
    if (!m_picPath.isEmpty())
        picture.load(m_picPath);
    else if (!m_picData.isEmpty())
        picture.loadFromData(m_picData);
    if (!picture.isNull()) {
        const QPixmap pixmap = QPixmap::fromImage(picture);
        painter.drawPixmap(QRect(0, 0, width(), height()), pixmap, pixmap.rect());
    }
    if (m_picData.isEmpty() && m_isVideo) {
        const KvAppSettings *s = KvAppSettings::instance();
        painter.fillRect(rect(), placeholderColour(s && s->blackPlaceholderEdition));
    }
    if (m_isVideo && !m_picData.isEmpty()) {
        const QPixmap mark(ResFun::GetPngResUrlByName(QStringLiteral("file/video_playBtn")));
        painter.drawPixmap(playMarkRect(size()), mark, mark.rect());
    }
}

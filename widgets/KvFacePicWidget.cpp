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
    QPixmap pixmap;
    if (!m_picPath.isEmpty()) {
        // A file may change under the same name: read at every paint.
        pixmap = QPixmap::fromImage(QImage(m_picPath));
    } else if (!m_picData.isEmpty()) {
        if (m_picData != m_decodedFrom) {
            m_decodedFrom = m_picData;
            m_decoded = QPixmap::fromImage(QImage::fromData(m_picData));
        }
        pixmap = m_decoded;
    }
    if (!pixmap.isNull())
        painter.drawPixmap(QRect(0, 0, width(), height()), pixmap, pixmap.rect());
    if (m_picData.isEmpty() && m_isVideo) {
        const KvAppSettings *s = KvAppSettings::instance();
        painter.fillRect(rect(), placeholderColour(s && s->blackPlaceholderEdition));
    }
    if (m_isVideo && !m_picData.isEmpty()) {
        const QPixmap mark(ResFun::GetPngResUrlByName(QStringLiteral("file/video_playBtn")));
        painter.drawPixmap(playMarkRect(size()), mark, mark.rect());
    }
}

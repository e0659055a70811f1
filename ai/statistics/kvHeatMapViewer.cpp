#include "kvHeatMapViewer.h"

#include "CXmlLanguage.h"
#include "kvStatisticsLook.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {
constexpr int kRampWidth = 200;
constexpr int kRampHeight = 10;
constexpr int kRampAlpha = 160;
constexpr int kFirstColouredValue = 13; // lower densities leave the picture visible
constexpr int kLegendSpacing = 10;
constexpr int kLegendHeight = 40;
constexpr int kDrawTop = 2;
const QSize kRampLabelMinimum(260, 20);
const QColor kDarkEmpty(40, 40, 40);
const QColor kLightEmpty(245, 247, 248);
constexpr int kStringLegendCaption = 1360;
} // namespace

kvHeatMapViewer::kvHeatMapViewer(QWidget *parent) : QWidget(parent)
{
    auto *legend = new QHBoxLayout;
    legend->setSpacing(kLegendSpacing);
    legend->addWidget(new QLabel(LoadStringFromID(kStringLegendCaption), this));
    legend->addSpacing(kLegendSpacing);
    legend->addWidget(new QLabel(QStringLiteral("L"), this));
    m_rampLabel = new QLabel(this);
    m_rampLabel->setScaledContents(true);
    m_rampLabel->setMinimumSize(kRampLabelMinimum);
    legend->addWidget(m_rampLabel);
    legend->addWidget(new QLabel(QStringLiteral("H"), this));
    legend->addStretch();

    auto *column = new QVBoxLayout(this);
    column->addStretch();
    column->addLayout(legend);
    initDensityImage();
}

void kvHeatMapViewer::initDensityImage()
{
    QImage ramp(kRampWidth, kRampHeight, QImage::Format_ARGB32);
    for (int i = 0; i < kRampWidth; ++i) {
        const int a = int(i * 512.0 / kRampWidth);
        const int red = qMax(0, a - 255);
        const int green = a < 256 ? a : 510 - a;
        const int blue = a < 256 ? 255 - a : 0;
        const QRgb colour = qRgba(red, green, blue, kRampAlpha);
        for (int y = 0; y < kRampHeight; ++y)
            ramp.setPixel(i, y, colour);
    }
    m_rampColours = ramp;
    m_ramp = QPixmap::fromImage(ramp);
    m_rampLabel->setPixmap(m_ramp);
}

void kvHeatMapViewer::setBackgroundImage(const QPixmap &picture)
{
    if (picture.isNull())
        return;
    m_background = picture;
    update(m_drawRect);
}

void kvHeatMapViewer::setHeatMapSize(int width, int height)
{
    m_gridWidth = width;
    m_gridHeight = height;
}

void kvHeatMapViewer::setHeatMapData(const QVector<char> &values)
{
    // Both sizes come from the device: the product is taken in 64 bits, so an
    // overflowing pair can never pass for the value count.
    const qint64 cells = qint64(m_gridWidth) * qint64(m_gridHeight);
    if (m_gridWidth <= 0 || m_gridHeight <= 0 || values.isEmpty() || cells != values.size()) {
        m_heatMap = QPixmap();
        return;
    }
    QImage image(m_gridWidth, m_gridHeight, QImage::Format_ARGB32);
    for (int y = 0; y < m_gridHeight; ++y) {
        for (int x = 0; x < m_gridWidth; ++x) {
            const int v = static_cast<unsigned char>(values.at(y * m_gridWidth + x));
            if (v < kFirstColouredValue) {
                image.setPixel(x, y, qRgba(0, 0, 0, 0));
                continue;
            }
            const int column = int(kRampWidth * (v * 0.00390625));
            image.setPixel(x, y, m_rampColours.pixel(qMin(column, kRampWidth - 1), 0));
        }
    }
    m_heatMap = QPixmap::fromImage(image);
    update(m_drawRect);
}

void kvHeatMapViewer::clear()
{
    m_background = QPixmap();
    m_heatMap = QPixmap();
    update(m_drawRect);
}

void kvHeatMapViewer::paintEvent(QPaintEvent *)
{
    if (m_drawRect.isNull())
        return;
    QPainter painter(this);
    if (m_background.isNull())
        painter.fillRect(m_drawRect, kvstats::editions().dark ? kDarkEmpty : kLightEmpty);
    else
        painter.drawPixmap(m_drawRect, m_background);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (!m_heatMap.isNull())
        painter.drawPixmap(m_drawRect, m_heatMap);
}

void kvHeatMapViewer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_drawRect = QRect(QPoint(0, kDrawTop), QPoint(width() - 1, height() - 1 - kLegendHeight));
}

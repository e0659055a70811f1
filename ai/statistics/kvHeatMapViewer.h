#pragma once
// A space heat map: the camera's picture with the device's density grid laid
// over it in false colour, and below it the colour ramp between "L" and "H".
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QVector>
#include <QWidget>

class QLabel;

class kvHeatMapViewer : public QWidget {
public:
    explicit kvHeatMapViewer(QWidget *parent = nullptr);

    void setBackgroundImage(const QPixmap &picture);
    void setHeatMapSize(int width, int height);
    void setHeatMapData(const QVector<char> &values);
    void clear();
    void initDensityImage();

    // For tests and the page: what is drawn.
    const QPixmap &rampPicture() const { return m_ramp; }
    const QImage &rampColours() const { return m_rampColours; }
    const QPixmap &heatMapPicture() const { return m_heatMap; }
    QRect drawingRect() const { return m_drawRect; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPixmap m_ramp;
    QImage m_rampColours; // the ramp as drawn, not premultiplied: the lookup table of the cells
    QPixmap m_heatMap;
    QPixmap m_background;
    QRect m_drawRect;
    QLabel *m_rampLabel = nullptr;
    int m_gridWidth = 0;
    int m_gridHeight = 0;
};

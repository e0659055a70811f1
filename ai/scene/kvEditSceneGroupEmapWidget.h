/*
 * Declares the state that the widget's slots, event handlers and drawing share: a map record, a
 * pixmap, two rectangles and two rates. The record, the move panel and the navigator are raw
 * pointers that start null, and the getters return them as they are, so a caller that asks before
 * they are set gets null. Their classes are forward-declared here, so code that calls through a
 * getter must include the class's own header.
 */
#pragma once
// The drawing area of a group's map page: the map picture at a chosen scale,
// zoomed and panned through the navigator's view rectangle, with one camera
// hot spot per camera of the map record; in edit mode hot spots are dragged.
#include <QPixmap>
#include <QPoint>
#include <QRectF>
#include <QWidget>

class Widget_emap_movePanel;
class kvEditScene_emap_Object;
class kvEditScene_thumbnails_preview;
class kvSceneSingleEmap;

class kvEditSceneGroupEmapWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSliderMin = 20;
    static constexpr int kSliderMax = 200;
    static constexpr int kArrowStep = 3;

    explicit kvEditSceneGroupEmapWidget(QWidget *parent = nullptr);

    void init(kvSceneSingleEmap *map);
    void AddEmapImage(const QByteArray &picture);
    void caculateComparedRate(int width, int height);
    void createWidget();
    void restoreEmapInitStateFromDb();
    void caculateoutPutImageRect(int width, int height);
    void caculateoutPutImageRectForRestore(int width, int height);
    void updateEmapObjectsShow();
    void caculateEmapObjectsShowPos(kvEditScene_emap_Object *spot);

    // Plain public flag: writing it runs no code and schedules no repaint, so a writer that needs
    // a redraw must call update().
    bool m_bEditMode = false;

    // ---- read by tests ----
    kvEditScene_thumbnails_preview *navigator() const { return m_pPreview; }
    Widget_emap_movePanel *movePanel() const { return m_pMovePanel; }
    QRectF outputRect() const { return m_outPutImageRect; }
    QRectF sourceRect() const { return m_sourceRect; }
    double zoomRate() const { return m_zoomRate; }
    double compareRate() const { return m_compareRate; }
    kvSceneSingleEmap *map() const { return m_pEmap; }

public slots:
    void updateEditEmapRes();
    void ProcessEmapObjectPress();
    void forwordToLeft();
    void forwordToUp();
    void forwordToDown();
    void forwordToRight();
    void fullScreen();
    void largerres();
    void smaller();
    void valueChangedRes(int value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void computeOutputRect(int width, int height, bool announce);
    void setSlider(int value);
    void shiftView(double dx, double dy);
    QRect thumbnailArea() const;
    void clearSelection();

    kvSceneSingleEmap *m_pEmap = nullptr;
    Widget_emap_movePanel *m_pMovePanel = nullptr;
    kvEditScene_thumbnails_preview *m_pPreview = nullptr;
    QPixmap m_pixMap;
    // Null rectangle until one is computed; dividing by its width or height before then divides by
    // zero.
    QRectF m_outPutImageRect;
    QRectF m_sourceRect;
    // Both rates start at 1.0, which leaves a length unchanged whether multiplied or divided.
    double m_compareRate = 1.0;
    double m_zoomRate = 1.0;
    // Starts at (-1, -1), outside the widget's own coordinates; QPoint's default of (0, 0) would
    // be a real pixel.
    QPoint m_dragAnchor{-1, -1};
};

#pragma once
// The ruler head of the playback time line: the day's ruler (kvTimeRuler)
// drawn with its labels and ticks, the scroll-earlier, scroll-later and two
// zoom buttons, and dragging of the ruler.
#include "kvTimeRuler.h"

#include <QColor>
#include <QPoint>
#include <QWidget>

class KvClientSvgPushBtn;
class Widget_Playback_TimeCtrl;

class kvTimeHeadWidge : public QWidget {
    Q_OBJECT
public:
    kvTimeHeadWidge(Widget_Playback_TimeCtrl *owner, QWidget *parent = nullptr);

    bool GetCurTimeByPos(int x, QTime &time) { return m_ruler.posToTime(x, time); }
    int GetStartSecondTime() const { return m_ruler.startSecond(); }
    int GetEndSecondTime() const { return m_ruler.endSecond(); }
    int ChangeTimeToPos(int hour, int minute, int second) const { return m_ruler.timeToPos(hour, minute, second); }
    void ZoomChange(bool iswheel);
    void SetDisableBtn(bool disable);
    // The scroll-later button, the first of the three at the right end.
    QWidget *laterButton() const;
    QWidget *zoomInButton() const;
    bool isrcvalidTopArea(const QPoint &p) const;

    const kvTimeRuler &ruler() const { return m_ruler; }
    kvTimeRuler &ruler() { return m_ruler; }
    // Wheel zoom of the owner: one level finer or coarser around the
    // time under the mouse; false when the level did not change.
    bool wheelZoom(bool finer);

signals:
    void SendRefreshSig();

public slots:
    void btnZoomIn(bool iswheel = false);
    void btnZoomOut(bool iswheel = false);
    void btnNext();
    void btnForward();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Init();
    void CreateConnection();
    QTime playTime() const;
    bool clipMode() const;

    Widget_Playback_TimeCtrl *m_owner;
    kvTimeRuler m_ruler;
    bool m_pressed = false;
    QPoint m_curPoint;
    QPoint m_lastPoint;
    QColor m_textColor;
    KvClientSvgPushBtn *m_btnEarlier = nullptr;
    KvClientSvgPushBtn *m_btnLater = nullptr;
    KvClientSvgPushBtn *m_btnZoomPlus = nullptr;
    KvClientSvgPushBtn *m_btnZoomMinus = nullptr;
};

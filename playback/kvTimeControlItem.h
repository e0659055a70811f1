#pragma once
// One row of the playback time line: the window's name, its record files as
// coloured segments over the ruler's span, its play pointer, and a seek
// request when the mouse is released over its recordings.
#include "kvPlaybackTypes.h"

#include <QPoint>
#include <QTime>
#include <QWidget>

class QCheckBox;
class kvTimeHeadWidge;
class Widget_Playback_TimeCtrl;

class kvTimeControlItem : public QWidget {
    Q_OBJECT
public:
    kvTimeControlItem(int index, kvTimeHeadWidge *head, Widget_Playback_TimeCtrl *control, QWidget *parent = nullptr);
    ~kvTimeControlItem() override;

    void AddRecFileWnd(const _recfile_info_t &file, unsigned int recordType, const unsigned int *recordTypeEx,
                       void *daySession);
    void SetCheckStatus(bool checked);
    static int compareTime(const DateTime &a, const DateTime &b);

    int index() const { return m_index; }
    _WndInfo *wndInfo() { return m_info; }
    void *daySession() const { return m_daySession; }
    QCheckBox *checkBox() const { return m_check; }

signals:
    void SendChangePos(QTime tm, int index, bool mouse = false);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void DrawPointer(QPainter *painter, int x, int y, int length, const QColor &color, bool arrow);

    int m_index;
    bool m_pressed = false;
    QPoint m_pressPoint;
    QCheckBox *m_check = nullptr;
    _WndInfo *m_info = nullptr;
    void *m_daySession = nullptr;
    kvTimeHeadWidge *m_head;
    Widget_Playback_TimeCtrl *m_control;
};

#pragma once
// The time line under the playback window grid: the ruler head on top and
// one record bar per playback window below it. It keeps each window's
// record files and play pointer, shows one pointer per window or a single
// shared pointer for synchronous playback, and turns releases on the bars
// and the windows' seek requests into one signal, SendChangePos.
#include "kvPlaybackTypes.h"

#include <QDate>
#include <QList>
#include <QPoint>
#include <QScrollArea>
#include <QTime>
#include <QVector>
#include <QWidget>

class QPainter;
class kvTimeControlItem;
class kvTimeHeadWidge;

// A scroll area whose wheel never scrolls: the wheel goes on to the parent.
class KvcrollArea : public QScrollArea {
    Q_OBJECT
public:
    using QScrollArea::QScrollArea;

protected:
    void wheelEvent(QWheelEvent *event) override;
};

class Widget_Playback_TimeCtrl : public QWidget {
    Q_OBJECT
public:
    // windowCount <= 0: GlobalArg::supportPlayBackWnd() (16 when unset).
    explicit Widget_Playback_TimeCtrl(QWidget *parent = nullptr, int windowCount = 0);
    ~Widget_Playback_TimeCtrl() override;

    bool m_bSingleWnd = false;
    // Written by the day search.
    QTime m_searchBeginTime;
    QTime m_searchEndTime;
    QDate m_searchDate;

    int windowCount() const { return m_bars.size(); }
    void setCurSelWnd(int index);
    int GetCurSelWnd_() const { return m_selected; }
    void setSearchChlNum(int layout);
    void SetFaceModeState(bool on);
    // The pop-up window's control: the pointer reaching the end of the last
    // record reports RecfileOutOfBounds instead of moving on.
    void setFisheyeFlag(bool on) { m_fisheye = on; }

    void AddWndRecTime(int index, const _recfile_info_t &file, unsigned int recordType,
                       const unsigned int *recordTypeEx, void *daySession);
    void ClearWndRecFile(int index);
    int getAllRecFilesCount(int index) const;
    int GetWndRecFileNum(int index) const { return getAllRecFilesCount(index); }
    QList<_recfile_info_t> *getAllRecFiles(int index);
    _WndInfo *getWndRecTime(int index);
    kvTimeControlItem *getTimeItemWidget(int index);
    unsigned int getRecordFileType(int index) const;
    void *getdaysessionid(int index) const;
    void AddWndRecTimeFish(const _WndInfo *source, int index);
    bool IsValidTime(int index, const QTime &time) const;

    void ShowPointer(int index, bool show, bool all);
    void SetPointerPos(int index, int hour, int minute, int second, bool all);
    QTime getCurPlayTime(int index) const;
    bool isSharedPointer() const { return m_sharedPointer; }
    bool isClipMode() const { return m_clipMode; }

    bool isrcvalidBottomArea(const QPoint &p) const;
    kvTimeHeadWidge *head() const { return m_head; }
    QScrollArea *scrollArea() const;
    QWidget *sharedPointerLine() const { return m_sharedLine; }
    // The pointer mark ("playback/Pointer", 9 x 5 just above the bars) at
    // x; which 1 makes its grab area the clip start's, any other the clip
    // end's.
    void DrawSysPointerImage(QPainter *painter, int x, int y, int length, int which);

    // Clip mode: two points on the ruler and a check box per bar mark a
    // cut and the windows it is taken from.
    void setVideoClipModel(bool on);
    void SetBtnStatus(bool clip);
    void ShowDefaultThirtyMin();
    void setVideoClipValidPoint(QPoint &point);
    unsigned int GetCutCheckCount() const;
    QTime getCutStartTime() const;
    QTime getCutEndTime() const;
    void setVideoClipArgument();
    QString cutStartText() const { return m_clipStartText; }
    QString cutEndText() const { return m_clipEndText; }
    QPoint clipStartPoint() const { return m_clipStartPoint; }
    QPoint clipEndPoint() const { return m_clipEndPoint; }
    QWidget *clipStartLine() const { return m_clipStartLine; }
    QWidget *clipEndLine() const { return m_clipEndLine; }

signals:
    void RecfileOutOfBounds(int index);
    void SendChangePos(QTime tm, int index, bool mouse);
    void ResetVideoClipRequest();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void Init(int windowCount);
    bool valid(int index) const { return index >= 0 && index < m_bars.size(); }
    void showOnlySelected();
    void refreshLine(QMouseEvent *event);
    void repaintLater();
    void initClip();
    void clipPress(const QPoint &pos);
    void clipMove(const QPoint &pos);
    void clipRelease();
    void paintClip(QPainter &painter);
    void placeClipLine(QWidget *line, int x);
    // The ruler's span or scale changed: the clip points go back to the
    // columns of their times.
    void followClipTimes();

    QVector<kvTimeControlItem *> m_bars;
    kvTimeHeadWidge *m_head = nullptr;
    KvcrollArea *m_scroll = nullptr;
    int m_selected = 0;
    bool m_sharedPointer = false;
    QTime m_sharedTime;
    bool m_fisheye = false;
    bool m_face = false;
    bool m_clipMode = false;
    QPoint m_mousePoint;
    QString m_hoverText;
    bool m_lineDrag = false;
    QPoint m_linePoint;
    QWidget *m_redLine = nullptr;
    QWidget *m_sharedLine = nullptr;
    QWidget *m_clipStartLine = nullptr;
    QWidget *m_clipEndLine = nullptr;
    QString m_clipStartText;
    QString m_clipEndText;
    QPoint m_clipStartPoint;
    QPoint m_clipEndPoint;
    bool m_dragClipStart = false;
    bool m_dragClipEnd = false;
    bool m_clipPressed = false;
    QRect m_clipStartHit;
    QRect m_clipEndHit;
};

#pragma once
// The time line of the local playback page: a ruler of one day (twelve
// divisions, six zoom levels), rows with the recorded spans of the windows'
// files (four rows, or one for the selected window), a play pointer per
// window or one shared pointer for synchronous play, and the time under the
// mouse. A release in a row before the end of that row's last record asks
// for a seek through SendChangePos. It keeps only what it is given.
#include "kvLocalPlaybackLook.h"
#include "kvPlaybackTypes.h"
#include "kvTimeRuler.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QTime>
#include <QVector>
#include <QWidget>

class KvClientSvgPushBtn;

class Widget_LocalPlayback_TimeCtrl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFourRows = 4;
    static constexpr int kRowHeight = 25;
    static constexpr int kBarHeight = 20;

    // windowCount <= 0: GlobalArg::supportPlayBackWnd() (16 when unset).
    explicit Widget_LocalPlayback_TimeCtrl(QWidget *parent = nullptr, int windowCount = 0);

    // 4: four rows for windows 1 to 4; any other value: the selected window.
    void setSearchChlNum(int n);
    int searchChlNum() const { return m_nSearchChlNum; }
    void setCurSelWnd(int wnd) { m_nCurSelWnd = wnd; }
    int curSelWnd() const { return m_nCurSelWnd; }
    void AddWndRecTime(int wnd, const _recfile_info_t &info);
    void ClearWndRecFile(int wnd);
    int GetWndRecFileNum(int wnd) const;
    const QList<_recfile_info_t> &wndRecFiles(int wnd) const;
    void ShowPointer(int wnd, bool show, bool sync);
    void SetPointerPos(int wnd, int h, int m, int s, bool sync);
    bool isPointerShown(int wnd) const;
    QTime pointerTime(int wnd) const;
    bool isSyncPointerShown() const { return m_bSyncPointer; }
    QTime syncTime() const { return m_tmSync; }
    // Whether t lies between the first record's start and the last record's
    // end (gaps count as valid); false without records.
    bool IsValidTime(int wnd, const QTime &t) const;
    // Pixel column of a time of day relative to the time area's left edge.
    int ChangeTimeToPos(int h, int m, int s) const;
    // Time at widget column x added to t; false outside the time area.
    bool GetCurTimeByPos(int x, QTime &t);
    int GetStartSecondTime() const { return m_ruler.startSecond(); }
    // The row whose rectangle holds p, -1 for none.
    int GetCurSelWnd(const QPoint &p) const;
    static int compareTime(const DateTime &a, const DateTime &b);

    // The view, for the page and tests.
    int zoomLevel() const { return m_ruler.zoomLevel(); }
    QStringList rulerLabels() const;
    QTime viewStart() const { return m_ruler.beginTime(); }
    QTime seekTime() const { return m_tmSeek; }
    QString mouseText() const { return m_strTip; }
    // Spans of a drawn row: columns of the widget, both included.
    struct Span {
        int left;
        int right;
        QColor color;
    };
    QVector<Span> rowSpans(int row) const;
    int timeAreaLeft() const { return kvTimeRuler::kOrigin; }
    int scalePixels() const { return m_ruler.unitWidth(); }

signals:
    void SendChangePos(QTime tm, int wndIndex);

public slots:
    void btnZoomIn();
    void btnZoomOut();
    void btnNext();
    void btnForward();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct WndTimeInfo {
        bool bShowPointer = false;
        QTime tmPointer{0, 0, 0};
        QList<_recfile_info_t> recList;
    };

    bool inRange(int wnd) const { return wnd >= 0 && wnd < m_info.size(); }
    int drawnRows() const { return m_nSearchChlNum == kFourRows ? kFourRows : 1; }
    int rowWindow(int row) const { return m_nSearchChlNum == kFourRows ? row : m_nCurSelWnd; }
    QTime referenceTime() const;
    void ZoomChange();
    void AutoGoToMovPos();
    QRect rulerArea() const;
    QRect rowsArea() const;
    void refreshMouseText(int x);
    void setShape(Qt::CursorShape shape);
    void DrawPointer(QPainter *p, int x, int y, int h, const QColor &c) const;
    void drawPointers(QPainter &p);
    static QTime lastEnd(const QList<_recfile_info_t> &files, bool lastOnly);

    QVector<WndTimeInfo> m_info;
    kvTimeRuler m_ruler;
    int m_nRightMargin = 15;
    QTime m_tmSync;
    bool m_bSyncPointer = false;
    QTime m_tmSeek{0, 0, 0};
    QPoint m_ptMouse;
    QPoint m_ptLastMouse;
    QString m_strTip;
    bool m_bMoveRuler = false;
    bool m_bPressRow = false;
    bool m_bShowDragPointer = false;
    int m_nDragX = 0;
    int m_nPressWnd = -1;
    int m_nCursorShape = -1;
    int m_nSearchChlNum = kFourRows;
    int m_nCurSelWnd = 0;
    QFont m_pFont;
    QColor m_rulerFill;
    QColor m_rowsFill;
    QColor m_scalePen;
    QColor m_labelPen;
    QColor m_rulerTextPen;
    // The edition's colours, chosen once at construction.
    kvlocalpb::TimeLineColours m_colours;
    KvClientSvgPushBtn *m_btnLeft = nullptr;
    KvClientSvgPushBtn *m_btnRight = nullptr;
    KvClientSvgPushBtn *m_btnZoomOut = nullptr;
    KvClientSvgPushBtn *m_btnZoomIn = nullptr;
};

#pragma once
// The time ruler of the backup page: the shown date, six zoom steps, the
// earlier, later, finer and coarser buttons, dragging the day with the
// right button, and the axis that the control's rows and selection lines
// share (kvBackupAxis). Everyone who draws on the axis redraws on
// SendRefreshSig().
#include "kvBackupAxis.h"
#include "kvBackupInputs.h"

#include <QPoint>
#include <QWidget>

class KvClientSvgPushBtn;
class kvVideoTimeControl;

class kvVideoTimeLine : public QWidget {
    Q_OBJECT
public:
    explicit kvVideoTimeLine(QWidget *parent = nullptr);

    int getCurPoint(const QDateTime &t) const { return m_axis.column(t); }
    QDateTime geCurDateTime(int x) const { return m_axis.dateTimeAt(x); }
    bool isShowLine(int x) const { return m_axis.isShown(x); }
    double gethalfwidth() const { return m_axis.halfTick(); }
    QDate getCurDate() const { return m_axis.currentDate(); }
    void setCurDate(const QDate &date);
    void SetRuleType(int type);
    void movetimebar(int dx);
    bool convertTimeToRect(const _FileDownLoad_info_t &file, QRectF &rect) const
    {
        return m_axis.rectOf(file.begin, file.end, rect);
    }
    const kvBackupAxis &axis() const { return m_axis; }
    KvClientSvgPushBtn *finerButton() const { return m_finer; }
    KvClientSvgPushBtn *coarserButton() const { return m_coarser; }
    // The ruler's label of the tick at t: the time, under the user's
    // month-day date at a day's first tick.
    static QString tickLabel(const QDateTime &t, bool dayStart);

signals:
    void SendRefreshSig();

public slots:
    void btnleft();
    void btnright();
    void btnzoomout();
    void btnzoomIn();
    void RefreshPainter();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void changed();
    void zoomButtons();
    QDateTime anchor() const;

    kvBackupAxis m_axis;
    kvVideoTimeControl *m_control = nullptr;
    bool m_dragging = false;
    QPoint m_lastDrag;
    KvClientSvgPushBtn *m_earlier = nullptr;
    KvClientSvgPushBtn *m_later = nullptr;
    KvClientSvgPushBtn *m_finer = nullptr;
    KvClientSvgPushBtn *m_coarser = nullptr;
};

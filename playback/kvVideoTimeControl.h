#pragma once
// The record time line of the backup page: the ruler above four channel
// rows whose found records are coloured bars on the ruler's axis, and a
// range marked with the left button between two thin lines with time
// labels. The range goes out as SendIntervalSing; the page asks for the
// rows' records, whole or within a range.
#include "kvBackupInputs.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

class QLabel;
class kvVideoTimeLine;

class kvVerticalLineWidget : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};

class kvVideoTimeItem : public QWidget {
public:
    kvVideoTimeItem(int index, kvVideoTimeLine *ruler, QWidget *parent = nullptr);

    void setvideoListTime(const _KvDownloadInfo &info);
    void clearvideoinfo();
    const _KvDownloadInfo &info() const { return m_info; }
    // Bytes of the row's files within [begin, end]; narrows the range to
    // what is recorded and lists the files taken.
    quint64 getSelectFileSize(QDateTime &begin, QDateTime &end, QList<_FileDownLoad_info_t> &taken) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    int m_index;
    kvVideoTimeLine *m_ruler;
    _KvDownloadInfo m_info;
};

class kvVideoTimeControl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRows = 4;

    explicit kvVideoTimeControl(QWidget *parent = nullptr);

    void AddRecordInfoList(int index, const _KvDownloadInfo &info);
    kvVideoTimeItem *getVideoItem(int index) const { return m_rows.value(index); }
    void ClearTimeInfo();
    void setCurSelectdate(const QDate &date);
    QList<_KvDownloadInfo> getAllRecordList() const;
    QList<_KvDownloadInfo> getSelectRecordList(const QDateTime &begin, const QDateTime &end) const;
    void RefreshLinePosition(bool emitRange);

    kvVideoTimeLine *ruler() const { return m_ruler; }
    QDateTime selectionBegin() const { return m_begin; }
    QDateTime selectionEnd() const { return m_end; }
    QWidget *beginLine() const { return m_lines[0]; }
    QWidget *endLine() const { return m_lines[1]; }
    QLabel *beginLabel() const { return m_labels[0]; }
    QLabel *endLabel() const { return m_labels[1]; }

signals:
    void SendIntervalSing(QDateTime beginDateTime, QDateTime EndDateTime);
    void SendBeginSig(QDateTime beginDateTime);
    void SendEndSig(QDateTime beginDateTime);

public slots:
    void TimeToPoint(bool bisvalide = false, bool bchangeTime = true);
    void setBeginDateTime(const QDateTime &begintime, bool bisvalide, bool bchangeTime);
    void setEndDateTime(const QDateTime &endtime, bool bisvalide, bool bchangeTime);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    kvVideoTimeLine *m_ruler = nullptr;
    QList<kvVideoTimeItem *> m_rows;
    QDateTime m_begin;
    QDateTime m_end;
    int m_beginColumn = 0;
    int m_endColumn = 0;
    bool m_selecting = false;
    bool m_rightButton = false;
    QWidget *m_lines[2] = {nullptr, nullptr};
    QLabel *m_labels[2] = {nullptr, nullptr};
};

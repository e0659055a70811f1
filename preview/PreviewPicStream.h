/*
 * Keeps the state behind a picture widget with two movable labels: drawPic() feeds the image, the
 * format setters choose how the clock is written, and InitPos() places the labels. A drag changes
 * the same positions that InitPos() set, so namePos() and timePos() return where the operator left
 * them. Positions are in this widget's pixels, not in those of the picture.
 */
#pragma once
// A live picture shown as a sequence of still images, with the channel name
// and a running date-time over it; the operator drags either label to where
// the device should draw it.
#include <QDateTime>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>

class QLabel;
class devBase;

class PreviewPicStream : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 300;
    // m_dragged holds one of these, None when the last press hit no label.
    enum Label { None = -1, NameLabel = 0, TimeLabel = 1 };

    explicit PreviewPicStream(QWidget *parent = nullptr);
    ~PreviewPicStream() override;

    void drawPic(const uchar *data, int length);
    void drawPic(const QImage &image);
    void InitFormat(int dateFormat, int hourFormat);
    void SetApiTimeFormat(int hourFormat, const QString &datePattern);
    void UpdataTime(const QDateTime &time);
    void UpdataTimeEx(const QDateTime &time);
    void InitPos(const QString &name, QPoint namePos, QPoint timePos);
    void SetChnName(const QString &name);
    void HideName(bool visible);
    void HideTime(bool visible);
    void HideOrShowLab(bool visible);
    void setPreviewID(devBase *session, void *handle);
    void ModifyPoint(QPoint &point, int width, int height) const;

    QPoint namePos() const { return m_namePos; }
    QPoint timePos() const { return m_timePos; }
    QLabel *nameLabel() const { return m_nameLabel; }
    QLabel *timeLabel() const { return m_timeLabel; }
    const QImage &picture() const { return m_picture; }
    QString apiDatePattern() const { return m_apiDatePattern; }
    void setTimeStyle(int style) { m_timeStyle = style; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void placeLabel(QLabel *label, QPoint &pos, QRect &rect, QPoint wanted);
    void setTimeText(const QString &text);

    QImage m_picture;
    bool m_dragging = false;
    int m_dragged = None;
    QPoint m_curPoint;
    QPoint m_lastPoint;
    QPoint m_startPoint;
    QPoint m_namePos;
    QPoint m_timePos;
    int m_dateFormat = 0;
    int m_hourFormat = 0;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_timeLabel = nullptr;
    // Hit areas for the mouse; they must change with every move or resize of their label.
    QRect m_nameRect;
    QRect m_timeRect;
    // Stored by setPreviewID() and not deleted by this class.
    devBase *m_session = nullptr;
    void *m_handle = nullptr;
    bool m_apiFormat = false;
    QString m_apiDatePattern = QStringLiteral("dd/MM/yyyy");
    // UpdataTimeEx() accepts 0 and 3 only.
    int m_timeStyle = 0;
};

#pragma once
// The small floating window of the e-map track page: the channel name, a
// hide button, the video of one sighting's span (a face player with its own
// controls hidden), a play/pause button, the current play time, a position
// slider and the end of the span. It reports the end of the span so that
// the track page can go on to the next sighting. Frameless: it moves by a
// drag inside and resizes by its 4-pixel edges.
#include <QDateTime>
#include <QRect>
#include <QWidget>

class KvClientSvgPushBtn;
class KvFacePlaybackWidget;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;
class kvChannelData;

class KvEmapPlaybackWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kEdge = 4;
    static constexpr int kMinWidth = 300;
    static constexpr int kMinHeight = 225;
    static constexpr int kTickMs = 1000;
    static constexpr int kNoRecordDelayMs = 1000;

    explicit KvEmapPlaybackWidget(QWidget *parent = nullptr);
    ~KvEmapPlaybackWidget() override;

    // The section of a window of size `size` under the point (0 centre, 1 left
    // edge, then clockwise: 2 top-left ... 8 bottom-left).
    static int sectionAt(const QPoint &p, const QSize &size);
    // The geometry after dragging `section` of `start` by `offset`, kept at
    // least at the minimum size with the opposite edges in place.
    static QRect resized(const QRect &start, int section, const QPoint &offset, const QSize &minimum);

    void SetPlaybackParam(kvChannelData *channel, const QDateTime &begin, const QDateTime &end);
    void Play();
    void Stop();
    bool isPlaying() const;
    kvChannelData *GetChannel() const { return m_channel; }

    KvFacePlaybackWidget *player() const { return m_Video; }
    QSlider *slider() const { return m_Slider; }
    QLabel *channelLabel() const { return m_LabChName; }
    QLabel *currentTimeLabel() const { return m_LabCurrentTime; }
    QLabel *totalTimeLabel() const { return m_LabTotalTime; }
    KvClientSvgPushBtn *playButton() const { return m_BtnPlay; }
    QPushButton *hideButton() const { return m_BtnHide; }
    QTimer *positionTimer() const { return m_timer; }

signals:
    void HideBtnClicked();
    void FilePlayEndSig(bool ended);

public slots:
    void UpdateBtnState();
    void OnUpdateTimeSlot();
    void OnNoVideoFileSlot();
    void OnFilePlayEndSlot();
    void OnStopPlaySlot();
    void OnTimerTimeout();
    void OnVideoSliderPressed();
    void OnVideoSliderReleased(int value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setPlayImage(bool play);

    QLabel *m_LabChName = nullptr;
    QPushButton *m_BtnHide = nullptr;
    KvFacePlaybackWidget *m_Video = nullptr;
    KvClientSvgPushBtn *m_BtnPlay = nullptr;
    QLabel *m_LabCurrentTime = nullptr;
    QSlider *m_Slider = nullptr;
    QLabel *m_LabTotalTime = nullptr;

    bool m_moving = false;
    bool m_resizing = false;
    QPoint m_pressPoint;
    QRect m_pressGeometry;
    int m_section = 0;
    QTimer *m_timer = nullptr;
    qint64 m_beginSecs = 0;
    qint64 m_endSecs = 0;
    kvChannelData *m_channel = nullptr;
    // Counts the spans set, so that a late report of an earlier span is dropped.
    quint64 m_span = 0;
};

#pragma once
// One cell of a live view grid: owns its live window, binds channels to it,
// starts and stops it with the cell's checks, and lets the operator drag
// its picture onto another cell.
#include <QDateTime>
#include <QFrame>
#include <QPoint>

#include <functional>

class PreviewVideo;
class QDrag;
class simpPlayback;
class kvChannelData;

class PreviewVideoFrame : public QFrame {
    Q_OBJECT
public:
    static constexpr int kMsgInPlayback = 2357;
    static constexpr int kMsgNoRight = 180;
    static constexpr int kMsgNoPlaybackRight = 252;
    static constexpr qint64 kInstantPlaybackMs = 600000;

    PreviewVideoFrame(QWidget *parent, bool unused);
    ~PreviewVideoFrame() override;

    void setChannel(kvChannelData *channel, bool start, bool flag);
    void setZeroChannel(kvChannelData *channel, int streamType);
    void startPreview(bool flag);
    void stopPreview(bool forgetChannel, bool unused);
    void startCapture();
    void startOrStopRecord();
    // A custom tag on the channel's recording, while the window plays.
    void AddCustomTagRecord();
    // Instant playback of the last ten minutes of the cell's channel.
    void startPlayback();
    static QDateTime playbackWindowEnd(const QString &lastPreviewTime, const QDateTime &now);
    static simpPlayback *m_simpePlayback;
    // Runs a cell's drag instead of QDrag::exec (tests; null: exec).
    static void setDragRunner(std::function<void(QDrag *)> runner);
    void openOrCloseSound(bool on);
    // Gives the sound output back to the window (true) or takes it away
    // (false) without changing whether it wants its sound.
    void openSoundSwitchVideo(bool on);
    // The control bar over the cell: whether the pointer is on it and its
    // height, kept for the control bar.
    void controlBarEnter(bool entered, int value);
    bool isControlBarEntered() const { return m_bControlBarEntered; }
    int controlBarValue() const { return m_nControlBarValue; }
    void setVolume(int volume);
    void switchDispalyScale(int scale);
    bool isPlayback(bool ownCell) const;
    bool isOpenPlaybackSound() const;
    void setPlaybackSound();
    QString getLastPrevTime() const;

    PreviewVideo *video() const { return m_video; }
    kvChannelData *channel() const { return m_channel; }
    int displayScale() const { return m_nDisplayScale; }

    bool m_bLeftButtonPressed = false;
    bool m_bPlaybackSoundWasOn = false;

signals:
    void videoStatusChanged();
    void ChNStalkStatusChangedreq();
    void switchVideoFrame(PreviewVideoFrame *source, PreviewVideoFrame *target);
    void previewStoped(PreviewVideoFrame *frame);
    void switchCh4kResolutionreq();

public slots:
    void restorePreviewSlot();
    void selCurChannel();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void placeVideo();

    PreviewVideo *m_video = nullptr;
    kvChannelData *m_channel = nullptr;
    QPoint m_pressPos;
    bool m_bControlBarEntered = false;
    int m_nControlBarValue = 30;
    int m_nDisplayScale = 0;
    QWidget *m_grid = nullptr;
    bool m_bDragOver = false;
};

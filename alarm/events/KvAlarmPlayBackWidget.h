#pragma once
// The clip player of the event centre's details pane: the clip's still with
// a play mark, then, on a click, the clip played by the player library into
// a native window, with a floating bar (play/pause, stop, snapshot, full
// screen). Player statuses arrive as events of type LocalPlayStatus.
#include <QString>
#include <QWidget>

#include <functional>

class KvClientSvgPushBtn;
class KvFacePicWidget;
class QTimer;
class Widget_Video;

class KvAlarmControlBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 30;

    explicit KvAlarmControlBar(QWidget *parent = nullptr);
    // Non-zero: paused (the button offers play); 0: playing.
    void setPlayState(int paused);
    KvClientSvgPushBtn *playButton() const { return m_playBtn; }

signals:
    void playOrPauseReq();
    void stopReq();
    void captureReq();
    void fullScreenReq();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    KvClientSvgPushBtn *m_playBtn = nullptr;
    KvClientSvgPushBtn *m_stopBtn = nullptr;
    KvClientSvgPushBtn *m_captureBtn = nullptr;
    KvClientSvgPushBtn *m_fullScreenBtn = nullptr;
};

class KvAlarmPlayBackWidget : public QWidget {
    Q_OBJECT
public:
    enum PlayState { Playing = 0, Paused = 1, Stopped = 2 };
    // getFileFactory: the file cannot be opened.
    static constexpr int kUnreadableFile = 5;
    static constexpr int kPicturePollMs = 500;

    explicit KvAlarmPlayBackWidget(QWidget *parent = nullptr);
    ~KvAlarmPlayBackWidget() override;

    void setfilePath(const QString &path);
    const QString &filePath() const { return m_filePath; }
    int playState() const { return m_playState; }
    int fileFactory() const { return m_fileFactory; }
    bool hasSession() const { return m_playHandle != nullptr; }
    KvAlarmControlBar *controlBar() const { return m_controlBar; }
    KvFacePicWidget *still() const { return m_pause; }
    Widget_Video *videoSurface() const { return m_video; }
    // The still picture of a clip: its path with the suffix "png".
    static QString stillPath(const QString &clip);

    // Where a snapshot of a clip goes (clip path, "yyyy-MM-dd hh:mm:ss");
    // the local file naming by default.
    using CaptureNamer = std::function<QString(const QString &clip, const QString &time)>;
    static void setCaptureNamer(CaptureNamer namer);

public slots:
    void play();
    void stop();
    void capture();
    void fullScreen();
    void delayshowPic();
    int getFileFactory(QString file);
    int changePlayState(QString type);
    void recvalarmlocalplaymsgsig(unsigned char msg);

signals:
    void videoFullScreen(QString path);
    void sendalarmlocalplaymsgsig(unsigned char msg);

protected:
    void customEvent(QEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void stopSession();
    void showStill();

    KvFacePicWidget *m_pause = nullptr;
    Widget_Video *m_video = nullptr;
    QString m_filePath;
    void *m_playHandle = nullptr;
    int m_fileFactory = 0;
    int m_playState = Stopped;
    KvAlarmControlBar *m_controlBar = nullptr;
    QTimer *m_picTimer = nullptr;
};

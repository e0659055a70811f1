#pragma once
// One live window of the AI scene dashboards: the channel's name above the
// picture, the video area into whose native window the player draws, the
// counter bar below it, and a black placeholder with an "add" button while
// nothing plays. It follows its device's logout and its channel's video
// state and reports left and right clicks with the bar's counts.
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "kvDisplayNumbar.h"

class DeviceIteminfo;
class KvSessionWait;
class QLabel;
class QPushButton;
class QTimer;
class kvChannelData;

class kvScenePreview : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPointTimerMs = 100;
    static constexpr int kAddIconSide = 40;

    explicit kvScenePreview(QWidget *parent = nullptr);
    ~kvScenePreview() override;

    void setCurChannel(kvChannelData *channel);
    kvChannelData *getCurChannel() const;
    void startPreview();
    void stopPreview();
    void setShowdisplaybar(bool shown);
    void setIsAttendance(bool attendance);
    void setCurInfoHide(bool hide);
    // true asks for the main stream (the one with the AI marks), false for
    // the sub stream; false when the channel has no sub stream.
    bool setStreamType(bool mainStream);
    bool isSupportSubStream() const;
    void readImage();

    // ---- read by the scene screens and tests ----
    int channelNumber() const { return m_nChannel; }
    DeviceIteminfo *device() const;
    bool isPlaying() const { return m_pPreviewHandle != nullptr; }
    // The window waits for its device's new session to play again.
    bool waitsForSession() const;
    bool previewWanted() const { return m_bPreviewOn; }
    bool isShownOnPage() const { return m_bShowDisplaybar; }
    QPushButton *addButton() const { return m_pBtnToSetup; }
    QWidget *videoArea() const { return m_pVideo; }
    const QString &streamType() const { return m_strStreamType; }

    kvDisplayNumbar *m_pNumbar = nullptr;
    QLabel *m_pChannelLabel = nullptr;
    // Written by the owning screen: names and counter bars may show at all.
    bool m_bDisplaybar = false;
    QString m_strStreamType;

public slots:
    void logoutStreamstop(qulonglong devid, int chid);
    void setpoint();
    void startorstopVideo(bool b);

signals:
    void sendnumber(displayNumbar number);
    void toSetupWidget();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Closes the stream, the window staying as it is meant to be.
    void endStream();
    void playOnNewSession();

    int m_nChannel = -1;
    // The tree deletes devices and channels while a window shows them: both
    // are watched, never kept as bare pointers.
    QPointer<kvChannelData> m_pCurChannel;
    QPointer<DeviceIteminfo> m_pDevice;
    void *m_pPreviewHandle = nullptr;
    QImage m_image;
    QTimer *m_pPointTimer = nullptr;
    QWidget *m_pInner = nullptr;
    QWidget *m_pVideo = nullptr;
    QPushButton *m_pBtnToSetup = nullptr;
    KvSessionWait *m_sessionWait = nullptr;
    bool m_bPreviewOn = false;
    bool m_bInfoHide = false;
    bool m_bShowDisplaybar = false;
    bool m_bAttendance = false;
};

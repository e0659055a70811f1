#pragma once
// The client's local player: a list of record files kept on the workstation
// (own format, AVI, MP4) and one open file at a time, played in the video area
// through the session layer's local-play calls, with play and pause, a speed
// ladder, single frames, a position slider, sound, snapshots, digital zoom
// and fisheye control. Passwords of encrypted files live only in memory, as
// long as their row. Control: Widget_Menu_OpenVideo_ctrl.cpp.
#include "Widget_DialogBase.h"
#include "Widget_Video.h"
#include "kvLocalPlayZoom.h"
#include "kv_sdk_wrapper.h"

#include <QMap>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QString>

class KvClientSvgPushBtn;
class KvFisheyeModeWidget;
class KvVolumeWidget;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMimeData;
class QSlider;
class QTimer;
class kvBaseLineEdit;
class kvPlayerListItem;

class Widget_Menu_OpenVideo : public Widget_DialogBase {
    Q_OBJECT
public:
    // Play states.
    enum State { Playing = 0, Stopped = 1, Paused = 2, SpeedChanged = 3 };
    static constexpr int kNormalSpeed = 5;
    static constexpr int kUnreadable = 5;
    static constexpr int kDefaultFisheyeMode = 41;

    Widget_Menu_OpenVideo(QObject *receiver, QWidget *parent);
    ~Widget_Menu_OpenVideo() override;

    // Adds a file; opens it when play is set and nothing is open.
    void setFileName(const QString &path, bool play);
    static int getFileFactory(const QString &path);
    static int getMP4FileVendor(const QString &path);
    void decryptfile(QListWidgetItem *item);
    // A drop at a point of the window: adds and opens the first local record
    // file of the data when the point lies in the video area.
    bool dropFiles(const QMimeData *data, const QPoint &at);
    void changeBtnStatus(unsigned long long state);
    int updateSpeedStatus();
    int pause_(const QString &operation);
    void updatePlaySlider(const QString &time);
    void updatePlaySlider(unsigned int position);
    void swtichDisplayScale(int kind);
    void openSound();
    void closeSound();
    void closeZoom();

    // For the shell and tests.
    bool isOpen() const { return m_hPlay != nullptr; }
    int playState() const { return m_nPlayState; }
    int speedIndex() const { return m_nSpeed; }
    QString speedText() const;
    QString timeText() const;
    QListWidget *listWidget() const { return m_list; }
    // The row the pointer last entered.
    QModelIndex enteredIndex() const { return m_enteredIndex; }
    QSlider *slider() const { return m_slider; }
    Widget_Video *videoArea() const { return m_video; }
    KvFisheyeModeWidget *fisheyePanel() const { return m_fisheyePanel; }
    KvVolumeWidget *volumePanel() const { return m_volume; }
    kvBaseLineEdit *searchField() const { return m_search; }
    KvClientSvgPushBtn *button(const char *objectName) const;
    QListWidgetItem *playingItem() const { return m_playingItem; }
    QString playingPath() const;
    bool hasPassword(QListWidgetItem *item) const { return !m_passwords.value(item).isEmpty(); }
    kvPlayerListItem *rowOf(QListWidgetItem *item) const;
    QRect zoomRegion() const { return m_zoom.zoom(); }
    bool isZoomMode() const { return m_bZoom; }
    bool isFisheyeMode() const { return m_bFisheye; }
    // Called on the player's render thread after each frame.
    void drawZoomOverlay();

signals:
    void sendplaymsg(unsigned char message);

public slots:
    void play(QListWidgetItem *listitem = nullptr, QString password = QString());
    void addNewFile();
    void SelectFileDir();
    void itemDoubleClicked(QListWidgetItem *item);
    void itemEnterEvent(QModelIndex index);
    void remoteCurItemWidget(QWidget *widget);
    void SearchItem();
    void hideListWidget();
    void closeRsp();
    void clearAllItems();
    void stop();
    void pause();
    void slow();
    void fast();
    void single_step();
    void sound();
    void capture();
    void OnTimer();
    void videoSliderPressed();
    void videoSliderReleased(int value = -1);
    void setVolumeResp(int volume);
    void setSoundResp(bool on);
    void zoom();
    void hideOrShowFishDlg();
    void setFisheyeModeRsp(kvFISHEYE_COMB_TYPE_E mode);
    void recvplaymsg(unsigned char message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void customEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void InitWindows();
    void CreatConnection();
    QString pathOf(QListWidgetItem *item) const;
    QString droppedFile(const QMimeData *data, const QPoint &at) const;
    void failOpen(const QString &path);
    void message(int id, int ms = 3000) const;
    void zoomEvent(QEvent *event);
    void publishZoom();
    void setButton(KvClientSvgPushBtn *b, const char *image, int tip);
    void setButtonLook(KvClientSvgPushBtn *b, const char *image, int tip);

    QMap<QString, kvPlayerListItem *> m_paths;
    QMap<QListWidgetItem *, QString> m_passwords;
    QListWidgetItem *m_playingItem = nullptr;
    QPersistentModelIndex m_enteredIndex;
    int m_nVendor = 0;
    void *m_hPlay = nullptr;
    QString m_strBegin;
    QString m_strEnd;
    quint32 m_nTotal = 0;
    int m_nPlayState = Stopped;
    int m_nSpeed = kNormalSpeed;
    bool m_bSingleFrame = false;
    bool m_bPausedByPause = false;
    bool m_bSoundOn = false;
    QString m_strCurTime;
    int m_nLastMoved = 0;
    bool m_bTimerWasRunning = false;
    bool m_bZoom = false;
    bool m_bFisheye = false;
    bool m_bListShown = false;
    // The player drew a picture of the file playing ("render picture"): a
    // file that ends without one had nothing that could be played.
    bool m_bPictureShown = false;
    kvLocalPlayZoom m_zoom;
    QPoint m_ptPress;
    QPoint m_ptLast;

    kvZoomHandOver m_zoomShare;

    QTimer *m_searchTimer = nullptr;
    QTimer *m_posTimer = nullptr;
    KvFisheyeModeWidget *m_fisheyePanel = nullptr;
    Widget_Video *m_video = nullptr;
    kvBaseLineEdit *m_search = nullptr;
    QListWidget *m_list = nullptr;
    QSlider *m_slider = nullptr;
    QLabel *m_speed = nullptr;
    QLabel *m_time = nullptr;
    KvVolumeWidget *m_volume = nullptr;
    KvClientSvgPushBtn *addRecFile = nullptr;
    KvClientSvgPushBtn *openRecDir = nullptr;
    KvClientSvgPushBtn *ClearRecFiles = nullptr;
    KvClientSvgPushBtn *showOrHideBtn = nullptr;
    KvClientSvgPushBtn *slowBtn = nullptr;
    KvClientSvgPushBtn *playBtn = nullptr;
    KvClientSvgPushBtn *stopBtn = nullptr;
    KvClientSvgPushBtn *fastBtn = nullptr;
    KvClientSvgPushBtn *single_stepBtn = nullptr;
    KvClientSvgPushBtn *fishBtn = nullptr;
    KvClientSvgPushBtn *soundBtn = nullptr;
    KvClientSvgPushBtn *zoomBtn = nullptr;
    KvClientSvgPushBtn *captureBtn = nullptr;
};

#pragma once
// The tool strip of the playback windows: snapshot, clip, zoom, two tag
// buttons and fisheye along the bottom of the playing window the mouse is
// over. The controller stays hidden; it moves one Widget_Video_Controlbar
// into the current window, keeps its buttons in step with that window, and
// hides it within 500 ms after the mouse has left the window, the strip and
// its menu. Zoom, cut-out snapshot and fisheye are never on together in one
// window through the strip: switching one asks before turning another off.
#include <QPointer>
#include <QWidget>

class KvClientSvgPushBtn;
class QTimer;
class Widget_Playback_Video;
class Widget_Video_Controlbar;

class Widget_Playback_Controlbar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHideTickMs = 500;

    explicit Widget_Playback_Controlbar(QWidget *parent);
    ~Widget_Playback_Controlbar() override;

    void setParent1(QWidget *reference) { m_reference = reference; }
    bool locateControlBar(Widget_Playback_Video *window);
    void updateControlBar(Widget_Playback_Video *window);
    void updateRecordState(bool recording);
    void setSyncPlay(bool on) { m_bSyncPlay = on; }
    void setCurVideoWidget(Widget_Playback_Video *window);
    void closeZoomorScreenShot(Widget_Playback_Video *from, Widget_Playback_Video *to);
    void updateBtnZoomState();
    Widget_Video_Controlbar *getVideoControlbar() const { return m_bar; }
    bool isBarHide() const;
    void hideControlbar(bool hide);
    void concealControlbar();
    void setControlbarhide();
    void ReNewControlbar();
    void removetagbtn();
    // Asks whether to turn `on` off for `asked`; true when confirmed.
    bool setMsgPopup(const QString &on, const QString &asked);

    Widget_Playback_Video *currentWindow() const { return m_cur; }
    KvClientSvgPushBtn *snapButton() const { return m_snap; }
    KvClientSvgPushBtn *recordButton() const { return m_record; }
    KvClientSvgPushBtn *zoomButton() const { return m_zoom; }
    KvClientSvgPushBtn *defaultTagButton() const { return m_defaultTag; }
    KvClientSvgPushBtn *customTagButton() const { return m_customTag; }
    KvClientSvgPushBtn *fisheyeButton() const { return m_fisheye; }
    QString recordImage() const { return m_recordImage; }
    // One tick of the hide timer (the timer runs it every 500 ms).
    void hideTick();

signals:
    void setHideFisheye();

public slots:
    void updateButtonStatus();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateWidget();
    void CreateConnection();
    QList<KvClientSvgPushBtn *> buttonList();
    void makeBar();
    void setRecordImage(bool recording);
    void handOverPicker(Widget_Playback_Video *from, Widget_Playback_Video *to);
    void updateTagButtons(Widget_Playback_Video *window);
    bool fisheyeAllowed() const;
    QPoint mouse() const;
    void tellWindow(Widget_Playback_Video *window, bool over);
    void onEnter(Widget_Playback_Video *window);
    void onLeave(Widget_Playback_Video *window);
    void onSnap();
    void onRecord();
    void onZoom();
    void onFisheye();

    bool m_bEventGuard = false;
    bool m_bSyncPlay = false;
    QTimer *m_hideTimer = nullptr;
    QWidget *m_reference = nullptr;
    QPointer<Widget_Playback_Video> m_cur;
    Widget_Video_Controlbar *m_bar = nullptr;
    KvClientSvgPushBtn *m_snap = nullptr;
    KvClientSvgPushBtn *m_record = nullptr;
    KvClientSvgPushBtn *m_zoom = nullptr;
    KvClientSvgPushBtn *m_defaultTag = nullptr;
    KvClientSvgPushBtn *m_customTag = nullptr;
    KvClientSvgPushBtn *m_fisheye = nullptr;
    QString m_recordImage;
};

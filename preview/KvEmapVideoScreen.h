#pragma once
// The live windows of the e-map page: the window cell with its small control
// bar and menu (PreviewVideoFrameForEmap, KvVideoControlBar), and the small
// grid of them beside a map (KvEmapVideoScreen): four stacked windows, a
// 2 x 2 full screen where a double click shows one window alone, and an
// overlap mode in which the windows float over the map.
#include <QFrame>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QWidget>

class KvClientSvgPushBtn;
class KvVideoScreenLayout;
class KvWidgetAction;
class PreviewVideo;
class QGridLayout;
class QStackedWidget;
class kvChannelData;
class kvPopMenuWidget;

class KvVideoControlBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 30;
    static constexpr int kButtonSide = 24;

    KvVideoControlBar(PreviewVideo *video, QWidget *parent = nullptr);
    ~KvVideoControlBar() override;

    void updateButtonStatus();
    void updateBtnZoomStatus();
    void HideBtnStopAndFull();

    KvClientSvgPushBtn *stopButton() const { return m_stop; }
    KvClientSvgPushBtn *snapshotButton() const { return m_snapshot; }
    KvClientSvgPushBtn *recordButton() const { return m_record; }
    KvClientSvgPushBtn *zoomButton() const { return m_zoom; }
    KvClientSvgPushBtn *fullScreenButton() const { return m_full; }
    // The theme picture the record button shows now.
    QString recordIcon() const { return m_recordIcon; }

signals:
    void stopPreview();
    void doFullScreen();

public slots:
    void doStartCapture();
    void doStartOrStopRecord();
    void doOpenOrCloseSound();
    void doSwitchMagnifierMode();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    KvClientSvgPushBtn *makeButton(const char *icon, int tooltip);
    void setRecordIcon();

    PreviewVideo *m_video = nullptr;
    KvClientSvgPushBtn *m_stop = nullptr;
    KvClientSvgPushBtn *m_snapshot = nullptr;
    KvClientSvgPushBtn *m_record = nullptr;
    KvClientSvgPushBtn *m_zoom = nullptr;
    KvClientSvgPushBtn *m_full = nullptr;
    QString m_recordIcon;
};

class PreviewVideoFrameForEmap : public QFrame {
    Q_OBJECT
public:
    explicit PreviewVideoFrameForEmap(QWidget *parent = nullptr);
    ~PreviewVideoFrameForEmap() override;

    void setChannel(kvChannelData *channel);
    kvChannelData *getChannel() const { return m_channel; }
    void changeFullStatus(bool full);

    PreviewVideo *video() const { return m_video; }
    KvVideoControlBar *controlBar() const { return m_bar; }
    kvPopMenuWidget *menu() const { return m_menu; }
    KvWidgetAction *stopAction() const { return m_stopAction; }
    KvWidgetAction *snapshotAction() const { return m_snapAction; }
    KvWidgetAction *recordAction() const { return m_recordAction; }
    KvWidgetAction *colourAction() const { return m_colourAction; }
    KvWidgetAction *fullScreenAction() const { return m_fullAction; }
    // Set by the e-map grid: the cell can be dragged only while it is set.
    void setMovable(bool on) { m_movable = on; }
    bool isFullStatus() const { return m_full; }
    // Where the operator last dragged the floating window (global, (0, 0)
    // when never dragged).
    QPoint floatingPosition() const { return m_globalPos; }
    // Fills the menu's entries for the cell's state (what a right click shows).
    void prepareMenu();

signals:
    void doFullScreen();

public slots:
    void stopCurPreview();
    void startCapture();
    void startOrStopRecord();
    void lightAndRGBSetting();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Hides the menu; true when the cell shows a channel and the operator
    // has the right (a KvPreviewEnv::Right), else says why not.
    bool menuActionAllowed(int right);

    PreviewVideo *m_video = nullptr;
    KvVideoControlBar *m_bar = nullptr;
    kvPopMenuWidget *m_menu = nullptr;
    KvWidgetAction *m_stopAction = nullptr;
    KvWidgetAction *m_snapAction = nullptr;
    KvWidgetAction *m_recordAction = nullptr;
    KvWidgetAction *m_fullAction = nullptr;
    KvWidgetAction *m_colourAction = nullptr;
    kvChannelData *m_channel = nullptr;
    bool m_dragArmed = false;
    QPoint m_pressPos;
    QPoint m_curPos;
    QPoint m_globalPos;
    bool m_movable = false;
    bool m_full = false;
};

class KvEmapVideoScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFloatingWidth = 300;
    static constexpr int kFloatingHeight = 225;

    explicit KvEmapVideoScreen(QWidget *parent = nullptr);
    ~KvEmapVideoScreen() override;

    void setLayout(KvVideoScreenLayout &layout);
    void restoreLayout(int first);
    void openChannel(kvChannelData *channel);
    void stopChannel(kvChannelData *channel);
    void setSelectedVideo(PreviewVideoFrameForEmap *window);
    void setSelectedVideo(qulonglong channelId);
    QList<PreviewVideoFrameForEmap *> getScreens();

    QList<PreviewVideoFrameForEmap *> windows() const { return m_windows; }
    PreviewVideoFrameForEmap *selectedVideo() const { return m_selected; }
    bool isOverlap() const { return m_overlap; }
    bool isFullScreen() const { return m_fullScreen; }
    KvVideoScreenLayout *currentLayout() const { return m_current; }
    KvVideoScreenLayout *columnLayout() const { return m_column; }
    KvVideoScreenLayout *quadLayout() const { return m_quad; }
    KvVideoScreenLayout *singleLayout() const { return m_single; }
    int firstWindow() const { return m_first; }
    QGridLayout *grid() const { return m_grid; }

    static const char *normalStyle();
    static const char *selectedStyle();

signals:
    void restoreOverlap();
    void pressPreview(qulonglong channelId);

public slots:
    void dofullOrRestoreScreen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    int cellCount() const;

    bool m_overlap = false;
    QList<PreviewVideoFrameForEmap *> m_windows;
    PreviewVideoFrameForEmap *m_selected = nullptr;
    KvVideoScreenLayout *m_column = nullptr;
    KvVideoScreenLayout *m_quad = nullptr;
    KvVideoScreenLayout *m_single = nullptr;
    KvVideoScreenLayout *m_current = nullptr;
    int m_first = 0;
    QGridLayout *m_grid = nullptr;
    bool m_fullScreen = false;
    QStackedWidget *m_stackedParent = nullptr;
    QSize m_floatingSize{kFloatingWidth, kFloatingHeight};
    int m_roundRobin = 0;
};

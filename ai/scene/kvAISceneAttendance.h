#pragma once
// The attendance scene page: a live board of one face-recognition recorder
// showing who of the people expected by the scene's face groups has been
// recognised today. A clock, the device chooser with its login status, the
// summary counters, the live preview of the scene's channels (one or four
// windows), the group cards and the face cards with their first and last
// time of the day, page by page. The scene of each device (its channels and
// face groups) is kept in TAttendanceScene as a row of type 1; the data
// comes from kvAttendanceSceneCycle.
#include <QList>
#include <QTime>
#include <QWidget>

class DeviceIteminfo;
class KvClientSvgPushBtn;
class QLabel;
class QLineEdit;
class QPushButton;
class kvAISceneScreen;
class kvAISceneWidgetShow;
class kvAIsceneAttendancedata;
class kvAttendanceSceneCycle;
class kvChannelData;
class kvSelectDeviceLabel;

class kvAISceneAttendance : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSceneType = 1;
    static constexpr int kPageNumber = 16;

    explicit kvAISceneAttendance(QWidget *parent = nullptr);
    ~kvAISceneAttendance() override;

    // Page sizes for a face panel of that width on a primary screen whose
    // available area has that size.
    void applyPageSizes(int facePanelWidth, const QSize &screenArea);
    void setcurGroupChannel(quint64 deviceId);
    void setCurCommuteTime();
    void saveDeviceInfo();
    void showFacePage(int page);
    void showGroupPage(int index);

    kvAttendanceSceneCycle *cycle() const { return m_cycle; }
    DeviceIteminfo *curDevice() const { return m_pCurDevice; }
    kvSelectDeviceLabel *deviceLabel() const { return m_pLabCustomName; }
    QLabel *statusLabel() const { return m_pLabStatus; }
    kvAISceneScreen *preview() const { return m_pWidPreview; }
    kvAIsceneAttendancedata *summary() const { return m_pWidAllGroupdata; }
    kvAISceneWidgetShow *groupPanel() const { return m_pWidGroup; }
    kvAISceneWidgetShow *facePanel() const { return m_pWidFaceShow; }
    QLineEdit *pageEdit() const { return m_pEditPage_2; }
    QLabel *pageLabel() const { return m_pLabPage_2; }
    QPushButton *channelButton() const { return m_pBtnSelectChn; }
    QPushButton *groupButton() const { return m_pBtnSelectGro; }

    QList<kvChannelData *> m_channels;
    bool m_bLayout4 = true;
    int m_nFacePageCount = 0;
    int m_nGroupPageIndex = 0;
    int m_nFacesPerPage = 6;
    int m_nGroupsPerPage = 4;

public slots:
    virtual void windowBaseMoveRes();
    virtual void setDisplaybar(bool shown);
    void curDeviceChange(DeviceIteminfo *device);
    void setCurDeviceStatus();
    void switchScreenLayout1();
    void switchScreenLayout4();
    void onPrveClicked();
    void onNextClicked();
    void onDataPrveClicked();
    void onDataNextClicked();
    void onSearchClicked();
    void onSetupClicked();
    void onRefreshClicked();
    void updateGroup(quint64 deviceId);
    void showTime();
    void chooseChannels();
    void chooseGroups();

signals:
    void toSetupWidget(DeviceIteminfo *device);
    void toSearchWidget(DeviceIteminfo *device);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    void init();
    void createConnect();
    void applyLoggedIn(DeviceIteminfo *device);
    void connectDevice(DeviceIteminfo *device, bool on);
    void clearBoard();
    void showCards();
    void showGroups();
    void applyLayout();
    int editPage() const;

    kvAttendanceSceneCycle *m_cycle = nullptr;
    DeviceIteminfo *m_pCurDevice = nullptr;
    // The scene of the current device was applied (it was logged in).
    bool m_bApplied = false;
    kvSelectDeviceLabel *m_pLabCustomName = nullptr;
    QLabel *m_pLabStatus = nullptr;
    QLabel *m_pLabTime = nullptr;
    QLabel *m_pLabDate = nullptr;
    QLabel *m_pLabWeek = nullptr;
    QLabel *m_pLabPage_2 = nullptr;
    QLineEdit *m_pEditPage_2 = nullptr;
    kvAIsceneAttendancedata *m_pWidAllGroupdata = nullptr;
    kvAISceneScreen *m_pWidPreview = nullptr;
    kvAISceneWidgetShow *m_pWidGroup = nullptr;
    kvAISceneWidgetShow *m_pWidFaceShow = nullptr;
    QWidget *m_pAreaPreview = nullptr;
    QWidget *m_pAreaGroups = nullptr;
    QWidget *m_pAreaFaces = nullptr;
    QPushButton *m_pBtnRefresh = nullptr;
    QPushButton *m_pBtnSearch = nullptr;
    QPushButton *m_pBtnSetup = nullptr;
    QPushButton *m_pBtnRayout1 = nullptr;
    QPushButton *m_pBtnRayout4 = nullptr;
    QPushButton *m_pBtnSelectChn = nullptr;
    QPushButton *m_pBtnSelectGro = nullptr;
    KvClientSvgPushBtn *m_pBtnPrve_2 = nullptr;
    KvClientSvgPushBtn *m_pBtnNext_2 = nullptr;
    KvClientSvgPushBtn *m_pBtnPrve_3 = nullptr;
    KvClientSvgPushBtn *m_pBtnNext_3 = nullptr;
    class QTimer *m_pClockTimer = nullptr;
};

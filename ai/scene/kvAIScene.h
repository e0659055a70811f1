#pragma once
// The AI scene window: a top-level window with a cross-counting tab (device
// list, live view, statistics and setup pages), a human/vehicle tab and a
// face-attendance tab. It polls the current device's real-time counts, runs
// the configuration read chain, routes the replies its pages await, and
// lists, downloads, uploads and deletes the scene pictures.
#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "DeviceIteminfo.h"
#include "KvCoalescedCall.h"

class KvFaceDevBtn;
class QFrame;
class QGridLayout;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;
class QTimer;
class kvAISceneAttendance;
class kvAISceneFace;
class kvSceneGroupChannel;
class kvSceneSearch;
class kvSceneSetup;

class kvAIScene : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPollMs = 5000;
    static constexpr int kBusySeconds = 35;
    static constexpr int kRequestTimeoutSec = 20;
    static constexpr int kImageTimeoutSec = 30;
    // Item data role of a device item: the 64-bit device identifier.
    static constexpr int kDeviceIdRole = Qt::UserRole + 1;

    // Message types of the cross-counting scene.
    enum MsgType {
        kRealTimeGet = 89,
        kRealTimeSet = 90,
        kSearchStatistics = 91,
        kDayStatistics = 92,
        kMapGet = 93,
        kMapSet = 94,
        kConfigRange = 116,
        kConfigGet = 117,
        kConfigSet = 118,
        kImageList = 119,
        kImageData = 120,
        kImageAdd = 121,
        kImageDelete = 122,
        kChannelConfig = 268,
    };

    explicit kvAIScene(QWidget *parent = nullptr);
    ~kvAIScene() override;

    void setDisplaybar(bool shown);

    // The channel-type map of a channel configuration reply: key the channel
    // number less 1 (-1 for a name that is no number), value its "type".
    static QMap<int, QString> channelTypes(const QJsonObject &reply);
    // The day statistics body for a real-time reply.
    static QJsonObject dayStatisticsBody(const QJsonObject &reply, const QString &date);
    // name made unique among taken: "(n)" from 2 on before the last ".", or
    // appended to a name without one.
    static QString uniqueImageName(const QString &name, const QMap<QString, QByteArray> &taken);

    // ---- for tests and the window's owner ----
    DeviceIteminfo *currentDevice() const { return m_pCurDevice.data(); }
    QListWidget *deviceList() const { return m_pListGroup; }
    QStackedWidget *tabs() const { return m_tabs; }
    QStackedWidget *innerPages() const { return m_inner; }
    QTimer *pollTimer() const { return m_timer; }
    kvSceneGroupChannel *groupView() const { return m_pGroupChanelScene; }
    kvSceneSearch *searchView() const { return m_pSearchScene; }
    kvSceneSetup *setupPage() const { return m_pSetupScene; }
    kvAISceneFace *faceScene() const { return m_pFaceScene; }
    kvAISceneAttendance *attendanceScene() const { return m_pAttendanceScene; }
    QPushButton *tabButton(int tab) const;
    KvFaceDevBtn *innerButton(int index) const;
    QPushButton *hideButton() const { return m_pBtnHide; }
    QPushButton *closeButton() const { return m_pBtnCloseW; }
    QMap<QString, QByteArray> imageMap() const { return m_imageMap; }
    QWidget *imageWidget() const { return m_pImageWidget.data(); }

signals:
    void closewidget();

public slots:
    void getCCScenario();
    void getImageSlot(QWidget *widget);
    void addImagesSlot(QStringList imageList, QWidget *imageWidget);
    void deleteImageSlot(QStringList imageName, QWidget *imageWidget);
    void getSingleImage();
    void recHttpResp(int index, QJsonObject obj, int res);
    void updataDevLogin(quint64 id);
    void OnSingleClicked(QListWidgetItem *item);
    void windowBaseMoveRes();
    void getCCSetupData();
    void getChannelType();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void setupForm();
    void init();
    void CreateConnect();
    void fillDeviceList(bool onlineOnly);
    void switchTab(int tab);
    void switchInner(int button);
    void deviceDeleted(quint64 id);
    void releaseDevice();
    bool usableDevice() const;
    bool post(const QString &path, const QJsonObject &body, int msgType, int timeoutSec);
    void getCCSearchAll(const QJsonObject &reply);
    void analysisChannelType(const QJsonObject &reply);
    void analysisGetNameList(const QJsonObject &reply);
    void analysisGetImage(const QJsonObject &reply);
    void analysisAddImage(const QJsonObject &reply);
    void analysisDeleteImage(const QJsonObject &reply);
    void giveImageWidgetMap();

    QTimer *m_timer = nullptr;
    QPointer<DeviceIteminfo> m_pCurDevice;
    QPointer<QWidget> m_pImageWidget;
    QString m_curImageName;
    QByteArray m_curImageData;
    QStringList m_imageNames;
    QMap<QString, QByteArray> m_imageMap;
    QStringList m_pendingFiles;
    kvAISceneFace *m_pFaceScene = nullptr;
    kvAISceneAttendance *m_pAttendanceScene = nullptr;

    // The form.
    QPushButton *m_pBtnCCScene = nullptr;
    QPushButton *m_pBtnFaceScene = nullptr;
    QPushButton *m_pBtnFaceAttendance = nullptr;
    QPushButton *m_pBtnHide = nullptr;
    QPushButton *m_pBtnCloseW = nullptr;
    QFrame *m_line = nullptr;
    QStackedWidget *m_tabs = nullptr;
    QListWidget *m_pListGroup = nullptr;
    KvFaceDevBtn *m_pBtnChannel = nullptr;
    KvFaceDevBtn *m_pBtnGroup = nullptr;
    KvFaceDevBtn *m_pBtnSearch = nullptr;
    KvFaceDevBtn *m_pBtnSetup = nullptr;
    QStackedWidget *m_inner = nullptr;
    kvSceneGroupChannel *m_pGroupChanelScene = nullptr;
    kvSceneSearch *m_pSearchScene = nullptr;
    kvSceneSetup *m_pSetupScene = nullptr;
    QGridLayout *m_pAIFaceScene = nullptr;
    QGridLayout *m_pAttnedanceScene = nullptr;
    // The device list follows the devices' connection changes: a site's
    // burst of them rebuilds it at once and once per window after.
    static constexpr int kStatusWindowMs = 1000;
    KvCoalescedCall m_statusRebuild{kStatusWindowMs, [this] { fillDeviceList(true); }};
};

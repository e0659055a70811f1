#pragma once
// The face scene page of the AI scene window: a live dashboard of one
// recorder with a clock, four counters over a chosen time range (faces,
// people, motor vehicles, non-motor vehicles), the live video of the scene's
// channels and four lists of the recorder's live AI pictures.
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QWidget>

class DeviceIteminfo;
class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class VHDVideoWidget;
class kvAISceneFaceList;
class kvChannelData;
class kvSelectDeviceLabel;
struct attendanceScene;

class kvAISceneFace : public QWidget {
    Q_OBJECT
public:
    // The face scene's kind of stored scene record.
    static constexpr int kSceneType = 2;
    static constexpr int kCountMsgType = 208;

    explicit kvAISceneFace(QWidget *parent = nullptr);
    ~kvAISceneFace() override;

    void Init();
    void CreateConnect();
    void setcurGroupChannel(unsigned long long deviceId);
    void analysisSearchPic(QJsonObject data);
    void showPicToWidget(QJsonObject element);
    void saveDeviceInfo();
    void searchPicCount();
    void windowBaseMoveRes();
    void searchFace(QJsonObject query);

    // The "Type" codes of a count step (0 faces ... 3 non-motor vehicles).
    static QList<int> typesOfStep(int step);
    // The count step of an object "Type"; -1 for types not shown.
    static int stepOfType(int type);

    DeviceIteminfo *curDevice() const { return m_curDevice; }
    QList<kvChannelData *> chnList() const { return m_chnList; }
    QDateTime searchStart() const { return m_searchStart; }
    QDateTime searchEnd() const { return m_searchEnd; }
    int searchIndex() const { return m_searchIndex; }
    int countStep() const { return m_countStep; }
    bool countChainRunning() const { return m_chainRunning; }

    // The form.
    kvSelectDeviceLabel *m_pLabCustomName = nullptr;
    QLabel *m_pLabStatus = nullptr;
    QLabel *m_pLabTime = nullptr;
    QLabel *m_pLabDate = nullptr;
    QLabel *m_pLabWeek = nullptr;
    QPushButton *m_pBtnSearch = nullptr;
    QPushButton *m_pBtnRefresh = nullptr;
    QPushButton *m_pBtnSetup = nullptr;
    QLabel *m_pLabFaceCount = nullptr;
    QLabel *m_pLabHumanCount = nullptr;
    QLabel *m_pLabVehicleCount = nullptr;
    QLabel *m_pLabNoVehicleCount = nullptr;
    QLabel *m_countIcons[4] = {};
    QPushButton *m_pBtnFaceShow = nullptr;
    QPushButton *m_pBtnHumanShow = nullptr;
    QPushButton *m_pBtnVehicleShow = nullptr;
    QPushButton *m_pBtnNoVehicleShow = nullptr;
    VHDVideoWidget *widget = nullptr;
    QLabel *m_pLabPanelLeft = nullptr;
    QLabel *m_pLabFaceShow = nullptr;
    QLabel *m_pLabHumanShow = nullptr;
    QLabel *m_pLabVehicleShow = nullptr;
    QLabel *m_pLabNOVehicleShow = nullptr;
    kvAISceneFaceList *m_AIsceneFace = nullptr;
    kvAISceneFaceList *m_AIsceneHuman = nullptr;
    kvAISceneFaceList *m_AIsceneVehicle = nullptr;
    kvAISceneFaceList *m_AIsceneNovehicle = nullptr;
    QScrollArea *scrollArea = nullptr;

public slots:
    void curDeviceChange(DeviceIteminfo *device);
    void AISceneSlot(int msgType, QJsonObject reply, int status);
    void appealAIScenePic(int kind, QJsonObject message);
    void setCurDeviceStatus();
    void setSearchDays();
    void saveCurChnInfo(QList<kvChannelData *> channels);
    void showTime();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildForm();
    void applyEditionColours();
    void connectDevice(DeviceIteminfo *device, bool on);
    // Starts a count chain from faces, or, while one runs, asks for one more
    // after it (with the range as it is then).
    void startCountChain();
    void endCountChain();
    bool sendRequest(const QString &path, const QJsonObject &request);
    void switchFace();
    void switchHuman();
    void switchVehicle();
    void switchNoVehicle();
    QLabel *counterOfStep(int step) const;
    kvAISceneFaceList *listOfStep(int step) const;

    QTimer *m_pClockTimer = nullptr;
    DeviceIteminfo *m_curDevice = nullptr;
    QList<kvChannelData *> m_chnList;
    QDateTime m_searchStart;
    QDateTime m_searchEnd;
    int m_countStep = 0;
    int m_searchIndex = 0;
    bool m_bShowFace = true;
    bool m_bShowHuman = true;
    bool m_bShowVehicle = true;
    bool m_bShowNoVehicle = true;
    bool m_chainRunning = false;
    bool m_chainPending = false;
};

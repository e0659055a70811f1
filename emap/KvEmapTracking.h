#pragma once
// Face tracking over the cameras of a picture map: one compare face goes to
// every face-capable device with a channel on the map, each is asked for the
// matching snapped faces of its channels, and the answers are merged into
// the map's track, ordered by start time. The track is drawn on the map,
// stepped or played, listed per channel and exported as XLSX or CSV.
//
// Each upload and each search is one session: only the devices it asked are
// awaited, under the client's modal waiting window for at most 50 s; an
// answer that comes after the session ended (the wait ran out) or from a
// device the session did not ask is dropped.
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include "KvEMapsModel.h"
#include "KvEmapTrackData.h"

class DeviceIteminfo;
class KvClientSvgPushBtn;
class KvDateTimeEdit;
class KvEditEmapWidget;
class KvEditWebEmapWidget;
class KvEmapFaceLink;
class KvEmapPlaybackWidget;
class KvEmapTrackPopup;
class KvEmapTreeModel;
class KvEmapTreeProxy;
class KvEmapTreeView;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QTimer;
class QToolButton;
class kvChannelData;
class kvTreeModel;

// The modal wait of an upload or a search: run() shows the waiting window
// over the page and returns when stop() is called or the time is up. The
// page uses the client's shared waiting window unless it is given another.
class KvEmapTrackWait
{
public:
    virtual ~KvEmapTrackWait() = default;
    virtual void run(QWidget *page, int seconds) = 0;
    virtual void stop() = 0;
};

struct KvEmapTrackingModels {
    kvTreeModel *channels = nullptr;
    KvEMapsModel *maps = nullptr;
    KvEmapTreeModel *tree = nullptr;
    KvEmapFaceLink *faces = nullptr;
    KvEmapTrackWait *wait = nullptr;
};

class KvEmapTracking : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWaitSeconds = 50;
    // The shared face search settings a map search sets.
    static constexpr int kTrackSearchType = 1;
    static constexpr int kTrackEngineType = 0;
    static constexpr int kMessageMs = 3000;
    static constexpr int kPictureRefusedText = 3219;
    static constexpr int kPictureRefusedTitle = 309;
    static constexpr int kUploadIncompleteText = 3211;
    static constexpr int kRunningText = 604;
    static constexpr int kTimesText = 473;
    static constexpr int kNothingFoundText = 1201;
    static constexpr int kNoTrackText = 1421;
    static constexpr int kExportFailedText = 470;
    static constexpr int kDefaultSimilarity = 70;
    static constexpr int kMaxSpeed = 16;

    explicit KvEmapTracking(QWidget *parent = nullptr, const KvEmapTrackingModels &models = KvEmapTrackingModels());
    ~KvEmapTracking() override;

    KvEmap *GetCurrentEmap() const { return m_map; }
    void GetCurrentMapChannels(QList<kvChannelData *> &out) const;
    void GetCurrentMapDevs(QList<DeviceIteminfo *> &out, bool withOffline) const;
    // Takes a picture file as the compare face; false when it is refused.
    bool addComparePicture(const QString &path);
    QJsonObject compareFaceObject() const { return m_compareFace; }
    KvEmapTrack track(KvEmap *map) const { return map ? m_tracks.value(map->getID()) : KvEmapTrack(); }
    // Writes the open map's track; the suffix chooses the format.
    bool exportTrack(const QString &path);
    // The days marked in a field's calendar by the month search.
    QSet<QDate> markedDays(bool startField) const { return startField ? m_startMarks : m_endMarks; }

    void SetPlaySpeed(unsigned char speed);
    void setVideoVisible(bool visible);

    int currentStep() const { return m_step; }
    int speed() const { return m_speed; }
    bool started() const { return m_started; }
    bool paused() const { return m_paused; }
    bool searching() const { return m_search.open; }
    bool uploading() const { return m_upload.open; }

    KvEditEmapWidget *pictureEditor() const { return m_picture; }
    // The online map editor of a kind; null in an installation without
    // online maps.
    KvEditWebEmapWidget *onlineEditor(int kind) const;
    KvEmapTrackPopup *popup() const { return m_popup; }
    KvDateTimeEdit *startEdit() const { return m_DateEditStart; }
    KvDateTimeEdit *endEdit() const { return m_DateEditEnd; }
    QSpinBox *similarityBox() const { return m_SpinBoxSimilarity; }
    QSlider *similaritySlider() const { return m_SliderSimilarity; }
    QPushButton *searchButton() const { return m_BtnSearch; }
    QToolButton *addFaceButton() const { return m_BtnAddFace; }
    QToolButton *deleteFaceButton() const { return m_BtnDelFace; }
    QPushButton *exportButton() const { return m_BtnExport; }
    KvClientSvgPushBtn *backButton() const { return m_BtnBack; }
    KvClientSvgPushBtn *stopButton() const { return m_BtnStop; }
    KvClientSvgPushBtn *playButton() const { return m_BtnPlay; }
    KvClientSvgPushBtn *fastButton() const { return m_BtnFast; }
    KvClientSvgPushBtn *forwardButton() const { return m_BtnForward; }
    QLabel *stepLabel() const { return m_LabStep; }
    QLabel *speedLabel() const { return m_LabSpeed; }
    QLabel *pictureLabel() const { return m_LabPic; }
    QTimer *playTimer() const { return m_playTimer; }
    QCheckBox *playbackCheck() const { return m_CheckBoxPlayback; }
    KvEmapPlaybackWidget *playbackPanel() const { return m_playback; }
    KvEmapTreeView *mapTree() const { return m_mapView; }
    QLineEdit *mapSearchField() const { return m_mapSearch; }

public slots:
    void OpenSelEmap(KvEmap *map);
    void OpenView(const QModelIndex &index);
    void SetSelEmap(KvEmap *map, bool unused);
    void RefreshEmap(KvEmap *map, KvEmapObject *object, KvEMapsModel::UPDATEOBJ kind);
    void OnBtnSearchClicked();
    void OnBtnAddClicked();
    void OnBtnDelClicked();
    void OnEmapTrackingRsp(DeviceIteminfo *device, const QJsonObject &reply);
    void OnReqFailed(DeviceIteminfo *device, int messageType);
    void OnCalenderDateChange(const QDate &date);
    void RecvFaceMonthSearch(DeviceIteminfo *device, const QJsonObject &reply, int status, quint64 request);
    void OnDevStatusChange(DeviceIteminfo *device);
    void OnBtnPlayClicked();
    void OnBtnStopClicked();
    void OnBtnFastClicked();
    void OnBtnBackClicked();
    void OnBtnForwardClicked();
    void OnPlayTimerOut();
    void OnCheckBoxStateChanged(int state);
    void OnPlayBackWidgetHided();
    void OnPlayBackWidgetFilePlayEnd(bool ended);
    void OnHotSpotDbClicked(kvChannelData *channel);
    void OnBtnExportClicked();

private:
    struct Session {
        quint64 tag = 0;
        bool open = false;
        // After a wait that ran out: the answers still missing are taken in
        // when they come, until the next session of the kind.
        bool late = false;
        // The map open when the session started (searches: their track's map).
        quint64 mapId = 0;
        QSet<DeviceIteminfo *> pending;
        // Devices still missing from an earlier session of the kind whose wait
        // ran out: their answers are taken in, but the wait is not held up.
        QSet<DeviceIteminfo *> overdue;
        // The completion step, run when the last answer is in or the wait ends.
        void (KvEmapTracking::*done)() = nullptr;
    };

    KvEMapsModel *maps() const;
    kvTreeModel *channels() const;
    KvEmapFaceLink *faces() const;
    bool onPictureMap() const;
    KvEmapTrack *openTrack();
    void UploadCompareFace(const QList<DeviceIteminfo *> &devices);
    void parseAddComparePic(DeviceIteminfo *device, const QJsonObject &data);
    void parseSnapedFacesCompare(DeviceIteminfo *device, const QJsonObject &data);
    void parseGetSnapedFaces(DeviceIteminfo *device, const QJsonObject &data);
    void Add_ComparePicOver();
    void GetSnapedFacesOver();
    // Opens a session over the devices awaited and waits for them.
    void openSession(Session &session, const QSet<DeviceIteminfo *> &asked, void (KvEmapTracking::*done)());
    // Runs the modal wait while a session is open. A session opened during a
    // wait (a device coming online) is waited for when the running wait ends.
    void waitForAnswers();
    // Ends a session whose answers are all in and stops the wait when no
    // session is left open.
    void closeSession(Session &session);
    void stopWaitIfIdle();
    KvEmapTrackWait *trackWait() const;
    // Whether an answer of this device belongs to the session; counts it.
    bool takeAnswer(Session &session, DeviceIteminfo *device);
    // Counts a taken answer; the last one awaited ends the session.
    void settleAnswer(Session &session, DeviceIteminfo *device);
    void endLateAnswers(Session &session);
    void SearchByMonth(const QDate &date, const QList<DeviceIteminfo *> &devices, int phase);
    // The month request itself; its answer marks the start field or the end field.
    void sendMonthRequests(const QDate &date, const QList<DeviceIteminfo *> &devices, int phase, bool startField);
    void SetCurrentSerachIndex(int step);
    // The sighting at the 1-based step of the open map's track goes to the
    // playback panel, which plays it while a run is running and shown.
    void SetCurrentSerachIter(int step);
    void StartPlayTimer();
    // Puts the playback panel over the map's top-right corner the first time
    // it is shown; afterwards it stays where the operator moved it.
    void placePlaybackPanel();
    void StopPlayTimer();
    void UpdateStepLabel();
    void UpdateBtnStatus();
    void showTrack();
    void stopRun(bool byItself);
    void message(int id) const;
    static int kSentHeightForLabel();

    QPointer<KvEMapsModel> m_maps;
    kvTreeModel *m_channels = nullptr;
    KvEmapTreeModel *m_tree = nullptr;
    QPointer<KvEmapFaceLink> m_faces;
    QPointer<KvEmap> m_map;
    QJsonObject m_compareFace;
    QMap<DeviceIteminfo *, QJsonObject> m_compareResults;
    QMap<quint64, KvEmapTrack> m_tracks;
    Session m_upload;
    Session m_search;
    quint64 m_nextTag = 0;
    KvEmapTrackWait *m_wait = nullptr;
    bool m_waiting = false; // the wait loop runs
    bool m_inWait = false;  // the modal wait shows
    // Month searches by request number: the month, the phase, the field.
    struct MonthRequest {
        QDate month;
        int phase = 1;
        bool startField = true;
    };
    QMap<quint64, MonthRequest> m_monthRequests;
    quint64 m_nextMonthRequest = 0;
    bool m_monthFromStart = true;
    // A Persian month spans two Gregorian months: each device answering the
    // first month request is asked for the month before as well.
    bool m_persian = false;
    QSet<QDate> m_startMarks;
    QSet<QDate> m_endMarks;

    int m_step = 1;
    bool m_started = false;
    bool m_paused = false;
    unsigned char m_speed = 1;

    KvEmapTreeView *m_mapView = nullptr;
    KvEmapTreeProxy *m_mapProxy = nullptr;
    QLineEdit *m_mapSearch = nullptr;
    KvDateTimeEdit *m_DateEditStart = nullptr;
    KvDateTimeEdit *m_DateEditEnd = nullptr;
    QToolButton *m_BtnAddFace = nullptr;
    QToolButton *m_BtnDelFace = nullptr;
    QLabel *m_LabPic = nullptr;
    QSlider *m_SliderSimilarity = nullptr;
    QSpinBox *m_SpinBoxSimilarity = nullptr;
    QPushButton *m_BtnSearch = nullptr;
    QStackedWidget *m_StackedWidget = nullptr;
    KvEditEmapWidget *m_picture = nullptr;
    KvEditWebEmapWidget *m_online[2] = {nullptr, nullptr};
    KvClientSvgPushBtn *m_BtnBack = nullptr;
    KvClientSvgPushBtn *m_BtnStop = nullptr;
    KvClientSvgPushBtn *m_BtnPlay = nullptr;
    KvClientSvgPushBtn *m_BtnFast = nullptr;
    KvClientSvgPushBtn *m_BtnForward = nullptr;
    QLabel *m_LabStep = nullptr;
    QLabel *m_LabSpeed = nullptr;
    QCheckBox *m_CheckBoxPlayback = nullptr;
    QPushButton *m_BtnExport = nullptr;
    QTimer *m_playTimer = nullptr;
    KvEmapTrackPopup *m_popup = nullptr;
    KvEmapPlaybackWidget *m_playback = nullptr;
    bool m_playbackPlaced = false;
};

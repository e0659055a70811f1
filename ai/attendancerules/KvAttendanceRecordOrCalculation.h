#pragma once
// One page of the attendance analysis window: the recognised check-in snaps
// of a date range on a recorder, as raw records (record page) or calculated
// per person and day (calculation page), with playback, details and
// spreadsheets. Each search carries its own number in its MsgIds, so a late
// reply of an earlier search is never taken into the running one.
#include "DeviceIteminfo.h"
#include "KvCoalescedCall.h"
#include "kvAttendanceExports.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

class KvAttendanceCalculationModel;
class KvAttendanceDataModel;
class KvClientSvgPushBtn;
class KvDateTimeEdit;
class KvEquipmentHeadView;
class KvPersonData;
class KvRecordCalculationDelegate;
class KvXPComboBox;
class QLabel;
class QPushButton;
class QTableView;
class kvBaseLineEdit;

class KvAttendanceRecordOrCalculation : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageSize = 500;
    static constexpr int kRecordSearchType = 134;
    static constexpr int kCalculationSearchType = 135;
    static constexpr int kPageType = 136;

    explicit KvAttendanceRecordOrCalculation(QWidget *parent = nullptr);
    ~KvAttendanceRecordOrCalculation() override;

    void SetAttendancePage(bool record);
    void quickSetCurDevice(DeviceIteminfo *dev);
    void closelocaldialog();

    // The search's "EndTime": the day after end at the start of the sign-in
    // window (midnight when there is none).
    static QString searchEndTime(const QDate &end, const QTime &signInStart);
    // What a snap's playback shows: the tag span (at least 10 s around the
    // snap) and the recordings searched (600 s either side, kept in the day).
    struct PlaybackSpan {
        QDateTime tagStart;
        QDateTime tagEnd;
        QDateTime from;
        QDateTime to;
    };
    static PlaybackSpan playbackSpan(const QDateTime &start, const QDateTime &end);

    bool isRecordPage() const { return m_isRecordPage; }
    int searchNumber() const { return m_searchNo; }
    bool searching() const { return m_searching; }
    DeviceIteminfo *currentDevice() const { return m_curDevice; }
    KvAttendanceDataModel *recordModel() const { return m_recordModel; }
    KvAttendanceCalculationModel *calculationModel() const { return m_calcModel; }
    int personCount() const { return m_personMap.size(); }
    // The export and the report (the buttons' work after the file is chosen).
    bool exportTo(const QString &path);
    bool reportTo(const QString &path);

    KvDateTimeEdit *StartDateTimeEdit = nullptr;
    KvDateTimeEdit *EndDateTimeEdit = nullptr;
    KvXPComboBox *comboBox = nullptr;
    kvBaseLineEdit *EditName = nullptr;
    QPushButton *btnSearch = nullptr;
    QPushButton *btnReport = nullptr;
    QPushButton *btnExport = nullptr;
    QTableView *AttendanceTable = nullptr;
    // The paging strip of the form: built, but hidden and unconnected (the
    // page shows every row of a search).
    QLabel *label_5 = nullptr;
    KvXPComboBox *comboBox_2 = nullptr;
    KvClientSvgPushBtn *m_pBtnFirst = nullptr;
    KvClientSvgPushBtn *m_pBtnPrev = nullptr;
    kvBaseLineEdit *m_pLinePage = nullptr;
    QLabel *m_pLabPage = nullptr;
    KvClientSvgPushBtn *m_pBtnNext = nullptr;
    KvClientSvgPushBtn *m_pBtnLast = nullptr;

signals:
    void updataCurModel(DeviceIteminfo *dev);

public slots:
    void OnSearchAttendanceRecord();
    void openFisheyeVideo(bool b);
    void updataDevLogin(quint64 id = 0);
    void CalculatAnalysisRes(const QJsonObject &obj);
    void RecordAnalysisRes(const QJsonObject &obj);
    void OnSwitchDevslot(int index);
    void ParseRecord_SearchSnapedFaces(const QJsonObject &obj);
    void ParseRecord_GetSnapedFaces(const QJsonObject &obj);
    void parseCalculat_SearchSnapedFaces(const QJsonObject &obj);
    void PlayRecordVideo(int Row);
    void DetailRecord(int);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void Init();
    void Createconnect();
    void fillDevices();
    void bindDevice(DeviceIteminfo *device);
    void unbindDevice();
    void GetRecordSnapsBypage();
    void GetSnapFinished();
    void endSearch();
    void endSearchOfLostDevice();
    QString msgId(const char *base) const;
    // The reply's MsgId without the search number; empty when the reply
    // belongs to another search.
    QString ownMsgId(const QJsonObject &obj) const;
    void dispatch(const QJsonObject &obj);
    // The checked rows, in check order, by value, with what the report adds
    // to them: taken before the file dialog opens, so that a reply handled
    // while it is open changes nothing that is written.
    struct CheckedRows {
        bool records = false;
        QList<kvattendanceexports::RecordRow> recordRows;
        QList<kvattendanceexports::CalculationRow> calculationRows;
        int persons = 0;
        QString deviceName;
    };
    CheckedRows checkedRows() const;
    bool writeExport(const QString &path, const CheckedRows &rows);
    bool writeStatistics(const QString &path, const CheckedRows &rows);
    void onExport();
    void onReport();

    KvAttendanceDataModel *m_recordModel = nullptr;
    KvAttendanceCalculationModel *m_calcModel = nullptr;
    KvEquipmentHeadView *m_headerView = nullptr;
    bool m_isRecordPage = true;
    // Guarded: the device list may delete the device while the page shows it.
    QPointer<DeviceIteminfo> m_curDevice;
    int m_remainCount = 0;
    int m_receivedCount = 0;
    QList<QJsonObject> m_snapList;
    // Copies of the persons: the person model deletes its records when it
    // reloads, while this page still reads them for names, counts and the
    // calculation.
    QMap<qint64, KvPersonData *> m_personMap;
    KvRecordCalculationDelegate *m_delegate = nullptr;
    quint64 m_selectedDevId = 0;
    int m_openPlayers = 0;
    int m_searchNo = 0;
    bool m_searching = false;
    // The device list follows the devices' connection changes: a site's
    // burst of them rebuilds it at once and once per window after.
    static constexpr int kStatusWindowMs = 1000;
    KvCoalescedCall m_statusRebuild{kStatusWindowMs, [this] { updataDevLogin(); }};
    static QWidget *s_dialog;
};

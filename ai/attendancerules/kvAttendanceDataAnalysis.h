#pragma once
// The attendance page of the data analysis area: the record page and the
// calculation page, and the loading of a device's persons into the shared
// person model when one of them asks.
#include "DeviceIteminfo.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

class KvAttendanceRecordOrCalculation;
class KvFaceDevBtn;
class QStackedWidget;

class kvAttendanceDataAnalysis : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMsgType = 143;
    explicit kvAttendanceDataAnalysis(QWidget *parent = nullptr);
    ~kvAttendanceDataAnalysis() override;

    void setCurDevice(DeviceIteminfo *device);
    void GetFaceInfos(const QJsonArray &faceIds);

    KvAttendanceRecordOrCalculation *recordPage() const { return m_AttandanceRecordPage; }
    KvAttendanceRecordOrCalculation *calculationPage() const { return m_AttandanceCalculationPage; }
    int currentPage() const;
    KvFaceDevBtn *AttendanceRecord = nullptr;
    KvFaceDevBtn *AttendanceCalculation = nullptr;
    KvFaceDevBtn *StatisticsReport = nullptr;

public slots:
    void getCurModelAnalysisRes(const QJsonObject &reply);
    void OnAttendanceDataRecordClick();
    void OnAttendanceDataCalculationClick();
    void OnStatisticalReportClick();
    void GetFacesId(DeviceIteminfo *device);
    void getCurModel_GetAddedFacesId(const QJsonObject &data);
    void getCurModel_GetAddedFacesById(const QJsonObject &data);

private:
    void Init();
    void CreateConnect();
    void showPage(int page);

    QStackedWidget *stackedWidget = nullptr;
    KvAttendanceRecordOrCalculation *m_AttandanceRecordPage = nullptr;
    KvAttendanceRecordOrCalculation *m_AttandanceCalculationPage = nullptr;
    QPointer<KvAttendanceRecordOrCalculation> m_senderPage;
    // Guarded: the device may be deleted while its persons are fetched.
    QPointer<DeviceIteminfo> m_curDevice;
    QJsonArray m_faceIds;
    // The last person load left for the device: its answers end the wait.
    bool m_loadSent = false;
};

#pragma once
// The AI data analysis window (page 19): a column of page buttons and a
// stack of the statistics pages (face, human and vehicle, heat map, cross-line
// counting, attendance records and calculation, and the face attendance
// report of a face recognition device). It only switches pages and keeps the
// buttons' look in step; each page picks its own device and searches by itself.
#include <QList>
#include <QWidget>

class DeviceIteminfo;
class QPushButton;
class QStackedWidget;
class KvAttendance;
class kvAttendanceDataAnalysis;
class kvDataAnalysisCross;
class kvDataAnalysisFace;
class kvDataAnalysisHeatMap;
class kvDataAnalysisHumanVehicle;
class kvTreeModel;

class kvDataAnalysis : public QWidget {
    Q_OBJECT
public:
    // Stack indexes of the pages.
    enum Page {
        FacePage = 0,
        HumanVehiclePage = 1,
        HeatMapPage = 2,
        CrossPage = 3,
        AttendancePage = 4,
        FaceAttendancePage = 5
    };
    static constexpr int kPageNumber = 19;

    // tree: the device tree model the pages show (the client's own when null).
    explicit kvDataAnalysis(QWidget *parent = nullptr, kvTreeModel *tree = nullptr);
    ~kvDataAnalysis() override;

    void quickSetCurDevice(DeviceIteminfo *device);
    static void setbuttonUpdata(QWidget *button, bool selected);

    QStackedWidget *stack() const { return stackedWidget; }
    // The buttons in the order face, human and vehicle, cross, heat map,
    // attendance, face attendance.
    QList<QPushButton *> buttons() const;
    kvDataAnalysisFace *facePage() const { return m_pWidgetFace; }
    kvDataAnalysisCross *crossPage() const { return m_pWidgetCross; }
    kvDataAnalysisHeatMap *heatMapPage() const { return m_pWidgetHeatMap; }
    kvDataAnalysisHumanVehicle *humanVehiclePage() const { return m_pWidgetHumanVehicle; }
    kvAttendanceDataAnalysis *attendancePage() const { return m_pWidgetAttendance; }
    KvAttendance *faceAttendancePage() const { return m_pWidgetFaceAttendance; }

public slots:
    void onAttendanceBtnClicked();

private:
    void buildForm();
    void init();
    void CreateConnect();
    void showButtonPage(int button);

    kvTreeModel *m_tree = nullptr;
    QPushButton *m_pBtnFaceInfoPage = nullptr;
    QPushButton *m_pBtnCarInfoPage = nullptr;
    QPushButton *m_pBtnCrossPage = nullptr;
    QPushButton *m_pBtnHeatMapPage = nullptr;
    QPushButton *m_pBtnAttendancePage = nullptr;
    QPushButton *m_pBtnFaceAttendancePage = nullptr;
    QStackedWidget *stackedWidget = nullptr;
    kvDataAnalysisFace *m_pWidgetFace = nullptr;
    kvDataAnalysisHumanVehicle *m_pWidgetHumanVehicle = nullptr;
    kvDataAnalysisHeatMap *m_pWidgetHeatMap = nullptr;
    kvDataAnalysisCross *m_pWidgetCross = nullptr;
    kvAttendanceDataAnalysis *m_pWidgetAttendance = nullptr;
    KvAttendance *m_pWidgetFaceAttendance = nullptr;
};

#pragma once
// One person of the attendance table: an information page with the face
// picture and personal details, and a duty page for one date of the range
// with the arrival and departure, their states and scene pictures, and the
// table of the day's captures, whose play buttons play through the page.
#include "Widget_DialogBase.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QVariant>

class DeviceIteminfo;
class KvAttendance;
class KvAttendanceDetailDelegate;
class KvAttendanceDetailTableModel;
class KvClientSvgPushBtn;
class KvFaceDevBtn;
class KvFacePicWidget;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTableView;

class KvAttendanceDetail : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kWidth = 700;
    static constexpr int kHeight = 570;

    explicit KvAttendanceDetail(QWidget *parent = nullptr);

    void updateData();
    void cleanWid();
    static QJsonObject getObject(const QList<QJsonObject> &objects, qint64 id);
    static QJsonObject getPicObj(const QList<QJsonObject> &objects, const QVariant &picId);

    // Inputs.
    QList<QDate> dates;
    int curIndex = 0;
    qint64 personId = -1;
    DeviceIteminfo *device = nullptr;
    QList<QJsonObject> personInfos;
    QList<QJsonObject> personPictures;
    QList<QJsonObject> snapPictures;

    QCheckBox *headerCheckBox = nullptr;
    KvAttendanceDetailTableModel *model = nullptr;
    KvAttendanceDetailDelegate *delegate = nullptr;
    KvAttendance *attendancePage = nullptr;

    // Form.
    KvFaceDevBtn *m_pWidInfo = nullptr;
    KvFaceDevBtn *m_pWidDuty = nullptr;
    QStackedWidget *stackedWidget = nullptr;
    KvFacePicWidget *m_pFacePic = nullptr;
    QLabel *m_pLabGroup = nullptr;
    QLineEdit *m_pLineGroup = nullptr;
    QLabel *m_pLabName = nullptr;
    QLineEdit *m_pLineName = nullptr;
    QLabel *m_pLabAge = nullptr;
    QLineEdit *m_pLineAge = nullptr;
    QLabel *m_pLabSex = nullptr;
    QLineEdit *m_pLineSex = nullptr;
    QLabel *m_pLabCountry = nullptr;
    QLineEdit *m_pLineCountry = nullptr;
    QLabel *m_pLabNationlity = nullptr;
    QLineEdit *m_pLineNationality = nullptr;
    QLabel *m_pLabNativePlace = nullptr;
    QLineEdit *m_pLineNative = nullptr;
    QLabel *m_pLabIDCode = nullptr;
    QLineEdit *m_pLineIDCode = nullptr;
    QLabel *m_pLabOccupation = nullptr;
    QLineEdit *m_pLineOccupa = nullptr;
    QLabel *m_pLabPhoneNum = nullptr;
    QLineEdit *m_pLinePhoneNum = nullptr;
    QLabel *m_pLabEmail = nullptr;
    QLineEdit *m_pLineEmail = nullptr;
    QLabel *m_pLabResidence = nullptr;
    QLineEdit *m_pLineResidence = nullptr;
    QLabel *m_pLabRemark = nullptr;
    QLineEdit *m_pLineRemark = nullptr;
    QLabel *m_pLabOnDuty = nullptr;
    QLabel *m_pStateOn = nullptr;
    QLabel *m_pLabStateOn = nullptr;
    QLineEdit *m_pLineStateOn = nullptr;
    QLabel *m_pLabTimeOn = nullptr;
    QLineEdit *m_pLineTimeOn = nullptr;
    KvFacePicWidget *m_pFacePicOn = nullptr;
    QLabel *m_pLabOffDuty = nullptr;
    QLabel *m_pStateOff = nullptr;
    QLabel *m_pLabStateOff = nullptr;
    QLineEdit *m_pLineStateOff = nullptr;
    QLabel *m_pLabTimeOff = nullptr;
    QLineEdit *m_pLineTimeOff = nullptr;
    KvFacePicWidget *m_pFacePicOff = nullptr;
    QLabel *m_pLabDate = nullptr;
    QDateEdit *m_pDateTime = nullptr;
    KvClientSvgPushBtn *m_pBtnPrevDay = nullptr;
    KvClientSvgPushBtn *m_pBtnNextDay = nullptr;
    KvClientSvgPushBtn *m_pBtnDownLoad = nullptr;
    QTableView *tableView = nullptr;

signals:
    void headerViewStateChange(int state);

public slots:
    void openInfo();
    void openDuty();
    void DownLoadVideo();
    void headerCheckBoxRsp();
    void OnPlayVideo(int row);
    void tableItemChangedRsp(int state);
    void on_m_pBtnPrevDay_clicked();
    void on_m_pBtnNextDay_clicked();
    void on_m_pDateTime_dateChanged(const QDate &date);

private:
    void buildForm();
    void init();
    void CreateConnect();
    void showState(QLabel *icon, QLineEdit *line, const char *picture, int textId);
};

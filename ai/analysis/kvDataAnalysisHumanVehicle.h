#pragma once
// Human and vehicle tab of the data analysis window: channels of one device
// ticked in the face-statistics tree, the object types to count, a report
// period (day to year, with quarters) and a date. One request gives the
// number of objects per time slot, drawn as bars and exportable as a
// workbook or a PDF report.
#include "DeviceIteminfo.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QWidget>

class KvDateTimeEdit;
class KvTreeView;
class kvIntelligentWidget;
class KvXPComboBox;
class QAction;
class QPushButton;
class QwtPlot;
class QwtPlotGrid;
class kvBaseLineEdit;
class kvTreeModel;
class kvTreeModelProxy;
class selfMultiBarChart;

class kvDataAnalysisHumanVehicle : public QWidget {
    Q_OBJECT
public:
    enum Period { PeriodDay = 0, PeriodWeek = 1, PeriodMonth = 2, PeriodQuarter = 3, PeriodYear = 4 };

    explicit kvDataAnalysisHumanVehicle(QWidget *parent = nullptr, kvTreeModel *tree = nullptr);
    ~kvDataAnalysisHumanVehicle() override;

    // The object types: name to the number the device knows, in list order.
    static QList<QPair<int, qint64>> typeTable(bool tolva);
    // The request body of a search for the period starting at start.
    QJsonObject requestBody(int period, const QDateTime &start, int slotCount) const;
    // The boundaries of the period's slots: slots + 1 points.
    static QList<QDateTime> timePoints(int period, const QDateTime &start, int slotCount);

    void setCurDevice();
    DeviceIteminfo *currentDevice() const { return m_device; }
    const QList<int> &slotCounts() const { return m_counts; }
    const QMap<QString, qint64> &chosenTypes() const { return m_chosen; }
    kvIntelligentWidget *typeChooser() const { return m_chooser; }
    QStringList exportHeaders() const;
    QList<QVariantList> exportRows() const;

public slots:
    void VehicleSearchRes();
    void OnFaceBtnIntelligent();
    void getIntelligentType(QMap<QString, qint64> types);
    void OnExportVehicle();
    void recHttpResp(int msgType, QJsonObject reply, int status);

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void buildForm();
    void init();
    void CreateConnect();
    void setVehicleWidgetType();
    void analyzeHumanAndVehicleinfo(const QJsonObject &reply);
    QDateTime slotStart(int k) const;
    QDateTime slotEnd(int k) const;

    kvBaseLineEdit *m_FilterVehicleEdit = nullptr;
    KvTreeView *m_pVehicleTree = nullptr;
    KvXPComboBox *comboBox_VehicleType = nullptr;
    QPushButton *m_btnVehicleIntelligent = nullptr;
    KvDateTimeEdit *dateTimeEdit_Vehicle = nullptr;
    QPushButton *m_BtnVehicleSearch = nullptr;
    QPushButton *m_ExportVehicle = nullptr;
    QWidget *m_pHumanChart = nullptr;
    QwtPlot *qwtPlot = nullptr;

    kvTreeModel *m_tree = nullptr;
    kvTreeModelProxy *m_proxy = nullptr;
    QList<int> m_counts;
    kvIntelligentWidget *m_chooser = nullptr;
    QMap<QString, qint64> m_chosen;
    QMap<QString, qint64> m_table;
    int m_period = PeriodDay;
    QStringList m_labels;
    QDateTime m_start;
    QAction *m_searchAction = nullptr;
    QPointer<DeviceIteminfo> m_current;
    QPointer<DeviceIteminfo> m_device;
    QString m_deviceName;
    QwtPlotGrid *m_grid = nullptr;
    selfMultiBarChart *m_barChart = nullptr;
    bool m_theme = true;
};

#pragma once
// Cross-line counting tab of the data analysis window: one ticked channel,
// a report period, detection kind and crossing direction; asks the
// channel's device whether it counts crossings, then for the counts, and
// draws them as bars or a line with a table below, exportable as a
// workbook or a PDF report.
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "DeviceIteminfo.h"
#include "kvChannelData.h"
class KvDateTimeEdit;
class KvTreeView;
class KvXPComboBox;
class QAction;
class QModelIndex;
class QPushButton;
class QLabel;
class QStackedWidget;
class QStandardItemModel;
class QTableView;
class QwtPlot;
class QwtPlotCurve;
class QwtPlotGrid;
class QwtPlotMarker;
class kvBaseLineEdit;
class kvTreeModel;
class kvTreeModelProxy;
class selfMultiBarChart;

class kvDataAnalysisCross : public QWidget {
    Q_OBJECT
public:
    // Report types of the report combo (its indexes).
    enum Report { ReportDay = 0, ReportWeek = 1, ReportMonth = 2, ReportYear = 3 };
    // Chart kinds of the chart combo.
    enum ChartKind { BarChart = 0, LineChart = 1 };
    // Detection kinds (indexes of the full list).
    enum Detection { DetectPerson = 0, DetectMotion = 1, DetectVehicle = 2, DetectNonVehicle = 3 };

    // tree: the device tree model to show (the client's own when null).
    explicit kvDataAnalysisCross(QWidget *parent = nullptr, kvTreeModel *tree = nullptr);
    ~kvDataAnalysisCross() override;

    // The request paths for a device's intelligent-analysis flag.
    static QString abilityPath(int intelligentFlag);
    static QString statisticsPath(int intelligentFlag);
    // The statistics request body for the page's current choices.
    QJsonObject statisticsBody() const;
    // The request words the page sends.
    static QString directionWord(int index, int intelligentFlag);
    static QString reportWord(int index);
    static QString detectionWord(int index, bool camera);

    // Chooses the channel as the tree's cross tick does (also for tests).
    void chooseChannel(kvChannelData *channel, bool ticked);

    DeviceIteminfo *currentDevice() const { return m_device; }
    kvChannelData *currentChannel() const { return m_channel; }
    const QList<int> &values() const { return m_values; }
    const QStringList &periodLabels() const { return m_labels; }
    QStandardItemModel *tableModel() const { return m_model; }
    QList<QwtPlotMarker *> markers() const { return m_markers; }
    // The export's header texts and rows (the table's texts).
    QStringList tableHeaders() const;
    QList<QStringList> tableRows() const;

public slots:
    void onSreachClicked();
    void OnBtnExportClick();
    void corssChartChange(int index);
    void heatMapTimeChange(int index);
    void onTreeViewDoubleClicked(const QModelIndex &index);
    void recHttpResp(int msgType, QJsonObject reply, int status);

private:
    void buildForm();
    void init();
    void CreateConnect();
    void applyFilter();
    bool analyzeSuport(const QJsonObject &reply);
    bool getCCInfo();
    void analyzeCross(const QJsonObject &reply);
    void initCharts();
    void releaseCharts();
    void setHistogram();
    void settablemodel();
    void clearAllMarkers();
    int intelligentFlag() const;
    int channelNumber() const;
    QString boardName() const;

    // Form.
    kvBaseLineEdit *m_FilterHeapEdit = nullptr;
    KvTreeView *m_pGrpTree = nullptr;
    QLabel *m_labChartType = nullptr;
    KvXPComboBox *comboBox_5 = nullptr;
    QLabel *m_labType = nullptr;
    KvXPComboBox *comboBox = nullptr;
    QLabel *m_labDetectionType = nullptr;
    KvXPComboBox *comboBox_3 = nullptr;
    QLabel *m_labCrossType = nullptr;
    KvXPComboBox *comboBox_4 = nullptr;
    QLabel *m_labTime = nullptr;
    KvDateTimeEdit *dateTimeEdit = nullptr;
    QPushButton *m_SearchBtn = nullptr;
    QPushButton *m_ExportBtn = nullptr;
    QWidget *m_pheatMapChart = nullptr;
    QStackedWidget *stackedWidget = nullptr;
    QwtPlot *qwtPlotBar = nullptr;
    QwtPlot *qwtPlotLine = nullptr;
    QTableView *tableView = nullptr;

    kvTreeModel *m_tree = nullptr;
    QPointer<DeviceIteminfo> m_device;
    // The tree deletes a channel node with its device, also one deleted
    // while offline, when no offline notice lets the page forget it first.
    QPointer<kvChannelData> m_channel;
    QList<int> m_values;
    QStringList m_labels;
    QStandardItemModel *m_model = nullptr;
    kvTreeModelProxy *m_proxy = nullptr;
    QAction *m_filterAction = nullptr;
    selfMultiBarChart *m_barChart = nullptr;
    QwtPlotCurve *m_curve = nullptr;
    QwtPlotGrid *m_lineGrid = nullptr;
    QwtPlotGrid *m_barGrid = nullptr;
    bool m_theme = true;
    QList<QwtPlotMarker *> m_markers;
};

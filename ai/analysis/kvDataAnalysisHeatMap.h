#pragma once
// Heat-map tab of the data analysis window: one ticked channel, a report
// period, a map type (space or time) and a date, with an hour range for a
// daily space map. Asks the channel's device whether it offers heat maps,
// then for the map, and shows the camera picture with its density grid or
// a bar chart of counts per period, exportable as a workbook or a PDF.
#include "DeviceIteminfo.h"
#include "kvChannelData.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVector>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QWidget>

class KvDateTimeEdit;
class KvTreeView;
class KvXPComboBox;
class QAction;
class QLabel;
class QModelIndex;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTimeEdit;
class QwtPlot;
class QwtPlotGrid;
class kvBaseLineEdit;
class kvHeatMapViewer;
class kvTreeModel;
class kvTreeModelProxy;
class selfMultiBarChart;

class kvDataAnalysisHeatMap : public QWidget {
    Q_OBJECT
public:
    enum Report { ReportDay = 0, ReportWeek = 1, ReportMonth = 2, ReportYear = 3 };
    enum MapType { SpaceMap = 0, TimeMap = 1 };
    // Stack pages: the time chart and the space picture.
    enum StackPage { ChartPage = 0, PicturePage = 1 };

    explicit kvDataAnalysisHeatMap(QWidget *parent = nullptr, kvTreeModel *tree = nullptr);
    ~kvDataAnalysisHeatMap() override;

    // Chooses the channel as the tree's heat-map tick does (also for tests).
    void chooseChannel(kvChannelData *channel, bool ticked);
    // The grid bytes of a space map: each element's low 8 bits, in order.
    static QVector<char> spaceMapBytes(const QJsonArray &grid);
    // The statistics request body for the page's current choices.
    QJsonObject statisticsBody() const;

    DeviceIteminfo *currentDevice() const { return m_device; }
    kvChannelData *currentChannel() const { return m_channel; }
    const QList<int> &values() const { return m_values; }
    const QStringList &periodLabels() const { return m_labels; }
    kvHeatMapViewer *viewer() const { return m_pheatMapWidget; }
    // The export's header texts and rows: number, period text, count.
    QStringList exportHeaders() const;
    QList<QVariantList> exportRows() const;

public slots:
    void OnBtnExportClick();
    void curHeatTypeChange(int index);
    void SearchHeatMap();
    void recHttpResp(int msgType, QJsonObject reply, int status);
    void onTreeViewDoubleClicked(const QModelIndex &index);
    void heatMapTimeChange(int index);

private:
    void buildForm();
    void init();
    void CreateConnect();
    void initChart();
    bool analyzeSuport(const QJsonObject &reply);
    bool getheatMapInfo();
    void analyzeHeatMap(const QJsonObject &reply);
    void setHistogram();
    void showTimeRange(bool shown);
    bool rangeReversed() const;
    QString boardName() const;
    QString periodText(int n) const;

    kvBaseLineEdit *m_FilterHeapEdit = nullptr;
    KvTreeView *m_pGrpTree = nullptr;
    QLabel *m_labType = nullptr;
    KvXPComboBox *comboBox = nullptr;
    QLabel *m_labMapType = nullptr;
    KvXPComboBox *comboBox_2 = nullptr;
    QLabel *m_labDetectionType = nullptr;
    KvXPComboBox *comboBox_3 = nullptr;
    QLabel *m_labTime = nullptr;
    KvDateTimeEdit *dateTimeEdit = nullptr;
    QLabel *m_labStartTime = nullptr;
    QTimeEdit *m_LineStartTime = nullptr;
    QLabel *m_labEndTime = nullptr;
    QTimeEdit *m_LineEndTime = nullptr;
    QPushButton *m_SearchHeatMapBtn = nullptr;
    QStackedWidget *stackedWidget = nullptr;
    QPushButton *m_ExportBtn = nullptr;
    QWidget *m_pheatMapChart = nullptr;
    QwtPlot *qwtPlot = nullptr;
    QTableView *tableView = nullptr;
    kvHeatMapViewer *m_pheatMapWidget = nullptr;

    kvTreeModel *m_tree = nullptr;
    QPointer<DeviceIteminfo> m_device;
    // The tree deletes a channel node with its device, also one deleted
    // while offline, when no offline notice lets the page forget it first.
    QPointer<kvChannelData> m_channel;
    QStringList m_labels;
    QList<int> m_values;
    kvTreeModelProxy *m_proxy = nullptr;
    QAction *m_filterAction = nullptr;
    QwtPlotGrid *m_grid = nullptr;
    selfMultiBarChart *m_barChart = nullptr;
    bool m_theme = true;
};

#pragma once
// The cross-counting statistics page of the AI scene window. The operator
// ticks channels (at most eight) or groups of the window's device, picks a
// report type, a date and an object type, and searches; the reply fills
// three pies (share of each channel or group in the entering, exiting and
// inside figures) and the selection combo, whose chosen channel or group
// shows its time slots as a grouped bar chart, a line chart with three
// curves or a table, and exports to a workbook. The operations the window
// uses are virtual so that the window's tests can record them.
#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QWidget>

class DeviceIteminfo;
class KvDateTimeEdit;
class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;
class QStackedWidget;
class QStandardItemModel;
class QTableView;
class QwtPlot;
class QwtPlotCurve;
class QwtPlotGrid;
class kvHollowPieChart;
class selfMultiBarChart;

class kvSceneSearch : public QWidget {
    Q_OBJECT
public:
    explicit kvSceneSearch(QWidget *parent = nullptr);
    ~kvSceneSearch() override;

    virtual void setDevice(DeviceIteminfo *device);
    // Each real-time reply.
    virtual void analyseAppealobj(QJsonObject reply);
    // The reply of its own statistics request.
    virtual void analyseSearchCCScenario(QJsonObject reply);

    // The period the shown figures belong to: its date and slot count (a
    // search sets both).
    void setSearchedPeriod(const QDate &date, int slotCount);
    // The average of `total` over the slots of the searched period begun so far.
    double setAverage(double total, int slotCount) const;
    // The row labels of `count` slots of the searched period.
    QStringList getTypeTime(int count) const;
    // Rebuilds the channel list from the scene's channel ids.
    void setItemdate();
    // Shows the slots of channel (or group) `id` of the last reply.
    void setCurChart(int id);
    void setCurChartData(const QList<int> &enter, const QList<int> &exit, const QList<int> &stay);

    QComboBox *selectCombo() const { return m_pComSelect; }
    QStackedWidget *views() const { return m_pStacked; }
    QwtPlot *barPlot() const { return m_pPlotBar; }
    QwtPlot *linePlot() const { return m_pPlotLine; }
    QTableView *table() const { return m_pTable; }
    QPushButton *exportButton() const { return m_pBtnExport; }
    QPushButton *viewButton(int page) const;
    QTabWidget *tabs() const { return m_pTabWidget; }
    QListWidget *channelList() const { return m_pListWidgetChannel; }
    QListWidget *groupList() const { return m_pListWidgetGroup; }
    QComboBox *reportCombo() const { return m_pComDate; }
    QComboBox *typeCombo() const { return m_pComType; }
    KvDateTimeEdit *dateEdit() const { return m_pDateTimeEdit; }
    QPushButton *searchButton() const { return m_pBtnSearch; }
    QLabel *selectLabel() const { return m_pLabSelect; }
    QLabel *reportLabel() const { return m_pLabDate; }
    QLabel *dateLabel() const { return m_pLabDate2; }
    QWidget *legend() const { return m_pColorList; }
    const QList<int> &sceneChannels() const { return m_listChnId; }
    int slotCount() const { return m_nTimeNum; }
    QDate searchedDate() const { return m_searchDate; }

public slots:
    void onSearchClicked();
    // Check rules after a click changed an item's state.
    void selectChannelList(QListWidgetItem *item);
    void selectGroupList(QListWidgetItem *item);
    // The entering, exiting and inside pies (0, 1, 2).
    kvHollowPieChart *pie(int which) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void curChartChnChange(const QString &text);
    void onExportClicked();
    void setAverageData(QMap<quint64, double> values, double total);

private:
    void init();
    void initForm();
    void CreateConnect();
    QWidget *buildSearchColumn();
    QString boardName(int id) const;
    void setupPlot(QwtPlot *plot);
    void setAxes(QwtPlot *plot, int slotCount, int upper, int steps);
    void setStartAxes(QwtPlot *plot);
    void fitColumns();

    DeviceIteminfo *m_pCurDevice = nullptr;
    QList<int> m_listChnId;
    QDate m_searchDate;
    int m_nTimeNum = 0;
    QMap<int, QJsonArray> m_mapChnData;
    QMap<int, QJsonArray> m_mapGrpData;
    QList<int> m_listEnter;
    QList<int> m_listExit;
    QList<int> m_listStay;

    kvHollowPieChart *m_pWidEnter = nullptr;
    kvHollowPieChart *m_pWidExit = nullptr;
    kvHollowPieChart *m_pWidInside = nullptr;
    QTabWidget *m_pTabWidget = nullptr;
    QListWidget *m_pListWidgetChannel = nullptr;
    QListWidget *m_pListWidgetGroup = nullptr;
    QLabel *m_pLabDate = nullptr;
    QLabel *m_pLabDate2 = nullptr;
    QLabel *m_pLabType = nullptr;
    QLabel *m_pLabSelect = nullptr;
    QComboBox *m_pComDate = nullptr;
    QComboBox *m_pComType = nullptr;
    KvDateTimeEdit *m_pDateTimeEdit = nullptr;
    QPushButton *m_pBtnSearch = nullptr;
    QWidget *m_pColorList = nullptr;
    QComboBox *m_pComSelect = nullptr;
    QStackedWidget *m_pStacked = nullptr;
    QwtPlot *m_pPlotBar = nullptr;
    QwtPlot *m_pPlotLine = nullptr;
    QTableView *m_pTable = nullptr;
    QStandardItemModel *m_pModel = nullptr;
    QPushButton *m_pBtnBarChart = nullptr;
    QPushButton *m_pBtnLineChart = nullptr;
    QPushButton *m_pBtnTable = nullptr;
    QPushButton *m_pBtnExport = nullptr;
    // Plot items without a Qt parent, deleted with the page.
    selfMultiBarChart *m_pMultiBarChart = nullptr;
    QwtPlotGrid *m_pGridLine = nullptr;
    QwtPlotGrid *m_pGridBar = nullptr;
    QwtPlotCurve *m_pCurveEnter = nullptr;
    QwtPlotCurve *m_pCurveExit = nullptr;
    QwtPlotCurve *m_pCurveStay = nullptr;
};

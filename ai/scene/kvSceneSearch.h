#pragma once
// The cross-counting statistics page of the AI scene window. A statistics
// reply fills the selection combo with its channels (or, without channels,
// its groups); the chosen one's time slots show as a grouped bar chart, a
// line chart with three curves or a table, and export to a workbook. The
// search form is not part of the page yet: `setSearchedPeriod` takes the
// searched date and slot count a search would set. The operations the
// window uses are virtual so that the window's tests can record them.
#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QWidget>

class DeviceIteminfo;
class QComboBox;
class QPushButton;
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

    // The period the shown figures belong to: its date and slot count.
    void setSearchedPeriod(const QDate &date, int slotCount);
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
    void setupPlot(QwtPlot *plot);
    void setAxes(QwtPlot *plot, int slotCount, int upper, int steps);
    void fitColumns();

    DeviceIteminfo *m_pDevice = nullptr;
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

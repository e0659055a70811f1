#pragma once
// Face tab of the data analysis window: channels of one face device ticked
// in the face-statistics tree, face groups chosen in a pop-up, a report
// period (day to year, with quarters) and a date. The device says how many
// face records the period holds, hands them over in windows of at most
// 10000, and the page counts them per time bucket and per group: a bar
// chart of records per bucket, a hollow pie of the groups' shares with a
// legend list, exportable as a workbook or a PDF report.
#include "DeviceIteminfo.h"

#include <QColor>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QWidget>

class AlarmGrpWidget;
class KvDateTimeEdit;
class KvPieProportionItem;
class KvTreeView;
class KvXPComboBox;
class QAction;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QwtPlot;
class QwtPlotGrid;
class kvBaseLineEdit;
class kvHollowPieChart;
class kvTreeModel;
class kvTreeModelProxy;
class selfMultiBarChart;

class kvDataAnalysisFace : public QWidget {
    Q_OBJECT
public:
    enum Period { PeriodDay = 0, PeriodWeek = 1, PeriodMonth = 2, PeriodQuarter = 3, PeriodYear = 4 };
    // Records the device hands over per request at most.
    static constexpr int kWindowSize = 10000;

    explicit kvDataAnalysisFace(QWidget *parent = nullptr, kvTreeModel *tree = nullptr);
    ~kvDataAnalysisFace() override;

    // Forgets the queried device and clears the tree's face-statistics ticks.
    void setCurDevice();

    // The bucket of a record time (seconds since 1970 UTC) in a period:
    // hour, weekday from Monday, day of month, month of the quarter or
    // month, read in UTC.
    static int bucketOf(int period, quint32 utcSeconds);
    // The pie and legend colours of the edition, 16 of them.
    static QList<QColor> colourList();

    DeviceIteminfo *currentDevice() const { return m_current; }
    DeviceIteminfo *queriedDevice() const { return m_device; }
    const QList<qint64> &selectedGroups() const { return m_selectedGroups; }
    const QList<int> &bucketTotals() const { return m_bucketTotals; }
    const QMap<qint64, int> &groupTotals() const { return m_groupTotals; }
    const QList<QMap<qint64, int>> &bucketGroupCounts() const { return m_bucketGroupCounts; }
    int recordsReceived() const { return m_received; }
    AlarmGrpWidget *groupPopup() const { return m_groupPopup; }
    // The legend rows in list order: colour, name, fraction and count.
    struct LegendRow {
        QColor colour;
        QString name;
        double fraction = 0;
        int count = 0;
    };
    QList<LegendRow> legendRows() const;
    QStringList exportHeaders() const;
    QList<QVariantList> exportRows() const;

public slots:
    void getFaceGroupId(QList<QListWidgetItem *> items);
    void FaceSearchRes();
    void delFaceDevByIDRes(quint64 deviceId);
    void updateFaceGrpInfo(quint64 deviceId);
    void recHttpResp(int msgType, QJsonObject reply, int status);
    void SearchFaceGroup();
    void OnFaceBtnGroup();
    void OnExportFacePie();
    void updateGroupSlot();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void buildForm();
    void init();
    void setUpCharts();
    void CreateConnect();
    void onDeviceTicked(DeviceIteminfo *device);
    void fillGroupPopup();
    void GetFaceStatisticsInfo(int count, int startIndex);
    void analyzeFaceSearch(const QJsonObject &reply);
    void analyzeFaceStatisticsInfo(const QJsonObject &reply);
    void drawResults();
    void DrawPieRes();
    void clearLegend();
    QDateTime bucketStart(int i) const;

    kvBaseLineEdit *m_FilterFaceEdit = nullptr;
    KvTreeView *m_pFaceTree = nullptr;
    KvXPComboBox *comboBox_FaceType = nullptr;
    QPushButton *m_btnGroup = nullptr;
    KvDateTimeEdit *dateTimeEdit_Face = nullptr;
    QPushButton *m_FaceSearch = nullptr;
    QPushButton *m_ExportFace = nullptr;
    QWidget *m_pFaceChart = nullptr;
    QwtPlot *qwtPlot = nullptr;
    QListWidget *m_pieListWidget = nullptr;
    kvHollowPieChart *m_pFacePieChart = nullptr;

    QList<QColor> m_colours;
    kvTreeModel *m_tree = nullptr;
    kvTreeModelProxy *m_proxy = nullptr;
    QAction *m_searchAction = nullptr;
    AlarmGrpWidget *m_groupPopup = nullptr;
    // Both clear themselves when their device object goes.
    QPointer<DeviceIteminfo> m_current;
    QPointer<DeviceIteminfo> m_device;
    int m_period = PeriodDay;
    // Group ids are 64-bit on the device; counts key on the whole id.
    QMap<qint64, int> m_groupTotals;
    QList<QMap<qint64, int>> m_bucketGroupCounts;
    QList<int> m_bucketTotals;
    int m_received = 0;
    int m_windowStart = 0;
    int m_recordTotal = 0;
    QStringList m_labels;
    QList<qint64> m_selectedGroups;
    QMap<KvPieProportionItem *, QListWidgetItem *> m_legendItems;
    QList<LegendRow> m_legend;
    QDateTime m_start;
    QwtPlotGrid *m_grid = nullptr;
    selfMultiBarChart *m_barChart = nullptr;
    bool m_theme = true;
};

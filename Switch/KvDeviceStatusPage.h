#pragma once
// The status page of one PoE switch: a list of four views (device status,
// port state, port statistics, PoE ports) beside a stack that shows the
// chosen one. It polls the switch's port status and port information,
// merges both replies per port and hands the records to the port tables.
#include "KvPortStatistics.h"
#include "Widget_DialogBase.h"

#include <QJsonObject>
#include <QPointer>
#include <QStyledItemDelegate>

class DeviceIteminfo;
class KvXPComboBox;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTimer;
class kvDevStatusModel;
class kvDeviceStatusModel;
class kvDevicedetails;

class kvDeviceStatusDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit kvDeviceStatusDelegate(QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    int pressedRow() const { return m_nPressRow; }

signals:
    void sendPressRowSig(int Row);

private:
    int m_nPressRow = 0;
};

class KvDeviceStatusPage : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kRequestTimeoutSec = 20;
    static constexpr int kRepliesPerPoll = 2;

    explicit KvDeviceStatusPage(DeviceIteminfo *device, QWidget *parent = nullptr);
    ~KvDeviceStatusPage() override;

    void ClearPortStatus();
    static QString getDevType(quint64 code) { return kvSwitchPorts::devTypeText(code); }

    const KvPortStatisticsMap &portStatistics() const { return m_mapPortStatistics; }
    kvDevStatusModel *poeModel() const { return m_pPoeModel; }
    kvDevStatusModel *portStatusModel() const { return m_pPortStatusModel; }
    kvDevStatusModel *statisticsModel() const { return m_pStatisticsModel; }
    QTimer *refreshTimer() const { return m_pRefreshTimer; }
    kvDeviceStatusDelegate *listDelegate() const { return m_pDelegate; }

    QListView *m_StatusListview = nullptr;
    QStackedWidget *stackedWidget = nullptr;
    kvDevicedetails *m_DeviceStatusWidget = nullptr;
    QTableView *m_portStatusTable = nullptr;
    QLabel *label = nullptr;
    KvXPComboBox *comboBox = nullptr;
    QPushButton *m_btnrefresh = nullptr;
    QPushButton *m_btnEmpty = nullptr;
    QTableView *m_pStatisticsTable = nullptr;
    QTableView *m_pPoeStatusTable = nullptr;

public slots:
    void SwitchDevInfoPage(int Row);
    void AnalyseStatusInfo(int index, QJsonObject obj, int res);
    void GetDevStatusInfo();
    void clearData();
    void SwitchRefreshTime(int);

private:
    void buildForm();
    void Init();
    void CreateConnect();
    void setUpTable(QTableView *table, kvDevStatusModel *model, const QList<int> &widths);
    void restartTimer();

    kvDeviceStatusModel *m_pListModel = nullptr;
    kvDeviceStatusDelegate *m_pDelegate = nullptr;
    QPointer<DeviceIteminfo> m_pDevice;
    KvPortStatisticsMap m_mapPortStatistics;
    int m_nReplyCount = 0;
    kvDevStatusModel *m_pPoeModel = nullptr;
    kvDevStatusModel *m_pPortStatusModel = nullptr;
    kvDevStatusModel *m_pStatisticsModel = nullptr;
    QTimer *m_pRefreshTimer = nullptr;
};

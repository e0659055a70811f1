#pragma once
// Device health tab of the device management page: the recorders and cameras
// with their connection state, recording channels and disk figures, and a
// refresh that asks the devices again and rebuilds the table 3 s later.
#include <QTimer>
#include <QWidget>

class KvDeviceHealthModel;
class QPushButton;
class QTableView;

class Widget_Device_Health : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 3000;
    static constexpr int kNumberWidth = 20;
    static constexpr int kStateWidth = 80;

    // The model is one over the application's devices unless one is given.
    explicit Widget_Device_Health(QWidget *parent = nullptr, KvDeviceHealthModel *model = nullptr);
    ~Widget_Device_Health() override;

    KvDeviceHealthModel *model() const { return m_model; }
    bool refreshPending() const { return m_refreshTimer.isActive(); }
    // Widths of the columns for a table of the given width and column count.
    static QList<int> columnWidths(int tableWidth, int columns);
    // The end of a refresh: the rows rebuilt from what the devices now hold.
    void refreshDone();

    QPushButton *m_btnRfresh = nullptr;
    QTableView *m_tableView = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void onRefreshClicked();

    KvDeviceHealthModel *m_model = nullptr;
    QTimer m_refreshTimer;
};

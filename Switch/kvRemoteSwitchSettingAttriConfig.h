#pragma once
// The port attribute page of the switch settings: each port's rate, duplex,
// flow control and on/off state, cell by cell or for all ports through the
// column header menus. The settings window hands it the port configuration
// reply and sends what the page's save object holds.
#include "kvPropertyConfigModel.h"

#include <QJsonObject>
#include <QList>
#include <QWidget>

class KvPortSwControlHeaderView;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableView;

class kvRemoteSwitchSettingAttriConfig : public QWidget {
    Q_OBJECT
public:
    // A reply with fewer ports than this has no gigabit port.
    static constexpr int kFewPortsBelow = 6;
    static constexpr int kNameColumnWidth = 100;
    static constexpr int kChoiceColumnWidth = 200;

    explicit kvRemoteSwitchSettingAttriConfig(QWidget *parent = nullptr);
    ~kvRemoteSwitchSettingAttriConfig() override;

    void setPortAttriconfiginfo(QJsonObject reply);
    QJsonObject getAttriConfigSaveInfo() const;

    kvPropertyConfigModel *model() const { return m_model; }
    kvPropertyConfigDelegate *delegate() const { return m_delegate; }
    KvPortSwControlHeaderView *header() const { return m_header; }
    const QList<_DevPortInfo> &ports() const { return m_ports; }

    // Set before a reload that the operator asked for; the next reply shows
    // the "refreshed" notice once.
    bool refreshPending = false;

    QGridLayout *gridLayout = nullptr;
    QTableView *m_pTableViewAttri = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QPushButton *m_pBtnSave = nullptr;
    QPushButton *m_pBtnRefresh = nullptr;
    QLabel *m_pLabInfo = nullptr;

signals:
    void SaveAttriConfigInfo();
    void refreshAttriConfig();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildForm();
    void Init();

    kvPropertyConfigDelegate *m_delegate = nullptr;
    kvPropertyConfigModel *m_model = nullptr;
    KvPortSwControlHeaderView *m_header = nullptr;
    QList<_DevPortInfo> m_ports;
};

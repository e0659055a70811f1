#pragma once
// The slide-in panel of the live view page that shows what a recorder,
// camera or switch reports about itself: device information (with the QR
// code of its P2P id), channels, recording and network, one tab each (only
// the first for a camera). Rows are made once; replies fill and show them.
#include "kvpopupwidget.h"

#include <QJsonObject>
#include <QMap>
#include <QStringList>

class DeviceIteminfo;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableWidget;

class kvDevInfoItem : public QWidget {
public:
    static constexpr int kHeadingIndent = 80;
    kvDevInfoItem(const QString &label, QWidget *parent, int indent, bool qrcode);

    void SetTextValue(const QString &value);
    void SetQrcodeString(const QString &code);

    QString value() const { return m_strValue; }
    QString qrcode() const { return m_strQrcode; }
    bool isHeading() const { return m_nIndent > 0; }
    QLabel *nameLabel() const { return m_pNameLabel; }
    QLabel *valueLabel() const { return m_pValueLabel; }
    QPushButton *qrcodeButton() const { return m_pQrcodeBtn; }

    // The QR code button: the P2P id cut to 40 characters, shown as text and
    // QR code (of the device's own code when it sent one) in a dialog.
    void showQrcode();
    static constexpr int kMaxP2pIdLength = 40;

private:
    QLabel *m_pNameLabel = nullptr;
    QLabel *m_pValueLabel = nullptr;
    QPushButton *m_pQrcodeBtn = nullptr;
    QString m_strValue;
    QString m_strQrcode;
    int m_nIndent = 0;
};

class kvDevBaseInfoWidget : public kvpopupwidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 850;
    static constexpr int kBaseInfo = 230;
    static constexpr int kChannelInfo = 231;
    static constexpr int kRecordInfo = 232;
    static constexpr int kNetworkInfo = 233;

    kvDevBaseInfoWidget(DeviceIteminfo *device, QWidget *parent = nullptr);

    void Init();
    void SetCurDevice(DeviceIteminfo *device);
    void InsertNetItem(const QString &key, bool flag, QString value, int number = 0);
    void InsertDevItem(kvDevInfoItem *item);
    void cleardevInfo();
    void clearNetInfo();

    // Whether channel key a goes before b (the rows of the two tables).
    static bool channelKeyBefore(const QString &a, const QString &b);
    // "2048Kbps" as "2Mbps"; other values unchanged.
    static QString bandwidthText(const QString &key, const QString &value);

    QTabWidget *tabs() const { return m_pPageTabs; }
    QTableWidget *channelTable() const { return m_pChannelTable; }
    QTableWidget *recordTable() const { return m_pRecordTable; }
    QListWidget *deviceList() const { return m_pDevList; }
    QListWidget *networkList() const { return m_pNetList; }
    kvDevInfoItem *deviceRow(const QString &key) const { return m_devItemMap.value(key); }
    kvDevInfoItem *networkRow(const QString &key) const { return m_netItemMap.value(key); }
    // Whether the list entry holding this row is shown.
    bool rowShown(kvDevInfoItem *item) const;
    QPushButton *refreshButton() const { return m_pRefresh; }
    DeviceIteminfo *device() const { return m_pCurDevice; }

signals:
    void pagehide();

public slots:
    void GetCurrentPageInfo(int pageindex);
    void changeInfoByIndex();
    void RecvHttpDevInfo(int index, QJsonObject obj, int Res);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QString valueText(const QString &value) const;
    void fillTable(QTableWidget *table, const QStringList &fields, const QJsonObject &data);
    void setListRowShown(QListWidget *list, kvDevInfoItem *item, bool shown);
    QTableWidget *makeTable(const QStringList &headers);

    QTabWidget *m_pPageTabs = nullptr;
    DeviceIteminfo *m_pCurDevice = nullptr;
    QMap<QString, kvDevInfoItem *> m_devItemMap;
    QMap<QString, kvDevInfoItem *> m_netItemMap;
    QTableWidget *m_pChannelTable = nullptr;
    QTableWidget *m_pRecordTable = nullptr;
    QMap<QString, QString> m_netLabelMap;
    QMap<QString, QString> m_valueTextMap;
    QListWidget *m_pNetList = nullptr;
    QListWidget *m_pDevList = nullptr;
    bool m_bRefreshClicked = false;
    QPushButton *m_pRefresh = nullptr;
    QStringList m_devKeys;
    // The edition that shows the site number and service address rows.
    bool m_siteInfo = false;
};

#pragma once
// The network page of the switch settings: DHCP, IPv4 address, mask,
// gateway, two DNS servers and, read-only, the switch's internal port. The
// IPv6 rows are loaded and saved but not shown. A fixed address, mask and
// gateway follow the rules of every page that sends them (kvaddress); a
// switch may be left without a gateway. The DNS servers and the IPv6 rows,
// where changed, must be addresses (or empty) and the prefix a length; a DNS
// server an address a server other than the switch can have.
#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

class DeviceIteminfo;
class KvAlarmConfigBtn;
class QLabel;
class QPushButton;
class kvBaseLineEdit;

class kvRemoteSwitchSettingNetWork : public QWidget {
    Q_OBJECT
public:
    // Device type codes of the four- and eight-port models, whose DHCP
    // depends on the software date, and of the sixteen-port model.
    static constexpr quint64 kFourPortModel = 0x4B760700012F0501ULL;
    static constexpr quint64 kEightPortModel = 0x4B760700012F0901ULL;
    static constexpr quint64 kSixteenPortModel = 0x4B76070001331802ULL;
    // Software dated up to this day has no DHCP on the small models.
    static constexpr int kLastDateWithoutDhcp = 20230624;

    explicit kvRemoteSwitchSettingNetWork(QWidget *parent = nullptr);
    ~kvRemoteSwitchSettingNetWork() override;

    void setCurDevice(DeviceIteminfo *device);
    void setcurNetworkInfo(QJsonObject reply);
    // The "wan" object sent with the last save.
    QJsonObject lastSavedWan() const { return m_savedWan; }
    // Whether the last save gave the switch another fixed IPv4 address than
    // the one it reported: only then is the switch to be reached at it.
    bool lastSaveChangedAddress() const;

    bool refreshPending = false;

    QLabel *m_pLabDHCP = nullptr;
    KvAlarmConfigBtn *m_pWidDHCP = nullptr;
    kvBaseLineEdit *m_pLineIPv4Address = nullptr;
    kvBaseLineEdit *m_pLineMaskAddress = nullptr;
    kvBaseLineEdit *m_pLineGateway = nullptr;
    kvBaseLineEdit *m_pLineDns1 = nullptr;
    kvBaseLineEdit *m_pLineDns2 = nullptr;
    kvBaseLineEdit *m_pLinePort = nullptr;
    kvBaseLineEdit *m_pLineIpv6Address = nullptr;
    kvBaseLineEdit *m_pLineIpv6Prefix = nullptr;
    kvBaseLineEdit *m_pLineIpv6Gateway = nullptr;
    QPushButton *m_pBtnSave = nullptr;
    QPushButton *m_pBtnRefresh = nullptr;

signals:
    void SaveNetworkInfo(QJsonObject obj);
    void refreshNetwork();

public slots:
    void setDisableDHCP(bool dhcp);
    void onSaveClicked();

private:
    void Init();
    QList<kvBaseLineEdit *> fields() const;

    // The fixed address is refused at its field, with the rule's text, when
    // it breaks the address rules; true when it may be sent.
    bool addressKept();
    // The DNS servers and the IPv6 rows are refused at their field when
    // changed to what is no address (or prefix length); true when all may be sent.
    bool othersKept();
    void refuse(kvBaseLineEdit *field, int textId);

    QJsonObject m_savedWan;
    // The address, mask and gateway the switch reported: sent back unchanged
    // from a fixed address they are its own and not checked.
    QJsonObject m_reportedWan;
    QJsonArray m_ports;
    DeviceIteminfo *m_device = nullptr;
    QList<QLabel *> m_ipv6Labels;
};

#pragma once
// The firmware check state of one device: whether a check runs and how it
// was started, the data of the last check and where it came from.
#include <QJsonObject>
#include <QObject>
#include <QString>

class DeviceIteminfo;
class devBase;

class kvUpgrade : public QObject {
    Q_OBJECT
public:
    // Check status.
    static constexpr int kCheckNone = 0;
    static constexpr int kCheckAutomatic = 1;
    static constexpr int kCheckManual = 2; // also: a waiting indicator is shown

    explicit kvUpgrade(QObject *parent = nullptr) : QObject(parent) {}

    void setCheckStatus(bool automatic) { m_checkStatus = automatic ? kCheckAutomatic : kCheckManual; }
    // Stores the data of a check and the automatic-check-outstanding flag.
    void setLastData(const QJsonObject &data, bool outstanding)
    {
        m_lastData = data;
        m_autoCheckOutstanding = outstanding;
    }
    // "data"."NewFtpUpgradeFile" of a "getFtpUpgradeInfo" object, else -1.
    static int analysisData(const QJsonObject &data);
    // The FTP check answer wrapped as a "getFtpUpgradeInfo" object.
    static QJsonObject createData(const QString &reply);
    // Starts the SDK check the device is able to: the HTTP-upgrade query
    // (returns null) or the FTP remote test (returns its handle). started
    // tells whether a check went out.
    void *autoCheckFtpUpgrade(DeviceIteminfo *device, bool &started);
    // Stops an FTP check session and clears the handle.
    static void closeSession(devBase *session, void *&handle);
    // Logout and failed login: no check, no data.
    void reset();

    int m_checkStatus = kCheckNone;
    bool m_autoCheckOutstanding = false;
    QJsonObject m_lastData;
    bool m_lastFromHttp = true; // origin of m_lastData: HTTP check, else FTP/SDK check
    bool m_routeFtp = false;    // last SDK check: the FTP remote test
    int m_vendor = 0;
    devBase *m_session = nullptr;
};

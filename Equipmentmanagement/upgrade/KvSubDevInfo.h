#pragma once
// A device found behind a port of a PoE switch, as the switch upgrade page
// shows and drives it. The login to the device and its upgrade belong to the
// network topology; until that is built, the operations below do nothing and
// the record keeps what the page set.
#include <QByteArray>
#include <QObject>
#include <QString>

class KvSubDevInfo : public QObject {
    Q_OBJECT
public:
    // Status of the device's login and upgrade (see the upgrade table).
    static constexpr int kStatusUpgrading = 19;

    using QObject::QObject;

    // Asks the P2P helper about the device once; may replace the port by the
    // device's media port.
    virtual void sendcgi() {}
    // Logs in to the device with the credentials and sends it the file.
    virtual void SetUpgradeInfo(const QString &user, const QString &password, const QString &path,
                                const QString &fileName, const QByteArray &data, qint64 size)
    {
        Q_UNUSED(user);
        Q_UNUSED(password);
        Q_UNUSED(path);
        Q_UNUSED(fileName);
        Q_UNUSED(data);
        Q_UNUSED(size);
    }

    int m_checkState = 0;
    QString m_mac;
    QString m_name;
    QString m_ip;
    quint64 m_devType = 0;
    QString m_version;
    int m_port = 80;
    int m_webPort = 80;
    int m_activeState = 0;
    int m_status = 0;
    int m_portIndex = 0;
    int m_progress = 0;

signals:
    void sendUpdateModel();
};

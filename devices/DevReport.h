#pragma once
// The device information report: the devices' basic information, disks and
// channels, asked one device after another over their HTTP interface and
// written as CSV text.
#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>

class DeviceIteminfo;
class QTimer;

class DevReport : public QObject {
    Q_OBJECT
public:
    static constexpr int kStepMs = 100;
    static constexpr int kLimitMs = 30000;
    static constexpr int kBaseInfo = 230;
    static constexpr int kChannelInfo = 231;
    static constexpr int kDiskInfo = 253;

    explicit DevReport(QObject *parent = nullptr);
    ~DevReport() override;

    // Starts a report; false, doing nothing, while one runs.
    bool SetDeviceList(const QList<DeviceIteminfo *> &devices);
    void clearData();
    // Appends the current device's section.
    void setData();

    bool isBusy() const { return m_busy; }
    const QByteArray &reportText() const { return m_report; }
    QTimer *stepTimer() const { return m_stepTimer; }
    QTimer *limitTimer() const { return m_limitTimer; }

    // One CSV cell: quoted, inner quotes doubled, and a leading =, +, - or @
    // defused with an apostrophe so spreadsheet programs take it as text.
    static QByteArray csvCell(const QString &text);

signals:
    void getInfoFinish();

public slots:
    void RecvHttpDevInfo(int type, QJsonObject reply, int status);

private:
    void nextDevice();
    void setCurrent(DeviceIteminfo *device);

    QPointer<DeviceIteminfo> m_current;
    QList<QPointer<DeviceIteminfo>> m_queue;
    QMap<QString, QString> m_baseInfo;
    QHash<QString, QJsonObject> m_channels;
    QList<QJsonObject> m_disks;
    QTimer *m_stepTimer = nullptr;
    QTimer *m_limitTimer = nullptr;
    QByteArray m_report;
    bool m_busy = false;
    QString m_address;
    QString m_p2pId;
};

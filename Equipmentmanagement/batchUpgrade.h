#pragma once
// The file upgrade of one device: keeps the device record, maps the firmware
// file and hands both to the upgrader of the record's protocol. The
// upgraders (HTTP, HTTPS, the SDK's media port) are installed by the device
// maintenance layer through a factory.
#include <QFile>
#include <QJsonArray>
#include <QObject>
#include <QString>

#include <functional>

// The upgrade target: who the device is and how to reach it.
struct _UPGRADE_DEV_INFO {
    int number = -1;     // low 32 bits of the device id; first argument of both signals
    int upgradeType = 2; // after the connection: 0 HTTP, 1 HTTPS, 2 the media port (SDK)
    QString session;     // the device's session cookie value
    QString csrfToken;
    QString host;
    QString password;    // the login password, the second proof of the upgrade
    quint16 port = 0;
    bool passwordEnc = true; // the password goes in salt form after a transport-key exchange
    bool gzip = false;       // HTTPS only: gzip request bodies, accept gzip replies
    void *sdkHandle = nullptr;
    int fileType = 7;
    int timeSleep = 0; // send pause handed to the SDK upgrade
    bool isSwitch = false;
};

// One upgrader of one protocol.
class KvFirmwareUpgrader : public QObject {
    Q_OBJECT
public:
    // Registers the result codes with Qt's meta-types as "UpgradeStatusCode".
    explicit KvFirmwareUpgrader(QObject *parent = nullptr);
    virtual void setInfo(const _UPGRADE_DEV_INFO &info) = 0;
    // Send buffer of the HTTP upgrader; others ignore it.
    virtual void setSendBuffer(int bytes) { Q_UNUSED(bytes); }
    virtual void start(const uchar *data, qint64 size) = 0;
    virtual void stop() = 0;

    // The firmware file being sent: its path and name (the bytes come with start).
    void setFilePath(const QString &path);
    QString filePath() const { return m_filePath; }
    QString fileName() const;
    // The upgrade head of the bytes: the first 1024 as integers 0 to 255; empty
    // when there are fewer.
    static QJsonArray upgradeHead(const uchar *data, qint64 size);

signals:
    void upgradeStatus(int id, int code);
    void currentProgress(int id, int percent);

private:
    QString m_filePath;
};

class batchUpgrade : public QObject {
    Q_OBJECT
public:
    // Code reported for a record whose protocol has no upgrader.
    static constexpr int kNoUpgrader = 7;
    using Factory = std::function<KvFirmwareUpgrader *(int protocol, QObject *parent)>;
    static void setUpgraderFactory(Factory factory);

    explicit batchUpgrade(QObject *parent = nullptr);
    ~batchUpgrade() override;

    void setUpgradeInfo(const _UPGRADE_DEV_INFO &info);
    // Opens and maps the firmware file for this device alone; false when it
    // cannot be opened, cannot be mapped or is shorter than the upgrade head.
    bool setUpgradeFile(const QString &path);
    // Releases this device's mapping; called once its attempt has ended (a
    // final result or a stop), never while its upgrader still sends.
    void umapFile();
    bool hasFile() const { return m_map != nullptr; }
    void setHttpUpgradeRate(int bytes);
    void startUpgrade();
    void stopUpgrade();

    const _UPGRADE_DEV_INFO &info() const { return m_info; }
    KvFirmwareUpgrader *upgrader() const { return m_upgrader; }

signals:
    void upgradeStatus(int id, int code);
    void currentProgress(int id, int percent);

private:
    void closeFile();

    _UPGRADE_DEV_INFO m_info;
    KvFirmwareUpgrader *m_upgrader = nullptr;
    int m_upgraderProtocol = -1;
    QFile m_file;
    uchar *m_map = nullptr;
};

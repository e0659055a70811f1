#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>

class QTimer;

// Base of list-model items: a check state and an item kind.
class KvModel_Base : public QObject
{
    Q_OBJECT
public:
    KvModel_Base(int kind, QObject *parent);
    virtual bool setCheckState(unsigned char state);
    unsigned char checkState() const { return m_checkState; }
    int itemKind() const { return m_kind; }

signals:
    void destroyedRequest(QObject *sender);

private:
    unsigned char m_checkState = 0;
    int m_kind = 0;
};

// One device found on the local network, as a row of the online-device table.
class KvEquipment : public KvModel_Base
{
    Q_OBJECT
public:
    static constexpr int kItemKind = 1;
    static constexpr int kTipDurationMs = 10000;

    explicit KvEquipment(QObject *parent = nullptr);

    // Column the next comparison sorts by (1 name, 2 type, 3 IP, 10 activation, 12 added).
    static int Sortline;
    static bool AscendingtoData(KvEquipment *a, KvEquipment *b);
    static bool DescendingtoData(KvEquipment *a, KvEquipment *b);
    // Dotted IPv4 addresses compared part by part from `part` on.
    static bool IpSort(const QString &a, const QString &b, bool ascending, int part);

    QString getDeviceType() const;
    // The kind text of a non-zero 64-bit type word by its class (bits 40 to 43):
    // NVR, IPC, SWITCH, or DVR for every other class.
    static QString classText(quint64 typeWord);
    // Shows `tip` on the row for 10 seconds; a new tip restarts the time.
    void showActivateTips(const QString &tip);
    QTimer *tipTimer() const { return m_tipTimer; }

    bool added = false;
    qint64 pageTag = 0;
    quint16 mediaPort = 0;
    quint16 webPort = 0;
    int channelNumber = 0;
    int analogChannelNumber = 0;
    QString spareText;
    QString ipAddress;
    QString spareText2;
    QString spareText3;
    QString spareText4;
    QString p2pId;
    QString deviceName;
    QString macAddress;
    QString deviceVersion;
    QString networkMode;
    QString deviceTypeText;
    // Credentials and protocol the device is added with.
    QString user;
    QString password;
    int factoryType = 0;
    bool checkMark = false;
    bool searchFlag2 = false;
    bool activated = true;
    bool searchFlag3 = false;
    QByteArray activationInfo;
    QByteArray answerText2;
    quint8 answerByte = 0;
    quint64 deviceTypeWord = 0;
    quint8 answerFlags[2] = {0, 0};
    quint8 answerFlag = 0;
    QString manufacturer;
    int sysChannelNumber = 0;
    QString activationTip;
    // Found by the multicast search: the device's identifier and key text
    // (both empty for a device only the SDK search found).
    QByteArray multicastId;
    QByteArray multicastKey;
    bool wired = true;
    // Added with the P2P login kind.
    bool p2pLogin = false;
    bool recoverSupported = false;
    bool recoverInUse = false;
    bool passwordEnc = false;
    bool firstLogin = false;

private:
    QTimer *m_tipTimer = nullptr;
};

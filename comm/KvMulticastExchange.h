#pragma once
// The client side of the multicast discovery exchange, without widgets: the
// search with its edition filter, the records of found devices, activation
// (first password) and the two-step network change, each sealed for its one
// target device, and the receive path that opens and dispatches the answers.
// The device search page owns one and follows its signals; the datagrams go
// through the page's kvMulticastSearch.
//
// Trust: a device's public key arrives unauthenticated with its search answer.
// Whoever answers a search can therefore receive the activation password that
// is sealed for "its" key; the protocol offers nothing to check a key against,
// so the client cannot mend this. Activate devices only on a network you trust.
#include "kvMulticastSearch.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <optional>
#include <string>

class KvAppSettings;

namespace multicast {
class DecReply;
class DecReply_SearchDevice;
class DecReply_SetPassword;
class DecReply_UpdateInfo;
class DecRequest;
} // namespace multicast

// One device found by the multicast search (or by the page's other searches).
class DevinceInfo {
public:
    QString deviceTypeText;
    QString version;
    QString name;
    QString mac;          // upper case, "-" between the bytes
    QString manufacturer;
    QString p2pId;
    QString ip;           // normalised dotted text
    QString originalIp;   // the address before an edit of the network settings
    QString netmask;
    QString gateway;
    QString networkMode;  // "dhcp" or "static"
    quint16 webPort = 0;
    quint16 mediaPort = 0;
    quint32 channelNum = 0;
    quint32 analogChannelNum = 0;
    quint32 sysChannelNum = 0;
    quint64 deviceTypeCode = 0;
    int protocolType = 0;
    bool activated = false;
    bool wired = false;
    // "password_enc" of the search reply: secrets go to the device sealed.
    bool passwordEnc = false;
    // Identity and key text by which the device is addressed afterwards.
    QByteArray multicastId;
    QByteArray peerPublicKey;
    // Password rule of the device.
    quint32 pwdMinLen = 0;
    quint32 pwdMaxLen = 0;
    quint32 pwdRuleCount = 0;
    QStringList pwdCharTypes;
    QString pwdSpecialChars;
    // Filled by the SDK search only.
    QString dns1;
    QString dns2;
    // Password recovery offered by the device and in use on it; the device
    // still wants its first-login password change.
    bool recoverSupported = false;
    bool recoverInUse = false;
    bool firstLogin = false;
    // The recorder already holds an activation password for its cameras
    // (field 34 of its search answer): the initialisation page shows a masked
    // placeholder in the camera password box.
    bool ipcPwdPresent = false;
    // Written by the initialisation page, sent with the set-password request:
    // the cameras take the device password, or ipcPassword.
    bool ipcSyncEnabled = false;
    QString ipcPassword;
    // Set by a successful activation answer.
    QString userName;
    QString password;
    bool answered = false;
};

// Edition flags that choose the manufacturer filter of a search.
struct KvMulticastEditions {
    bool sorbell = false;
    bool nuvix = false;
    bool qel = false;
    bool welgar = false;
    bool orsandWithVariant = false; // the edition flag together with its companion option
    bool velbrook = false;

    static KvMulticastEditions fromSettings(const KvAppSettings *settings);
};

// Durations of the exchange, as real milliseconds; scaled by kv::scaledMs.
struct KvMulticastTimings {
    int searchWindowMs = 5000;
    int operationMs = 30000;
    int batchMs = 10000;
};

class KvMulticastExchange : public QObject {
    Q_OBJECT
public:
    // The transport may be null: then nothing is ever sent.
    explicit KvMulticastExchange(kvMulticastSearch *transport, QObject *parent = nullptr,
                                 const KvMulticastTimings &timings = KvMulticastTimings());
    ~KvMulticastExchange() override;

    // Takes the edition flags from the client settings when never set.
    void setEditions(const KvMulticastEditions &editions);
    // The page's own public key in key text (the same for the object's life).
    QByteArray publicKeyText() const;

    // Search. protocolType is the device kind chosen on the page (6 selects
    // the second Welgar code).
    QByteArray buildSearchDatagram(int protocolType);
    bool start_search(int protocolType);

    // Activation of one found device. When networkChangeFollows, dev also holds
    // the new address settings, and the first network-change request goes out
    // after a successful answer.
    bool set_pwd(const DevinceInfo &dev, const QString &userName, const QString &password, bool connIpcEnable,
                 const QString &connIpcPwd, bool networkChangeFollows = false);
    // First network-change step (asks the device for a nonce); edited holds
    // the identity, key and the new address settings.
    bool encodeModify_net(const DevinceInfo &edited, const QString &userName, const QString &password);
    // Second step, with the nonce of the device's answer.
    bool modify_net(const QByteArray &nonce);

    // One received datagram (connected to kvMulticastSearch::resvData).
    void recv_search(QByteArray datagram);
    // A search answer that carries a device record: every first answer since
    // the last request is announced (deviceFound); true when the device is new.
    bool analysis_devInfo(const QByteArray &multiId, const multicast::DecReply_SearchDevice &answer,
                          const QByteArray &peerKey);

    // Requests as they are sealed (built fresh for every send).
    static multicast::DecRequest makeSetPassword(const QString &password, bool connIpcEnable,
                                                 const QString &connIpcPwd);
    static multicast::DecRequest makeModifyNonceRequest(const QString &userName);
    static multicast::DecRequest makeModifyRequest(const QString &userName, const QString &password,
                                                   const QByteArray &nonce, const DevinceInfo &edited);
    // The found-device record of a search answer (without the range check).
    static DevinceInfo recordFromAnswer(const QByteArray &multiId, const multicast::DecReply_SearchDevice &answer,
                                        const QByteArray &peerKey, int protocolType);
    static QString ipTrimmed(const QString &ip);
    // The codes the search gives to the two smallest switch models.
    static bool isSmallSwitchCode(quint64 code);
    // Text ids of the outcome codes; 0 for a code without text.
    static int setPasswordTextId(int code);
    static int updateTextId(int code);

    // The devices found so far (the page empties it before a refresh).
    const QList<DevinceInfo> &devices() const { return m_devices; }
    void clearDevices();
    bool isPending(const QByteArray &multiId) const { return m_pendingIds.contains(multiId); }
    int pendingCount() const { return m_pendingIds.size(); }
    bool isSearching() const { return m_searchWindow.isActive(); }
    bool awaitingNonce() const { return m_awaitingNonce; }
    bool awaitingResult() const { return m_awaitingResult; }
    // A set-password or network-change request awaits its answer (until the operation time-out).
    bool operationRunning() const { return m_operationTimer.isActive(); }
    // A completed search ends the wait: a late answer is still handled, but
    // no time-out searches again.
    void stopOperationTimeout() { m_operationTimer.stop(); }

signals:
    // A first answer since the last request, also of a device already known.
    void deviceFound(const DevinceInfo &device);
    void searchWindowClosed();
    // The operation timer ran out: the page clears its list and searches again.
    void operationTimedOut();
    void activationFinished(const QByteArray &multiId, bool success, int textId);
    // Every device of an activation batch answered (timedOut false) or the
    // batch timer ran out (true).
    void batchFinished(bool timedOut);
    // Final network-change answer. On success the record in devices() holds the
    // new address and mode; the page logs in again or adds it and searches
    // again after 8 s.
    void networkChangeFinished(const QByteArray &multiId, bool success, int textId);
    // The page's search, filter and batch buttons follow this.
    void busyChanged(bool busy);

private:
    QByteArray sealOperation(const DevinceInfo &target, const multicast::DecRequest &request);
    bool sendOperation(const DevinceInfo &target, const multicast::DecRequest &request);
    void onSetPassword(const QByteArray &multiId, const multicast::DecReply_SetPassword &answer);
    void onUpdate(const QByteArray &multiId, const multicast::DecReply_UpdateInfo &answer, int encodedSize);
    int indexOf(const QByteArray &multiId) const;
    void leaveBatch(const QByteArray &multiId);

    kvMulticastSearch *m_transport;
    void *m_keyCtx = nullptr;
    std::string m_publicKey;
    std::optional<KvMulticastEditions> m_editions;
    int m_protocolType = 0;

    QList<DevinceInfo> m_devices;
    QSet<QString> m_multicastFound; // MACs answered since the last search
    QSet<QByteArray> m_pendingIds;
    // Ids whose outstanding request is a network-change step: a late repeat
    // of another answer must not take their place.
    QSet<QByteArray> m_pendingUpdates;
    QSet<QByteArray> m_batchAwaiting;

    // The one network change in progress.
    QString m_modifyUser;
    QString m_modifyPassword;
    DevinceInfo m_modifyRecord;
    QByteArray m_nonce;
    bool m_awaitingNonce = false;
    bool m_awaitingResult = false;
    bool m_modifyFollows = false;

    QTimer m_searchWindow;
    QTimer m_operationTimer;
    QTimer m_batchTimer;
};

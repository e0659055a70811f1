#pragma once
// What the HTTP and HTTPS upgraders send: the transport-key request, the
// token request with its second proof, and the reading of the replies.
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

struct _UPGRADE_DEV_INFO;

namespace kvupgrade {

constexpr int kPercent = 100;
inline bool isSuccess(int status) { return status >= 200 && status < 300; }

extern const char kTransKeyPath[];
extern const char kTokenPath[];
extern const char kUploadPath[];
extern const char kSwitchTokenPath[];
extern const char kSwitchUploadPath[];

// {"version": "1.0", "data": {"type": ["base_salt"]}}
QJsonObject transKeyBody();

// The second proof of the token request. With the device wanting the salt
// form (passwordEnc), only the salt digest of the first key is sent: an
// empty key list or an unusable salt gives false and nothing may be sent, so
// that the login password never travels in clear to such a device.
struct Proof {
    bool salted = false;
    QJsonObject saltForm; // {"seq", "cipher"}
    QString password;     // when not salted
};
bool makeProof(bool passwordEnc, const QJsonArray &keyList, const QString &password, Proof *proof);

// "data" of the token request.
QJsonObject tokenData(const QString &fileName, qint64 fileSize, const QJsonArray &head, const Proof &proof);
// "data" of the target's token request for the file: 0 with *data filled, or
// the result code that ends the attempt (file error, no usable salt).
int tokenRequest(const _UPGRADE_DEV_INFO &info, const QString &fileName, const uchar *bytes, qint64 size,
                 const QJsonArray &keyList, QJsonObject *data);

} // namespace kvupgrade

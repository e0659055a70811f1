#pragma once
// The one store of device certificate pins for every TLS client of the
// program (SDK login and media, the device HTTP clients). Keyed by
// "address:port", holding the lower-case hexadecimal SHA-256 fingerprint of
// the certificate the device showed first, and kept in a JSON file that is
// rewritten atomically on every change, so a restart keeps every pin.
//
// File format:
//   {"version": 1, "pins": {"192.168.1.20:443": "<64 hex digits>", ...}}
#include "httpObj.h"
#include "kv_tls.h"

#include <QHash>
#include <QString>

#include <memory>
#include <mutex>
#include <string>

class KvCertStore final : public kvnet::cert_pin_store, public KvCertPinStore {
public:
    explicit KvCertStore(const QString &filePath);

    // Reads the file. A missing file is an empty store; an unreadable one is
    // kept aside as "<file>.broken" (nothing is lost) and the store starts empty.
    // Returns false and sets error for the latter.
    bool load(QString *error = nullptr);
    QString filePath() const { return m_path; }
    // Whether the last write reached the disk.
    bool lastWriteOk() const;

    // SDK side: hexadecimal fingerprints.
    bool get(const std::string &device_key, std::string &fingerprint) override;
    void put(const std::string &device_key, const std::string &fingerprint) override;
    void remove(const std::string &device_key) override;

    // HTTP client side: raw SHA-256 digests.
    QByteArray pin(const QString &key) const override;
    void setPin(const QString &key, const QByteArray &sha256) override;
    void clearPin(const QString &key) override;

    // Loads the file and installs the store for the SDK and the HTTP clients.
    static std::shared_ptr<KvCertStore> install(const QString &filePath);
    // The file name of the store in the client's data folder.
    static QString defaultFileName();

private:
    void setHex(const QString &key, const QString &hex);
    void removeKey(const QString &key);
    bool saveLocked();

    const QString m_path;
    mutable std::mutex m_mutex;
    QHash<QString, QString> m_pins;
    bool m_lastWriteOk = true;
};

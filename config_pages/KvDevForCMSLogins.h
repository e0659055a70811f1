#pragma once
#include <QList>
#include <QObject>
#include <QString>

class KvDevForCMSLogin;

// The remembered direct device logins: one entry per typed address (or P2P
// identifier) and port, loaded once from TDevForCMSLogin and kept for the run.
class KvDevForCMSLogins : public QObject {
    Q_OBJECT
public:
    explicit KvDevForCMSLogins(QObject *parent = nullptr);
    ~KvDevForCMSLogins() override;

    const QList<KvDevForCMSLogin *> &entries() const { return m_entries; }
    // Stores a new entry; on success (an id above 0) the list takes it over.
    bool addDev(KvDevForCMSLogin *dev);
    bool modDev(KvDevForCMSLogin *dev);
    // Deletes the row and frees every entry with that id.
    void delDev(qint64 id);
    KvDevForCMSLogin *getCurDev(qint64 id) const;
    // Clears the last-login mark of every row (the entries keep theirs).
    bool clearLastLogin();
    // The entry of exactly this address and port becomes the current one and
    // hands out what the device used last; false when none is remembered.
    bool isNewDev(const QString &ip, int port, int &realPort, int &loginPortType, int &webPort, int &mediaPort);
    // The entry of this address and port negotiates its protocol again.
    void ClearRealPort(const QString &ip, int port);
    KvDevForCMSLogin *current() const { return m_current; }

private:
    KvDevForCMSLogin *find(const QString &ip, int port) const;

    QList<KvDevForCMSLogin *> m_entries;
    KvDevForCMSLogin *m_current = nullptr;
};

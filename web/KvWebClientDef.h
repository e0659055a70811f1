#pragma once
// The client-type table of the embedded device pages: edition names in the
// order the pages number them, and the three-letter language codes of the
// pages. One instance per process.
#include <QStringList>

class KvWebClientDef {
public:
    static constexpr int kNeutralType = 23;
    // The one edition that the pages know by a fixed key, not by its company
    // name (KvAppSettings::fixedWebKeyEdition): its key and its position.
    static constexpr int kFixedKeyType = 150;
    static QString fixedEditionKey();

    // The single instance, made on first use; null once destroyed at exit.
    static KvWebClientDef *instance();

    // Position of the first entry equal to the name (case-sensitive), or
    // the neutral edition's number when no entry is equal.
    int getClientType(const QString &name) const;

    const QStringList &languages() const { return m_langList; }
    const QStringList &clients() const { return m_clientList; }

    KvWebClientDef(const KvWebClientDef &) = delete;
    KvWebClientDef &operator=(const KvWebClientDef &) = delete;

private:
    KvWebClientDef();
    ~KvWebClientDef() = default;
    static void destroy();

    QStringList m_langList;
    QStringList m_clientList;
};

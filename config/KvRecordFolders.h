#pragma once
// The folder list of the local recording's disk model, as the configuration
// window's SetVideoPath edits it. Local recording installs its disk model
// here when it exists; until then the list lives in memory.
#include <QList>
#include <QMutex>
#include <QString>

struct KvRecordFolderEntry {
    // Kind of the client's own snapshot and record folders.
    static constexpr int kClientFolderKind = 3;

    QString path;
    quint64 totalMiB = 0;
    quint64 freeMiB = 0;
    QString name;
    int kind = 0;
};

class KvRecordFolders {
public:
    virtual ~KvRecordFolders() = default;
    virtual QList<KvRecordFolderEntry> folders() const = 0;
    virtual void setFolders(const QList<KvRecordFolderEntry> &folders) = 0;

    // The installed list, or the in-memory one.
    static KvRecordFolders *instance();
    // Null restores the in-memory list. The caller keeps ownership.
    static void install(KvRecordFolders *folders);

    // Guards the list while a writer copies, edits and puts it back.
    static QMutex s_localSaveMutex;
};

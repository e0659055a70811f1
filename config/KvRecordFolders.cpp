#include "KvRecordFolders.h"

QMutex KvRecordFolders::s_localSaveMutex;

namespace {

class MemoryRecordFolders : public KvRecordFolders {
public:
    QList<KvRecordFolderEntry> folders() const override { return m_folders; }
    void setFolders(const QList<KvRecordFolderEntry> &folders) override { m_folders = folders; }

private:
    QList<KvRecordFolderEntry> m_folders;
};

KvRecordFolders *g_installed = nullptr;

} // namespace

KvRecordFolders *KvRecordFolders::instance()
{
    static MemoryRecordFolders s_memory;
    return g_installed ? g_installed : &s_memory;
}

void KvRecordFolders::install(KvRecordFolders *folders)
{
    g_installed = folders;
}

// Scheduled recording in the client: the device tree's local recording calls
// reach the engine while it is installed and nothing after the close; start
// takes the current record folder of the configuration for the engine.
#include "../database/DbTestSupport.h"
#include "KvAppLocalRecording.h"
#include "KvLocalRecordOperator.h"
#include "KvRecordFolders.h"
#include "kvChannelData.h"
#include "kvLocalDiskMng.h"
#include "kvTreeEnv.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class Folders : public KvRecordFolders {
public:
    QList<KvRecordFolderEntry> list;
    QList<KvRecordFolderEntry> folders() const override { return list; }
    void setFolders(const QList<KvRecordFolderEntry> &folders) override { list = folders; }
};

TEST(LocalRecordingShell, the_tree_reaches_the_engine_until_the_close)
{
    dbtest::Databases dbs;
    ASSERT_TRUE(dbs.ok());
    QTemporaryDir dir;
    Folders folders;
    KvRecordFolderEntry unused;
    unused.path = dir.path() + QStringLiteral("/unused");
    KvRecordFolderEntry current;
    current.path = dir.path() + QStringLiteral("/rec");
    current.kind = 2;
    folders.list = {unused, current};
    KvRecordFolders::install(&folders);

    kvapplocalrec::installServices();
    ASSERT_NE(kvapplocalrec::engine(), nullptr);
    QStringList statuses;
    QObject::connect(kvapplocalrec::engine(), &KvLocalRecordOperator::localRecordStatusChanegeReq,
                     [&](quint64 id, int code) { statuses << QStringLiteral("%1:%2").arg(id).arg(code); });
    kvChannelData channel;
    channel.setID(101);
    kvTreeEnv::instance()->insertLocalRecordRow(&channel, 10);
    EXPECT_EQ(statuses, QStringList{QStringLiteral("101:10")});
    kvTreeEnv::instance()->stopLocalRecord(&channel);
    kvTreeEnv::instance()->insertLocalRecordRow(&channel, 10); // listed anew: reported again
    EXPECT_EQ(statuses.size(), 2);

    kvapplocalrec::start();
    EXPECT_EQ(kvapplocalrec::disks()->getRecrodDir(), current.path);
    EXPECT_EQ(kvapplocalrec::engine()->recordPath(), current.path);
    kvapplocalrec::stop();
    EXPECT_EQ(kvapplocalrec::engine(), nullptr);
    kvTreeEnv::instance()->insertLocalRecordRow(&channel, 10); // nothing listens any more
    KvRecordFolders::install(nullptr);
}

} // namespace

// The general page's cloud share of the base database against the fake
// object store: the object named by the page's field, the upload right of
// the logged-in user, the download staged for the restart and the restart
// request that the window passes on.
#include "CloudStorePeer.h"
#include "ConfigWindowAids.h"
#include "FileAids.h"
#include "KvSmallDisk.h"

#include "KvDbExportFile.h"
#include "KvUser.h"
#include "httpObj.h"
#include "Widget_Config.h"
#include "kvAuth.h"
#include "kvWaitingDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QSignalSpy>

namespace {

using lctest::bytesOf;
using lctest::writeBytes;

class ConfigCloud : public ConfigWindowTest {
protected:
    static void SetUpTestSuite()
    {
        ConfigWindowTest::SetUpTestSuite();
        s_keys = new cloudtest::KeyPair;
    }
    static void TearDownTestSuite()
    {
        delete s_keys;
        s_keys = nullptr;
        ConfigWindowTest::TearDownTestSuite();
    }

    void SetUp() override
    {
        ConfigWindowTest::SetUp();
        ASSERT_FALSE(s_keys->privatePem().isEmpty());
        ASSERT_TRUE(m_store.start(s_keys->publicPath()));
        const QString b = m_store.base();
        writeSettings(QStringLiteral("[cloudShare]\n"
                                     "serviceAccount=share@kv-project.example\n"
                                     "keyFile=%1\n"
                                     "tokenUrl=%2/token\n"
                                     "scope=https://auth.example/auth/devstorage.full_control\n"
                                     "uploadBase=%2\n"
                                     "downloadBase=%2\n"
                                     "bucket=%3\n")
                          .arg(s_keys->privatePath(), b, QLatin1String(cloudtest::kBucket))
                          .toUtf8());
        kvhttp::setSharedManager(&m_manager);
        app = s_install->appDir();
        QFile::remove(live("/sqldatabase/newbase.db"));
        ASSERT_TRUE(writeBytes(live("/sqldatabase/base.db"), "BASE-live"));
        Model_ServiceLocator::setCurUser(&m_admin);
    }
    void TearDown() override
    {
        Model_ServiceLocator::setCurUser(nullptr);
        kvhttp::setSharedManager(nullptr);
        QFile::remove(live("/sqldatabase/newbase.db"));
        ConfigWindowTest::TearDown();
    }

    QString live(const char *rel) const { return app + QLatin1String(rel); }
    QList<QJsonObject> transfers() const
    {
        QList<QJsonObject> list;
        for (const QJsonObject &r : m_store.requests()) {
            if (r.value("raw_path").toString() != QLatin1String("/token"))
                list << r;
        }
        return list;
    }

    static inline cloudtest::KeyPair *s_keys = nullptr;
    cloudtest::StorePeer m_store;
    QNetworkAccessManager m_manager;
    KvUser m_admin{QStringLiteral("admin"), 0};
    QString app;
};

TEST_F(ConfigCloud, the_page_owns_one_share_that_asks_the_window_for_a_restart)
{
    Widget_Config window;
    Widget_Config_General *page = window.generalPage();
    ASSERT_NE(page->cloudShare(), nullptr);
    EXPECT_EQ(page->cloudShare()->parent(), page);
    EXPECT_EQ(page->findChildren<kvAuth *>().size(), 1);
    EXPECT_FALSE(page->m_pLineCloudFolder->isVisibleTo(page)) << "no control starts a transfer";
    QSignalSpy restart(&window, &Widget_Config::rebootVMSSig);
    emit page->cloudShare()->rebootVMS();
    EXPECT_EQ(restart.count(), 1);
}

TEST_F(ConfigCloud, upload_then_download_stage_the_cloud_copy_for_the_restart)
{
    Widget_Config window;
    QSignalSpy restart(&window, &Widget_Config::rebootVMSSig);
    Widget_Config_General *page = window.generalPage();
    page->m_pLineCloudFolder->setText(QStringLiteral("site a"));
    EXPECT_EQ(page->cloudObjectName(), QStringLiteral("site a/base.db"));

    // The waiting dialog holds the slot until the share reports the end.
    page->UpLoadQuarnDB();
    EXPECT_EQ(message(), LoadStringFromID(2036));
    EXPECT_FALSE(Model_ServiceLocator::getWaitingDialog()->window()->isVisible());
    QList<QJsonObject> sent = transfers();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].value("raw_path").toString(),
              QStringLiteral("/upload/storage/v1/b/kv-share/o?uploadType=media&name=site%20a/base.db"));
    EXPECT_EQ(sent[0].value("body_size").toInt(), 9);

    // Another profile is live now; the download brings the cloud copy back.
    ASSERT_TRUE(writeBytes(live("/sqldatabase/base.db"), "OTHER-live-database"));
    clearMessage();
    page->DownLoadQuarnDB();
    EXPECT_EQ(message(), LoadStringFromID(2039));
    sent = transfers();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1].value("raw_path").toString(),
              QStringLiteral("/download/storage/v1/b/kv-share/o/site%20a%2Fbase.db?alt=media"));
    EXPECT_EQ(bytesOf(live("/sqldatabase/newbase.db")), QByteArray("BASE-live"));
    EXPECT_EQ(bytesOf(live("/sqldatabase/base.db")), QByteArray("OTHER-live-database"))
        << "the open database is replaced only at the restart";
    EXPECT_TRUE(kvtest::waitUntil([&] { return restart.count() == 1; }, 20000));
}

TEST_F(ConfigCloud, upload_needs_the_cloud_upload_right)
{
    KvUser withRight(QStringLiteral("op"), 1);
    KvUser withoutRight(QStringLiteral("guest"), 1);
    withoutRight.UploadCloudOP = false;
    KvUser adminWithoutFlag(QStringLiteral("root"), 0);
    adminWithoutFlag.UploadCloudOP = false;
    struct Case {
        const char *name;
        KvUser *user;
        bool allowed;
    } cases[] = {
        {"administrator", &adminWithoutFlag, true},
        {"user with the right", &withRight, true},
        {"user without the right", &withoutRight, false},
        {"nobody logged in", nullptr, false},
    };
    Widget_Config window;
    Widget_Config_General *page = window.generalPage();
    page->m_pLineCloudFolder->setText(QStringLiteral("rights"));
    int uploads = 0;
    for (const Case &c : cases) {
        Model_ServiceLocator::setCurUser(c.user);
        clearMessage();
        page->UpLoadQuarnDB();
        if (c.allowed)
            ++uploads;
        EXPECT_EQ(message(), LoadStringFromID(c.allowed ? 2036 : 180)) << c.name;
        EXPECT_EQ(transfers().size(), uploads) << c.name;
    }
}

TEST_F(ConfigCloud, failures_end_the_wait_with_their_message_and_keep_the_files)
{
    Widget_Config window;
    QSignalSpy restart(&window, &Widget_Config::rebootVMSSig);
    Widget_Config_General *page = window.generalPage();

    page->m_pLineCloudFolder->setText(QStringLiteral("never uploaded"));
    page->DownLoadQuarnDB();
    EXPECT_EQ(message(), LoadStringFromID(2038));
    EXPECT_FALSE(QFile::exists(live("/sqldatabase/newbase.db")));

    // The caller reports a missing database before the share is asked.
    QFile::remove(live("/sqldatabase/base.db"));
    clearMessage();
    page->UpLoadQuarnDB();
    EXPECT_EQ(message(), LoadStringFromID(2037));
    EXPECT_EQ(transfers().size(), 1);

    // A share that cannot sign ends before the wait would begin.
    writeSettings(QByteArray("[cloudShare]\nserviceAccount=x\n"));
    Widget_Config unsigned_;
    ASSERT_TRUE(writeBytes(live("/sqldatabase/base.db"), "BASE-live"));
    clearMessage();
    unsigned_.generalPage()->UpLoadQuarnDB();
    EXPECT_EQ(message(), LoadStringFromID(2035));
    EXPECT_EQ(transfers().size(), 1);
    EXPECT_EQ(restart.count(), 0);
}

// A download whose database the disk of the database folder cannot take
// (no room left, so that a small one fails only at its close; room for a
// part of a larger one) tells the operator the disk is full, not that it was
// saved, and stages nothing for the restart. One that came whole but that
// the folder cannot take with room on its disk (a disk that turned
// read-only) says the database could not be saved, not that the download
// failed.
TEST_F(ConfigCloud, a_download_the_disk_cannot_take_says_the_disk_is_full_and_stages_nothing)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    Widget_Config window;
    Widget_Config_General *page = window.generalPage();
    page->m_pLineCloudFolder->setText(QStringLiteral("site a"));
    const QString folder = live("/sqldatabase");
    struct Case {
        const char *name;
        QByteArray database;
        qint64 left;
        bool readOnly;
        int told;
    };
    const Case cases[] = {
        {"no room", QByteArray("BASE-live"), 0, false, 4518},
        {"room for a part", QByteArray(256 << 10, 'b'), 64 << 10, false, 4518},
        {"read-only with room", QByteArray("BASE-live"), 512 << 10, true, 4440},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(folder + QStringLiteral("/.filler")); // the case before's
        ASSERT_TRUE(writeBytes(live("/sqldatabase/base.db"), c.database));
        clearMessage();
        page->UpLoadQuarnDB();
        ASSERT_EQ(message(), LoadStringFromID(2036));
        // A disk of its own over the folder (the database uploaded is under it).
        QString error;
        ASSERT_TRUE(kvtest::mountSmallDisk(folder, 1 << 20, &error)) << error.toStdString();
        ASSERT_TRUE(kvtest::fillDisk(folder, c.left));
        if (c.readOnly)
            ASSERT_TRUE(kvtest::setDiskReadOnly(folder, true, &error)) << error.toStdString();
        clearMessage();
        page->DownLoadQuarnDB();
        EXPECT_EQ(message(), LoadStringFromID(c.told));
        EXPECT_NE(message(), LoadStringFromID(2038));
        ASSERT_TRUE(Msg()->popup());
        QLabel *label = Msg()->popup()->textLabel();
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        if (&c == &cases[0])
            kvtest::savePicture(Msg()->popup()->grab().toImage(), QStringLiteral("localconfig_cloud_disk_full.png"));
        EXPECT_FALSE(Model_ServiceLocator::getWaitingDialog()->window()->isVisible());
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral(".filler")});
    }
}

// A restart's install that the start can settle neither way: the copy it
// kept of the alarm database goes once that database is in place, and the
// base database cannot follow (a folder where the staged file was).
QString g_folder;
void spoilOnceTheAlarmDatabaseMoved(int)
{
    const kvdbexport::Installation inst(g_folder);
    if (QFileInfo::exists(inst.stagedPath(inst.alarmPath())) || !QFileInfo(inst.stagedBasePath()).isFile())
        return;
    QFile::remove(inst.databaseFolder() + QStringLiteral("/oldAlarm.db"));
    QFile::remove(inst.stagedBasePath());
    QDir().mkpath(inst.stagedBasePath());
}

// The download is staged as newbase.db, where an install the start could
// not settle still needs its own: it is refused while that install's
// journal is there, before the share is asked, and the staged file stays.
TEST_F(ConfigCloud, a_download_while_an_earlier_install_is_unsettled_is_refused)
{
    ASSERT_TRUE(writeBytes(live("/sqldatabase/Alarm.db"), "ALARM-live"));
    ASSERT_TRUE(writeBytes(live("/sqldatabase/newAlarm.db"), "ALARM-imported"));
    ASSERT_TRUE(writeBytes(live("/sqldatabase/newbase.db"), "BASE-imported"));
    g_folder = app;
    kvdbexport::setInstallStepHook(spoilOnceTheAlarmDatabaseMoved);
    const bool installed = kvdbexport::installStagedImport(app);
    kvdbexport::setInstallStepHook(nullptr);
    ASSERT_FALSE(installed);
    ASSERT_EQ(kvdbexport::recoverInterruptedInstall(kvdbexport::Installation(app)), kvdbexport::InstallRecovery::Stuck);
    const QString journal = live("/sqldatabase/install.journal");
    const QByteArray journalBytes = bytesOf(journal);
    ASSERT_FALSE(journalBytes.isEmpty());

    Widget_Config window;
    QSignalSpy restart(&window, &Widget_Config::rebootVMSSig);
    Widget_Config_General *page = window.generalPage();
    page->m_pLineCloudFolder->setText(QStringLiteral("site a"));
    clearMessage();
    page->DownLoadQuarnDB();
    EXPECT_EQ(message(), LoadStringFromID(4470));
    EXPECT_TRUE(transfers().isEmpty());
    EXPECT_TRUE(QFileInfo(live("/sqldatabase/newbase.db")).isDir());
    EXPECT_EQ(bytesOf(journal), journalBytes);
    EXPECT_EQ(restart.count(), 0);

    // Left as the test found the installation.
    QDir(live("/sqldatabase/newbase.db")).removeRecursively();
    for (const char *f : {"/sqldatabase/install.journal", "/sqldatabase/Alarm.db", "/sqldatabase/oldbase.db"})
        QFile::remove(live(f));
}

} // namespace

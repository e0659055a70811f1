// The local configuration window: Save in its fixed order with the low-disk
// stop, the device-login keys, the restart question of the Tolva edition,
// the folders handed to local recording, the autostart entry, Default, and
// pictures of every tab.
#include "ConfigWindowAids.h"
#include "KvSmallDisk.h"
#include "KvTestSupport.h"
#include "KvToolTipClear.h"

#include "Dialog_Base.h"
#include "KvAlarmConfigBtn.h"
#include "kvBaseLineEdit.h"
#include "KvEMailManager.h"
#include "HotkeyItemModel.h"
#include "KvComboBox.h"
#include "KvWriteFolder.h"
#include "KvThemeResources.h"
#include "KvXPComboBox.h"
#include "Widget_Config.h"
#include "KvUser.h"
#include "Widget_Config_Email.h"
#include "Widget_Config_File.h"
#include "widget_config_hotkey.h"
#include "kvChannelData.h"
#include "kvGroupData.h"
#include "kvTreeModel.h"

#include <QCheckBox>
#include <QLabel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>

#include <functional>

namespace {

constexpr int kTextSaved = 225;
constexpr int kSettingsHeldText = 4532;
constexpr int kAutostartNotChangedText = 4529;
constexpr int kOnlyMinimumText = 4530;

using ConfigWindow = ConfigWindowTest;

// The tooltip on show is a window of its own: its text shows whole; it goes
// into the pictures as `name`.
void expectTipWhole(const QString &name)
{
    QWidget *tip = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("qtooltip_label") && w->isVisible())
            tip = w;
    ASSERT_NE(tip, nullptr);
    EXPECT_GE(tip->width(), tip->sizeHint().width());
    tip->grab().save(kvtest::pictureDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The configuration window at 1280 x 800 on its storage tab.
Widget_Config_File *showStorageTab(Widget_Config &window)
{
    window.resize(1280, 800);
    window.show();
    window.tabWidget()->setCurrentWidget(window.filePage());
    return window.filePage();
}

// A threshold below 500 MB stops the whole Save: nothing is written, the
// field names itself in a tooltip and gets back the value it held (3000,
// not the minimum 500); a sign or a letter never enters the field, and a
// value of 500 or more then saves.
TEST_F(ConfigWindow, a_threshold_below_500_is_refused_at_the_field_and_keeps_the_value_it_held)
{
    Widget_Config window;
    QLineEdit *field = showStorageTab(window)->lineEdit;
    ASSERT_EQ(field->text(), QStringLiteral("3000"));
    const QByteArray before = settingsBytes();
    const auto typeIn = [&](const char *keys) {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, QLatin1String(keys));
    };
    struct Case {
        const char *keys;
        const char *shown; // what the field takes of the keys
        const char *held;  // what the refused Save puts back
    };
    const Case refused[] = {{"-1", "1", "3000"}, {"499", "499", "3000"}, {"", "", "3000"}, {"abc", "", "3000"}};
    for (const Case &c : refused) {
        SCOPED_TRACE(c.keys);
        clearMessage();
        typeIn(c.keys);
        EXPECT_EQ(field->text(), QLatin1String(c.shown));
        kvtest::clearToolTip();
        QTest::mouseClick(window.saveButton(), Qt::LeftButton);
        EXPECT_EQ(settingsBytes(), before);
        EXPECT_EQ(field->text(), QLatin1String(c.held));
        EXPECT_EQ(QToolTip::text(), LoadStringFromID(314));
        EXPECT_EQ(field->toolTip(), LoadStringFromID(314));
        EXPECT_TRUE(field->hasFocus());
        EXPECT_TRUE(message().isEmpty());
        if (&c == &refused[0]) {
            savePicture(&window, QStringLiteral("localconfig_disk_free_refused"), QSize(1280, 800));
            ASSERT_NO_FATAL_FAILURE(expectTipWhole(QStringLiteral("localconfig_disk_free_refused_tip")));
        }
    }
    // A sign typed is said at once, at the field.
    kvtest::clearToolTip();
    typeIn("-");
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(QToolTip::text(), LoadStringFromID(97));

    typeIn("500");
    QTest::mouseClick(window.saveButton(), Qt::LeftButton);
    EXPECT_EQ(onDisk(QStringLiteral("file/DiskFree")).toInt(), 500);
    EXPECT_EQ(onDisk(QStringLiteral("gen/cpuThreshold")).toInt(), 85);
    EXPECT_EQ(onDisk(QStringLiteral("file/video")).toString(), KvAppSettings::instance()->getRecordPath());
    EXPECT_EQ(message(), LoadStringFromID(kTextSaved));
    // The value it holds now is the one a later refusal keeps.
    typeIn("120");
    QTest::mouseClick(window.saveButton(), Qt::LeftButton);
    EXPECT_EQ(field->text(), QStringLiteral("500"));
    EXPECT_EQ(onDisk(QStringLiteral("file/DiskFree")).toInt(), 500);
    // A value passed on the way while typing is not one the field held:
    // 1200 corrected to 120 before leaving the field puts back 500.
    typeIn("1200");
    QTest::keyClick(field, Qt::Key_Backspace);
    ASSERT_EQ(field->text(), QStringLiteral("120"));
    QTest::mouseClick(window.saveButton(), Qt::LeftButton);
    EXPECT_EQ(field->text(), QStringLiteral("500"));
    EXPECT_EQ(onDisk(QStringLiteral("file/DiskFree")).toInt(), 500);
}

// A threshold above the size of the disk that holds the picture and video
// folders (2 GiB here, a disk of their own) would have the client call that disk full
// whatever it holds: the field says the largest value on every edit, and
// Save stops as for one below 500, putting back the value the field held,
// or the largest when that was larger (a value stored before the bound).
TEST_F(ConfigWindow, a_threshold_above_the_size_of_the_folders_disk_is_refused_at_the_field)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    const QString disk = s_install->root() + QStringLiteral("/recordDisk");
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(disk, 2048LL * 1024 * 1024, &error)) << error.toStdString();
    const QString video = disk + QStringLiteral("/video");
    // Folders kept from before are on the disk (a kept folder that is gone is away).
    ASSERT_TRUE(QDir().mkpath(video));
    ASSERT_TRUE(QDir().mkpath(disk + QStringLiteral("/picture")));
    const QString tooLarge = LoadStringFromID(4151).arg(2048);
    writeSettings(QStringLiteral("[file]\nvideo=%1\npicture=%2/picture\nDiskFree=99999999\n").arg(video, disk).toUtf8());
    Widget_Config window;
    Widget_Config_File *page = showStorageTab(window);
    QLineEdit *field = page->lineEdit;
    ASSERT_EQ(page->videoPath(), video);
    EXPECT_EQ(page->diskFreeMaximum(), 2048);
    const auto typeIn = [&](const QString &keys) {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, keys);
    };
    // The value stored before the bound is refused, and the largest one put back.
    const QByteArray before = settingsBytes();
    kvtest::clearToolTip();
    QTest::mouseClick(window.saveButton(), Qt::LeftButton);
    EXPECT_EQ(settingsBytes(), before);
    EXPECT_EQ(field->text(), QStringLiteral("2048"));
    EXPECT_EQ(QToolTip::text(), tooLarge);
    EXPECT_TRUE(message().isEmpty());
    struct Case {
        const char *typed;
        QString tip;   // on the edit
        bool saved;
        const char *held; // the field after Save
    };
    const QList<Case> cases{
        {"99999999", tooLarge, false, "2048"},
        {"2049", tooLarge, false, "2048"},
        {"2048", QString(), true, "2048"},
        {"1500", QString(), true, "1500"},
        {"4000", tooLarge, false, "1500"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        clearMessage();
        typeIn(QLatin1String(c.typed));
        EXPECT_EQ(field->toolTip(), c.tip);
        // The typed number shows whole, a disk of 16 TB in MB too.
        EXPECT_GE(field->width(), field->fontMetrics().horizontalAdvance(field->text()) + 8);
        if (&c == &cases.first()) {
            QCoreApplication::processEvents();
            savePicture(&window, QStringLiteral("localconfig_disk_free_above_disk_typed"), QSize(1280, 800));
        }
        const QByteArray was = settingsBytes();
        kvtest::clearToolTip();
        QTest::mouseClick(window.saveButton(), Qt::LeftButton);
        EXPECT_EQ(field->text(), QLatin1String(c.held));
        if (c.saved) {
            EXPECT_EQ(onDisk(QStringLiteral("file/DiskFree")).toInt(), QByteArray(c.typed).toInt());
            EXPECT_EQ(message(), LoadStringFromID(kTextSaved));
            continue;
        }
        EXPECT_EQ(settingsBytes(), was);
        EXPECT_EQ(QToolTip::text(), tooLarge);
        EXPECT_TRUE(field->hasFocus());
        EXPECT_TRUE(message().isEmpty());
        if (&c == &cases.first()) {
            savePicture(&window, QStringLiteral("localconfig_disk_free_above_disk"), QSize(1280, 800));
            ASSERT_NO_FATAL_FAILURE(expectTipWhole(QStringLiteral("localconfig_disk_free_above_disk_tip")));
        }
    }
    // Switched off, the field keeps no value that Save would refuse.
    typeIn(QStringLiteral("99999999"));
    page->m_DiskFreecheckBox->setChecked(false);
    EXPECT_EQ(field->text(), QStringLiteral("2048"));
    QTest::mouseClick(window.saveButton(), Qt::LeftButton);
    EXPECT_EQ(onDisk(QStringLiteral("file/DiskFree")).toInt(), 2048);
    EXPECT_FALSE(onDisk(QStringLiteral("file/IsSetDiskFree")).toBool());
}

// On a disk smaller than the 500 MB minimum (4 MiB) the minimum is the one
// value the field takes: a larger one is refused in words that call 500 the
// least it can be, not the size of the disk.
TEST_F(ConfigWindow, on_a_disk_smaller_than_the_minimum_the_field_names_the_minimum_as_the_least)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    const QString disk = s_install->root() + QStringLiteral("/smallDisk");
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(disk, 4LL * 1024 * 1024, &error)) << error.toStdString();
    ASSERT_TRUE(QDir().mkpath(disk + QStringLiteral("/video")));
    ASSERT_TRUE(QDir().mkpath(disk + QStringLiteral("/picture")));
    writeSettings(QStringLiteral("[file]\nvideo=%1/video\npicture=%1/picture\nDiskFree=500\n").arg(disk).toUtf8());
    Widget_Config window;
    Widget_Config_File *page = showStorageTab(window);
    QLineEdit *field = page->lineEdit;
    EXPECT_EQ(page->diskFreeMaximum(), 500);
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, QStringLiteral("600"));
    const QString least = LoadStringFromID(kOnlyMinimumText).arg(500);
    EXPECT_EQ(field->toolTip(), least);
    const QByteArray before = settingsBytes();
    kvtest::clearToolTip();
    QTest::mouseClick(window.saveButton(), Qt::LeftButton);
    EXPECT_EQ(settingsBytes(), before);
    EXPECT_EQ(field->text(), QStringLiteral("500"));
    EXPECT_EQ(QToolTip::text(), least);
    ASSERT_NO_FATAL_FAILURE(expectTipWhole(QStringLiteral("localconfig_disk_free_only_minimum_tip")));
}

// A picture or video folder the client cannot write (a kernel folder, a
// read-only disk, a file, a folder to be made where nothing can be made) is
// refused at its chooser before anything else: nothing is written, the
// threshold keeps the operator's 800 (an unreadable disk's size of 0 once
// turned it into the minimum), and a writable folder then saves.
TEST_F(ConfigWindow, a_folder_the_client_cannot_write_is_refused_at_its_chooser_and_no_other_field_changes)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    const QString disk = s_install->root() + QStringLiteral("/readOnlyDisk");
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(disk, 64LL * 1024 * 1024, &error)) << error.toStdString();
    ASSERT_TRUE(QDir().mkpath(disk + QStringLiteral("/pictures")));
    ASSERT_TRUE(kvtest::setDiskReadOnly(disk, true, &error)) << error.toStdString();
    const QString aFile = s_install->root() + QStringLiteral("/plain-file");
    {
        QFile f(aFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString refusal = LoadStringFromID(4420);
    writeSettings("[file]\nDiskFree=800\n");
    Widget_Config window;
    Widget_Config_File *page = showStorageTab(window);
    QLineEdit *field = page->lineEdit;
    ASSERT_EQ(field->text(), QStringLiteral("800"));
    const auto choose = [&](KvFileComboBox *chooser, const QString &folder) {
        KvFileComboBox::setFileChooser([&](QWidget *, const KvFileComboBox::Request &) { return folder; });
        QTest::mouseClick(chooser, Qt::LeftButton);
        KvFileComboBox::setFileChooser(nullptr);
    };
    const QString writable = s_install->homeDir() + QStringLiteral("/pictures-to-make/\u540d");
    struct Case {
        const char *what;
        QString folder;
    };
    const QList<Case> cases{
        {"kernel folder", QStringLiteral("/proc/sys")},
        {"folder to make in a kernel folder", QStringLiteral("/proc/sys/kv-pictures")},
        {"read-only disk", disk + QStringLiteral("/pictures")},
        {"folder to make on a read-only disk", disk + QStringLiteral("/new/pictures")},
        {"a file", aFile},
    };
    bool pictured = false;
    for (KvFileComboBox *chooser : {page->configfilepictureBox, page->configfilevideoBox}) {
        KvFileComboBox *other = chooser == page->configfilepictureBox ? page->configfilevideoBox : page->configfilepictureBox;
        const QString otherFolder = other->currentText();
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            clearMessage();
            choose(chooser, c.folder);
            ASSERT_EQ(chooser->currentText(), c.folder);
            const QByteArray before = settingsBytes();
            kvtest::clearToolTip();
            QTest::mouseClick(window.saveButton(), Qt::LeftButton);
            EXPECT_EQ(settingsBytes(), before);
            EXPECT_EQ(field->text(), QStringLiteral("800"));
            EXPECT_EQ(other->currentText(), otherFolder);
            EXPECT_EQ(QToolTip::text(), refusal);
            EXPECT_EQ(chooser->toolTip(), refusal);
            EXPECT_TRUE(chooser->hasFocus());
            EXPECT_TRUE(message().isEmpty());
            if (!pictured) {
                pictured = true;
                // The tip first: the window's picture takes the focus from the chooser.
                ASSERT_NO_FATAL_FAILURE(expectTipWhole(QStringLiteral("localconfig_folder_not_writable_tip")));
                savePicture(&window, QStringLiteral("localconfig_folder_not_writable"), QSize(1280, 800));
            }
            // Neither typing nor switching the low-disk alarm off and on
            // measures the threshold against the refused folder's disk.
            field->setFocus();
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Delete);
            QTest::keyClicks(field, "800");
            EXPECT_EQ(field->toolTip(), QString());
            page->m_DiskFreecheckBox->setChecked(false);
            page->m_DiskFreecheckBox->setChecked(true);
            EXPECT_EQ(field->text(), QStringLiteral("800"));
        }
        // A folder still to be made where the client may make it saves.
        clearMessage();
        choose(chooser, writable);
        QTest::mouseClick(window.saveButton(), Qt::LeftButton);
        EXPECT_EQ(message(), LoadStringFromID(kTextSaved));
        EXPECT_EQ(onDisk(QStringLiteral("file/DiskFree")).toInt(), 800);
        EXPECT_EQ(onDisk(chooser == page->configfilepictureBox ? QStringLiteral("file/picture") : QStringLiteral("file/video"))
                      .toString(),
                  writable);
    }
}

// A record folder whose downloads would get paths over the 255 bytes a
// download takes is refused at its chooser, with the limit, where the alarm
// clips the recorder downloads into it used to end without a word: the
// longest download path is the folder, "Download Record", the day folder
// and the name "<id>_8_<device>_<channel>_<yyyyMMddhhmmss_zzz>_0.mp4" of
// the tree's channel with the longest name (counted in bytes of UTF-8). The
// same folder for pictures, which take no downloads, is not refused.
TEST_F(ConfigWindow, a_record_folder_too_long_for_downloads_is_refused_at_its_chooser_with_the_limit)
{
    kvTreeModel tree;
    auto *root = new kvGroupData;
    root->setID(1);
    root->setTreeItemType(kvTree::DeviceRoot);
    tree.addGroup(root, false);
    tree.InitRootChild(root);
    auto *group = new kvGroupData;
    group->setID(2);
    group->setParentID(1);
    group->setTreeItemType(kvTree::Group);
    ASSERT_TRUE(tree.addGroup(group, false));
    auto *channel = new kvChannelData;
    channel->setID(12);
    channel->setGroupID(2);
    channel->setNO(0);
    const QString name = QStringLiteral("\u540d").repeated(20); // 60 bytes
    channel->setTreeItemName(name);
    channel->setTreeItemType(kvTree::Channel);
    ASSERT_TRUE(tree.addChannel(channel, false));
    kvTreeModel::setGroupModel(&tree);
    const auto unset = qScopeGuard([] { kvTreeModel::setGroupModel(nullptr); });
    const int nameBytes = QStringLiteral("12_8__%1_000000000000000000_0.mp4").arg(name).toUtf8().size();
    const int below = int(QStringLiteral("/Download Record/00000000/").size());
    // The longest record folder whose downloads fit, and one byte more.
    const auto folderOf = [&](int bytes) {
        const QString base = s_install->homeDir() + QStringLiteral("/videos-");
        return base + QString(bytes - base.toUtf8().size(), QLatin1Char('v'));
    };
    const QString fits = folderOf(255 - below - nameBytes);
    const QString tooLong = folderOf(255 - below - nameBytes + 1);
    const QString refusal = LoadStringFromID(4646).arg(255);

    writeSettings("[file]\nDiskFree=800\n");
    Widget_Config window;
    Widget_Config_File *page = showStorageTab(window);
    const auto choose = [&](KvFileComboBox *chooser, const QString &folder) {
        kvtest::clearToolTip();
        KvFileComboBox::setFileChooser([&](QWidget *, const KvFileComboBox::Request &) { return folder; });
        QTest::mouseClick(chooser, Qt::LeftButton);
        KvFileComboBox::setFileChooser(nullptr);
        ASSERT_EQ(chooser->currentText(), folder);
    };
    choose(page->configfilepictureBox, tooLong);
    EXPECT_NE(page->configfilepictureBox->toolTip(), refusal);
    choose(page->configfilevideoBox, tooLong);
    EXPECT_EQ(QToolTip::text(), refusal);
    EXPECT_EQ(page->configfilevideoBox->toolTip(), refusal);
    clearMessage();
    const QByteArray before = settingsBytes();
    page->lineEdit->setFocus();
    kvtest::clearToolTip();
    QTest::mouseClick(window.saveButton(), Qt::LeftButton);
    EXPECT_EQ(settingsBytes(), before);
    EXPECT_TRUE(page->configfilevideoBox->hasFocus());
    EXPECT_EQ(QToolTip::text(), refusal);
    EXPECT_TRUE(message().isEmpty());
    ASSERT_NO_FATAL_FAILURE(expectTipWhole(QStringLiteral("localconfig_record_folder_too_long_tip")));

    choose(page->configfilevideoBox, fits);
    EXPECT_NE(page->configfilevideoBox->toolTip(), refusal);
    QTest::mouseClick(window.saveButton(), Qt::LeftButton);
    EXPECT_EQ(message(), LoadStringFromID(kTextSaved));
    EXPECT_EQ(onDisk(QStringLiteral("file/video")).toString(), fits);
    EXPECT_EQ(onDisk(QStringLiteral("file/picture")).toString(), tooLong);
}

// Save with a server that names no host while mail is on, or a mail address
// that is none (the user name the mails go out from, a receiver), says
// which field is wrong, shows no "Settings saved" and leaves the stored
// account as it was; the sender is a name and takes any text, and a server
// left unused while mail is off is kept as typed.
TEST_F(ConfigWindow, a_server_or_mail_address_that_is_none_is_refused_and_the_stored_account_kept)
{
    KvEMailManager *manager = KvEMailManager::GetEMailManager();
    ASSERT_NE(manager, nullptr);
    struct Case {
        bool on;
        const char *server;
        const char *user;
        const char *sender;
        const char *receivers[3];
        QString message;
    };
    const char *const server = "smtp.example.test";
    const QString noHost = LoadStringFromID(4150);
    const QString noServer = LoadStringFromID(4434);
    const QList<Case> cases{
        {true, server, "not an address", "Alarm Center", {"", "b@example.test", ""}, LoadStringFromID(3793)},
        {true, server, "alarm@", "Alarm Center", {"", "b@example.test", ""}, LoadStringFromID(3793)},
        {true, server, "alarm@example.test", "Alarm Center", {"bob", "b@example.test", ""}, LoadStringFromID(3794).arg(1)},
        {true, server, "alarm@example.test", "Alarm Center", {"", "b @example.test", ""}, LoadStringFromID(3794).arg(2)},
        {true, server, "alarm@example.test", "Alarm Center", {"", "b@example.test", "c@999.1.1.1"},
         LoadStringFromID(3794).arg(3)},
        {true, server, "alarm@example.test", "not an address", {"a@example.test", "", "\xc3\xa9t\xc3\xa9@exemple.fr"},
         LoadStringFromID(kTextSaved)},
        {true, server, "bad user", "Alarm Center", {"", "", ""}, LoadStringFromID(3793)},
        {true, "     ", "alarm@example.test", "Alarm Center", {"a@example.test", "", ""}, noHost},
        {true, "no such host..", "alarm@example.test", "Alarm Center", {"a@example.test", "", ""}, noHost},
        {true, "", "alarm@example.test", "Alarm Center", {"a@example.test", "", ""}, noHost},
        {true, "smtp.example.test ", "alarm@example.test", "Alarm Center", {"a@example.test", "", ""}, noHost},
        {true, "999.1.1.1", "alarm@example.test", "Alarm Center", {"a@example.test", "", ""}, noHost},
        {true, "192.0.2.25", "alarm@example.test", "Alarm Center", {"a@example.test", "", ""},
         LoadStringFromID(kTextSaved)},
        {true, "2001:db8::25", "alarm@example.test", "Alarm Center", {"a@example.test", "", ""},
         LoadStringFromID(kTextSaved)},
        {false, "no such host..", "alarm@example.test", "Alarm Center", {"a@example.test", "", ""},
         LoadStringFromID(kTextSaved)},
        // Addresses no server has: every alarm mail would fail long after
        // "Settings saved". Their edges are servers' own.
        {true, "0.0.0.0", "alarm@example.test", "Alarm Center", {"a@example.test", "", ""}, noServer},
        {true, "255.255.255.255", "alarm@example.test", "Alarm Center", {"a@example.test", "", ""}, noServer},
        {true, "239.1.2.3", "alarm@example.test", "Alarm Center", {"a@example.test", "", ""}, noServer},
        {true, "::", "alarm@example.test", "Alarm Center", {"a@example.test", "", ""}, noServer},
        {true, "ff05::2", "alarm@example.test", "Alarm Center", {"a@example.test", "", ""}, noServer},
        // A link-local IPv6 server is reached only through its interface.
        {true, "fe80::25", "alarm@example.test", "Alarm Center", {"a@example.test", "", ""}, LoadStringFromID(4599)},
        {true, "fe80::25%lo", "alarm@example.test", "Alarm Center", {"a@example.test", "", ""},
         LoadStringFromID(kTextSaved)},
        {true, "127.0.0.1", "alarm@example.test", "Alarm Center", {"a@example.test", "", ""},
         LoadStringFromID(kTextSaved)},
        {true, "223.255.255.254", "alarm@example.test", "Alarm Center", {"a@example.test", "", ""},
         LoadStringFromID(kTextSaved)},
        {false, "0.0.0.0", "alarm@example.test", "Alarm Center", {"a@example.test", "", ""},
         LoadStringFromID(kTextSaved)},
        {true, "localhost", "alarm@example.test", "Alarm Center", {"a@example.test", "", ""},
         LoadStringFromID(kTextSaved)},
        // What the resolver reads as an address in another spelling is
        // judged as that address, where "0x0" was taken as a host name and
        // every alarm mail went to 0.0.0.0; a mail address's domain is a
        // name, never an address.
        {true, "0x0", "alarm@example.test", "Alarm Center", {"a@example.test", "", ""}, noServer},
        {true, "0xe0000001", "alarm@example.test", "Alarm Center", {"a@example.test", "", ""}, noServer},
        {true, "0x7f.1", "alarm@example.test", "Alarm Center", {"a@example.test", "", ""}, noHost},
        {true, server, "alarm@0x0", "Alarm Center", {"a@example.test", "", ""}, LoadStringFromID(3793)},
        {true, server, "alarm@example.test", "Alarm Center", {"a@0xe0000001", "", ""}, LoadStringFromID(3794).arg(1)},
    };
    Widget_Config window;
    Widget_Config_Email *page = window.emailPage();
    ASSERT_NE(page, nullptr);
    window.resize(1280, 800);
    window.show();
    window.tabWidget()->setCurrentWidget(page);
    MailInfo stored = *manager->GetMailSetting();
    bool serverPictured = false;
    bool noServerPictured = false;
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 '%2' / %3 / %4")
                         .arg(c.on)
                         .arg(QString::fromUtf8(c.server), QString::fromUtf8(c.user), QString::fromUtf8(c.receivers[0]))
                         .toStdString());
        clearMessage();
        page->m_SwitchBtn->setBtnStatus(true);
        page->SetWidgetEnable(true);
        kvBaseLineEdit *const fields[] = {page->m_LineEditServer,    page->m_LineEditUserName,
                                         page->m_LineEditSender,    page->m_LineEditReceiver1,
                                         page->m_LineEditReceiver2, page->m_LineEditReceiver3};
        const char *const typed[] = {c.server, c.user, c.sender, c.receivers[0], c.receivers[1], c.receivers[2]};
        for (int i = 0; i < 6; ++i) {
            fields[i]->clear();
            const QString text = QString::fromUtf8(typed[i]);
            // Typed where the test's key table has the letters, pasted otherwise.
            bool ascii = true;
            for (const QChar ch : text)
                ascii = ascii && ch.unicode() < 0x80;
            if (ascii)
                QTest::keyClicks(fields[i], text);
            else
                fields[i]->insert(text);
        }
        if (!c.on) {
            page->m_SwitchBtn->setBtnStatus(false);
            page->SetWidgetEnable(false);
        }
        QTest::mouseClick(window.saveButton(), Qt::LeftButton);
        EXPECT_EQ(message(), c.message);
        const MailInfo now = *manager->GetMailSetting();
        if (c.message == LoadStringFromID(kTextSaved)) {
            EXPECT_EQ(now.enabled, c.on);
            EXPECT_EQ(now.server, QString::fromUtf8(c.server));
            EXPECT_EQ(now.userName, QString::fromUtf8(c.user));
            EXPECT_EQ(now.sender, QString::fromUtf8(c.sender));
            stored = now;
            continue;
        }
        if (&c == &cases.first())
            savePicture(&window, QStringLiteral("localconfig_email_refused_user"), QSize(1280, 800));
        if (c.message == noServer && !noServerPictured) {
            noServerPictured = true;
            EXPECT_TRUE(page->m_LineEditServer->hasFocus());
            savePicture(&window, QStringLiteral("localconfig_email_refused_no_server_address"), QSize(1280, 800));
        }
        if (c.message == noHost && !serverPictured) {
            serverPictured = true;
            EXPECT_TRUE(page->m_LineEditServer->hasFocus());
            savePicture(&window, QStringLiteral("localconfig_email_refused_server"), QSize(1280, 800));
        }
        EXPECT_EQ(now.server, stored.server);
        EXPECT_EQ(now.userName, stored.userName);
        EXPECT_EQ(now.receivers, stored.receivers);
        EXPECT_EQ(now.enabled, stored.enabled);
    }
    // What was stored last is what the next start reads.
    KvEMailManager reread;
    QSignalSpy loaded(&reread, &KvEMailManager::GetDataFromDBOver);
    ASSERT_TRUE(kvtest::waitUntil([&] { return loaded.count() > 0; }, 10000));
    EXPECT_EQ(reread.GetMailSetting()->server, QStringLiteral("localhost"));
    EXPECT_TRUE(reread.GetMailSetting()->enabled);
}

TEST_F(ConfigWindow, device_login_shows_storage_and_mail_and_writes_device_folders_only)
{
    Model_ServiceLocator::kv_nLoginType = 1;
    Widget_Config_General::setGpuDecodeProbe([] { return true; });
    Widget_Config window;
    ASSERT_EQ(window.tabWidget()->count(), 2);
    EXPECT_EQ(window.tabWidget()->widget(0), window.filePage());
    EXPECT_EQ(window.tabWidget()->widget(1), window.emailPage());
    window.generalPage()->spinBox_GPUNumber->setValue(7);
    window.SaveSet();
    KvAppSettings *s = KvAppSettings::instance();
    EXPECT_EQ(onDisk(QStringLiteral("file-device/video")).toString(), s->file_device_video.defaultValue());
    EXPECT_EQ(onDisk(QStringLiteral("file-device/picture")).toString(), s->file_device_picture.defaultValue());
    for (const char *key : {"file/video", "file/picture", "gen/gpunumber", "gen/logkeepingtime", "gen/autolive",
                            "gen/cpuThreshold", "Login/FirstAutoLoginDev", "gen/sidebarautohide"})
        EXPECT_FALSE(onDisk(QLatin1String(key)).isValid()) << key;
    EXPECT_EQ(onDisk(QStringLiteral("file/DiskFree")).toInt(), 3000);
    EXPECT_TRUE(onDisk(QStringLiteral("sound/motiondetection")).isValid());
    // The four hot keys of a device login are the only ones written.
    EXPECT_TRUE(onDisk(QStringLiteral("hotkey/LockScreen")).isValid());
    EXPECT_FALSE(onDisk(QStringLiteral("hotkey/OpenPreview")).isValid());
}

TEST_F(ConfigWindow, gpu_number_is_written_only_with_decoding_and_when_changed)
{
    Widget_Config_General::setGpuDecodeProbe([] { return true; });
    Widget_Config window;
    window.generalPage()->spinBox_GPUNumber->setValue(3);
    window.SaveSet();
    EXPECT_EQ(onDisk(QStringLiteral("gen/gpunumber")).toInt(), 3);
    EXPECT_EQ(message(), LoadStringFromID(kTextSaved) + LoadStringFromID(900));
    Widget_Config_General::setGpuDecodeProbe(nullptr);
    writeSettings(QByteArray());
    Widget_Config plain;
    plain.SaveSet();
    EXPECT_FALSE(onDisk(QStringLiteral("gen/gpunumber")).isValid());
}

TEST_F(ConfigWindow, tolva_language_change_asks_for_a_restart)
{
    struct Case {
        int answer;
        bool restarts;
    } cases[] = {{ResultConfirmed, true}, {ResultCancelled, false}};
    for (const Case &c : cases) {
        writeSettings("[function-customize]\nLanguageMask=5\nLanguageCurrent=1\n");
        KvAppSettings::instance()->isTolva = true;
        clearMessage();
        int asked = 0;
        kvwidgets::setDialogRunner([&](Dialog_Base *) { ++asked; return c.answer; });
        Widget_Config window;
        QSignalSpy reboot(&window, &Widget_Config::rebootVMSSig);
        window.generalPage()->languagecomboBox->setCurrentIndex(1);
        window.SaveSet();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(reboot.count(), c.restarts ? 1 : 0);
        EXPECT_EQ(onDisk(QStringLiteral("function-customize/LanguageCurrent")).toUInt(), 4u);
        EXPECT_EQ(message().isEmpty(), c.restarts) << c.answer;
        EXPECT_EQ(KvAppSettings::instance()->languageCode, QStringLiteral("RUS"));
        // Saving again without a change asks nothing.
        window.SaveSet();
        EXPECT_EQ(asked, 1);
    }
}

// An autostart entry that cannot be written (its folder's name taken by a
// file) is said in its own words after a Save whose settings the file took,
// and the restart for a new language is still offered.
TEST_F(ConfigWindow, an_autostart_entry_that_cannot_be_written_is_said_and_the_restart_still_offered)
{
    struct Case {
        const char *name;
        bool languageChanged;
    } cases[] = {{"language-changed", true}, {"language-kept", false}};
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    const QString config = s_install->root() + QStringLiteral("/config-with-a-file");
    ASSERT_TRUE(QDir().mkpath(config));
    {
        QFile taken(config + QStringLiteral("/autostart"));
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    }
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeSettings("[function-customize]\nLanguageMask=5\nLanguageCurrent=1\n[gen]\nautostart=false\n");
        KvAppSettings::instance()->isTolva = true;
        clearMessage();
        int asked = 0;
        QString shownAtQuestion;
        kvwidgets::setDialogRunner([&](Dialog_Base *) {
            ++asked;
            shownAtQuestion = message();
            return int(ResultCancelled);
        });
        Widget_Config window;
        QSignalSpy reboot(&window, &Widget_Config::rebootVMSSig);
        if (c.languageChanged)
            window.generalPage()->languagecomboBox->setCurrentIndex(1);
        window.generalPage()->autoStartBox->setChecked(true);
        window.SaveSet();
        const QString words = LoadStringFromID(kAutostartNotChangedText)
                                  .arg(kvwritefolder::shortPath(QFileInfo(Widget_Config::autostartEntryPath()).absolutePath()));
        EXPECT_EQ(asked, c.languageChanged ? 1 : 0);
        if (c.languageChanged)
            EXPECT_EQ(shownAtQuestion, words);
        EXPECT_EQ(reboot.count(), 0);
        EXPECT_EQ(message(), LoadStringFromID(kTextSaved) + QLatin1Char('\n') + words);
        EXPECT_TRUE(onDisk(QStringLiteral("gen/autostart")).toBool());
        EXPECT_EQ(onDisk(QStringLiteral("function-customize/LanguageCurrent")).toUInt(), c.languageChanged ? 4u : 1u);
        if (&c == &cases[0]) {
            QLabel *label = Msg()->popup()->textLabel();
            EXPECT_GE(label->height(), label->heightForWidth(label->width()));
            Msg()->popup()->grab().save(kvtest::pictureDir() + QStringLiteral("/localconfig_autostart_not_changed.png"));
        }
        kvwidgets::setDialogRunner(nullptr);
        KvAppSettings::instance()->isTolva = false;
    }
    qputenv("XDG_CONFIG_HOME", oldConfig);
}

TEST_F(ConfigWindow, two_saves_leave_the_other_folders_and_two_client_folders)
{
    KvRecordFolderEntry disk;
    disk.path = QStringLiteral("/media/operator/disk1");
    disk.kind = 1;
    KvRecordFolders::instance()->setFolders({disk});
    Widget_Config window;
    window.SaveSet();
    window.SaveSet();
    const QList<KvRecordFolderEntry> folders = KvRecordFolders::instance()->folders();
    ASSERT_EQ(folders.size(), 3);
    EXPECT_EQ(folders[0].path, disk.path);
    EXPECT_EQ(folders[1].kind, KvRecordFolderEntry::kClientFolderKind);
    EXPECT_EQ(folders[1].path, KvAppSettings::instance()->getCapturePath());
    EXPECT_EQ(folders[2].path, KvAppSettings::instance()->getRecordPath());
}

TEST_F(ConfigWindow, autostart_entry_follows_every_save)
{
    KvAppSettings::instance()->isSorvik = true;
    const QString entry = Widget_Config::autostartEntryPath();
    EXPECT_TRUE(entry.startsWith(s_install->homeDir() + QStringLiteral("/.config/autostart/")));
    EXPECT_TRUE(entry.endsWith(QCoreApplication::applicationName() + QStringLiteral(".desktop")));
    Widget_Config window;
    ASSERT_FALSE(window.generalPage()->autoStartBox->isHidden());
    window.generalPage()->autoStartBox->setChecked(true);
    window.SaveSet();
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    file.close();
    EXPECT_TRUE(text.contains("Exec=" + QCoreApplication::applicationFilePath().toUtf8() + "\n")) << text.data();
    EXPECT_TRUE(onDisk(QStringLiteral("gen/autostart")).toBool());
    window.generalPage()->autoStartBox->setChecked(false);
    window.SaveSet();
    EXPECT_FALSE(QFile::exists(entry));
}

// Save with a settings file its disk cannot take (512 KiB, a 40 KiB file
// that the Save makes a little larger, 36 KiB or nothing free; QSettings'
// own sync reported such a write as sound and left a cut file): the window
// says that the settings are in use and written when there is room, naming
// their folder, not "Settings saved", and the file stays byte for byte; with
// room the next write of the handle has them. An autostart entry its disk
// cannot take keeps the entry before.
TEST_F(ConfigWindow, a_save_the_settings_disk_cannot_take_is_said_held_and_keeps_the_file)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    struct Case {
        const char *name;
        qint64 left;
        bool autostartDisk; // the autostart entry's disk is the full one, the settings' has room
    };
    const Case cases[] = {{"36-KiB-free", 36 << 10, false}, {"none-free", 0, false}, {"autostart", 0, true}};
    const QByteArray earlierEntry = "[Desktop Entry]\nExec=earlier\n";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString disk = s_install->root() + QLatin1Char('/') + QLatin1String(c.name);
        QString error;
        ASSERT_TRUE(kvtest::mountSmallDisk(disk, 512 << 10, &error)) << error.toStdString();
        const QString path = c.autostartDisk ? settingsPath() : disk + QStringLiteral("/lumivest.ini");
        const QString entry = disk + QStringLiteral("/autostart/") + QCoreApplication::applicationName() + ".desktop";
        if (c.autostartDisk) {
            qputenv("XDG_CONFIG_HOME", disk.toUtf8());
            ASSERT_TRUE(QDir().mkpath(disk + QStringLiteral("/autostart")));
            QFile f(entry);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(earlierEntry) == earlierEntry.size());
        }
        KvAppSettingItemBase::closeSettings();
        *GlobalArg::settingConfigPath() = path;
        QByteArray text = "[file]\nDiskFree=800\n[padding]\n";
        for (int i = 0; i < 250; ++i)
            text += "line" + QByteArray::number(i) + "=" + QByteArray(150, 'p') + "\n";
        ASSERT_TRUE(kvtest::replaceSettingsFile(path, text));
        const QByteArray before = kvtest::fileBytes(path);
        {
            Widget_Config window;
            window.filePage()->lineEdit->setText(QStringLiteral("900"));
            window.generalPage()->autoStartBox->setChecked(c.autostartDisk);
            ASSERT_TRUE(kvtest::fillDisk(disk, c.left));
            clearMessage();
            window.SaveSet();
            // The settings are in use and held for a write with room, which
            // names their folder.
            const QString held = LoadStringFromID(kSettingsHeldText).arg(kvwritefolder::shortPath(disk));
            // An entry the autostart folder cannot take has its own words
            // beside "Settings saved": the settings file took the settings.
            const QString autostartNotChanged =
                LoadStringFromID(kTextSaved) + QLatin1Char('\n')
                + LoadStringFromID(kAutostartNotChangedText).arg(kvwritefolder::shortPath(QFileInfo(entry).absolutePath()));
            EXPECT_EQ(message(), c.autostartDisk ? autostartNotChanged : held);
            if (c.autostartDisk)
                EXPECT_EQ(kvtest::fileBytes(entry), earlierEntry);
            else
                EXPECT_EQ(kvtest::fileBytes(path), before);
            if (&c == &cases[0]) {
                ASSERT_TRUE(Msg()->popup());
                QLabel *label = Msg()->popup()->textLabel();
                EXPECT_GE(label->height(), label->heightForWidth(label->width()));
                Msg()->popup()->grab().save(kvtest::pictureDir() + QStringLiteral("/localconfig_settings_not_saved.png"));
            }

            ASSERT_TRUE(QFile::remove(disk + QStringLiteral("/.filler")));
            // As said: the next write with room has them, with no Save again.
            EXPECT_TRUE(KvAppSettingItemBase::writeSettings());
            EXPECT_EQ(QSettings(path, QSettings::IniFormat).value(QStringLiteral("file/DiskFree")).toInt(), 900);
            clearMessage();
            window.SaveSet();
            EXPECT_EQ(message(), LoadStringFromID(kTextSaved));
            EXPECT_EQ(QSettings(path, QSettings::IniFormat).value(QStringLiteral("file/DiskFree")).toInt(), 900);
            window.generalPage()->autoStartBox->setChecked(false);
            window.SaveSet();
        }
        KvAppSettingItemBase::closeSettings();
        *GlobalArg::settingConfigPath() = settingsPath();
        qputenv("XDG_CONFIG_HOME", (s_install->homeDir() + QStringLiteral("/.config")).toUtf8());
    }
}

TEST_F(ConfigWindow, autostart_exec_value_reads_back_as_the_program_path)
{
    const QString folder = s_install->root();
    const QStringList programs = {
        "/opt/lumivest/Lumivest",   "/opt/my app/Lumivest",   "/opt/a\"b/Lumivest", "/opt/$HOME/Lumivest",
        "/opt/back\\slash/Lumivest", "/opt/tick`/Lumivest",    "/opt/semi;colon&/x",  "/opt/tab\there/x",
        "/opt/new\nline/x",         "/opt/\u00fcml\u00e4ut/x", "/opt/it's/x",
    };
    for (const QString &program : programs) {
        QFile entry(folder + "/probe.desktop");
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly | QIODevice::Truncate));
        entry.write("[Desktop Entry]\nType=Application\nExec=" + Widget_Config::autostartExecValue(program).toUtf8()
                    + "\n");
        entry.close();
        QProcess referee;
        referee.start(kvtest::systemPython(),
                      {kvtest::sourceDir() + "/localconfig/desktop_entry_referee.py", entry.fileName()});
        ASSERT_TRUE(referee.waitForFinished(kvtest::deadlineMs(30000)));
        EXPECT_EQ(QString::fromUtf8(referee.readAllStandardOutput()), program)
            << program.toStdString() << " " << referee.readAllStandardError().constData();
    }
}

TEST_F(ConfigWindow, default_on_the_general_tab_also_resets_hot_keys)
{
    writeSettings("[hotkey]\nRecordType=3\n[gen]\nlogkeepingtime=2\n");
    Widget_Config window;
    HotkeyItemModel *keys = window.hotkeyPage()->model();
    ASSERT_EQ(keys->keyIndices().value(0), 3);
    window.tabWidget()->setCurrentIndex(0);
    window.DefaultSet();
    EXPECT_EQ(window.generalPage()->LogKTime(), 0);
    EXPECT_EQ(keys->keyIndices().value(0), KvAppSettings::instance()->hotkey_RecordType.defaultValue());
    // Shown only: nothing is written until Save.
    EXPECT_EQ(onDisk(QStringLiteral("hotkey/RecordType")).toInt(), 3);
}

TEST_F(ConfigWindow, automatic_login_of_the_logged_in_user_is_stored_in_its_account)
{
    auto user = std::make_unique<KvUser>(QStringLiteral("operator"), 1);
    KvUserTable table;
    ASSERT_TRUE(table.addUser(user.get()));
    Model_ServiceLocator::setCurUser(user.get());
    {
        Widget_Config window;
        EXPECT_FALSE(window.generalPage()->autoLoginBox->isChecked());
        window.generalPage()->autoLoginBox->setChecked(true);
        window.SaveSet();
        std::unique_ptr<KvUser> stored(table.getUser(QStringLiteral("operator")));
        ASSERT_NE(stored, nullptr);
        EXPECT_TRUE(stored->autoLogin());
    }
    Widget_Config reopened;
    EXPECT_TRUE(reopened.generalPage()->autoLoginBox->isChecked());
    Model_ServiceLocator::setCurUser(nullptr);
    table.deleteUser(QStringLiteral("operator"));
}

// A Save pressed on another tab and refused by a page brings that page
// forward with the field it names: the focus and the tool tip used to land
// on a tab that was not shown, and the operator saw only that nothing saved.
TEST_F(ConfigWindow, a_refused_save_brings_the_refusing_page_forward)
{
    struct Case {
        const char *what;
        std::function<QWidget *(Widget_Config &)> refuse; // makes the page refuse; the field it names
        std::function<QWidget *(Widget_Config &)> page;
    };
    const auto storage = [](Widget_Config &w) -> QWidget * { return w.filePage(); };
    const auto threshold = [](const char *value) {
        return [value](Widget_Config &w) -> QWidget * {
            w.filePage()->lineEdit->setText(QLatin1String(value));
            return w.filePage()->lineEdit;
        };
    };
    const QList<Case> cases{
        {"threshold below 500", threshold("499"), storage},
        {"threshold above the disk's size", threshold("999999999"), storage},
        {"picked folder the client cannot write",
         [](Widget_Config &w) -> QWidget * {
             KvFileComboBox *chooser = w.filePage()->configfilevideoBox;
             KvFileComboBox::setFileChooser([](QWidget *, const KvFileComboBox::Request &) { return QStringLiteral("/proc/sys"); });
             w.tabWidget()->setCurrentWidget(w.filePage());
             QTest::mouseClick(chooser, Qt::LeftButton);
             KvFileComboBox::setFileChooser(nullptr);
             return chooser;
         },
         storage},
        {"mail server that names no host",
         [](Widget_Config &w) -> QWidget * {
             Widget_Config_Email *mail = w.emailPage();
             mail->m_SwitchBtn->setBtnStatus(true);
             mail->SetWidgetEnable(true);
             mail->m_LineEditServer->setText(QStringLiteral("no such host.."));
             return mail->m_LineEditServer;
         },
         [](Widget_Config &w) -> QWidget * { return w.emailPage(); }},
        {"hot key given twice",
         [](Widget_Config &w) -> QWidget * {
             w.hotkeyPage()->model()->ModifyHotRes(0, 12);
             w.hotkeyPage()->model()->ModifyHotRes(1, 12);
             return nullptr;
         },
         [](Widget_Config &w) -> QWidget * { return w.hotkeyPage(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeSettings(QByteArray());
        clearMessage();
        Widget_Config window;
        window.resize(1280, 800);
        window.show();
        QWidget *field = c.refuse(window);
        window.tabWidget()->setCurrentWidget(window.generalPage());
        const QByteArray before = settingsBytes();
        QTest::mouseClick(window.saveButton(), Qt::LeftButton);
        EXPECT_NE(message(), LoadStringFromID(kTextSaved));
        EXPECT_EQ(window.tabWidget()->currentWidget(), c.page(window));
        // The window's focus (a message shown with the refusal may take the
        // activation for a moment).
        if (field)
            EXPECT_EQ(window.focusWidget(), field);
        // The storage page refuses before anything is written.
        if (c.page(window) == window.filePage())
            EXPECT_EQ(settingsBytes(), before);
    }
}

// A picture or video folder kept from before that can no longer be written
// (a removable disk that is away, a disk now read-only) stops no page from
// saving: it is kept as it was and said with the outcome, as a warning
// naming each such folder. A folder the operator picks is checked as it is
// picked, and that one stops the Save.
TEST_F(ConfigWindow, a_stored_folder_that_cannot_be_written_is_told_and_the_other_pages_save)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    const QString disk = s_install->root() + QStringLiteral("/awayDisk");
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(disk, 64LL * 1024 * 1024, &error)) << error.toStdString();
    const QString pictures = disk + QStringLiteral("/pictures");
    ASSERT_TRUE(QDir().mkpath(pictures));
    ASSERT_TRUE(kvtest::setDiskReadOnly(disk, true, &error)) << error.toStdString();
    const QString kernel = QStringLiteral("/proc/sys");
    writeSettings("[file]\nDiskFree=800\npicture=" + pictures.toUtf8() + "\nvideo=" + kernel.toUtf8() + "\n");
    const QString notice = LoadStringFromID(4581);
    const auto told = [&](const QStringList &folders) {
        QStringList shown;
        for (const QString &f : folders)
            shown << kvwritefolder::shortPath(f);
        return LoadStringFromID(kTextSaved) + QLatin1Char('\n') + notice.arg(shown.join(QStringLiteral(", ")));
    };
    Widget_Config window;
    Widget_Config_File *page = showStorageTab(window);
    ASSERT_EQ(page->picturePath(), pictures);
    ASSERT_EQ(page->videoPath(), kernel);
    page->lineEdit->setText(QStringLiteral("900"));
    window.tabWidget()->setCurrentWidget(window.generalPage());
    window.generalPage()->setFocus();
    QTest::mouseClick(window.saveButton(), Qt::LeftButton);
    EXPECT_EQ(message(), told({pictures, kernel}));
    EXPECT_EQ(onDisk(QStringLiteral("file/DiskFree")).toInt(), 900);
    EXPECT_EQ(onDisk(QStringLiteral("file/picture")).toString(), pictures);
    EXPECT_EQ(onDisk(QStringLiteral("file/video")).toString(), kernel);
    EXPECT_EQ(window.tabWidget()->currentWidget(), window.generalPage());
    EXPECT_FALSE(page->configfilepictureBox->hasFocus());
    // Whole in the message window, whose size is fixed.
    ASSERT_TRUE(Msg()->popup());
    EXPECT_EQ(Msg()->popup()->iconName(), QStringLiteral("common/CustomDialog/failed"));
    QLabel *label = Msg()->popup()->textLabel();
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    Msg()->popup()->grab().save(kvtest::pictureDir() + QStringLiteral("/localconfig_stored_folder_not_writable_message.png"));

    // Another folder the client cannot write, picked: said at once, and Save stops.
    window.tabWidget()->setCurrentWidget(page);
    KvFileComboBox::setFileChooser([](QWidget *, const KvFileComboBox::Request &) { return QStringLiteral("/proc/sys/kv-new"); });
    kvtest::clearToolTip();
    QTest::mouseClick(page->configfilevideoBox, Qt::LeftButton);
    KvFileComboBox::setFileChooser(nullptr);
    EXPECT_EQ(QToolTip::text(), LoadStringFromID(4420));
    EXPECT_EQ(page->configfilevideoBox->toolTip(), LoadStringFromID(4420));
    clearMessage();
    const QByteArray before = settingsBytes();
    QTest::mouseClick(window.saveButton(), Qt::LeftButton);
    EXPECT_EQ(settingsBytes(), before);
    EXPECT_TRUE(message().isEmpty());

    // A writable folder picked for the video saves; the picture folder is still said.
    const QString writable = s_install->homeDir() + QStringLiteral("/videos");
    KvFileComboBox::setFileChooser([&](QWidget *, const KvFileComboBox::Request &) { return writable; });
    kvtest::clearToolTip();
    QTest::mouseClick(page->configfilevideoBox, Qt::LeftButton);
    KvFileComboBox::setFileChooser(nullptr);
    EXPECT_FALSE(QToolTip::isVisible());
    QTest::mouseClick(window.saveButton(), Qt::LeftButton);
    EXPECT_EQ(message(), told({pictures}));
    EXPECT_EQ(onDisk(QStringLiteral("file/video")).toString(), writable);
    EXPECT_EQ(onDisk(QStringLiteral("file/picture")).toString(), pictures);
}

// A picture or video folder kept from before that no longer exists (its
// removable disk unplugged leaves the empty mount point) is away: Save
// keeps it and says it with the outcome, as a folder it cannot write, and
// nothing is made under the mount point (the folder above can be written,
// which once made it pass as writable, and the next snapshot wrote onto the
// disk underneath). A folder the operator picks that does not exist yet is
// made by the Save.
TEST_F(ConfigWindow, a_stored_folder_that_no_longer_exists_is_told_away_and_not_made)
{
    const QString mountPoint = s_install->root() + QStringLiteral("/media/usb1");
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    const QString pictures = mountPoint + QStringLiteral("/pictures");
    const QString videos = mountPoint + QStringLiteral("/videos");
    writeSettings("[file]\nDiskFree=800\npicture=" + pictures.toUtf8() + "\nvideo=" + videos.toUtf8() + "\n");
    Widget_Config window;
    Widget_Config_File *page = showStorageTab(window);
    ASSERT_EQ(page->picturePath(), pictures);
    EXPECT_EQ(page->unwritableStoredFolders(), (QStringList{pictures, videos}));
    QTest::mouseClick(window.saveButton(), Qt::LeftButton);
    const QString told = LoadStringFromID(kTextSaved) + QLatin1Char('\n')
        + LoadStringFromID(4581).arg(kvwritefolder::shortPath(pictures) + QStringLiteral(", ")
                                     + kvwritefolder::shortPath(videos));
    EXPECT_EQ(message(), told);
    EXPECT_EQ(onDisk(QStringLiteral("file/picture")).toString(), pictures);
    EXPECT_EQ(QDir(mountPoint).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());

    // A folder picked that is still to be made is made at the Save.
    const QString picked = s_install->homeDir() + QStringLiteral("/new/videos");
    KvFileComboBox::setFileChooser([&](QWidget *, const KvFileComboBox::Request &) { return picked; });
    QTest::mouseClick(page->configfilevideoBox, Qt::LeftButton);
    KvFileComboBox::setFileChooser(nullptr);
    ASSERT_FALSE(QFileInfo::exists(picked));
    QTest::mouseClick(window.saveButton(), Qt::LeftButton);
    EXPECT_TRUE(QFileInfo(picked).isDir());
    EXPECT_EQ(onDisk(QStringLiteral("file/video")).toString(), picked);
    EXPECT_EQ(page->unwritableStoredFolders(), QStringList{pictures});
}

// A stored folder that is itself the mount point the system's table names
// for a removable disk, with nothing mounted on it (the disk unplugged), is
// away although the empty folder is there: Save says so rather than only
// "saved", and nothing is made or probed on the disk underneath. With the
// disk back (a folder bound on the point) Save says only "saved".
TEST_F(ConfigWindow, a_stored_folder_that_is_the_empty_mount_point_of_an_unplugged_disk_is_told_away)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    const QString point = s_install->root() + QStringLiteral("/mnt/kvusb");
    ASSERT_TRUE(QDir().mkpath(point));
    QString error;
    ASSERT_TRUE(kvtest::useFstab(s_install->root() + QStringLiteral("/fstab"), {point}, &error)) << error.toStdString();
    const QString videos = s_install->homeDir() + QStringLiteral("/videos");
    ASSERT_TRUE(QDir().mkpath(videos));
    writeSettings("[file]\nDiskFree=800\npicture=" + point.toUtf8() + "\nvideo=" + videos.toUtf8() + "\n");
    Widget_Config window;
    Widget_Config_File *page = showStorageTab(window);
    ASSERT_EQ(page->picturePath(), point);
    EXPECT_EQ(page->unwritableStoredFolders(), QStringList{point});
    QTest::mouseClick(window.saveButton(), Qt::LeftButton);
    EXPECT_EQ(message(), LoadStringFromID(kTextSaved) + QLatin1Char('\n')
                             + LoadStringFromID(4581).arg(kvwritefolder::shortPath(point)));
    EXPECT_EQ(onDisk(QStringLiteral("file/picture")).toString(), point);
    EXPECT_EQ(QDir(point).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());

    const QString disk = s_install->root() + QStringLiteral("/usb-disk");
    ASSERT_TRUE(QDir().mkpath(disk));
    ASSERT_TRUE(kvtest::bindOver(disk, point, &error)) << error.toStdString();
    EXPECT_EQ(page->unwritableStoredFolders(), QStringList());
    QTest::mouseClick(window.saveButton(), Qt::LeftButton);
    EXPECT_EQ(message(), LoadStringFromID(kTextSaved));
}

// A picture folder the operator picks while it is the mount point of a disk
// mounted by hand goes with that fact into the settings: once the disk is
// unmounted the empty folder left there is told away at the chooser and by
// Save, and nothing is made or probed on the disk underneath.
TEST_F(ConfigWindow, a_folder_picked_while_it_was_a_mount_point_is_away_once_its_disk_is_unmounted)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    const QString point = s_install->root() + QStringLiteral("/mnt/disk1");
    QString error;
    // Larger than the free-space limit (800 MB), which a tmpfs takes only as it fills.
    ASSERT_TRUE(kvtest::mountSmallDisk(point, qint64(2) << 30, &error)) << error.toStdString();
    const QString videos = s_install->homeDir() + QStringLiteral("/videos");
    ASSERT_TRUE(QDir().mkpath(videos));
    writeSettings("[file]\nDiskFree=800\nvideo=" + videos.toUtf8() + "\n");
    KvAppSettings::instance()->keepMountedFolders();
    Widget_Config window;
    Widget_Config_File *page = showStorageTab(window);
    KvFileComboBox::setFileChooser([&](QWidget *, const KvFileComboBox::Request &) { return point; });
    QTest::mouseClick(page->configfilepictureBox, Qt::LeftButton);
    KvFileComboBox::setFileChooser(nullptr);
    QTest::mouseClick(window.saveButton(), Qt::LeftButton);
    EXPECT_EQ(message(), LoadStringFromID(kTextSaved));
    EXPECT_EQ(onDisk(QStringLiteral("file/picture")).toString(), point);
    EXPECT_EQ(page->unwritableStoredFolders(), QStringList());

    QProcess umount;
    umount.start(QStringLiteral("umount"), {point});
    ASSERT_TRUE(umount.waitForFinished(kvtest::deadlineMs(10000)));
    ASSERT_EQ(umount.exitCode(), 0) << umount.readAllStandardError().constData();
    ASSERT_TRUE(QFileInfo(point).isDir());
    EXPECT_EQ(page->unwritableStoredFolders(), QStringList{point});
    QTest::mouseClick(window.saveButton(), Qt::LeftButton);
    EXPECT_EQ(message(), LoadStringFromID(kTextSaved) + QLatin1Char('\n')
                             + LoadStringFromID(4581).arg(kvwritefolder::shortPath(point)));
    EXPECT_EQ(QDir(point).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

TEST_F(ConfigWindow, switch_file_widget_brings_the_storage_tab_forward)
{
    Widget_Config window;
    window.SwitchFileWidget();
    EXPECT_EQ(window.tabWidget()->currentWidget(), window.filePage());
}

TEST_F(ConfigWindow, pictures_of_every_tab)
{
    Widget_Config window;
    for (int i = 0; i < window.tabWidget()->count(); ++i) {
        window.tabWidget()->setCurrentIndex(i);
        savePicture(&window, QStringLiteral("localconfig_tab_%1").arg(i));
        // The tallest tab leaves the information frame its minimum height; both
        // lines must still get the height their font needs (descenders were cut).
        for (const char *name : {"configlabel", "configlabel_2"}) {
            auto *label = window.findChild<QLabel *>(QLatin1String(name));
            ASSERT_TRUE(label) << name;
            EXPECT_GE(label->height(), label->fontMetrics().height()) << name << " on tab " << i;
        }
    }
}

// At the room a 1280 x 800 screen leaves a page (the main window less its
// frame, title bar and alarm bar) every alarm sound row keeps its height and
// its own test button; the groups scroll instead of squeezing the rows.
TEST_F(ConfigWindow, storage_tab_rows_keep_their_height_in_the_room_of_a_small_screen)
{
    kvInitThemeResources();
    QFile qss(QStringLiteral(":/qss/res/darkgreen/Lumivest_gray1.qss"));
    ASSERT_TRUE(qss.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(qss.readAll()));
    auto plain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    Widget_Config window;
    window.tabWidget()->setCurrentWidget(window.filePage());
    const QSize room(1278, 689);
    window.resize(room);
    window.show();
    QCoreApplication::processEvents();
    // The window fits the room rather than reaching past it.
    EXPECT_LE(window.minimumSizeHint().height(), room.height());
    EXPECT_EQ(window.size(), room);
    window.grab().save(kvtest::pictureDir() + QStringLiteral("/localconfig_storage_1280x800.png"));
    Widget_Config_File *page = window.filePage();
    QList<QRect> rows;
    for (int row = 0; row < Widget_Config_File::kSoundRows; ++row) {
        const Widget_Config_File::SoundRow &r = page->soundRow(row);
        if (r.chooser->isHidden())
            continue;
        SCOPED_TRACE(row);
        EXPECT_GE(r.chooser->height(), r.chooser->minimumSizeHint().height());
        EXPECT_EQ(r.test->size(), r.test->minimumSize());
        const QRect rect(r.chooser->mapTo(page, QPoint(0, 0)), r.chooser->size());
        for (const QRect &other : qAsConst(rows))
            EXPECT_FALSE(rect.intersects(other)) << "rows overlap";
        rows << rect;
        const QRect button(r.test->mapTo(page, QPoint(0, 0)), r.test->size());
        EXPECT_FALSE(button.intersects(rect));
    }
    EXPECT_GE(rows.size(), 20);
    for (int i = 0; i < window.tabWidget()->count(); ++i) {
        window.tabWidget()->setCurrentIndex(i);
        QCoreApplication::processEvents();
        window.grab().save(kvtest::pictureDir() + QStringLiteral("/localconfig_tab_%1_1280x800.png").arg(i));
    }
}

} // namespace

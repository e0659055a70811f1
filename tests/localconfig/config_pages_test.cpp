// The pages of the configuration window: the general page's lists, the
// storage page's record, folder and low-disk rules, the alarm-sound rows of
// each edition and their test playback, and the hot-key page's refusal of
// shared keys.
#include "ConfigWindowAids.h"

#include "HotkeyItemModel.h"
#include "KvComboBox.h"
#include "KvDevParamWrap.h"
#include "KvElidedPathEdit.h"
#include "KvXPComboBox.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "Widget_Config.h"
#include "widget_config_hotkey.h"

#include <QCoreApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

using Kind = Widget_Config_File::SoundKind;
using ConfigPages = ConfigWindowTest;

// Each case stores a value, builds the window so that its lists select from it, and saves without
// touching a control. A stored value a list holds comes back unchanged (95, 120, date format 3).
// One it does not hold comes back as the entry selected instead: CPU threshold 80 is saved as 85,
// side bar time 15 as 0. In the last case mask 1 offers only bit 0, so the current language 4 is
// saved as 1.
TEST_F(ConfigPages, general_page_list_cases_save_what_the_lists_hold)
{
    struct Case {
        const char *ini;
        const char *key;
        QVariant saved;
    } cases[] = {
        {"[gen]\ncpuThreshold=80\n", "gen/cpuThreshold", 85},
        {"[gen]\ncpuThreshold=95\n", "gen/cpuThreshold", 95},
        {"[gen]\nsidebarautohide=15\n", "gen/sidebarautohide", 0},
        {"[gen]\nsidebarautohide=120\n", "gen/sidebarautohide", 120},
        {"[function-customize]\nDateFormat=9\n", "function-customize/DateFormat", 0},
        {"[function-customize]\nDateFormat=3\n", "function-customize/DateFormat", 3},
        {"[gen]\nliveDefaultStream=0\n", "gen/liveDefaultStream", 1}, // not the Hestal edition
        {"[function-customize]\nLanguageMask=1\nLanguageCurrent=4\n", "function-customize/LanguageCurrent", 1u},
    };
    for (const Case &c : cases) {
        writeSettings(c.ini);
        Widget_Config window;
        window.SaveSet();
        // Both sides are compared as text, so the int and unsigned expectations match whatever
        // type the value has when read back from the file.
        EXPECT_EQ(onDisk(QLatin1String(c.key)).toString(), c.saved.toString()) << c.ini;
    }
}

TEST_F(ConfigPages, language_list_of_the_mask_with_codes)
{
    // Mask 1 has only bit 0 set, so the list holds one entry and language() returns 1, the entry's
    // bit value and not its position.
    writeSettings("[function-customize]\nLanguageMask=1\n");
    {
        Widget_Config_General page;
        ASSERT_EQ(page.languagecomboBox->count(), 1);
        EXPECT_EQ(page.languagecomboBox->itemText(0), LoadStringFromID(327));
        QString code;
        EXPECT_EQ(page.language(code), 1u);
        EXPECT_EQ(code, QStringLiteral("ENU"));
    }
    // Bits 0, 10, 13 and 21: 10 has a name but reports "ENU".
    writeSettings("[function-customize]\nLanguageMask=2106369\nLanguageCurrent=1024\nLanguageDefault=8192\n");
    // The mask is 1 + 1024 + 8192 + 2097152 = 2106369, which gives four entries in ascending bit
    // order. The stored current language 1024 is bit 10, the second of them.
    Widget_Config_General page;
    ASSERT_EQ(page.languagecomboBox->count(), 4);
    QString code;
    EXPECT_EQ(page.language(code), 1024u);
    EXPECT_EQ(code, QStringLiteral("ENU"));
    // The last position, 3, belongs to bit 21, and 1 << 21 is 0x200000. language() follows the
    // list's present selection, not the stored current language.
    page.languagecomboBox->setCurrentIndex(3);
    EXPECT_EQ(page.language(code), 0x200000u);
    EXPECT_EQ(code, QStringLiteral("POS"));
}

TEST_F(ConfigPages, default_selects_the_stored_default_language_among_the_offered_ones)
{
    // Offered: bits 0, 10, 13 and 21. Default takes the language stored as the
    // installation's default; one not offered, or none stored (default bit 0),
    // gives the first entry. Both pages follow the same rule.
    struct Case {
        const char *stored;
        int position;
    };
    // With entries for 1, 1024, 8192 and 2097152, a default of 8192 sits at position 2 and 2097152
    // at position 3. A default of 4 is bit 2, which the mask lacks, so position 0 is expected, as
    // it is with no default stored.
    for (const Case &c : {Case{"LanguageDefault=8192\n", 2}, Case{"LanguageDefault=2097152\n", 3},
                          Case{"LanguageDefault=4\n", 0}, Case{"", 0}}) {
        SCOPED_TRACE(c.stored);
        // The current language 1024 belongs to position 1, which no case expects, so a
        // setDefault() that left the selection alone would fail in all four cases.
        writeSettings(QByteArray("[function-customize]\nLanguageMask=2106369\nLanguageCurrent=1024\n") + c.stored);
        Widget_Config_General general;
        Widget_Config_File storage;
        general.setDefault();
        storage.setDefault();
        EXPECT_EQ(general.languagecomboBox->currentIndex(), c.position);
        EXPECT_EQ(storage.languagecomboBox->currentIndex(), c.position);
    }
}

// The name synchronisation takes names from the devices and sends the
// operator's renames to them: its box reads both ways, and fits its row.
TEST_F(ConfigPages, the_name_synchronisation_box_reads_both_ways_and_fits)
{
    Widget_Config_General page;
    // The page gets its preferred size and is shown, and the pending events run, so that the
    // layout has given the box its real width before it is measured below.
    page.resize(page.sizeHint());
    page.show();
    QCoreApplication::processEvents();
    const QString text = page.syncNameBox->text();
    EXPECT_EQ(text, LoadStringFromID(1165));
    EXPECT_TRUE(text.contains(QStringLiteral(" with devices"))) << text.toStdString();
    // A box narrower than its size hint would cut off its text.
    EXPECT_GE(page.syncNameBox->width(), page.syncNameBox->sizeHint().width());
}

// The edition flags and the login type are set before each page is built, and each page is checked
// as built. The pages are never shown, so the checks use isHidden(), which tells a row hidden on
// purpose; isVisible() would be false for every row here.
TEST_F(ConfigPages, general_rows_follow_edition_and_login)
{
    KvAppSettings *s = KvAppSettings::instance();
    {
        Widget_Config_General page;
        EXPECT_TRUE(page.m_pSideBar->isHidden());
        EXPECT_TRUE(page.m_pGpuRow->isHidden());
        EXPECT_TRUE(page.autoOpenSoundBox->isHidden());
        EXPECT_FALSE(page.autoLoginBox->isHidden());
        // Without the edition flags set below, neither stream button is selected.
        EXPECT_FALSE(page.m_pRadioMain->isChecked() || page.m_pRadioSub->isChecked());
    }
    s->isSolmek = true;
    s->isHestal = true;
    // Under these edition flags the stored stream 0 is kept and selects the main button. Without
    // them the same stored 0 is saved as 1, as the list cases above show.
    writeSettings("[gen]\nliveDefaultStream=0\n");
    {
        Widget_Config_General page;
        EXPECT_FALSE(page.m_pSideBar->isHidden());
        EXPECT_TRUE(page.m_pRadioMain->isChecked());
        EXPECT_EQ(page.liveDefaultStream(), 0);
    }
    // Only the login type changes before this third page; the edition flags stay set. The log time
    // list and both automatic login boxes are then hidden, while under login type 0 the first page
    // still showed autoLoginBox.
    Model_ServiceLocator::kv_nLoginType = 1;
    Widget_Config_General page;
    EXPECT_TRUE(page.logKTimecomboBox->isHidden());
    EXPECT_TRUE(page.autoLoginBox->isHidden());
    EXPECT_TRUE(page.autoLoginDevBox->isHidden());
}

// The alarm sound names on the storage page's light panels read dark
// under the client's style sheet, whose labels are light elsewhere.
TEST_F(ConfigPages, storage_page_sound_labels_read_on_their_light_panel)
{
    kvInitThemeResources();
    QFile qss(QStringLiteral(":/qss/res/darkgreen/Lumivest_gray1.qss"));
    ASSERT_TRUE(qss.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(qss.readAll()));
    {
        // The page lives in its own scope so that it is destroyed before the application's style
        // sheet is cleared at the end.
        Widget_Config_File page;
        page.resize(1280, 800);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, kvtest::deadlineMs(5000)));
        page.grab().save(kvtest::pictureDir() + QStringLiteral("/storage_page.png"));
        QLabel *label = page.soundRow(0).label;
        ASSERT_TRUE(label && label->isVisible());
        // Read from the page's own picture: the label shows its panel's background.
        const QImage img = page.grab(QRect(label->mapTo(&page, QPoint(0, 0)), label->size())).toImage();
        int dark = 0;
        int light = 0;
        // Each pixel is sorted by its grey value: below 90 counts as dark, above 190 as light.
        // Values between, such as the smoothed edges of letters, count as neither. The comparisons
        // add 0 or 1 to the counters.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const int g = qGray(img.pixel(x, y));
                dark += g < 90;
                light += g > 190;
            }
        // The background must fill more than half of the label, so this fails on a dark panel. The
        // dark count then needs only a few pixels, since the strokes of a short name cover little
        // of the area; light text on the light panel would leave it near zero.
        EXPECT_GT(light, img.width() * img.height() / 2) << "the panel is light";
        EXPECT_GT(dark, 10) << "the name is drawn dark";
    }
    qApp->setStyleSheet(QString());
}

// A sound file's path longer than its chooser shows its beginning and its
// file name with an ellipsis between, at the main window's smallest size;
// the chooser's value stays the whole path.
TEST_F(ConfigPages, storage_page_long_sound_paths_show_their_file_names)
{
    const QString longPath =
        QStringLiteral("/home/operator/installations/surveillance-client-2024-03/build/demo/app/Alarm.WAV");
    QByteArray ini("[sound]\n");
    // Six sounds get the long path, and the page reads them when it is built, so the settings are
    // written first. Four of these rows are checked on the screen below.
    for (const char *key : {"alarminput", "videoexception", "motiondetection", "offlineexception", "pidexception",
                            "lcdexception"})
        ini += QByteArray(key) + '=' + longPath.toUtf8() + '\n';
    writeSettings(ini);
    kvInitThemeResources();
    QFile qss(QStringLiteral(":/qss/res/darkgreen/Lumivest_gray1.qss"));
    ASSERT_TRUE(qss.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(qss.readAll()));
    {
        Widget_Config_File page;
        page.resize(1280, 800);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        page.grab().save(kvtest::pictureDir() + QStringLiteral("/storage_page_long_paths.png"));
        EXPECT_EQ(page.AlarmIput(), longPath);
        EXPECT_EQ(page.AlarmPid(), longPath);
        for (int row : {int(Kind::AlarmInput), int(Kind::Motion), int(Kind::Pid), int(Kind::Lcd)}) {
            SCOPED_TRACE(row);
            KvFileComboBox *chooser = page.soundRow(row).chooser;
            ASSERT_TRUE(chooser->isVisible());
            auto *field = dynamic_cast<KvElidedPathEdit *>(chooser->lineEdit());
            ASSERT_NE(field, nullptr);
            // text() must still give the whole path, because that is the value the page hands out;
            // only shownText() is shortened.
            EXPECT_EQ(field->text(), longPath);
            const QString shown = field->shownText();
            EXPECT_NE(shown, longPath) << "the chooser is narrower than the path";
            EXPECT_TRUE(shown.startsWith(QStringLiteral("/home"))) << shown.toStdString();
            EXPECT_TRUE(shown.endsWith(QStringLiteral("Alarm.WAV"))) << shown.toStdString();
            // The shortened text is measured in the field's own font and must fit its width, or
            // the file name at its end would be cut off after all.
            EXPECT_LE(field->fontMetrics().horizontalAdvance(shown), field->width());
        }
    }
    qApp->setStyleSheet(QString());
}

TEST_F(ConfigPages, storage_page_snapshot_format_is_written_at_build_under_an_account_login)
{
    // Under login type 0, building the page is enough to store the format 2, with no save. The
    // selection was made from the earlier 0, so CaptureType() and the file differ afterwards.
    // Under login type 1 the stored 1 stays as it is.
    writeSettings("[file]\nCaptureType=0\n");
    Widget_Config_File page;
    EXPECT_EQ(onDisk(QStringLiteral("file/CaptureType")).toInt(), 2);
    EXPECT_TRUE(page.CaptureTypeComboBox->isHidden());
    EXPECT_EQ(page.CaptureType(), 0); // the stored 0 was selected before the write
    Model_ServiceLocator::kv_nLoginType = 1;
    writeSettings("[file]\nCaptureType=1\n");
    Widget_Config_File device;
    EXPECT_EQ(onDisk(QStringLiteral("file/CaptureType")).toInt(), 1);
    EXPECT_TRUE(device.RecordStorageCombox->isHidden());
}

// The record types offered depend on the edition and the login, and the sizes depend on the type
// selected. With MP4 selected both "1G" and "2G" are offered; with AVI selected only "1G". A
// stored type that is not offered leaves RecordType() at 0 and the sizes at "1G".
TEST_F(ConfigPages, storage_page_record_type_and_size_cases)
{
    struct Case {
        const char *ini;
        bool mirad;
        int login;
        QStringList types;
        int type;
        QStringList sizes;
    } cases[] = {
        {"", false, 0, {"rf", "mp4"}, 2, {"1G", "2G"}},
        {"[file]\nRecordType=1\n", false, 0, {"rf", "mp4"}, 0, {"1G"}}, // AVI not offered: nothing selected
        {"[file]\nRecordType=1\n", true, 1, {"LF", "AVI", "mp4"}, 1, {"1G"}},
        {"", true, 0, {}, 0, {"1G", "2G"}}, // Mirad under an account login: no types
    };
    // Settings, edition flag and login type are all in place before the page is built; the lists
    // are then read without any further call on the page.
    for (const Case &c : cases) {
        writeSettings(c.ini);
        KvAppSettings::instance()->isMirad = c.mirad;
        Model_ServiceLocator::kv_nLoginType = c.login;
        Widget_Config_File page;
        QStringList types;
        for (int i = 0; i < page.RecordTypeCombox->count(); ++i)
            types << page.RecordTypeCombox->itemText(i);
        EXPECT_EQ(types, c.types) << c.ini;
        EXPECT_EQ(page.RecordType(), c.type) << c.ini;
        QStringList sizes;
        for (int i = 0; i < page.RecordSizeCombox->count(); ++i)
            sizes << page.RecordSizeCombox->itemText(i);
        EXPECT_EQ(sizes, c.sizes) << c.ini;
    }
    // Mirad, device login: MP4 to AVI leaves only "1G", selected.
    writeSettings("[file]\nRecordType=2\nMaxSize=1\n");
    KvAppSettings::instance()->isMirad = true;
    Model_ServiceLocator::kv_nLoginType = 1;
    Widget_Config_File page;
    // MaxSize=1 selects the second size, "2G". The change to AVI below removes that entry, so the
    // selection has to fall back to position 0.
    EXPECT_EQ(page.RecordSize(), 1);
    // The entry is looked up by its data, the record type value 1, so the step does not depend on
    // where AVI stands in the list.
    page.RecordTypeCombox->setCurrentIndex(page.RecordTypeCombox->findData(1));
    EXPECT_EQ(page.RecordSizeCombox->count(), 1);
    EXPECT_EQ(page.RecordSize(), 0);
}

// The lower limit is 500: "499" gets a tip and "500" gets none. "abc", which is not a number, gets
// a different tip.
TEST_F(ConfigPages, threshold_field_tips_and_switch)
{
    Widget_Config_File page;
    struct Case {
        const char *typed;
        int tip;
    // Values above the size of the folders' disk: the window test, on a disk of known size.
    } cases[] = {{"abc", 97}, {"499", 314}, {"500", 0}, {"2000", 0}};
    for (const Case &c : cases) {
        page.lineEdit->setText(QLatin1String(c.typed));
        // setText() does not emit textEdited, which Qt sends only for the user's own typing, so
        // the handler is called directly with the same text.
        page.dotextEditedResponse(QLatin1String(c.typed));
        // A tip number of 0 stands for an empty tool tip, so the valid values also prove that the
        // tip of the case before was removed.
        EXPECT_EQ(page.lineEdit->toolTip(), c.tip ? LoadStringFromID(c.tip) : QString()) << c.typed;
    }
    // 120 is below the limit. Switching the box off replaces it with 500 and locks the field;
    // switching it on again unlocks the field but does not bring 120 back.
    page.lineEdit->setText(QStringLiteral("120"));
    page.m_DiskFreecheckBox->setChecked(false);
    EXPECT_EQ(page.lineEdit->text(), QStringLiteral("500"));
    EXPECT_FALSE(page.lineEdit->isEnabled());
    page.m_DiskFreecheckBox->setChecked(true);
    EXPECT_TRUE(page.lineEdit->isEnabled());
    EXPECT_EQ(page.lineEdit->text(), QStringLiteral("500"));
}

TEST_F(ConfigPages, picking_a_folder_checks_the_low_disk_box)
{
    // The box must start unchecked, otherwise the check after the folder is picked would prove
    // nothing.
    writeSettings("[file]\nIsSetDiskFree=false\n");
    Widget_Config_File page;
    EXPECT_FALSE(page.m_DiskFreecheckBox->isChecked());
    const QString chosen = s_install->homeDir() + QStringLiteral("/elsewhere");
    // The chooser function answers with the path at once, so the click opens no dialog that would
    // wait for a user.
    KvFileComboBox::setFileChooser([&](QWidget *, const KvFileComboBox::Request &) { return chosen; });
    page.show();
    QTest::mouseClick(page.configfilevideoBox, Qt::LeftButton);
    // The function is static and holds a reference to the local path, so it is taken out before
    // the path goes out of scope.
    KvFileComboBox::setFileChooser(nullptr);
    EXPECT_EQ(page.videoPath(), chosen);
    EXPECT_TRUE(page.m_DiskFreecheckBox->isChecked());
    EXPECT_EQ(page.configfilevideoBox->toolTip(), chosen);
}

TEST_F(ConfigPages, storage_default_shows_base_defaults_without_writing)
{
    // The stored values differ from the defaults expected below: 800 against 3000, low-disk alarm
    // off against on, type 0 against 2, and 7 days against 365. Each of those checks therefore
    // fails if setDefault() leaves its control alone.
    writeSettings("[file]\nDiskFree=800\nIsSetDiskFree=false\nRecordType=0\nVideoStorageTime=7\nMaxSize=1\n");
    Widget_Config_File page;
    // The bytes are taken after the page is built, because building it can itself write the
    // snapshot format. Only a write by setDefault() would then show as a difference.
    const QByteArray before = settingsBytes();
    page.setDefault();
    EXPECT_EQ(page.lineEdit->text(), QStringLiteral("3000"));
    EXPECT_TRUE(page.isSetDiskFreeAlarm());
    EXPECT_EQ(page.RecordType(), 2);
    EXPECT_EQ(page.RecordSizeCombox->currentText(), QStringLiteral("1G"));
    EXPECT_EQ(page.RecordStorage(), 365);
    EXPECT_EQ(page.videoPath(), KvAppSettings::instance()->getdefaultRecordPath());
    EXPECT_EQ(settingsBytes(), before);
}

// Row visibility of the alarm sounds by edition and device.
struct DeviceAbilities : KvDevParamWrap {
    // Filling in the model name and the device type is enough for the page to choose its rows, so
    // no connected device is needed.
    DeviceAbilities(const QString &model, int type)
    {
        m_DeviceNameType = model;
        m_nDevType = type;
    }
};

// Rows are collected in ascending index order, so the lists compared with the result must name the
// kinds in the order of their row numbers.
QList<int> shownRows(const Widget_Config_File &page)
{
    QList<int> rows;
    for (int r = 0; r < Widget_Config_File::kSoundRows; ++r)
        if (page.isSoundRowShown(r))
            rows << r;
    return rows;
}

TEST_F(ConfigPages, sound_rows_per_edition)
{
    KvAppSettings *s = KvAppSettings::instance();
    {
        Widget_Config_File page;
        // There are 26 rows in all, and without an edition flag the two named below are the only
        // ones hidden.
        EXPECT_EQ(shownRows(page).size(), 24); // person and sensor hidden
        EXPECT_FALSE(page.isSoundRowShown(Kind::Person));
        EXPECT_FALSE(page.isSoundRowShown(Kind::Sensor));
    }
    s->isTolva = true;
    {
        Widget_Config_File page;
        EXPECT_EQ(shownRows(page), (QList<int>{Kind::Motion, Kind::Person, Kind::Pir, Kind::Offline, Kind::Pid,
                                               Kind::Lcd, Kind::Sod, Kind::Pd, Kind::Fd, Kind::Cc, Kind::Pvd,
                                               Kind::Sensor}));
    }
    // The flag of the last edition is cleared before the next is set, so that each page sees a
    // single edition.
    s->isTolva = false;
    s->isDenvar = true;
    {
        Widget_Config_File page;
        EXPECT_EQ(shownRows(page),
                  (QList<int>{Kind::AlarmInput, Kind::VideoException, Kind::Motion, Kind::Offline, Kind::Pvd, Kind::Ad,
                              Kind::FireDetect, Kind::Measure, Kind::Vt, Kind::Intrusion, Kind::RegionEntrance,
                              Kind::RegionExiting}));
    }
    s->isDenvar = false;
    s->isMirad = true;
    Model_ServiceLocator::kv_nLoginType = 1;
    constexpr int kCamera = 4;
    DeviceAbilities camera(Widget_Config_File::miradPersonOnlyModels().first(), kCamera);
    // The source is set before the page is built, because under this edition and login the device
    // decides which rows appear.
    Widget_Config_File::setLoginDeviceSource([&] { return &camera; });
    {
        Widget_Config_File page;
        EXPECT_EQ(shownRows(page), (QList<int>{Kind::Motion, Kind::Person, Kind::Offline}));
        EXPECT_TRUE(page.groupBox_2->isHidden());
        // The same edition and login without this device offers three types, "LF", "AVI" and
        // "mp4", in the record type cases above.
        EXPECT_EQ(page.RecordTypeCombox->count(), 2); // reduced list, no AVI
        savePicture(&page, QStringLiteral("localconfig_storage_mirad_person_camera"));
    }
    DeviceAbilities recorder(Widget_Config_File::miradAlarmInputModel(), 1);
    // Edition and login stay as they were; only the device is exchanged. That alone turns the
    // three rows into five.
    Widget_Config_File::setLoginDeviceSource([&] { return &recorder; });
    Widget_Config_File page;
    EXPECT_EQ(shownRows(page), (QList<int>{Kind::AlarmInput, Kind::VideoException, Kind::Motion, Kind::Pir,
                                           Kind::Offline}));
}

TEST_F(ConfigPages, sounds_fall_back_to_the_default_and_save_all_26_keys)
{
    // Three states are covered: a key stored empty, a key with a path, and the other 24 keys
    // missing. The empty and the missing ones both give the default sound.
    writeSettings("[sound]\nmotiondetection=\nintrusion=/srv/sounds/door.wav\n");
    Widget_Config window;
    const QString fallback = KvAppSettings::instance()->sound_motiondetection.defaultValue();
    EXPECT_EQ(window.filePage()->soundPath(Kind::Motion), fallback);
    EXPECT_EQ(window.filePage()->soundPath(Kind::Intrusion), QStringLiteral("/srv/sounds/door.wav"));
    window.SaveSet();
    for (int row = 0; row < Widget_Config_File::kSoundRows; ++row) {
        // One fallback path is expected for every row but the intrusion row, so the test also
        // requires those 25 sounds to share the same default.
        const QString expected = row == Kind::Intrusion ? QStringLiteral("/srv/sounds/door.wav") : fallback;
        EXPECT_EQ(onDisk(Widget_Config_File::soundKey(row)).toString(), expected) << row;
    }
    // No row stands for this key, and the save must not create it.
    EXPECT_FALSE(onDisk(QStringLiteral("sound/deviceexception")).isValid());
}

TEST_F(ConfigPages, each_sound_row_has_its_label_getter_and_key)
{
    Widget_Config window;
    Widget_Config_File *page = window.filePage();
    // A row's place in this table is its index on the page, so the entries must stay in the page's
    // order. The size check below keeps the loops, which index the table up to kSoundRows, from
    // reading past its end.
    struct Row {
        int textId;
        QString (Widget_Config_File::*getter)() const;
        const char *key;
    } rows[] = {
        {821, &Widget_Config_File::AlarmIput, "sound/alarminput"},
        {822, &Widget_Config_File::AlarmVideo, "sound/videoexception"},
        {823, &Widget_Config_File::AlarmMotion, "sound/motiondetection"},
        {1314, &Widget_Config_File::AlarmPerson, "sound/persondetection"},
        {187, &Widget_Config_File::AlarmPir, "sound/pirexception"},
        {1720, &Widget_Config_File::AlarmOffLine, "sound/offlineexception"},
        {183, &Widget_Config_File::AlarmPid, "sound/pidexception"},
        {119, &Widget_Config_File::AlarmLcd, "sound/lcdexception"},
        {247, &Widget_Config_File::AlarmSod, "sound/sodexception"},
        {176, &Widget_Config_File::AlarmPd, "sound/pdexception"},
        {83, &Widget_Config_File::AlarmFd, "sound/fdexception"},
        {33, &Widget_Config_File::AlarmCc, "sound/ccexception"},
        {254, &Widget_Config_File::AlarmSD, "sound/sdexception"},
        {2022, &Widget_Config_File::AlarmCD, "sound/cdexception"},
        {2023, &Widget_Config_File::AlarmQD, "sound/qdexception"},
        {2024, &Widget_Config_File::AlarmLPD, "sound/lpdexception"},
        {2025, &Widget_Config_File::AlarmRSD, "sound/rsdexception"},
        {2026, &Widget_Config_File::AlarmPVD, "sound/pvdexception"},
        {2027, &Widget_Config_File::AlarmAD, "sound/adexception"},
        {230, &Widget_Config_File::AlarmSensor, "sound/sensorexception"},
        {2675, &Widget_Config_File::AlarmFireDetect, "sound/firedetectexception"},
        {2678, &Widget_Config_File::AlarmMeasure, "sound/measureexception"},
        {2654, &Widget_Config_File::AlarmVT, "sound/vtrexception"},
        {2630, &Widget_Config_File::AlarmIntrusion, "sound/intrusion"},
        {2631, &Widget_Config_File::AlarmEntrance, "sound/regionentrance"},
        {2632, &Widget_Config_File::AlarmExiting, "sound/regionexiting"},
    };
    ASSERT_EQ(int(std::size(rows)), Widget_Config_File::kSoundRows);
    for (int r = 0; r < Widget_Config_File::kSoundRows; ++r) {
        // Every row gets a path of its own, made from its index. A getter, key or test button tied
        // to the wrong row then returns another row's number and fails.
        const QString file = QStringLiteral("/srv/sounds/%1.wav").arg(r);
        page->soundRow(r).chooser->insertItem(0, file);
        page->soundRow(r).chooser->setCurrentIndex(0);
        EXPECT_EQ(page->soundRow(r).label->text(), LoadStringFromID(rows[r].textId)) << rows[r].key;
        const auto getter = rows[r].getter;
        EXPECT_EQ((page->*getter)(), file) << rows[r].key;
    }
    // The save runs once, after all rows are set, so a row that wrote to another row's key would
    // be found in the loop below.
    window.SaveSet();
    for (int r = 0; r < Widget_Config_File::kSoundRows; ++r) {
        EXPECT_EQ(onDisk(QLatin1String(rows[r].key)).toString(), QStringLiteral("/srv/sounds/%1.wav").arg(r))
            << rows[r].key;
        // The list is emptied before each click, so the comparison also fails if one click plays
        // two sounds.
        m_played.clear();
        page->soundRow(r).test->click();
        EXPECT_EQ(m_played, QStringList{QStringLiteral("/srv/sounds/%1.wav").arg(r)}) << rows[r].key;
    }
}

// Playing the chooser's first (newest) entry while the Save writes the
// current one would let the operator try one file and store another.
TEST_F(ConfigPages, test_button_plays_the_entry_that_save_writes)
{
    Widget_Config window;
    Widget_Config_File *page = window.filePage();
    KvFileComboBox *chooser = page->soundRow(Kind::Motion).chooser;
    chooser->insertItem(0, QStringLiteral("/srv/sounds/newer.wav"));
    chooser->setCurrentIndex(1); // the current entry is not the first
    const QString current = chooser->currentText();
    QTest::mouseClick(page->soundRow(Kind::Motion).test, Qt::LeftButton);
    // The size is asserted first because first() must not be called on an empty list.
    ASSERT_EQ(m_played.size(), 1);
    EXPECT_EQ(m_played.first(), current);
    window.SaveSet();
    EXPECT_EQ(onDisk(QStringLiteral("sound/motiondetection")).toString(), current);
}

// The refusal names each shared key once, with a space after it, in the order of the key indices
// and not of the rows. In the last case rows 5 and 6 share key 14 and rows 7 and 8 share key 1,
// yet F2 (1) comes before Ctrl+C (14).
TEST_F(ConfigPages, shared_hot_keys_are_named_in_index_order_and_nothing_is_written)
{
    struct Case {
        QList<QPair<int, int>> binds; // row, key index
        const char *names;
    } cases[] = {
        {{{0, 12}, {1, 12}}, "Ctrl+A "},
        {{{0, 1}, {1, 1}, {2, 1}, {3, 14}, {4, 14}}, "F2 Ctrl+C "},
        {{{5, 14}, {6, 14}, {7, 1}, {8, 1}}, "F2 Ctrl+C "},
    };
    for (const auto &c : cases) {
        writeSettings(QByteArray());
        clearMessage();
        widget_config_hotkey page;
        for (const auto &b : c.binds)
            page.model()->ModifyHotRes(b.first, b.second);
        // The bytes are taken after the edits and before the save, so any write by the refused
        // save would show.
        const QByteArray before = settingsBytes();
        EXPECT_FALSE(page.SaveCurHotConfig());
        EXPECT_EQ(message(), QLatin1String(c.names) + LoadStringFromID(1403));
        EXPECT_EQ(settingsBytes(), before);
        // The edits stay for the operator to correct.
        EXPECT_EQ(page.model()->keyIndices().value(c.binds.first().first), c.binds.first().second);
    }
}

TEST_F(ConfigPages, hot_keys_save_by_login_kind_and_default_restores)
{
    {
        widget_config_hotkey page;
        // Row 0 is the hot key stored as RecordType. Only this row is edited, but the save also
        // writes untouched rows, as the LocalRecord value shows.
        page.model()->ModifyHotRes(0, 5);
        ASSERT_TRUE(page.SaveCurHotConfig());
        EXPECT_EQ(onDisk(QStringLiteral("hotkey/RecordType")).toInt(), 5);
        EXPECT_EQ(onDisk(QStringLiteral("hotkey/LocalRecord")).toInt(), 22);
        // setDefault() changes the page's keys only; it takes the second save to bring RecordType
        // from 5 back to 12 in the file.
        page.setDefault();
        ASSERT_TRUE(page.SaveCurHotConfig());
        EXPECT_EQ(onDisk(QStringLiteral("hotkey/RecordType")).toInt(), 12);
        savePicture(&page, QStringLiteral("localconfig_hotkeys"));
    }
    // The file is emptied first, or the keys saved by the first page would still be in the group
    // and spoil the key list checked at the end.
    writeSettings(QByteArray());
    Model_ServiceLocator::kv_nLoginType = 1;
    widget_config_hotkey page;
    ASSERT_EQ(page.model()->rowCount(), 4);
    ASSERT_TRUE(page.SaveCurHotConfig());
    // The settings are written out before a separate QSettings object reads the file, so that it
    // sees the saved keys.
    KvAppSettingItemBase::writeSettings();
    QSettings file(settingsPath(), QSettings::IniFormat);
    file.beginGroup(QStringLiteral("hotkey"));
    // Under this login the page has four rows, and the save must write exactly their four keys;
    // LocalRecord, saved above under the other login, must be absent.
    EXPECT_EQ(file.childKeys(), (QStringList{"AlarmSound", "LockScreen", "OpenEvent", "RecordType"}));
}

} // namespace

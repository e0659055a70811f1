// The download-by-cut dialog: the estimate of each checked entry (its span
// narrowed to what is recorded), the two time edits kept in order, the
// delayed recalculation after edits, the checks of "download" with their
// messages, and the target paths it builds: two cuts of one name both kept,
// and the playback folder given back once the names are built.
#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "KvFileDialog.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "Widget_Playback_DownloadRecord_Cut.h"
#include "kvCutBackupRecordWidget.h"
#include "kvPlaybackBackup.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QDateTimeEdit>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace {

using kvplaybackbackup::fromDateTime;
using kvplaybackbackup::toDateTime;

// The date is the same for each call, so spans built from these times compare and subtract within
// one day. Text that does not fit the format gives an invalid time.
QDateTime day(const char *hms)
{
    return QDateTime(QDate(2024, 3, 5), QTime::fromString(QString::fromLatin1(hms), QStringLiteral("hh:mm:ss")));
}

// The estimates share a file's bytes out over its length, so most tests pick sizes that make whole
// MiB per second: 600 MiB from 10:00:00 to 10:10:00 is 1 MiB for each of its 600 seconds.
KvBackupRecordFile record(const char *from, const char *to, quint64 bytes)
{
    KvBackupRecordFile f;
    f.begin = fromDateTime(day(from));
    f.end = fromDateTime(day(to));
    f.size = bytes;
    return f;
}

// The span given here is the wanted one and may reach past the recordings in files; the dialog
// narrows it later, in InitDownloadWnd.
KvDownload_Cut cut(int window, const char *from, const char *to, QList<KvBackupRecordFile> files, int stream = 0)
{
    KvDownload_Cut c;
    c.window = window;
    c.begin = fromDateTime(day(from));
    c.end = fromDateTime(day(to));
    c.files = std::move(files);
    c.streamType = stream;
    return c;
}

// Entries hold bytes while the dialog's totals are in MiB. The 64-bit type matters: 3600 * kMiB is
// 3774873600, more than a 32-bit int can hold.
constexpr quint64 kMiB = 1048576;

class DownloadCut : public ::testing::Test {
protected:
    // The texts are loaded before a dialog is built, since the tests compare what it shows with
    // LoadStringFromID. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        kvInitThemeResources();
        ASSERT_TRUE(folder.isValid());
        setRecordType(2);
        // The message pop-up outlives a single test, so an earlier test's text could otherwise
        // pass for this one's.
        clearShown();
    }
    void TearDown() override
    {
        // The runner set by a test captures that test's locals by reference. They are gone by now,
        // so the runner must not stay for a later test to call.
        KvFileDialog::setDialogRunner(nullptr);
        KvAppSettingItemBase::settings()->remove(QStringLiteral("file/RecordType"));
    }

    static void setRecordType(int type)
    {
        KvAppSettingItemBase::settings()->setValue(QStringLiteral("file/RecordType"), type);
    }

    // The dialog takes its format from the record type setting while it is built, so a test that
    // wants another type sets it before calling this. The defaults are null times, not midnight,
    // which means the caller gives no limits.
    std::unique_ptr<Widget_Playback_DownloadRecord_Cut> make(QTime startLimit = QTime(), QTime endLimit = QTime())
    {
        auto d = std::make_unique<Widget_Playback_DownloadRecord_Cut>(startLimit, endLimit);
        d->setDownloadPath(folder.path());
        return d;
    }

    // The pop-up exists from the first message on.
    static QString shown() { return Msg()->popup() ? Msg()->popup()->textLabel()->text() : QString(); }
    static void clearShown()
    {
        if (Msg()->popup())
            Msg()->popup()->textLabel()->clear();
    }

    // Each test gets its own fixture and so its own folder, which is deleted with its contents
    // when the fixture goes.
    QTemporaryDir folder;
};

TEST_F(DownloadCut, estimate_narrows_each_entry_and_fills_the_edits_from_the_last)
{
    auto d = make();
    // The wanted 10:05 to 10:20 meets the recording only until 10:10. That is 300 of its 600
    // seconds, so 300 of its 600 MiB.
    KvDownload_Cut a = cut(0, "10:05:00", "10:20:00", {record("10:00:00", "10:10:00", 600 * kMiB)});
    // Here the overlap is 09:00 to 09:10, 600 of the recording's 4200 seconds: 70 MiB * 600 / 4200
    // = 10 MiB.
    KvDownload_Cut b = cut(2, "09:00:00", "09:30:00", {record("08:00:00", "09:10:00", 70 * kMiB)});
    d->SetCutInfo(a, 0);
    d->SetCutInfo(b, 1);
    // The call returns the total in MiB and also writes the narrowed spans and the byte sizes back
    // into the stored cuts, which the next lines read.
    EXPECT_DOUBLE_EQ(d->InitDownloadWnd(true), 300.0 + 10.0);
    EXPECT_EQ(toDateTime(d->cuts()[0].begin), day("10:05:00"));
    EXPECT_EQ(toDateTime(d->cuts()[0].end), day("10:10:00"));
    EXPECT_EQ(d->cuts()[0].size, 300 * kMiB);
    EXPECT_EQ(toDateTime(d->cuts()[1].end), day("09:10:00"));
    // Entry 1 was set last, so the edits show its narrowed span and not that of entry 0.
    EXPECT_EQ(d->startEdit()->time(), QTime(9, 0, 0));
    EXPECT_EQ(d->endEdit()->time(), QTime(9, 10, 0));
    EXPECT_EQ(d->selectSizeLabel()->text(), QStringLiteral("310.00M"));
    // The title counts windows from one and follows the cut's window, not the entry's index: entry
    // 1 holds window 2 and reads 3.
    EXPECT_EQ(d->entryBox(1)->title(), QStringLiteral("Windows 3"));

    // An unchecked entry drops out of the total. Entry 1 has already been narrowed, and estimating
    // it again still gives 10 MiB.
    d->entryBox(0)->setChecked(false);
    EXPECT_DOUBLE_EQ(d->InitDownloadWnd(true), 10.0);
    d->show();
    d->grab().save(kvtest::pictureDir() + QStringLiteral("/playback_download_cut.png"));
}

TEST_F(DownloadCut, edits_stay_in_order_within_their_bounds)
{
    auto d = make(QTime(9, 0, 0), QTime(18, 0, 0));
    KvDownload_Cut a = cut(0, "10:00:00", "11:00:00", {record("10:00:00", "11:00:00", kMiB)});
    d->SetCutInfo(a, 0);
    d->InitDownloadWnd(true);
    // Each range joins a fixed limit with the other edit's present value: the start may go from
    // the lower limit up to the end, the end from the start up to the upper limit.
    EXPECT_EQ(d->startRangeLabel()->text(), QStringLiteral("09:00:00~11:00:00"));
    EXPECT_EQ(d->endRangeLabel()->text(), QStringLiteral("10:00:00~18:00:00"));

    // The rows run on one dialog, so each starts from what the row before left. A time outside the
    // limits goes to the limit: 08:00:00 becomes 09:00:00. A time past the other edit stops one
    // second from it: start 12:00:00 against end 11:00:00 becomes 10:59:59, and end 10:00:00
    // against that start becomes 11:00:00.
    struct Row {
        bool start;
        QTime typed;
        QTime start_after;
        QTime end_after;
    } rows[] = {
        {true, {8, 0, 0}, {9, 0, 0}, {11, 0, 0}},
        {true, {12, 0, 0}, {10, 59, 59}, {11, 0, 0}},
        {false, {19, 0, 0}, {10, 59, 59}, {18, 0, 0}},
        {false, {10, 0, 0}, {10, 59, 59}, {11, 0, 0}},
    };
    for (const Row &r : rows) {
        QTimeEdit *edit = r.start ? d->startEdit() : d->endEdit();
        // The correction happens inside setTime, through the edit's change signal, so both edits
        // can be read at once without running the event loop.
        edit->setTime(r.typed);
        EXPECT_EQ(d->startEdit()->time(), r.start_after) << r.typed.toString().toStdString();
        EXPECT_EQ(d->endEdit()->time(), r.end_after) << r.typed.toString().toStdString();
    }
}

TEST_F(DownloadCut, start_before_a_midnight_end_does_not_wrap_to_the_day_end)
{
    auto d = make();
    // QTime wraps around midnight: one second before 00:00:00 is 23:59:59. The rule that puts the
    // start one second before the end therefore cannot be used when the end is midnight; the start
    // stays at 00:00:00 and the end moves to 00:00:01 instead.
    KvDownload_Cut a = cut(0, "00:00:00", "00:00:00", {record("00:00:00", "00:10:00", kMiB)});
    d->SetCutInfo(a, 0);
    d->InitDownloadWnd(true);
    d->startEdit()->setTime(QTime(0, 0, 5));
    EXPECT_EQ(d->startEdit()->time(), QTime(0, 0, 0));
    EXPECT_EQ(d->endEdit()->time(), QTime(0, 0, 1));
}

TEST_F(DownloadCut, several_edits_cause_one_delayed_recalculation)
{
    auto d = make();
    KvDownload_Cut a = cut(0, "10:00:00", "11:00:00", {record("10:00:00", "11:00:00", 3600 * kMiB)});
    d->SetCutInfo(a, 0);
    d->InitDownloadWnd(true);
    d->startEdit()->setTime(QTime(10, 30, 0));
    EXPECT_TRUE(d->recalcPending());
    d->endEdit()->setTime(QTime(10, 40, 0));
    // The old total, one MiB for each second of the full hour, stands until the delay has run out.
    EXPECT_DOUBLE_EQ(d->selectSize(), 3600.0); // not yet
    // The wait runs the event loop, which the delayed recalculation needs, and returns as soon as
    // nothing is pending; the deadline is only its upper bound.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d->recalcPending(); }, kvtest::deadlineMs(20000)));
    // Both edits are in this one result: 10:30 to 10:40 is 600 seconds at 1 MiB each.
    EXPECT_DOUBLE_EQ(d->selectSize(), 600.0);
    EXPECT_EQ(toDateTime(d->cuts()[0].begin), day("10:30:00"));
}

TEST_F(DownloadCut, download_checks_in_order)
{
    // Each row breaks one condition and keeps the other two, so the message names the check that
    // refused.
    struct Row {
        const char *name;
        bool checked;
        bool folderExists;
        bool recorded;
        int message;
    } rows[] = {
        {"no_checked_entry", false, true, true, 1070},
        {"folder_missing", true, false, true, 1058},
        {"nothing_recorded", true, true, false, 623},
    };
    for (const Row &r : rows) {
        auto d = make();
        // The second recording starts an hour after the cut ends, so there is no overlap and
        // nothing is left to download.
        KvDownload_Cut a = r.recorded ? cut(0, "10:00:00", "11:00:00", {record("10:00:00", "11:00:00", kMiB)})
                                      : cut(0, "10:00:00", "11:00:00", {record("12:00:00", "13:00:00", kMiB)});
        d->SetCutInfo(a, 0);
        d->InitDownloadWnd(true);
        d->entryBox(0)->setChecked(r.checked);
        // The subfolder is never created inside the fresh temporary folder, so the path is sure
        // not to exist.
        if (!r.folderExists)
            d->setDownloadPath(folder.path() + QStringLiteral("/missing"));
        QSignalSpy done(d.get(), SIGNAL(doneRequest(ResultType, QObject *)));
        // Cleared for each row, so the text read below comes from this row's call.
        clearShown();
        d->downloadFile();
        EXPECT_EQ(done.count(), 0) << r.name;
        EXPECT_EQ(shown(), LoadStringFromID(r.message)) << r.name;
        EXPECT_TRUE(d->m_mapDownloadFile.isEmpty()) << r.name;
    }
}

TEST_F(DownloadCut, two_cuts_of_one_name_both_download_and_the_folder_is_given_back)
{
    auto d = make();
    // Same channel (none), same begin, same stream: one name for both.
    KvDownload_Cut a = cut(0, "10:00:00", "10:30:00", {record("10:00:00", "11:00:00", 60 * kMiB)});
    KvDownload_Cut b = cut(1, "10:00:00", "10:30:00", {record("10:00:00", "11:00:00", 60 * kMiB)});
    d->SetCutInfo(a, 0);
    d->SetCutInfo(b, 1);
    d->InitDownloadWnd(true);
    // The signature is matched as text at run time, so it has to follow the signal's declaration;
    // the compiler does not check it.
    QSignalSpy done(d.get(), SIGNAL(doneRequest(ResultType, QObject *)));
    d->downloadFile();
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultAccepted);
    // The map is keyed by target path. Had both cuts kept the same name, the second would have
    // replaced the first and left one entry.
    ASSERT_EQ(d->m_mapDownloadFile.size(), 2);
    QList<int> windows;
    for (auto it = d->m_mapDownloadFile.cbegin(); it != d->m_mapDownloadFile.cend(); ++it) {
        EXPECT_TRUE(it.key().startsWith(folder.path())) << it.key().toStdString();
        EXPECT_TRUE(it.key().endsWith(QStringLiteral(".mp4"))) << it.key().toStdString();
        // Half of the recorded hour is cut, so half of its 60 MiB is expected.
        EXPECT_EQ(it->size, 30 * kMiB);
        windows << it->window;
    }
    // The map is ordered by path and not by entry, so the windows are sorted before they are
    // compared.
    std::sort(windows.begin(), windows.end());
    EXPECT_EQ(windows, QList<int>({0, 1}));
    EXPECT_FALSE(d->isNeedEncry());
    EXPECT_TRUE(Model_ServiceLocator::getPlaybackVideoPath().isNull());
}

TEST_F(DownloadCut, record_type_setting_picks_the_format)
{
    // Of these settings only 2 gives plain mp4. Setting 1 checks neither button, and its download
    // is still encrypted, as with 0 and 3.
    struct Row {
        int setting;
        bool privateChecked;
        bool mp4Checked;
        bool encrypt;
    } rows[] = {{0, true, false, true}, {2, false, true, false}, {3, true, false, true}, {1, false, false, true}};
    for (const Row &r : rows) {
        setRecordType(r.setting);
        auto d = make();
        EXPECT_EQ(d->privateRadio()->isChecked(), r.privateChecked) << r.setting;
        EXPECT_EQ(d->mp4Radio()->isChecked(), r.mp4Checked) << r.setting;
        KvDownload_Cut a = cut(0, "10:00:00", "10:30:00", {record("10:00:00", "11:00:00", kMiB)});
        d->SetCutInfo(a, 0);
        d->InitDownloadWnd(true);
        d->downloadFile();
        EXPECT_EQ(d->isNeedEncry(), r.encrypt) << r.setting;
    }
}

// The edition without the private format hides its choice; the check the
// setting gave it stays, and the download still takes that format.
TEST_F(DownloadCut, the_edition_without_the_private_format_hides_its_choice)
{
    KvAppSettings *s = KvAppSettings::instance();
    // The run with false comes first and shows that the button is there without the edition's
    // switch.
    for (bool edition : {false, true}) {
        s->hidePrivateFormatEdition = edition;
        setRecordType(0);
        auto d = make();
        // isHidden tells whether the widget itself was hidden. isVisible would be false in both
        // runs, because the dialog is not shown.
        EXPECT_EQ(d->privateRadio()->isHidden(), edition);
        EXPECT_FALSE(d->mp4Radio()->isHidden());
        EXPECT_TRUE(d->privateRadio()->isChecked()) << edition;
        KvDownload_Cut a = cut(0, "10:00:00", "10:30:00", {record("10:00:00", "11:00:00", kMiB)});
        d->SetCutInfo(a, 0);
        d->InitDownloadWnd(true);
        d->downloadFile();
        EXPECT_TRUE(d->isNeedEncry()) << edition;
    }
    // The settings object is shared by the whole program, so the switch must be put back for the
    // tests that follow.
    s->hidePrivateFormatEdition = false;
}

TEST_F(DownloadCut, only_the_folder_button_changes_the_folder)
{
    auto d = make();
    QTemporaryDir other;
    // The runner takes the place of the modal dialog: it picks the folder and reports acceptance,
    // so the test does not wait for a user.
    KvFileDialog::setDialogRunner([&](KvMacFileDialog *dlg) {
        dlg->selectFile(other.path());
        return int(QDialog::Accepted);
    });
    // The field only displays the folder; the dialog keeps the path apart from it, so new text in
    // the field does not change downloadPath.
    d->findChild<QLineEdit *>(QStringLiteral("m_pLineEditDownload"))->setText(QStringLiteral("/nowhere"));
    EXPECT_EQ(d->downloadPath(), folder.path());
    d->selectCustomDirectory();
    EXPECT_EQ(d->downloadPath(), other.path());
    EXPECT_GT(d->diskFreeSize(), 0u);
}

} // namespace

namespace {

// The backup page's clip dialog: its date-time edits stay within the search
// bounds and in order, and each channel's span narrows to its recording.
TEST_F(DownloadCut, backup_clip_dialog_orders_its_edits_and_narrows_each_channel)
{
    _KvDownloadInfo row;
    _FileDownLoad_info_t file;
    file.begin = day("10:00:00");
    file.end = day("10:10:00");
    // This dialog's expected size is in bytes: 600000000 over 600 seconds is 1000000 a second, and
    // 10:05 to 10:10 keeps 300 seconds of it.
    file.size = 600000000u;
    row.files << file;
    // The first two times bound the search, the next two are the span chosen at first. The channel
    // is already narrowed without a further call from the test.
    kvCutBackupRecordWidget d(day("08:00:00"), day("18:00:00"), day("10:05:00"), day("10:20:00"), {row});
    d.show();
    d.grab().save(kvtest::pictureDir() + QStringLiteral("/playback_backup_clip.png"));
    ASSERT_EQ(d.channels().size(), 1);
    EXPECT_EQ(d.channels()[0].size, 300000000u);
    EXPECT_EQ(d.channels()[0].begin, day("10:05:00"));
    EXPECT_EQ(d.channels()[0].end, day("10:10:00"));

    // As in the cut dialog, the rows build on each other. The last end, 09:00:00, lies before the
    // start 10:19:59 and so becomes one second after it, 10:20:00.
    struct Row {
        bool start;
        const char *typed;
        const char *start_after;
        const char *end_after;
    } rows[] = {
        {true, "07:00:00", "08:00:00", "10:20:00"},
        {true, "11:00:00", "10:19:59", "10:20:00"},
        {false, "19:00:00", "10:19:59", "18:00:00"},
        {false, "09:00:00", "10:19:59", "10:20:00"},
    };
    for (const Row &r : rows) {
        (r.start ? d.startEdit() : d.endEdit())->setDateTime(day(r.typed));
        EXPECT_EQ(d.startEdit()->dateTime(), day(r.start_after)) << r.typed;
        EXPECT_EQ(d.endEdit()->dateTime(), day(r.end_after)) << r.typed;
    }
}

} // namespace

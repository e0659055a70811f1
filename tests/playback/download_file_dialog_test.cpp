// The download-by-file dialog: the header box checks all or none with the
// total shown, single ticks make it partial, "download" checks in order and
// builds one target per ticked file (two of one name both kept, the later
// under a free name), and gives the playback folder back.
#include "CXmlLanguage.h"
#include "KvAppSettingItem.h"
#include "KvAppSettings.h"
#include "KvLocalDiskInfo.h"
#include "kvBackupCalc.h"
#include "KvPBDownloadFileModel.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "Widget_Playback_DownloadRecord_File.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidgetItem>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The recording lasts one hour and the day does not roll over, so hour may be 22 at most. The size
// is 32 bits wide and must stay below 4 GiB.
_recfile_info_t recordAt(int hour, int minute, quint32 bytes)
{
    _recfile_info_t f;
    f.detail.begin = DateTime{2024, 3, 5, quint8(hour), quint8(minute), 0};
    f.detail.end = DateTime{2024, 3, 5, quint8(hour + 1), quint8(minute), 0};
    f.detail.fileSize = bytes;
    return f;
}

class DownloadFileDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        kvInitThemeResources();
        ASSERT_TRUE(folder.isValid());
        KvAppSettingItemBase::settings()->setValue(QStringLiteral("file/RecordType"), 2);
        // Rows 1 and 2 begin at the same minute, which gives them the same file name; their
        // different sizes tell them apart in the results.
        files = {recordAt(8, 0, 600 * 1048576u), recordAt(9, 40, 300 * 1048576u), recordAt(9, 40, 1048576u)};
        // The format setting above has to be in place before the dialog is built.
        dialog = std::make_unique<Widget_Playback_DownloadRecord_File>();
        dialog->SetChannelInfo(nullptr, &files, &session);
        dialog->setDownloadPath(folder.path());
        if (Msg()->popup())
            Msg()->popup()->textLabel()->clear();
    }
    void TearDown() override
    {
        // The dialog goes before files and session, whose addresses it was given. The list model
        // writes to its list while it is destroyed, so the list must still exist then.
        dialog.reset();
        KvAppSettingItemBase::settings()->remove(QStringLiteral("file/RecordType"));
    }
    // The value 2 is Qt::Checked. It goes through the model's own role on column 0, the way a tick
    // is stored, without a mouse click.
    void tick(int row) { dialog->model()->setData(dialog->model()->index(row, 0), 2, KvPBDownloadFileModel::CheckRole); }
    static QString shown() { return Msg()->popup() ? Msg()->popup()->textLabel()->text() : QString(); }

    QTemporaryDir folder;
    QList<_recfile_info_t> files;
    int session = 0;
    std::unique_ptr<Widget_Playback_DownloadRecord_File> dialog;
};

TEST_F(DownloadFileDialog, header_box_checks_all_or_none_and_single_ticks_make_it_partial)
{
    dialog->headerCheckBox()->click();
    EXPECT_EQ(dialog->model()->getChkFileLs().size(), 3);
    // 600 + 300 + 1 MiB, divided by 1024, is 0.8799 and rounds to 0.88.
    EXPECT_EQ(dialog->selectSizeLabel()->text(), QStringLiteral("0.88G")); // 901 MiB
    dialog->headerCheckBox()->click();
    EXPECT_TRUE(dialog->model()->getChkFileLs().isEmpty());
    EXPECT_EQ(dialog->selectSizeLabel()->text(), QStringLiteral("0.00M"));
    tick(1);
    EXPECT_EQ(dialog->headerCheckBox()->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(dialog->selectSizeLabel()->text(), QStringLiteral("300.00M"));
    // From the partial state a click goes on to all, not to none.
    dialog->headerCheckBox()->click();
    EXPECT_EQ(dialog->headerCheckBox()->checkState(), Qt::Checked);
    EXPECT_EQ(dialog->model()->getChkFileLs().size(), 3);
    dialog->show();
    dialog->grab().save(kvtest::pictureDir() + QStringLiteral("/playback_download_file.png"));
}

TEST_F(DownloadFileDialog, download_checks_in_order)
{
    // One dialog goes through all the steps, and each step gets past the check that refused the
    // one before.
    QSignalSpy done(dialog.get(), SIGNAL(doneRequest(ResultType, QObject *)));
    dialog->downloadFile();
    EXPECT_EQ(shown(), LoadStringFromID(905));
    tick(0);
    dialog->setDownloadPath(folder.path() + QStringLiteral("/missing"));
    dialog->downloadFile();
    EXPECT_EQ(shown(), LoadStringFromID(1058));
    // State 3 marks the file as finished, so nothing ticked is left to fetch. The folder is still
    // missing here, yet message 906 appears and not 1058: the check for waiting files comes before
    // the one for the folder.
    dialog->model()->updateDownloadState(0, 100, 3);
    dialog->downloadFile();
    EXPECT_EQ(shown(), LoadStringFromID(906));
    EXPECT_EQ(done.count(), 0);
    EXPECT_TRUE(dialog->m_mapDownloadFile.isEmpty());
}

TEST_F(DownloadFileDialog, two_files_of_one_name_both_download_and_the_folder_is_given_back)
{
    // The ticks are set against the row order, so the shared name is met first for row 2 and then
    // for row 1.
    tick(2);
    tick(1);
    QSignalSpy done(dialog.get(), SIGNAL(doneRequest(ResultType, QObject *)));
    dialog->downloadFile();
    ASSERT_EQ(done.count(), 1);
    // The map is keyed by target path, so two entries mean that the second file got a path of its
    // own.
    ASSERT_EQ(dialog->m_mapDownloadFile.size(), 2);
    QList<quint32> sizes;
    for (auto it = dialog->m_mapDownloadFile.cbegin(); it != dialog->m_mapDownloadFile.cend(); ++it) {
        EXPECT_TRUE(it.key().startsWith(folder.path())) << it.key().toStdString();
        EXPECT_TRUE(it.key().endsWith(QStringLiteral(".mp4"))) << it.key().toStdString();
        sizes << it->detail.fileSize;
    }
    std::sort(sizes.begin(), sizes.end());
    // The sizes show that each ticked file is there once, and not one of them twice under two
    // names.
    EXPECT_EQ(sizes, QList<quint32>({1048576u, 300 * 1048576u}));
    EXPECT_FALSE(dialog->getEnCryStatus());
    EXPECT_TRUE(Model_ServiceLocator::getPlaybackVideoPath().isNull());
}

// The folder the files go to is the one the field shows: typing into the
// field changes neither, only the folder button does.
TEST_F(DownloadFileDialog, a_folder_typed_into_the_field_is_neither_shown_nor_used)
{
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    // The field is looked up by its object name, so renaming the widget breaks this test; the
    // check for null below stops it before the pointer is used.
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("m_pLineEditDownload"));
    ASSERT_NE(field, nullptr);
    field->setFocus();
    field->selectAll();
    // Key events take the same way as a user's typing, which setText would bypass.
    QTest::keyClicks(field, other.path());
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->text(), folder.path());
    tick(1);
    QSignalSpy done(dialog.get(), SIGNAL(doneRequest(ResultType, QObject *)));
    dialog->downloadFile();
    ASSERT_EQ(done.count(), 1);
    ASSERT_EQ(dialog->m_mapDownloadFile.size(), 1);
    const QString target = dialog->m_mapDownloadFile.firstKey();
    // The slash keeps a neighbouring folder whose name merely begins with the same text from
    // matching.
    EXPECT_TRUE(target.startsWith(field->text() + QLatin1Char('/'))) << target.toStdString();
}

} // namespace

namespace {

TEST_F(DownloadFileDialog, the_size_labels_and_one_edition_s_own_texts)
{
    EXPECT_EQ(dialog->selectLabel()->text(), LoadStringFromID(771));
    EXPECT_EQ(dialog->freeLabel()->text(), LoadStringFromID(899));
    KvAppSettings *s = KvAppSettings::instance();
    // The edition is read while the dialog is built. The setting is cleared right after that,
    // before the labels are compared, so other tests do not see it.
    s->company = QLatin1String(Widget_Playback_DownloadRecord_File::kDiskLabelsEdition);
    Widget_Playback_DownloadRecord_File edition;
    s->company.clear();
    // The fixture's dialog was built without the edition and shows 771 and 899 for the same two
    // labels.
    EXPECT_EQ(edition.selectLabel()->text(), LoadStringFromID(772));
    EXPECT_EQ(edition.freeLabel()->text(), LoadStringFromID(2770));
    EXPECT_FALSE(edition.selectLabel()->text().isEmpty());
    EXPECT_FALSE(edition.freeLabel()->text().isEmpty());
}

// The free space reads as in the other download dialogs: whole GiB would
// show 1001 to 1023 MiB free as "00G", a disk that looks full.
TEST_F(DownloadFileDialog, free_space_reads_as_the_other_download_dialogs)
{
    const quint64 mib = KvLocalDiskInfo::instance()->getDiskFreeSpace(folder.path());
    ASSERT_GT(mib, 0u);
    // isVisibleTo asks whether the label would show if the dialog did, so the dialog need not be
    // opened.
    EXPECT_TRUE(dialog->freeSizeLabel()->isVisibleTo(dialog.get()));
    EXPECT_EQ(dialog->freeSizeLabel()->text(), kvbackup::freeSpaceText(mib));
    // The free space depends on the machine, so the form is checked only above the limit where the
    // text turns to G. There, 1001 MiB reads as 0.98G, with two decimals.
    if (mib > 1000)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d\\dG$")).match(dialog->freeSizeLabel()->text()).hasMatch())
            << dialog->freeSizeLabel()->text().toStdString();
}

TEST(DownloadFileItems, size_and_state_texts_of_table_items)
{
    InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
    struct Size {
        const char *text;
        double mib;
    };
    for (const Size &c : {Size{"12.50M", 12.5}, Size{"0.98G", 0.98}, Size{"7M", 7.0}, Size{"M", 0.0}}) {
        QTableWidgetItem item(QLatin1String(c.text));
        EXPECT_DOUBLE_EQ(Widget_Playback_DownloadRecord_File::getCheckedFileSize(&item), c.mib) << c.text;
    }
    // A missing table item counts as size zero, so a caller may pass on what it got for an empty
    // cell.
    EXPECT_EQ(Widget_Playback_DownloadRecord_File::getCheckedFileSize(nullptr), 0.0);
    // Each pair is a state and its text id. States outside 0 to 3, such as -1 and 9, fall back to
    // the text of state 3.
    const int states[][2] = {{0, 773}, {1, 774}, {2, 775}, {3, 776}, {-1, 776}, {9, 776}};
    for (const auto &row : states) {
        QTableWidgetItem item;
        // The state is kept in the item's user data, and setItemText reads it from there to write
        // the visible text.
        item.setData(Qt::UserRole, row[0]);
        Widget_Playback_DownloadRecord_File::setItemText(&item);
        EXPECT_EQ(item.text(), LoadStringFromID(row[1])) << row[0];
        EXPECT_FALSE(item.text().isEmpty()) << row[0];
    }
}

} // namespace

// The export dialog of the workstation's recordings and its table: size and
// free-space texts, the check order and the header states, an unreadable
// file that counts as 0 MiB without stopping the sum, the free-space limit
// (more than 10 MiB must stay free), the plan of fresh UUID names in the
// target folder, and the playback folder given back when the dialog ends.
#include "CXmlLanguage.h"
#include "KvAppSettingItem.h"
#include "KvAppSettings.h"
#include "KvLoDownloadFileModel.h"
#include "KvLocalRecordFileInfo.h"
#include "KvTestSupport.h"
#include "KvClientStyleSheet.h"
#include "KvThemeResources.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "widget_localplayback_downloadrecord_file.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr qint64 kMiB = 1048576;

TEST(LocalExportTexts, free_space_and_selected_size_read_as_the_dialog_shows_them)
{
    const struct {
        quint64 mib;
        const char *text;
    } free[] = {{5, "05M"}, {1000, "1000M"}, {1001, "00G"}, {2048, "02G"}, {3583, "03G"}};
    for (const auto &c : free)
        EXPECT_EQ(kvlocalexport::freeSpaceText(c.mib), QLatin1String(c.text)) << c.mib;
    const struct {
        double mib;
        const char *text;
    } selected[] = {{0.0, "0.00M"}, {900.0, "900.00M"}, {921.6, "0.90G"}, {2048.0, "2.00G"}};
    for (const auto &c : selected)
        EXPECT_EQ(kvlocalexport::selectSizeText(c.mib), QLatin1String(c.text)) << c.mib;
}

class LocalExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        kvInitThemeResources();
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("target")));
        KvAppSettingItemBase::settings()->setValue(QStringLiteral("file/RecordType"), 2);
        // Three readable files of 1, 2 and 3 MiB and one that is gone.
        for (int i = 0; i < 4; ++i) {
            files[i].path = folder.filePath(QStringLiteral("rec%1.mp4").arg(i));
            files[i].saveStartTime = QDateTime(QDate(2024, 3, 5), QTime(8 + i, 0, 0));
            files[i].saveTime = files[i].saveStartTime.addSecs(600);
            if (i == kGone)
                continue;
            QFile f(files[i].path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_TRUE(f.resize((i + 1) * kMiB));
        }
        widget_localplayback_downloadrecord_file::setFreeSpaceProbe([this](const QString &) { return freeMiB; });
        dialog = std::make_unique<widget_localplayback_downloadrecord_file>();
        dialog->SetChannelInfo(nullptr, {&files[0], &files[1], &files[2], &files[3]});
        dialog->setDownloadPath(target());
        if (Msg()->popup())
            Msg()->popup()->textLabel()->clear();
    }
    void TearDown() override
    {
        dialog.reset();
        widget_localplayback_downloadrecord_file::setFreeSpaceProbe(nullptr);
        KvAppSettingItemBase::settings()->setValue(QStringLiteral("file/RecordType"), 2);
    }
    QString target() const { return folder.filePath(QStringLiteral("target")); }
    KvLoDownloadFileModel *model() const { return dialog->model(); }
    void check(int row, bool on = true)
    {
        model()->setData(model()->index(row, 0), on ? Qt::Checked : Qt::Unchecked, KvLoDownloadFileModel::CheckRole);
    }
    static QString shown() { return Msg()->popup() ? Msg()->popup()->textLabel()->text() : QString(); }

    static constexpr int kGone = 3;
    QTemporaryDir folder;
    KvLocalRecordFileInfo files[4];
    quint64 freeMiB = 100000;
    std::unique_ptr<widget_localplayback_downloadrecord_file> dialog;
};

TEST_F(LocalExport, rows_keep_their_check_order_and_the_header_follows)
{
    QSignalSpy header(model(), &KvLoDownloadFileModel::checkStateToHeaderView);
    check(2);
    check(0);
    check(1);
    EXPECT_EQ(model()->getChkFileLs(), QList<int>({2, 0, 1}));
    EXPECT_EQ(dialog->headerCheckBox()->checkState(), Qt::PartiallyChecked);
    check(3);
    EXPECT_EQ(dialog->headerCheckBox()->checkState(), Qt::Checked);
    check(3, false);
    check(0, false);
    check(1, false);
    check(2, false);
    QList<int> states;
    for (const QList<QVariant> &s : header)
        states << s.at(0).toInt();
    EXPECT_EQ(states, QList<int>({1, 1, 1, 2, 1, 1, 1, 0}));
    EXPECT_EQ(dialog->headerCheckBox()->checkState(), Qt::Unchecked);
    EXPECT_EQ(model()->data(model()->index(0, KvLoDownloadFileModel::ColumnState)).toString(), LoadStringFromID(773));
    check(0);
    EXPECT_EQ(model()->data(model()->index(0, KvLoDownloadFileModel::ColumnState)).toString(), LoadStringFromID(774));
}

TEST_F(LocalExport, an_unreadable_file_counts_nothing_and_the_sum_goes_on)
{
    EXPECT_EQ(model()->data(model()->index(kGone, KvLoDownloadFileModel::ColumnSize)).toString(),
              QStringLiteral("0.00M"));
    EXPECT_EQ(model()->data(model()->index(2, KvLoDownloadFileModel::ColumnSize)).toString(), QStringLiteral("3.00M"));
    // One by one, the unreadable file first.
    check(kGone);
    check(1);
    EXPECT_DOUBLE_EQ(dialog->selectFileSize(), 2.0);
    EXPECT_EQ(dialog->selectSizeLabel()->text(), QStringLiteral("2.00M"));
    // Check-all checks every row, the gone one too, and sums the others.
    dialog->headerCheckBox()->click();
    EXPECT_EQ(dialog->headerCheckBox()->checkState(), Qt::Checked);
    EXPECT_EQ(model()->getChkFileLs(), QList<int>({0, 1, 2, 3}));
    EXPECT_DOUBLE_EQ(dialog->selectFileSize(), 6.0);
    EXPECT_TRUE(model()->isMarked(kGone));
    // Clear-all reports nothing selected.
    QSignalSpy total(model(), &KvLoDownloadFileModel::updateSelectFileSizeReq);
    dialog->headerCheckBox()->click();
    ASSERT_EQ(total.count(), 1);
    EXPECT_EQ(total.at(0).at(0).toDouble(), 0.0);
    EXPECT_TRUE(model()->getChkFileLs().isEmpty());
}

TEST_F(LocalExport, refusals_come_in_order_and_change_nothing)
{
    QSignalSpy done(dialog.get(), SIGNAL(doneRequest(ResultType, QObject *)));
    dialog->downloadFile();
    EXPECT_EQ(shown(), LoadStringFromID(905));
    check(2);
    dialog->setDownloadPath(folder.filePath(QStringLiteral("missing")));
    dialog->downloadFile();
    EXPECT_EQ(shown(), LoadStringFromID(1058));
    EXPECT_EQ(done.count(), 0);
    EXPECT_TRUE(dialog->m_mapDownloadFile.isEmpty());
}

TEST_F(LocalExport, more_than_ten_mebibytes_must_stay_free)
{
    check(0);
    check(2); // 4 MiB checked
    const struct {
        quint64 freeMiB;
        bool accepted;
    } cases[] = {{0, false}, {14, false}, {15, true}};
    for (const auto &c : cases) {
        freeMiB = c.freeMiB;
        dialog->setDownloadPath(target());
        EXPECT_EQ(dialog->freeSizeLabel()->isVisibleTo(dialog.get()), c.freeMiB > 0);
        if (Msg()->popup())
            Msg()->popup()->textLabel()->clear();
        QSignalSpy done(dialog.get(), SIGNAL(doneRequest(ResultType, QObject *)));
        dialog->downloadFile();
        EXPECT_EQ(done.count(), c.accepted ? 1 : 0) << c.freeMiB;
        EXPECT_EQ(shown(), c.accepted ? QString() : LoadStringFromID(1059)) << c.freeMiB;
    }
}

TEST_F(LocalExport, the_plan_names_every_checked_file_by_a_fresh_uuid_in_the_target_folder)
{
    check(2);
    check(0);
    check(1);
    dialog->mp4Radio()->setChecked(true);
    QSignalSpy done(dialog.get(), SIGNAL(doneRequest(ResultType, QObject *)));
    dialog->downloadFile();
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultAccepted);
    EXPECT_EQ(Model_ServiceLocator::getPlaybackVideoPath(), target());
    const QMap<QString, KvLocalRecordFileInfo *> &plan = dialog->m_mapDownloadFile;
    ASSERT_EQ(plan.size(), 3);
    QSet<KvLocalRecordFileInfo *> sources;
    const QRegularExpression name(QStringLiteral("^[0-9a-f]{32}\\.mp4$"));
    for (auto it = plan.cbegin(); it != plan.cend(); ++it) {
        const QFileInfo info(it.key());
        EXPECT_EQ(info.absolutePath(), QDir(target()).absolutePath());
        EXPECT_TRUE(name.match(info.fileName()).hasMatch()) << it.key().toStdString();
        sources.insert(it.value());
    }
    EXPECT_EQ(sources, (QSet<KvLocalRecordFileInfo *>{&files[0], &files[1], &files[2]}));
    dialog.reset();
    EXPECT_TRUE(Model_ServiceLocator::getPlaybackVideoPath().isEmpty());
}

TEST_F(LocalExport, the_stored_format_chooses_the_button_and_avi_is_never_offered)
{
    const struct {
        int stored;
        bool privateFormat;
    } cases[] = {{0, true}, {1, true}, {2, false}, {3, true}};
    for (const auto &c : cases) {
        KvAppSettingItemBase::settings()->setValue(QStringLiteral("file/RecordType"), c.stored);
        widget_localplayback_downloadrecord_file d;
        EXPECT_EQ(d.privateRadio()->isChecked(), c.privateFormat) << c.stored;
        EXPECT_EQ(d.mp4Radio()->isChecked(), !c.privateFormat) << c.stored;
        EXPECT_FALSE(d.findChild<QRadioButton *>(QStringLiteral("m_aviradio"))->isVisibleTo(&d));
        EXPECT_TRUE(d.privateRadio()->isVisibleTo(&d)) << c.stored;
    }
}

TEST_F(LocalExport, the_edition_without_the_private_format_hides_it_but_a_stored_choice_still_plans_it)
{
    KvAppSettings *s = KvAppSettings::instance();
    ASSERT_NE(s, nullptr);
    struct EditionOn {
        KvAppSettings *s;
        ~EditionOn() { s->hidePrivateFormatEdition = false; }
    } edition{s};
    s->hidePrivateFormatEdition = true;
    const struct {
        int stored;
        const char *suffix;
    } cases[] = {{0, "rf"}, {2, "mp4"}};
    for (const auto &c : cases) {
        KvAppSettingItemBase::settings()->setValue(QStringLiteral("file/RecordType"), c.stored);
        widget_localplayback_downloadrecord_file d;
        d.SetChannelInfo(nullptr, {&files[0], &files[1]});
        d.setDownloadPath(target());
        EXPECT_FALSE(d.privateRadio()->isVisibleTo(&d)) << c.stored;
        EXPECT_TRUE(d.mp4Radio()->isVisibleTo(&d)) << c.stored;
        d.model()->setData(d.model()->index(1, 0), Qt::Checked, KvLoDownloadFileModel::CheckRole);
        d.downloadFile();
        ASSERT_EQ(d.m_mapDownloadFile.size(), 1) << c.stored;
        EXPECT_EQ(QFileInfo(d.m_mapDownloadFile.firstKey()).suffix(), QLatin1String(c.suffix)) << c.stored;
    }
}

TEST_F(LocalExport, only_a_left_press_on_the_box_changes_a_check_and_the_picture_is_saved)
{
    dialog->resize(660, 640);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get(), kvtest::deadlineMs(5000)));
    QTableView *table = dialog->table();
    const QRect cell = table->visualRect(model()->index(1, 0));
    QStyleOptionViewItem option;
    option.rect = cell;
    const QPoint box = KvLoDownloadFileDelegate::getCheckBoxRect(option).center();
    QTest::mouseClick(table->viewport(), Qt::RightButton, Qt::NoModifier, box);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(cell.right() - 2, box.y()));
    EXPECT_TRUE(model()->getChkFileLs().isEmpty());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, box);
    EXPECT_EQ(model()->getChkFileLs(), QList<int>({1}));
    check(0);
    dialog->grab().save(kvtest::pictureDir() + QStringLiteral("/local_export_dialog.png"));
    {
        const kvtest::ClientStyleSheet style;
        ASSERT_TRUE(style.ok());
        dialog->grab().save(kvtest::pictureDir() + QStringLiteral("/local_export_dialog_client_style.png"));
        // The row numbers beside the boxes are light on the dark style: black
        // there could not be read. They stand out from their row as text
        // must (contrast 4.5 or more).
        constexpr int kLightNumber = 170; // every channel of a light pixel is above this
        const QImage shown = table->viewport()->grab().toImage();
        const QRect first = table->visualRect(model()->index(0, 0));
        int light = 0;
        for (int y = first.top(); y <= first.bottom(); ++y)
            for (int x = KvLoDownloadFileDelegate::getCheckBoxRect(option).right() + 1; x <= first.right(); ++x) {
                const QColor c = shown.pixelColor(x, y);
                if (c.red() > kLightNumber && c.green() > kLightNumber && c.blue() > kLightNumber)
                    ++light;
            }
        EXPECT_GT(light, 0);
        const QRect number(KvLoDownloadFileDelegate::getCheckBoxRect(option).right() + 1, first.top(),
                           first.right() - KvLoDownloadFileDelegate::getCheckBoxRect(option).right(), first.height());
        const QRgb ground = shown.pixel(first.right() - 2, first.center().y());
        EXPECT_GE(kvtest::bestContrast(shown, number, ground), 4.5);
    }
}

} // namespace

// The record path dialog on small tmpfs disks in a private mount namespace:
// the picker opens at the nearest folder that exists, a folder on the same
// disk replaces the row's, one on another disk is refused, and saving stores
// the overwrite choice and the folders and closes with result 1. Its picture
// goes to the test pictures.
#include "CXmlLanguage.h"
#include "GlobalArg.h"
#include "KvAppSettings.h"
#include "KvAppSettingItem.h"
#include "KvEquipmentHeadView.h"
#include "KvNumberedTexts.h"
#include "KvFileDialog.h"
#include "KvSmallDisk.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "KvXPComboBox.h"
#include "LocalRecDelegates.h"
#include "Model_MsgHelper.h"
#include "PathColumnAids.h"
#include "RecordFolderSettings.h"
#include "kvLocalRecDiskModel.h"
#include "kvLocalSetRecPath.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QSettings>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The settings file of a test in a temporary folder, put back afterwards.
class PathDialogSettings {
public:
    explicit PathDialogSettings(const QString &folder) : m_saved(*GlobalArg::settingConfigPath())
    {
        KvAppSettingItemBase::closeSettings();
        *GlobalArg::settingConfigPath() = folder + QStringLiteral("/client.ini");
    }
    ~PathDialogSettings()
    {
        KvAppSettingItemBase::closeSettings();
        *GlobalArg::settingConfigPath() = m_saved;
    }
    // The value on disk, as the next start reads it.
    QVariant stored(const QString &key) const
    {
        KvAppSettingItemBase::closeSettings();
        return QSettings(*GlobalArg::settingConfigPath(), QSettings::IniFormat).value(key);
    }

private:
    const QString m_saved;
};

void loadPathDialogTexts()
{
    InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
    kvInitThemeResources();
}

QString pathDialogMessage() { return Msg()->popup() ? Msg()->popup()->textLabel()->text() : QString(); }
void clearPathDialogMessage()
{
    if (Msg()->popup())
        Msg()->popup()->textLabel()->clear();
}

void sendPathDialogMouse(QWidget *to, QEvent::Type type, const QPoint &at)
{
    QMouseEvent e(type, at, to->mapToGlobal(at), Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(to, &e);
}

// Every column title from the number on is drawn whole, and no column runs
// past the table's right edge.
void expectTitlesWhole(const QTableView *table)
{
    const QHeaderView *header = table->horizontalHeader();
    for (int c = 1; c < table->model()->columnCount(); ++c) {
        const QString title = table->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        EXPECT_LE(header->fontMetrics().horizontalAdvance(title), header->sectionSize(c)) << title.toStdString();
    }
    EXPECT_LE(header->length(), table->viewport()->width());
}

TEST(RecordPathDialog, folders_are_picked_on_their_own_disk_and_saved_with_the_overwrite_choice)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
    kvInitThemeResources();
    const QString savedSettings = *GlobalArg::settingConfigPath();
    KvAppSettingItemBase::closeSettings();
    *GlobalArg::settingConfigPath() = dir.path() + QStringLiteral("/client.ini");
    const QString disk1 = dir.path() + QStringLiteral("/disk1");
    const QString disk2 = dir.path() + QStringLiteral("/disk2");
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(disk1, 200LL << 20, &error)) << error.toStdString();
    ASSERT_TRUE(kvtest::mountSmallDisk(disk2, 200LL << 20, &error)) << error.toStdString();
    const QString a = disk1 + QStringLiteral("/rec");
    const QString b = disk1 + QStringLiteral("/other");
    const QString c = disk2 + QStringLiteral("/rec");
    for (const QString &p : {a, b, c})
        QDir().mkpath(p);
    {
        QSettings *s = KvAppSettingItemBase::settings();
        s->beginWriteArray(QStringLiteral("LocalRecordSaveMng"), 1);
        s->setArrayIndex(0);
        s->setValue(QStringLiteral("Filepath"), a);
        s->setValue(QStringLiteral("status"), 2);
        s->setValue(QStringLiteral("reservedSize"), 100);
        s->setValue(QStringLiteral("retainSize"), QStringLiteral("0.098"));
        s->endArray();
    }
    kvLocalRecDiskModel model;
    model.load();
    ASSERT_EQ(model.rowCount(), 1);
    {
        kvLocalSetRecPath dialog(&model);
        QString openedAt;
        QString pick;
        // The folder chooser belongs to the dialog's window, so that it
        // opens above it and not beneath.
        QWidget *chooserParent = nullptr;
        KvFileDialog::setDialogRunner([&](KvMacFileDialog *d) {
            chooserParent = d->parentWidget();
            openedAt = d->directory().absolutePath();
            d->selectFile(pick);
            return int(QDialog::Accepted);
        });
        pick = c; // another disk: refused
        dialog.ModifyVideoPath(0);
        EXPECT_EQ(chooserParent, dialog.window());
        EXPECT_TRUE(chooserParent);
        EXPECT_EQ(openedAt, a);
        EXPECT_EQ(model.shownRows().at(0).path, a);
        pick = b; // the same disk
        dialog.ModifyVideoPath(0);
        EXPECT_EQ(model.shownRows().at(0).path, b);
        QDir(b).removeRecursively(); // the picker opens at the nearest folder that exists
        pick = a;
        dialog.ModifyVideoPath(0);
        EXPECT_EQ(openedAt, disk1);
        EXPECT_EQ(model.shownRows().at(0).path, a);
        KvFileDialog::setDialogRunner(nullptr);

        dialog.resize(1015, 300);
        dialog.show();
        QCoreApplication::processEvents();
        dialog.grab().save(kvtest::pictureDir() + QStringLiteral("/localrecord_path_dialog.png"));
        // The header box follows the rows: the one row is checked.
        auto *header = qobject_cast<KvEquipmentHeadView *>(dialog.table()->horizontalHeader());
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->state(), 2);

        int results = 0;
        QObject::connect(&dialog, &Widget_DialogBase::doneRequest, [&](ResultType r, QObject *) { results += r == ResultAccepted; });
        dialog.overwriteBox()->setCurrentIndex(dialog.overwriteBox()->findData(7));
        dialog.SaveDiskChange();
        EXPECT_EQ(results, 1);
    }
    KvAppSettingItemBase::closeSettings();
    QSettings file(*GlobalArg::settingConfigPath(), QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("localRecord/overwriteIndex")).toInt(), 7);
    EXPECT_EQ(file.value(QStringLiteral("LocalRecordSaveMng/1/Filepath")).toString(), a);
    *GlobalArg::settingConfigPath() = savedSettings;
}

struct OverwriteCase {
    const char *name;
    bool quarn;
    QVariant stored; // invalid: no value in the settings
    int selectedText; // 0: no item selected
    int savedValue;
};

void PrintTo(const OverwriteCase &c, std::ostream *os) { *os << c.name; }

class RecordPathOverwrite : public ::testing::TestWithParam<OverwriteCase> {};

// The overwrite box lists its choices in their order (two days only in the
// Quarn edition), selects the stored one and, saved untouched, writes back
// the selected choice, or 0 when none is selected.
TEST_P(RecordPathOverwrite, selects_the_stored_choice_and_saves_the_selected_one)
{
    const OverwriteCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    loadPathDialogTexts();
    PathDialogSettings settings(dir.path());
    if (c.stored.isValid())
        KvAppSettingItemBase::settings()->setValue(QStringLiteral("localRecord/overwriteIndex"), c.stored);
    KvAppSettings *edition = KvAppSettings::instance();
    ASSERT_NE(edition, nullptr);
    const bool quarnBefore = edition->isQuarn;
    edition->isQuarn = c.quarn;
    {
        kvLocalRecDiskModel model;
        kvLocalSetRecPath dialog(&model);
        KvXPComboBox *box = dialog.overwriteBox();
        std::vector<std::pair<int, int>> choices = {{995, -1}, {2183, 0}, {996, 1},   {1259, 2},    {997, 3},    {998, 7},
                                                    {999, 14}, {1000, 30}, {1001, 90}, {1002, 180}, {1003, 365}};
        if (!c.quarn)
            choices.erase(choices.begin() + 3);
        ASSERT_EQ(box->count(), int(choices.size()));
        for (int i = 0; i < box->count(); ++i) {
            EXPECT_EQ(box->itemText(i), LoadStringFromID(choices[i].first)) << i;
            EXPECT_EQ(box->itemData(i).toInt(), choices[i].second) << i;
        }
        if (c.selectedText)
            EXPECT_EQ(box->currentText(), LoadStringFromID(c.selectedText));
        else
            EXPECT_EQ(box->currentIndex(), -1);
        dialog.SaveDiskChange();
    }
    edition->isQuarn = quarnBefore;
    EXPECT_EQ(settings.stored(QStringLiteral("localRecord/overwriteIndex")).toInt(), c.savedValue);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, RecordPathOverwrite,
    ::testing::Values(OverwriteCase{"no_value_gives_auto", false, QVariant(), 2183, 0},
                      OverwriteCase{"not_a_number_gives_auto", false, QVariant(QStringLiteral("soon")), 2183, 0},
                      OverwriteCase{"none", false, QVariant(-1), 995, -1},
                      OverwriteCase{"a_year", false, QVariant(365), 1003, 365},
                      OverwriteCase{"two_days_outside_quarn_selects_nothing", false, QVariant(2), 0, 0},
                      OverwriteCase{"two_days_in_quarn", true, QVariant(2), 1259, 2}),
    [](const ::testing::TestParamInfo<OverwriteCase> &info) { return std::string(info.param.name); });

// The overwrite box is at least 120 x 35, and wider where its longest choice
// needs it: short choices (the numbered table's "T995") leave it at 120,
// the English ones widen it until each shows whole.
TEST(RecordPathDialog, the_overwrite_box_is_at_least_120_by_35_and_widens_to_its_longest_choice)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PathDialogSettings settings(dir.path());
    kvtest::reloadNumberedTexts();
    kvInitThemeResources();
    const auto widest = [](const KvXPComboBox *box) {
        int w = 0;
        for (int i = 0; i < box->count(); ++i)
            w = qMax(w, box->fontMetrics().horizontalAdvance(box->itemText(i)));
        return w;
    };
    {
        kvLocalRecDiskModel model;
        kvLocalSetRecPath dialog(&model);
        const KvXPComboBox *box = dialog.overwriteBox();
        ASSERT_EQ(box->itemText(0), QStringLiteral("T995"));
        EXPECT_EQ(box->minimumSize(), QSize(120, 35));
    }
    loadPathDialogTexts();
    {
        kvLocalRecDiskModel model;
        kvLocalSetRecPath dialog(&model);
        const KvXPComboBox *box = dialog.overwriteBox();
        EXPECT_EQ(box->minimumHeight(), 35);
        EXPECT_GT(box->minimumWidth(), widest(box));
        EXPECT_GE(box->minimumWidth(), 120);
    }
}

// A double click on a folder cell and a click on a row's edit button open the
// folder picker at that row's folder; a cancelled picker changes nothing and
// says nothing, and a double click on another column opens no picker.
TEST(RecordPathDialog, the_table_opens_the_picker_for_the_row_and_a_cancel_keeps_it)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    loadPathDialogTexts();
    PathDialogSettings settings(dir.path());
    const QString first = dir.path() + QStringLiteral("/first");
    const QString second = dir.path() + QStringLiteral("/second");
    QDir().mkpath(first);
    QDir().mkpath(second);
    {
        QSettings *s = KvAppSettingItemBase::settings();
        s->beginWriteArray(QStringLiteral("LocalRecordSaveMng"), 2);
        int i = 0;
        for (const QString &folder : {first, second}) {
            s->setArrayIndex(i);
            s->setValue(QStringLiteral("Filepath"), folder);
            s->setValue(QStringLiteral("status"), i == 0 ? 2 : 1);
            s->setValue(QStringLiteral("reservedSize"), 100);
            ++i;
        }
        s->endArray();
    }
    kvLocalRecDiskModel model;
    model.load();
    ASSERT_EQ(model.rowCount(), 2);
    kvLocalSetRecPath dialog(&model);
    dialog.resize(1015, 300);
    dialog.show();
    QCoreApplication::processEvents();
    QStringList openedAt;
    KvFileDialog::setDialogRunner([&](KvMacFileDialog *d) {
        openedAt << d->directory().absolutePath();
        return int(QDialog::Rejected);
    });
    clearPathDialogMessage();
    QTableView *table = dialog.table();
    QWidget *viewport = table->viewport();
    const auto doubleClick = [&](int row, int column) {
        const QPoint at = table->visualRect(model.index(row, column)).center();
        sendPathDialogMouse(viewport, QEvent::MouseButtonPress, at);
        sendPathDialogMouse(viewport, QEvent::MouseButtonRelease, at);
        sendPathDialogMouse(viewport, QEvent::MouseButtonDblClick, at);
        sendPathDialogMouse(viewport, QEvent::MouseButtonRelease, at);
    };
    doubleClick(1, kvlocaldiskdelegate::kPathColumn);
    EXPECT_EQ(openedAt, QStringList{second});
    const QPoint button = kvlocaldiskdelegate::buttonRect(table->visualRect(model.index(0, kvlocaldiskdelegate::kButtonColumn))).center();
    sendPathDialogMouse(viewport, QEvent::MouseButtonPress, button);
    sendPathDialogMouse(viewport, QEvent::MouseButtonRelease, button);
    EXPECT_EQ(openedAt, (QStringList{second, first}));
    doubleClick(0, 3);
    EXPECT_EQ(openedAt.size(), 2);
    KvFileDialog::setDialogRunner(nullptr);
    EXPECT_EQ(model.shownRows().at(0).path, first);
    EXPECT_EQ(model.shownRows().at(1).path, second);
    EXPECT_TRUE(pathDialogMessage().isEmpty()) << pathDialogMessage().toStdString();
}

// The dialog over the disk model holding one record folder, in a settings
// file of its own, shown at a given width.
class RecordPathColumns : public ::testing::Test {
protected:
    void open(const QString &folder)
    {
        loadPathDialogTexts();
        kvtest::saveOneRecordFolder(folder);
        model = std::make_unique<kvLocalRecDiskModel>();
        model->load();
        ASSERT_EQ(model->rowCount(), 1);
        dialog = std::make_unique<kvLocalSetRecPath>(model.get());
        table = dialog->table();
        ASSERT_EQ(table->model()->columnCount(), kColumns);
    }
    void showAt(int width)
    {
        dialog->resize(width, 300);
        dialog->show();
        QCoreApplication::processEvents();
    }
    // Columns from 4 on share what the first four leave.
    int sharedWidth() const { return (table->width() - 360) / (kColumns - 3); }

    static constexpr int kColumns = 8;
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/rp-XXXXXX")};
    PathDialogSettings settings{dir.path()};
    std::unique_ptr<kvLocalRecDiskModel> model;
    std::unique_ptr<kvLocalSetRecPath> dialog;
    QTableView *table = nullptr;
};

// A folder whose path fits in 150 pixels leaves the table's shared widths:
// 20, 40, 150, 150, and an even share of the rest for every further column.
TEST_F(RecordPathColumns, a_path_that_fits_leaves_the_shared_column_widths)
{
    open(QDir::rootPath());
    for (int dialogWidth : {1015, 1600}) {
        SCOPED_TRACE(dialogWidth);
        showAt(dialogWidth);
        const QList<int> fixed{20, 40, 150, 150};
        for (int c = 0; c < fixed.size(); ++c)
            EXPECT_EQ(table->columnWidth(c), fixed.at(c)) << c;
        for (int c = 4; c < kColumns - 1; ++c)
            EXPECT_EQ(table->columnWidth(c), sharedWidth()) << c;
        expectTitlesWhole(table);
    }
}

// A record folder's path is shown whole: its column widens as far as the
// path needs, taken from the columns right of it, which keep their titles;
// with room enough those keep their shared widths. A longer folder picked in
// the dialog widens the column again.
TEST_F(RecordPathColumns, a_long_path_is_shown_whole_and_the_columns_right_of_it_keep_their_titles)
{
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + QStringLiteral("/recordings/front-door");
    ASSERT_TRUE(QDir().mkpath(folder));
    open(folder);
    kvtest::PathColumns fit(table);
    ASSERT_GT(fit.need(folder), 150) << "a path the shared width cuts";
    for (int dialogWidth : fit.widthsFor({1015, 2600}, [this](int width) { showAt(width); })) {
        SCOPED_TRACE(testing::Message() << dialogWidth << " px, " << folder.toStdString());
        showAt(dialogWidth);
        fit.check(dialogWidth);
        expectTitlesWhole(table);
    }
    showAt(1015);
    dialog->grab().save(kvtest::pictureDir() + QStringLiteral("/localrecord_path_dialog_long_path.png"));

    // The model says nothing of a picked folder: the dialog widens the
    // column itself (at a width with room for either path).
    const QString longer = folder + QStringLiteral("/of/the/warehouse/and/the/yard");
    showAt(fit.roomyWidth(fit.need(longer)));
    const int before = table->columnWidth(2);
    ASSERT_TRUE(QDir().mkpath(longer));
    KvFileDialog::setDialogRunner([&](KvMacFileDialog *d) {
        d->selectFile(longer);
        return int(QDialog::Accepted);
    });
    dialog->ModifyVideoPath(0);
    KvFileDialog::setDialogRunner(nullptr);
    ASSERT_EQ(model->index(0, 2).data().toString(), longer);
    EXPECT_GT(table->columnWidth(2), before);
    EXPECT_LE(fit.need(longer), table->columnWidth(2));
    expectTitlesWhole(table);
}

} // namespace

// The local recording page and its tables: the channel table follows the
// engine's reports (rows, status texts, header box), start and stop work on
// the checked rows, the check boxes and the folder table's edit button react
// to the mouse as an operator uses them, the folder editor checks the
// reserve, the schedule tab creates, names, deletes and saves strategies
// into Local.db, and pictures of both tabs and the editor are saved.
#include "CXmlLanguage.h"
#include "DbTestSupport.h"
#include "DeviceIteminfo.h"
#include "GlobalArg.h"
#include "KvAppSettingItem.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvAppSettings.h"
#include "KvEquipmentHeadView.h"
#include "KvFileDialog.h"
#include "KvLocalRecordOperator.h"
#include "KvLocalRecordStrategy.h"
#include "KvLocalRecordTables.h"
#include "KvTestSupport.h"
#include "KvSmallDisk.h"
#include "KvWriteFolder.h"
#include "KvXPComboBox.h"
#include "PathColumnAids.h"
#include "RecordFolderSettings.h"
#include "KvClientStyleSheet.h"
#include "KvThemeResources.h"
#include "LocalRecDelegates.h"
#include "LocalRecOperatModel.h"
#include "LocalRecShowModel.h"
#include "Model_MsgHelper.h"
#include "kvBaseLineEdit.h"
#include "kvChannelData.h"
#include "kvLocalRecordPage.h"
#include "kvScheduleBoard.h"
#include "kvTreeEnv.h"
#include "localrecordscheduleModelMng.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QSettings>
#include <QTemporaryDir>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

constexpr int kSettingsHeldText = 4532;
// The margin a line edit keeps on each side of its text inside its text margins.
constexpr int kLineEditMargin = 2;
} // namespace

namespace {

class PageEnv : public kvTreeEnv {
public:
    std::map<quint64, DeviceIteminfo *> devs;
    DeviceIteminfo *deviceById(quint64 id) override
    {
        auto it = devs.find(id);
        return it == devs.end() ? nullptr : it->second;
    }
    QString deviceName(const DeviceIteminfo *) override { return QStringLiteral("Warehouse NVR"); }
    QString text(int id) override { return LoadStringFromID(id); }
};

QString lastMessage() { return Msg()->popup() ? Msg()->popup()->textLabel()->text() : QString(); }

class LocalRecordPages : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        kvInitThemeResources();
    }
    void SetUp() override
    {
        ASSERT_TRUE(dbs.ok());
        ASSERT_TRUE(home.isValid());
        // Settings and the first start's record folder stay in a temporary folder.
        savedSettings = *GlobalArg::settingConfigPath();
        savedHome = qgetenv("HOME");
        KvAppSettingItemBase::closeSettings();
        *GlobalArg::settingConfigPath() = home.path() + QStringLiteral("/client.ini");
        qputenv("HOME", home.path().toLocal8Bit());
        kvTreeEnv::install(&env);
        device.m_id = 1;
        env.devs[1] = &device;
        const char *names[] = {"Gate", "Yard", "Dock"};
        for (int i = 0; i < 3; ++i) {
            auto ch = std::make_unique<kvChannelData>();
            ch->setID(101 + i);
            ch->setDeviceID(1);
            ch->setNO(i);
            ch->setTreeItemName(QLatin1String(names[i]));
            ch->setLocalRecordStrategyID(7);
            channels.push_back(std::move(ch));
        }
        strategy.id = 7;
        strategy.name = QStringLiteral("Plan-1");
        strategy.localRecordStreamType = 1;
        lookup = [this](qint64 id) -> const KvLocalRecordStrategy * { return id == 7 ? &strategy : nullptr; };
        engine = std::make_unique<KvLocalRecordOperator>();
        engine->setStrategyLookup(lookup);
        QObject::connect(engine.get(), &KvLocalRecordOperator::localRecordStatusChanegeReq,
                         [this](quint64 id, int code) { reports << QStringLiteral("%1:%2").arg(id).arg(code); });
        operations = std::make_unique<LocalRecOperatModel>(engine.get(), lookup);
        shown = std::make_unique<LocalRecShowModel>(lookup);
        QObject::connect(engine.get(), &KvLocalRecordOperator::InsertChannelInfo, shown.get(), &LocalRecShowModel::InsertRecChnInfo);
        QObject::connect(engine.get(), &KvLocalRecordOperator::channelUnlisted, shown.get(), &LocalRecShowModel::removeitem);
        if (Msg()->popup())
            Msg()->popup()->textLabel()->clear();
    }
    void TearDown() override
    {
        operations.reset();
        shown.reset();
        engine.reset();
        kvTreeEnv::install(nullptr);
        KvAppSettingItemBase::closeSettings();
        *GlobalArg::settingConfigPath() = savedSettings;
        qputenv("HOME", savedHome);
    }
    void listAll()
    {
        for (auto &ch : channels)
            engine->InsertNewRow(ch.get(), kvlocalrecord::Listed);
        // The engine's reports reach the table queued.
        QCoreApplication::processEvents();
    }
    kvChannelData *ch(int i) { return channels.at(size_t(i)).get(); }
    // The disk model loaded with one record folder, the current one.
    void loadOneFolder(kvLocalRecDiskModel &disks)
    {
        const QString folder = home.path() + QStringLiteral("/rec");
        QDir().mkpath(folder);
        kvtest::saveOneRecordFolder(folder);
        disks.load();
        ASSERT_EQ(disks.rowCount(), 1);
    }
    QString cell(QAbstractItemModel *m, int row, int column) { return m->index(row, column).data().toString(); }

    dbtest::Databases dbs;
    QTemporaryDir home;
    QString savedSettings;
    QByteArray savedHome;
    PageEnv env;
    DeviceIteminfo device;
    std::vector<std::unique_ptr<kvChannelData>> channels;
    KvLocalRecordStrategy strategy;
    KvLocalRecordOperator::StrategyLookup lookup;
    std::unique_ptr<KvLocalRecordOperator> engine;
    std::unique_ptr<LocalRecOperatModel> operations;
    std::unique_ptr<LocalRecShowModel> shown;
    QStringList reports;
};

TEST_F(LocalRecordPages, every_status_code_has_its_text_and_an_unknown_code_the_fallback)
{
    struct Case {
        int code;
        int text;
    };
    for (const Case &c : {Case{0, 1004}, Case{2, 988}, Case{3, 1006}, Case{4, 990}, Case{5, 991}, Case{6, 992}, Case{8, 1007},
                          Case{9, 1008}, Case{10, 1005}, Case{11, 1009}, Case{12, 1057}, Case{1, 993}, Case{7, 993}, Case{-1, 993},
                          Case{13, 993}}) {
        EXPECT_EQ(LocalRecOperatModel::statusTextId(c.code), c.text) << c.code;
        EXPECT_FALSE(LoadStringFromID(c.text).startsWith(QLatin1Char('['))) << c.text; // a text, not the id
    }
}

TEST_F(LocalRecordPages, the_tables_follow_the_engine_list_and_reports_of_unknown_channels_are_dropped)
{
    listAll();
    ASSERT_EQ(operations->rowCount(), 3);
    ASSERT_EQ(shown->rowCount(), 3);
    // Rows in ascending id order, numbered from 1, with device, channel, stream, status, strategy.
    EXPECT_EQ(cell(operations.get(), 0, 1), "1");
    EXPECT_EQ(cell(operations.get(), 2, 2), "Warehouse NVR");
    EXPECT_EQ(cell(operations.get(), 1, 3), "Yard");
    EXPECT_EQ(cell(operations.get(), 0, 4), LoadStringFromID(272));
    EXPECT_EQ(cell(operations.get(), 0, 5), LoadStringFromID(1005));
    EXPECT_EQ(cell(operations.get(), 0, 6), "Plan-1");
    EXPECT_EQ(cell(shown.get(), 2, 2), "Dock");
    EXPECT_EQ(cell(shown.get(), 1, 3), LoadStringFromID(272));
    EXPECT_EQ(cell(shown.get(), 1, 4), "Plan-1");
    EXPECT_EQ(operations->index(0, 5).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    EXPECT_EQ(operations->flags(operations->index(0, 0)), Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    EXPECT_EQ(operations->flags(operations->index(0, 3)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);

    // A status report moves the row's text; one for a channel the engine
    // does not list (deleted meanwhile) adds nothing.
    operations->localRecordStatusChanegeRes(102, kvlocalrecord::ChannelOffline);
    EXPECT_EQ(cell(operations.get(), 1, 5), LoadStringFromID(1006));
    operations->localRecordStatusChanegeRes(999, kvlocalrecord::Recording);
    EXPECT_EQ(operations->rowCount(), 3);

    // A strategy that is gone leaves stream and strategy empty.
    ch(0)->setLocalRecordStrategyID(8);
    EXPECT_EQ(cell(operations.get(), 0, 4), QString());
    EXPECT_EQ(cell(operations.get(), 0, 6), QString());
    EXPECT_EQ(cell(shown.get(), 0, 4), QString());

    // The engine keeps the binding it listed until the page tells it of a save.
    auto boundTo = [this](quint64 id) {
        for (const KvLocalRecordPlan &p : engine->channelSwitches())
            if (p.ChannelID == id)
                return p.StrategyID;
        return qint64(-2);
    };
    EXPECT_EQ(boundTo(101), 7);
    operations->syncStrategies();
    EXPECT_EQ(boundTo(101), 8);

    // A deleted channel leaves both tables.
    engine->stopRecordForDelChannel(ch(1));
    EXPECT_EQ(operations->rowCount(), 2);
    EXPECT_EQ(shown->rowCount(), 2);
    EXPECT_EQ(cell(operations.get(), 1, 3), "Dock");
    EXPECT_EQ(engine->listedChannel(102), nullptr);
}

TEST_F(LocalRecordPages, the_header_box_shows_none_some_or_all_rows_checked)
{
    QSignalSpy header(operations.get(), &LocalRecOperatModel::checkStateToHeaderView);
    operations->analyseDataChange();
    ASSERT_EQ(header.size(), 1);
    EXPECT_EQ(header.takeLast().at(0).toInt(), 0); // no rows
    listAll();
    struct Case {
        int checked;
        int state;
    };
    for (const Case &c : {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{3, 2}}) {
        for (int i = 0; i < 3; ++i)
            operations->setData(operations->index(i, 0), i < c.checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        header.clear();
        operations->analyseDataChange();
        ASSERT_EQ(header.size(), 1);
        EXPECT_EQ(header.at(0).at(0).toInt(), c.state) << c.checked;
    }
    // Only the check-state role is accepted.
    EXPECT_FALSE(operations->setData(operations->index(0, 0), 0, Qt::EditRole));
    operations->onCheckStateChange(Qt::Unchecked);
    EXPECT_EQ(operations->checkedCount(), 0);
}

TEST_F(LocalRecordPages, start_takes_checked_channels_not_yet_started_and_stop_leaves_unchecked_ones_recording)
{
    listAll();
    ch(0)->setLocalRecordEnable(Qt::Checked);
    ch(1)->setLocalRecordEnable(Qt::Unchecked);
    ch(2)->setLocalRecordEnable(Qt::Checked);
    ch(2)->setIsStart(true); // already started
    reports.clear();
    operations->StartCheckedRecord(QStringLiteral("/srv/rec"));
    EXPECT_EQ(reports.join(' ').toStdString(), "101:12");
    EXPECT_TRUE(ch(0)->getIsStart());
    EXPECT_FALSE(ch(1)->getIsStart());
    EXPECT_EQ(engine->recordPath(), "/srv/rec");
    EXPECT_EQ(operations->getRecordChs(), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(cell(operations.get(), 0, 5), LoadStringFromID(1057));

    ch(1)->setIsStart(true); // started earlier, now unchecked: keeps recording
    QSignalSpy done(operations.get(), &LocalRecOperatModel::StopRecordComplete);
    reports.clear();
    operations->StopCheckedRecord();
    EXPECT_EQ(done.size(), 1);
    EXPECT_EQ(reports.join(' ').toStdString(), "101:2 103:2");
    EXPECT_FALSE(ch(0)->getIsStart());
    EXPECT_TRUE(ch(1)->getIsStart());
    EXPECT_FALSE(ch(2)->getIsStart());
}

TEST_F(LocalRecordPages, a_running_worker_stops_the_checked_channels_and_then_reports_the_end)
{
    listAll();
    operations->onCheckStateChange(Qt::Checked);
    operations->StartCheckedRecord(QStringLiteral("/srv/rec"));
    engine->RecordScheRun();
    QSignalSpy done(operations.get(), &LocalRecOperatModel::StopRecordComplete);
    operations->StopCheckedRecord();
    ASSERT_TRUE(done.size() == 1 || done.wait(kvtest::deadlineMs(20000)));
    EXPECT_EQ(operations->getRecordChs(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(cell(operations.get(), 2, 5), LoadStringFromID(988));
}

// Presses the left button at a point of a cell through the delegate.
bool press(QAbstractItemDelegate &d, QAbstractItemModel *m, const QModelIndex &i, const QRect &cell, QPoint at,
           QEvent::Type type = QEvent::MouseButtonPress)
{
    QStyleOptionViewItem option;
    option.rect = cell;
    QMouseEvent e(type, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    return d.editorEvent(&e, m, option, i);
}

QPoint checkIndicatorCentre(const QRect &cell)
{
    QStyleOptionViewItem option;
    option.rect = cell;
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    return QApplication::style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, nullptr).center();
}

TEST_F(LocalRecordPages, a_press_inside_the_check_box_flips_the_row_and_elsewhere_changes_nothing)
{
    listAll();
    LocalRecDelegate delegate;
    const QRect cell(0, 0, 40, 30);
    const QModelIndex i = operations->index(0, 0);
    const QPoint inside = checkIndicatorCentre(cell);
    struct Case {
        Qt::CheckState before;
        Qt::CheckState after;
    };
    for (const Case &c : {Case{Qt::Unchecked, Qt::Checked}, Case{Qt::PartiallyChecked, Qt::Checked}, Case{Qt::Checked, Qt::Unchecked}}) {
        ch(0)->setLocalRecordEnable(c.before);
        EXPECT_TRUE(press(delegate, operations.get(), i, cell, inside));
        EXPECT_EQ(ch(0)->getLocalRecordEnable(), c.after) << c.before;
    }
    ch(0)->setLocalRecordEnable(Qt::Unchecked);
    EXPECT_FALSE(press(delegate, operations.get(), i, cell, QPoint(38, 28)));
    EXPECT_FALSE(press(delegate, operations.get(), operations->index(0, 3), cell, inside));
    EXPECT_FALSE(press(delegate, operations.get(), i, cell, inside, QEvent::MouseButtonRelease));
    EXPECT_EQ(ch(0)->getLocalRecordEnable(), Qt::Unchecked);
}

// A table model whose column 6 may be disabled, for the disk delegate.
class Cells : public QAbstractTableModel {
public:
    bool enabled = true;
    int rowCount(const QModelIndex & = QModelIndex()) const override { return 3; }
    int columnCount(const QModelIndex & = QModelIndex()) const override { return 8; }
    QVariant data(const QModelIndex &, int) const override { return QVariant(); }
    Qt::ItemFlags flags(const QModelIndex &) const override { return enabled ? Qt::ItemIsEnabled : Qt::NoItemFlags; }
};

TEST_F(LocalRecordPages, the_edit_button_asks_on_a_release_inside_and_a_double_click_on_the_folder_asks_too)
{
    EXPECT_EQ(kvlocaldiskdelegate::buttonRect(QRect(100, 10, 50, 30)), QRect(115, 15, 20, 20));
    Cells cells;
    kvlocaldiskdelegate delegate;
    QSignalSpy modify(&delegate, &kvlocaldiskdelegate::ModifyPath);
    QSignalSpy change(&delegate, &kvlocaldiskdelegate::ChangePath);
    const QRect cell(100, 10, 50, 30);
    const QModelIndex button = cells.index(2, 6);
    EXPECT_FALSE(press(delegate, &cells, button, cell, QPoint(125, 25)));
    EXPECT_TRUE(press(delegate, &cells, button, cell, QPoint(125, 25), QEvent::MouseButtonRelease));
    ASSERT_EQ(modify.size(), 1);
    EXPECT_EQ(modify.at(0).at(0).toInt(), 2);
    press(delegate, &cells, button, cell, QPoint(125, 25));
    press(delegate, &cells, button, cell, QPoint(145, 38), QEvent::MouseButtonRelease); // released outside
    EXPECT_EQ(modify.size(), 1);

    press(delegate, &cells, cells.index(1, 2), cell, QPoint(110, 20), QEvent::MouseButtonDblClick);
    press(delegate, &cells, cells.index(1, 3), cell, QPoint(110, 20), QEvent::MouseButtonDblClick);
    ASSERT_EQ(change.size(), 1);
    EXPECT_EQ(change.at(0).at(0).toInt(), 1);

    cells.enabled = false;
    EXPECT_FALSE(press(delegate, &cells, button, cell, QPoint(125, 25), QEvent::MouseButtonRelease));
    press(delegate, &cells, cells.index(1, 2), cell, QPoint(110, 20), QEvent::MouseButtonDblClick);
    EXPECT_EQ(modify.size(), 1);
    EXPECT_EQ(change.size(), 1);
}

TEST_F(LocalRecordPages, the_folder_editor_keeps_a_reserve_between_the_disk_least_and_its_free_space)
{
    struct Case {
        const char *text;
        bool root;
        bool accepted;
        quint64 reservedMiB;
        const char *shown;
    };
    const Case cases[] = {
        {"2.5", false, true, 2560, "2.500"},  {"2.5", true, false, 0, ""},  {"3", true, true, 3072, "3.000"},
        {"100", false, true, 102400, "100.000"}, // all the free space: the folder counts as full at the next scan
        {"100.01", false, false, 0, ""},      {"abc", false, false, 0, ""}, {"-1", false, false, 0, ""},
        {"", false, false, 0, ""},            {"nan", false, false, 0, ""},
    };
    for (const Case &c : cases) {
        kvLocalRecDiskModel::Shown row;
        row.path = QStringLiteral("/srv/rec");
        row.freeMiB = 100 * 1024;
        row.reservedMiB = 1;
        row.sizeText = QStringLiteral("0.001");
        row.isRoot = c.root;
        kvModifyLocalRecConfigWidget editor(&row);
        int accepted = 0;
        QObject::connect(&editor, &Widget_DialogBase::doneRequest, [&](ResultType r, QObject *) { accepted += r == ResultAccepted; });
        Msg()->popup() ? Msg()->popup()->textLabel()->clear() : void();
        editor.sizeEdit()->setText(QLatin1String(c.text));
        EXPECT_EQ(editor.save(), c.accepted) << c.text;
        EXPECT_EQ(accepted, c.accepted ? 1 : 0) << c.text;
        if (c.accepted) {
            EXPECT_EQ(row.reservedMiB, c.reservedMiB) << c.text;
            EXPECT_EQ(row.sizeText, QLatin1String(c.shown)) << c.text;
        } else {
            EXPECT_EQ(row.reservedMiB, 1u) << c.text;
            EXPECT_EQ(lastMessage(), LoadStringFromID(2017)) << c.text;
        }
    }
}

KvLocalRecordPageServices services(localrecordscheduleModelMng *mng, LocalRecOperatModel *ops, LocalRecShowModel *shown,
                                   kvLocalRecDiskModel *disks = nullptr)
{
    KvLocalRecordPageServices s;
    s.strategies = mng;
    s.operations = ops;
    s.shown = shown;
    s.disks = disks;
    return s;
}

TEST_F(LocalRecordPages, the_schedule_tab_names_adds_refuses_deletes_and_saves_strategies)
{
    localrecordscheduleModelMng mng;
    mng.init(nullptr);
    localrecordscheduleWidget page(services(&mng, operations.get(), shown.get()));
    // A first start shows one strategy, "-1", selected and loaded.
    ASSERT_EQ(page.strategyList()->count(), 1);
    const QString first = LoadStringFromID(491).replace(QStringLiteral("%1"), QStringLiteral("-1"));
    EXPECT_EQ(page.strategyList()->item(0)->text(), first);
    ASSERT_NE(page.currentStrategy(), nullptr);
    EXPECT_EQ(page.switchTime()->value(), page.currentStrategy()->switchFileTime);

    // Names ending in 1, 2 and 5: the next ends in 6.
    page.addStrategy();
    mng.getLocalRecordStrategy(1);
    page.strategyList()->item(1)->setText(QStringLiteral("x-5"));
    page.addStrategy();
    EXPECT_EQ(page.strategyList()->item(2)->text(), LoadStringFromID(491).replace(QStringLiteral("%1"), QStringLiteral("-6")));
    while (page.strategyList()->count() < 10)
        page.addStrategy();
    page.addStrategy();
    EXPECT_EQ(page.strategyList()->count(), 10);
    EXPECT_EQ(mng.strategyCount(), 10);
    EXPECT_EQ(lastMessage(), LoadStringFromID(538));

    // Clear then Save stores an empty week, the stream and the file length.
    page.strategyList()->setCurrentRow(0);
    page.itemClickRes(page.strategyList()->item(0));
    KvLocalRecordStrategy *s = page.currentStrategy();
    ASSERT_NE(s, nullptr);
    quint8 *cells = page.scheduleFrame()->getData();
    cells[3] = 1;
    page.ClearSchedule();
    page.switchTime()->setValue(12);
    QSignalSpy saved(operations.get(), &LocalRecOperatModel::dbSchedulesNotify);
    page.SaveConcreteStrategy();
    ASSERT_TRUE(saved.size() == 1 || saved.wait(kvtest::deadlineMs(20000)));
    EXPECT_TRUE(saved.at(0).at(1).toBool());
    QCoreApplication::processEvents();
    EXPECT_EQ(lastMessage(), LoadStringFromID(972));
    const QStringList stored = dbtest::localColumn(
        QStringLiteral("SELECT switchFileTime || '|' || SundayPlan || '|' || ifnull(SunStr, '') || ifnull(MonStr, '') || "
                       "ifnull(TuesStr, '') || ifnull(WedStr, '') || ifnull(ThurStr, '') || ifnull(FriStr, '') || "
                       "ifnull(SatStr, '') FROM TLocalRecordStrategy WHERE ID = %1")
            .arg(s->id));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.at(0), QStringLiteral("12|") + QStringLiteral("0,").repeated(48) + QStringLiteral("|"));

    // Deleting every strategy leaves none current; Save then says so.
    kvwidgets::setDialogRunner([](Dialog_Base *) { return int(ResultConfirmed); });
    while (page.strategyList()->count() > 0) {
        page.strategyList()->setCurrentRow(0);
        page.delStraTegy();
    }
    kvwidgets::setDialogRunner(nullptr);
    EXPECT_EQ(mng.strategyCount(), 0);
    EXPECT_EQ(page.currentStrategy(), nullptr);
    page.SaveConcreteStrategy();
    EXPECT_EQ(lastMessage(), LoadStringFromID(971));
}

TEST_F(LocalRecordPages, the_page_refuses_start_without_folder_or_checked_channel_and_its_switch_alternates)
{
    localrecordscheduleModelMng mng;
    mng.init(nullptr);
    kvLocalDiskMng disks;
    KvLocalRecordPageServices s = services(&mng, operations.get(), shown.get());
    s.diskMng = &disks;
    kvLocalRecordSchedule page(s);
    // No channel listed: the switch says so.
    page.OpenOrCloseRecordSchedule();
    EXPECT_EQ(lastMessage(), LoadStringFromID(1361));
    listAll();
    // No record folder.
    page.recManager()->OnStartCheckedRecord();
    EXPECT_EQ(lastMessage(), LoadStringFromID(1021));
    KvRecordDiskRow row;
    row.path = QStringLiteral("/srv/rec");
    row.kind = KvRecordDiskRow::kCurrent;
    disks.setFolders({row});
    // No channel checked.
    Msg()->popup()->textLabel()->clear();
    page.recManager()->OnStartCheckedRecord();
    EXPECT_EQ(lastMessage(), LoadStringFromID(2237));
    page.recManager()->OnStopCheckedRecord();
    EXPECT_EQ(lastMessage(), LoadStringFromID(2237));
    EXPECT_EQ(operations->getRecordChs(), 0);

    // The switch checks every row and starts them, then stops them.
    reports.clear();
    page.OpenOrCloseRecordSchedule();
    EXPECT_EQ(operations->getRecordChs(), 3);
    EXPECT_EQ(engine->recordPath(), "/srv/rec");
    EXPECT_EQ(reports.join(' ').toStdString(), "101:12 102:12 103:12");
    auto *header = qobject_cast<KvEquipmentHeadView *>(page.recManager()->recordTable()->horizontalHeader());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->state(), 2);
    reports.clear();
    page.OpenOrCloseRecordSchedule();
    EXPECT_EQ(operations->getRecordChs(), 0);
    EXPECT_EQ(reports.join(' ').toStdString(), "101:2 102:2 103:2");
    // The buttons are usable again once the stop has finished.
    EXPECT_TRUE(page.recManager()->startButton()->isEnabled());
    EXPECT_TRUE(page.recManager()->stopButton()->isEnabled());
}

// Through the edit button's path: the table and the settings show the
// reserve as typed with three decimals, and the reserve is the typed GB in
// whole MiB (3.022 GB is 3094.528 MiB).
TEST_F(LocalRecordPages, an_edited_reserve_shows_as_typed_and_keeps_its_whole_mib)
{
    kvLocalRecDiskModel disks;
    ASSERT_NO_FATAL_FAILURE(loadOneFolder(disks));
    QList<KvRecordDiskRow> measured = disks.folderRows();
    measured[0].freeMiB = 100 * 1024; // room for the reserve whatever disk the test runs on
    disks.UpdataDiskFreesize(measured);
    localrecordscheduleModelMng mng;
    mng.init(nullptr);
    kvLocalRecManger manager(services(&mng, operations.get(), shown.get(), &disks));
    bool saved = false;
    kvwidgets::setDialogRunner([&](Dialog_Base *d) {
        auto *editor = qobject_cast<kvModifyLocalRecConfigWidget *>(d->contentWidget());
        if (!editor)
            return int(ResultCancelled);
        editor->sizeEdit()->setText(QStringLiteral("3.022"));
        saved = editor->save();
        return int(saved ? ResultAccepted : ResultCancelled);
    });
    manager.ModifyVideoPath(0);
    kvwidgets::setDialogRunner(nullptr);
    ASSERT_TRUE(saved);
    EXPECT_EQ(disks.shownRows().at(0).reservedMiB, 3094u);
    EXPECT_EQ(disks.index(0, 5).data().toString(), QStringLiteral("3.022"));
    EXPECT_EQ(disks.folderRows().at(0).sizeText, QStringLiteral("3.022"));
    KvAppSettingItemBase::closeSettings();
    QSettings file(*GlobalArg::settingConfigPath(), QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("LocalRecordSaveMng/1/retainSize")).toString(), QStringLiteral("3.022"));
    EXPECT_EQ(file.value(QStringLiteral("LocalRecordSaveMng/1/reservedSize")).toULongLong(), 3094u);
}

// A folder edit and an overwrite choice that the settings file's disk cannot
// take (512 KiB, a 40 KiB file made a little larger, 36 KiB or nothing
// free; QSettings' own sync reported such a write as sound and left a cut
// file): the page says the settings are in use and written when there is
// room, the folder is in use all the same, and the file keeps what it held;
// with room the next save writes them, the overwrite choice with them.
TEST_F(LocalRecordPages, a_folder_save_the_settings_disk_cannot_take_is_said_and_keeps_the_file)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    for (const qint64 left : {qint64(36) << 10, qint64(0)}) {
        SCOPED_TRACE(left);
        const QString disk = home.path() + QStringLiteral("/settings-disk-%1").arg(left);
        QString error;
        ASSERT_TRUE(kvtest::mountSmallDisk(disk, 512 << 10, &error)) << error.toStdString();
        const QString path = disk + QStringLiteral("/client.ini");
        KvAppSettingItemBase::closeSettings();
        *GlobalArg::settingConfigPath() = path;
        for (int i = 0; i < 250; ++i)
            KvAppSettingItemBase::settings()->setValue(QStringLiteral("padding/line%1").arg(i), QString(150, QLatin1Char('p')));
        kvLocalRecDiskModel disks;
        ASSERT_NO_FATAL_FAILURE(loadOneFolder(disks));
        ASSERT_TRUE(KvAppSettingItemBase::writeSettings());
        const QByteArray before = kvtest::fileBytes(path);
        localrecordscheduleModelMng mng;
        mng.init(nullptr);
        kvLocalRecManger manager(services(&mng, operations.get(), shown.get(), &disks));
        ASSERT_TRUE(kvtest::fillDisk(disk, left));
        // In use and held for a write with room, naming the folder.
        const QString notSaved = LoadStringFromID(kSettingsHeldText).arg(kvwritefolder::shortPath(disk));

        Msg()->popup() ? Msg()->popup()->textLabel()->clear() : void();
        const QString other = home.path() + QStringLiteral("/other");
        QDir().mkpath(other);
        disks.setShownPath(0, other);
        manager.SaveDiskChange();
        EXPECT_EQ(lastMessage(), notSaved);
        EXPECT_EQ(disks.currentFolder(), other);
        EXPECT_EQ(kvtest::fileBytes(path), before);

        Msg()->popup()->textLabel()->clear();
        KvXPComboBox *box = manager.overwriteBox();
        ASSERT_GE(box->count(), 2);
        box->setCurrentIndex(box->currentIndex() == 1 ? 0 : 1);
        EXPECT_EQ(lastMessage(), notSaved);
        EXPECT_EQ(kvtest::fileBytes(path), before);

        ASSERT_TRUE(QFile::remove(disk + QStringLiteral("/.filler")));
        Msg()->popup()->textLabel()->clear();
        manager.SaveDiskChange();
        EXPECT_NE(lastMessage(), notSaved);
        KvAppSettingItemBase::closeSettings();
        QSettings file(path, QSettings::IniFormat);
        EXPECT_EQ(file.value(QStringLiteral("LocalRecordSaveMng/1/Filepath")).toString(), other);
        EXPECT_EQ(file.value(QStringLiteral("localRecord/overwriteIndex")).toInt(), box->currentData().toInt());
    }
}

TEST_F(LocalRecordPages, the_folder_table_takes_the_free_sizes_the_disk_scan_measured)
{
    kvLocalRecDiskModel disks;
    ASSERT_NO_FATAL_FAILURE(loadOneFolder(disks));
    QList<KvRecordDiskRow> measured = disks.folderRows();
    measured[0].freeMiB = 2048;
    KvRecordDiskRow elsewhere; // a row of another folder changes nothing
    elsewhere.path = home.path() + QStringLiteral("/other");
    elsewhere.freeMiB = 7;
    disks.UpdataDiskFreesize({measured.at(0), elsewhere});
    EXPECT_EQ(disks.index(0, 4).data().toString(), QStringLiteral("2.000"));
    measured[0].path = elsewhere.path;
    measured[0].freeMiB = 4096;
    disks.UpdataDiskFreesize(measured);
    EXPECT_EQ(disks.index(0, 4).data().toString(), QStringLiteral("2.000"));
}

TEST_F(LocalRecordPages, an_edition_with_a_free_folder_offers_a_placeholder_that_takes_any_folder)
{
    KvAppSettings *edition = KvAppSettings::instance();
    ASSERT_NE(edition, nullptr);
    const bool wasNormal = edition->isNormal;
    edition->isNormal = true;
    const QString folder = home.path() + QStringLiteral("/rec");
    const QString free = home.path() + QStringLiteral("/free");
    QDir().mkpath(folder);
    QDir().mkpath(free);
    kvtest::saveOneRecordFolder(folder);
    kvLocalRecDiskModel disks;
    disks.load();
    ASSERT_EQ(disks.rowCount(), 2);
    EXPECT_EQ(disks.index(1, 2).data().toString(), LoadStringFromID(3292));
    EXPECT_TRUE(disks.shownRows().at(1).custom);
    // It names no folder: checking it is refused, the header box passes it by
    // and the configuration window does not see it.
    EXPECT_FALSE(disks.setData(disks.index(1, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(lastMessage(), LoadStringFromID(3293));
    QSignalSpy header(&disks, &kvLocalRecDiskModel::checkStateToHeaderView);
    disks.onCheckStateChange(Qt::Checked);
    EXPECT_EQ(disks.shownRows().at(1).checkState, int(Qt::Unchecked));
    ASSERT_FALSE(header.isEmpty());
    EXPECT_EQ(header.last().at(0).toInt(), 2);
    EXPECT_EQ(disks.folders().size(), 1);

    // Its editor keeps no reserve and takes a folder without the disk check.
    kvLocalRecDiskModel::Shown row = disks.shownRows().at(1);
    kvModifyLocalRecConfigWidget editor(&row);
    EXPECT_TRUE(editor.sizeEdit()->isHidden());
    KvFileDialog::setDialogRunner([&](KvMacFileDialog *d) {
        d->selectFile(free);
        return int(QDialog::Accepted);
    });
    editor.browse();
    KvFileDialog::setDialogRunner(nullptr);
    EXPECT_EQ(editor.pathEdit()->text(), free);
    EXPECT_TRUE(editor.save());
    EXPECT_EQ(row.path, free);

    // Saved as a free row, it comes back as one: no second placeholder.
    disks.setShownPath(1, row.path);
    ASSERT_TRUE(disks.SaveDiskChangeState());
    kvLocalRecDiskModel again;
    again.load();
    ASSERT_EQ(again.rowCount(), 2);
    EXPECT_EQ(again.shownRows().at(1).path, free);
    EXPECT_TRUE(again.shownRows().at(1).custom);
    edition->isNormal = wasNormal;
}

TEST_F(LocalRecordPages, the_placeholder_row_belongs_to_normal_and_the_further_placeholder_edition)
{
    KvAppSettings *edition = KvAppSettings::instance();
    ASSERT_NE(edition, nullptr);
    const bool wasNormal = edition->isNormal;
    const QString folder = home.path() + QStringLiteral("/rec");
    QDir().mkpath(folder);
    kvtest::saveOneRecordFolder(folder);
    const struct {
        const char *name;
        bool normal;
        bool further;
        int rows;
    } cases[] = {{"neither", false, false, 1}, {"NORMAL", true, false, 2}, {"RECORDFOLDERPLACEHOLDER", false, true, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        edition->isNormal = c.normal;
        edition->recordFolderPlaceholderEdition = c.further;
        kvLocalRecDiskModel disks;
        disks.load();
        ASSERT_EQ(disks.rowCount(), c.rows);
        if (c.rows == 2)
            EXPECT_EQ(disks.index(1, 2).data().toString(), LoadStringFromID(3292));
    }
    edition->isNormal = wasNormal;
    edition->recordFolderPlaceholderEdition = false;
}

TEST_F(LocalRecordPages, the_channel_table_shares_its_widths_and_the_folder_column_holds_the_path)
{
    listAll();
    localrecordscheduleModelMng mng;
    mng.init(nullptr);
    kvLocalRecDiskModel disks;
    disks.load();
    kvLocalRecordSchedule page(services(&mng, operations.get(), shown.get(), &disks));
    page.resize(1280, 760);
    page.show();
    QCoreApplication::processEvents();
    QTableView *records = page.recManager()->recordTable();
    const int columns = records->model()->columnCount();
    ASSERT_GT(columns, 4);
    EXPECT_EQ(records->columnWidth(0), 20);
    EXPECT_EQ(records->columnWidth(1), 40);
    EXPECT_EQ(records->columnWidth(2), 150);
    EXPECT_EQ(records->columnWidth(3), 150);
    // The last section stretches; the others get the shared width.
    for (int c = 4; c < columns - 1; ++c)
        EXPECT_EQ(records->columnWidth(c), (records->width() - 360) / (columns - 3)) << c;

    // The folder table: at 150 pixels a record folder's path was cut, so its
    // column widens to hold the path, wherever the others leave room for it.
    QTableView *folders = page.recManager()->diskTable();
    ASSERT_GT(folders->model()->rowCount(), 0);
    const QString path = folders->model()->index(0, 2).data().toString();
    ASSERT_FALSE(path.isEmpty());
    SCOPED_TRACE(path.toStdString());
    kvtest::PathColumns(folders).check(1280);
}

// The folder table keeps the channel table's widths wherever the path leaves
// room for them: only the columns right of the path give way, and only as far
// as the path needs, never so far that a title is cut.
TEST_F(LocalRecordPages, the_folder_table_keeps_the_shared_widths_where_the_path_leaves_room)
{
    listAll();
    localrecordscheduleModelMng mng;
    mng.init(nullptr);
    kvLocalRecDiskModel disks;
    disks.load();
    kvLocalRecordSchedule page(services(&mng, operations.get(), shown.get(), &disks));
    QTableView *folders = page.recManager()->diskTable();
    QHeaderView *header = folders->horizontalHeader();
    const int columns = folders->model()->columnCount();
    ASSERT_GT(columns, 4);
    ASSERT_GT(folders->model()->rowCount(), 0);
    const QString path = folders->model()->index(0, 2).data().toString();
    kvtest::PathColumns fit(folders);
    const int headerMargins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    auto show = [&](int width) {
        page.resize(width, 760);
        page.show();
        QCoreApplication::processEvents();
    };
    for (int pageWidth : fit.widthsFor({1280, 2600}, show)) {
        SCOPED_TRACE(testing::Message() << pageWidth << " px, " << path.toStdString());
        show(pageWidth);
        fit.check(pageWidth);
        for (int c = 1; c < columns; ++c) {
            const QString title = folders->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            EXPECT_LE(header->fontMetrics().horizontalAdvance(title) + headerMargins, header->sectionSize(c))
                << title.toStdString();
        }
        int othersNeed = 60;
        for (int c = 3; c < columns; ++c)
            othersNeed += fit.floorOf(c);
        if (pageWidth == 1280 && fit.need(path) + othersNeed <= folders->viewport()->width()) {
            // The path takes from the columns right of it, not the whole rest.
            EXPECT_LT(folders->columnWidth(2) + 60 + 100 * (columns - 3), folders->viewport()->width());
        }
    }
    // A folder with a longer path, read while the page is shown, widens the
    // column again without a resize (on a page with room for either path).
    const QString longer = home.path() + QStringLiteral("/recordings/of/the/warehouse/cameras");
    show(fit.roomyWidth(fit.need(longer)));
    const int before = folders->columnWidth(2);
    ASSERT_TRUE(QDir().mkpath(longer));
    kvtest::saveOneRecordFolder(longer);
    disks.load();
    QCoreApplication::processEvents();
    ASSERT_EQ(folders->model()->index(0, 2).data().toString(), longer);
    EXPECT_GT(folders->columnWidth(2), before);
    EXPECT_LE(fit.need(longer), folders->columnWidth(2));
    EXPECT_LE(header->length(), folders->viewport()->width());
}

TEST_F(LocalRecordPages, pictures_of_both_tabs_and_the_folder_editor)
{
    listAll();
    operations->localRecordStatusChanegeRes(102, kvlocalrecord::Recording);
    ch(0)->setLocalRecordEnable(Qt::Checked);
    localrecordscheduleModelMng mng;
    mng.init(nullptr);
    kvLocalRecDiskModel disks;
    disks.load();
    kvLocalRecordSchedule page(services(&mng, operations.get(), shown.get(), &disks));
    page.resize(1280, 760);
    page.show();
    disks.setRecording(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(page.recManager()->infoLabel()->text(), LoadStringFromID(2018));
    EXPECT_FALSE(page.recManager()->diskTable()->isEnabled());
    // Every overwrite choice is shown whole in the box (the line edit keeps a
    // text margin and a small margin of its own on each side).
    auto *overwrite = page.recManager()->findChild<QComboBox *>(QStringLiteral("m_pComOverWrite"));
    ASSERT_NE(overwrite, nullptr);
    ASSERT_NE(overwrite->lineEdit(), nullptr);
    const QMargins margins = overwrite->lineEdit()->textMargins();
    const int room = overwrite->lineEdit()->contentsRect().width() - margins.left() - margins.right() - 2 * kLineEditMargin;
    for (int i = 0; i < overwrite->count(); ++i)
        EXPECT_LE(overwrite->fontMetrics().horizontalAdvance(overwrite->itemText(i)), room) << overwrite->itemText(i).toStdString();
    page.grab().save(kvtest::pictureDir() + QStringLiteral("/localrecord_page_recording.png"));
    page.tabs()->setCurrentIndex(1);
    QCoreApplication::processEvents();
    page.grab().save(kvtest::pictureDir() + QStringLiteral("/localrecord_page_schedule.png"));
    ASSERT_NE(page.findChild<kvScheduleFrame *>(), nullptr);
    EXPECT_NE(page.findChild<kvScheduleFrame *>()->labelColour(), kvScheduleFrame::kLightLabelColour);
    {
        // Both tabs as the client shows them, under its style sheet.
        const kvtest::ClientStyleSheet style;
        ASSERT_TRUE(style.ok());
        page.grab().save(kvtest::pictureDir() + QStringLiteral("/localrecord_page_schedule_client_style.png"));
        // The schedule's scale and day names are light on the dark style.
        auto *frame = page.findChild<kvScheduleFrame *>();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->labelColour(), kvScheduleFrame::kLightLabelColour);
        // The frame's own dark label colour, made for a light ground, could
        // not be read on this one (below 3:1); the light one reads (4.5:1).
        kvScheduleFrame plain;
        QPalette lightGround = plain.palette();
        lightGround.setColor(QPalette::Window, QColor(245, 247, 248));
        plain.setPalette(lightGround);
        const QRgb ground = frame->palette().color(QPalette::Window).rgb();
        EXPECT_LT(kvtest::contrastRatio(plain.labelColour().rgb(), ground), 3.0);
        EXPECT_GE(kvtest::contrastRatio(frame->labelColour().rgb(), ground), 4.5);
        page.tabs()->setCurrentIndex(0);
        QCoreApplication::processEvents();
        page.grab().save(kvtest::pictureDir() + QStringLiteral("/localrecord_page_recording_client_style.png"));
        page.tabs()->setCurrentIndex(1);
    }
    EXPECT_EQ(page.scheduleWidget()->table()->model()->rowCount(), 3);

    kvLocalRecDiskModel::Shown row;
    row.path = QStringLiteral("/srv/recordings/site-a");
    row.freeMiB = 100 * 1024;
    row.sizeText = QStringLiteral("3.000");
    kvModifyLocalRecConfigWidget editor(&row);
    editor.resize(420, 300);
    editor.show();
    QCoreApplication::processEvents();
    editor.grab().save(kvtest::pictureDir() + QStringLiteral("/localrecord_folder_editor.png"));
    EXPECT_EQ(editor.pathEdit()->text(), row.path);
}

TEST_F(LocalRecordPages, the_page_colour_follows_the_first_set_edition_flag)
{
    KvAppSettings *settings = KvAppSettings::instance();
    localrecordscheduleModelMng mng;
    mng.init(nullptr);
    kvLocalRecDiskModel disks;
    struct Case {
        bool KvAppSettings::*flag;
        QColor colour;
        bool lightLabels;
    };
    const Case cases[] = {{nullptr, QColor(245, 247, 248), false},
                          {&KvAppSettings::isTolva, QColor(119, 119, 119), false},
                          {&KvAppSettings::isMirad, QColor(185, 185, 185), false},
                          {&KvAppSettings::isSorvik, QColor(73, 73, 73), true},
                          {&KvAppSettings::isKemro, QColor(83, 83, 83), false}};
    for (const Case &c : cases) {
        if (c.flag)
            settings->*c.flag = true;
        kvLocalRecordSchedule page(services(&mng, operations.get(), shown.get(), &disks));
        if (c.flag)
            settings->*c.flag = false;
        EXPECT_EQ(page.palette().color(QPalette::Window), c.colour);
        EXPECT_EQ(page.tabs()->styleSheet().contains(QLatin1String("QLabel{color:#ffffff;}")), c.lightLabels);
    }
}

} // namespace

// The log page: its start state, the result model's filter and paging, the
// order and texts of an answer, the search refusals, a search through
// Alarm.db that survives a restart, and the workbook export read by openpyxl.
#include "DeviceIteminfo.h"
#include "KvTestSupport.h"
#include "KvSmallDisk.h"
#include "KvLineEditFades.h"
#include "KvLocalLogsModel.h"
#include "KvLog.h"
#include "KvLogDelegates.h"
#include "KvLogPage.h"
#include "KvRemoteLogObj.h"
#include "KvLogTables.h"
#include "KvLogTypeInfo.h"
#include "KvXPComboBox.h"
#include "KvDate.h"
#include "KvDateTimeEdit.h"
#include "KvDevParamWrap.h"
#include "KvClientSvgPushBtn.h"
#include "KvConnectionBurst.h"
#include "KvThemeResources.h"
#include "LogTestSupport.h"
#include "ShellDeviceTree.h"
#include "kvBaseLineEdit.h"
#include "kvChannelData.h"
#include "KvAppSettings.h"
#include "KvFlowlayout.h"
#include "devBase.h"
#include "kvTreeModel.h"

#include <QApplication>
#include <QSignalSpy>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QToolButton>
#include <thread>

namespace {

using logtest::at;
using logtest::t;

KvLogBaseClass *row(const QString &time, const QString &channel = {}, const QString &content = {})
{
    auto *r = new KvLogBaseClass;
    r->m_time = time;
    r->m_channelName = channel;
    r->m_content = content;
    return r;
}

QList<KvLogBaseClass *> rows(int n, const QString &channel = QStringLiteral("Gate"))
{
    QList<KvLogBaseClass *> list;
    for (int i = 0; i < n; ++i)
        list << row(QDateTime(QDate(2024, 3, 9), QTime(0, 0)).addSecs(i).toString("yyyy-MM-dd hh:mm:ss"), channel,
                    QStringLiteral("row %1").arg(i));
    return list;
}

void deliver(QObject *page, QList<KvLogBaseClass *> list)
{
    QlogEvent event(QEvent::Type(CustomEventType::LogRows), list, page);
    QCoreApplication::sendEvent(page, &event);
}

// A device session whose asynchronous log query the test answers from a
// thread of its own, as the SDK does.
class AsyncLogSession : public kvDev {
public:
    AsyncLogSession() : kvDev(0) {}
    int startAsyncQueryJson(async_query_json_param *param) override
    {
        requests << QJsonDocument::fromJson(QByteArray(param->json, int(param->json_length))).object();
        callback = param->callback;
        user = param->user;
        return 5;
    }
    int stopAsyncJson(void *) override { return 0; }
    void answer(const QByteArray &text)
    {
        std::thread sdk([this, text] { callback(text.constData(), text.size(), user); });
        sdk.join();
    }
    QList<QJsonObject> requests;
    kv_async_json_callback callback = nullptr;
    void *user = nullptr;
};

void clickTab(QTabWidget *tabs, int index)
{
    QTabBar *bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
}

class LogPage : public logtest::LogDb {
protected:
    void SetUp() override
    {
        LogDb::SetUp();
        kvInitThemeResources();
        KvLogPage::setWaitHooks([this](QWidget *) { ++waits; }, [] {});
        KvLogPage::setMessageSink([this](const QString &text, bool) { messages << text; });
        page = std::make_unique<KvLogPage>();
    }
    void TearDown() override
    {
        kvtest::settleClearButtonFades(page.get());
        page.reset();
        KvLogPage::setSaveDialog(nullptr);
        LogDb::TearDown();
    }
    void save(const char *name)
    {
        page->resize(1455, 765);
        page->show();
        QCoreApplication::processEvents();
        page->grab().save(kvtest::pictureDir() + QStringLiteral("/log_page_%1.png").arg(name));
    }
    QStringList messages;
    int waits = 0;
    std::unique_ptr<KvLogPage> page;
};

TEST_F(LogPage, opens_on_the_local_alarm_log_with_no_paging_bar)
{
    EXPECT_EQ(page->currentPage(), 1);
    EXPECT_EQ(page->m_pLabPages->text(), "/1");
    for (QWidget *b : {static_cast<QWidget *>(page->m_pBtnFrist), static_cast<QWidget *>(page->m_pBtnPrev),
                       static_cast<QWidget *>(page->m_pBtnNext), static_cast<QWidget *>(page->m_pBtnLast)}) {
        EXPECT_FALSE(b->isEnabled());
        EXPECT_FALSE(b->isVisibleTo(page.get()));
    }
    EXPECT_FALSE(page->m_pBtnBackup->isEnabled());
    EXPECT_FALSE(page->m_pBtnImport->isVisibleTo(page.get()));
    EXPECT_EQ(page->m_pComMainType->count(), 3);
    EXPECT_EQ(page->m_pComSubType->count(), KvLog::getLogSubTypeList(0).size());
    EXPECT_EQ(page->m_pComUser->itemText(0), t(14));
    EXPECT_EQ(page->m_pDateStart->getDateTime().time(), QTime(0, 0, 0));
    EXPECT_EQ(page->m_pDateEnd->getDateTime().time(), QTime(23, 59, 59));
    EXPECT_TRUE(page->m_pListDev->count() == 0); // no online device with device logs
    save("start");
}

// The side tab that is not chosen draws its icon in a muted light grey that
// reads on the dark tab bar (it was dark blue on dark).
TEST_F(LogPage, the_side_tab_not_chosen_shows_a_light_icon)
{
    for (int shownTab : {0, 1}) {
        page->m_pTabWidget->setCurrentIndex(shownTab);
        QCoreApplication::processEvents();
        const int other = 1 - shownTab;
        const QImage icon = page->m_pTabWidget->tabIcon(other).pixmap(48, 48).toImage();
        ASSERT_FALSE(icon.isNull()) << other;
        int brightest = 0;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                if (qAlpha(icon.pixel(x, y)) > 200)
                    brightest = qMax(brightest, qGray(icon.pixel(x, y)));
        EXPECT_GT(brightest, 130) << other;
    }
}

// The remote tab lists the online devices with device logs whose group is
// in the tree and is no PoE switch group; every deletion or connection
// change of the device model rebuilds the list.
TEST_F(LogPage, the_remote_tab_lists_online_devices_with_logs_outside_switch_groups)
{
    page.reset(); // a page made once the models exist
    shelltest::DeviceTree models;
    models.group(1, 0, QStringLiteral("Devices"), kvTree::DeviceRoot);
    for (quint64 id : {10, 11, 12})
        models.group(id, 1, QStringLiteral("group %1").arg(id), kvTree::Group);
    DeviceIteminfo *nvr = models.device(501, 10, QStringLiteral("NVR"));
    DeviceIteminfo *camera = models.device(502, 11, QStringLiteral("Camera"));
    DeviceIteminfo *poe = models.device(503, 12, QStringLiteral("Switch"));
    DeviceIteminfo *lost = models.device(504, 13, QStringLiteral("No group"));
    DeviceIteminfo *plain = models.device(505, 10, QStringLiteral("No device logs"));
    KvDeviceRecord record = poe->stored();
    record.m_devType = kvTreeEnv::kDevTypeSwitch;
    poe->setStored(record);
    for (DeviceIteminfo *d : {nvr, camera, poe, lost, plain}) {
        if (!d->m_paramWrap)
            d->m_paramWrap = new KvDevParamWrap(d); // what a login makes; the device owns it
        d->m_paramWrap->m_bApiDev = d != plain;
        d->m_connectStatus = d == camera ? 0 : 1;
    }
    page = std::make_unique<KvLogPage>();
    const auto listed = [this] {
        QStringList names;
        for (int i = 0; i < page->m_pListDev->count(); ++i)
            names << page->m_pListDev->item(i)->text();
        return names;
    };
    EXPECT_EQ(listed(), QStringList{QStringLiteral("NVR")});
    camera->m_connectStatus = 1;
    emit models.devices()->devConnectStatusChange(502);
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("NVR"), QStringLiteral("Camera")}));
    nvr->m_connectStatus = 0;
    emit models.devices()->delDevForVMSOpReq(501);
    EXPECT_EQ(listed(), QStringList{QStringLiteral("Camera")});
    page->m_pTabWidget->setCurrentIndex(1);
    save("remote_devices");
    page.reset();
}

// A whole site coming back on line: a burst of connection changes rebuilds
// the remote tab's list at once and once more after the burst, with the
// devices as they are then; not once per change. A device being deleted
// leaves the list at once.
TEST_F(LogPage, a_burst_of_connection_changes_rebuilds_the_device_list_a_few_times_not_once_per_change)
{
    page.reset(); // a page made once the models exist
    shelltest::DeviceTree models;
    models.group(1, 0, QStringLiteral("Devices"), kvTree::DeviceRoot);
    QList<DeviceIteminfo *> recorders;
    for (quint64 id = 1; id <= 50; ++id) {
        models.group(100 + id, 1, QStringLiteral("group %1").arg(id), kvTree::Group);
        DeviceIteminfo *d = models.device(id, 100 + id, QStringLiteral("NVR %1").arg(id));
        d->m_paramWrap = new KvDevParamWrap(d); // what a login makes; the device owns it
        d->m_paramWrap->m_bApiDev = true;
        d->m_connectStatus = 0;
        recorders << d;
    }
    page = std::make_unique<KvLogPage>();
    ASSERT_EQ(page->m_pListDev->count(), 0);
    QSignalSpy rebuilds(page->m_pListDev->model(), &QAbstractItemModel::modelReset);
    const auto change = kvtest::backOnLineInTurn(recorders);
    const kvtest::BurstRebuilds pageShows{
        [&] { return rebuilds.count(); },
        [&] { EXPECT_EQ(page->m_pListDev->count(), 1) << "the list as it was at the first change"; },
        [&] { return page->m_pListDev->count() == 50; }};
    ASSERT_NO_FATAL_FAILURE(kvtest::expectBurstRebuilds(models.devices(), change, pageShows));

    emit models.devices()->delDevForVMSOpReq(7);
    ASSERT_EQ(page->m_pListDev->count(), 49);
    for (int i = 0; i < page->m_pListDev->count(); ++i)
        EXPECT_NE(page->m_pListDev->item(i)->text(), QStringLiteral("NVR 7"));
    EXPECT_EQ(rebuilds.count(), 2) << "a deletion takes its entry out without a rebuild";
    page.reset();
}

TEST_F(LogPage, model_filters_by_key_and_pages_by_thirty)
{
    KvLocalLogsModel model;
    EXPECT_EQ(model.onePageLogs(1, QString(), true), 1);
    EXPECT_EQ(model.columnCount(), 6);
    QList<KvLogBaseClass *> list = rows(61);
    list[5]->m_channelName = QStringLiteral("Camera 1");
    list[6]->m_content = QStringLiteral("CAM-2 moved");
    list[7]->m_deviceName = QStringLiteral("cam device");
    list[8]->m_typeName = QStringLiteral("cam type");
    model.setLogs(list);
    EXPECT_EQ(model.onePageLogs(1, QString(), true), 3);
    EXPECT_EQ(model.onePageLogs(9, QString(), false), 3);
    EXPECT_EQ(model.rowCount(), 1); // page 3 of 61 rows
    EXPECT_EQ(model.data(model.index(0, 0)).toInt(), 1);
    model.onePageLogs(0, QString(), false);
    EXPECT_EQ(model.rowCount(), 30);
    EXPECT_EQ(model.onePageLogs(1, QStringLiteral("cam"), true), 1);
    EXPECT_EQ(model.filtercount(), 2);
    model.updateHeaderData(2, true);
    model.onePageLogs(1, QString(), true);
    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), list[0]->m_typeName);
    model.updateHeaderData(0, false);
    model.onePageLogs(1, QString(), true);
    EXPECT_EQ(model.columnCount(), 8);
    EXPECT_EQ(model.data(model.index(0, 6)).toString(), QString()); // no record mark
    EXPECT_EQ(model.headerData(3, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), 132);
}

TEST_F(LogPage, an_answer_is_shown_oldest_first_with_the_sub_type_texts_and_paged)
{
    QList<KvLogBaseClass *> list = rows(61, QStringLiteral("Camera"));
    std::reverse(list.begin(), list.end());
    list[0]->m_content = QStringLiteral("MotionStart");
    list[1]->m_content = QStringLiteral("NoSuchKey");
    deliver(page.get(), list);
    EXPECT_EQ(page->pageCount(), 3);
    EXPECT_EQ(page->model()->getFilterLogForIndex(0)->m_time, "2024-03-09 00:00:00");
    EXPECT_EQ(page->model()->getFilterLogForIndex(60)->m_content, t(2132));
    EXPECT_EQ(page->model()->getFilterLogForIndex(59)->m_content, "NoSuchKey");
    EXPECT_TRUE(page->m_pBtnBackup->isEnabled());
    EXPECT_EQ(page->m_pLabItems->text(), t(472));
    page->lastPage();
    EXPECT_EQ(page->model()->rowCount(), 1);
    EXPECT_FALSE(page->m_pBtnNext->isEnabled());
    EXPECT_TRUE(page->m_pBtnPrev->isEnabled());
    page->m_pEditPage->setText("4");
    QTest::keyClick(page->m_pEditPage, Qt::Key_Return);
    EXPECT_EQ(messages, QStringList{t(192)});
    page->m_pEditPage->setText("2");
    QTest::keyClick(page->m_pEditPage, Qt::Key_Return);
    EXPECT_EQ(page->currentPage(), 2);
    // The key keeps the page while enough rows remain.
    page->m_LineChannelName->setText("camera");
    EXPECT_EQ(page->currentPage(), 2);
    page->m_LineChannelName->setText("row 5");
    EXPECT_EQ(page->currentPage(), 1);
    EXPECT_EQ(page->pageCount(), 1);
    page->setControlPageBtn(true);
    save("rows");
}

TEST_F(LogPage, many_rows_are_shown_with_a_notice)
{
    deliver(page.get(), rows(KvLogPage::kManyRows));
    EXPECT_EQ(messages, QStringList{t(1211)});
    EXPECT_EQ(page->pageCount(), 134);
}

TEST_F(LogPage, device_times_read_month_first)
{
    struct Case {
        const char *text;
        QDateTime expected;
    };
    const Case cases[] = {
        {"03/04/2024 10:00:00", QDateTime(QDate(2024, 3, 4), QTime(10, 0))},
        {"13/04/2024 10:00:00", QDateTime(QDate(2024, 4, 13), QTime(10, 0))},
        {"2024-03-04 10:00:00", QDateTime(QDate(2024, 3, 4), QTime(10, 0))},
        // A period keeps its date and the 8 characters after the 9 it drops.
        {"[03/04/2024] 10:00:00-10:05:00", QDateTime(QDate(2024, 3, 4), QTime(10, 5))},
        {"[2024-03-04] 07:05:01-07:06:00", QDateTime(QDate(2024, 3, 4), QTime(7, 6))},
        {"yesterday", QDateTime()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(KvLogPage::getLogsDateTime(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST_F(LogPage, paging_display_clamps_the_current_page)
{
    deliver(page.get(), rows(0));
    EXPECT_EQ(page->m_pLabPages->text(), "/1");
    EXPECT_FALSE(page->m_pBtnBackup->isEnabled());
    deliver(page.get(), rows(150)); // 5 pages
    page->m_pEditPage->setText("5");
    QTest::keyClick(page->m_pEditPage, Qt::Key_Enter);
    EXPECT_FALSE(page->m_pBtnNext->isEnabled());
    EXPECT_TRUE(page->m_pBtnFrist->isEnabled());
    page->prevPage();
    page->prevPage();
    page->firstPage();
    page->prevPage();
    EXPECT_EQ(page->currentPage(), 1);
}

TEST_F(LogPage, refused_searches_say_why)
{
    struct Case {
        int mainType;
        int subType;
        int endHour;
        bool started;
        QStringList messages;
    };
    const Case cases[] = {
        {0, 0, 23, false, {t(1115)}}, // alarm log without a channel
        {1, 3, 23, false, {t(1115)}}, // operation sub-type 3 needs channels
        {1, 2, 23, true, {}},
        {2, 0, 23, true, {}},
        {2, 0, 0, false, {t(473)}}, // start equal to end
    };
    for (const Case &c : cases) {
        messages.clear();
        page->m_pComMainType->setCurrentIndex(c.mainType);
        page->logTypeCurrentIndexChangedRes(c.mainType);
        page->m_pComSubType->setCurrentIndex(c.subType);
        page->m_pDateEnd->setDateTime(QDateTime(page->m_pDateStart->getDateTime().date(), QTime(c.endHour, 0)));
        EXPECT_EQ(page->OnSearchLocalLog(), c.started) << c.mainType << " " << c.subType;
        EXPECT_EQ(messages, c.messages) << c.mainType << " " << c.subType;
    }
    // The device tab: no device chosen.
    page->m_pTabWidget->setCurrentIndex(1);
    page->SetMainTypeForIndex(1);
    page->SetVisbleForIndex(1);
    EXPECT_FALSE(page->m_pComUser->isVisibleTo(page.get()));
    EXPECT_TRUE(page->m_LineChannelName->isVisibleTo(page.get()));
    EXPECT_EQ(page->m_pComMainType->count(), 8);
    EXPECT_EQ(page->m_pComMainType->itemData(7).toInt(), 7);
    EXPECT_EQ(page->m_pComMainType->itemText(7), t(2558));
    messages.clear();
    page->m_pDateEnd->setDateTime(QDateTime(page->m_pDateStart->getDateTime().date(), QTime(23, 0)));
    EXPECT_FALSE(page->OnSearchRemoteLog());
    EXPECT_EQ(messages, QStringList{t(474)});
    save("device_tab");
}

// Every refused search leaves the last answer on show (rows, count, export)
// and still shows the page controls, under the column set it switched to.
TEST_F(LogPage, a_refused_search_keeps_the_last_answer_on_show)
{
    struct Case {
        const char *name;
        int tab;
        int mainType;
        int endHour;
        int message;
        int columns;
    };
    const Case cases[] = {
        {"alarm_log_without_a_channel", 0, 0, 23, 1115, 6},
        {"start_not_before_end", 0, 2, 0, 473, 4},
        {"device_logs_without_a_device", 1, 0, 23, 474, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        kvtest::settleClearButtonFades(page.get());
        page = std::make_unique<KvLogPage>();
        page->model()->updateHeaderData(c.mainType == 2 ? 0 : 2, true);
        deliver(page.get(), rows(3, QStringLiteral("Camera")));
        ASSERT_EQ(page->model()->rowCount(), 3);
        ASSERT_TRUE(page->m_pBtnBackup->isEnabled());
        const int columnsBefore = page->model()->columnCount();
        const QString itemsBefore = page->m_pLabItems->text();
        page->m_pTabWidget->setCurrentIndex(c.tab);
        page->SetMainTypeForIndex(c.tab);
        page->SetVisbleForIndex(c.tab);
        if (c.tab == 0) {
            page->m_pComMainType->setCurrentIndex(c.mainType);
            page->logTypeCurrentIndexChangedRes(c.mainType);
        }
        page->m_pDateEnd->setDateTime(QDateTime(page->m_pDateStart->getDateTime().date(), QTime(c.endHour, 0)));
        messages.clear();
        const int waitsBefore = waits;
        page->searchBtnOnClicked();
        EXPECT_EQ(messages, QStringList{t(c.message)});
        EXPECT_EQ(waits, waitsBefore) << "nothing was searched";
        EXPECT_EQ(page->model()->rowCount(), 3);
        EXPECT_EQ(page->model()->filtercount(), 3);
        EXPECT_EQ(page->m_pLabItems->text(), itemsBefore);
        EXPECT_TRUE(page->m_pBtnBackup->isEnabled());
        EXPECT_TRUE(page->m_pBtnFrist->isVisibleTo(page.get()));
        EXPECT_NE(page->model()->columnCount(), columnsBefore);
        EXPECT_EQ(page->model()->columnCount(), c.columns);
    }
}

TEST_F(LogPage, remote_sub_type_texts)
{
    QStringList keys;
    QStringList names;
    KvLogPage::getRemoteSubType(7, keys, names);
    EXPECT_EQ(keys, (QStringList{"All", "Stranger"}));
    EXPECT_EQ(names, (QStringList{t(14), t(2186)}));
    const int counts[] = {291, 10, 102, 91, 11, 12, 7, 2};
    for (int main = 0; main <= 7; ++main) {
        keys.clear();
        names.clear();
        KvLogPage::getRemoteSubType(main, keys, names);
        EXPECT_EQ(keys.size(), counts[main]) << main;
        EXPECT_EQ(names.size(), keys.size());
    }
    keys.clear();
    names.clear();
    KvLogPage::getRemoteSubType(0, keys, names);
    EXPECT_EQ(keys.last(), "Developer");
    EXPECT_EQ(names.last(), t(3205));
    EXPECT_EQ(names.at(keys.indexOf("NTP")), t(2064));
    EXPECT_EQ(names.at(keys.indexOf("Ntp")), t(2047));
    KvLogPage::getRemoteSubType(0, keys, names);
    EXPECT_EQ(keys.size(), 582); // appended, not cleared
    const QMap<QString, QString> map = page->remoteSubTypeTexts();
    EXPECT_EQ(map.size(), 288);
    EXPECT_EQ(map.value("DisplaySettings"), t(2121));
    EXPECT_EQ(map.value("AbnormalSettings"), t(2124));
}

TEST_F(LogPage, a_page_search_comes_back_from_alarm_db_after_a_restart)
{
    kvChannelData channel;
    channel.setID(12);
    channel.m_groupId = 3;
    DeviceIteminfo *noDevice = nullptr;
    Q_UNUSED(noDevice);
    page->searchBtnOnClicked(); // alarm log without channels: refused, but logged as a search
    KvLog::instance()->UserLogin();
    DataBaseWrap::releaseDB(QStringLiteral("Alarm"));
    DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))->setDBpath(dbPath);
    page = std::make_unique<KvLogPage>();
    page->m_pComMainType->setCurrentIndex(2);
    page->logTypeCurrentIndexChangedRes(2);
    page->m_pDateStart->setDateTime(QDateTime::currentDateTime().addDays(-1));
    page->m_pDateEnd->setDateTime(QDateTime::currentDateTime().addDays(1));
    page->searchBtnOnClicked();
    EXPECT_EQ(waits, 1);
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->model()->filtercount() >= 3; }, 20000));
    // Oldest first: the first search, the login, the second search.
    EXPECT_EQ(page->model()->getFilterLogForIndex(0)->m_typeName, t(369));
    EXPECT_EQ(page->model()->getFilterLogForIndex(1)->m_typeName, t(683));
    EXPECT_EQ(page->model()->columnCount(), 4);
    save("system_rows");
}

TEST_F(LogPage, export_writes_the_filtered_rows_as_text_cells)
{
    QList<KvLogBaseClass *> list = rows(100, QStringLiteral("Lobby"));
    for (int i = 0; i < 7; ++i)
        list[i * 13]->m_channelName = QStringLiteral("Gate %1").arg(i);
    list[0]->m_content = QStringLiteral("=1+1");
    list[0]->m_groupName = QStringLiteral("Yard");
    deliver(page.get(), list);
    page->m_LineChannelName->setText("gate");
    ASSERT_EQ(page->model()->filtercount(), 7);
    const QString chosen = dir.path() + QStringLiteral("/logs.old/report.csv");
    QDir().mkpath(dir.path() + QStringLiteral("/logs.old"));
    KvLogPage::setSaveDialog([&](QWidget *) { return chosen; });
    page->backupBtnOnClicked();
    const QString written = dir.path() + QStringLiteral("/logs.old/report.xlsx");
    ASSERT_TRUE(QFile::exists(written));
    EXPECT_EQ(messages, QStringList{written});
    EXPECT_EQ(sqlite("SELECT LogType FROM TSystemLog"), QStringList{"6"});

    const char *script = R"(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(json.dumps([[[c.value, c.data_type] for c in r] for r in ws.iter_rows()]))
)";
    QProcess p;
    p.start(kvtest::systemPython(), {"-c", script, written});
    ASSERT_TRUE(p.waitForFinished(kvtest::deadlineMs(30000)));
    const QJsonArray sheet = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    ASSERT_EQ(sheet.size(), 8) << p.readAllStandardError().toStdString();
    EXPECT_EQ(sheet[0].toArray().size(), 5);
    // The local tab's first column holds group names.
    EXPECT_EQ(sheet[0].toArray()[0].toArray()[0].toString(), t(478));
    const QJsonArray first = sheet[1].toArray();
    EXPECT_EQ(first[0].toArray()[0].toString(), "Yard");
    EXPECT_EQ(first[1].toArray()[0].toString(), "Gate 0");
    EXPECT_EQ(first[4].toArray()[0].toString(), "=1+1");
    EXPECT_EQ(first[4].toArray()[1].toString(), "s");

    // The device tab adds the record mark and the details.
    page->m_pTabWidget->setCurrentIndex(1);
    page->model()->getFilterLogForIndex(1)->m_hasRecord = true;
    page->model()->getFilterLogForIndex(0)->m_deviceName = QStringLiteral("Recorder 7");
    KvLogPage::writeWorkbook(*page->model(), true, dir.path() + "/remote.xlsx");
    p.start(kvtest::systemPython(), {"-c", script, dir.path() + "/remote.xlsx"});
    ASSERT_TRUE(p.waitForFinished(kvtest::deadlineMs(30000)));
    const QJsonArray remote = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    ASSERT_EQ(remote.size(), 8);
    EXPECT_EQ(remote[0].toArray().size(), 7);
    // There the first column holds device names, headed as the table heads
    // it: a column of device names headed "Group" misleads the reader.
    EXPECT_EQ(remote[0].toArray()[0].toArray()[0].toString(), t(480));
    EXPECT_EQ(remote[1].toArray()[0].toArray()[0].toString(), "Recorder 7");
    EXPECT_EQ(remote[2].toArray()[5].toArray()[0].toString(), "has record");
    EXPECT_TRUE(remote[1].toArray()[5].toArray()[0].isNull());

    // A folder that cannot be written: message 470, no backup row.
    messages.clear();
    KvLogPage::setSaveDialog([&](QWidget *) { return dir.path() + "/missing/report"; });
    page->backupBtnOnClicked();
    EXPECT_EQ(messages, QStringList{t(470)});
    EXPECT_EQ(sqlite("SELECT count(*) FROM TSystemLog"), QStringList{"1"});
}

// An export over an earlier one onto a disk with no room left, so that the
// workbook fails only at its close: told not saved (470), no backup row, and
// the earlier workbook stays as it was with no part of the new one beside it.
TEST_F(LogPage, an_export_the_disk_cannot_take_is_told_and_keeps_the_workbook_before)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    deliver(page.get(), rows(20, QStringLiteral("Lobby")));
    const QString disk = dir.path() + QStringLiteral("/small");
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(disk, 1 << 20, &error)) << error.toStdString();
    const QString written = disk + QStringLiteral("/report.xlsx");
    KvLogPage::setSaveDialog([&](QWidget *) { return written; });
    page->backupBtnOnClicked();
    ASSERT_EQ(messages, QStringList{written});
    QFile before(written);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray earlier = before.readAll();
    before.close();
    ASSERT_TRUE(kvtest::fillDisk(disk, 0));
    messages.clear();
    deliver(page.get(), rows(30, QStringLiteral("Gate")));
    page->backupBtnOnClicked();
    EXPECT_EQ(messages, QStringList{t(470)});
    EXPECT_EQ(sqlite("SELECT count(*) FROM TSystemLog"), QStringList{"1"});
    QFile kept(written);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), earlier);
    EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden), (QStringList{".filler", "report.xlsx"}));
}

// A device log search started from the page: the tab bar's own click shows
// the device types, the chosen type's code reaches the device, the answer
// shows in the device column set, and the local tab comes back with the
// alarm types while the rows stay.
TEST_F(LogPage, a_device_search_from_the_page_sends_the_chosen_type_and_shows_the_answer)
{
    page.reset();
    shelltest::DeviceTree models;
    models.group(1, 0, QStringLiteral("Devices"), kvTree::DeviceRoot);
    models.group(10, 1, QStringLiteral("Hall"), kvTree::Group);
    DeviceIteminfo *nvr = models.device(501, 10, QStringLiteral("NVR"));
    if (!nvr->m_paramWrap)
        nvr->m_paramWrap = new KvDevParamWrap(nvr);
    nvr->m_paramWrap->m_bApiDev = true; // device logs over the asynchronous query
    nvr->m_connectStatus = 1;
    nvr->m_realProtocol = 2;
    auto *session = new AsyncLogSession;
    nvr->m_conn = session;
    KvRemoteLogObj::initOpert();
    page = std::make_unique<KvLogPage>();
    page->resize(1455, 765);
    page->show();
    ASSERT_EQ(page->m_pListDev->count(), 1);

    clickTab(page->m_pTabWidget, 1);
    ASSERT_EQ(page->m_pTabWidget->currentIndex(), 1);
    ASSERT_EQ(page->m_pComMainType->count(), 8);
    EXPECT_FALSE(page->m_pComUser->isVisible());
    EXPECT_FALSE(page->m_pComSubType->isVisible());
    EXPECT_TRUE(page->m_LineChannelName->isVisible());
    page->m_pListDev->setCurrentRow(0);
    // Position 4 carries the code 3 (there is no code 6, so they part later).
    page->m_pComMainType->setCurrentIndex(4);
    QTest::mouseClick(page->m_pBtnSearch, Qt::LeftButton);
    EXPECT_EQ(waits, 1);
    ASSERT_EQ(session->requests.size(), 1);
    const QJsonObject request = session->requests.first();
    EXPECT_EQ(logtest::member(request, {"data", "MainType"}).toInt(), 3);
    EXPECT_EQ(logtest::member(request, {"data", "StartTime", "time", "hour"}).toInt(), 0);
    EXPECT_EQ(logtest::member(request, {"data", "EndTime", "time", "second"}).toInt(), 59);

    QJsonArray logInfo;
    for (int op : {2, 1})
        logInfo.append(QJsonObject{{"MainType", 3},
                                   {"Operation", op},
                                   {"time", QJsonObject{{"time", QJsonObject{{"year", 2024}, {"month", 3}, {"day", 9},
                                                                            {"hour", 7}, {"minute", 5},
                                                                            {"second", op}}}}}});
    session->answer(QJsonDocument(QJsonObject{{"data", QJsonObject{{"logInfo", logInfo}, {"SendOver", 1}}}})
                        .toJson(QJsonDocument::Compact));
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->model()->filtercount() == 2; }, 20000));
    EXPECT_EQ(page->m_pTableLog->model()->columnCount(), 8);
    // Oldest first.
    EXPECT_EQ(page->model()->getFilterLogForIndex(0)->m_time, "2024-03-09 07:05:01");
    EXPECT_EQ(page->model()->getFilterLogForIndex(0)->m_typeName, t(2554));
    EXPECT_EQ(page->model()->getFilterLogForIndex(0)->m_deviceName, "NVR");
    EXPECT_EQ(page->model()->getFilterLogForIndex(0)->m_content, t(355));
    // The time column shows the SDK's time text in the user's format.
    const QString shown = page->m_pTableLog->model()->index(0, 4).data().toString();
    EXPECT_EQ(shown, KvLocalLogsModel::displayTime("2024-03-09 07:05:01", true));
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_TRUE(page->m_pBtnBackup->isEnabled());
    save("device_rows");

    clickTab(page->m_pTabWidget, 0);
    EXPECT_EQ(page->m_pComMainType->count(), 3);
    EXPECT_EQ(page->m_pComMainType->currentIndex(), 0);
    EXPECT_EQ(page->m_pComSubType->count(), KvLog::getLogSubTypeList(0).size());
    EXPECT_TRUE(page->m_pComUser->isVisible());
    EXPECT_EQ(page->model()->filtercount(), 2);
    page.reset();
    nvr->m_conn = nullptr;
    delete session;
}

// The last device main type reads the device AI text in the Tolva edition
// and the plain one elsewhere; its code is 7 in both.
TEST_F(LogPage, the_last_device_type_follows_the_edition)
{
    const struct {
        const char *edition;
        int text;
    } rows[] = {{"TOLVA", 2684}, {"NORMAL", 2558}};
    for (const auto &row : rows) {
        KvAppSettings::instance()->InitCampany(QString::fromLatin1(row.edition), QStringLiteral("1.0.0"), false, false);
        page->SetMainTypeForIndex(1);
        EXPECT_EQ(page->m_pComMainType->itemText(7), t(row.text)) << row.edition;
        EXPECT_EQ(page->m_pComMainType->itemData(7).toInt(), 7) << row.edition;
    }
}

// Operation-log sub-types of the whole client clear the ticked channels;
// the others keep them.
TEST_F(LogPage, client_wide_operation_sub_types_clear_the_ticked_channels)
{
    page.reset();
    shelltest::DeviceTree models;
    kvGroupData *devicesRoot = models.group(1, 0, QStringLiteral("Devices"), kvTree::DeviceRoot);
    kvGroupData *hall = models.group(10, 1, QStringLiteral("Hall"), kvTree::Group);
    kvTreeModel *tree = models.tree();
    ASSERT_TRUE(tree);
    tree->addChild(devicesRoot, hall);
    auto *gate = new kvChannelData;
    gate->setID(1001);
    gate->m_groupId = 10;
    gate->setTreeItemName(QStringLiteral("Gate"));
    gate->setTreeItemType(kvTree::Channel);
    tree->addChild(hall, gate);
    page = std::make_unique<KvLogPage>();
    page->m_pComMainType->setCurrentIndex(1);
    page->logTypeCurrentIndexChangedRes(1);
    ASSERT_GE(page->m_pComSubType->count(), 3);
    const QModelIndex channel = tree->getModelIndex(gate);
    ASSERT_TRUE(channel.isValid());
    const struct {
        int subType;
        bool cleared;
    } rows[] = {{2, false}, {0, true}, {1, true}};
    for (const auto &row : rows) {
        tree->setData(channel, 2, 371);
        ASSERT_EQ(tree->logSearchList(), QList<kvChannelData *>{gate});
        page->m_pComSubType->setCurrentIndex(row.subType);
        emit page->m_pComSubType->activated(row.subType);
        EXPECT_EQ(tree->logSearchList().isEmpty(), row.cleared) << row.subType;
        EXPECT_EQ(tree->data(channel, 371).toInt(), row.cleared ? 0 : 2) << row.subType;
    }
    tree->clearChkForLogSearch();
    page.reset();
}

class OpenLogSearchDelegate : public KvLogSearchDelege {
public:
    using KvLogSearchDelege::initStyleOption;
};

// The channel tree's check box: a left press inside it checks an unchecked
// or partly checked node and unchecks a checked one; other buttons, presses
// beside it and releases change nothing; the device root has none.
TEST_F(LogPage, the_tree_check_box_toggles_on_a_left_press_inside_it)
{
    page.reset();
    shelltest::DeviceTree models;
    kvGroupData *root = models.group(1, 0, QStringLiteral("Devices"), kvTree::DeviceRoot);
    kvGroupData *hall = models.group(10, 1, QStringLiteral("Hall"), kvTree::Group);
    kvTreeModel *tree = models.tree();
    tree->addChild(root, hall);
    QList<kvChannelData *> channels;
    for (quint64 id : {1001, 1002}) {
        auto *c = new kvChannelData;
        c->setID(id);
        c->m_groupId = 10;
        c->setTreeItemName(QStringLiteral("CH%1").arg(id));
        c->setTreeItemType(kvTree::Channel);
        tree->addChild(hall, c);
        channels << c;
    }
    QTreeView view;
    OpenLogSearchDelegate delegate;
    view.setModel(tree);
    view.setItemDelegate(&delegate);
    view.resize(300, 200);
    view.show();
    view.expandAll();
    QCoreApplication::processEvents();
    auto option = [&](const QModelIndex &i) {
        QStyleOptionViewItem o;
        o.initFrom(&view);
        o.widget = &view;
        o.rect = view.visualRect(i);
        o.state |= QStyle::State_Enabled;
        return o;
    };
    auto box = [&](const QModelIndex &i) {
        QStyleOptionViewItem o = option(i);
        delegate.initStyleOption(&o, i);
        return view.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &o, &view);
    };
    auto press = [&](const QModelIndex &i, QEvent::Type type, Qt::MouseButton button, bool inside) {
        const QRect b = box(i);
        const QPoint at = inside ? b.center() : QPoint(option(i).rect.right() - 2, b.center().y());
        QMouseEvent e(type, at, button, button, Qt::NoModifier);
        return delegate.editorEvent(&e, tree, option(i), i);
    };
    const QModelIndex gate = tree->getModelIndex(channels[0]);
    const QModelIndex door = tree->getModelIndex(channels[1]);
    const QModelIndex group = tree->getModelIndex(hall);
    ASSERT_TRUE(gate.isValid() && door.isValid() && group.isValid());
    auto state = [&](const QModelIndex &i) { return tree->data(i, 371).toInt(); };

    const struct {
        const char *what;
        QModelIndex index;
        QEvent::Type type;
        Qt::MouseButton button;
        bool inside;
        bool consumed;
        int before;
        int after;
    } rows[] = {
        {"unchecked, left press inside", gate, QEvent::MouseButtonPress, Qt::LeftButton, true, true, 0, 2},
        {"checked, left release inside", gate, QEvent::MouseButtonRelease, Qt::LeftButton, true, true, 2, 2},
        {"checked, right press inside", gate, QEvent::MouseButtonPress, Qt::RightButton, true, false, 2, 2},
        {"checked, left press beside", gate, QEvent::MouseButtonPress, Qt::LeftButton, false, false, 2, 2},
        {"checked, left double click inside", gate, QEvent::MouseButtonDblClick, Qt::LeftButton, true, true, 2, 0},
        {"unchecked again, left press inside", gate, QEvent::MouseButtonPress, Qt::LeftButton, true, true, 0, 2},
        // Door unchecked, gate checked: the group is partly checked.
        {"partly checked group, left press inside", group, QEvent::MouseButtonPress, Qt::LeftButton, true, true, 1, 2},
        {"checked group, left press inside", group, QEvent::MouseButtonPress, Qt::LeftButton, true, true, 2, 0},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(state(r.index), r.before) << r.what;
        EXPECT_EQ(press(r.index, r.type, r.button, r.inside), r.consumed) << r.what;
        EXPECT_EQ(state(r.index), r.after) << r.what;
    }
    EXPECT_EQ(state(door), 0); // the group's uncheck went down to its channels
    // Other events are taken without effect.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    EXPECT_TRUE(delegate.editorEvent(&key, tree, option(gate), gate));
    EXPECT_EQ(state(gate), 0);
    // The device root shows no box; a channel does.
    const QModelIndex rootIndex = tree->getModelIndex(root);
    QStyleOptionViewItem rootOption = option(rootIndex);
    delegate.initStyleOption(&rootOption, rootIndex);
    EXPECT_FALSE(rootOption.features & QStyleOptionViewItem::HasCheckIndicator);
    QStyleOptionViewItem gateOption = option(gate);
    delegate.initStyleOption(&gateOption, gate);
    EXPECT_TRUE(gateOption.features & QStyleOptionViewItem::HasCheckIndicator);
    tree->clearChkForLogSearch();
}

// The export's own save dialog: the client's list delegate, the workbook
// filter as a pattern (".xlsx" alone would match no file and hide the
// workbooks of the folder), save mode; cancelled, it names no file.
TEST_F(LogPage, the_export_dialog_is_the_clients_save_dialog)
{
    bool seen = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        seen = true;
        EXPECT_NE(dynamic_cast<KvItemDelegate *>(dialog->itemDelegate()), nullptr);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog->nameFilters(), QStringList{"*.xlsx"});
        dialog->reject();
    });
    poll.start();
    EXPECT_TRUE(KvLogPage::runSaveDialog(page.get()).isEmpty());
    EXPECT_TRUE(seen);
}

// The time column: client rows in their own form; device rows month first
// (HTTP) or in the SDK's form; a period fits no form.
TEST(LogTimes, rows_show_their_source_s_time_forms_in_the_user_s_format)
{
    const QString format = KvDateTime::DisplayDateTimeFormat(0);
    const QString march9 = KvDateTime::display(QDateTime(QDate(2024, 3, 9), QTime(7, 5, 1)), format);
    const QString invalid = KvDateTime::display(QDateTime(), format);
    ASSERT_NE(march9, invalid);
    const struct {
        const char *text;
        bool client;
        QString shown;
    } rows[] = {
        {"2024-03-09 07:05:01", true, march9},
        {"03/09/2024 07:05:01", false, march9},
        {"2024-03-09 07:05:01", false, march9},
        {"03/09/2024 07:05:01", true, invalid},
        {"[03/09/2024] 07:05:01-07:06:00", false, invalid},
    };
    for (const auto &r : rows)
        EXPECT_EQ(KvLocalLogsModel::displayTime(QString::fromLatin1(r.text), r.client), r.shown) << r.text;
}

TEST(LogExportPath, the_suffix_replaces_the_name_s_own)
{
    EXPECT_EQ(KvLogPage::exportPath("/data/report"), "/data/report.xlsx");
    EXPECT_EQ(KvLogPage::exportPath("/data/report.csv"), "/data/report.xlsx");
    EXPECT_EQ(KvLogPage::exportPath("/data/my.report.xlsx"), "/data/my.report.xlsx");
    EXPECT_EQ(KvLogPage::exportPath("/data/logs.old/report"), "/data/logs.old/report.xlsx");
}

} // namespace

// The log page: its start state, the result model's filter and paging, the
// order and texts of an answer, the search refusals, a search through
// Alarm.db that survives a restart, and the workbook export read by openpyxl.
#include "DeviceIteminfo.h"
#include "KvTestSupport.h"
#include "KvLineEditFades.h"
#include "KvLocalLogsModel.h"
#include "KvLog.h"
#include "KvLogPage.h"
#include "KvLogTables.h"
#include "KvLogTypeInfo.h"
#include "KvXPComboBox.h"
#include "KvDateTimeEdit.h"
#include "KvDevParamWrap.h"
#include "KvClientSvgPushBtn.h"
#include "KvThemeResources.h"
#include "LogTestSupport.h"
#include "ShellDeviceTree.h"
#include "kvBaseLineEdit.h"
#include "kvChannelData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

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

// An alarm log search with no channel ticked is refused and leaves no rows
// of the search before it on show.
TEST_F(LogPage, a_refused_alarm_search_clears_the_earlier_rows)
{
    deliver(page.get(), rows(3, QStringLiteral("Camera")));
    ASSERT_EQ(page->model()->rowCount(), 3);
    messages.clear();
    page->m_pComMainType->setCurrentIndex(0);
    page->logTypeCurrentIndexChangedRes(0);
    page->m_pDateEnd->setDateTime(QDateTime(page->m_pDateStart->getDateTime().date(), QTime(23, 0)));
    EXPECT_FALSE(page->OnSearchLocalLog());
    EXPECT_EQ(messages, QStringList{t(1115)});
    EXPECT_EQ(page->model()->rowCount(), 0);
    EXPECT_EQ(page->model()->filtercount(), 0);
    EXPECT_FALSE(page->m_pBtnBackup->isEnabled());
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
    EXPECT_EQ(sheet[0].toArray()[0].toArray()[0].toString(), t(478));
    const QJsonArray first = sheet[1].toArray();
    EXPECT_EQ(first[0].toArray()[0].toString(), "Yard");
    EXPECT_EQ(first[1].toArray()[0].toString(), "Gate 0");
    EXPECT_EQ(first[4].toArray()[0].toString(), "=1+1");
    EXPECT_EQ(first[4].toArray()[1].toString(), "s");

    // The device tab adds the record mark and the details.
    page->m_pTabWidget->setCurrentIndex(1);
    page->model()->getFilterLogForIndex(1)->m_hasRecord = true;
    KvLogPage::writeWorkbook(*page->model(), true, dir.path() + "/remote.xlsx");
    p.start(kvtest::systemPython(), {"-c", script, dir.path() + "/remote.xlsx"});
    ASSERT_TRUE(p.waitForFinished(kvtest::deadlineMs(30000)));
    const QJsonArray remote = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    ASSERT_EQ(remote.size(), 8);
    EXPECT_EQ(remote[0].toArray().size(), 7);
    EXPECT_EQ(remote[2].toArray()[5].toArray()[0].toString(), "has record");
    EXPECT_TRUE(remote[1].toArray()[5].toArray()[0].isNull());

    // A folder that cannot be written: message 470, no backup row.
    messages.clear();
    KvLogPage::setSaveDialog([&](QWidget *) { return dir.path() + "/missing/report"; });
    page->backupBtnOnClicked();
    EXPECT_EQ(messages, QStringList{t(470)});
    EXPECT_EQ(sqlite("SELECT count(*) FROM TSystemLog"), QStringList{"1"});
}

TEST(LogExportPath, the_suffix_replaces_the_name_s_own)
{
    EXPECT_EQ(KvLogPage::exportPath("/data/report"), "/data/report.xlsx");
    EXPECT_EQ(KvLogPage::exportPath("/data/report.csv"), "/data/report.xlsx");
    EXPECT_EQ(KvLogPage::exportPath("/data/my.report.xlsx"), "/data/my.report.xlsx");
    EXPECT_EQ(KvLogPage::exportPath("/data/logs.old/report"), "/data/logs.old/report.xlsx");
}

} // namespace

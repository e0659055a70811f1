// The switch alarm event model: reports into rows, port states and node
// states; recoveries clearing alarms; the table of the shown switch; the
// rows kept in Alarm.db across a restart.
#include "AlarmDbFixture.h"
#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "KvDate.h"
#include "KvSwitchEnv.h"
#include "Model_MsgHelper.h"
#include "SwitchTestAids.h"
#include "kvEventHandlingModel.h"

#include <QSignalSpy>

#include <random>

#include <gtest/gtest.h>

namespace {

using Model = kvEventHandlingModel;

QJsonObject portItem(int port, const char *category, const char *link = nullptr, const char *poe = nullptr)
{
    QJsonObject item{{"port", port}, {"port_category", category}, {"port_name", "ignored"}};
    if (link)
        item.insert("link_state", link);
    if (poe)
        item.insert("poe_state", poe);
    return item;
}

QJsonObject report(const QJsonArray &portAlarms, bool first = false, const QJsonArray &system = QJsonArray(),
                   const char *time = "05/06/2026 10:11:12")
{
    const QJsonObject entry{{"time", time}, {"system_alarm", system}, {"port_alarm", portAlarms}};
    return QJsonObject{{"data", QJsonObject{{"first_flag", first}, {"alarm_list", QJsonArray{entry}}}}};
}

QJsonObject power(const char *text) { return QJsonObject{{"poe_power", text}, {"device_name", "x"}}; }

QList<int> kinds(const QList<EventHandling> &rows)
{
    QList<int> out;
    for (const EventHandling &row : rows)
        out << row.status;
    return out;
}

QList<int> emitted(QSignalSpy &spy)
{
    QList<int> out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).toInt();
    spy.clear();
    return out;
}

class SwitchEvents : public AlarmDbTest {
protected:
    void SetUp() override
    {
        AlarmDbTest::SetUp();
        switchtest::loadLanguage();
        for (auto *sw : {&sw1, &sw2}) {
            sw->m_loginResult = 0;
            sw->m_channelNum = 10;
        }
        sw1.m_id = 11;
        sw1.m_name = "Lobby";
        sw2.m_id = 12;
        sw2.m_name = "Yard";
        Model::setDeviceLookup([this](quint64 id) -> DeviceIteminfo * {
            return id == 11 ? &sw1 : id == 12 ? &sw2 : nullptr;
        });
    }
    void TearDown() override
    {
        Model::setDeviceLookup(nullptr);
        AlarmDbTest::TearDown();
    }
    QString portState(Model &model, DeviceIteminfo *sw, int port) { return model.getDevPortStatus(sw).value(port).state; }

    DeviceIteminfo sw1;
    DeviceIteminfo sw2;
};

TEST_F(SwitchEvents, one_port_item_by_first_flag_link_poe_and_category)
{
    const QString prefix = LoadStringFromID(708) + QLatin1Char(':');
    const struct Case {
        bool first;
        int port;
        const char *category;
        const char *link;
        const char *poe;
        QList<int> rowKinds;
        QString label;
        int textId;
        QString state;
        QList<int> nodeSignals; // sendSwitchStatus in order, the last from the closing node update
    } cases[] = {
        {false, 7, "poe", "offline", nullptr, {2}, prefix + "Eth7", 3112, "alarm", {1, 1}},
        {false, 5, "uplink", "online", nullptr, {1}, prefix + "G1", 3111, "online", {0}},
        {false, 9, "uplink", nullptr, "poe close", {4}, prefix + "G1", 3113, "alarm", {1, 1}},
        {false, 17, "uplink", nullptr, "poe open", {3}, prefix + "G1", 3114, "", {0}},
        {false, 18, "uplink", "offline", "poe close", {2}, prefix + "G2", 3112, "alarm", {1, 1, 1}},
        {false, 10, "uplink", "online", nullptr, {1}, "", 3111, "online", {0}},
        {false, 2, "poe", "online", "poe open", {1}, prefix + "Eth2", 3111, "online", {0}},
        {true, 3, "poe", "offline", nullptr, {}, "", 0, "", {1, 0}},
        {true, 3, "poe", "online", nullptr, {}, "", 0, "online", {0}},
        {true, 3, "poe", nullptr, "poe close", {}, "", 0, "", {1, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "first " << c.first << " port " << c.port << " " << c.category);
        Model model;
        QSignalSpy node(&sw1, &DeviceIteminfo::sendSwitchStatus);
        model.AnalysisAlarmEvent(&sw1, report({portItem(c.port, c.category, c.link, c.poe)}, c.first));
        const QList<EventHandling> rows = model.storedRows(&sw1);
        EXPECT_TRUE(model.hasEntry(&sw1)) << "every reporting switch gets an entry";
        EXPECT_EQ(kinds(rows), c.rowKinds);
        if (!rows.isEmpty()) {
            EXPECT_EQ(rows[0].portInfo, c.label);
            EXPECT_EQ(rows[0].eventContent, LoadStringFromID(c.textId));
            EXPECT_EQ(rows[0].source, LoadStringFromID(1970) + ":Lobby");
            EXPECT_EQ(rows[0].time, "05/06/2026 10:11:12");
            EXPECT_EQ(rows[0].port, c.port);
        }
        EXPECT_EQ(portState(model, &sw1, c.port), c.state);
        EXPECT_EQ(emitted(node), c.nodeSignals);
    }
}

TEST_F(SwitchEvents, first_flag_offline_keeps_alarm_and_marks_others_offline)
{
    Model model;
    model.AnalysisAlarmEvent(&sw1, report({portItem(3, "poe", "offline")}));
    model.AnalysisAlarmEvent(&sw1, report({portItem(3, "poe", "offline"), portItem(4, "poe", "offline")}, true));
    EXPECT_EQ(portState(model, &sw1, 3), "alarm");
    EXPECT_EQ(portState(model, &sw1, 4), "offline");
    EXPECT_EQ(model.storedRows(&sw1).size(), 1) << "a restating report adds no row";
}

TEST_F(SwitchEvents, recoveries_clear_only_their_own_alarms)
{
    Model model;
    model.AnalysisAlarmEvent(&sw1, report({portItem(3, "poe", "offline"), portItem(3, "poe", nullptr, "poe close"),
                                           portItem(4, "poe", "offline")},
                                          false, {power("max limit")}));
    EXPECT_EQ(kinds(model.storedRows(&sw1)), (QList<int>{6, 2, 4, 2}));

    // Port 3 online: kinds 2 and 4 of port 3 go, port 4 stays; a port 3
    // alarm of the same report is merged after the clearing and stays.
    model.AnalysisAlarmEvent(&sw1, report({portItem(3, "poe", "online"), portItem(3, "poe", "offline")}));
    QList<EventHandling> rows = model.storedRows(&sw1);
    EXPECT_EQ(kinds(rows), (QList<int>{2, 1, 6, 2}));
    EXPECT_EQ(rows[0].port, 3);
    EXPECT_EQ(rows[3].port, 4);

    // "restore normal" removes every kind 6 row and is itself kept.
    QSignalSpy node(&sw1, &DeviceIteminfo::sendSwitchStatus);
    model.AnalysisAlarmEvent(&sw1, report({}, false, {power("restore normal")}));
    rows = model.storedRows(&sw1);
    EXPECT_EQ(kinds(rows), (QList<int>{5, 2, 1, 2}));
    EXPECT_EQ(rows[0].eventContent, "restore normal");
    EXPECT_EQ(rows[0].port, -1);
    EXPECT_EQ(emitted(node), (QList<int>{1})) << "port alarms remain";

    // Another switch's report touches nothing of this one.
    model.AnalysisAlarmEvent(&sw2, report({portItem(4, "poe", "online")}));
    EXPECT_EQ(model.storedRows(&sw1).size(), 4);
}

TEST_F(SwitchEvents, node_states_follow_login_and_alarm_rows)
{
    Model model;
    model.AnalysisAlarmEvent(&sw1, report({portItem(1, "poe", "offline")}));
    model.AnalysisAlarmEvent(&sw2, report({portItem(1, "poe", "online")}));
    QSignalSpy node1(&sw1, &DeviceIteminfo::sendSwitchStatus);
    QSignalSpy node2(&sw2, &DeviceIteminfo::sendSwitchStatus);
    DeviceIteminfo unknown;
    QSignalSpy node3(&unknown, &DeviceIteminfo::sendSwitchStatus);
    model.changeRectStatus();
    EXPECT_EQ(emitted(node1), (QList<int>{1}));
    EXPECT_EQ(emitted(node2), (QList<int>{0}));
    sw1.m_loginResult = 1;
    sw2.m_loginResult = 2;
    model.changeRectStatus();
    EXPECT_EQ(emitted(node1), (QList<int>{2}));
    EXPECT_EQ(emitted(node2), (QList<int>{2}));
    EXPECT_TRUE(node3.isEmpty()) << "a switch without an entry gets no state";
}

TEST_F(SwitchEvents, shown_switch_table_checks_and_clearing)
{
    Model model;
    model.AnalysisAlarmEvent(&sw1, report({portItem(3, "poe", "offline"), portItem(4, "poe", "online")}));
    model.AnalysisAlarmEvent(&sw2, report({portItem(1, "poe", "offline")}));
    QSignalSpy head(&model, &Model::checkstatetoheadview);
    model.setCurShowDevice({}, &sw1);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(emitted(head), (QList<int>{0}));
    EXPECT_EQ(model.columnCount(), 6);
    EXPECT_EQ(model.data(model.index(0, 1)).toInt(), 1);
    EXPECT_EQ(model.data(model.index(0, 2)).toString(),
              KvDateTime::display(QDateTime(QDate(2026, 5, 6), QTime(10, 11, 12)), KvDateTime::DisplayDateTimeFormat(0)));
    EXPECT_EQ(model.data(model.index(0, 0), Qt::CheckStateRole).toInt(), 0);
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsUserCheckable);

    // A report of another switch leaves the table; one of the shown switch appends.
    model.AnalysisAlarmEvent(&sw2, report({portItem(2, "poe", "offline")}));
    EXPECT_EQ(model.rowCount(), 2);
    model.AnalysisAlarmEvent(&sw1, report({portItem(5, "poe", "offline")}));
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.shownRows().last().port, 5);
    EXPECT_EQ(model.storedRows(&sw1).first().port, 5);

    // Checks: all 2, some 1, none 0.
    head.clear();
    model.oncheckstatechange(2);
    EXPECT_TRUE(head.isEmpty()) << "the header's own click is not sent back";
    EXPECT_TRUE(model.setData(model.index(0, 0), 0, Qt::CheckStateRole));
    EXPECT_EQ(emitted(head), (QList<int>{1}));
    model.setData(model.index(0, 0), 2, Qt::CheckStateRole);
    EXPECT_EQ(emitted(head), (QList<int>{2}));

    // Clear the port 3 and port 5 alarms, keep port 4's connection row: the node is normal again
    // and each cleared port takes its known link state.
    model.setData(model.index(1, 0), 0, Qt::CheckStateRole);
    QSignalSpy node(&sw1, &DeviceIteminfo::sendSwitchStatus);
    QSignalSpy ports(&sw1, &DeviceIteminfo::updateSwitchPortStatus);
    model.clearSelectData();
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.shownRows().first().port, 4);
    EXPECT_EQ(emitted(node), (QList<int>{0}));
    EXPECT_EQ(ports.count(), 1);
    EXPECT_EQ(portState(model, &sw1, 3), "offline");
    EXPECT_EQ(portState(model, &sw1, 5), "offline");
    EXPECT_EQ(portState(model, &sw1, 4), "online");
    EXPECT_EQ(kinds(model.storedRows(&sw1)), (QList<int>{1}));

    // Clearing with nothing checked keeps the rows, stored in reverse table order.
    model.setCurShowDevice({}, &sw2);
    model.clearSelectData();
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.storedRows(&sw2).first().port, model.shownRows().last().port);
}

TEST_F(SwitchEvents, stored_english_texts_show_in_the_ui_language)
{
    Model model;
    EventHandling row;
    row.source = "Switch Device:Hall:2";
    row.portInfo = "Port:Eth3";
    row.eventContent = "Network port disconnection alarm";
    const EventHandling shown = model.translateinfo(row);
    EXPECT_EQ(shown.source, LoadStringFromID(1970) + ":Hall:2");
    EXPECT_EQ(shown.portInfo, LoadStringFromID(708) + ":Eth3");
    EXPECT_EQ(shown.eventContent, LoadStringFromID(3112));
    row.source = "Switch Device";
    EXPECT_EQ(model.translateinfo(row).source, "Switch Device") << "no colon: unchanged";
}

TEST_F(SwitchEvents, deleted_switch_leaves_no_port_or_link_state_behind)
{
    Model model;
    model.AnalysisAlarmEvent(&sw1, report({portItem(3, "poe", "offline")}));
    model.setCurShowDevice({}, &sw1);
    model.ClearDevice(&sw1);
    EXPECT_FALSE(model.hasEntry(&sw1));
    EXPECT_TRUE(model.getDevPortStatus(&sw1).isEmpty());
    EXPECT_EQ(model.rowCount(), 0);
    // A new device in the same object: its PoE-on report must not inherit the old link-down.
    model.AnalysisAlarmEvent(&sw1, report({portItem(3, "poe", nullptr, "poe open")}));
    EXPECT_EQ(portState(model, &sw1, 3), "");
    // Unknown switches are harmless.
    DeviceIteminfo other;
    model.ClearDevice(&other);
    model.ClearDevice(nullptr);
    EXPECT_TRUE(model.getDevPortStatus(&other).isEmpty());
}

// Fault avoided: a deleted switch that was the shown one stayed the shown
// switch, so the next report of any switch signalled the freed object.
TEST_F(SwitchEvents, deleting_the_shown_switch_lets_go_of_it)
{
    Model model;
    model.AnalysisAlarmEvent(&sw1, report({portItem(3, "poe", "offline")}));
    model.setCurShowDevice({}, &sw1);
    ASSERT_EQ(model.rowCount(), 1);
    model.ClearDevice(&sw1);
    QSignalSpy ports(&sw1, &DeviceIteminfo::updateSwitchPortStatus);
    QSignalSpy nodes(&sw1, &DeviceIteminfo::sendSwitchStatus);
    model.AnalysisAlarmEvent(&sw2, report({portItem(4, "poe", "offline")}));
    model.clearSelectData();
    EXPECT_EQ(ports.count(), 0);
    EXPECT_EQ(nodes.count(), 0);
    EXPECT_EQ(model.rowCount(), 0) << "the other switch's rows are not shown";
}

TEST_F(SwitchEvents, rows_come_back_after_a_restart)
{
    {
        Model model;
        model.InitAllAlarm();
        model.AnalysisAlarmEvent(&sw1, report({portItem(3, "poe", "offline"), portItem(4, "poe", nullptr, "poe close"),
                                               portItem(6, "poe", "online")}));
        model.AnalysisAlarmEvent(&sw2, report({}, false, {power("max limit")}));
        model.saveDataBase();
    }
    DataBaseWrap::releaseDB(QStringLiteral("Alarm"));
    db()->setDBpath(dir.path() + QStringLiteral("/Alarm.db"));

    Model model;
    model.InitAllAlarm();
    EXPECT_EQ(kinds(model.storedRows(&sw1)), (QList<int>{2, 4, 1})) << "a first report keeps report order";
    EXPECT_EQ(kinds(model.storedRows(&sw2)), (QList<int>{6}));
    EXPECT_EQ(model.storedRows(&sw1).first().portInfo, LoadStringFromID(708) + ":Eth3");
    EXPECT_EQ(portState(model, &sw1, 3), "alarm");
    EXPECT_EQ(portState(model, &sw1, 4), "alarm");
    EXPECT_FALSE(model.getDevPortStatus(&sw1).contains(6));
    EXPECT_TRUE(model.hasEntry(&sw2));

    // A second load in one run does not read the table again.
    ASSERT_TRUE(kvSwitchAlarmEventTable().addAlarmEvent({}));
    model.InitAllAlarm();
    EXPECT_EQ(model.storedRows(&sw1).size(), 3);
}

TEST_F(SwitchEvents, notice_only_with_the_topology_open_in_the_editions)
{
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    const bool normalBefore = settings->isNormal;
    Model_MsgHelper helper;
    Model_MsgHelper::setInstance(&helper);
    auto shownText = [&helper] { return helper.popup() ? helper.popup()->getUrlText() : QString(); };

    Model model;
    settings->isNormal = true;
    model.AnalysisAlarmEvent(&sw1, report({portItem(3, "poe", "offline")}));
    EXPECT_TRUE(shownText().isEmpty()) << "topology page closed";

    KvSwitchEnv::setTopologyOpen([] { return true; });
    model.AnalysisAlarmEvent(&sw1, report({portItem(3, "poe", nullptr, "poe close")}));
    EXPECT_TRUE(shownText().isEmpty()) << "no link item in the report";
    model.AnalysisAlarmEvent(&sw1, report({portItem(3, "poe", "offline")}, true));
    EXPECT_TRUE(shownText().isEmpty()) << "a restating report";
    settings->isNormal = false;
    model.AnalysisAlarmEvent(&sw1, report({portItem(3, "poe", "offline")}));
    EXPECT_TRUE(shownText().isEmpty()) << "another edition";
    settings->isNormal = true;
    model.AnalysisAlarmEvent(&sw1, report({portItem(3, "poe", "offline")}));
    EXPECT_EQ(shownText(), LoadStringFromID(1851));
    // A port that comes up carries a link state too: its report gives the
    // same notice, and a PoE change without a link state still gives none.
    for (const char *link : {"online", "offline"}) {
        Model_MsgHelper fresh;
        Model_MsgHelper::setInstance(&fresh);
        model.AnalysisAlarmEvent(&sw1, report({portItem(5, "poe", nullptr, "poe open")}));
        EXPECT_FALSE(fresh.popup()) << link;
        model.AnalysisAlarmEvent(&sw1, report({portItem(5, "poe", link)}));
        EXPECT_EQ(fresh.popup() ? fresh.popup()->getUrlText() : QString(), LoadStringFromID(1851)) << link;
        Model_MsgHelper::setInstance(&helper);
    }
    settings->isNormal = normalBefore;

    // Quarn and Palvo give the notice as NORMAL does; another edition, or the
    // name in lower case, gives none.
    const bool quarnBefore = settings->isQuarn;
    const QString companyBefore = settings->company;
    struct Case {
        const char *company;
        bool quarnFlag;
        bool notice;
    };
    for (const Case &c : {Case{"QUARN", true, true}, Case{"PALVO", false, true}, Case{"HESTAL", false, false},
                          Case{"palvo", false, false}}) {
        Model_MsgHelper fresh;
        Model_MsgHelper::setInstance(&fresh);
        settings->company = QString::fromLatin1(c.company);
        settings->isQuarn = c.quarnFlag;
        model.AnalysisAlarmEvent(&sw1, report({portItem(4, "poe", "offline")}));
        EXPECT_EQ(fresh.popup() ? fresh.popup()->getUrlText() : QString(), c.notice ? LoadStringFromID(1851) : QString())
            << c.company;
        Model_MsgHelper::setInstance(&helper);
    }
    settings->isQuarn = quarnBefore;
    settings->company = companyBefore;

    KvSwitchEnv::setTopologyOpen(nullptr);
    Model_MsgHelper::setInstance(nullptr);
}

} // namespace

namespace {

// The table of the shown switch over a long random run: after a report with a
// recovery it is the stored list in reverse order without check marks; after
// a report without one it is the previous table with the new rows appended.
TEST_F(SwitchEvents, shown_table_follows_the_stored_list_over_a_random_run)
{
    Model model;
    std::mt19937 random(20260506);
    auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    const char *links[] = {"online", "offline"};
    const char *poes[] = {"poe open", "poe close"};
    const char *powers[] = {"max limit", "restore normal"};
    model.setCurShowDevice({}, &sw1);
    auto texts = [](const EventHandling &r) {
        return QStringList{QString::number(r.port), QString::number(r.status), r.time, r.source, r.portInfo,
                           r.eventContent};
    };
    for (int step = 0; step < 600; ++step) {
        const int action = pick(20);
        if (action == 0) {
            model.setCurShowDevice({}, &sw1); // opened again: stored order
            continue;
        }
        if (action == 1 && model.rowCount() > 0) {
            model.setData(model.index(pick(model.rowCount()), 0), 2, Qt::CheckStateRole);
            continue;
        }
        if (action == 2) {
            model.clearSelectData();
            continue;
        }
        QJsonArray items;
        QJsonArray system;
        bool recovery = false;
        for (int n = 1 + pick(3); n > 0; --n) {
            const int port = 1 + pick(4);
            const int kind = pick(3);
            const int up = pick(2);
            if (kind == 0)
                items.append(portItem(port, "poe", links[up]));
            else if (kind == 1)
                items.append(portItem(port, "poe", nullptr, poes[up]));
            else
                system.append(power(powers[up]));
            recovery = recovery || up == (kind == 0 ? 0 : kind == 1 ? 0 : 1);
        }
        const QVector<EventHandling> before = model.shownRows();
        const int storedBefore = model.storedRows(&sw1).size();
        model.AnalysisAlarmEvent(&sw1, report(items, false, system, QString("05/06/2026 10:%1:%2")
                                                                   .arg(step / 60, 2, 10, QChar('0'))
                                                                   .arg(step % 60, 2, 10, QChar('0'))
                                                                   .toLatin1()
                                                                   .constData()));
        const QList<EventHandling> stored = model.storedRows(&sw1);
        const QVector<EventHandling> shown = model.shownRows();
        SCOPED_TRACE(testing::Message() << "step " << step);
        if (recovery) {
            ASSERT_EQ(shown.size(), stored.size());
            for (int i = 0; i < shown.size(); ++i) {
                ASSERT_EQ(texts(shown[i]), texts(stored[stored.size() - 1 - i])) << "row " << i;
                ASSERT_EQ(shown[i].checkState, 0);
            }
        } else {
            const int added = stored.size() - storedBefore;
            ASSERT_EQ(shown.size(), before.size() + added);
            for (int i = 0; i < before.size(); ++i) {
                ASSERT_EQ(texts(shown[i]), texts(before[i]));
                ASSERT_EQ(shown[i].checkState, before[i].checkState);
            }
        }
    }
}

} // namespace

// The search form of the cross-counting statistics page: the group and
// channel lists with their tick rules, the checks before a search, the
// statistics request as the device's scenario store receives it, and a whole
// search through the scene window with the page's reply reading.
#include "AiSceneAids.h"
#include "AiTestAids.h"
#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "KvDateTimeEdit.h"
#include "kvHollowPieChart.h"
#include "kvSceneSearch.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <QPushButton>
#include <QTableView>
#include <qwt_plot.h>

using namespace scenetest;
using aitest::T;

namespace {

// Checks the statistics search page from its lists to its results. A real-time reply, built here
// in the shape the page reads, fills the channel list, and the device's channel numbers decide the
// group list. Ticks in both lists, the report type, the object type and the date make up the
// request, which a simulated peer records. The statistics reply then fills the pies, combo and
// table, read according to the tab on show. Most tests call the page directly; the last one goes
// through the scene window, where the reply has to find its own way to the page.
QJsonObject realtimeWith(const QList<int> &ids)
{
    QJsonArray channels;
    for (int id : ids)
        channels << QJsonObject{{"ChnId", id}, {"ObjType", 1}};
    return {{"result", "success"},
            {"data", QJsonObject{{"CCScenarioRTInfo", QJsonArray{QJsonObject{{"Channels", channels}}}}}}};
}

// The item type carries the channel id or the zero-based group id, with -1 for the all-item in row
// 0, so a list's content can be compared without its translated texts.
QList<int> typesOf(const QListWidget *list)
{
    QList<int> out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->type();
    return out;
}

// The tick state and enabled flag of every item: "2", "0", "0-" (disabled).
QStringList statesOf(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem *item = list->item(i);
        // The number is the value of Qt::CheckState: 0 unchecked, 1 partially checked, 2 checked.
        // A ticked and enabled item reads 2, an unticked and disabled one 0-.
        out << QString::number(int(item->checkState())) + ((item->flags() & Qt::ItemIsEnabled) ? "" : "-");
    }
    return out;
}

// Adds helpers to the scene fixture that act on the page without mouse events, and a filter for
// the search requests among those the peer received.
class SceneSearchForm : public SceneTest {
protected:
    // The operator's click on an item's box: the state flips, then the rule runs.
    void tickChannel(int row)
    {
        QListWidgetItem *item = page->channelList()->item(row);
        // Whatever is not fully checked becomes checked, so a partly ticked all-item turns into a
        // ticked one, as in the test of the eight-channel limit.
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        page->selectChannelList(item);
    }
    void tickGroup(int row)
    {
        QListWidgetItem *item = page->groupList()->item(row);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        // The rule reads the item's new state, so it runs after the flip.
        page->selectGroupList(item);
    }
    // Other requests, such as the real-time ones, are left out. The order of arrival is kept, so
    // the last element is the newest search.
    std::vector<Request> statistics() const
    {
        std::vector<Request> out;
        for (const Request &r : requests())
            if (r.path == "/API/AI/Scenario/CC/Statistics/Set")
                out.push_back(r);
        return out;
    }
    // GoogleTest builds a new fixture for each test, so ticks and dates do not carry over. The
    // page is made before SetUp runs.
    std::unique_ptr<kvSceneSearch> page = std::make_unique<kvSceneSearch>();
};

TEST_F(SceneSearchForm, the_group_list_offers_four_groups_up_to_four_channels_in_all_and_eight_above)
{
    struct Case {
        uint channels;
        uint analogue;
        int groups;
    };
    // Analogue and other channels are added up: 2 + 2 = 4 still gives four groups, while 3 + 2 = 5
    // gives eight.
    const Case cases[] = {{4, 0, 4}, {2, 2, 4}, {0, 0, 4}, {5, 0, 8}, {3, 2, 8}, {16, 4, 8}};
    for (const Case &c : cases) {
        // The id is derived from the case to keep the devices apart: 4 and 0 give 140, 2 and 2
        // give 122.
        DeviceIteminfo *d = addDevice(quint64(100 + c.channels * 10 + c.analogue), "nvr");
        d->m_channelNum = c.channels;
        d->m_analogNum = c.analogue;
        page->setDevice(d);
        QList<int> expected{-1};
        for (int g = 0; g < c.groups; ++g)
            expected << g;
        EXPECT_EQ(typesOf(page->groupList()), expected) << c.channels << "+" << c.analogue;
        EXPECT_EQ(page->groupList()->item(0)->text(), T(14));
        // The all-item takes row 0, so group id g is in row g + 1 and is also labelled g + 1: with
        // four groups, row 4 has type 3 and the label number 4.
        EXPECT_EQ(page->groupList()->item(c.groups)->text(), T(940) + QString::number(c.groups));
        EXPECT_EQ(statesOf(page->groupList()), QStringList(QVector<QString>(c.groups + 1, "0").toList()));
    }
    // Without a device just the all-item is left.
    page->setDevice(nullptr);
    EXPECT_EQ(typesOf(page->groupList()), QList<int>{-1});
}

TEST_F(SceneSearchForm, the_edition_string_picks_the_row_labels_and_the_plot_canvas)
{
    const struct {
        const char *edition;
        QString reportLabel;
        QString dateLabel; // empty: the date row's label stays hidden
        QColor canvas;
    } rows[] = {
        {"lumivest", T(1233), QString(), QColor(24, 32, 40)},
        {"QUIMBRY", T(1374), T(1233), QColor(24, 32, 40)},
        {"RUSKEL", T(1233), QString(), QColor(83, 83, 83)}, // the graphite edition
        {"KEMRO", T(1233), QString(), QColor(24, 32, 40)},
    };
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.edition);
        settings->InitCampany(QString::fromLatin1(row.edition), QStringLiteral("1.0.0"), false, false);
        // A new page is built for each row after the edition is set, because the fixture's own
        // page was made before that and could not show what a page does when created under this
        // edition.
        kvSceneSearch search;
        EXPECT_EQ(search.reportLabel()->text(), row.reportLabel);
        // The page has not been shown at this point, so isVisible would be false for every label;
        // isHidden tells whether the label itself was hidden.
        EXPECT_EQ(search.dateLabel()->isHidden(), row.dateLabel.isEmpty());
        if (!row.dateLabel.isEmpty())
            EXPECT_EQ(search.dateLabel()->text(), row.dateLabel);
        for (QwtPlot *plot : {search.barPlot(), search.linePlot()})
            EXPECT_EQ(plot->canvasBackground().color(), row.canvas);
        if (qstrcmp(row.edition, "QUIMBRY") == 0) {
            search.resize(949, 675);
            aitest::savePicture(&search, "scene_search_quimbry");
        }
    }
    // The settings object is shared by the whole process, so the first edition is put back for the
    // tests that follow.
    settings->InitCampany(QStringLiteral("lumivest"), QStringLiteral("1.0.0"), false, false);
}

TEST_F(SceneSearchForm, periodic_realtime_replies_keep_the_ticks_and_a_changed_list_rebuilds_it)
{
    DeviceIteminfo *d = addDevice(1, "nvr");
    d->m_devType = 5; // a hybrid recorder: analogue channels first, then IP channels
    d->m_channelNum = 8;
    d->m_analogNum = 4;
    // The device is set before the reply because the names depend on its analogue count. With four
    // analogue channels, id 1 is the second analogue one, and id 5 becomes IP channel 5 - 4 + 1 =
    // 2.
    page->setDevice(d);
    page->analyseAppealobj(realtimeWith({1, 5}));
    ASSERT_EQ(typesOf(page->channelList()), (QList<int>{-1, 1, 5}));
    EXPECT_EQ(page->channelList()->item(1)->text(), T(1051) + "2");
    EXPECT_EQ(page->channelList()->item(2)->text(), "IP " + T(1051) + "2");
    tickChannel(1);
    ASSERT_EQ(statesOf(page->channelList()), (QStringList{"1", "2", "0"}));

    struct Case {
        const char *what;
        QJsonObject reply;
        QList<int> types;
        QStringList states;
    };
    // The failed reply still carries a channel list, with channel 7, so a page that overlooked the
    // result would visibly change its items.
    QJsonObject failed = realtimeWith({7});
    failed.insert("result", "failed");
    QJsonObject noData = realtimeWith({7});
    noData.insert("data", QJsonValue::Null);
    // The last scene of the reply names the channels.
    const QJsonObject twoScenes{
        {"data", QJsonObject{{"CCScenarioRTInfo",
                              QJsonArray{QJsonObject{{"Channels", QJsonArray{QJsonObject{{"ChnId", 9}}}}},
                                         QJsonObject{{"Channels", QJsonArray{QJsonObject{{"ChnId", 5}}, QJsonObject{},
                                                                             QJsonObject{{"ChnId", 1}}}}}}}}}};
    // The cases share one page and their order matters. The first four must leave the list and the
    // tick on channel 1 alone. The reply with two scenes has the same channels as 5, 1, so the
    // list is rebuilt without ticks and the entry lacking an id is skipped. An empty channel list,
    // unlike a reply without data, clears the list including its all-item.
    const Case cases[] = {
        {"the same channels", realtimeWith({1, 5}), {-1, 1, 5}, {"1", "2", "0"}},
        {"a failed reply", failed, {-1, 1, 5}, {"1", "2", "0"}},
        {"a reply without data", noData, {-1, 1, 5}, {"1", "2", "0"}},
        {"an empty reply", QJsonObject{}, {-1, 1, 5}, {"1", "2", "0"}},
        {"a changed order", twoScenes, {-1, 5, 1}, {"0", "0", "0"}},
        {"no channels", realtimeWith({}), {}, {}},
    };
    for (const Case &c : cases) {
        page->analyseAppealobj(c.reply);
        EXPECT_EQ(typesOf(page->channelList()), c.types) << c.what;
        EXPECT_EQ(statesOf(page->channelList()), c.states) << c.what;
    }
}

TEST_F(SceneSearchForm, at_most_eight_channels_are_ticked_and_the_all_item_follows_the_count)
{
    // Twelve channels exceed the limit of eight. Row 0 is the all-item, so channel id n is in row
    // n + 1.
    page->analyseAppealobj(realtimeWith({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    for (int row : {2, 5, 9})
        tickChannel(row);
    EXPECT_EQ(page->channelList()->item(0)->checkState(), Qt::PartiallyChecked);
    // Rows 2, 5 and 9 stay ticked and rows 1, 3, 4, 6 and 7 fill up to eight.
    tickChannel(0); // the all-item: five more in list order, the other four disabled
    EXPECT_EQ(statesOf(page->channelList()),
              (QStringList{"2", "2", "2", "2", "2", "2", "2", "2", "0-", "2", "0-", "0-", "0-"}));
    // Dropping to seven enables the other rows again and makes the all-item partly checked.
    tickChannel(3);
    EXPECT_EQ(statesOf(page->channelList()),
              (QStringList{"1", "2", "2", "0", "2", "2", "2", "2", "0", "2", "0", "0", "0"}));
    tickChannel(12); // eight again: the unticked ones are disabled, the all-item checked
    EXPECT_EQ(statesOf(page->channelList()),
              (QStringList{"2", "2", "2", "0-", "2", "2", "2", "2", "0-", "2", "0-", "0-", "2"}));
    tickChannel(0); // unticking the all-item clears and enables every channel
    EXPECT_EQ(statesOf(page->channelList()), QStringList(QVector<QString>(13, "0").toList()));

    // Five channels: the all-item is checked at the fifth tick.
    page->analyseAppealobj(realtimeWith({0, 1, 2, 3, 4}));
    // The all-item is checked once the count reaches the smaller of eight and the list's length,
    // here five.
    const Qt::CheckState expected[] = {Qt::PartiallyChecked, Qt::PartiallyChecked, Qt::PartiallyChecked,
                                       Qt::PartiallyChecked, Qt::Checked};
    for (int i = 0; i < 5; ++i) {
        tickChannel(i + 1);
        EXPECT_EQ(page->channelList()->item(0)->checkState(), expected[i]) << i;
    }
}

TEST_F(SceneSearchForm, the_group_all_item_ticks_every_group_and_a_partly_ticked_one_changes_nothing)
{
    DeviceIteminfo *d = addDevice(1, "nvr");
    // Four channels give four groups, so the list has five rows with the all-item. No limit
    // applies to groups.
    d->m_channelNum = 4;
    page->setDevice(d);
    tickGroup(0);
    EXPECT_EQ(statesOf(page->groupList()), (QStringList{"2", "2", "2", "2", "2"}));
    // Unticking one group leaves the all-item partly checked, which is the state the direct call
    // below needs.
    tickGroup(2);
    EXPECT_EQ(statesOf(page->groupList()), (QStringList{"1", "2", "0", "2", "2"}));
    // A click on the text of the partly ticked all-item leaves the groups.
    page->selectGroupList(page->groupList()->item(0));
    EXPECT_EQ(statesOf(page->groupList()), (QStringList{"1", "2", "0", "2", "2"}));
    // Ticking the one missing group completes the set, so the all-item becomes checked without
    // being clicked.
    tickGroup(2);
    EXPECT_EQ(page->groupList()->item(0)->checkState(), Qt::Checked);
    tickGroup(0);
    EXPECT_EQ(statesOf(page->groupList()), (QStringList{"0", "0", "0", "0", "0"}));
}

TEST_F(SceneSearchForm, a_search_without_device_channel_or_group_says_why_and_sends_nothing)
{
    // The peer runs from the start so that a search sent by mistake would be recorded instead of
    // failing unnoticed.
    ASSERT_NO_FATAL_FAILURE(startPeer());
    // The device is checked before the ticks, so this first search reports the missing device.
    page->onSearchClicked();
    DeviceIteminfo *d = addDevice(1, "nvr");
    d->m_channelNum = 8;
    page->setDevice(d);
    page->analyseAppealobj(realtimeWith({1, 3}));
    page->onSearchClicked(); // channel tab, nothing ticked
    tickChannel(1);
    // The tab on show decides which list is checked: the ticked channel does not help a search
    // from the group tab.
    page->tabs()->setCurrentIndex(1);
    page->onSearchClicked(); // group tab: channels ticked, no group
    EXPECT_EQ(messageTexts(), (QStringList{T(474), T(605), T(193)}));
    for (const Message &m : messages)
        EXPECT_FALSE(m.success);
    EXPECT_TRUE(busyStarts.isEmpty());
    // The period is set after the checks have passed, so a rejected search leaves the slot count
    // at 0.
    EXPECT_EQ(page->slotCount(), 0) << "no search period was set";
    // The peer answers a later request, so nothing earlier was sent.
    d->m_httpObj->postAPI("/API/AI/Scenario/CC/RealTime/Get", QJsonObject{}, 89, 20, -1);
    ASSERT_TRUE(wait([&] { return !requests().empty(); }));
    EXPECT_TRUE(statistics().empty());
}

TEST_F(SceneSearchForm, a_search_sends_the_ticked_channels_and_groups_with_the_report_and_object_type)
{
    ASSERT_NO_FATAL_FAILURE(startPeer());
    DeviceIteminfo *d = addDevice(1, "nvr");
    d->m_channelNum = 8;
    page->setDevice(d);
    // The ids come in the order 6, 1, 3, so rows 3 and 1 are the channels 3 and 6. Ticking row 3
    // first separates list order from tick order.
    page->analyseAppealobj(realtimeWith({6, 1, 3}));
    tickChannel(3);
    tickChannel(1);
    // Rows 8 and 2 hold the group ids 7 and 1. Both lists are sent although the channel tab is on
    // show.
    tickGroup(8);
    tickGroup(2);
    struct Case {
        int report;
        int type;
        QDate date;
        const char *reportType;
        int slotTotal;
        int code;
    };
    // The slot total follows from the report and the date: 24 hours, 7 days, 12 months, or the
    // days of the month. February 2028 is in a leap year and gives 29, April gives 30.
    const Case cases[] = {
        {0, 0, QDate(2026, 1, 15), "Day", 24, 0},   {1, 1, QDate(2026, 12, 20), "Week", 7, 1},
        {2, 2, QDate(2028, 2, 3), "Month", 29, 2},  {2, 0, QDate(2026, 4, 30), "Month", 30, 0},
        {3, 1, QDate(2026, 5, 1), "Year", 12, 1},
    };
    size_t sent = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reportType);
        page->reportCombo()->setCurrentIndex(c.report);
        page->typeCombo()->setCurrentIndex(c.type);
        page->dateEdit()->setDate(c.date);
        page->onSearchClicked();
        ++sent;
        // Waiting for the exact count lets one search arrive before the next is made, so the last
        // request belongs to the present case.
        ASSERT_TRUE(wait([&] { return statistics().size() == sent; }));
        const QJsonObject body = statistics().back().body;
        EXPECT_EQ(body.keys(), QStringList{"data"});
        const QJsonObject data = body.value("data").toObject();
        QStringList keys = data.keys();
        keys.sort();
        EXPECT_EQ(keys, (QStringList{"Channels", "ChnObjType", "Date", "Groups", "GrpObjType", "ReportType"}));
        // List order, not tick order; the all-items are not sent.
        EXPECT_EQ(data.value("Channels").toArray(), (QJsonArray{6, 3}));
        EXPECT_EQ(data.value("Groups").toArray(), (QJsonArray{1, 7}));
        // The object type is repeated once per id: two channels and two groups are ticked, so both
        // arrays hold the code twice.
        EXPECT_EQ(data.value("ChnObjType").toArray(), (QJsonArray{c.code, c.code}));
        EXPECT_EQ(data.value("GrpObjType").toArray(), (QJsonArray{c.code, c.code}));
        EXPECT_EQ(data.value("ReportType").toString(), c.reportType);
        // The C locale gives the expected date plain digits whatever the system's locale is.
        EXPECT_EQ(data.value("Date").toString(), QLocale::c().toString(c.date, "yyyy-MM-dd"));
        EXPECT_EQ(page->slotCount(), c.slotTotal);
        EXPECT_EQ(page->searchedDate(), c.date);
        // value returns a default for a missing entry, so a busy report that did not come fails
        // the comparison instead of reading past the end of the list.
        EXPECT_EQ(busyStarts.value(int(sent) - 1), 35);
        EXPECT_EQ(busyOver.value(int(sent) - 1), page.get());
    }
}

TEST_F(SceneSearchForm, the_tab_on_show_when_the_reply_arrives_decides_what_it_reads)
{
    const QJsonArray num{QJsonObject{{"EnterCnt", 4}, {"ExitCnt", 1}, {"StayCnt", 2}}};
    const QJsonObject reply{{"data", QJsonObject{{"Channels", QJsonArray{QJsonObject{{"ChnId", 2}, {"Num", num}}}},
                                                 {"Groups", QJsonArray{QJsonObject{{"GroupId", 5}, {"Num", num}},
                                                                       QJsonObject{{"GroupId", 0}, {"Num", num}}}}}}};
    // The replies are passed in without a search, so the period that a search would have set is
    // given by hand.
    page->setSearchedPeriod(QDate(2026, 1, 1), 24);
    page->tabs()->setCurrentIndex(1);
    page->analyseSearchCCScenario(reply);
    ASSERT_EQ(page->selectCombo()->count(), 2);
    // The combo keeps the order of the reply, group id 5 before 0. The text counts from 1 and the
    // item data holds the id itself.
    EXPECT_EQ(page->selectCombo()->itemText(0), T(940) + "6");
    EXPECT_EQ(page->selectCombo()->itemData(1).toInt(), 0);
    EXPECT_EQ(page->selectLabel()->text(), T(940));
    EXPECT_EQ(page->pie(0)->m_legendPrefix, T(940));
    // The pies are keyed by id and a QMap sorts its keys, so 0 comes before 5 here in spite of the
    // reply's order.
    EXPECT_EQ(page->pie(0)->keptValues(), (QMap<quint64, double>{{0, 4}, {5, 4}}));
    EXPECT_EQ(page->table()->model()->index(0, 1).data().toString(), "4") << "group 6 on show";

    // The same reply is read again with the other tab on show, and now its channels count and its
    // groups are ignored.
    page->tabs()->setCurrentIndex(0);
    page->analyseSearchCCScenario(reply);
    ASSERT_EQ(page->selectCombo()->count(), 1);
    EXPECT_EQ(page->selectCombo()->itemText(0), T(1051) + "3");
    EXPECT_EQ(page->selectLabel()->text(), T(751));
    EXPECT_EQ(page->pie(2)->m_legendPrefix, T(751));
    EXPECT_EQ(page->pie(1)->keptValues(), (QMap<quint64, double>{{2, 1}}));

    // A reply without channels clears the combo and the views; the pies stay.
    page->analyseSearchCCScenario(QJsonObject{{"data", QJsonObject{}}});
    // The pie still holds the value of channel 2 from the reply before, while the combo and the
    // table are emptied.
    EXPECT_EQ(page->selectCombo()->count(), 0);
    EXPECT_EQ(page->table()->model()->rowCount(), 0);
    EXPECT_EQ(page->pie(1)->keptValues(), (QMap<quint64, double>{{2, 1}}));
}

TEST_F(SceneSearchForm, the_window_hands_the_search_reply_to_the_page_which_fills_pies_combo_and_views)
{
    // Channel 3 has no counts, which must come out as a slice of 0 and not as a missing one.
    const QJsonArray live{QJsonObject{{"ChnId", 1}, {"EnterCnt", 5}, {"ExitCnt", 2}, {"StayCnt", 3}},
                          QJsonObject{{"ChnId", 3}}};
    ASSERT_NO_FATAL_FAILURE(setSceneMember(
        "realtime", QJsonObject{{"CCScenarioRTInfo", QJsonArray{QJsonObject{{"Channels", live}}}}}));
    ASSERT_NO_FATAL_FAILURE(startPeer());
    // The replacement for the search page is switched off before the window is made, since the
    // window creates its page.
    kvaiscene::env().makeSearch = nullptr; // the real page
    DeviceIteminfo *d = addDevice(1, "scene");
    d->m_channelNum = 8;
    makeWindow();
    ASSERT_NO_FATAL_FAILURE(choose(1));
    kvSceneSearch *real = window->searchView();
    // Three rows are the all-item and two channels; they appear once the window has passed on the
    // real-time reply.
    ASSERT_TRUE(wait([&] { return real->channelList()->count() == 3; }));
    EXPECT_EQ(typesOf(real->channelList()), (QList<int>{-1, 1, 3}));
    EXPECT_EQ(typesOf(real->groupList()).size(), 9);
    // The box is set and the rule called by hand, which ticks both channels.
    real->channelList()->item(0)->setCheckState(Qt::Checked);
    real->selectChannelList(real->channelList()->item(0));
    real->reportCombo()->setCurrentIndex(2);
    real->dateEdit()->setDate(QDate(2026, 1, 20));
    // Any earlier request has to finish first, so that the counters read next change through the
    // search alone.
    ASSERT_TRUE(wait([&] { return !busy; }));
    const int stops = busyStops;
    const int starts = busyStarts.size();
    real->searchButton()->click();
    ASSERT_EQ(busyStarts.size(), starts + 1);
    EXPECT_EQ(busyStarts.last(), 35);
    // The end of the busy display marks the reply as handled, so the results can be read from here
    // on.
    ASSERT_TRUE(wait([&] { return busyStops > stops; }));
    ASSERT_EQ(real->selectCombo()->count(), 2);
    EXPECT_EQ(real->selectCombo()->itemText(1), T(1051) + "4");
    EXPECT_EQ(real->slotCount(), 31);
    // The simulator keeps the live figures of channel 1 in the searched day.
    EXPECT_EQ(real->table()->model()->rowCount(), 31);
    // Rows count from 0, so row 19 is 20 January, the searched day, and column 1 shows the 5
    // entries of channel 1, the first in the combo.
    EXPECT_EQ(real->table()->model()->index(19, 1).data().toString(), "5");
    EXPECT_EQ(real->pie(0)->keptValues(), (QMap<quint64, double>{{1, 5}, {3, 0}}));
}

} // namespace

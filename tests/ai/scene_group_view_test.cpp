// The group view of the cross-counting scene on its own: real-time intake,
// live pushes, screens and controls, the counter panel and its full-screen
// display, and the hourly table.
#include "SceneViewAids.h"

#include "FaceOperateObj.h"
#include "KvAppSettings.h"
#include "KvClientSvgPushBtn.h"
#include "KvVideoScreenLayoutMenu.h"
#include "KvXPComboBox.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "kvAIScene.h"
#include "kvAISceneScreen.h"
#include "kvBaseLineEdit.h"
#include "kvDisplayNumbar.h"
#include "kvSceneAdvertising.h"
#include "kvSceneGroupChannel.h"
#include "kvSceneGroupEmap.h"
#include "kvScenePreview.h"
#include "kvSceneSingleEmap.h"
#include "KvVideoScreenLayout.h"

#include <QApplication>
#include <QCloseEvent>
#include <QJsonArray>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace sceneview;

namespace {

// Builds one entry of a reply's "Channels" array. The counts are written as given, with nothing
// derived from the others, so a caller must choose an EnterCnt, ExitCnt and StayCnt that agree.
// Channel ids count from zero.
QJsonObject channel(int id, int available, int enter, int exit, int stay, int objType = 1)
{
    return QJsonObject{{"ChnId", id},       {"AvailableCnt", available}, {"EnterCnt", enter},
                       {"ExitCnt", exit},   {"StayCnt", stay},           {"ObjType", objType}};
}

// Builds one entry of "Groups". ExitCnt is fixed at 0 and StayCnt repeats enter, so a group built
// here has nobody leaving; a test that needs exits writes the object by hand. The group's own
// counts are not summed from details, and an empty details array makes a group that the selector
// leaves out.
QJsonObject group(int id, int available, int enter, QJsonArray details, int objType = 1)
{
    return QJsonObject{{"GroupId", id},          {"AvailableCnt", available}, {"EnterCnt", enter}, {"ExitCnt", 0},
                       {"StayCnt", enter},       {"ObjType", objType},        {"ChnDetail", details}};
}

// A row of a group's "ChnDetail". It carries no available, stay or type field, unlike the entries
// from channel().
QJsonObject detail(int id, int enter, int exit) { return QJsonObject{{"ChnId", id}, {"EnterCnt", enter}, {"ExitCnt", exit}}; }

// Wraps channels and groups the way a polled answer nests them: "data", then "CCScenarioRTInfo",
// then an array with one object holding both lists. The pushes in the tests below start at
// "CCScenarioRTInfo" instead, with neither "result" nor "data" around it.
QJsonObject reply(QJsonArray channels, QJsonArray groups, const char *result = "success")
{
    return QJsonObject{{"result", result},
                       {"data", QJsonObject{{"CCScenarioRTInfo",
                                             QJsonArray{QJsonObject{{"Channels", channels}, {"Groups", groups}}}}}}};
}

// The data most tests start from, and whose numbers they expect. Channels 0, 1 and 2 have 1, 4 and
// 0 entries. Group 0 lists channels 0 and 1 with 1 + 2 = 3 entries, group 1 lists channel 2 with
// 7, and group 4 lists no channel. Changing a figure here changes expectations across the file.
QJsonObject standardReply()
{
    return reply(QJsonArray{channel(0, 5, 1, 0, 1), channel(1, 0, 4, 0, 4, 2), channel(2, 3, 0, 0, 0)},
                 QJsonArray{group(0, 2, 3, QJsonArray{detail(0, 1, 0), detail(1, 2, 0)}),
                            group(1, 0, 7, QJsonArray{detail(2, 7, 0)}, 2), group(4, 9, 0, QJsonArray{})});
}

// Compares icons by pixels: QPixmap has no equality operator, so both sides are converted to
// QImage. A label that never got a pixmap counts as different.
bool sameIcon(QLabel *label, const char *name)
{
    const QPixmap *shown = label->pixmap();
    return shown && shown->toImage() == QPixmap(ResFun::GetPngResUrlByName(QString::fromLatin1(name))).toImage();
}

// Gives each test a device record (rec, inherited) and a shown view that is not yet bound to it.
// Binding is left to the test, so that it can first change the device or rebuild the view.
class GroupView : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        makeDevice(8);
        view = std::make_unique<kvSceneGroupChannel>();
        view->resize(1200, 700);
        view->show();
    }
    void TearDown() override
    {
        // The view was handed a pointer to rec->device, so it is destroyed before the base class
        // tears down.
        view.reset();
        ViewTest::TearDown();
    }
    // Hands the device to the view and selects the channel screen. Screen 0 is the channel screen
    // and screen 1 the group screen throughout these tests.
    void bind()
    {
        view->setCurDevice(&rec->device);
        view->setCurScreen(0);
    }
    QStringList selectorTexts() const
    {
        QStringList out;
        for (int i = 0; i < view->groupSelector()->count(); ++i)
            out << view->groupSelector()->itemText(i);
        return out;
    }
    // Looks a panel label up by name and dereferences it at once, so the name must be one the view
    // knows.
    QString panel(const char *name) const { return view->panelLabel(name)->text(); }
    // Reads the display text of a table cell. A row or column outside the model gives an invalid
    // index and therefore an empty string, not a crash, so a check for "-" also proves that the
    // cell exists.
    QString cell(int row, int column) const
    {
        return view->table()->model()->index(row, column).data().toString();
    }
    // Held by pointer because some tests replace it: texts, login type and edition have to be set
    // before the view is constructed.
    std::unique_ptr<kvSceneGroupChannel> view;
};

// ---- intake of real-time replies and pushes ----

TEST_F(GroupView, a_reply_opens_channel_windows_fills_their_bars_and_lists_groups_with_channels)
{
    bind();
    view->analyseGetCCScenario(standardReply(), true, true);
    kvAISceneScreen *screen = view->channelScreen();
    EXPECT_EQ(screen->channels().size(), 3);
    EXPECT_EQ(playing(*screen), (QList<int>{0, 1, 2}));
    EXPECT_EQ(screen->windows()[1]->m_pNumbar->getNumber().enter, 4);
    // A group's name is the text T940 followed by its id plus one, so ids 0 and 1 read T9401 and
    // T9402. Group 4 is missing here but is still stored, as the next check shows.
    EXPECT_EQ(selectorTexts(), (QStringList{"T9401", "T9402"})) << "group 4 has no channels";
    EXPECT_EQ(view->groupInfos().keys(), (QList<quint64>{0, 1, 4}));
    // 5 is the AvailableCnt of channel 0, the first record of the reply.
    EXPECT_EQ(panel("m_pIntAvailable"), QStringLiteral("5")) << "after a screen switch the first record shows";
}

TEST_F(GroupView, failed_or_dataless_replies_change_nothing)
{
    bind();
    view->analyseGetCCScenario(standardReply(), true, true);
    // A copy taken before the bad replies, so that each one is compared with the same starting
    // state.
    const auto infos = view->groupInfos();
    // The first case carries well-formed data with 9 entries for channel 0, so only its "failed"
    // result can stop it. The others lack usable data: none under a success result, a null one,
    // and a wholly empty object.
    for (const QJsonObject &bad :
         {reply(QJsonArray{channel(0, 0, 9, 0, 9)}, QJsonArray{}, "failed"), QJsonObject{{"result", "success"}},
          QJsonObject{{"data", QJsonValue::Null}}, QJsonObject{}}) {
        view->analyseGetCCScenario(bad, true, true);
        EXPECT_EQ(view->groupInfos(), infos);
        EXPECT_EQ(view->channelScreen()->windows()[0]->m_pNumbar->getNumber().enter, 1);
    }
}

TEST_F(GroupView, stored_groups_are_replaced_only_by_a_poll_that_carries_groups)
{
    bind();
    view->analyseGetCCScenario(standardReply(), true, true);
    view->analyseGetCCScenario(reply(QJsonArray{channel(0, 5, 1, 0, 1)}, QJsonArray{}), true, true);
    EXPECT_EQ(view->groupInfos().size(), 3) << "no groups in the reply: kept";
    // This call and the next pass the same single group and differ only in the last argument. With
    // false, group 1 is merged into the three stored groups; with true, it replaces them and only
    // key 1 remains.
    view->analyseGetCCScenario(reply(QJsonArray{}, QJsonArray{group(1, 0, 0, QJsonArray{detail(2, 0, 0)})}), true,
                               false);
    EXPECT_EQ(view->groupInfos().size(), 3) << "a clear answer merges";
    view->analyseGetCCScenario(reply(QJsonArray{}, QJsonArray{group(1, 0, 0, QJsonArray{detail(2, 0, 0)})}), true,
                               true);
    EXPECT_EQ(view->groupInfos().keys(), (QList<quint64>{1}));
}

TEST_F(GroupView, unchanged_group_names_keep_the_selection_changed_ones_rebuild_it)
{
    bind();
    view->analyseGetCCScenario(standardReply(), true, true);
    // Moves off index 0, the index a rebuild falls back to; otherwise a kept selection could not
    // be told from a rebuilt one.
    view->groupSelector()->setCurrentIndex(1);
    view->analyseGetCCScenario(standardReply(), true, true);
    EXPECT_EQ(view->groupSelector()->currentIndex(), 1);
    // The groups arrive as 3, then 1, yet the selector lists T9402 before T9404: its order follows
    // the group id, not the reply.
    view->analyseGetCCScenario(reply(QJsonArray{}, QJsonArray{group(3, 1, 1, QJsonArray{detail(0, 1, 0)}),
                                                               group(1, 0, 7, QJsonArray{detail(2, 7, 0)})}),
                               true, true);
    EXPECT_EQ(selectorTexts(), (QStringList{"T9402", "T9404"}));
    EXPECT_EQ(view->groupSelector()->currentIndex(), 0);
}

TEST_F(GroupView, the_group_screen_shows_the_selected_groups_channels_and_a_push_merges_details)
{
    bind();
    view->analyseGetCCScenario(standardReply(), true, true);
    view->setCurScreen(1);
    EXPECT_EQ(view->groupScreen()->channels().size(), 2);
    // Screen 1 shows the first selected group, group 0, whose own EnterCnt is 3.
    EXPECT_EQ(panel("m_pIntEnter"), QStringLiteral("3"));
    EXPECT_EQ(panel("m_pLabCh"), QStringLiteral("T9401"));
    // One push covers three cases: new counts for group 0 with a row for its channel 1, a row for
    // channel 7 which group 0 does not list, and a group 9 that was never delivered.
    const QJsonObject push{
        {"CCScenarioRTInfo",
         QJsonArray{QJsonObject{{"Groups", QJsonArray{QJsonObject{{"GroupId", 0}, {"AvailableCnt", 1}, {"EnterCnt", 8},
                                                                  {"ExitCnt", 2}, {"StayCnt", 6}, {"ObjType", 1},
                                                                  {"ChnDetail", QJsonArray{detail(1, 6, 2),
                                                                                           detail(7, 99, 99)}}},
                                                      QJsonObject{{"GroupId", 9}, {"EnterCnt", 50}}}}}}}};
    view->analyseAppealobj(push);
    const QJsonObject stored = view->groupInfos().value(0);
    EXPECT_EQ(stored.value("EnterCnt").toInt(), 8);
    const QJsonArray details = stored.value("ChnDetail").toArray();
    ASSERT_EQ(details.size(), 2) << "a channel the group does not list is dropped";
    // Channel 0 was absent from the push but keeps its stored row, because rows are merged by
    // ChnId and not replaced as a list. Channel 1's row goes from 2 entries to 6.
    EXPECT_EQ(details[0].toObject().value("ChnId").toInt(), 0);
    EXPECT_EQ(details[1].toObject().value("EnterCnt").toInt(), 6);
    EXPECT_FALSE(view->groupInfos().contains(9)) << "a group no reply delivered is dropped";
    // The per-channel numbers of the group screen follow the merged details, and the panel follows
    // the group's new total of 8.
    EXPECT_EQ(view->groupChannelNumbers().value(1).enter, 6);
    EXPECT_EQ(panel("m_pIntEnter"), QStringLiteral("8"));
    EXPECT_EQ(selectorTexts().size(), 2) << "a push leaves the selector";
}

// The push arrives through the bound device's AI operation object while the
// device is logged in, and no longer once it is unbound.
TEST_F(GroupView, a_push_reaches_the_view_through_the_logged_in_devices_operation_object)
{
    // The device only gets a raw pointer to this local object, so the test sets that pointer back
    // to null before the object goes out of scope.
    FaceOperateObj operations;
    rec->device.m_faceOperate = &operations;
    const QJsonObject push{{"CCScenarioRTInfo",
                            QJsonArray{QJsonObject{{"Groups", QJsonArray{QJsonObject{{"GroupId", 0}, {"EnterCnt", 8}}}}}}}};
    // Binding comes after the operation object is set on the device, since it is the binding that
    // ties the view to the object's pushes.
    bind();
    view->analyseGetCCScenario(standardReply(), true, true);
    emit operations.QueryFaceScene(push);
    EXPECT_EQ(view->groupInfos().value(0).value("EnterCnt").toInt(), 8);

    // Unbinding drops the first connection and the stored groups. The device is then bound again
    // with a login result of -1, and a fresh reply restores 3 entries, so a push that still got
    // through would show as 8.
    view->setCurDevice(nullptr);
    rec->device.m_loginResult = -1;
    bind();
    view->analyseGetCCScenario(standardReply(), true, true);
    emit operations.QueryFaceScene(push);
    EXPECT_EQ(view->groupInfos().value(0).value("EnterCnt").toInt(), 3) << "a device not logged in binds no push";
    rec->device.m_faceOperate = nullptr;
}

TEST_F(GroupView, an_unknown_group_stops_the_group_windows_and_keeps_the_map_counts)
{
    bind();
    view->analyseGetCCScenario(standardReply(), true, true);
    view->setCurScreen(1);
    EXPECT_EQ(playing(*view->groupScreen()), (QList<int>{0, 1}));
    // A map item for channel 1, put into the record by hand so that there is a count to watch
    // while the group changes.
    auto *camera = new kvEditSceneObject(view->mapRecord());
    camera->chnId = 1;
    camera->enterCnt = 2;
    view->mapRecord()->m_listObjects << camera;
    // 77 is no stored group. The group screen's windows stop, while the channel screen, which does
    // not depend on the selection, goes on playing.
    view->analyseGroupChannel(77);
    EXPECT_TRUE(playing(*view->groupScreen()).isEmpty());
    EXPECT_EQ(playing(*view->channelScreen()), (QList<int>{0, 1, 2}));
    EXPECT_EQ(camera->enterCnt, 2);
    view->analyseGroupChannel(0);
    // 2 is also what group 0's details give for channel 1, so going back to that group leaves the
    // item at 2.
    EXPECT_EQ(camera->enterCnt, 2);
}

TEST_F(GroupView, unbinding_clears_screens_statistics_groups_and_the_panel)
{
    bind();
    view->analyseGetCCScenario(standardReply(), true, true);
    const QJsonArray statChannels{QJsonObject{{"ChnId", 0}}};
    const QJsonObject statData{{"Channels", statChannels}};
    // Statistics are loaded first, so that the empty channelStatistics() below is the result of
    // unbinding.
    view->analyseSearchCCScenario(QJsonObject{{"result", "success"}, {"data", statData}});
    view->setCurDevice(nullptr);
    // No stream may stay open in the session once the device is gone.
    EXPECT_TRUE(rec->session->open.isEmpty());
    EXPECT_TRUE(view->groupInfos().isEmpty());
    EXPECT_TRUE(view->channelStatistics().isEmpty());
    EXPECT_EQ(view->groupSelector()->count(), 0);
    // The panel goes back to a written "0", not to an empty label.
    EXPECT_EQ(panel("m_pIntEnter"), QStringLiteral("0"));
    EXPECT_EQ(view->table()->model()->rowCount(), 0);
}

// ---- screens and controls ----

TEST_F(GroupView, the_page_entry_jumps_only_to_an_existing_page)
{
    bind();
    QJsonArray many;
    // A page holds four windows here, so seven channels make two pages, and the second starts at
    // window 4.
    for (int c = 0; c < 7; ++c)
        many << channel(c, 1, 1, 0, 1);
    view->analyseGetCCScenario(reply(many, QJsonArray{}), true, true);
    EXPECT_EQ(view->pageLabel()->text(), QStringLiteral("/2"));
    // None of these names a page from 1 to 2: empty, zero, not a number, one past the end,
    // negative. Each must leave the first page in place.
    for (const char *text : {"", "0", "x", "3", "-1"}) {
        view->pageEdit()->setText(QString::fromLatin1(text));
        // The key goes to the view itself, not to the entry. Return is used here and Enter below,
        // as both must trigger the jump.
        QTest::keyClick(view.get(), Qt::Key_Return);
        EXPECT_EQ(view->channelScreen()->pageStart(), 0) << text;
    }
    view->pageEdit()->setText(QStringLiteral("2"));
    QTest::keyClick(view.get(), Qt::Key_Enter);
    EXPECT_EQ(view->channelScreen()->pageStart(), 4);
    EXPECT_EQ(view->pageEdit()->text(), QStringLiteral("2"));
    // Typed into the entry itself: the key release reaches the view.
    view->pageEdit()->setText(QStringLiteral("1"));
    QTest::keyClick(view->pageEdit(), Qt::Key_Return);
    EXPECT_EQ(view->channelScreen()->pageStart(), 0);
}

TEST_F(GroupView, paging_buttons_drive_only_the_shown_screen)
{
    bind();
    QJsonArray many;
    for (int c = 0; c < 6; ++c)
        many << channel(c, 1, 1, 0, 1);
    QJsonArray details;
    for (int c = 0; c < 6; ++c)
        details << detail(c, 1, 0);
    view->analyseGetCCScenario(reply(many, QJsonArray{group(0, 1, 1, details)}), true, true);
    // Switches back and forth and repeats calls for a screen already shown. If each switch added
    // another button connection, one click would later turn several pages.
    for (int round = 0; round < 2; ++round) {
        view->setCurScreen(1);
        view->setCurScreen(1);
        view->setCurScreen(0);
        view->setPrveNextBtnConnectMode(0);
    }
    view->button("m_pBtnNext")->click();
    EXPECT_EQ(view->channelScreen()->pageStart(), 4) << "one connection: one page";
    EXPECT_EQ(view->groupScreen()->pageStart(), 0);
    // The same button now drives the group screen, and the channel screen stays on the page it had
    // reached.
    view->setCurScreen(1);
    view->button("m_pBtnNext")->click();
    EXPECT_EQ(view->groupScreen()->pageStart(), 4);
    EXPECT_EQ(view->channelScreen()->pageStart(), 4);
}

TEST_F(GroupView, map_mode_hides_the_page_controls_across_screen_switches)
{
    bind();
    view->analyseGetCCScenario(standardReply(), true, true);
    view->setCurScreen(1);
    view->button("m_pBtnMap")->click();
    EXPECT_EQ(view->modeStack()->currentIndex(), 1);
    EXPECT_FALSE(view->button("m_pBtnNext")->isVisible());
    // The map belongs to the group screen only, so the channel screen gets its page controls back
    // even though the map mode is still set. Returning to the group screen hides them again.
    view->setCurScreen(0);
    EXPECT_TRUE(view->button("m_pBtnNext")->isVisible());
    view->setCurScreen(1);
    EXPECT_FALSE(view->button("m_pBtnNext")->isVisible());
    view->button("m_pBtnLive")->click();
    EXPECT_TRUE(view->button("m_pBtnNext")->isVisible());
    EXPECT_TRUE(view->button("m_pBtnLive")->isChecked());
}

TEST_F(GroupView, show_info_needs_data_and_ai_mark_a_window_with_a_sub_stream)
{
    bind();
    view->setCurScreen(1);
    view->button("m_pBtnShowInfo")->click();
    // The information starts out shown, so a click that took effect would turn this to false.
    EXPECT_TRUE(view->isInfoShown()) << "no groups: nothing";
    view->setCurScreen(0);
    // The reply brings groups and live counts but no statistics, which is why the button on the
    // channel screen still does nothing.
    view->analyseGetCCScenario(standardReply(), true, true);
    view->button("m_pBtnShowInfo")->click();
    EXPECT_TRUE(view->isInfoShown()) << "no statistics: nothing";
    EXPECT_FALSE(view->button("m_pBtnAiMark")->isEnabled());
    view->channelScreen()->setSelectedVideo(view->channelScreen()->windows()[0]);
    EXPECT_FALSE(view->button("m_pBtnAiMark")->isEnabled()) << "no ability wrapper: no sub stream known";
    // The slot is called directly, because a click on the disabled button would be ignored by Qt.
    view->onAiMarkClicked();
    EXPECT_TRUE(view->isAiMarkOn()) << "the main stream is always allowed";
    EXPECT_EQ(rec->session->starts.last().type, QStringLiteral("main stream"));
}

TEST_F(GroupView, channel_type_names_all_reach_the_same_channel_index)
{
    // All three spellings count from one and mean index 2. In the last, 3 follows the text T1051.
    for (const QString &name : {QStringLiteral("IP_CH3"), QStringLiteral("CH3"), QStringLiteral("T10513")}) {
        // Emptied for each name, so that an entry left by the previous spelling cannot satisfy the
        // check.
        view->setChannelTypeMap({});
        view->setChannelType(name, QStringLiteral("Vehicle"));
        EXPECT_EQ(view->channelTypeMap(), (QMap<int, QString>{{2, QStringLiteral("Vehicle")}})) << qPrintable(name);
    }
}

TEST_F(GroupView, a_direct_login_keeps_the_layout_menu_at_nine_windows)
{
    // The login type is a static value shared by the whole process, so it is saved here and put
    // back at the end.
    const int before = Model_ServiceLocator::kv_nLoginType;
    Model_ServiceLocator::kv_nLoginType = 1;
    QSignalSpy spy(view->layoutMenu(), &KvVideoScreenLayoutMenu::currentIndexChanged);
    view->showLayoutMenu();
    EXPECT_TRUE(view->layoutMenu()->isVisible());
    EXPECT_FALSE(view->layoutMenu()->layoutButton(QStringLiteral("9"))->isHidden());
    for (const char *key : {"10", "16", "64", "128"})
        EXPECT_TRUE(view->layoutMenu()->layoutButton(QLatin1String(key))->isHidden()) << key;
    // The number is an index into the layout manager's list, not a count of windows.
    view->switchScreenLayout(0);
    EXPECT_EQ(view->channelScreen()->layoutInUse(), KvVideoScreenLayoutManager::instance()->getLayout(0));
    Model_ServiceLocator::kv_nLoginType = before;
    // Hiding the view must take the layout menu along.
    view->hide();
    EXPECT_FALSE(view->layoutMenu()->isVisible());
}

TEST_F(GroupView, a_local_login_offers_up_to_128_windows_and_the_layout64_edition_up_to_64)
{
    const int before = Model_ServiceLocator::kv_nLoginType;
    Model_ServiceLocator::kv_nLoginType = 0;
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    const struct {
        const char *edition;
        bool above64;
    } rows[] = {{"lumivest", true}, {"LAYOUT64", false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.edition);
        settings->InitCampany(QString::fromLatin1(row.edition), QStringLiteral("1.0.0"), false, false);
        // A new view is built after each edition is set, so that its menu is made under that
        // edition; the one from SetUp was constructed earlier.
        view = std::make_unique<kvSceneGroupChannel>();
        view->show();
        view->showLayoutMenu();
        KvVideoScreenLayoutMenu *menu = view->layoutMenu();
        EXPECT_TRUE(menu->isVisible());
        EXPECT_FALSE(menu->layoutButton(QStringLiteral("64"))->isHidden());
        EXPECT_EQ(menu->layoutButton(QStringLiteral("128"))->isHidden(), !row.above64);
        // The last row is not cut off.
        QToolButton *last = menu->layoutButton(QLatin1String(row.above64 ? "128" : "64"));
        EXPECT_LE(last->mapTo(menu, QPoint(0, last->height())).y(), menu->height());
        sceneview::savePicture(menu, QStringLiteral("scene_layout_menu_%1").arg(QLatin1String(row.edition)));
        view->hide();
    }
    // The settings object is a single shared instance, so the first edition is put back for the
    // tests that follow.
    settings->InitCampany(QStringLiteral("lumivest"), QStringLiteral("1.0.0"), false, false);
    Model_ServiceLocator::kv_nLoginType = before;
}

// ---- counter panel ----

TEST_F(GroupView, counter_panel_colours_icons_and_captions)
{
    bind();
    // Only channels 4 and 5 get a type name. Their cases below have all counts at zero and an
    // object type that says the opposite, which shows that the icon then follows this map.
    view->setChannelTypeMap({{4, QStringLiteral("Motor Vehicle")}, {5, QStringLiteral("Pedestrian")}});
    struct Case {
        displayNumbar r;
        const char *icon;
        const char *availableStyle;
        const char *caption;
    };
    // The arguments of record() run id, available, enter, exit, stay, object type. Channel 3 with
    // 3 entries and 0 available turns red with caption T1516; with 4 available it stays green with
    // T1515. Records with all counts zero are green although nothing is available.
    const Case cases[] = {
        {record(4, 0, 0, 0, 0, 1), "faceID/car_green", "color:green;", "T1515"},
        {record(5, 0, 0, 0, 0, 2), "faceID/human_green", "color:green;", "T1515"},
        {record(3, 0, 3, 0, 3, 2), "faceID/car_red", "color:red;", "T1516"},
        {record(3, 0, 3, 0, 3, 0), "faceID/human_red", "color:red;", "T1516"},
        {record(3, 4, 3, 0, 3, 1), "faceID/human_green", "color:green;", "T1515"},
    };
    for (const Case &c : cases) {
        view->setnumber(c.r);
        EXPECT_TRUE(sameIcon(view->panelLabel("label"), c.icon)) << c.icon;
        EXPECT_EQ(view->panelLabel("m_pLabAvailable")->styleSheet(), QLatin1String(c.availableStyle)) << c.icon;
        EXPECT_EQ(panel("m_pLabPlease"), QLatin1String(c.caption)) << c.icon;
    }
    // An unknown object type with entries changes the numbers and title only.
    view->setnumber(record(6, 0, 9, 1, 8, 3));
    EXPECT_EQ(panel("m_pIntEnter"), QStringLiteral("9"));
    EXPECT_TRUE(sameIcon(view->panelLabel("label"), "faceID/human_green"));
    EXPECT_EQ(panel("m_pLabCh"), QStringLiteral("Door 7(T10517)"));
}

TEST_F(GroupView, counter_panel_titles)
{
    bind();
    // 21 letters, one more than fits: the title keeps the first eight and the last eight around
    // three dots. The next name has 20 letters and is shown whole.
    rec->nodes[1]->setTreeItemName(QStringLiteral("ABCDEFGHIJKLMNOPQRSTU"));
    rec->nodes[2]->setTreeItemName(QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    view->setnumber(record(1, 1, 0, 0, 0));
    EXPECT_EQ(panel("m_pLabCh"), QStringLiteral("ABCDEFGH...NOPQRSTU(T10512)"));
    view->setnumber(record(2, 1, 0, 0, 0));
    EXPECT_EQ(panel("m_pLabCh"), QStringLiteral("ABCDEFGHIJKLMNOPQRST(T10513)"));
    // Channel 0 with every count at zero gives an empty title, not the name of the first channel.
    view->setnumber(record(0, 0, 0, 0, 0));
    EXPECT_TRUE(panel("m_pLabCh").isEmpty());
    // On the group screen the same id 2 is read as a group, so the title becomes T9403 without any
    // channel name.
    view->setCurScreen(1);
    view->setnumber(record(2, 1, 0, 0, 0));
    EXPECT_EQ(panel("m_pLabCh"), QStringLiteral("T9403"));
    EXPECT_TRUE(sameIcon(view->panelLabel("label"), "faceID/human_green")) << "empty group list: the person";
}

TEST_F(GroupView, full_screen_swallows_keys_refuses_close_and_returns_twice_into_the_page)
{
    // The texts are loaded before the view is rebuilt, since the view from SetUp was constructed
    // without them. The new view has no device, hence the bind() below.
    useEnglishTexts();
    view = std::make_unique<kvSceneGroupChannel>();
    view->resize(1200, 700);
    view->show();
    bind();
    view->analyseGetCCScenario(standardReply(), true, true);
    const QJsonArray hours{QJsonObject{{"EnterCnt", 3}}, QJsonObject{{"EnterCnt", 1}, {"StayCnt", 4}}};
    const QJsonArray statChannels{QJsonObject{{"ChnId", 0}, {"Num", hours}}};
    view->analyseSearchCCScenario(QJsonObject{{"result", "success"}, {"data", QJsonObject{{"Channels", statChannels}}}});
    // Two rounds show that the panel can be detached again after coming back, and each round
    // leaves full screen in its own way: Escape first, then a release of the right mouse button.
    for (int round = 0; round < 2; ++round) {
        view->button("m_pBtnadvertising")->click();
        ASSERT_TRUE(view->isFullScreen());
        QWidget *panelWidget = view->counterPanel();
        // Without a parent the panel is a top-level window of its own, which lets it stay visible
        // while the page's window is hidden.
        EXPECT_EQ(panelWidget->parent(), nullptr);
        EXPECT_TRUE(panelWidget->isWindow());
        EXPECT_FALSE(view->isVisible()) << "the window holding the page is hidden";
        EXPECT_EQ(view->panelLabel("m_pIntEnter")->styleSheet(),
                  QStringLiteral("color:rgb(255,255,255);font-size: 100px;"));
        if (round == 0)
            save(panelWidget, QStringLiteral("scene_counter_full_screen"));
        QTest::keyClick(panelWidget, Qt::Key_A);
        EXPECT_TRUE(view->isFullScreen());
        // Cleared so that the comparison below sees only what the close attempt reports.
        messages.clear();
        QCloseEvent close;
        // A QCloseEvent starts out accepted, so the false checked next means that the panel
        // actively refused it. sendEvent delivers it before returning.
        QApplication::sendEvent(panelWidget, &close);
        EXPECT_FALSE(close.isAccepted());
        EXPECT_EQ(messages, QStringList{LoadStringFromID(1758)});
        if (round == 0)
            QTest::keyClick(panelWidget, Qt::Key_Escape);
        else
            QTest::mouseRelease(panelWidget, Qt::RightButton, {}, QPoint(10, 10));
        ASSERT_FALSE(view->isFullScreen());
        // The panel must return to the stack, be its current page and lose the large full-screen
        // font.
        EXPECT_EQ(panelWidget->parentWidget(), view->panelStack());
        EXPECT_EQ(view->panelStack()->currentWidget(), panelWidget);
        EXPECT_TRUE(view->isVisible());
        EXPECT_EQ(view->panelLabel("m_pIntEnter")->styleSheet(), QStringLiteral("font-size: 25px;"));
        EXPECT_TRUE(view->button("m_pBtnadvertising")->isVisible());
    }
    save(view.get(), QStringLiteral("scene_group_view_channels"));
}

TEST_F(GroupView, advertising_mode_detaches_the_occupancy_display_and_asks_for_pictures)
{
    bind();
    // The first argument switches the advertising display on. It decides which widget the next
    // full-screen call detaches, so it has to be set before that call.
    view->ImageConfigChangeSlot(true, false, 5);
    QSignalSpy get(view.get(), &kvSceneGroupChannel::togetImage);
    QSignalSpy cancel(view.get(), &kvSceneGroupChannel::toClearAPI);
    view->setnumber(record(3, 0, 2, 0, 2, 1));
    view->onClickedAdvertising();
    ASSERT_TRUE(view->isFullScreen());
    EXPECT_EQ(get.size(), 1);
    EXPECT_TRUE(view->advertising()->isFullShow());
    EXPECT_EQ(view->advertising()->label("m_pIntEnter_2")->text(), QStringLiteral("2"));
    // An empty set of pictures does not end the loading state.
    view->setImageMaplist({});
    EXPECT_TRUE(view->advertising()->isLoading());
    // The display leaves through its own signal. The view then asks once to cancel the picture
    // request, and the display's timer stops.
    emit view->advertising()->exitFullScreen();
    EXPECT_FALSE(view->isFullScreen());
    EXPECT_EQ(cancel.size(), 1);
    EXPECT_FALSE(view->advertising()->isFullShow());
    EXPECT_FALSE(view->advertising()->timer()->isActive());
}

// The advertising switch may change while a panel is full screen (a device
// reset clears it): leaving must give back the widget that went, not the other.
TEST_F(GroupView, leaving_full_screen_returns_the_detached_widget_after_the_advertising_switch_changed)
{
    bind();
    for (const bool adFirst : {true, false}) {
        SCOPED_TRACE(adFirst ? "occupancy display first" : "counter panel first");
        view->ImageConfigChangeSlot(adFirst, false, 5);
        // The widget is remembered before the switch changes, as afterwards the switch points to
        // the other one.
        QWidget *gone = adFirst ? static_cast<QWidget *>(view->advertising()) : view->counterPanel();
        view->onClickedAdvertising();
        ASSERT_TRUE(view->isFullScreen());
        ASSERT_EQ(gone->parent(), nullptr);
        // Flipped while the widget is detached. Leaving therefore has to go by what was detached,
        // not by the current switch.
        view->ImageConfigChangeSlot(!adFirst, false, 5);
        if (adFirst)
            emit view->advertising()->exitFullScreen();
        else
            QTest::keyClick(gone, Qt::Key_Escape);
        EXPECT_FALSE(view->isFullScreen());
        EXPECT_EQ(gone->parentWidget(), view->panelStack());
        EXPECT_FALSE(view->advertising()->isFullShow());
        // Both widgets must end up in the stack, whichever of them went.
        EXPECT_EQ(view->advertising()->parentWidget(), view->panelStack());
        EXPECT_EQ(view->counterPanel()->parentWidget(), view->panelStack());
        EXPECT_TRUE(view->isVisible()) << "the window holding the page is back";
    }
}

// ---- hourly table ----

TEST_F(GroupView, hourly_table_rows_and_hours)
{
    bind();
    // Two leading columns, name and kind of count, plus 24 hours: hour h stands in column h + 2,
    // so 23:00 is column 25.
    EXPECT_EQ(view->table()->model()->columnCount(), 26);
    EXPECT_EQ(view->table()->model()->rowCount(), 0);
    EXPECT_EQ(view->table()->model()->headerData(25, Qt::Horizontal).toString(), QStringLiteral("23:00"));
    QJsonArray five;
    for (int h = 0; h < 5; ++h)
        five << QJsonObject{{"EnterCnt", h + 1}, {"ExitCnt", h}, {"StayCnt", 1}};
    // Hour 1 becomes an empty object and hour 2 keeps only its entries. The first shows "-" in all
    // three rows, while the second shows 4 and, for the fields it lacks, 0.
    five[1] = QJsonObject{};
    five[2] = QJsonObject{{"EnterCnt", 4}};
    const QJsonArray statChannels{QJsonObject{{"ChnId", 1}, {"Num", five}}};
    const QJsonArray statGroups{QJsonObject{{"GroupId", 0}}, QJsonObject{{"GroupId", 1}}};
    const QJsonObject statData{{"Channels", statChannels}, {"Groups", statGroups}};
    view->analyseSearchCCScenario(QJsonObject{{"result", "success"}, {"data", statData}});
    ASSERT_EQ(view->table()->model()->rowCount(), 3);
    EXPECT_EQ(view->table()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("T751"));
    EXPECT_EQ(cell(0, 0), QStringLiteral("T10512"));
    // Each channel takes three rows, for entries, exits and stays, with its name spanning them.
    EXPECT_EQ(view->table()->rowSpan(0, 0), 3);
    EXPECT_EQ((QStringList{cell(0, 1), cell(1, 1), cell(2, 1)}), (QStringList{"T1510", "T938", "T1511"}));
    EXPECT_EQ((QStringList{cell(0, 2), cell(1, 2), cell(2, 2)}), (QStringList{"1", "0", "1"}));
    EXPECT_EQ((QStringList{cell(0, 3), cell(1, 3), cell(2, 3)}), (QStringList{"-", "-", "-"})) << "empty hour";
    EXPECT_EQ((QStringList{cell(0, 4), cell(1, 4), cell(2, 4)}), (QStringList{"4", "0", "0"}));
    // Hour 4 has h + 1 = 5 entries. Hour 5 lies past the end of the five delivered hours and reads
    // "-", as do the hours up to 23.
    EXPECT_EQ(cell(0, 6), QStringLiteral("5"));
    EXPECT_EQ(cell(0, 7), QStringLiteral("-"));
    EXPECT_EQ(cell(2, 25), QStringLiteral("-"));
    EXPECT_EQ(view->table()->columnWidth(13), 60);
    view->setCurScreen(1);
    // Two groups at three rows each. They came without any "Num" array and still get their rows.
    ASSERT_EQ(view->table()->model()->rowCount(), 6);
    EXPECT_EQ(view->table()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("T940"));
    EXPECT_EQ((QStringList{cell(0, 0), cell(3, 0)}), (QStringList{"T9401", "T9402"}));
    // A failed search keeps the figures.
    view->analyseSearchCCScenario(QJsonObject{{"result", "failed"}, {"data", QJsonObject{}}});
    EXPECT_EQ(view->table()->model()->rowCount(), 6);
}

} // namespace


// The counter panel inside the scene window, in the client's English texts
// and theme and with live counts, reads whole on the screens the window is
// made for: its column keeps its minimum against the 2 : 1 stretch of the
// page's row.
TEST_F(GroupView, counter_panel_texts_read_whole_in_the_scene_window_at_1280_and_1600)
{
    useEnglishTexts();
    // The window below brings its own page, so the fixture's view is not needed.
    view.reset();
    kvAIScene window;
    auto *page = window.findChild<kvSceneGroupChannel *>();
    ASSERT_NE(page, nullptr);
    page->setCurDevice(&rec->device);
    page->setCurScreen(0);
    page->analyseGetCCScenario(standardReply(), true, true);
    const char *names[] = {"m_pLabCh", "m_pLabPlease", "m_pIntAvailable", "m_pLabAvailable", "m_pIntStay", "m_pIntEnter",
                           "m_pIntExit",   "m_pLabStay",      "m_pLabEnter",     "m_pLabExit"};
    const QSize sizes[] = {{1280, 800}, {1600, 1000}};
    for (const QSize &size : sizes) {
        const QString at = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        window.setGeometry(QRect(QPoint(0, 0), size));
        window.show();
        QWidget *column = page->panelStack()->parentWidget();
        // Resizing a shown window may take effect later, so the test waits for the new width
        // before measuring; the event pass after it lets pending layout work finish.
        ASSERT_TRUE(kvtest::waitUntil([&] { return window.width() == size.width() && column->width() > 0; }, 10000));
        QApplication::processEvents();
        EXPECT_GE(column->width(), column->minimumSizeHint().width()) << qPrintable(at);
        for (const char *name : names) {
            QLabel *l = page->panelLabel(name);
            // A label narrower than the advance of its text would cut it off, so the measured text
            // width is the lower limit.
            EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text())) << name << " at " << qPrintable(at);
        }
        // The counter bars under the preview cells, the selected (framed,
        // narrower) cell's too.
        int bars = 0;
        for (kvDisplayNumbar *bar : window.findChildren<kvDisplayNumbar *>()) {
            // Bars of cells that are not shown are skipped, as their layout says nothing about
            // what a user sees.
            if (!bar->isVisible())
                continue;
            ++bars;
            for (QLabel *l : bar->findChildren<QLabel *>())
                EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text()))
                    << qPrintable(l->text()) << " in a counter bar at " << qPrintable(at);
        }
        // Without this, a window showing no bar at all would pass the loop unchecked.
        EXPECT_GT(bars, 0) << qPrintable(at);
        save(&window, QStringLiteral("scene_window_counter_panel_") + at);
    }
}

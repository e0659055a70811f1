// The AI scene window against the simulator's cross-counting scenario store:
// the configuration chain, the real-time poll with its day statistics, the
// routing of the pages' own replies, and the scene pictures.
#include "httpObj.h"
#include "AiSceneAids.h"

#include "KvClock.h"
#include "Model_ServiceLocator.h"
#include "kvSceneImageWidget.h"
#include "kvWaitingDialog.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QTimer>

using namespace scenetest;

namespace {

// Encodes a 16 by 12 image of one colour as PNG in memory. The cases compare bytes that were sent
// or stored with a second call for the same colour, so equal colours must give equal bytes.
QByteArray picture(const QColor &colour)
{
    QImage img(16, 12, QImage::Format_RGB32);
    // A QImage made from a size has uninitialised pixels; without the fill the encoded bytes could
    // differ from call to call.
    img.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

// Fixture of the cases that run a scene window against the peer. The cases drive it through the
// signals of `setup` and `group`, then judge it by three records: `calls` for what the views were
// given, requests() for what the device received, and `messages` for what the operator was told.
class SceneData : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // A fatal failure inside startPeer() would only leave that function; this macro makes
        // SetUp() return too, so no device or window is built on a peer that did not start.
        ASSERT_NO_FATAL_FAILURE(startPeer());
        device = addDevice(1, "scene");
        makeWindow();
    }
    // Chooses the device and waits until the chain and the first poll ended.
    void chooseAndSettle()
    {
        // 1 is the number the device was added under in SetUp().
        choose(1);
        // The tests tick the poll themselves.
        ASSERT_TRUE(window->pollTimer()->isActive());
        // With the timer left running, polls of its own would add requests and spoil the exact
        // counts. The first poll does not depend on it any more: the wait below still sees it end.
        window->pollTimer()->stop();
        // The configuration chain ends with the channel types and the poll with the statistics,
        // and either may come last, so both are awaited. Cases that count from here start at one
        // of each.
        ASSERT_TRUE(wait([&] { return calls.count("group.channelTypes") == 1 && calls.count("group.statistics") == 1; }));
    }
    // Fires the timer's signal by name, which also works while the timer is stopped.
    // QTimer::timeout is a private signal, so a plain emit from here would not compile.
    void tick() { QMetaObject::invokeMethod(window->pollTimer(), "timeout"); }
    // Writes a picture under the case's directory and returns its path. Asking for the same name
    // again overwrites the file, and the QFile closes on return, so the bytes are on disk before
    // the caller uses the path.
    QString file(const QString &name, const QColor &colour = Qt::red)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(picture(colour));
        return path;
    }
    // A picture file with nothing in it.
    QString emptyFile()
    {
        const QString path = dir.filePath("empty.png");
        // Opening for writing creates the file with zero bytes, and the temporary closes it at the
        // end of the statement. The file exists and can be opened, which sets it apart from a
        // missing one.
        EXPECT_TRUE(QFile(path).open(QIODevice::WriteOnly));
        return path;
    }
    // The names in the order the device received them. They are read from the requests and not
    // from the replies, so an upload the device refused is listed as well.
    QStringList deviceImageNames() const
    {
        QStringList names;
        for (const Request &r : requests())
            if (kindOf(r) == "AddImage")
                names << r.body.value("data").toObject().value("image_name").toString();
        return names;
    }
    // Set by SetUp() and not deleted by this class. Cases set its m_connectStatus to 0 to make it
    // unusable and back to 1 to restore it.
    DeviceIteminfo *device = nullptr;
};

class SceneDataUnderBusyDialog : public SceneData {
public:
    // Set in the constructor because that runs before SetUp() makes the window. The case then
    // looks at the waiting dialog itself instead of the recorded busy starts and stops.
    SceneDataUnderBusyDialog() { recordBusy = false; }
};

TEST_F(SceneDataUnderBusyDialog, configuration_chain_runs_inside_the_busy_dialog)
{
    kvWaitingDialog *waiting = Model_ServiceLocator::getWaitingDialog();
    bool shownAtRange = false;
    // The dialog's visibility has to be sampled while the ranges reply is handled: by the time
    // choose() returns, the dialog is closed again.
    setup->onRange = [&] { shownAtRange = waiting->window()->isVisible(); };
    // The modal dialog returns once the values reply closed it.
    choose(1);
    window->pollTimer()->stop();
    EXPECT_TRUE(shownAtRange);
    EXPECT_FALSE(waiting->window()->isVisible());
    // The three setup calls must follow one another directly in the log: ranges, then values, then
    // the update of the interface, with no other view call in between.
    EXPECT_EQ(calls.log.indexOf("setup.range") + 1, calls.log.indexOf("setup.value"));
    EXPECT_EQ(calls.log.indexOf("setup.value") + 1, calls.log.indexOf("setup.updateInterface"));
    ASSERT_TRUE(wait([&] { return calls.count("group.channelTypes") == 1; }));
    // 116 asks for the ranges, 117 for the values and 268 for the channel types. Each step may
    // only be sent after the one before it.
    const QStringList k = kinds();
    EXPECT_LT(k.indexOf("116"), k.indexOf("117"));
    EXPECT_LT(k.indexOf("117"), k.indexOf("268"));
    EXPECT_EQ(requests().at(size_t(k.indexOf("268"))).body,
              (QJsonObject{{"version", "1.0"}, {"data", QJsonObject{{"page_type", "ChannelConfig"}}}}));
    EXPECT_EQ(setup->range.value("data").toObject().value("channel_info").toObject().keys(), QStringList{"CH1"});
    EXPECT_EQ(group->channelTypeMap(), (QMap<int, QString>{{0, "A"}, {2, "B"}}));
}

TEST_F(SceneData, channel_configuration_without_channels_empties_the_type_map)
{
    QJsonObject scene = defaultScene();
    scene.remove("channel_info");
    writeScene(scene);
    // Seeds a stale entry, so an empty map at the end proves that the chain replaced it and not
    // merely that nothing was ever set. The qualified name calls kvSceneGroupChannel's own setter
    // without dispatch to an override, which keeps this call apart from the one that
    // chooseAndSettle() waits for.
    group->kvSceneGroupChannel::setChannelTypeMap({{5, "old"}});
    chooseAndSettle();
    EXPECT_TRUE(group->channelTypeMap().isEmpty());
}

TEST(SceneChannelTypes, names_become_channel_numbers_less_one)
{
    struct Case {
        const char *name;
        QJsonObject data;
        QMap<int, QString> types;
    };
    // "CH1" becomes 0 and "IP_CH3" becomes 2, so the prefix does not matter. An entry without a
    // type is dropped, but one whose name holds no number is kept, under -1.
    const Case cases[] = {
        {"ip_and_local", QJsonObject{{"channel_info", QJsonObject{{"CH1", QJsonObject{{"type", "A"}}},
                                                                  {"IP_CH3", QJsonObject{{"type", "B"}}}}}},
         {{0, "A"}, {2, "B"}}},
        {"no_channel_info", QJsonObject{}, {}},
        {"without_type_skipped", QJsonObject{{"channel_info", QJsonObject{{"CH2", QJsonObject{{"kind", "x"}}}}}}, {}},
        {"not_a_number", QJsonObject{{"channel_info", QJsonObject{{"CHx", QJsonObject{{"type", "C"}}}}}}, {{-1, "C"}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(kvAIScene::channelTypes(QJsonObject{{"data", c.data}}), c.types) << c.name;
}

TEST_F(SceneData, every_tick_sends_one_realtime_request_and_one_day_statistics_request)
{
    // The statistics request carries the current day, so the clock is pinned to noon of a known
    // date. It must be set before chooseAndSettle(), whose first poll already reads the date.
    kv::ManualClock clock(QDateTime(QDate(2026, 3, 5), QTime(12, 0)).toMSecsSinceEpoch());
    kv::setClock(&clock);
    chooseAndSettle();
    EXPECT_EQ(countKind("89"), 1);
    EXPECT_EQ(countKind("92"), 1);
    // Counting starts at 2 because chooseAndSettle() has already seen the first poll. Waiting for
    // the statistics to reach the view means both requests of a tick are through before they are
    // counted.
    for (int n = 2; n <= 3; ++n) {
        tick();
        ASSERT_TRUE(wait([&] { return calls.count("group.statistics") == n; })) << n;
        EXPECT_EQ(countKind("89"), n);
        EXPECT_EQ(countKind("92"), n);
    }
    // The clock is a local object, so it is taken out again before it goes out of scope; later
    // code would otherwise read time through a dangling pointer.
    kv::setClock(nullptr);
    EXPECT_EQ(calls.count("group.realtime"), 3);
    EXPECT_EQ(calls.count("search.realtime"), 3);

    // The loop overwrites on each match, so the body of the last statistics request is the one
    // compared.
    QJsonObject statistics;
    for (const Request &r : requests())
        if (kindOf(r) == "92")
            statistics = r.body;
    EXPECT_EQ(statistics, (QJsonObject{{"data", QJsonObject{{"Channels", QJsonArray{1, 3}},
                                                            {"Groups", QJsonArray{7}},
                                                            {"ReportType", "Day"},
                                                            {"Date", "2026-03-05"},
                                                            {"ChnObjType", QJsonArray{1, 2}},
                                                            {"GrpObjType", QJsonArray{4}}}}}));
    for (const Request &r : requests())
        if (kindOf(r) == "89")
            EXPECT_EQ(r.body, (QJsonObject{{"version", "1.0"},
                                           {"data", QJsonObject{{"msgType", "get_CCScenario_RTData"}}}}));
}

TEST(SceneDayStatistics, empty_and_several_scene_entries)
{
    // With no scene entries the body still carries every key, with empty arrays, and the date is
    // passed through as given.
    const QJsonObject empty = kvAIScene::dayStatisticsBody(
        QJsonObject{{"data", QJsonObject{{"CCScenarioRTInfo", QJsonArray{}}}}}, "2026-01-02");
    EXPECT_EQ(empty, (QJsonObject{{"data", QJsonObject{{"Channels", QJsonArray{}}, {"Groups", QJsonArray{}},
                                                       {"ReportType", "Day"}, {"Date", "2026-01-02"},
                                                       {"ChnObjType", QJsonArray{}}, {"GrpObjType", QJsonArray{}}}}}));
    // Every entry's channels and groups are asked for, not only the last's.
    const QJsonArray entries{
        QJsonObject{{"Channels", QJsonArray{QJsonObject{{"ChnId", 1}, {"ObjType", 1}}}}},
        QJsonObject{{"Groups", QJsonArray{QJsonObject{{"GroupId", 2}, {"ObjType", 3}}}}}};
    // The first entry has only a channel and the second only a group. The result holds channel 1
    // and group 2 together, and the group's object type 3 goes to GrpObjType, not among the
    // channel types.
    const QJsonObject both =
        kvAIScene::dayStatisticsBody(QJsonObject{{"data", QJsonObject{{"CCScenarioRTInfo", entries}}}}, "d")
            .value("data")
            .toObject();
    EXPECT_EQ(both.value("Channels").toArray(), QJsonArray{1});
    EXPECT_EQ(both.value("Groups").toArray(), QJsonArray{2});
    EXPECT_EQ(both.value("GrpObjType").toArray(), QJsonArray{3});
}

TEST_F(SceneData, a_realtime_reply_without_data_reaches_both_views_but_asks_no_statistics)
{
    chooseAndSettle();
    for (const char *fault : {"null", "failed", "raw"}) {
        setSceneMember("faults", QJsonObject{{"/API/AI/Scenario/CC/RealTime/Get", fault}});
        // Taken before the tick, because the reply may arrive as soon as events run. Both views
        // are expected to reach the same new count, so neither is left out when the reply carries
        // no data.
        const int views = calls.count("search.realtime");
        tick();
        ASSERT_TRUE(wait([&] { return calls.count("search.realtime") == views + 1; })) << fault;
        EXPECT_EQ(calls.count("group.realtime"), views + 1) << fault;
    }
    // A good reply afterwards asks again: only it was followed by statistics.
    setSceneMember("faults", QJsonObject{});
    tick();
    ASSERT_TRUE(wait([&] { return calls.count("group.statistics") == 2; }));
    // The anchored pattern keeps just the two poll kinds and leaves out any kind that merely
    // contains these digits.
    const QStringList k = kinds().filter(QRegularExpression("^(89|92)$"));
    // The first "89", "92" pair is the poll of chooseAndSettle(). The next three "89" are the
    // null, failed and raw replies, none followed by a "92", and the last pair is the good reply.
    EXPECT_EQ(k, (QStringList{"89", "92", "89", "89", "89", "89", "92"}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(SceneData, saving_the_configuration_reports_and_polls_on_success)
{
    chooseAndSettle();
    struct Case {
        const char *fault;
        QString text;
        bool success;
        int polls;
    };
    const Case cases[] = {{"", aitest::T(222), true, 1}, {"failed", aitest::T(1061), false, 0}};
    for (const Case &c : cases) {
        setSceneMember("faults", QJsonObject{{"/API/AI/Scenario/CC/Config/Set", c.fault}});
        messages.clear();
        const int polls = countKind("89");
        const int stops = busyStops;
        // Posts the save straight through the device's session; the request type kConfigSet is
        // what leads the reply to the handling tested here.
        device->m_httpObj->postAPI("/API/AI/Scenario/CC/Config/Set", QJsonObject{{"version", "1.0"}, {"data", QJsonObject{}}},
                                   kvAIScene::kConfigSet, kvAIScene::kRequestTimeoutSec);
        ASSERT_TRUE(wait([&] { return !messages.empty(); })) << c.fault;
        EXPECT_EQ(messages.front().text, c.text) << c.fault;
        EXPECT_EQ(messages.front().success, c.success) << c.fault;
        // One reply ends the busy indicator exactly once, whether the save succeeded or failed.
        EXPECT_EQ(busyStops, stops + 1) << c.fault;
        if (c.polls) {
            ASSERT_TRUE(wait([&] { return countKind("89") == polls + 1; })) << c.fault;
            // The poll is answered before the next case, so a request still out
            // there is one the next save started.
            ASSERT_TRUE(wait([&] { return !device->m_httpObj->isExistHttpApi(kvAIScene::kRealTimeGet); })) << c.fault;
        } else
            EXPECT_FALSE(device->m_httpObj->isExistHttpApi(kvAIScene::kRealTimeGet)) << c.fault;
    }
}

TEST_F(SceneData, reading_the_setup_of_an_offline_device_says_so_and_shows_no_busy_dialog)
{
    chooseAndSettle();
    // Taken off line only after the first chain and poll have ended, so whatever is sent from here
    // on would come from the steps below.
    device->m_connectStatus = 0;
    busyStarts.clear();
    const int ranges = countKind("116");
    emit setup->getParamConfig();
    // There is no wait: the message must already be there when the emit returns, since the refusal
    // needs no answer from the device.
    ASSERT_EQ(messages.size(), size_t(1));
    EXPECT_EQ(messages.front().text, aitest::T(1199));
    EXPECT_FALSE(messages.front().success);
    EXPECT_TRUE(busyStarts.isEmpty());
    // A request still out is not yet in the peer's record, so the session is asked as well; the
    // count at the end covers one that already arrived.
    EXPECT_FALSE(device->m_httpObj->isExistHttpApi(kvAIScene::kConfigRange));
    // Ticks for the offline device send nothing either.
    tick();
    EXPECT_FALSE(device->m_httpObj->isExistHttpApi(kvAIScene::kRealTimeGet));
    EXPECT_EQ(countKind("116"), ranges);
}

TEST_F(SceneData, a_failed_step_of_the_chain_ends_it_and_the_busy_indicator)
{
    setSceneMember("faults", QJsonObject{{"/API/AI/Scenario/CC/Config/Range", "raw"}});
    choose(1);
    window->pollTimer()->stop();
    // Testing `!busy` alone could succeed before the indicator had started. One recorded start
    // together with `!busy` means it ran and ended.
    ASSERT_TRUE(wait([&] { return !busy && busyStarts.size() == 1; }));
    EXPECT_FALSE(calls.log.contains("setup.range"));
    // The poll does not depend on the chain and still completes. Waiting for it also gives a
    // wrongly continued chain time to send 117 or 268 before their absence is checked.
    ASSERT_TRUE(wait([&] { return calls.count("group.statistics") == 1; }));
    EXPECT_EQ(countKind("117"), 0);
    EXPECT_EQ(countKind("268"), 0);
}

// The ranges come back while the chain can go no further: the values cannot
// be asked for (the web session is gone), or the device is no longer usable
// (its ranges are then dropped). The busy indicator is left to end at its own
// 35 s time-out; nothing stops it early.
TEST_F(SceneData, ranges_the_chain_cannot_follow_leave_the_busy_indicator_to_its_time_out)
{
    struct Case {
        const char *name;
        bool dropSession;
        bool rangesShown;
    };
    const Case cases[] = {{"values cannot be asked for", true, true}, {"device no longer usable", false, false}};
    chooseAndSettle();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        busyStarts.clear();
        calls.log.clear();
        const int stops = busyStops;
        const int values = countKind("117");
        // Starts the chain again without choosing the device anew, so the ranges request is out
        // when the case below disturbs it.
        window->getCCSetupData();
        ASSERT_TRUE(busy);
        ASSERT_EQ(busyStarts, QList<int>{35});
        httpObj *session = device->m_httpObj;
        if (c.dropSession) {
            // Only the device's pointer is cleared. The session object lives on and still delivers
            // the ranges, but the next step finds no session to ask for the values through. The
            // pointer is restored before the assertion, so a failure cannot leave the device
            // without it.
            device->m_httpObj = nullptr;
            const bool ranged = wait([&] { return calls.log.contains("setup.range"); });
            device->m_httpObj = session;
            ASSERT_TRUE(ranged);
        } else {
            device->m_connectStatus = 0;
            const bool answered = wait([&] { return !session->isExistHttpApi(kvAIScene::kConfigRange); });
            device->m_connectStatus = 1;
            ASSERT_TRUE(answered);
            // Runs events still queued after the request left the session's list, so the checks
            // below do not pass merely because a handler had yet to run.
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(calls.log.contains("setup.range"), c.rangesShown);
        EXPECT_TRUE(busy);
        EXPECT_EQ(busyStops, stops);
        EXPECT_EQ(countKind("117"), values);
        // Nothing else ends the indicator within the case, so it is stopped by hand and the next
        // one starts with it off.
        kvaiscene::stopBusy();
    }
}

TEST_F(SceneData, replies_of_the_pages_own_requests_reach_their_pages)
{
    chooseAndSettle();
    struct Case {
        int type;
        const char *path;
        const char *call;
        bool stopsBusy;
    };
    // Each reply type belongs to one page call, and a null call means that no page is told. Only
    // the reply to clearing the real-time counts leaves the busy indicator alone.
    const Case cases[] = {
        {kvAIScene::kRealTimeSet, "/API/AI/Scenario/CC/RealTime/Set", "group.clearReply", false},
        {kvAIScene::kSearchStatistics, "/API/AI/Scenario/CC/Statistics/Set", "search.statistics", true},
        {kvAIScene::kMapGet, "/API/AI/Scenario/CC/MapConfig/Get", "group.map", true},
        {kvAIScene::kMapSet, "/API/AI/Scenario/CC/MapConfig/Set", nullptr, true},
    };
    for (const Case &c : cases) {
        const int stops = busyStops;
        const QStringList before = calls.log;
        device->m_httpObj->postAPI(QLatin1String(c.path), QJsonObject{{"version", "1.0"}, {"data", QJsonObject{}}}, c.type,
                                   kvAIScene::kRequestTimeoutSec);
        ASSERT_TRUE(wait([&] { return !device->m_httpObj->isExistHttpApi(c.type); })) << c.type;
        // Comparing everything logged since the request, and not just searching for the name, also
        // shows that no other view got the reply.
        if (c.call)
            EXPECT_EQ(calls.log.mid(before.size()), QStringList{c.call}) << c.type;
        else
            EXPECT_EQ(calls.log, before) << c.type;
        EXPECT_EQ(busyStops, stops + (c.stopsBusy ? 1 : 0)) << c.type;
    }
}

// ---- scene pictures ----

TEST(SceneImageNames, copies_count_before_the_last_dot)
{
    const QMap<QString, QByteArray> taken{{"a.jpg", "1"}, {"a(2).jpg", "2"}, {"x.y.png", "3"}, {"plain", "4"}};
    struct Case {
        const char *name;
        const char *unique;
    };
    // For "a.jpg" both the name and "a(2).jpg" are taken, so the count goes on to 3. "x.y.png" is
    // split at its last dot only, and "plain", having no dot, gets the count at its end.
    const Case cases[] = {{"b.jpg", "b.jpg"}, {"a.jpg", "a(3).jpg"}, {"x.y.png", "x.y(2).png"}, {"plain", "plain(2)"}};
    for (const Case &c : cases)
        EXPECT_EQ(kvAIScene::uniqueImageName(c.name, taken), QLatin1String(c.unique)) << c.name;
}

TEST_F(SceneData, uploading_one_file_three_times_numbers_the_copies)
{
    chooseAndSettle();
    kvSceneImageWidget dialog;
    const QString path = file("a.jpg");
    for (int n = 1; n <= 3; ++n) {
        messages.clear();
        emit setup->addImagesSig({path}, &dialog);
        ASSERT_TRUE(wait([&] { return !messages.empty(); })) << n;
        EXPECT_EQ(messages.front().text, aitest::T(1172)) << n;
        EXPECT_FALSE(busy);
    }
    EXPECT_EQ(deviceImageNames(), (QStringList{"a.jpg", "a(2).jpg", "a(3).jpg"}));
    // The map is sorted by key, and "(" sorts before ".", so the first upload comes last here,
    // unlike in the order of sending above.
    EXPECT_EQ(dialog.images().keys(), (QStringList{"a(2).jpg", "a(3).jpg", "a.jpg"}));
    // The device is sent the file's own bytes in base64, not a picture encoded anew.
    const QByteArray sent = requests().back().body.value("data").toObject().value("image_data").toString().toLatin1();
    EXPECT_EQ(QByteArray::fromBase64(sent), picture(Qt::red));
    // After a list the names on the device count the same way.
    emit setup->getImageSig(&dialog);
    // The messages were not cleared, so the last one is tested: it is the upload's until the list
    // ends with its own.
    ASSERT_TRUE(wait([&] { return messages.back().text == aitest::T(1642); }));
    emit setup->addImagesSig({path}, &dialog);
    ASSERT_TRUE(wait([&] { return deviceImageNames().size() == 4; }));
    EXPECT_EQ(deviceImageNames().back(), QStringLiteral("a(4).jpg"));
}

TEST_F(SceneData, upload_refusals_and_unreadable_files)
{
    chooseAndSettle();
    kvSceneImageWidget dialog;
    const QString empty = emptyFile();
    struct Case {
        const char *name;
        QString path;
        const char *fault;
        QString message;
    };
    // A missing file is reported and an empty one is passed over without a message; neither is
    // sent. The third file is readable, but the device refuses it.
    const Case cases[] = {
        {"missing_file", dir.filePath("none.png"), "", aitest::T(2507)},
        {"empty_file", empty, "", QString()},
        {"refused", file("b.png"), "failed", aitest::T(1173)},
    };
    for (const Case &c : cases) {
        setSceneMember("faults", QJsonObject{{"/API/AI/Scenario/CC/Config/ImageManage#AddImage", c.fault}});
        messages.clear();
        // The second file is good in every case, so an upload that went on after its first file
        // failed would show up in the AddImage count.
        emit setup->addImagesSig({c.path, file("later.png")}, &dialog);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(messages.empty()) << c.name;
        } else {
            ASSERT_TRUE(wait([&] { return !messages.empty(); })) << c.name;
            EXPECT_EQ(messages.front().text, c.message) << c.name;
            EXPECT_FALSE(messages.front().success) << c.name;
        }
        EXPECT_FALSE(busy) << c.name;
    }
    // Nothing after a refusal or an unreadable first file was sent.
    EXPECT_EQ(countKind("AddImage"), 1);
    EXPECT_TRUE(dialog.images().isEmpty());
}

// A later file of an upload that cannot be read, is empty, or finds the
// device no longer usable ends the chain, and with it the busy indicator:
// nothing more was sent, so nothing would end it before its 35 s.
TEST_F(SceneData, an_upload_ending_at_a_later_file_ends_the_busy_indicator)
{
    chooseAndSettle();
    kvSceneImageWidget dialog;
    const QString empty = emptyFile();
    struct Case {
        const char *name;
        QString later;
        bool offline;
        QString message;
    };
    const Case cases[] = {
        {"missing", dir.filePath("none.png"), false, aitest::T(2507)},
        {"empty", empty, false, QString()},
        {"not usable", file("c.png"), true, aitest::T(1199)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        const int stops = busyStops;
        const int added = countKind("AddImage");
        // The first file goes out at once and turns the busy indicator on before the emit returns.
        // The second is looked at only when the first has been answered.
        emit setup->addImagesSig({file("a.png"), c.later}, &dialog);
        ASSERT_TRUE(busy);
        // The first file is already on its way, so the lost connection is met when the chain turns
        // to the second one.
        if (c.offline)
            device->m_connectStatus = 0;
        const bool answered = wait([&] { return !device->m_httpObj->isExistHttpApi(kvAIScene::kImageAdd); });
        device->m_connectStatus = 1;
        ASSERT_TRUE(answered);
        QCoreApplication::processEvents();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(messages.empty());
        } else {
            ASSERT_EQ(messages.size(), size_t(1));
            EXPECT_EQ(messages.front().text, c.message);
            EXPECT_FALSE(messages.front().success);
        }
        EXPECT_FALSE(busy);
        // One stop for the whole upload and one AddImage: the first file was sent, the later one
        // never was.
        EXPECT_EQ(busyStops, stops + 1);
        EXPECT_EQ(countKind("AddImage"), added + 1);
    }
}

TEST_F(SceneData, closing_the_image_dialog_mid_upload_stops_after_the_file_in_flight)
{
    chooseAndSettle();
    auto *dialog = new kvSceneImageWidget;
    // Connected as the dialog's owner would do it, so that its destruction reaches the window,
    // which then drops its pointer, as checked after the delete.
    QObject::connect(dialog, &kvSceneImageWidget::clearWidget, setup, &kvSceneSetup::clearWidgetSig);
    emit setup->addImagesSig({file("a.png"), file("b.png"), file("c.png")}, dialog);
    ASSERT_TRUE(device->m_httpObj->isExistHttpApi(kvAIScene::kImageAdd));
    // Deleted while "a.png" is still unanswered, so the reply comes in with no dialog to show it.
    delete dialog;
    EXPECT_EQ(window->imageWidget(), nullptr);
    ASSERT_TRUE(wait([&] { return !device->m_httpObj->isExistHttpApi(kvAIScene::kImageAdd); }));
    EXPECT_FALSE(busy);
    EXPECT_EQ(deviceImageNames(), QStringList{"a.png"});
    // The window keeps its own map of pictures, so the file in flight is still entered there
    // although the dialog is gone.
    EXPECT_EQ(window->imageMap().keys(), QStringList{"a.png"});
    EXPECT_FALSE(device->m_httpObj->isExistHttpApi(kvAIScene::kImageAdd));
}

TEST_F(SceneData, a_picture_gone_from_the_device_is_skipped_and_the_list_ends_with_its_message)
{
    QJsonObject scene = defaultScene();
    scene.insert("images", QJsonObject{{"a.png", QString::fromLatin1(picture(Qt::blue).toBase64())},
                                       {"b.png", QString::fromLatin1(picture(Qt::green).toBase64())}});
    // "z.png" is asked for like the others but brings no picture: three GetImageData requests
    // leave two pictures in the dialog, and the list still ends as a success.
    scene.insert("missing", QJsonArray{"z.png"});
    writeScene(scene);
    chooseAndSettle();
    kvSceneImageWidget dialog;
    busyOver.clear();
    emit setup->getImageSig(&dialog);
    EXPECT_EQ(busyOver, QList<QWidget *>{&dialog});
    ASSERT_TRUE(wait([&] { return !messages.empty(); }));
    EXPECT_EQ(messages.front().text, aitest::T(1642));
    EXPECT_TRUE(messages.front().success);
    EXPECT_FALSE(busy);
    EXPECT_EQ(dialog.images().keys(), (QStringList{"a.png", "b.png"}));
    EXPECT_EQ(QByteArray::fromBase64(dialog.images().value("b.png")), picture(Qt::green));
    // One request per picture, one after the other.
    EXPECT_EQ(kinds().filter("Image"), (QStringList{"GetImageList", "GetImageData", "GetImageData", "GetImageData"}));
}

TEST_F(SceneData, the_group_view_gets_the_pictures_only_once_all_arrived)
{
    QJsonObject scene = defaultScene();
    scene.insert("images", QJsonObject{{"a.png", "QQ=="}, {"b.png", "Qg=="}, {"c.png", "Qw=="}});
    writeScene(scene);
    chooseAndSettle();
    emit group->togetImage();
    // The view is given an empty map at once, before any reply, and then one more map with all
    // three pictures. A map for each picture would make the size pass 2.
    ASSERT_EQ(group->imageMaps.size(), 1);
    EXPECT_TRUE(group->imageMaps.front().isEmpty());
    ASSERT_TRUE(wait([&] { return group->imageMaps.size() == 2; }));
    EXPECT_EQ(group->imageMaps.back().keys(), (QStringList{"a.png", "b.png", "c.png"}));
    EXPECT_EQ(countKind("GetImageData"), 3);
    // Without the dialog no busy indicator runs: the one start is the chain's.
    EXPECT_EQ(busyStarts.size(), 1);
}

TEST_F(SceneData, the_group_view_cancel_drops_the_pending_picture_requests)
{
    QJsonObject scene = defaultScene();
    scene.insert("images", QJsonObject{{"a.png", "QQ=="}});
    // With no reply to the picture request it stays pending, which leaves time to cancel it.
    scene.insert("faults", QJsonObject{{"/API/AI/Scenario/CC/Config/ImageManage#GetImageData", "silent"}});
    writeScene(scene);
    chooseAndSettle();
    emit group->togetImage();
    ASSERT_TRUE(wait([&] { return device->m_httpObj->isExistHttpApi(kvAIScene::kImageData); }));
    emit group->toClearAPI();
    EXPECT_FALSE(device->m_httpObj->isExistHttpApi(kvAIScene::kImageList));
    EXPECT_FALSE(device->m_httpObj->isExistHttpApi(kvAIScene::kImageData));
    // Only the empty map handed over at the start; the cancelled run adds no second one.
    EXPECT_EQ(group->imageMaps.size(), 1);
}

TEST_F(SceneData, deleting_pictures_reports_each_name)
{
    QJsonObject scene = defaultScene();
    scene.insert("images", QJsonObject{{"a.png", "QQ=="}, {"b.png", "Qg=="}});
    // The device's answer for single names: an error text, a null and another text. "e.png" is
    // neither stored nor given a status here.
    scene.insert("delete_status", QJsonObject{{"c.png", "The request data error!"}, {"d.png", QJsonValue()},
                                              {"f.png", "Busy"}});
    writeScene(scene);
    chooseAndSettle();
    kvSceneImageWidget dialog;
    emit setup->getImageSig(&dialog);
    ASSERT_TRUE(wait([&] { return dialog.images().size() == 2 && !busy; }));
    messages.clear();
    emit setup->deleteImageSig({"a.png", "c.png", "d.png", "e.png", "f.png"}, &dialog);
    ASSERT_TRUE(wait([&] { return !messages.empty(); }));
    // "a.png" was deleted, the known error text of "c.png" is replaced by text 2959, and the null
    // of "d.png" leaves nothing after the colon. "e.png" gets text 3116, and the unknown "Busy" is
    // shown as it came.
    EXPECT_EQ(messages.front().text, QStringLiteral("a.png:%1!\nc.png:%2\nd.png:\ne.png:%3\nf.png:Busy")
                                         .arg(aitest::T(1307), aitest::T(2959), aitest::T(3116)));
    // The reply as a whole counts as a success even though single names failed; only "a.png"
    // leaves the dialog.
    EXPECT_TRUE(messages.front().success);
    EXPECT_EQ(dialog.images().keys(), QStringList{"b.png"});
    EXPECT_FALSE(busy);

    // Now the whole request fails: one general message without names, and the dialog keeps its
    // picture.
    setSceneMember("faults", QJsonObject{{"/API/AI/Scenario/CC/Config/ImageManage#DeleteImage", "failed"}});
    messages.clear();
    emit setup->deleteImageSig({"b.png"}, &dialog);
    ASSERT_TRUE(wait([&] { return !messages.empty(); }));
    EXPECT_EQ(messages.front().text, aitest::T(1306));
    EXPECT_FALSE(messages.front().success);
    EXPECT_EQ(dialog.images().keys(), QStringList{"b.png"});
}

TEST_F(SceneData, picture_operations_for_an_offline_device_send_nothing)
{
    chooseAndSettle();
    device->m_connectStatus = 0;
    kvSceneImageWidget dialog;
    const int before = int(requests().size());
    emit setup->getImageSig(&dialog);
    emit setup->deleteImageSig({"a.png"}, &dialog);
    emit setup->addImagesSig({file("a.png")}, &dialog);
    // One message per operation, all there without waiting, as each is refused before anything is
    // sent.
    EXPECT_EQ(messageTexts(), (QStringList{aitest::T(1199), aitest::T(1199), aitest::T(1199)}));
    EXPECT_FALSE(device->m_httpObj->isExistHttpApi(kvAIScene::kImageList));
    EXPECT_FALSE(device->m_httpObj->isExistHttpApi(kvAIScene::kImageDelete));
    EXPECT_FALSE(device->m_httpObj->isExistHttpApi(kvAIScene::kImageAdd));
    EXPECT_EQ(int(requests().size()), before);
}

} // namespace

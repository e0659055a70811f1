// The group view inside the AI scene window against the simulator's
// scenario store: live counts and hourly figures of the poll, clearing,
// and the group map read, edited and saved.
#include "AiSceneAids.h"
#include "SceneViewAids.h"

#include "KvClientSvgPushBtn.h"
#include "KvXPComboBox.h"
#include "kvAISceneScreen.h"
#include "kvEditSceneGroupEmapWidget.h"
#include "kvEditScene_emap_Object.h"
#include "kvEditScene_thumbnails_preview.h"
#include "kvSceneGroupEmap.h"
#include "kvScenePreview.h"
#include "kvSceneSingleEmap.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <cmath>

using namespace scenetest;

namespace {


// A counted object starts empty, with its whole capacity still available. The id goes in under the
// caller's key, so one builder serves channels ("ChnId") and groups ("GroupId").
QJsonObject counted(const char *idKey, int id, int capacity)
{
    return QJsonObject{{idKey, id},        {"Capacity", capacity}, {"AvailableCnt", capacity}, {"EnterCnt", 0},
                       {"ExitCnt", 0},     {"StayCnt", 0},         {"ObjType", 1}};
}

// Two counted channels, 0 and 1, both in group 0 (room for 10); one step
// of the walk per poll.
QJsonObject walkScene(const QJsonArray &walk, const QJsonObject &map)
{
    // The group's room of 10 is not the sum of its channels' 6 + 6, so a figure taken from the
    // wrong level shows up as a different number in the checks.
    QJsonObject g = counted("GroupId", 0, 10);
    g.insert("ChnDetail", QJsonArray{QJsonObject{{"ChnId", 0}, {"EnterCnt", 0}, {"ExitCnt", 0}},
                                     QJsonObject{{"ChnId", 1}, {"EnterCnt", 0}, {"ExitCnt", 0}}});
    const QJsonObject rt{{"CCScenarioRTInfo",
                          QJsonArray{QJsonObject{{"Channels", QJsonArray{counted("ChnId", 0, 6), counted("ChnId", 1, 6)}},
                                                 {"Groups", QJsonArray{g}}}}}};
    return QJsonObject{{"range", QJsonObject{}}, {"config", QJsonObject{}}, {"realtime", rt}, {"walk", walk},
                       {"map", map}};
}

// Runs the real window, view and request objects against the simulator. A test calls open() first,
// which leaves the poll timer stopped; from then on the counts move only when the test calls
// poll(). The helpers count requests by kind before acting and then wait for the count to grow, so
// an earlier request of the same kind is not taken for the new one.
class SceneViewPeer : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        sceneview::useNumberedTexts();
        kvaiscene::env().makeGroupView = nullptr; // the real view
        kvTreeEnv::install(&treeEnv);
    }
    // The order matters: the window goes first because it was given raw pointers to the channel
    // nodes, and the tree is uninstalled last, after the base class has ended its part.
    void TearDown() override
    {
        window.reset();
        nodes.clear();
        SceneTest::TearDown();
        kvTreeEnv::install(nullptr);
    }
    // The scene is written before the peer starts, and the device and its nodes exist before the
    // window asks for them. Choosing device 1 triggers the first poll, so the first step of the
    // walk is already used when open() returns.
    void open(const QJsonObject &scene)
    {
        writeScene(scene);
        ASSERT_NO_FATAL_FAILURE(startPeer());
        device = addDevice(1, "scene");
        treeEnv.devices.insert(1, device);
        // Four channels in the tree against two in the scene: windows 2 and 3 stay empty, which
        // the test of Clear one relies on.
        for (int c = 0; c < 4; ++c) {
            nodes.push_back(std::make_unique<kvChannelData>());
            nodes.back()->setNO(quint64(c));
            nodes.back()->setDeviceID(1);
        }
        // Ownership stays with `nodes`; the window receives bare pointers and must not outlive
        // them.
        kvaiscene::env().channels = [this](quint64) {
            QList<kvChannelData *> out;
            for (auto &n : nodes)
                out << n.get();
            return out;
        };
        makeWindow();
        window->show();
        choose(1);
        // Stopped so that no poll of the timer's own can use up a step of the walk between two
        // checks.
        window->pollTimer()->stop();
        view = window->groupView();
        // The request alone is not enough: table rows show that the reply has been worked in as
        // well.
        ASSERT_TRUE(wait([&] { return countKind("92") >= 1 && view->table()->model()->rowCount() > 0; }));
    }
    void poll()
    {
        const int before = countKind("92");
        // QTimer::timeout is a private signal that code outside the timer cannot emit directly;
        // invoking it by name works, and does so although the timer is stopped.
        QMetaObject::invokeMethod(window->pollTimer(), "timeout");
        ASSERT_TRUE(wait([&] { return countKind("92") > before; }));
        // The statistics reply comes last.
        ASSERT_TRUE(wait([&] { return !device->m_httpObj->isExistHttpApi(kvAIScene::kDayStatistics); }));
    }
    QString panel(const char *name) const { return view->panelLabel(name)->text(); }
    QString cell(int row, int column) const { return view->table()->model()->index(row, column).data().toString(); }
    // Goes through the whole request list and keeps overwriting, so the latest request of the kind
    // wins. With none of that kind the result is an empty object.
    QJsonObject lastBody(const QString &kind) const
    {
        QJsonObject out;
        for (const Request &r : requests())
            if (kindOf(r) == kind)
                out = r.body.value("data").toObject();
        return out;
    }
    // Switches to the groups and opens the map. Waiting for a new "93" and for the map to become
    // editable makes it usable a second time in the same test, where an older "93" is already on
    // record.
    void openMap()
    {
        view->setCurScreen(1);
        const int before = countKind("93");
        view->button("m_pBtnMap")->click();
        ASSERT_TRUE(wait([&] { return countKind("93") > before && view->groupMap()->isEditable(); }));
    }
    // Gives nullptr for a channel without a hot spot on the map, so a test that cannot be sure of
    // the camera asserts on the pointer before reading a position.
    kvEditSceneObject *camera(int chn) const
    {
        for (kvEditSceneObject *o : view->mapRecord()->m_listObjects)
            if (o->chnId == chn)
                return o;
        return nullptr;
    }
    // Needs edit mode to be on already, since the same button enters and leaves it and only
    // leaving sends the update. Returns once the "94" has been sent and is no longer pending, so
    // lastBody("94") is the new one.
    void leaveEditAndWaitForSet()
    {
        const int sets = countKind("94");
        view->groupMap()->editButton()->click();
        ASSERT_TRUE(wait([&] { return countKind("94") > sets && !device->m_httpObj->isExistHttpApi(94); }));
    }

    sceneview::TreeEnv treeEnv;
    std::vector<std::unique_ptr<kvChannelData>> nodes;
    DeviceIteminfo *device = nullptr;
    // Borrowed from the window and no longer valid once TearDown() has reset it.
    kvSceneGroupChannel *view = nullptr;
};

TEST_F(SceneViewPeer, a_poll_fills_the_bars_the_panel_and_the_hourly_table_then_clearing_all_groups_zeroes_them)
{
    // Step one: 3 enter and 1 leaves on channel 0. Step two: 2 enter on channel 1. open() uses the
    // first step, the poll() below the second.
    open(walkScene(QJsonArray{QJsonObject{{"ChnId", 0}, {"enter", 3}, {"exit", 1}},
                              QJsonObject{{"ChnId", 1}, {"enter", 2}, {"exit", 0}}},
                   QJsonObject{}));
    kvAISceneScreen *screen = view->channelScreen();
    ASSERT_EQ(screen->channels().size(), 2);
    EXPECT_EQ(screen->windows()[0]->m_pNumbar->getNumber().enter, 3);
    // 6 places - 3 entered + 1 left = 4.
    EXPECT_EQ(screen->windows()[0]->m_pNumbar->getNumber().available, 4);
    EXPECT_EQ(panel("m_pIntEnter"), QStringLiteral("3"));
    // Hour 9 of the day holds the live figures.
    EXPECT_EQ(cell(0, 11), QStringLiteral("3"));
    // Row 0 holds the entries and row 1 the exits; hour h stands in column h + 2, so hour 9 is
    // column 11 and the untouched hour 8 is column 10.
    EXPECT_EQ(cell(1, 11), QStringLiteral("1"));
    EXPECT_EQ(cell(0, 10), QStringLiteral("0"));
    ASSERT_NO_FATAL_FAILURE(poll());
    EXPECT_EQ(screen->windows()[1]->m_pNumbar->getNumber().enter, 2);
    view->setCurScreen(1);
    // The group adds up its channels over both steps: 3 + 2 = 5 entered, 1 left, hence 10 - 5 + 1
    // = 6 available.
    EXPECT_EQ(panel("m_pIntEnter"), QStringLiteral("5"));
    EXPECT_EQ(panel("m_pIntAvailable"), QStringLiteral("6"));
    sceneview::savePicture(window.get(), QStringLiteral("scene_group_view_groups"));

    // What is cleared follows the screen shown: on the groups the request names "All Groups" and
    // leaves the channels' own figures alone, as the last check shows.
    view->button("m_pBtnClearAll")->click();
    ASSERT_TRUE(wait([&] { return countKind("90") == 1 && !device->m_httpObj->isExistHttpApi(90); }));
    EXPECT_EQ(lastBody("90"), (QJsonObject{{"msgType", "clear_CCScenario_RTData"}, {"clear_type", "All Groups"}}));
    // The panel drops to 0 before another poll is made; the poll that follows shows that the
    // recorder's counts went to 0 too and do not bring the old figures back.
    ASSERT_TRUE(wait([&] { return panel("m_pIntEnter") == QStringLiteral("0"); }));
    ASSERT_NO_FATAL_FAILURE(poll());
    EXPECT_EQ(panel("m_pIntEnter"), QStringLiteral("0"));
    EXPECT_EQ(panel("m_pIntAvailable"), QStringLiteral("10"));
    EXPECT_EQ(view->groupChannelNumbers().value(0).enter, 0);
    EXPECT_EQ(cell(0, 11), QStringLiteral("0")) << "the group row of the next statistics";
    view->setCurScreen(0);
    EXPECT_EQ(cell(0, 11), QStringLiteral("3")) << "channels were not cleared";
}

// With no window selected, or no group in the list, Clear one is disabled and
// its slot sends nothing: a request for channel or group 0 would wipe counts
// the operator never chose.
TEST_F(SceneViewPeer, clear_one_needs_a_selected_channel_or_a_group)
{
    // Only channel 1 moves, so its bar falling from 4 to 0 proves that the clear reached the
    // chosen channel.
    QJsonObject scene = walkScene(QJsonArray{QJsonObject{{"ChnId", 1}, {"enter", 4}, {"exit", 0}}}, QJsonObject{});
    open(scene);
    KvClientSvgPushBtn *one = view->button("m_pBtnClearOne");
    // The poll showed the first channel in the panel and selected its window.
    EXPECT_TRUE(one->isEnabled());
    view->channelScreen()->setSelectedVideo(nullptr);
    EXPECT_FALSE(one->isEnabled()) << "no window selected";
    // Called directly because a click on a disabled button never reaches the slot. The count of
    // exactly 2 after the two real clicks shows that this call sent nothing.
    view->onClearOneClicked();
    view->channelScreen()->setSelectedVideo(view->channelScreen()->windows()[1]);
    EXPECT_TRUE(one->isEnabled());
    // Two quick clicks are two requests; the second is neither dropped nor merged with the first
    // while that one is under way.
    one->click();
    one->click();
    ASSERT_TRUE(wait([&] { return countKind("90") == 2 && !device->m_httpObj->isExistHttpApi(90); }));
    EXPECT_EQ(lastBody("90"),
              (QJsonObject{{"msgType", "clear_CCScenario_RTData"}, {"clear_type", "Channel"}, {"chnId", 1}}));
    ASSERT_TRUE(wait([&] { return view->channelScreen()->windows()[1]->m_pNumbar->getNumber().enter == 0; }));
    view->channelScreen()->setSelectedVideo(view->channelScreen()->windows()[3]);
    EXPECT_FALSE(one->isEnabled()) << "an empty window is no channel";
    // Again a direct call without effect: the group's request further down is the third, not the
    // fourth.
    view->onClearOneClicked();
    view->setCurScreen(1);
    EXPECT_TRUE(one->isEnabled());
    one->click();
    ASSERT_TRUE(wait([&] { return countKind("90") == 3; }));
    EXPECT_EQ(lastBody("90").value("groupId").toInt(), 0);
    EXPECT_FALSE(lastBody("90").contains("chnId"));
    // Without groups nothing is chosen and nothing is sent.
    view->analyseGetCCScenario(QJsonObject{{"data", QJsonObject{{"CCScenarioRTInfo",
                                                                 QJsonArray{QJsonObject{{"Groups", QJsonArray{QJsonObject{
                                                                                         {"GroupId", 0}}}}}}}}}},
                               true, true);
    ASSERT_EQ(view->groupSelector()->count(), 0);
    EXPECT_FALSE(one->isEnabled());
    view->onClearOneClicked();
    // Leaves time for a wrongly sent request to arrive before counting. The 3 are two for the
    // channel and one for the group.
    QTest::qWait(50);
    EXPECT_EQ(countKind("90"), 3);
}

// Passing QJsonValue::Undefined leaves the reference member out altogether, while 0 is written as
// 0, so a test can tell a missing frame from an empty one.
QJsonObject mapOf(const QByteArray &picture, const QJsonValue &refWidth, const QJsonValue &refHeight,
                  const QJsonArray &cameras)
{
    QJsonObject map{{"MapImage", QString::fromLatin1(picture.toBase64())}, {"CamPos", cameras}};
    if (!refWidth.isUndefined())
        map.insert("RefWidth", refWidth);
    if (!refHeight.isUndefined())
        map.insert("RefHeight", refHeight);
    return map;
}

// Positions are doubles so that a scene can hold fractional ones.
QJsonObject cam(int chn, double x, double y) { return QJsonObject{{"ChnId", chn}, {"XPos", x}, {"YPos", y}}; }

TEST_F(SceneViewPeer, a_map_round_trip_keeps_the_recorders_positions_and_drops_foreign_cameras)
{
    open(walkScene(QJsonArray{}, mapOf(sceneview::pngOf(640, 360, Qt::darkGreen), 1280, 720,
                                       QJsonArray{cam(0, 640, 360), cam(1, 12.5, 90.9), cam(5, 1, 1)})));
    ASSERT_NO_FATAL_FAILURE(openMap());
    ASSERT_EQ(view->mapRecord()->m_listObjects.size(), 2) << "channel 5 is not in the group";
    // The record keeps positions in a frame of 320 x 180 whatever the reference is: 640 * 320 /
    // 1280 = 160 and 360 * 180 / 720 = 90.
    EXPECT_DOUBLE_EQ(camera(0)->xPos, 160);
    EXPECT_DOUBLE_EQ(camera(0)->yPos, 90);
    // A fractional position is read whole, not as 0: the update itself sends
    // fractional positions, and reading them as 0 would lose the camera's place.
    EXPECT_DOUBLE_EQ(camera(1)->xPos, 3);
    // The fraction is cut before scaling: 90.9 becomes 90, and 90 / 4 = 22.5. Likewise 12.5
    // becomes 12, and 12 / 4 = 3.
    EXPECT_DOUBLE_EQ(camera(1)->yPos, 22.5);
    EXPECT_EQ(camera(0)->channelName, QStringLiteral("T10511"));
    // Enters edit mode; leaving it sends the update even though no camera was moved.
    view->groupMap()->editButton()->click();
    ASSERT_NO_FATAL_FAILURE(leaveEditAndWaitForSet());
    const QJsonObject sent = lastBody("94");
    // The picture was not replaced, so the update carries positions and reference only.
    EXPECT_FALSE(sent.contains("MapImage"));
    EXPECT_EQ(sent.value("RefWidth").toInt(), 1280);
    const QJsonArray cams = sent.value("CamPos").toArray();
    ASSERT_EQ(cams.size(), 2);
    EXPECT_EQ(cams[0].toObject(), (QJsonObject{{"ChnId", 0}, {"XPos", 640}, {"YPos", 360}}));
    // The way back cuts the record's position first and then scales: 22.5 becomes 22, and 22 * 4 =
    // 88, so y goes from 90.9 to 88, while x returns as 3 * 4 = 12.
    EXPECT_EQ(cams[1].toObject(), (QJsonObject{{"ChnId", 1}, {"XPos", 12}, {"YPos", 88}}));
}

// Without a reference frame the cameras are drawn in the picture's pixels,
// so that they neither all sit in the corner nor go back at 0; the update
// sends the reference frame back as the recorder sent it (a missing one as 0).
TEST_F(SceneViewPeer, a_map_without_a_reference_frame_is_drawn_in_the_pictures_size_and_sent_back_as_received)
{
    // The width is missing and the height is 0, which covers both forms of an absent reference.
    open(walkScene(QJsonArray{}, mapOf(sceneview::pngOf(640, 360, Qt::darkBlue), QJsonValue::Undefined, 0,
                                       QJsonArray{cam(0, 320, 180)})));
    ASSERT_NO_FATAL_FAILURE(openMap());
    ASSERT_NE(camera(0), nullptr);
    // With the picture's 640 x 360 as the frame, 320 * 320 / 640 = 160 and 180 * 180 / 360 = 90.
    EXPECT_DOUBLE_EQ(camera(0)->xPos, 160);
    EXPECT_DOUBLE_EQ(camera(0)->yPos, 90);
    view->groupMap()->editButton()->click();
    ASSERT_NO_FATAL_FAILURE(leaveEditAndWaitForSet());
    const QJsonObject sent = lastBody("94");
    ASSERT_TRUE(sent.contains("RefWidth"));
    // The default of -1 keeps a missing or non-numeric member from passing as the expected 0.
    EXPECT_EQ(sent.value("RefWidth").toInt(-1), 0);
    EXPECT_EQ(sent.value("RefHeight").toInt(-1), 0);
    const QJsonObject back = sent.value("CamPos").toArray()[0].toObject();
    // Scaled back by the picture's size, not by the 0 that is sent as reference: 160 * 640 / 320 =
    // 320.
    EXPECT_EQ(back.value("XPos").toDouble(), 320);
    EXPECT_EQ(back.value("YPos").toDouble(), 180);
}

TEST_F(SceneViewPeer, a_hot_spot_dragged_in_edit_mode_is_saved_without_the_picture_and_read_back_where_dropped)
{
    const QByteArray plan = sceneview::pngOf(320, 180, Qt::darkCyan);
    open(walkScene(QJsonArray{}, mapOf(plan, 1280, 720, QJsonArray{cam(1, 400, 400)})));
    ASSERT_NO_FATAL_FAILURE(openMap());
    kvEditSceneGroupEmapWidget *editor = view->groupMap()->editor();
    ASSERT_EQ(editor->navigator()->m_emapObjects.size(), 1);
    kvEditScene_emap_Object *spot = editor->navigator()->m_emapObjects[0];
    EXPECT_EQ(spot->enterLabel()->text(), QStringLiteral("0"));
    const QRectF out = editor->outputRect();
    // An empty output rectangle would put the drop point in the corner and make the drag
    // meaningless.
    ASSERT_GT(out.width(), 0);
    // Three quarters across and halfway down the drawn picture, which is 240, 90 in the record's
    // 320 x 180 frame.
    const QPoint drop = (out.topLeft() + QPointF(out.width() * 0.75, out.height() * 0.5)).toPoint();

    // The press goes to the hot spot, but move and release go to the editor, in whose coordinates
    // `drop` is given. A move reports no changed button and the left one as held; a release
    // reports the left one as changed and none held.
    auto drag = [&] {
        QTest::mousePress(spot, Qt::LeftButton, {}, QPoint(30, 30));
        QMouseEvent move(QEvent::MouseMove, drop, editor->mapToGlobal(drop), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(editor, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, drop, editor->mapToGlobal(drop), Qt::LeftButton, {}, {});
        QApplication::sendEvent(editor, &release);
    };
    drag();
    // 400 / 4 = 100, the place from the scene.
    EXPECT_DOUBLE_EQ(camera(1)->xPos, 100) << "without edit mode nothing moves";
    view->groupMap()->editButton()->click();
    ASSERT_TRUE(editor->m_bEditMode);
    drag();
    const double x = camera(1)->xPos;
    const double y = camera(1)->yPos;
    // The drop point was rounded to a whole widget pixel, so the position may be slightly off the
    // exact 240 and 90.
    EXPECT_NEAR(x, 240, 2);
    EXPECT_NEAR(y, 90, 2);
    EXPECT_EQ(countKind("94"), 0) << "nothing is sent while editing";
    sceneview::savePicture(window.get(), QStringLiteral("scene_group_map_edit"));
    ASSERT_NO_FATAL_FAILURE(leaveEditAndWaitForSet());
    const QJsonObject sent = lastBody("94");
    EXPECT_FALSE(sent.contains("MapImage"));
    // Cut to a whole number, then scaled by 1280 / 320 = 4: a position of 240.6 would go out as
    // 960.
    EXPECT_EQ(sent.value("CamPos").toArray()[0].toObject().value("XPos").toDouble(), std::trunc(x) * 4);

    // Leaving for the live view and opening the map again loads the record anew, so the positions
    // below come from the recorder and not from the drag.
    view->button("m_pBtnLive")->click();
    ASSERT_NO_FATAL_FAILURE(openMap());
    ASSERT_NE(camera(1), nullptr);
    EXPECT_DOUBLE_EQ(camera(1)->xPos, std::trunc(x));
    EXPECT_DOUBLE_EQ(camera(1)->yPos, std::trunc(y));
}

// The flag of a new picture is cleared only by the next load, not by sending:
// every later update of the same record repeats the picture.
TEST_F(SceneViewPeer, a_new_picture_is_repeated_by_every_later_update_until_the_next_load)
{
    // The reference equals the 320 x 180 frame, so positions pass through unscaled and 10 stays
    // 10.
    open(walkScene(QJsonArray{}, mapOf(sceneview::pngOf(320, 180, Qt::gray), 320, 180, QJsonArray{cam(0, 10, 10)})));
    ASSERT_NO_FATAL_FAILURE(openMap());
    // Differs in size from the first picture, which lets the last check tell the two apart.
    const QByteArray chosen = sceneview::pngOf(400, 300, Qt::yellow);
    const QString path = dir.filePath("plan.png");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(chosen);
    }
    QString filterAsked;
    // Stands in for the file dialog: notes the filter it was asked with and answers with the
    // prepared file.
    kvaiscene::env().openFile = [&](QWidget *, const QString &filter, const QString &) {
        filterAsked = filter;
        return path;
    };
    // Choosing a picture sends an update at once, without edit mode being entered.
    view->groupMap()->addButton()->click();
    EXPECT_EQ(filterAsked, QStringLiteral("*.png *.jpg *.bmp "));
    ASSERT_TRUE(wait([&] { return countKind("94") == 1 && !device->m_httpObj->isExistHttpApi(94); }));
    // The file's bytes travel unchanged, not re-encoded.
    EXPECT_EQ(QByteArray::fromBase64(lastBody("94").value("MapImage").toString().toLatin1()), chosen);
    EXPECT_DOUBLE_EQ(camera(0)->xPos, 10) << "cameras keep their places";
    EXPECT_TRUE(view->mapRecord()->m_bImageChanged);
    view->groupMap()->editButton()->click();
    ASSERT_NO_FATAL_FAILURE(leaveEditAndWaitForSet());
    EXPECT_EQ(QByteArray::fromBase64(lastBody("94").value("MapImage").toString().toLatin1()), chosen);
    // The recorder kept the picture.
    view->button("m_pBtnLive")->click();
    ASSERT_NO_FATAL_FAILURE(openMap());
    EXPECT_EQ(QImage::fromData(view->mapRecord()->m_mapImage).size(), QSize(400, 300));
}

} // namespace

// The parts of the group map (record, navigator, hot spots, editor, map
// page) and the occupancy display, offscreen.
#include "SceneViewAids.h"

#include "KvClientSvgPushBtn.h"
#include "KvEmapCanvasParts.h"
#include "ResFun.h"
#include "kvEditSceneGroupEmapWidget.h"
#include "kvEditScene_emap_Object.h"
#include "kvEditScene_thumbnails_preview.h"
#include "kvSceneAdvertising.h"
#include "kvSceneGroupChannel.h"
#include "kvSceneGroupEmap.h"
#include "kvSceneSingleEmap.h"

#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

using namespace sceneview;

namespace {


using MapParts = ViewTest;

// Clearing puts back a zoom of 1, a base of 320 x 180 and an unchanged picture, but leaves
// m_dScaleX at the 4 set here.
TEST_F(MapParts, clearing_the_record_resets_all_but_the_scale_pair)
{
    kvSceneSingleEmap map;
    map.m_dScaleX = 4;
    map.m_dZoom = 0.5;
    map.m_dBaseWidth = 7;
    map.m_bImageChanged = true;
    // A QPointer turns null when its object is destroyed. As no event loop runs before the check,
    // ClearData has to delete the cameras at once, not merely empty the list.
    QPointer<kvEditSceneObject> camera = new kvEditSceneObject(&map);
    map.m_listObjects << camera;
    map.ClearData();
    EXPECT_TRUE(camera.isNull());
    EXPECT_TRUE(map.m_listObjects.isEmpty());
    EXPECT_DOUBLE_EQ(map.m_dZoom, 1.0);
    EXPECT_DOUBLE_EQ(map.m_dBaseWidth, 320.0);
    EXPECT_DOUBLE_EQ(map.m_dBaseHeight, 180.0);
    EXPECT_DOUBLE_EQ(map.m_dScaleX, 4);
    EXPECT_FALSE(map.m_bImageChanged);
}

// The fraction is dropped before the scale is applied: 100.7 becomes 100 and then 400, whereas
// scaling first would give 402. The reference width of 1280.9 goes out as 1280 in the same way.
TEST_F(MapParts, positions_go_back_truncated_in_the_reference_frame_and_the_picture_only_when_changed)
{
    kvSceneSingleEmap map;
    map.m_dRefWidth = 1280.9;
    map.m_dRefHeight = 720;
    map.m_dScaleX = 4;
    map.m_dScaleY = 4;
    map.m_mapImage = "UE5H";
    auto *camera = new kvEditSceneObject(&map);
    camera->chnId = 2;
    camera->xPos = 100.7;
    camera->yPos = 0.2;
    map.m_listObjects << camera;
    QJsonObject data = kvSceneGroupChannel::mapSetBody(map, 3).value("data").toObject();
    EXPECT_EQ(data.value("GroupId").toInt(), 3);
    EXPECT_EQ(data.value("RefWidth").toInt(), 1280);
    EXPECT_EQ(data.value("CamPos").toArray()[0].toObject(), (QJsonObject{{"ChnId", 2}, {"XPos", 400}, {"YPos", 0}}));
    // An unchanged picture is left out of the body altogether, not sent as an empty value. Once
    // the flag is set, it goes out exactly as stored.
    EXPECT_FALSE(data.contains("MapImage"));
    map.m_bImageChanged = true;
    data = kvSceneGroupChannel::mapSetBody(map, 3).value("data").toObject();
    EXPECT_EQ(data.value("MapImage").toString(), QStringLiteral("UE5H"));
    struct Case {
        QJsonValue value;
        int read;
    };
    // Numbers are cut towards zero, so -3.9 reads as -3 and not -4. Null and text read as 0, even
    // text made of digits, and so does 1e300, which does not fit an int.
    for (const Case &c : {Case{12.5, 12}, Case{-3.9, -3}, Case{QJsonValue(), 0}, Case{"7", 0}, Case{1e300, 0}})
        EXPECT_EQ(kvSceneGroupChannel::mapNumber(c.value), c.read) << c.read;
}

// The view rectangle lives in a 320 x 180 area. A zero size means the whole area, and too large a
// size is cut to it. Otherwise the position is kept between 0 and area - size - 1, which for a
// width of 100 gives 320 - 100 - 1 = 219.
TEST_F(MapParts, navigator_view_rectangle_rules)
{
    kvEditScene_thumbnails_preview nav;
    QSignalSpy announced(&nav, &kvEditScene_thumbnails_preview::updateEditEmapRequest);
    struct Case {
        QRectF before;
        double w, h, dx, dy;
        QRectF after;
        const char *what;
    };
    const Case cases[] = {
        {{10, 10, 100, 50}, 0, 0, 5, 5, {0, 0, 320, 180}, "zero size: the whole area whatever the shift"},
        {{10, 10, 100, 50}, 400, 50, 0, 0, {0, 10, 320, 50}, "wider than the area: x 0, full width"},
        {{10, 10, 100, 50}, 100, 50, 300, 0, {219, 10, 100, 50}, "a shift past the right edge rests on it"},
        {{10, 10, 100, 50}, 100, 50, -30, -30, {0, 0, 100, 50}, "shifts to the left and up stop at 0"},
        {{10, 10, 100, 50}, -1, 50, 30, 0, {10, 10, 100, 50}, "a size not above zero changes nothing"},
        {{250, 10, 60, 50}, 100, 50, 0, 0, {219, 10, 100, 50}, "a wider view is pulled inside"},
    };
    for (const Case &c : cases) {
        // The rectangle is set directly, so each case starts from its own state and not from the
        // result of the one before.
        nav.m_viewRect = c.before;
        const int before = announced.size();
        nav.setInputParam(c.w, c.h, c.dx, c.dy);
        EXPECT_EQ(nav.m_viewRect, c.after) << c.what;
        // One announcement follows each call, even when the size is refused and the rectangle
        // stays as it was. The spy keeps adding up over the cases, hence the count taken
        // beforehand.
        EXPECT_EQ(announced.size(), before + 1) << c.what;
    }
}

// Dragging differs from setInputParam, which stops at the edge. The pointer moves by (40, -10): x
// would become 240 and the right side 340, so that axis is left alone, while y goes from 50 to 40.
// The axes are judged separately.
TEST_F(MapParts, a_thumbnail_drag_that_would_cross_an_edge_does_not_move_that_way)
{
    kvEditScene_thumbnails_preview nav;
    nav.show();
    QWidget *area = nav.getFullWidgetWidget();
    nav.m_viewRect = QRectF(200, 50, 100, 50);
    // The press has to land inside the view rectangle, here x 200 to 300 and y 50 to 100.
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(250, 70));
    // The event names no button as its cause but the left one as held, the usual form of a move
    // during a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(290, 60), area->mapToGlobal(QPoint(290, 60)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(area, &move);
    EXPECT_EQ(nav.m_viewRect, QRectF(200, 40, 100, 50)) << "x would pass 320: dropped whole; y moves";
}

// A name of 14 characters is cut to its first five plus dots, while one of 7 is shown whole.
TEST_F(MapParts, hot_spot_names_and_counts)
{
    // The spot keeps using this camera, so the camera is declared first and destroyed last.
    kvEditSceneObject camera;
    camera.channelName = QStringLiteral("Entrance-North");
    camera.enterCnt = 12;
    camera.exitCnt = 3;
    kvEditScene_emap_Object spot(&camera);
    EXPECT_EQ(spot.getObjectNameDrawText(), QStringLiteral("Entra..."));
    EXPECT_EQ(spot.enterLabel()->text(), QStringLiteral("12"));
    camera.channelName = QStringLiteral("CH12345");
    kvEditScene_emap_Object shortName(&camera);
    EXPECT_EQ(shortName.getObjectNameDrawText(), QStringLiteral("CH12345"));
    camera.exitCnt = 9;
    // The camera's count was changed after the spot was built. The refresh picks up the new value,
    // so the spot reads its record again and does not rely on the counts it started with.
    spot.updateMapChannelInfo();
    EXPECT_EQ(spot.exitLabel()->text(), QStringLiteral("9"));
    QSignalSpy pressed(&spot, &kvEditScene_emap_Object::eMapObjectPress);
    // The spot's widget is larger than its ball, so a click can hit the widget and still have to
    // be ignored.
    QTest::mouseClick(&spot, Qt::LeftButton, {}, QPoint(100, 120));
    EXPECT_EQ(pressed.size(), 0) << "outside the ball";
    QTest::mouseClick(&spot, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(pressed.size(), 1);
}

// Shows a map page of fixed size and gives tests its editor. The tests work on the editor but read
// results from its navigator and slider as well, because a zoom or a pan has to reach all of them.
class MapEditor : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        page = std::make_unique<kvSceneGroupEmap>();
        page->resize(800, 500);
        page->show();
        editor = page->editor();
    }
    // Starts from a cleared record, which deletes the cameras of an earlier load, and puts one
    // camera at (160, 90), the middle of the 320 x 180 base frame.
    void load(const QByteArray &picture)
    {
        map.ClearData();
        map.m_mapImage = picture;
        auto *camera = new kvEditSceneObject(&map);
        camera->xPos = 160;
        camera->yPos = 90;
        camera->channelName = QStringLiteral("T10511");
        map.m_listObjects << camera;
        page->InitEmapWidget(&map, true);
    }
    // Declared before the page, so the page that was given its address is destroyed first.
    kvSceneSingleEmap map;
    std::unique_ptr<kvSceneGroupEmap> page;
    // Obtained from the page and valid only as long as the page lives; it is not deleted here.
    kvEditSceneGroupEmapWidget *editor = nullptr;
};

TEST_F(MapEditor, a_small_picture_is_centred_with_the_whole_view_and_its_camera_placed)
{
    load(pngOf(320, 180));
    const QRectF out = editor->outputRect();
    EXPECT_EQ(out.size(), QSizeF(320, 180));
    // The picture is not enlarged to fill the editor; the space left over is shared equally
    // between both sides.
    EXPECT_DOUBLE_EQ(out.x(), (editor->width() - 320) / 2.0);
    EXPECT_EQ(editor->navigator()->m_viewRect, QRectF(0, 0, 320, 180));
    // value(0) yields null when no spot was made, so the check below fails cleanly instead of
    // reading a missing entry.
    kvEditScene_emap_Object *spot = editor->navigator()->m_emapObjects.value(0);
    ASSERT_NE(spot, nullptr);
    // The spot's position is its top left corner, 20 left of and above the camera's point. The
    // picture is shown at its own size, so the camera's coordinates are added without scaling.
    EXPECT_EQ(spot->pos(), QPoint(int(out.x() + 160 - 20), int(out.y() + 90 - 20)));
    EXPECT_TRUE(editor->movePanel()->isVisible());
    save(page.get(), QStringLiteral("scene_group_map_page"));
}

// The buttons multiply or divide by 1.07 and the slider holds the percentage as a whole number.
// From 200, one step down gives 186.9, stored as 186.
TEST_F(MapEditor, zoom_steps_and_their_limits)
{
    load(pngOf(1600, 900));
    QSlider *slider = editor->movePanel()->getSlider();
    EXPECT_EQ(slider->value(), 100);
    editor->largerres();
    EXPECT_EQ(slider->value(), 107);
    slider->setValue(200);
    // An angle delta of 120 is one notch of a common mouse wheel, turned upwards.
    QWheelEvent up(QPointF(10, 10), QPointF(editor->mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(0, 120), Qt::NoButton, {},
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(editor, &up);
    EXPECT_EQ(slider->value(), 200) << "220 is clamped";
    editor->smaller();
    EXPECT_EQ(slider->value(), 186);
    // The scale follows the truncated slider value, 1.86, and not the unrounded quotient of 1.869.
    EXPECT_DOUBLE_EQ(editor->zoomRate(), 1.86);
    // Larger than the editor: the view shrinks to the part shown.
    EXPECT_LT(editor->navigator()->m_viewRect.width(), 320);
    const QRectF view = editor->navigator()->m_viewRect;
    editor->forwordToRight();
    // One step moves the view by 3 units of the navigator's area, not by 3 pixels of the picture.
    EXPECT_DOUBLE_EQ(editor->navigator()->m_viewRect.x(), view.x() + 3);
    editor->fullScreen();
    EXPECT_EQ(slider->value(), int(editor->compareRate() * 100));
}

// The navigation panel's own buttons and slider drive the editor.
TEST_F(MapEditor, the_navigation_panels_buttons_zoom_and_pan_the_map)
{
    load(pngOf(1600, 900));
    Widget_emap_movePanel *panel = editor->movePanel();
    QSlider *slider = panel->getSlider();
    panel->button(Widget_emap_movePanel::Larger)->click();
    EXPECT_EQ(slider->value(), 107);
    slider->setValue(180);
    EXPECT_DOUBLE_EQ(editor->zoomRate(), 1.8) << "the slider sets the scale";
    panel->button(Widget_emap_movePanel::Smaller)->click();
    // 1.8 / 1.07 is 1.682, so the slider shows 168.
    EXPECT_EQ(slider->value(), int(1.8 / 1.07 * 100));
    slider->setValue(200);
    const QRectF view = editor->navigator()->m_viewRect;
    // If the view filled the area, there would be no room to pan, and the arrow checks would say
    // nothing.
    ASSERT_LT(view.width(), 320);
    // Right and down come first, which makes room for the steps back: left and up then return the
    // view to where it started.
    const struct {
        Widget_emap_movePanel::Button button;
        double dx, dy;
    } arrows[] = {{Widget_emap_movePanel::Right, 3, 0},
                  {Widget_emap_movePanel::Bottom, 0, 3},
                  {Widget_emap_movePanel::Left, -3, 0},
                  {Widget_emap_movePanel::Top, 0, -3}};
    QPointF at = view.topLeft();
    for (const auto &arrow : arrows) {
        panel->button(arrow.button)->click();
        at += QPointF(arrow.dx, arrow.dy);
        EXPECT_EQ(editor->navigator()->m_viewRect.topLeft(), at) << int(arrow.button);
    }
    panel->button(Widget_emap_movePanel::Full)->click();
    // Full selects the rate at which the editor compares picture and space, shown as a truncated
    // percentage.
    EXPECT_EQ(slider->value(), int(editor->compareRate() * 100));
}

TEST_F(MapEditor, a_picture_smaller_than_every_step_still_grows)
{
    load(pngOf(100, 100));
    QSlider *slider = editor->movePanel()->getSlider();
    slider->setValue(20);
    // Seven percent of 20 is only 1.4, close to being lost when the slider value is cut to a whole
    // number. Only growth is asked for here, not an exact value.
    editor->largerres();
    EXPECT_GT(slider->value(), 20);
}

TEST_F(MapEditor, edit_mode_sends_only_when_left_and_escape_fills_the_screen_and_returns)
{
    QStackedWidget holder;
    holder.addWidget(new QWidget);
    // The stack becomes the page's parent although the fixture's unique_ptr owns it. The two have
    // to be separated again before the stack is destroyed.
    holder.addWidget(page.get());
    holder.setCurrentWidget(page.get());
    holder.show();
    load(pngOf(320, 180));
    QSignalSpy send(page.get(), &kvSceneGroupEmap::SendSetEmapSig);
    // The same button enters and leaves edit mode. Entering sends nothing; the map goes out once,
    // on leaving.
    page->editButton()->click();
    EXPECT_TRUE(editor->m_bEditMode);
    EXPECT_EQ(send.size(), 0);
    page->editButton()->click();
    EXPECT_EQ(send.size(), 1);
    QTest::keyClick(page.get(), Qt::Key_Escape);
    ASSERT_TRUE(page->isFullScreen());
    // To fill the screen the page must be a window of its own, so it leaves the stack and has no
    // parent meanwhile.
    EXPECT_EQ(page->parent(), nullptr);
    // A close event starts out accepted, so the check below proves that the page refused it. The
    // user gets one message as the reason.
    QCloseEvent close;
    QApplication::sendEvent(page.get(), &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_EQ(messages, QStringList{QStringLiteral("T1758")});
    QTest::keyClick(page.get(), Qt::Key_Escape);
    EXPECT_FALSE(page->isFullScreen());
    // The second Escape puts the page back into the stack and makes it the current one again.
    EXPECT_EQ(holder.currentWidget(), page.get());
    // removeWidget takes the page out of the layout but leaves the stack as its parent. Without
    // the setParent call, the stack's destructor would delete a page the fixture still owns.
    holder.removeWidget(page.get());
    page->setParent(nullptr);
}

TEST_F(MapEditor, a_page_without_a_loaded_map_ignores_its_tools)
{
    map.ClearData();
    page->InitEmapWidget(&map, false);
    QSignalSpy send(page.get(), &kvSceneGroupEmap::SendSetEmapSig);
    // The slots are called directly, so they must do their own check and cannot rely on a disabled
    // button.
    page->onEditClicked();
    page->onAddClicked();
    EXPECT_FALSE(editor->m_bEditMode);
    EXPECT_EQ(send.size(), 0);
    EXPECT_FALSE(editor->movePanel()->isVisible()) << "no picture: no navigation";
}

// ---- occupancy display ----

using Occupancy = ViewTest;

// With the aspect kept, the picture is fitted and centred with truncated values: 1600 x 900 in
// 1200 x 1000 becomes 675 high, and the gap of 162.5 becomes 162. Without it, the picture is
// stretched over the whole area.
TEST_F(Occupancy, picture_rectangles_keep_the_aspect_when_asked)
{
    struct Case {
        QSize picture;
        QSize area;
        bool keep;
        QRect target;
    };
    const Case cases[] = {
        {{1600, 900}, {1200, 1000}, true, {0, 162, 1200, 675}},
        {{1600, 900}, {1600, 600}, true, {267, 0, 1066, 600}},
        {{600, 800}, {1000, 700}, true, {237, 0, 525, 700}},
        {{600, 800}, {1000, 700}, false, {0, 0, 1000, 700}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(kvSceneAdvertising::targetRect(c.picture, c.area, c.keep), c.target) << c.picture.width();
}

TEST_F(Occupancy, counts_colours_icons_and_hints)
{
    kvSceneAdvertising ad;
    // Compares the shown icon with the named resource pixel by pixel, as a label does not know
    // where its picture came from.
    auto icon = [&](const char *name) {
        return ad.label("label_2")->pixmap()->toImage() ==
               QPixmap(ResFun::GetPngResUrlByName(QString::fromLatin1(name))).toImage();
    };
    // The last value is the type. The calls build on each other: type 3 updates the entry count
    // but leaves the red car from the type 2 record before it, so their order must be kept.
    ad.setnumber(record(0, 0, 0, 0, 0, 2));
    EXPECT_TRUE(icon("faceID/human_green")) << "no entries: green people whatever the type";
    ad.setnumber(record(0, 0, 4, 1, 3, 2));
    EXPECT_TRUE(icon("faceID/car_red"));
    EXPECT_EQ(ad.label("m_pLabPlease_2")->text(), QStringLiteral("T1516"));
    EXPECT_EQ(ad.label("m_pIntAvailable_2")->styleSheet(), QStringLiteral("font-size: 25px;color:red;"));
    ad.setnumber(record(0, 7, 9, 2, 7, 3));
    EXPECT_EQ(ad.label("m_pIntEnter_2")->text(), QStringLiteral("9"));
    EXPECT_TRUE(icon("faceID/car_red")) << "type 3 keeps colour, icon and hint";
    ad.setnumber(record(0, 2, 4, 1, 3, 1));
    EXPECT_TRUE(icon("faceID/human_green"));
}

// The dwell time is given in seconds and reaches the timer in milliseconds, but only when
// openOrcloseTimer is called.
TEST_F(Occupancy, the_slide_show_steps_by_its_clock_and_the_loading_picture_stays)
{
    kvSceneAdvertising ad;
    ad.setImageMap({});
    EXPECT_TRUE(ad.isLoading());
    ad.setCurImageConfig(false, 5);
    ad.openOrcloseTimer(true);
    EXPECT_EQ(ad.timer()->interval(), 5000);
    // With no pictures there is nothing to step to, so the loading entry stays current.
    ad.setNextImage();
    EXPECT_EQ(ad.currentName(), QStringLiteral("Loading"));
    const QByteArray a = pngOf(40, 30, Qt::red).toBase64();
    // New pictures replace the loading entry and start at the first name in key order, whatever
    // the order given here. Stepping wraps round after c.png.
    ad.setImageMap({{"b.png", pngOf(40, 30, Qt::blue).toBase64()}, {"a.png", a}, {"c.png", a}});
    EXPECT_EQ(ad.currentName(), QStringLiteral("a.png"));
    QStringList seen;
    for (int i = 0; i < 4; ++i) {
        ad.setNextImage();
        seen << ad.currentName();
    }
    EXPECT_EQ(seen, (QStringList{"b.png", "c.png", "a.png", "b.png"}));
    ad.setCurImageConfig(true, 9);
    EXPECT_EQ(ad.timer()->interval(), 5000) << "a running show keeps its dwell time";
    ad.openOrcloseTimer(true);
    EXPECT_EQ(ad.timer()->interval(), 9000);
    ad.setImageMap({{"only.png", a}});
    // With a single picture the step wraps round to the same one.
    ad.setNextImage();
    EXPECT_EQ(ad.currentName(), QStringLiteral("only.png"));
    ad.setCurImageConfig(true, 0);
    ad.openOrcloseTimer(true);
    EXPECT_FALSE(ad.timer()->isActive()) << "no dwell time: no show";
}

TEST_F(Occupancy, keys_are_swallowed_escape_and_a_right_release_ask_to_leave_and_close_is_refused_while_full)
{
    useEnglishTexts();
    kvSceneAdvertising ad;
    ad.resize(860, 555);
    ad.setCurImageConfig(true, 5);
    ad.setImageMap({{"a.png", pngOf(1600, 900, QColor(40, 90, 160)).toBase64()}});
    ad.setnumber(record(0, 3, 5, 2, 3, 1));
    ad.show();
    save(&ad, QStringLiteral("scene_occupancy_display"));
    QSignalSpy leave(&ad, &kvSceneAdvertising::exitFullScreen);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, {});
    // sendEvent returns true when the key was handled, so the letter is consumed here although it
    // has no effect.
    EXPECT_TRUE(QApplication::sendEvent(&ad, &key));
    EXPECT_EQ(leave.size(), 0);
    QTest::keyClick(&ad, Qt::Key_Escape);
    QTest::mouseRelease(&ad, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&ad, Qt::RightButton, {}, QPoint(5, 5));
    // One request comes from Escape and one from the right button; the left release adds none.
    EXPECT_EQ(leave.size(), 2);
    // From here on closing is refused with a message, in place of the normal close.
    ad.setfullshow(true);
    QCloseEvent close;
    QApplication::sendEvent(&ad, &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_EQ(messages.size(), 1);
    ad.setfullshow(false);
}

} // namespace

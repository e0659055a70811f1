// The picture-map canvas on a real base.db with PNG and JPEG pictures written
// here: drops from the map tree store thumbnail coordinates, every open canvas
// shows the same objects, zoom and pan stay in range, alarms blink on the
// objects of their channel, and the tracking route draws its segments.
#include "EmapTestSupport.h"
#include "KvAppSettings.h"
#include "KvClientStyleSheet.h"
#include "KvEmapCanvasParts.h"
#include "KvEmapDialogs.h"
#include "EmapPageSupport.h"
#include "alarm_tablemodel.h"

#include "KvEMapsModel.h"
#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvEditEmapWidget.h"
#include "KvEmapHotRegionDialog.h"
#include "KvEmapObjectDialog.h"
#include "KvEmapTreeModel.h"
#include "KvEmapTreeView.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "KvWidgetAction.h"
#include "KvXPComboBox.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "kvpopupwidget.h"
#include "KvToolTipClear.h"

#include <QFontMetrics>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QApplication>
#include <QLineEdit>
#include <QToolTip>
#include <QListWidget>
#include <QLabel>
#include <QSlider>
#include <QComboBox>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QWheelEvent>
#include <memory>

namespace {

using Canvas = emaptest::DropCanvas;

class EmapCanvas : public emaptest::Fixture
{
protected:
    void SetUp() override
    {
        emaptest::Fixture::SetUp();
        kvInitThemeResources();
        model = std::make_unique<KvEMapsModel>();
        model->getRootItemEmap();
        tree = std::make_unique<KvEmapTreeModel>(nullptr, false, model.get());
        view = std::make_unique<KvEmapTreeView>(nullptr);
        view->setModel(tree.get());
    }
    void TearDown() override
    {
        view.reset();
        tree.reset();
        model.reset();
        emaptest::Fixture::TearDown();
    }
    // A picture of four coloured quarters.
    QString picture(const QString &name, int w, int h, const char *format)
    {
        QDir().mkpath(emapDir());
        QImage img(w, h, QImage::Format_RGB32);
        QPainter p(&img);
        p.fillRect(0, 0, w / 2, h / 2, Qt::red);
        p.fillRect(w / 2, 0, w - w / 2, h / 2, Qt::green);
        p.fillRect(0, h / 2, w / 2, h - h / 2, Qt::blue);
        p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, Qt::yellow);
        p.end();
        const QString path = emapDir() + QLatin1Char('/') + name;
        EXPECT_TRUE(img.save(path, format));
        return path;
    }
    KvEmap *addMap(const QString &name, const QString &path)
    {
        auto *m = new KvEmap(name, path);
        m->setItemType(KvEmap::PictureMap);
        EXPECT_TRUE(tree->updateTree(m, KvEmapTreeModel::TREE_ADD, false, nullptr));
        return m;
    }
    std::unique_ptr<Canvas> canvas(KvEmap *map, bool edit = true, int w = 840, int h = 720)
    {
        auto c = std::make_unique<Canvas>(edit, model.get());
        c->source = view.get();
        c->resize(w, h);
        c->show();
        c->init(map, w, h);
        return c;
    }
    // A hot spot stored through the model (which keeps it); null when refused.
    KvEmapObject *placeSpot(quint64 mapId, quint64 channel, double x, double y)
    {
        KvEmapObject *o = hotSpot(mapId, channel, x, y);
        o->setParent(model.get());
        return model->addemapObject(o) ? o : nullptr;
    }
    // One hot spot on a floor map that two canvases show, selected on the first.
    struct SelectedSpot {
        KvEmapObject *spot = nullptr;
        std::unique_ptr<Canvas> first;
        std::unique_ptr<Canvas> second;
        Widget_emap_Object *widget = nullptr;
    };
    SelectedSpot selectedSpotOnTwoCanvases()
    {
        SelectedSpot s;
        KvEmap *floor = addMap("floor", picture("floor.png", 840, 720, "PNG"));
        s.spot = placeSpot(floor->getID(), 4, 105, 90);
        if (!s.spot)
            return s;
        s.first = canvas(floor);
        s.second = canvas(floor);
        s.widget = s.first->objectWidgets().value(0);
        if (s.widget)
            emit s.widget->eMapObjectPress();
        EXPECT_EQ(s.first->selectedWidget(), s.widget);
        return s;
    }
    static void save(QWidget &w, const char *name)
    {
        w.grab().save(kvtest::pictureDir() + QLatin1Char('/') + QLatin1String(name));
    }

    std::unique_ptr<KvEMapsModel> model;
    std::unique_ptr<KvEmapTreeModel> tree;
    std::unique_ptr<KvEmapTreeView> view;
};

TEST_F(EmapCanvas, a_drop_in_the_middle_of_the_whole_map_is_stored_in_thumbnail_coordinates_on_every_canvas)
{
    KvEmap *floor = addMap("floor", picture("floor.png", 840, 720, "PNG"));
    KvEmap *cellar = addMap("cellar", picture("cellar.jpg", 400, 300, "JPG"));
    auto first = canvas(floor);
    auto second = canvas(floor);
    EXPECT_EQ(first->outputRect(), QRectF(0, 0, 840, 720));
    // The stored space is the thumbnail's full-map area, not its panel.
    EXPECT_EQ(first->thumbnail()->visibleRect(), QRectF(0, 0, 210, 180));

    view->setCurrentIndex(tree->indexFromObject(cellar));
    ASSERT_TRUE(first->drop(QPoint(420, 360), KvEmapTreeView::mapMime(), KvEmapTreeView::encodeId(cellar->getID())));
    ASSERT_EQ(first->objectWidgets().size(), 1);
    Widget_emap_Object *w = first->objectWidgets()[0];
    KvEmapObject *o = w->getEmapObject();
    EXPECT_EQ(o->CoordinateX, 105);
    EXPECT_EQ(o->CoordinateY, 90);
    EXPECT_EQ(o->LinkMapID, cellar->getID());
    EXPECT_EQ(w->pos(), QPoint(400, 340));
    EXPECT_EQ(first->widgetCorner(105, 90), QPoint(400, 340));
    EXPECT_EQ(base("SELECT CoordinateX || ',' || CoordinateY || ',' || Type || ',' || Name FROM TEmapObject"),
              QStringList{"105.0,90.0,1,cellar"});
    // The other canvas of the map shows it at once, in the same place.
    ASSERT_EQ(second->objectWidgets().size(), 1);
    EXPECT_EQ(second->objectWidgets()[0]->pos(), QPoint(400, 340));
    save(*first, "emap_canvas_drop.png");

    // Drops that change nothing: a second link to the same map, the map
    // itself, an unknown ID, a payload that is no whole ID, another source.
    EXPECT_TRUE(first->drop(QPoint(100, 100), KvEmapTreeView::mapMime(), KvEmapTreeView::encodeId(cellar->getID())));
    first->drop(QPoint(100, 100), KvEmapTreeView::mapMime(), KvEmapTreeView::encodeId(floor->getID()));
    first->drop(QPoint(100, 100), KvEmapTreeView::mapMime(), KvEmapTreeView::encodeId(987654));
    first->drop(QPoint(100, 100), KvEmapTreeView::mapMime(), QByteArray("\x01\x02", 2));
    first->drop(QPoint(100, 100), KvEmapTreeView::channelMime(), KvEmapTreeView::encodeId(5));
    QWidget stranger;
    first->source = &stranger;
    EXPECT_FALSE(first->drop(QPoint(100, 100), KvEmapTreeView::mapMime(), KvEmapTreeView::encodeId(cellar->getID())));
    EXPECT_EQ(first->objectWidgets().size(), 1);
    EXPECT_EQ(base("SELECT count(*) FROM TEmapObject"), QStringList{"1"});
    // A view-mode canvas takes no drops.
    auto viewer = canvas(cellar, false);
    EXPECT_FALSE(viewer->drop(QPoint(10, 10), KvEmapTreeView::mapMime(), KvEmapTreeView::encodeId(floor->getID())));
}

TEST_F(EmapCanvas, a_map_never_saved_shows_its_objects_and_the_picture_at_known_pixels)
{
    KvEmap *floor = addMap("floor", picture("floor.png", 840, 720, "PNG"));
    KvEmapObject *spot = placeSpot(floor->getID(), 3, 105, 90);
    ASSERT_TRUE(spot);
    ASSERT_EQ(floor->zoomRate, 0);
    auto c = canvas(floor);
    ASSERT_EQ(c->objectWidgets().size(), 1);
    EXPECT_EQ(c->objectWidgets()[0]->pos(), QPoint(400, 340));
    EXPECT_EQ(c->zoomRate(), 1.0);
    EXPECT_EQ(c->movePanel()->getSlider()->value(), 100);
    const QImage shot = c->grab().toImage();
    save(*c, "emap_canvas_never_saved.png");
    EXPECT_EQ(shot.pixelColor(200, 200), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(200, 600), QColor(Qt::blue));
    EXPECT_EQ(shot.pixelColor(500, 100), QColor(Qt::green));
}

// In the client's style the move panel floats over the map: the map shows
// between its controls, and each control sits on a dark plate of its own.
TEST_F(EmapCanvas, the_move_panel_lets_the_map_show_around_its_controls)
{
    const kvtest::ClientStyleSheet style;
    ASSERT_TRUE(style.ok());
    KvEmap *floor = addMap("floor", picture("floor.png", 840, 720, "PNG"));
    auto c = canvas(floor);
    Widget_emap_movePanel *panel = c->movePanel();
    ASSERT_TRUE(panel->isVisible());
    QApplication::processEvents();
    const QImage shot = c->grab().toImage();
    save(*c, "emap_canvas_move_panel_client_style.png");
    const QRect inCanvas(panel->mapTo(c.get(), QPoint(0, 0)), panel->size());
    ASSERT_TRUE(QRect(0, 0, 420, 360).contains(inCanvas)) << "the panel lies over the red quarter";
    int mapShown = 0;
    int outsidePlates = 0;
    for (int y = 0; y < panel->height(); y += 3)
        for (int x = 0; x < panel->width(); x += 3) {
            const QPoint at(x, y);
            bool onPlate = false;
            for (const QRect &r : panel->plates())
                onPlate = onPlate || r.contains(at);
            if (onPlate)
                continue;
            ++outsidePlates;
            mapShown += shot.pixelColor(inCanvas.topLeft() + at) == QColor(Qt::red);
        }
    ASSERT_GT(outsidePlates, 100);
    EXPECT_EQ(mapShown, outsidePlates) << "the panel hides the map outside its controls";
    // A plate darkens the map behind its control.
    const QRect top = panel->plates().first();
    const QColor plate = shot.pixelColor(inCanvas.topLeft() + top.topLeft() + QPoint(1, top.height() / 2));
    EXPECT_LT(plate.lightness(), QColor(Qt::red).lightness());
}

TEST_F(EmapCanvas, zoom_follows_the_slider_within_its_range)
{
    KvEmap *floor = addMap("floor", picture("floor.png", 840, 720, "PNG"));
    auto c = canvas(floor);
    QSlider *slider = c->movePanel()->getSlider();
    struct Step {
        const char *what;
        int start;
        std::function<void(KvEditEmapWidget &)> act;
        int expected;
    };
    const Step steps[] = {
        {"larger at 0.33", 33, [](KvEditEmapWidget &w) { w.largerres(); }, 35},
        {"smaller at 0.33 is clamped", 33, [](KvEditEmapWidget &w) { w.smaller(); }, 33},
        {"larger at 1.00", 100, [](KvEditEmapWidget &w) { w.largerres(); }, 107},
        {"smaller at 1.00", 100, [](KvEditEmapWidget &w) { w.smaller(); }, 93},
        {"larger at 3.30 is clamped", 330, [](KvEditEmapWidget &w) { w.largerres(); }, 330},
        {"panel value 3.5 is clamped", 100, [](KvEditEmapWidget &w) { w.movePanel()->setSliderValue(3.5); }, 330},
        {"panel value 0.335", 100, [](KvEditEmapWidget &w) { w.movePanel()->setSliderValue(0.335); }, 33},
        {"fit", 200, [](KvEditEmapWidget &w) { w.fullScreen(); }, 100},
    };
    for (const Step &s : steps) {
        slider->setValue(s.start);
        ASSERT_DOUBLE_EQ(c->zoomRate(), s.start / 100.0) << s.what;
        s.act(*c);
        EXPECT_EQ(slider->value(), s.expected) << s.what;
        EXPECT_DOUBLE_EQ(c->zoomRate(), s.expected / 100.0) << s.what;
    }
    // One wheel step per event: up zooms in by 1.1, a delta of 0 zooms out.
    const struct {
        int delta;
        int expected;
    } wheels[] = {{120, 110}, {-120, 90}, {0, 90}};
    for (const auto &w : wheels) {
        slider->setValue(100);
        QWheelEvent e(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, w.delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(c.get(), &e);
        EXPECT_EQ(slider->value(), w.expected) << w.delta;
    }
    // At 2.00 a quarter of the map is in view.
    slider->setValue(200);
    EXPECT_EQ(c->outputRect(), QRectF(0, 0, 840, 720));
    EXPECT_DOUBLE_EQ(c->thumbnail()->visibleRect().width(), 105);
    EXPECT_DOUBLE_EQ(c->thumbnail()->visibleRect().height(), 90);
    EXPECT_EQ(c->sourceRect(), QRectF(0, 0, 420, 360));
}

TEST_F(EmapCanvas, pan_buttons_keep_the_view_inside_the_map)
{
    KvEmap *floor = addMap("floor", picture("floor.jpg", 840, 720, "JPG"));
    auto c = canvas(floor);
    c->movePanel()->getSlider()->setValue(330);
    const QRectF start = c->thumbnail()->visibleRect();
    c->forwordToRight();
    EXPECT_DOUBLE_EQ(c->thumbnail()->visibleRect().x(), start.x() + 3);
    for (int i = 0; i < 100; ++i) {
        c->forwordToRight();
        c->forwordToDown();
    }
    QRectF v = c->thumbnail()->visibleRect();
    EXPECT_LE(v.right(), 209.0 + 1e-9);
    EXPECT_LE(v.bottom(), 179.0 + 1e-9);
    EXPECT_GT(v.x(), 0);
    for (int i = 0; i < 100; ++i) {
        c->forwordToLeft();
        c->forwordToUp();
    }
    v = c->thumbnail()->visibleRect();
    EXPECT_EQ(v.topLeft(), QPointF(0, 0));
    EXPECT_DOUBLE_EQ(v.width(), start.width());
    // The whole map in view: the buttons move nothing.
    c->movePanel()->getSlider()->setValue(33);
    c->forwordToRight();
    EXPECT_EQ(c->thumbnail()->visibleRect(), QRectF(0, 0, 210, 180));
    save(*c, "emap_canvas_zoomed_out.png");
}

TEST_F(EmapCanvas, the_view_and_moved_objects_survive_a_restart)
{
    KvEmap *floor = addMap("floor", picture("floor.png", 840, 720, "PNG"));
    KvEmapObject *spot = placeSpot(floor->getID(), 3, 105, 90);
    ASSERT_TRUE(spot);
    {
        auto c = canvas(floor);
        c->movePanel()->getSlider()->setValue(45);
        spot->CoordinateX = 50;
        c->commitModifyData();
    }
    EXPECT_EQ(base(QStringLiteral("SELECT ZoomRate FROM TEmap WHERE ID = %1").arg(floor->getID())),
              QStringList{"0.45"});
    EXPECT_EQ(base("SELECT CoordinateX FROM TEmapObject"), QStringList{"50"});

    // The next start: a model loaded from the file, a new canvas.
    dbtest::Receiver receiver;
    auto reloaded = std::make_unique<KvEMapsModel>();
    reloaded->init(&receiver);
    ASSERT_TRUE(receiver.waitFor(2));
    reloaded->createList();
    reloaded->initChMap();
    KvEmap *again = reloaded->emapFromID(floor->getID());
    ASSERT_TRUE(again);
    Canvas c(true, reloaded.get());
    c.resize(840, 720);
    c.show();
    c.init(again, 840, 720);
    EXPECT_EQ(c.movePanel()->getSlider()->value(), 45);
    EXPECT_DOUBLE_EQ(c.zoomRate(), 0.45);
    ASSERT_EQ(c.objectWidgets().size(), 1);
    EXPECT_EQ(c.objectWidgets()[0]->getEmapObject()->CoordinateX, 50);
}

TEST_F(EmapCanvas, alarms_light_every_object_of_their_channel_and_blink)
{
    KvEmap *floor = addMap("floor", picture("floor.png", 840, 720, "PNG"));
    for (auto xy : {QPoint(50, 50), QPoint(150, 100)}) {
        ASSERT_TRUE(placeSpot(floor->getID(), 9, xy.x(), xy.y()));
    }
    KvEmapObject *other = placeSpot(floor->getID(), 10, 100, 150);
    ASSERT_TRUE(other);

    // Without a map nothing happens.
    Canvas empty(false, model.get());
    empty.AlarmAnimation({0, true}, 9);

    auto c = canvas(floor, false);
    ASSERT_EQ(c->objectWidgets().size(), 3);
    c->AlarmAnimation({0, true}, 9);
    for (int i = 0; i < 2; ++i) {
        KvLabelForAlarm *motion = c->objectWidgets()[i]->labelForType(0);
        EXPECT_TRUE(motion->isVisible()) << i;
        EXPECT_TRUE(motion->isFlickering()) << i;
        EXPECT_EQ(motion->flickerTimer()->interval(), 500);
    }
    EXPECT_FALSE(c->objectWidgets()[2]->labelForType(0)->isVisible());
    save(*c, "emap_canvas_alarm.png");

    // Each tick swaps the icon with an empty picture.
    KvLabelForAlarm *motion = c->objectWidgets()[0]->labelForType(0);
    const bool shownBefore = motion->pixmap() && !motion->pixmap()->isNull();
    motion->flickerStep();
    EXPECT_NE(motion->pixmap() && !motion->pixmap()->isNull(), shownBefore);
    motion->flickerStep();
    EXPECT_EQ(motion->pixmap() && !motion->pixmap()->isNull(), shownBefore);

    // The end of the alarm stops the blinking; an intelligent alarm uses its label.
    c->AlarmAnimation({0, false}, 9);
    EXPECT_FALSE(motion->isFlickering());
    c->AlarmAnimation({18, true}, 10);
    EXPECT_EQ(c->objectWidgets()[2]->labelForType(18)->alarmType(), 18);
    EXPECT_TRUE(c->objectWidgets()[2]->labelForType(18)->isFlickering());
    c->processClearAllAlarmReq();
    for (Widget_emap_Object *w : c->objectWidgets())
        for (KvLabelForAlarm *l : w->alarmLabels())
            EXPECT_FALSE(l->isVisible());
    // Clearing the linkage engine's alarm list clears the marks of every canvas too.
    c->AlarmAnimation({0, true}, 9);
    ASSERT_TRUE(c->objectWidgets()[0]->labelForType(0)->isVisible());
    alarm_tablemodel::getATModel()->clearList();
    for (Widget_emap_Object *w : c->objectWidgets())
        for (KvLabelForAlarm *l : w->alarmLabels())
            EXPECT_FALSE(l->isVisible());

    // Focus selects the first object of the channel.
    c->setHotSpotFocus(9);
    EXPECT_EQ(c->selectedWidget(), c->objectWidgets()[0]);
    EXPECT_TRUE(c->objectWidgets()[0]->isPressed());
    c->setHotSpotFocus(77);
    EXPECT_FALSE(c->objectWidgets()[0]->isPressed());
    EXPECT_EQ(c->selectedWidget(), c->objectWidgets()[0]);

    // A channel picked in the tree selects its object with the pressed look
    // and leaves the alarm lights alone; one not on the map selects nothing.
    c->AlarmAnimation({0, true}, 10);
    c->onTreeChannelResp(10);
    EXPECT_EQ(c->selectedWidget(), c->objectWidgets()[2]);
    EXPECT_TRUE(c->objectWidgets()[2]->isPressed());
    EXPECT_TRUE(c->objectWidgets()[2]->labelForType(0)->isVisible());
    c->onTreeChannelResp(77);
    EXPECT_EQ(c->selectedWidget(), nullptr);
    EXPECT_FALSE(c->objectWidgets()[2]->isPressed());
}

TEST_F(EmapCanvas, alarm_icons_by_type)
{
    const struct {
        int type;
        const char *name;
    } cases[] = {
        {0, "emap/emap-alarm-motion"}, {1, "emap/emap-alarm-io"},  {5, "model/PID"},
        {8, "emap/emap-alarm-PIR"},    {9, "emap/emap-alarm-covered"}, {14, "emap/emap-alarm-sound"},
        {17, "emap/emap-alarm-offline"}, {23, "emap/emap-alarm-ad"}, {46, "emap/emap-alarm-firedetect"},
        {47, "emap/emap-alarm-measure"}, {2, ""}, {13, ""}, {45, ""}, {48, ""}, {-1, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KvLabelForAlarm::pictureNameForType(c.type), QLatin1String(c.name)) << c.type;
}

TEST_F(EmapCanvas, tracking_route_marks_its_ends_and_draws_each_segment_once)
{
    KvEmap *floor = addMap("floor", picture("floor.png", 840, 720, "PNG"));
    for (auto xy : {QPoint(50, 50), QPoint(150, 100)}) {
        ASSERT_TRUE(placeSpot(floor->getID(), quint64(xy.x()), xy.x(), xy.y()));
    }
    auto c = canvas(floor, false);
    c->setTrackMapModel(true);
    Widget_emap_Object *a = c->objectWidgets()[0];
    Widget_emap_Object *b = c->objectWidgets()[1];
    const QPoint anchorA = a->pos() + QPoint(30, 50);
    const QPoint anchorB = b->pos() + QPoint(30, 50);

    KvEditEmapWidget::TrackRoute one;
    one.insert(0, qMakePair(quint64(1000), a));
    c->setTrackingDataMap(one);
    EXPECT_EQ(a->trackPosition(), Widget_emap_Object::TrackBoth);
    c->setCurrentTrackingStep(1);
    auto segments = c->routeSegments();
    ASSERT_EQ(segments.size(), 1);
    EXPECT_EQ(segments[0].from, segments[0].to);
    EXPECT_FALSE(segments[0].arrow);
    auto labels = c->routeLabels();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0].first, QRect(a->pos() + QPoint(50, 10), QSize(140, 20)));
    EXPECT_EQ(labels[0].second, 1000u);

    // Two captures in a row at one camera: two labels under each other.
    KvEditEmapWidget::TrackRoute twice;
    twice.insert(0, qMakePair(quint64(1000), a));
    twice.insert(1, qMakePair(quint64(2000), a));
    c->setTrackingDataMap(twice);
    labels = c->routeLabels();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[1].first.top(), labels[0].first.top() + 21);
    EXPECT_EQ(labels[1].second, 2000u);
    EXPECT_FALSE(c->routeSegments()[0].arrow);

    KvEditEmapWidget::TrackRoute backAndForth;
    Widget_emap_Object *order[] = {a, b, a, b, a};
    for (int i = 0; i < 5; ++i)
        backAndForth.insert(quint64(i), qMakePair(quint64(1000 + i), order[i]));
    c->setTrackingDataMap(backAndForth);
    EXPECT_EQ(a->trackPosition(), Widget_emap_Object::TrackBoth);
    c->setCurrentTrackingStep(3);
    segments = c->routeSegments();
    // Steps 1 and 3 share a segment: the earlier one in blue, the current one
    // again in red; step 2 runs the same way back: its line is not drawn
    // again, but its arrow head shows the way back.
    ASSERT_EQ(segments.size(), 3);
    EXPECT_EQ(segments[0].from, anchorA);
    EXPECT_EQ(segments[0].to, anchorB);
    EXPECT_FALSE(segments[0].current);
    EXPECT_TRUE(segments[0].line);
    EXPECT_EQ(segments[1].from, anchorB);
    EXPECT_EQ(segments[1].to, anchorA);
    EXPECT_FALSE(segments[1].line);
    EXPECT_TRUE(segments[1].arrow);
    EXPECT_FALSE(segments[1].current);
    EXPECT_TRUE(segments[2].current);
    EXPECT_TRUE(segments[2].line);
    EXPECT_EQ(segments[2].from, anchorA);
    labels = c->routeLabels();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[1].first.topLeft(), b->pos() + QPoint(50, 10));
    save(*c, "emap_canvas_route.png");
    c->setCurrentTrackingStep(0);
    EXPECT_TRUE(c->routeSegments().isEmpty());
    // The first and last widgets differ: begin and end marks.
    backAndForth.remove(4);
    c->setTrackingDataMap(backAndForth);
    EXPECT_EQ(a->trackPosition(), Widget_emap_Object::TrackFirst);
    EXPECT_EQ(b->trackPosition(), Widget_emap_Object::TrackLast);
}

// The colour swatches are the client's status icons, which its services
// make once per process at start-up.
void makeSwatches()
{
    Model_ServiceLocator services;
    services.createServices();
}

// A left click on a table cell, as the operator makes it.
void clickCell(QTableWidget *table, int row, int column)
{
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                      table->visualItemRect(table->item(row, column)).center());
}

TEST_F(EmapCanvas, hot_regions_from_the_dialog_go_through_the_model_with_fixed_colour_names)
{
    emaptest::loadThemeAndTexts(); // the dialog's picture shows its texts and swatches
    makeSwatches();
    KvEmap *floor = addMap("floor", picture("floor.png", 840, 720, "PNG"));
    KvEmap *cellar = addMap("cellar", picture("cellar.png", 200, 100, "PNG"));
    KvEmap *roof = addMap("roof", picture("roof.png", 200, 100, "PNG"));
    KvEmap *garden = addMap("garden", picture("garden.png", 200, 100, "PNG"));
    auto *existing = linkSpot(floor->getID(), garden->getID());
    existing->setParent(model.get());
    ASSERT_TRUE(model->addemapObject(existing));
    auto first = canvas(floor);
    auto second = canvas(floor);
    ASSERT_EQ(first->objectWidgets().size(), 1);

    QStringList offered;
    kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
        auto *content = dialog->findChild<Widget_emap_addHotRegion *>();
        if (!content)
            return int(ResultCancelled);
        for (KvEmap *m : content->getEmapList())
            offered << m->getItemName();
        QTableWidget *table = content->getTableWidget();
        dialog->show();
        QCoreApplication::processEvents();
        // Row 1 in blue (list position 5) from the list its colour cell gets
        // on a click; row 0 renamed in the editor its name cell gets, and Yes
        // pressed with that editor still open; both checked.
        clickCell(table, 1, 2);
        auto *list = qobject_cast<KvXPComboBox *>(table->cellWidget(1, 2));
        EXPECT_NE(list, nullptr) << "a click on the colour cell puts the colour list over it";
        if (!list)
            return int(ResultCancelled);
        list->setCurrentIndex(5);
        clickCell(table, 0, 1);
        EXPECT_EQ(table->cellWidget(1, 2), nullptr) << "leaving the colour cell removes its list";
        EXPECT_EQ(table->item(1, 2)->text(), LoadStringFromID(1101));
        auto *editor = qobject_cast<QLineEdit *>(table->cellWidget(0, 1));
        EXPECT_NE(editor, nullptr) << "a click on the name cell puts a line edit over it";
        if (!editor)
            return int(ResultCancelled);
        EXPECT_EQ(editor->text(), "cellar");
        editor->selectAll();
        QTest::keyClicks(editor, "to the cellar");
        EXPECT_EQ(table->item(0, 1)->text(), "to the cellar");
        table->item(0, 0)->setCheckState(Qt::Checked);
        table->item(1, 0)->setCheckState(Qt::Checked);
        // The list left goes with the next turn of the event loop, as on screen.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        content->grab().save(kvtest::pictureDir() + QStringLiteral("/emap_hot_region_dialog.png"));
        QTest::mouseClick(content->yesButton(), Qt::LeftButton);
        return dialog->result();
    });
    QSignalSpy buttons(first.get(), &KvEditEmapWidget::showEditEmapObjectButton);
    first->addHotRegion();
    ASSERT_TRUE(kvtest::waitUntil([&] { return first->objectWidgets().size() == 3; }, 5000));
    // Each stored hot region shows the page's hot-region buttons.
    ASSERT_EQ(buttons.size(), 2);
    for (const QList<QVariant> &args : buttons)
        EXPECT_EQ(args, (QList<QVariant>{true, int(KvEmapObject::LinkSpot)}));
    kvwidgets::setDialogRunner(nullptr);
    // The map itself and the map it already links to are not offered.
    EXPECT_EQ(offered, (QStringList{"cellar", "roof"}));
    EXPECT_EQ(base(QStringLiteral("SELECT Name || ':' || ColorName || ':' || LinkMapID FROM TEmapObject "
                                  "WHERE EmapID = %1 ORDER BY ID")
                       .arg(floor->getID())),
              (QStringList{QStringLiteral("to%1:Black:%1").arg(garden->getID()),
                           QStringLiteral("to the cellar:green:%1").arg(cellar->getID()),
                           QStringLiteral("roof:blue:%1").arg(roof->getID())}));
    EXPECT_TRUE(model->isExistLinkEmapSpotInCurEmap(roof->getID(), floor->getID()));
    // The other canvas of the map shows them, at the centre of the map.
    ASSERT_EQ(second->objectWidgets().size(), 3);
    EXPECT_EQ(second->objectWidgets()[2]->pos(), QPoint(400, 340));
    EXPECT_EQ(second->objectWidgets()[2]->backgroundColor(), QColor("white"));
}

// A colour cell gets the client's colour list when it is clicked; the list
// starts on green whatever the cell held, ignores the wheel, and leaving the
// cell leaves the chosen colour's text and swatch in it, for each colour.
TEST_F(EmapCanvas, the_hot_region_colour_cell_gets_a_list_on_a_click_that_leaves_its_colour_in_the_cell)
{
    emaptest::loadThemeAndTexts();
    makeSwatches();
    for (int swatch = 0; swatch < 7; ++swatch)
        ASSERT_FALSE(Model_ServiceLocator::getColorIcon(swatch).isNull()) << swatch;
    KvEmap *floor = addMap("floor", picture("floor.png", 840, 720, "PNG"));
    KvEmap *cellar = addMap("cellar", picture("cellar.png", 200, 100, "PNG"));
    auto page = canvas(floor);
    const struct {
        int textId;
        int swatch;
    } colours[] = {{1096, 1}, {1097, 6}, {1098, 0}, {1099, 4}, {1100, 2}, {1101, 5}, {1102, 3}};
    kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
        auto *content = dialog->findChild<Widget_emap_addHotRegion *>();
        if (!content)
            return int(ResultCancelled);
        QTableWidget *table = content->getTableWidget();
        dialog->show();
        QCoreApplication::processEvents();
        // At the start: the green proposal, and no list until a click.
        EXPECT_EQ(table->cellWidget(0, 2), nullptr);
        EXPECT_EQ(table->item(0, 2)->text(), LoadStringFromID(1096));
        EXPECT_EQ(table->item(0, 2)->icon().cacheKey(), Model_ServiceLocator::getColorIcon(1).cacheKey());
        for (int position = 0; position < 7; ++position) {
            clickCell(table, 0, 2);
            auto *list = qobject_cast<KvXPComboBox *>(table->cellWidget(0, 2));
            EXPECT_NE(list, nullptr) << position;
            if (!list)
                return int(ResultCancelled);
            EXPECT_EQ(list->count(), 7);
            EXPECT_EQ(list->currentIndex(), 0) << position;
            EXPECT_EQ(table->item(0, 2)->text(), LoadStringFromID(1096)) << position;
            QWheelEvent wheel(QPointF(list->rect().center()), QPointF(list->mapToGlobal(list->rect().center())),
                              QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(list, &wheel);
            EXPECT_EQ(list->currentIndex(), 0);
            list->setCurrentIndex(position);
            EXPECT_EQ(table->item(0, 2)->text(), LoadStringFromID(colours[position].textId));
            clickCell(table, 0, 1);
            EXPECT_EQ(table->cellWidget(0, 2), nullptr) << position;
            EXPECT_EQ(table->item(0, 2)->text(), LoadStringFromID(colours[position].textId)) << position;
            // The cell holds the swatch of the chosen colour.
            const QIcon swatch = Model_ServiceLocator::getColorIcon(colours[position].swatch);
            EXPECT_EQ(table->item(0, 2)->icon().cacheKey(), swatch.cacheKey()) << position;
        }
        // Black is in the cell; clicking it again proposes green once more.
        clickCell(table, 0, 2);
        EXPECT_EQ(table->item(0, 2)->text(), LoadStringFromID(1096));
        auto *list = qobject_cast<KvXPComboBox *>(table->cellWidget(0, 2));
        if (!list)
            return int(ResultCancelled);
        list->setCurrentIndex(3); // yellow
        table->item(0, 0)->setCheckState(Qt::Checked);
        QTest::mouseClick(content->yesButton(), Qt::LeftButton);
        return dialog->result();
    });
    page->addHotRegion();
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->objectWidgets().size() == 1; }, 5000));
    kvwidgets::setDialogRunner(nullptr);
    EXPECT_EQ(base(QStringLiteral("SELECT Name || ':' || ColorName || ':' || LinkMapID FROM TEmapObject WHERE EmapID = %1")
                       .arg(floor->getID())),
              (QStringList{QStringLiteral("cellar:yellow:%1").arg(cellar->getID())}));
}

TEST_F(EmapCanvas, the_object_menu_is_the_client_pop_up_menu_with_modify_then_delete)
{
    emaptest::loadThemeAndTexts();
    Model_MsgHelper messages;
    Model_MsgHelper::setInstance(&messages);
    Canvas c(true, model.get());
    ASSERT_TRUE(qobject_cast<kvPopMenuWidget *>(c.contextMenu()));
    const QList<QAction *> entries = c.contextMenu()->actions();
    ASSERT_EQ(entries, (QList<QAction *>{c.modifyEntry(), c.deleteEntry()}));
    const struct {
        KvWidgetAction *entry;
        int text;
    } rows[] = {{c.modifyEntry(), 919}, {c.deleteEntry(), 54}};
    for (const auto &row : rows) {
        EXPECT_EQ(row.entry->text(), LoadStringFromID(row.text));
        EXPECT_FALSE(row.entry->text().isEmpty());
        EXPECT_TRUE(row.entry->actionWidget()->iconButton()->isHidden()) << row.text;
    }
    c.contextMenu()->popup(QPoint(40, 40));
    ASSERT_TRUE(kvtest::waitUntil([&] { return c.contextMenu()->isVisible(); }, 5000));
    for (const auto &row : rows) {
        EXPECT_EQ(row.entry->actionWidget()->size(), QSize(90, 38)) << row.text;
        const QLabel *label = row.entry->actionWidget()->label();
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << row.text;
    }
    kvtest::savePicture(c.contextMenu()->grab().toImage(), QStringLiteral("emap_canvas_object_menu.png"));
    c.contextMenu()->hide();
    // Each entry reaches its slot: with nothing selected both say so.
    for (const auto &row : rows) {
        if (messages.popup())
            messages.popup()->setText(QString(), 0);
        row.entry->trigger();
        ASSERT_TRUE(messages.popup()) << row.text;
        EXPECT_EQ(messages.popup()->getUrlText(), LoadStringFromID(KvEditEmapWidget::kNothingSelectedText)) << row.text;
    }
    Model_MsgHelper::setInstance(nullptr);
}

TEST_F(EmapCanvas, modifying_an_object_previews_stores_fixed_names_and_reaches_every_canvas)
{
    const SelectedSpot s = selectedSpotOnTwoCanvases();
    ASSERT_TRUE(s.widget);
    KvEmapObject *spot = s.spot;
    Canvas *first = s.first.get();
    Canvas *second = s.second.get();
    Widget_emap_Object *w = s.widget;

    // Cancelled: the preview returns to the stored look, nothing is written.
    kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
        auto *content = dialog->findChild<Widget_emap_modify_object *>();
        content->textColourBox()->setCurrentIndex(Widget_emap_modify_object::colourIndex("blue"));
        EXPECT_EQ(w->paintColor(), QColor("blue")) << "previewed at once";
        return int(ResultCancelled);
    });
    first->modifyEmapObject();
    EXPECT_EQ(w->paintColor(), QColor("Black"));
    EXPECT_EQ(spot->colorName, "Black");

    kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
        auto *content = dialog->findChild<Widget_emap_modify_object *>();
        content->nameEdit()->setText("Door");
        content->textColourBox()->setCurrentIndex(Widget_emap_modify_object::colourIndex("blue"));
        content->backgroundBox()->setCurrentIndex(Widget_emap_modify_object::colourIndex("yellow"));
        content->pictureBox()->setCurrentIndex(1);
        content->angleBox()->setValue(180);
        content->yes();
        return dialog->result();
    });
    first->modifyEmapObject();
    kvwidgets::setDialogRunner(nullptr);
    EXPECT_EQ(base("SELECT Name || ':' || ColorName || ':' || Reserve4 || ':' || Reserve5 || ':' || picType "
                   "FROM TEmapObject"),
              QStringList{"Door:blue:yellow:180:1"});
    EXPECT_EQ(spot->Name, "Door");
    EXPECT_EQ(w->getObjectNameDrawText(), "Door");
    EXPECT_EQ(second->objectWidgets()[0]->getObjectNameDrawText(), "Door");
    EXPECT_EQ(second->objectWidgets()[0]->paintColor(), QColor("blue"));
    save(*first, "emap_canvas_modified.png");

    // The strip under the icon shows a name of fewer than 9 letters whole
    // and a longer one as its first 5 letters and "..."; what still overruns
    // the strip (60 pixels) in its font is cut at the end only, with an
    // ellipsis; the stored name stays whole.
    const QFontMetrics metrics{QFont()};
    constexpr int kStrip = 60;
    const struct {
        const char *name;
        const char *rule; // the name by the letter rule, before the strip's cut
    } names[] = {
        {"Gate 12", "Gate 12"},
        {"Loading9", "Loading9"},               // 8 letters: whole
        {"Loading 9", "Loadi..."},              // 9 letters: 5 and "..."
        {"iiiiiiiiiiiiii", "iiiii..."},         // narrow letters: the rule alone
        {"North entrance camera", "North..."},
        {"WWWWWWWW", "WWWWWWWW"},               // whole by the rule, too wide for the strip
        {"WWWWWWWWWW", "WWWWW..."},
    };
    for (const auto &row : names) {
        SCOPED_TRACE(row.name);
        const QString whole = QString::fromUtf8(row.name);
        const QString rule = QString::fromUtf8(row.rule);
        kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
            dialog->findChild<Widget_emap_modify_object *>()->nameEdit()->setText(whole);
            dialog->findChild<Widget_emap_modify_object *>()->yes();
            return dialog->result();
        });
        first->modifyEmapObject();
        kvwidgets::setDialogRunner(nullptr);
        EXPECT_EQ(spot->Name, whole);
        const QString shown = w->getObjectNameDrawText();
        EXPECT_EQ(second->objectWidgets()[0]->getObjectNameDrawText(), shown);
        EXPECT_LE(metrics.horizontalAdvance(shown), kStrip) << shown.toStdString();
        if (whole.startsWith(QLatin1String("North")))
            save(*first, "emap_canvas_long_name.png");
        if (metrics.horizontalAdvance(rule) <= kStrip) {
            EXPECT_EQ(shown, rule);
            continue;
        }
        // Cut at its end, keeping as much of the rule's text as fits.
        ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        const QString kept = shown.chopped(1);
        EXPECT_FALSE(kept.isEmpty());
        EXPECT_TRUE(rule.startsWith(kept)) << shown.toStdString();
        EXPECT_GT(metrics.horizontalAdvance(rule.left(kept.size() + 1) + QChar(0x2026)), kStrip) << shown.toStdString();
        if (whole.startsWith(QLatin1String("WWW")))
            save(*first, "emap_canvas_wide_name.png");
    }
}

// A name of blanks is no name: OK in the modify dialog keeps it open with
// the name asked for at the field, and the stored name and label stay; in
// the hot region dialog a checked row named with blanks does the same at
// its name cell, while an unchecked one does not count.
TEST_F(EmapCanvas, a_blank_object_name_is_refused_at_its_field_and_the_stored_name_kept)
{
    emaptest::loadThemeAndTexts();
    const SelectedSpot s = selectedSpotOnTwoCanvases();
    ASSERT_TRUE(s.widget);
    const QString stored = s.spot->Name;
    ASSERT_FALSE(stored.trimmed().isEmpty());
    const QString asked = LoadStringFromID(Widget_emap_modify_object::kNameMissingText);
    for (const char *blank : {"", "   ", "\t"}) {
        SCOPED_TRACE(std::string("modify '") + blank + "'");
        bool done = false;
        QString said;
        kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
            auto *content = dialog->findChild<Widget_emap_modify_object *>();
            QObject::connect(content, &Widget_DialogBase::doneRequest, [&] { done = true; });
            dialog->show();
            kvtest::clearToolTip();
            content->nameEdit()->setText(QString::fromLatin1(blank));
            content->yes();
            said = QToolTip::isVisible() ? QToolTip::text() : QString();
            EXPECT_TRUE(content->nameEdit()->hasFocus());
            // The operator gives up.
            return int(ResultCancelled);
        });
        s.first->modifyEmapObject();
        kvwidgets::setDialogRunner(nullptr);
        EXPECT_FALSE(done);
        EXPECT_EQ(said, asked);
        EXPECT_EQ(s.spot->Name, stored);
        EXPECT_EQ(base("SELECT Name FROM TEmapObject"), QStringList{stored});
        EXPECT_FALSE(s.widget->getObjectNameDrawText().isEmpty());
    }

    KvEmap *floor = addMap("floor", picture("floor.png", 840, 720, "PNG"));
    addMap("cellar", picture("cellar.png", 200, 100, "PNG"));
    addMap("roof", picture("roof.png", 200, 100, "PNG"));
    auto page = canvas(floor);
    bool done = false;
    QString said;
    int currentRow = -1;
    bool ran = false;
    kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
        auto *content = dialog->findChild<Widget_emap_addHotRegion *>();
        if (!content)
            return int(ResultCancelled);
        ran = true;
        QObject::connect(content, &Widget_DialogBase::doneRequest, [&] { done = true; });
        QTableWidget *table = content->getTableWidget();
        dialog->show();
        QCoreApplication::processEvents();
        // Row 0 checked and renamed to blanks in its editor, row 1 blank but unchecked.
        table->item(1, 1)->setText(QStringLiteral("  "));
        clickCell(table, 0, 1);
        auto *editor = qobject_cast<QLineEdit *>(table->cellWidget(0, 1));
        EXPECT_NE(editor, nullptr);
        if (!editor)
            return int(ResultCancelled);
        editor->selectAll();
        QTest::keyClicks(editor, "   ");
        table->item(0, 0)->setCheckState(Qt::Checked);
        kvtest::clearToolTip();
        QTest::mouseClick(content->yesButton(), Qt::LeftButton);
        said = QToolTip::isVisible() ? QToolTip::text() : QString();
        currentRow = table->currentRow();
        return int(ResultCancelled);
    });
    // The dialog opens once the linkable maps are read.
    page->addHotRegion();
    ASSERT_TRUE(kvtest::waitUntil([&] { return ran; }, 5000));
    kvwidgets::setDialogRunner(nullptr);
    EXPECT_FALSE(done);
    EXPECT_EQ(said, LoadStringFromID(Widget_emap_addHotRegion::kNameMissingText));
    EXPECT_EQ(currentRow, 0);
    EXPECT_TRUE(base(QStringLiteral("SELECT Name FROM TEmapObject WHERE EmapID = %1").arg(floor->getID())).isEmpty());
}

// A confirmed change that the base does not store leaves the object as it
// was: the widget goes back from the previewed look to the stored one (left
// in place, it would read as saved until the map is opened again), and
// nothing is announced to the other canvases.
TEST_F(EmapCanvas, a_modification_the_base_does_not_store_shows_the_stored_look_again)
{
    const SelectedSpot s = selectedSpotOnTwoCanvases();
    ASSERT_TRUE(s.widget);
    KvEmapObject *spot = s.spot;
    Widget_emap_Object *w = s.widget;
    const QString name = spot->Name;
    const QString shownName = w->getObjectNameDrawText();
    ASSERT_EQ(base("CREATE TRIGGER keep_objects BEFORE UPDATE ON TEmapObject "
                   "BEGIN SELECT RAISE(ABORT, 'kept'); END"),
              QStringList());
    kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
        auto *content = dialog->findChild<Widget_emap_modify_object *>();
        content->nameEdit()->setText("Door");
        content->textColourBox()->setCurrentIndex(Widget_emap_modify_object::colourIndex("blue"));
        content->backgroundBox()->setCurrentIndex(Widget_emap_modify_object::colourIndex("yellow"));
        EXPECT_EQ(w->paintColor(), QColor("blue")) << "previewed at once";
        content->yes();
        return dialog->result();
    });
    s.first->modifyEmapObject();
    kvwidgets::setDialogRunner(nullptr);
    EXPECT_EQ(spot->Name, name);
    EXPECT_EQ(spot->colorName, "Black");
    EXPECT_EQ(w->getObjectNameDrawText(), shownName);
    EXPECT_EQ(w->paintColor(), QColor("Black"));
    EXPECT_EQ(w->backgroundColor(), QColor(spot->bgColor));
    EXPECT_EQ(s.second->objectWidgets()[0]->getObjectNameDrawText(), shownName);
    EXPECT_EQ(base("SELECT Name || ':' || ColorName FROM TEmapObject"), QStringList{name + ":Black"});
    ASSERT_EQ(base("DROP TRIGGER keep_objects"), QStringList());
}

TEST_F(EmapCanvas, the_modify_dialog_shows_the_object_by_its_kind_and_announces_only_changes)
{
    emaptest::loadThemeAndTexts();
    ASSERT_FALSE(LoadStringFromID(1106).isEmpty());
    struct Case {
        quint8 type;
        const char *colour;
        const char *background;
        quint8 picType;
        int nameText;
        int linkText;
        int colourText;
        bool pictureShown;
        int colourIndex;
        const char *colourName;
        int backgroundIndex;
        int pictureIndex;
    };
    const Case cases[] = {
        {KvEmapObject::HotSpot, "Black", "White", 0, 1106, 1107, 1108, true, 3, "black", 6, 0},
        {KvEmapObject::HotSpot, "#ff0000", "BLUE", 2, 1106, 1107, 1108, true, 0, "red", 5, 1},
        {KvEmapObject::LinkSpot, "yellow", "gray", 1, 1104, 1111, 1112, false, 4, "yellow", 2, 1},
    };
    for (const Case &c : cases) {
        KvEmapObject object;
        object.Type = c.type;
        object.Name = QStringLiteral("Gate camera");
        object.colorName = QLatin1String(c.colour);
        object.bgColor = QLatin1String(c.background);
        object.picType = c.picType;
        object.ipcAngle = 200;
        Widget_emap_modify_object dialog(&object);
        dialog.show();
        QCoreApplication::processEvents();
        const auto labelText = [&](int id) {
            for (QLabel *l : dialog.findChildren<QLabel *>())
                if (l->isVisible() && l->text() == LoadStringFromID(id))
                    return true;
            return false;
        };
        EXPECT_TRUE(labelText(c.nameText)) << c.colour;
        EXPECT_TRUE(labelText(c.linkText)) << c.colour;
        EXPECT_TRUE(labelText(c.colourText)) << c.colour;
        EXPECT_TRUE(labelText(1134)) << c.colour;
        EXPECT_EQ(dialog.nameEdit()->text(), object.Name);
        EXPECT_EQ(dialog.textColourBox()->currentIndex(), c.colourIndex) << c.colour;
        EXPECT_EQ(dialog.getColorName(), QLatin1String(c.colourName)) << c.colour;
        EXPECT_EQ(dialog.backgroundBox()->currentIndex(), c.backgroundIndex) << c.background;
        EXPECT_EQ(dialog.pictureBox()->isVisible(), c.pictureShown);
        EXPECT_EQ(dialog.getPicType(), c.pictureIndex);
        // The angle is not offered outside the directional edition.
        EXPECT_FALSE(dialog.angleBox()->isVisible());
        EXPECT_EQ(dialog.getIPCAngle(), 0);
        // The link list names the object, ticked and not to be changed.
        ASSERT_EQ(dialog.linkList()->count(), 1);
        EXPECT_EQ(dialog.linkList()->item(0)->text(), object.Name);
        EXPECT_EQ(dialog.linkList()->item(0)->checkState(), Qt::Checked);
        EXPECT_FALSE(dialog.linkList()->item(0)->flags() & Qt::ItemIsEnabled);
    }

    // Opening announces nothing; a new picture type sets the angle to 90 first.
    KvEmapObject spot;
    spot.Name = QStringLiteral("Door");
    auto dialog = std::make_unique<Widget_emap_modify_object>(&spot);
    QStringList announced;
    QObject::connect(dialog.get(), &Widget_emap_modify_object::ipcAngleChange,
                     [&](int a) { announced << QStringLiteral("angle %1").arg(a); });
    QObject::connect(dialog.get(), &Widget_emap_modify_object::picTypeChange,
                     [&](int t) { announced << QStringLiteral("type %1").arg(t); });
    QObject::connect(dialog.get(), &Widget_emap_modify_object::textColorChange,
                     [&](const QString &n) { announced << n; });
    EXPECT_TRUE(announced.isEmpty());
    dialog->pictureBox()->setCurrentIndex(1);
    EXPECT_EQ(announced, (QStringList{QStringLiteral("angle 90"), QStringLiteral("type 1")}));
    EXPECT_EQ(dialog->getIPCAngle(), 90);
    dialog->textColourBox()->setCurrentIndex(5);
    EXPECT_EQ(announced.last(), QStringLiteral("blue"));
    dialog->resize(400, 334);
    dialog->show();
    QCoreApplication::processEvents();
    dialog->grab().save(kvtest::pictureDir() + QStringLiteral("/emap_modify_object_dialog.png"));
}

TEST_F(EmapCanvas, the_modify_dialog_without_an_object_is_its_form_with_button_texts_only)
{
    emaptest::loadThemeAndTexts();
    QWidget holder;
    Widget_emap_modify_object bare(&holder);
    EXPECT_EQ(bare.objectName(), QStringLiteral("Widget_emap_modify_object"));
    EXPECT_EQ(bare.textColourBox()->count(), 0);
    EXPECT_EQ(bare.pictureBox()->count(), 0);
    EXPECT_EQ(bare.linkList()->count(), 0);
    QStringList texts;
    for (QPushButton *b : bare.findChildren<QPushButton *>(QStringLiteral("tablebtn")))
        texts << b->text();
    EXPECT_EQ(texts, (QStringList{LoadStringFromID(312), LoadStringFromID(148)}));
    // Nothing is wired: the buttons end no dialog.
    QSignalSpy done(&bare, &Widget_DialogBase::doneRequest);
    for (QPushButton *b : bare.findChildren<QPushButton *>(QStringLiteral("tablebtn")))
        b->click();
    EXPECT_EQ(done.size(), 0);
}

TEST_F(EmapCanvas, editions_turn_hot_spots_to_their_angle_and_choose_the_check_pictures)
{
    emaptest::loadThemeAndTexts();
    const auto select = [](const char *edition) {
        KvAppSettings::instance()->InitCampany(QString::fromLatin1(edition), QStringLiteral("1.0.0"), false, false);
    };
    // The picture area of a plain hot spot at an angle.
    const auto drawn = [](int angle, quint8 picType = 0) {
        KvEmapObject spot;
        spot.Name = QStringLiteral("Gate");
        spot.picType = picType;
        Widget_emap_Object w(&spot, nullptr);
        w.setPicType(picType);
        w.setIpcAngle(angle);
        w.resize(w.sizeHint());
        return w.grab(QRect(0, 0, Widget_emap_Object::kAreaWidth, 50)).toImage();
    };
    select("NORMAL");
    EXPECT_EQ(drawn(0), drawn(90)) << "without the edition the angle is not drawn";
    select("DIRECTIONALHOTSPOT");
    ASSERT_TRUE(Widget_emap_Object::directionalHotSpots());
    const QImage right = drawn(90), down = drawn(180), left = drawn(270), up = drawn(0);
    EXPECT_NE(right, down);
    EXPECT_NE(right, left);
    EXPECT_NE(down, left);
    EXPECT_NE(up, right);
    EXPECT_NE(drawn(90), drawn(90, 1)) << "a ball camera keeps its own picture";
    EXPECT_EQ(drawn(0, 1), drawn(90, 1)) << "and ignores the angle";
    right.save(kvtest::pictureDir() + QStringLiteral("/emap_directional_hot_spot_90.png"));
    left.save(kvtest::pictureDir() + QStringLiteral("/emap_directional_hot_spot_270.png"));

    // The dialog offers the angle of a plain camera, 0 to 360, and hides it for a ball camera.
    KvEmapObject spot;
    spot.Name = QStringLiteral("Door");
    spot.ipcAngle = 200;
    {
        Widget_emap_modify_object dialog(&spot);
        dialog.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog.angleBox()->isVisible());
        EXPECT_EQ(dialog.angleBox()->maximum(), 360);
        EXPECT_EQ(dialog.getIPCAngle(), 200);
        dialog.resize(400, 334);
        dialog.grab().save(kvtest::pictureDir() + QStringLiteral("/emap_modify_object_dialog_directional.png"));
        dialog.pictureBox()->setCurrentIndex(1);
        EXPECT_FALSE(dialog.angleBox()->isVisible());
        EXPECT_EQ(dialog.getIPCAngle(), 90);
        dialog.pictureBox()->setCurrentIndex(0);
        EXPECT_TRUE(dialog.angleBox()->isVisible());
    }
    KvEmapObject region;
    region.Type = KvEmapObject::LinkSpot;
    region.Name = QStringLiteral("Upstairs");
    {
        Widget_emap_modify_object dialog(&region);
        dialog.show();
        QCoreApplication::processEvents();
        EXPECT_FALSE(dialog.angleBox()->isVisible());
        EXPECT_TRUE(dialog.linkList()->styleSheet().contains("Checkbox_selected.svg"));
    }
    // The Quillon edition's check indicators are the PNG pictures.
    select("QUILLON");
    {
        Widget_emap_modify_object dialog(&region);
        EXPECT_FALSE(dialog.linkList()->styleSheet().contains(".svg"));
        EXPECT_TRUE(dialog.linkList()->styleSheet().contains("Checkbox_selected.png"));
    }
    select("NORMAL");
}

TEST_F(EmapCanvas, a_dragged_object_is_stored_at_the_release_and_moves_on_every_canvas)
{
    KvEmap *floor = addMap("floor", picture("floor.png", 840, 720, "PNG"));
    KvEmapObject *spot = placeSpot(floor->getID(), 6, 105, 90);
    ASSERT_TRUE(spot);
    auto first = canvas(floor);
    auto second = canvas(floor);
    Widget_emap_Object *w = first->objectWidgets()[0];
    emit w->eMapObjectPress();
    QMouseEvent move(QEvent::MouseMove, QPointF(220, 160), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(first.get(), &move);
    EXPECT_EQ(w->pos(), QPoint(200, 140));
    EXPECT_EQ(spot->CoordinateX, 55);
    EXPECT_EQ(spot->CoordinateY, 40);
    // Nothing is written before the release.
    EXPECT_EQ(base("SELECT CoordinateX FROM TEmapObject"), QStringList{"105"});
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(220, 160), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(first.get(), &release);
    EXPECT_EQ(base("SELECT CoordinateX || ',' || CoordinateY FROM TEmapObject"), QStringList{"55.0,40.0"});
    EXPECT_EQ(second->objectWidgets()[0]->pos(), QPoint(200, 140));
    // A view-mode canvas does not move objects.
    auto viewer = canvas(floor, false);
    Widget_emap_Object *seen = viewer->objectWidgets()[0];
    emit seen->eMapObjectPress();
    QMouseEvent away(QEvent::MouseMove, QPointF(600, 600), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewer.get(), &away);
    EXPECT_EQ(seen->pos(), QPoint(200, 140));
}

TEST_F(EmapCanvas, the_thumbnail_stores_a_moved_object_only_right_of_and_below_its_view_corner)
{
    KvEmap *floor = addMap("floor", picture("floor.png", 840, 720, "PNG"));
    KvEmapObject *spot = placeSpot(floor->getID(), 6, 105, 90);
    ASSERT_TRUE(spot);
    widget_emap_thumbnails_preview thumb(floor, nullptr);
    EXPECT_EQ(thumb.currentMap(), floor);
    EXPECT_EQ(thumb.getFullWidgetWidget()->objectName(), QStringLiteral("EMapFullwidget"));
    thumb.setVisibleRect(QRectF(50, 40, 100, 80));
    Widget_emap_Object w(spot, nullptr);
    QSignalSpy announced(model.get(), &KvEMapsModel::updateEmapobjSig);
    const struct {
        double x;
        double y;
        bool stored;
    } rows[] = {{0, 0, false}, {1e-15, -1e-15, false}, {-1, 5, false}, {5, -1, false},
                {0, 7, true},  {12.5, 3, true}};
    for (const auto &row : rows) {
        spot->CoordinateX = 105;
        spot->CoordinateY = 90;
        EXPECT_EQ(thumb.saveEmapobjectPos(row.x, row.y, &w, floor, KvEMapsModel::OBJ_MODIFY, model.get()), row.stored)
            << row.x << "," << row.y;
        if (row.stored) {
            EXPECT_DOUBLE_EQ(spot->CoordinateX, 50 + row.x);
            EXPECT_DOUBLE_EQ(spot->CoordinateY, 40 + row.y);
        } else {
            EXPECT_DOUBLE_EQ(spot->CoordinateX, 105);
        }
    }
    EXPECT_EQ(base("SELECT CoordinateX || ',' || CoordinateY FROM TEmapObject"), QStringList{"62.5,43.0"});
    ASSERT_EQ(announced.size(), 2);
    EXPECT_EQ(announced.last().at(2).value<KvEMapsModel::UPDATEOBJ>(), KvEMapsModel::OBJ_MODIFY);
    // Without a map the row is written but nothing announced.
    EXPECT_TRUE(thumb.saveEmapobjectPos(20, 20, &w, nullptr, KvEMapsModel::OBJ_MODIFY, model.get()));
    EXPECT_EQ(announced.size(), 2);
    EXPECT_FALSE(thumb.saveEmapobjectPos(20, 20, nullptr, floor, KvEMapsModel::OBJ_MODIFY, model.get()));

    // A new map from its file: no selection and the whole map in view.
    thumb.selected = &w;
    thumb.modifyPiclable(floor);
    EXPECT_EQ(thumb.selected, nullptr);
    EXPECT_TRUE(thumb.isWholeMap());
    thumb.setPicLable(nullptr);
    EXPECT_EQ(thumb.currentMap(), nullptr);
}

// A map stored before pictures were checked at their choice may hold one
// too large for a map (here 16400 pixels wide, over the 16384 a side): the
// editor and the thumbnail read its size from the header and do not decode
// it; the editor says why, with the size, as the choice does.
TEST_F(EmapCanvas, a_stored_map_with_a_picture_too_large_is_refused_by_its_header_and_told)
{
    KvEmap *huge = addMap("yard", picture("yard.png", 16400, 600, "PNG"));
    KvEmap *floor = addMap("floor", picture("floor.png", 840, 720, "PNG"));
    Model_MsgHelper messages;
    Model_MsgHelper::setInstance(&messages);
    auto c = canvas(huge);
    ASSERT_TRUE(messages.popup()) << "not told";
    EXPECT_EQ(messages.popup()->getUrlText(), KvCreateEmapWidget::tooLargeText(QSize(16400, 600)));
    EXPECT_EQ(c->fitRate(), 0.0) << "no picture taken";
    EXPECT_NE(c->grab().toImage().pixelColor(200, 100), QColor(Qt::red)) << "the picture was drawn";
    save(*c, "emap_canvas_picture_too_large.png");
    // A map that fits still opens on the same canvas.
    messages.popup()->setText(QString(), 0);
    c->init(floor, 840, 720);
    EXPECT_GT(c->fitRate(), 0.0);
    EXPECT_EQ(messages.popup()->getUrlText(), QString());

    widget_emap_thumbnails_preview thumb(nullptr);
    thumb.resize(widget_emap_thumbnails_preview::kPanelWidth, widget_emap_thumbnails_preview::kPanelHeight);
    // The red quarter, under the view rectangle's tint.
    const auto showsRed = [&thumb] {
        const QImage shown = thumb.getFullWidgetWidget()->grab().toImage();
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QColor c = shown.pixelColor(x, y);
                if (c.red() > 180 && c.green() < 60 && c.blue() < 120)
                    return true;
            }
        return false;
    };
    thumb.modifyPiclable(huge);
    EXPECT_FALSE(showsRed()) << "the thumbnail decoded it";
    thumb.modifyPiclable(floor);
    EXPECT_TRUE(showsRed()) << "a picture that fits shows";
    c.reset();
    Model_MsgHelper::setInstance(nullptr);
}

} // namespace

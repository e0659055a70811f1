// The parts of the picture-map canvas on their own: the object widget's alarm
// labels by alarm kind, its form without an object, the move panel's buttons
// and slider, and the thumbnail preview's stored position of a dragged object.
#include "KvClientSvgPushBtn.h"
#include "KvEmap.h"
#include "KvEmapCanvasParts.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "ResFun.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QSignalSpy>
#include <QSlider>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Turns a theme picture's name, not a file path, into an image the tests can compare pixel by
// pixel. A name the theme has no picture for gives a null image.
QImage themeImage(const QString &name) { return QPixmap(ResFun::GetPngResUrlByName(name)).toImage(); }

// In Qt 5 a label without a picture returns a null pointer here. That case and an empty pixmap
// both come back as a null QImage, so the tests can check for an empty label with isNull() alone.
QImage labelImage(const QLabel *label)
{
    const QPixmap *p = label->pixmap();
    return p ? p->toImage() : QImage();
}

class EmapParts : public ::testing::Test
{
protected:
    void SetUp() override { kvInitThemeResources(); }
    // The widgets take a pointer to this object. They are locals of the test bodies, so they are
    // gone before the fixture and this member are destroyed.
    KvEmapObject spot;
};

// One alarm kind and what it must lead to. The kind goes in through setHotSpotWithLight, while
// labelType is what the label's alarmType() reports afterwards. The two can differ: kind 2 gives
// type 4.
struct AlarmKindCase {
    int kind;
    const char *label;
    int labelType;
    const char *picture;
};

// EmapParts derives from plain ::testing::Test, so the parameter support has to be mixed in here
// for TEST_P and GetParam() to work.
class EmapAlarmKinds : public EmapParts, public ::testing::WithParamInterface<AlarmKindCase>
{
};

TEST_P(EmapAlarmKinds, an_alarm_lights_its_label_with_its_picture_and_label_type)
{
    const AlarmKindCase c = GetParam();
    spot.Type = KvEmapObject::HotSpot;
    Widget_emap_Object w(&spot, nullptr);
    w.show();
    // The first value is the alarm kind, the second tells whether the alarm is on (true) or has
    // ended (false).
    w.setHotSpotWithLight({c.kind, true});
    auto *label = w.findChild<KvLabelForAlarm *>(QLatin1String(c.label));
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->isVisible());
    EXPECT_TRUE(label->isFlickering());
    EXPECT_EQ(label->alarmType(), c.labelType);
    const QImage want = themeImage(QLatin1String(c.picture));
    // Two null images compare equal, so without this check a missing theme picture would match an
    // empty label and the test would pass.
    ASSERT_FALSE(want.isNull()) << c.picture;
    EXPECT_EQ(labelImage(label), want);
    // No other label lights.
    for (KvLabelForAlarm *other : w.alarmLabels())
        if (other != label)
            EXPECT_FALSE(other->isVisible()) << other->objectName().toStdString();
}

// Several kinds share m_intelligent. Kinds 5, 12, 23, 43 and 45 keep their own number as label
// type, the first three with pictures of their own. Kinds 2, 13, 15, 24, 42, 48 and 200 fall back
// to type 4 and the general picture. A kind that gets its own label or picture needs its row
// changed here.
INSTANTIATE_TEST_SUITE_P(
    ByKind, EmapAlarmKinds,
    ::testing::Values(AlarmKindCase{0, "m_motion", 0, "emap/emap-alarm-motion"},
                      AlarmKindCase{1, "m_inputIO", 1, "emap/emap-alarm-io"},
                      AlarmKindCase{5, "m_intelligent", 5, "model/PID"},
                      AlarmKindCase{8, "m_PIR", 8, "emap/emap-alarm-PIR"},
                      AlarmKindCase{9, "m_covered", 9, "emap/emap-alarm-covered"},
                      AlarmKindCase{12, "m_intelligent", 12, "model/CC"},
                      AlarmKindCase{23, "m_intelligent", 23, "emap/emap-alarm-ad"},
                      AlarmKindCase{43, "m_intelligent", 43, "emap/emap-alarm-intelligent"},
                      AlarmKindCase{45, "m_intelligent", 45, "emap/emap-alarm-intelligent"},
                      AlarmKindCase{46, "m_Thermal", 46, "emap/emap-alarm-firedetect"},
                      AlarmKindCase{47, "m_Thermal", 47, "emap/emap-alarm-measure"},
                      AlarmKindCase{2, "m_intelligent", 4, "emap/emap-alarm-intelligent"},
                      AlarmKindCase{13, "m_intelligent", 4, "emap/emap-alarm-intelligent"},
                      AlarmKindCase{15, "m_intelligent", 4, "emap/emap-alarm-intelligent"},
                      AlarmKindCase{24, "m_intelligent", 4, "emap/emap-alarm-intelligent"},
                      AlarmKindCase{42, "m_intelligent", 4, "emap/emap-alarm-intelligent"},
                      AlarmKindCase{48, "m_intelligent", 4, "emap/emap-alarm-intelligent"},
                      AlarmKindCase{200, "m_intelligent", 4, "emap/emap-alarm-intelligent"}));

TEST_F(EmapParts, an_ended_alarm_shows_its_label_empty_and_still_and_a_clear_hides_every_label)
{
    spot.Type = KvEmapObject::HotSpot;
    Widget_emap_Object w(&spot, nullptr);
    w.show();
    KvLabelForAlarm *thermal = w.findChild<KvLabelForAlarm *>(QStringLiteral("m_Thermal"));
    ASSERT_TRUE(thermal);
    // The thermal label starts with type 48, yet an alarm of kind 48 lights m_intelligent with
    // type 4; kinds 46 and 47 are the ones that light this label.
    EXPECT_EQ(thermal->alarmType(), 48);
    EXPECT_EQ(thermal->minimumSize(), QSize(24, 24));
    EXPECT_EQ(thermal->maximumSize(), QSize(40, 36));

    // An end for a label never lit still shows it, empty.
    w.setHotSpotWithLight({8, false});
    KvLabelForAlarm *pir = w.labelForType(8);
    EXPECT_TRUE(pir->isVisible());
    EXPECT_FALSE(pir->isFlickering());
    EXPECT_TRUE(labelImage(pir).isNull());

    // Two different labels are lit on top of the ended one, so the clear has to reset more than
    // the last label used.
    w.setHotSpotWithLight({0, true});
    w.setHotSpotWithLight({46, true});
    kvtest::savePicture(w.grab().toImage(), QStringLiteral("emap_object_alarm_labels.png"));
    w.clearAlarmLight();
    for (KvLabelForAlarm *l : w.alarmLabels()) {
        EXPECT_FALSE(l->isVisible()) << l->objectName().toStdString();
        EXPECT_FALSE(l->isFlickering()) << l->objectName().toStdString();
        EXPECT_TRUE(labelImage(l).isNull()) << l->objectName().toStdString();
    }
    EXPECT_FALSE(w.flickerTimer()->isActive());

    // Showing the object alone hides the labels and leaves their pictures and
    // blinking as they are; the next alarm shows its label again.
    w.setHotSpotWithLight({1, true});
    // Kind 1 is left blinking and kind 9 ended, so the checks after setEmapObjectOnly can tell a
    // kept state from one forced the same on both labels.
    w.setHotSpotWithLight({9, false});
    w.setEmapObjectOnly();
    EXPECT_FALSE(w.labelForType(1)->isVisible());
    EXPECT_FALSE(w.labelForType(9)->isVisible());
    EXPECT_TRUE(w.labelForType(1)->isFlickering());
    EXPECT_FALSE(w.labelForType(9)->isFlickering());
    EXPECT_EQ(labelImage(w.labelForType(1)), themeImage(QStringLiteral("emap/emap-alarm-io")));
    w.setHotSpotWithLight({1, true});
    EXPECT_TRUE(w.labelForType(1)->isVisible());
    EXPECT_TRUE(w.labelForType(1)->isFlickering());
}

// The flicker step is called by hand and no events are processed, so the result does not hang on
// the timer. Each step swaps a label between empty and its fixed picture: the five empty labels
// fill while the thermal one empties, and the second step turns that round.
TEST_F(EmapParts, the_widget_flicker_swaps_each_label_with_its_fixed_picture)
{
    Widget_emap_Object w(&spot, nullptr);
    EXPECT_FALSE(w.flickerTimer()->isActive());
    w.setHotSpotWithLight({47, true});
    w.AlarmLightFlicke();
    const struct {
        const char *label;
        const char *picture;
    } fixed[] = {{"m_motion", "emap/emap-alarm-motion"},   {"m_inputIO", "emap/emap-alarm-io"},
                 {"m_covered", "emap/emap-alarm-covered"}, {"m_PIR", "emap/emap-alarm-PIR"},
                 {"m_intelligent", "emap/emap-alarm-intelligent"}};
    for (const auto &f : fixed) {
        auto *l = w.findChild<KvLabelForAlarm *>(QLatin1String(f.label));
        ASSERT_TRUE(l);
        EXPECT_EQ(labelImage(l), themeImage(QLatin1String(f.picture))) << f.label;
        EXPECT_FALSE(l->isVisible()) << f.label;
    }
    // The thermal label showed its measure picture: the step empties it.
    EXPECT_TRUE(labelImage(w.labelForType(47)).isNull());
    w.AlarmLightFlicke();
    // The swap does not bring back the picture the alarm set: kind 47 showed the measure picture,
    // but the thermal label's fixed one is the fire detection picture.
    EXPECT_EQ(labelImage(w.labelForType(47)), themeImage(QStringLiteral("emap/emap-alarm-firedetect")));
    EXPECT_TRUE(labelImage(w.labelForType(0)).isNull());
}

TEST_F(EmapParts, the_form_without_an_object_is_selected_black_on_white_and_tooltips_follow)
{
    Widget_emap_Object bare(nullptr);
    EXPECT_EQ(bare.getEmapObject(), nullptr);
    EXPECT_TRUE(bare.isPressed());
    EXPECT_EQ(bare.paintColor(), QColor(Qt::black));
    EXPECT_EQ(bare.backgroundColor(), QColor(Qt::white));
    EXPECT_EQ(bare.areaToolTip(), QString());
    EXPECT_EQ(bare.size(), QSize(135, 78));
    for (KvLabelForAlarm *l : bare.alarmLabels())
        EXPECT_FALSE(l->isVisible());

    spot.Name = QStringLiteral("Gate");
    Widget_emap_Object w(&spot, nullptr);
    EXPECT_EQ(w.areaToolTip(), QStringLiteral("Gate"));
    w.updateTooltips(QStringLiteral("North gate"));
    EXPECT_EQ(w.areaToolTip(), QStringLiteral("North gate"));
    spot.Name = QStringLiteral("Yard");
    // The name is read again from the object, so the changed spot.Name replaces the text given to
    // updateTooltips.
    w.updatehotSpotToolTips();
    EXPECT_EQ(w.areaToolTip(), QStringLiteral("Yard"));
    // The position comes back with its fraction, not rounded to a whole pixel.
    EXPECT_DOUBLE_EQ(Widget_emap_Object::updatePos(12.75), 12.75);
}

} // namespace

namespace {

// The signal is written as a bare signature and must match an entry of the test's list letter for
// letter, since the two are compared as strings.
struct PanelButtonCase {
    Widget_emap_movePanel::Button button;
    const char *signal;
};

class EmapMovePanelButtons : public EmapParts, public ::testing::WithParamInterface<PanelButtonCase>
{
};

TEST_P(EmapMovePanelButtons, each_button_is_a_sprite_button_that_sends_only_its_signal)
{
    const PanelButtonCase c = GetParam();
    Widget_emap_movePanel panel;
    KvClientSvgPushBtn *b = panel.button(c.button);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->objectName(), QStringLiteral("emapmovepanelbutton"));
    EXPECT_EQ(b->size(), QSize(25, 25));
    EXPECT_TRUE(b->autoRepeat());
    // A button held down repeats its signal at this interval, in milliseconds.
    EXPECT_EQ(b->autoRepeatInterval(), 150);
    // One tile of the four-look strip, not the strip drawn whole.
    EXPECT_EQ(b->tileSize(), QSizeF(24, 24));
    // All seven signals are watched in each case, so a button that also sends a neighbour's signal
    // fails. A new panel signal belongs in this list as well as in the case table.
    const char *all[] = {"forwordToLeft()", "forwordToUp()", "forwordToDown()", "forwordToRight()",
                         "fullScreen()",    "larger()",      "smaller()"};
    // QSignalSpy is a QObject and cannot be copied or moved, so the vector holds pointers.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    // The leading 2 is the code Qt's SIGNAL() macro puts before a signature; the spy's string
    // constructor expects it.
    for (const char *sig : all)
        spies.push_back(std::make_unique<QSignalSpy>(&panel, QByteArray("2") + sig));
    // click() sends the signal before it returns and counts as one press, so auto-repeat adds
    // nothing and exactly one is expected.
    b->click();
    for (size_t i = 0; i < spies.size(); ++i)
        EXPECT_EQ(spies[i]->size(), qstrcmp(all[i], c.signal) == 0 ? 1 : 0) << all[i];
}

INSTANTIATE_TEST_SUITE_P(Panel, EmapMovePanelButtons,
                         ::testing::Values(PanelButtonCase{Widget_emap_movePanel::Top, "forwordToUp()"},
                                           PanelButtonCase{Widget_emap_movePanel::Left, "forwordToLeft()"},
                                           PanelButtonCase{Widget_emap_movePanel::Full, "fullScreen()"},
                                           PanelButtonCase{Widget_emap_movePanel::Right, "forwordToRight()"},
                                           PanelButtonCase{Widget_emap_movePanel::Bottom, "forwordToDown()"},
                                           PanelButtonCase{Widget_emap_movePanel::Larger, "larger()"},
                                           PanelButtonCase{Widget_emap_movePanel::Smaller, "smaller()"}));

TEST_F(EmapParts, the_move_panel_slider_keeps_a_range_its_caller_sets)
{
    Widget_emap_movePanel panel;
    panel.show();
    QSlider *slider = panel.getSlider();
    EXPECT_EQ(slider->objectName(), QStringLiteral("movePanelSlider"));
    EXPECT_EQ(slider->minimum(), 33);
    EXPECT_EQ(slider->maximum(), 330);
    EXPECT_EQ(slider->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(slider->tickPosition(), QSlider::TicksBothSides);
    EXPECT_EQ(slider->size(), QSize(25, 100));
    kvtest::savePicture(panel.grab().toImage(), QStringLiteral("emap_move_panel.png"));

    QSignalSpy values(&panel, &Widget_emap_movePanel::valueChangedReq);
    // The caller's range replaces the 33 to 330 the panel starts with, and setSliderValue must not
    // put the old one back.
    slider->setRange(20, 200);
    panel.setSliderValue(0.2);
    EXPECT_EQ(slider->value(), 20);
    // This would go past the end of the range, so the slider stops at its maximum, 200.
    panel.setSliderValue(3.309);
    EXPECT_EQ(slider->value(), 200);
    EXPECT_EQ(slider->minimum(), 20);
    // The value the slider already has sends nothing.
    const int sent = values.size();
    // The slider already stands at 200 and 2.5 ends there too, so no change is reported. The count
    // is taken just before because the earlier calls may have sent signals of their own.
    panel.setSliderValue(2.5);
    EXPECT_EQ(values.size(), sent);
}

} // namespace

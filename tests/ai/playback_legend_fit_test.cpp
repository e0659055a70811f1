// The record-type legend under the time line of the pop-up playback window,
// in English and the theme's look, in every place that opens the window: each
// shown caption fits its label and each line lies whole inside the window,
// in every edition (the captions differ). The windows have fixed sizes, the
// same on a 1600 x 1000 and a 1280 x 800 screen.
#include "AiTestAids.h"
#include "Dialog_Base.h"
#include "KvAppSettings.h"
#include "KvClientSvgPushBtn.h"
#include "KvDialogRunner.h"
#include "KvEmapTrackPopup.h"
#include "KvRepeatVisitorsTableModel.h"
#include "KvSnapshotPlaybackPopups.h"
#include "KvTagPlayBackWidget.h"
#include "Model_ServiceLocator.h"
#include "PlaybackFakeDevice.h"
#include "Widget_Playback_CheckBox.h"
#include "Widget_Playback_Fisheye.h"
#include "kv_sdk_wrapper.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace {

const char *const kLines[] = {"m_pChkNormal", "m_pChkMotion", "m_pChkIO",     "m_pChkPIR", "m_pChkAI",     "m_pChkAlarm",
                              "m_pChkSensor", "m_pChkVehicle", "m_pChkManual", "m_pChkANR", "m_pChkThermal"};

std::string describe(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

QDateTime at(const char *text) { return QDateTime::fromString(QLatin1String(text), "yyyy-MM-dd hh:mm:ss"); }

struct Edition {
    const char *name;
    bool tolva;
    bool denvar;
    int lines; // legend lines the edition shows
};
const Edition kEditions[] = {{"plain", false, false, 9}, {"tolva", true, false, 8}, {"denvar", false, true, 8}};

// A place opens the window as its product opener does and hands the shown
// top-level widget and the window in it to `check` while they live.
using Check = std::function<void(QWidget *shown, Widget_Playback_Fisheye *window)>;
struct Place {
    const char *name;
    std::function<void(pbtest::FakeDevice &, const Check &)> open;
    // Without `open`: an opener that only fixes the window's size and frames
    // it, with the window type and the size it gives.
    qint64 type = 0;
    QSize size;
};

void bareWindow(qint64 type, QSize size, const Check &check)
{
    Widget_Playback_Fisheye window(nullptr, type);
    if (type >= Widget_Playback_Fisheye::Item && type <= Widget_Playback_Fisheye::Tag)
        window.setType(type);
    window.setFixedSize(size);
    window.SetDisableLayout();
    check(&window, &window);
}

const Place kPlaces[] = {
    {"face_hit_popup",
     [](pbtest::FakeDevice &device, const Check &check) {
         // The face search page fixes its snapshot pop-up at 1027 x 768.
         KvFacePlaybackPopWidget pop(device.channel(), at("2024-03-05 10:00:00"), at("2024-03-05 10:00:05"));
         pop.setFixedSize(1027, 768);
         check(&pop, pop.playback());
     }},
    {"repeat_visitor_popup",
     [](pbtest::FakeDevice &device, const Check &check) {
         KvRepeatVisitorsTableModel::installInRegistry();
         Model_ServiceLocator::getKvRepeatVisitorsTableModel()->ClearModel();
         KvRepeatVisitorsPlaybackWidget w(device.dev.get());
         check(&w, w.playback());
     }},
    {"tag_playback_window",
     [](pbtest::FakeDevice &, const Check &check) {
         // The tag page's window of the Tolva edition, 1280 x 768.
         KvTagPlayBackWidget w;
         w.setFixedSize(1280, 768);
         check(&w, w.findChild<Widget_Playback_Fisheye *>());
     }},
    {"emap_track_playback",
     [](pbtest::FakeDevice &device, const Check &check) {
         // Through the sighting's play button and the frame the found
         // recording runs in.
         QWidget page;
         auto *popup = new KvEmapTrackPopup(&page);
         popup->SetData({KvEmapFaceData{device.channel(), QDateTime(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC),
                                        QDateTime(QDate(2024, 3, 5), QTime(10, 0, 5), Qt::UTC)}});
         int framed = 0;
         kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
             ++framed;
             check(dialog, dialog->findChild<Widget_Playback_Fisheye *>());
             return int(ResultCancelled);
         });
         ASSERT_TRUE(popup->playButton(0));
         QMetaObject::invokeMethod(popup->playButton(0), "click");
         EXPECT_TRUE(kvtest::waitUntil([&] { return framed == 1; }, kvtest::deadlineMs(5000)));
         kvwidgets::setDialogRunner(nullptr);
         QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
     }},
    // The event playback page.
    {"event_playback", nullptr, Widget_Playback_Fisheye::Event, QSize(1280, 768)},
    // The tag playback page outside the Tolva edition and the licence-plate
    // search.
    {"tag_page_and_plates", nullptr, Widget_Playback_Fisheye::Tag, QSize(1028, 768)},
    // Face search hits, attendance records and details.
    {"face_and_attendance_windows", nullptr, Widget_Playback_Fisheye::Item, QSize(1027, 768)},
    {"live_face_snapshots", nullptr, Widget_Playback_Fisheye::FaceSnapshot, QSize(1027, 768)},
    // The narrowest the window becomes (its minimum width).
    {"narrowest_window", nullptr, Widget_Playback_Fisheye::Item, QSize(680, 600)},
};

void PrintTo(const Place &place, std::ostream *os) { *os << place.name; }

void open(const Place &place, pbtest::FakeDevice &device, const Check &check)
{
    if (place.open)
        place.open(device, check);
    else
        bareWindow(place.type, place.size, check);
}

// Shows the window's top level and lets its layouts settle.
void showSettled(QWidget *shown)
{
    shown->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown, kvtest::deadlineMs(5000)));
    QCoreApplication::processEvents();
}

class LegendFit : public ::testing::TestWithParam<Place> {
protected:
    void SetUp() override
    {
        device.setUp(1, 0);
        kvInitThemeResources();
        ResFun::SetCurTheme(0);
        // Every day search finds one recording, so found windows are framed.
        FakeSdk::instance().script("kv_search_record_by_day", [](FakeCall &call) {
            auto cb = reinterpret_cast<kv_status_callback>(call.pointers.at(1));
            void *user = call.pointers.at(2);
            cb("{\"time\":\"2024-03-05 09:00:00 - 2024-03-05 11:00:00\",\"type\":1,\"size\":7200,"
               "\"index\":1,\"union flag\":3,\"rsp\":5}",
               user);
            cb("{}", user);
            return std::intptr_t(0x2000);
        });
    }
    void TearDown() override
    {
        KvAppSettings *s = KvAppSettings::instance();
        s->isTolva = false;
        s->isDenvar = false;
        device.tearDown();
    }

    pbtest::FakeDevice device;
};

TEST_P(LegendFit, every_shown_caption_fits_its_label_inside_the_window)
{
    const Place &place = GetParam();
    KvAppSettings *s = KvAppSettings::instance();
    ASSERT_NE(s, nullptr);
    const aitest::EnglishThemeLook english;
    for (const Edition &e : kEditions) {
        SCOPED_TRACE(e.name);
        s->isTolva = e.tolva;
        s->isDenvar = e.denvar;
        bool checked = false;
        open(place, device, [&](QWidget *shown, Widget_Playback_Fisheye *window) {
            ASSERT_NE(window, nullptr);
            showSettled(shown);
            checked = true;
            int shownLines = 0;
            QList<QRect> taken;
            for (const char *n : kLines) {
                SCOPED_TRACE(n);
                Widget_Playback_CheckBox *line = window->legendLine(QLatin1String(n));
                ASSERT_NE(line, nullptr);
                if (!line->isVisible())
                    continue;
                ++shownLines;
                QLabel *label = line->label();
                const QString text = label->text();
                EXPECT_FALSE(text.isEmpty());
                EXPECT_LE(label->fontMetrics().horizontalAdvance(text), label->width()) << text.toStdString();
                EXPECT_TRUE(line->rect().contains(label->geometry())) << text.toStdString();
                const QRect whole(line->mapTo(window, QPoint(0, 0)), line->size());
                EXPECT_TRUE(window->rect().contains(whole)) << text.toStdString() << " " << describe(whole);
                for (const QRect &other : taken)
                    EXPECT_FALSE(other.intersects(whole)) << text.toStdString();
                taken << whole;
            }
            EXPECT_EQ(shownLines, e.lines);
            aitest::savePicture(shown, QStringLiteral("playback_legend_%1_%2")
                                           .arg(QLatin1String(place.name), QLatin1String(e.name)));
        });
        EXPECT_TRUE(checked);
    }
}

// The host gives the window the room it takes, so that no part of the
// window (the legend's last lines with it) is cut off at the host's edge.
TEST_P(LegendFit, the_host_shows_the_whole_window)
{
    const Place &place = GetParam();
    const aitest::EnglishThemeLook english;
    bool checked = false;
    open(place, device, [&](QWidget *shown, Widget_Playback_Fisheye *window) {
        ASSERT_NE(window, nullptr);
        showSettled(shown);
        checked = true;
        const QRect whole(window->mapTo(shown, QPoint(0, 0)), window->size());
        QRect seen = whole & shown->rect();
        for (QWidget *w = window->parentWidget(); w && w != shown; w = w->parentWidget())
            seen &= QRect(w->mapTo(shown, QPoint(0, 0)), w->size());
        EXPECT_EQ(describe(seen), describe(whole)) << "minimum width " << window->minimumWidth();
    });
    EXPECT_TRUE(checked);
}

INSTANTIATE_TEST_SUITE_P(Places, LegendFit, ::testing::ValuesIn(kPlaces),
                         [](const ::testing::TestParamInfo<Place> &info) { return std::string(info.param.name); });

} // namespace

// The AI search window offscreen: lazy pages, the tab buttons' state, and
// which of its two face search pages hears the devices' replies.
#include "FaceIdPageAids.h"
#include "KvAppSettings.h"
#include "kvFaceSearch.h"

#include <QApplication>
#include <QPushButton>
#include <QStackedWidget>
#include <QRadioButton>

using namespace faceidtest;

namespace {

// Opens the real window over a tree of two devices and notes which page gets each reply. The
// parser hook, the plate factory and the settings are shared by the whole process, so TearDown has
// to reset what a test changed.
class FaceSearchWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pickertest::loadLanguage();
        // The hook stands in for the page's reply handling and only notes the page. It captures
        // this fixture, so it must be removed before the fixture goes away.
        KvFaceID::setReplyParser([this](KvFaceID *page, DeviceIteminfo *, const QJsonObject &) { heard << page; });
    }
    void TearDown() override
    {
        KvFaceID::setReplyParser(nullptr);
        // A factory set by a test may refer to that test's local variables, which are gone by now.
        kvFaceSearch::setPlateTabFactory(nullptr);
        if (KvAppSettings *settings = KvAppSettings::instance())
            settings->isTolva = false;
    }
    // The caller owns the window, so it is destroyed at the end of the test body, before TearDown
    // resets the hooks. Events are processed once so that the show takes effect before the first
    // check.
    std::unique_ptr<kvFaceSearch> open()
    {
        auto w = std::make_unique<kvFaceSearch>();
        w->resize(1280, 760);
        w->show();
        QApplication::processEvents();
        return w;
    }
    // Which pages hear one reply of the Gate device.
    QList<KvFaceID *> whoHears()
    {
        // Cleared first, so the list holds only the pages that heard this one reply. A page
        // connected twice appears twice, which lets the tests find double connections by comparing
        // whole lists.
        heard.clear();
        reply(tree.ops(tree.gate), "FaceID_getSnapedFaces_VMS");
        return heard;
    }
    // Counts over all tabs, because looking at one button alone would not show that the former one
    // is still marked as selected.
    int selectedButtons(kvFaceSearch *w) const
    {
        int n = 0;
        for (int t = 0; t < kvFaceSearch::kTabCount; ++t)
            n += w->tabButton(t)->property("selected").toBool() ? 1 : 0;
        return n;
    }

    pickertest::FaceServices faceServices;
    TwoDeviceTree tree;
    WaitCloser waits;
    QList<KvFaceID *> heard;
};

} // namespace

TEST_F(FaceSearchWindowTest, opening_builds_only_the_face_page_and_selects_its_button)
{
    auto w = open();
    EXPECT_EQ(w->stackedWidget()->currentIndex(), kvFaceSearch::kFaceTab);
    ASSERT_NE(w->facePage(), nullptr);
    EXPECT_TRUE(w->facePage()->isFaceSearch());
    // Starts at 1 because the face tab has index 0. The other pages stay null until their tab is
    // first clicked.
    for (int t = 1; t < kvFaceSearch::kTabCount; ++t)
        EXPECT_EQ(w->page(t), nullptr) << t;
    EXPECT_EQ(w->findChildren<KvFaceID *>().size(), 1);
    EXPECT_TRUE(w->tabButton(kvFaceSearch::kFaceTab)->property("selected").toBool());
    EXPECT_EQ(selectedButtons(w.get()), 1);
    EXPECT_EQ(w->tabButton(0)->objectName(), "tabbutton");
}

TEST_F(FaceSearchWindowTest, only_the_shown_face_page_hears_the_devices)
{
    auto w = open();
    ASSERT_TRUE(tree.check(101, true));
    ASSERT_TRUE(tree.check(102, true, false));
    KvFaceID *face = w->facePage();
    // The comparison is exact: one entry, and it is the face page.
    EXPECT_EQ(whoHears(), QList<KvFaceID *>{face});
    // The first click builds the human and vehicle page; before it humanVehiclePage() has nothing
    // to return.
    w->tabButton(kvFaceSearch::kHumanVehicleTab)->click();
    KvFaceID *hv = w->humanVehiclePage();
    ASSERT_NE(hv, nullptr);
    EXPECT_FALSE(hv->isFaceSearch());
    // The new page opened its tabs from the checked channels already.
    ASSERT_TRUE(tree.check(103, true, false));
    // Channel 103 was checked after the page was built, so this click has to cover a device tab
    // that is newer than the page.
    w->tabButton(kvFaceSearch::kHumanVehicleTab)->click();
    EXPECT_EQ(whoHears(), QList<KvFaceID *>{hv});
    // Clicking the current tab again repeats the calls; no reply twice.
    w->tabButton(kvFaceSearch::kHumanVehicleTab)->click();
    EXPECT_EQ(whoHears(), QList<KvFaceID *>{hv});
    // Going back has to move the connections too: the face page hears again and the other page,
    // which still exists, falls silent.
    w->tabButton(kvFaceSearch::kFaceTab)->click();
    EXPECT_EQ(whoHears(), QList<KvFaceID *>{face});
    // The plate tab leaves the connections as they were.
    w->tabButton(kvFaceSearch::kLicensePlateTab)->click();
    EXPECT_EQ(whoHears(), QList<KvFaceID *>{face});
    EXPECT_TRUE(w->tabButton(kvFaceSearch::kLicensePlateTab)->property("selected").toBool());
    EXPECT_EQ(selectedButtons(w.get()), 1);
    // Both pages are kept after all the switching; none was built a second time.
    EXPECT_EQ(w->findChildren<KvFaceID *>().size(), 2);
}

TEST_F(FaceSearchWindowTest, the_plate_tab_shows_the_installed_page_once)
{
    int made = 0;
    // The factory counts its calls, so building the page again on the second visit would show as
    // 2.
    kvFaceSearch::setPlateTabFactory([&made](QWidget *parent) {
        ++made;
        auto *page = new QWidget(parent);
        page->setObjectName("plates");
        return page;
    });
    auto w = open();
    w->tabButton(kvFaceSearch::kLicensePlateTab)->click();
    w->tabButton(kvFaceSearch::kFaceTab)->click();
    w->tabButton(kvFaceSearch::kLicensePlateTab)->click();
    EXPECT_EQ(made, 1);
    ASSERT_NE(w->page(kvFaceSearch::kLicensePlateTab), nullptr);
    EXPECT_EQ(w->page(kvFaceSearch::kLicensePlateTab)->objectName(), "plates");
    // An index outside the four tabs changes nothing.
    w->stackedWidgetChange(7);
    w->stackedWidgetChange(-1);
    // No tab was clicked for this page, so it would exist only if one of the two bad indexes had
    // been mapped to it.
    EXPECT_EQ(w->page(kvFaceSearch::kRepeatVisitorsTab), nullptr);
}

TEST_F(FaceSearchWindowTest, tolva_edition_offers_only_the_two_face_tabs)
{
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    // Set before the window is built; TearDown puts it back to false for the tests that follow.
    settings->isTolva = true;
    auto w = open();
    EXPECT_TRUE(w->tabButton(kvFaceSearch::kFaceTab)->isVisible());
    EXPECT_TRUE(w->tabButton(kvFaceSearch::kHumanVehicleTab)->isVisible());
    EXPECT_FALSE(w->tabButton(kvFaceSearch::kRepeatVisitorsTab)->isVisible());
    EXPECT_FALSE(w->tabButton(kvFaceSearch::kLicensePlateTab)->isVisible());
    // isVisible() is also false when a parent is hidden. The face page is the current one here, so
    // the result speaks for the button itself.
    EXPECT_FALSE(w->facePage()->form().m_pBtnAttributes->isVisible());
    // Brings the page to the front first, for the same reason: on a page in the background both
    // checks would pass whatever the edition.
    w->tabButton(kvFaceSearch::kHumanVehicleTab)->click();
    EXPECT_FALSE(w->humanVehiclePage()->form().m_pChkNoVehicle->isVisible());
    EXPECT_FALSE(w->humanVehiclePage()->form().radioIntrusion->isVisible());
}

// Checks nothing about the look; it saves a picture for a person to judge. The look object is
// declared before the window and therefore outlives it.
TEST_F(FaceSearchWindowTest, window_picture)
{
    aitest::EnglishThemeLook look;
    auto w = open();
    ASSERT_TRUE(tree.check(101, true));
    ASSERT_TRUE(tree.check(201, true));
    QApplication::processEvents();
    aitest::savePicture(w.get(), "ai_search_window");
}

// The device tiles of the face page container in a test window: filling from
// the device model, double-clicks, status changes, removal and the slide to
// and from a device's face search page.
#include "FaceIdPageAids.h"
#include "KvEquipmentModel.h"
#include "KvFaceIDEx.h"

#include <QApplication>
#include <QParallelAnimationGroup>
#include <QStackedWidget>
#include <QTest>

using namespace faceidtest;

namespace {

// Drives the tile window with real mouse events and with signals emitted from the equipment model,
// then reads back its tiles, current device and page stack. Each test starts with two online face
// devices, gate and yard, and a third online device for which face support is not switched on. The
// window reads the same device objects the tests change, so a test sets a device's fields first
// and then emits the signal that makes the window look again. Slides are run to their end by hand
// before the stack's current page is checked.
class FaceIdExTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pickertest::loadLanguage();
        for (DeviceIteminfo *d : {tree.gate, tree.yard}) {
            d->m_supportFaceOp = true;
            d->m_connectStatus = 1;
            model.addDeviceInfo(d, false);
        }
        other.m_id = 9;
        other.m_name = QStringLiteral("Lobby DVR");
        other.m_connectStatus = 1;
        model.addDeviceInfo(&other, false);
    }
    void TearDown() override
    {
        // The window is a local of each test body, so it is already gone when these flags are
        // reset.
        for (DeviceIteminfo *d : {tree.gate, tree.yard, &other})
            d->m_facePageOpen = false;
    }
    std::unique_ptr<KvFaceIDEx> makeWindow()
    {
        auto w = std::make_unique<KvFaceIDEx>(nullptr, &model);
        w->show();
        // Lets the pending show and layout events run before a test clicks on a tile.
        QApplication::processEvents();
        return w;
    }
    static QStringList names(KvFaceDevWidget *list)
    {
        QStringList out;
        for (KvFaceDevItem *t : list->tiles())
            out << t->devName();
        return out;
    }
    // Runs the slide to its end (no waiting on the clock).
    static void endSlide(KvFaceIDEx *w)
    {
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_TRUE(w->slide());
        // Jumping to the full duration finishes the animation group at once, so the test does not
        // depend on the speed of the machine.
        w->slide()->setCurrentTime(w->slide()->duration());
        QApplication::processEvents();
    }

    pickertest::FaceServices faceServices;
    TwoDeviceTree tree;
    WaitCloser waits;
    KvEquipmentModel model;
    DeviceIteminfo other{nullptr};
};

} // namespace

TEST_F(FaceIdExTest, tiles_list_the_face_devices_and_a_double_click_slides_to_their_page_once)
{
    auto w = makeWindow();
    EXPECT_EQ(names(w->devList()), (QStringList{"Gate NVR", "Yard NVR"}));
    EXPECT_EQ(w->title()->text(), LoadStringFromID(747));
    aitest::savePicture(w.get(), QStringLiteral("face_id_ex_tiles"));
    QTest::mouseDClick(w->devList()->tileOf(kGateId), Qt::LeftButton);
    ASSERT_TRUE(w->facePage());
    // Kept to tell by pointer whether a later double-click reuses this page or builds another.
    KvFaceID *first = w->facePage();
    EXPECT_EQ(w->currentDevice(), tree.gate);
    EXPECT_TRUE(tree.gate->m_facePageOpen);
    EXPECT_TRUE(model.hasDevOpenFaceIDOP() || !tree.gate->m_checked);
    endSlide(w.get());
    EXPECT_EQ(w->stack()->currentWidget(), first);
    // Back, then the same tile again: the same page slides in.
    emit first->goBackMainWidget();
    endSlide(w.get());
    EXPECT_EQ(w->stack()->currentWidget(), w->devPage());
    QTest::mouseDClick(w->devList()->tileOf(kGateId), Qt::LeftButton);
    EXPECT_EQ(w->facePage(), first);
    endSlide(w.get());
    EXPECT_EQ(w->stack()->currentWidget(), first);
    // Another device replaces the page.
    emit first->goBackMainWidget();
    endSlide(w.get());
    QTest::mouseDClick(w->devList()->tileOf(kYardId), Qt::LeftButton);
    EXPECT_EQ(w->currentDevice(), tree.yard);
    EXPECT_FALSE(tree.gate->m_facePageOpen);
    // The device page and one face page: the yard's page took the place of the gate's instead of
    // being added beside it.
    EXPECT_EQ(w->stack()->count(), 2);
}

TEST_F(FaceIdExTest, an_offline_tile_ignores_double_clicks_and_status_changes_follow_the_device)
{
    // Set before the window is built, so the tile starts out disabled.
    tree.yard->m_connectStatus = 0;
    auto w = makeWindow();
    KvFaceDevItem *yard = w->devList()->tileOf(kYardId);
    ASSERT_TRUE(yard);
    EXPECT_FALSE(yard->isEnabled());
    QTest::mouseDClick(yard, Qt::LeftButton);
    EXPECT_FALSE(w->facePage());
    tree.yard->m_connectStatus = 1;
    // Changing the field alone tells the window nothing; this signal makes it read the device
    // again. The tile is updated in place, which is why the pointer taken earlier still serves for
    // the next check.
    emit model.devConnectStatusChange(kYardId);
    EXPECT_TRUE(yard->isEnabled());
    // Online without face support: the tile goes; with it, a tile comes.
    tree.yard->m_supportFaceOp = false;
    emit model.devConnectStatusChange(kYardId);
    // Looked up by id again, since the tile behind the old pointer has been taken off the list.
    EXPECT_FALSE(w->devList()->tileOf(kYardId));
    other.m_supportFaceOp = true;
    // 9 is the id SetUp gave to Lobby DVR, whose tile comes after the gate's.
    emit model.devConnectStatusChange(9);
    EXPECT_EQ(names(w->devList()), (QStringList{"Gate NVR", "Lobby DVR"}));
    emit model.devConnectStatusChange(12345); // unknown: nothing
    EXPECT_EQ(w->devList()->tiles().size(), 2);
}

TEST_F(FaceIdExTest, removing_the_open_device_drops_its_tile_and_page)
{
    auto w = makeWindow();
    QTest::mouseDClick(w->devList()->tileOf(kGateId), Qt::LeftButton);
    // The slide is finished first, so the page is the one on show when its device is removed.
    endSlide(w.get());
    ASSERT_TRUE(w->facePage());
    emit model.delDevForVMSOpReq(kGateId);
    EXPECT_FALSE(w->devList()->tileOf(kGateId));
    EXPECT_FALSE(w->facePage());
    EXPECT_FALSE(w->currentDevice());
    // No slide is run here: the stack is back on the device page as soon as the signal returns.
    EXPECT_EQ(w->stack()->currentWidget(), w->devPage());
    // The window must stay usable after the removal: another device's tile still opens a page.
    QTest::mouseDClick(w->devList()->tileOf(kYardId), Qt::LeftButton);
    EXPECT_EQ(w->currentDevice(), tree.yard);
    EXPECT_TRUE(w->facePage());
}

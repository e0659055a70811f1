// The fisheye mode picker: which mode each button reports, how the owner's
// calls set it, and what is reported (or not) on the way.
#include "KvClientSvgPushBtn.h"
#include "KvFisheyeModeWidget.h"
#include "KvImageButtons.h"
#include "KvTestSupport.h"

#include <QSignalSpy>
#include <QStackedWidget>
#include <gtest/gtest.h>

namespace {

using Modes = QList<int>;

// The modes the picker reported (its enum type is not a Qt meta type, so a
// plain connection records them).
struct Reports {
    explicit Reports(KvFisheyeModeWidget *w)
    {
        QObject::connect(w, &KvFisheyeModeWidget::setFisheyeModeReq, &guard,
                         [this](FISHEYE_COMB_TYPE_E mode) { modes << int(mode); });
    }
    bool isEmpty() const { return modes.isEmpty(); }
    void clear() { modes.clear(); }
    QObject guard;
    Modes modes;
};

Modes reported(const Reports &r) { return r.modes; }

KvClientSvgPushBtn *button(KvFisheyeModeWidget &w, const char *name)
{
    return w.findChild<KvClientSvgPushBtn *>(QLatin1String(name));
}

QStringList checkedCombinations(KvFisheyeModeWidget &w)
{
    QStringList out;
    for (int m = 0; m < KvFisheyeModeWidget::kMounts; ++m)
        for (KvClientSvgPushBtn *b : w.combinations(m))
            if (b->isChecked())
                out << b->objectName();
    return out;
}

TEST(FisheyePicker, every_button_reports_its_mode_in_grid_order)
{
    KvFisheyeModeWidget w;
    const Modes ceiling{0, 1, 2, 5, 6, 4, 3, 7, 8, 9, 10, 11, 12};
    const Modes wall{25, 26, 27, 28, 29, 30, 31, 32};
    const Modes desktop{13, 14, 15, 18, 17, 16, 19, 20, 21, 22, 23, 24};
    const Modes tilt{33, 34, 35, 36, 37, 38, 39, 40};
    const Modes expected[KvFisheyeModeWidget::kMounts] = {ceiling, wall, desktop, tilt};
    for (int m = 0; m < KvFisheyeModeWidget::kMounts; ++m) {
        const QList<KvClientSvgPushBtn *> list = w.combinations(m);
        ASSERT_EQ(list.size(), expected[m].size()) << "mount " << m;
        for (int i = 0; i < list.size(); ++i) {
            Reports spy(&w);
            list.at(i)->click();
            EXPECT_EQ(reported(spy), Modes{expected[m].at(i)}) << list.at(i)->objectName().toStdString();
            EXPECT_EQ(checkedCombinations(w), QStringList{list.at(i)->objectName()});
            EXPECT_EQ(w.combinationButton(expected[m].at(i)), list.at(i));
        }
    }
}

TEST(FisheyePicker, a_second_click_switches_off_and_a_click_elsewhere_unchecks_the_first)
{
    KvFisheyeModeWidget w;
    Reports spy(&w);
    button(w, "m_pBtnCeil4")->click();
    button(w, "m_pBtnCeil4")->click();
    EXPECT_TRUE(checkedCombinations(w).isEmpty());
    button(w, "m_pBtnCeil7")->click();
    button(w, "m_pBtnDesktop6")->click();
    EXPECT_EQ(reported(spy), (Modes{5, 41, 3, 16}));
    EXPECT_EQ(checkedCombinations(w), QStringList{QStringLiteral("m_pBtnDesktop6")});
    // A mount only shows its page.
    spy.clear();
    w.m_mountBtnList.at(1)->click();
    EXPECT_EQ(w.pages()->currentWidget()->objectName(), QStringLiteral("m_pWallWidget"));
    EXPECT_TRUE(spy.isEmpty());
}

TEST(FisheyePicker, set_type_shows_the_mode_and_reports_it_once)
{
    KvFisheyeModeWidget w;
    EXPECT_EQ(w.pages()->currentWidget()->objectName(), QStringLiteral("m_pCeilWidget"));
    EXPECT_TRUE(checkedCombinations(w).isEmpty());
    Reports spy(&w);
    w.setfishType(kvFISHEYE_COMB_TYPE_E(29));
    EXPECT_EQ(reported(spy), Modes{29});
    EXPECT_TRUE(w.m_mountBtnList.at(1)->isChecked());
    EXPECT_EQ(w.pages()->currentWidget()->objectName(), QStringLiteral("m_pWallWidget"));
    EXPECT_EQ(checkedCombinations(w), QStringList{QStringLiteral("m_pBtnWall5")});
    // No button for the value: everything unchecked, mount and page stay, nothing reported.
    spy.clear();
    w.setfishType(kvFISHEYE_COMB_TYPE_E(41));
    EXPECT_TRUE(spy.isEmpty());
    EXPECT_TRUE(checkedCombinations(w).isEmpty());
    EXPECT_EQ(w.pages()->currentWidget()->objectName(), QStringLiteral("m_pWallWidget"));
}

TEST(FisheyePicker, resets_and_status_check_one_button_per_mount_and_report_nothing)
{
    KvFisheyeModeWidget w;
    button(w, "m_pBtnCeil5")->click(); // mode 6
    Reports spy(&w);
    w.resetFishBtn();
    EXPECT_TRUE(button(w, "m_pBtnCeil5")->isChecked());
    EXPECT_TRUE(button(w, "m_pBtnCeil1")->isChecked());
    EXPECT_TRUE(button(w, "m_pBtnWall1")->isChecked());
    EXPECT_EQ(w.pages()->currentWidget()->objectName(), QStringLiteral("m_pCeilWidget"));

    btnStatus_s status;
    status.mountIdx = 7;      // out of range: the ceiling
    status.combIdx[1] = 9;    // out of range: the first wall button
    status.combIdx[2] = 3;
    w.setfisheyebtnStatus(status);
    EXPECT_TRUE(w.m_mountBtnList.at(0)->isChecked());
    EXPECT_TRUE(button(w, "m_pBtnWall1")->isChecked());
    EXPECT_TRUE(button(w, "m_pBtnDesktop4")->isChecked());
    status.mountIdx = 3;
    w.setfisheyebtnStatus(status);
    EXPECT_EQ(w.pages()->currentWidget()->objectName(), QStringLiteral("m_pTileWidget"));
    EXPECT_EQ(w.buttonStatus().mountIdx, 3);

    w.restoreFishMode();
    EXPECT_EQ(w.pages()->currentWidget()->objectName(), QStringLiteral("m_pCeilWidget"));
    EXPECT_TRUE(spy.isEmpty());
}

TEST(FisheyePicker, hiding_reports_each_time_and_showing_does_not)
{
    KvFisheyeModeWidget w;
    QSignalSpy hidden(&w, &KvFisheyeModeWidget::hideFisheye);
    w.show();
    EXPECT_EQ(hidden.count(), 0);
    w.hide();
    w.show();
    w.hide();
    EXPECT_EQ(hidden.count(), 2);
    w.show();
    w.m_mountBtnList.at(2)->click();
    w.grab().save(kvtest::pictureDir() + QStringLiteral("/fisheye_picker.png"));
}

} // namespace

#include "CXmlLanguage.h"
#include "KvWriteFolder.h"
#include "Model_MsgHelper.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <cerrno>
#include <thread>

namespace {

// The player says from a renderer's thread that a window's fisheye
// attributes could not be stored (which it used to drop without a word):
// the client's listener, as start-up installs it, tells the operator on the
// GUI thread, naming the folder's full disk when that is why.
TEST(FisheyeStoreNotice, a_store_the_player_could_not_make_is_told_on_the_gui_thread)
{
    if (LoadStringFromID(kvwritefolder::kFisheyeNotSaved).isEmpty())
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
    ASSERT_FALSE(LoadStringFromID(kvwritefolder::kFisheyeNotSaved).isEmpty());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("fisheye_param.txt"));
    if (Msg()->popup())
        Msg()->popup()->textLabel()->clear();
    std::thread renderer([&] { kvwritefolder::tellFisheyeNotStored(QFile::encodeName(file).constData(), EROFS, nullptr); });
    renderer.join();
    ASSERT_TRUE(kvtest::waitUntil([] { return Msg()->popup() && !Msg()->popup()->textLabel()->text().isEmpty(); }, 5000));
    EXPECT_EQ(Msg()->popup()->textLabel()->text(),
              kvwritefolder::notSavedText(kvwritefolder::kFisheyeNotSaved, dir.path()));
    EXPECT_TRUE(Msg()->popup()->textLabel()->text().startsWith(LoadStringFromID(kvwritefolder::kFisheyeNotSaved)));
}

} // namespace

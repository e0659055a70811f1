// The face detection page() driven as the AI setup window drives it: Range and
// Get replies from the simulator's files, the form the operator sees, and the
// Set body that goes back to the recorder.
#include "AiSetupDriver.h"
#include "KvAlarmConfigBtn.h"
#include "KvShownMessage.h"
#include "Model_MsgHelper.h"
#include "kvSetupFDWidget.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <gtest/gtest.h>

using aisetuptest::compact;
using aisetuptest::fixture;

namespace {

class SetupFDPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        aisetuptest::loadTexts();
        Model_MsgHelper::setInstance(&messages);
        pagePtr = std::make_unique<kvSetupFDWidget>();
        page().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page()));
    }
    void TearDown() override { Model_MsgHelper::setInstance(nullptr); }

    void load(const QJsonObject &get = fixture("fd_get.json"))
    {
        aisetuptest::load(page(), &kvSetupFDWidget::analysisFDRange, &kvSetupFDWidget::analysisFDData,
                          &kvSetupFDWidget::updateFDInterface, fixture("fd_range.json"), get);
    }
    template <class W = QWidget>
    W *child(const char *name)
    {
        W *w = page().findChild<W *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The operator picks an item with the arrow keys (activated follows).
    void choose(const char *box, const QString &text)
    {
        QComboBox *c = child<QComboBox>(box);
        const int target = c->findText(text);
        ASSERT_GE(target, 0) << box << " lacks " << text.toStdString();
        while (c->currentIndex() != target)
            QTest::keyClick(c, c->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    }
    void chooseIndex(const char *box, int index)
    {
        QComboBox *c = child<QComboBox>(box);
        while (c->currentIndex() != index)
            QTest::keyClick(c, c->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
    }
    QJsonObject channelSent(const QString &channel)
    {
        return page().getJsonObject()["data"].toObject()["channel_info"].toObject()[channel].toObject();
    }
    bool shown(const char *name) { return child(name)->isVisible(); }
    QString shownMessage() { return kvtest::takeShownMessage(messages); }

    Model_MsgHelper messages;
    // Built after the language table, as the window's pages are.
    std::unique_ptr<kvSetupFDWidget> pagePtr;
    kvSetupFDWidget &page() { return *pagePtr; }
};

TEST_F(SetupFDPageTest, a_load_offers_channels_in_number_order_and_shows_the_first_by_key)
{
    QSignalSpy changed(&page(), &kvSetupFDWidget::channelChange);
    load();
    QComboBox *channels = child<QComboBox>("m_CombFDchannel");
    QStringList names;
    for (int i = 0; i < channels->count(); ++i)
        names << channels->itemText(i);
    EXPECT_EQ(names, (QStringList{"CH1", "CH2", "CH10"})) << "CH3 carries a reason";
    EXPECT_EQ(channels->currentText(), "CH1");
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), "CH1");

    // 25 against the range (1~10) shows 10.
    EXPECT_EQ(child<QSpinBox>("m_SpinbFDsnapFrequency")->value(), 10);
    EXPECT_EQ(child<QLabel>("m_LabFDsnapFrequencyRange")->text(), "(1~10)");
    EXPECT_EQ(child<QComboBox>("m_CombFDsnapNum")->currentText(), aisetuptest::T(1482));
    EXPECT_EQ(child<QComboBox>("m_CombFDapplyMode")->currentText(), aisetuptest::T(966));
    EXPECT_EQ(child<QLabel>("m_LabFDsnapMode")->text(), aisetuptest::T(1462));

    const std::pair<const char *, bool> rows[] = {
        {"m_CombFDsnapNum", true},        {"m_SpinbFDsnapFrequency", true}, {"m_SpinbFDrollRange", true},
        {"m_BtnFDfrontalDefault", true},  {"m_CombFDdetectionRange", true}, {"m_CombFDruleType", false},
        {"m_LabFDResHint", false},        {"m_BtnFDenhance", true},
    };
    for (const auto &r : rows)
        EXPECT_EQ(shown(r.first), r.second) << r.first;
    page().grab();
    aisetuptest::savePicture(page(), "ai_setup_fd_page");
}

TEST_F(SetupFDPageTest, save_without_edits_sends_every_channel_with_a_bad_area_as_zeros)
{
    load();
    QSignalSpy saved(&page(), &kvSetupFDWidget::savaFDRrq);
    QTest::mouseClick(child("m_BtnFDsave"), Qt::LeftButton);
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(compact(page().getJsonObject()), compact(fixture("fd_set_after_load.json")));
}

TEST_F(SetupFDPageTest, a_minimum_pixel_size_not_below_the_maximum_is_refused)
{
    struct Case {
        int min, max;
        bool sent;
    };
    const Case cases[] = {{50, 50, false}, {51, 50, false}, {49, 50, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(QString("%1/%2").arg(c.min).arg(c.max).toStdString());
        load();
        shownMessage();
        QSignalSpy saved(&page(), &kvSetupFDWidget::savaFDRrq);
        child<QSpinBox>("m_SpinbFDminPixel")->setValue(c.min);
        child<QSpinBox>("m_SpinbFDmaxPixel")->setValue(c.max);
        QTest::mouseClick(child("m_BtnFDsave"), Qt::LeftButton);
        EXPECT_EQ(saved.count(), c.sent ? 1 : 0);
        EXPECT_EQ(shownMessage(), c.sent ? QString() : aisetuptest::T(1701));
        const QJsonObject ch1 = channelSent("CH1");
        EXPECT_EQ(ch1["min_pixel"].toInt(), c.sent ? c.min : 40);
        EXPECT_EQ(ch1["max_pixel"].toInt(), c.sent ? c.max : 500);
    }
}

TEST_F(SetupFDPageTest, mode_rows_follow_the_choice_and_hidden_rows_are_still_sent)
{
    struct Case {
        const char *box;
        int index;
        std::vector<std::pair<const char *, bool>> rows;
        const char *key;
        const char *sent;
    };
    const std::vector<Case> cases = {
        {"m_CombFDsnapMode", 0, {{"m_CombFDsnapNum", false}, {"m_SpinbFDsnapFrequency", false}}, "snap_mode", "RealTimeMode"},
        {"m_CombFDsnapMode", 2, {{"m_CombFDsnapNum", true}, {"m_SpinbFDsnapFrequency", true}}, "snap_mode", "IntervalMode"},
        {"m_CombFDapplyMode", 0, {{"m_SpinbFDyawRange", false}, {"m_BtnFDmultiDefault", false}}, "apply_mode", "FrontalView"},
        // Its text reads like FrontalView's in this language table: the item keeps its own device value.
        {"m_CombFDapplyMode", 1, {{"m_SpinbFDyawRange", false}}, "apply_mode", "MultiiView"},
        {"m_CombFDsnapNum", 1, {}, "snap_num", "2"},
        {"m_CombFDdetectionMode", 0, {}, "detection_mode", "StaticMode"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.sent);
        load();
        chooseIndex(c.box, c.index);
        for (const auto &r : c.rows)
            EXPECT_EQ(shown(r.first), r.second) << r.first;
        QTest::mouseClick(child("m_BtnFDsave"), Qt::LeftButton);
        const QJsonObject ch1 = channelSent("CH1");
        EXPECT_EQ(ch1[c.key].toString(), c.sent);
        EXPECT_EQ(ch1["snap_frequency"].toInt(), 10) << "a hidden row is still stored";
    }
}

TEST_F(SetupFDPageTest, the_rule_kind_picks_the_detection_range_or_the_rule_type_row)
{
    load();
    choose("m_CombFDruleKind", aisetuptest::T(1488));
    EXPECT_TRUE(shown("m_CombFDruleType"));
    EXPECT_FALSE(shown("m_CombFDdetectionRange"));
    EXPECT_EQ(child<QComboBox>("m_CombFDruleType")->itemText(1), "B->A") << "directions are listed unchanged";
    choose("m_CombFDruleType", "B->A");
    QTest::mouseClick(child("m_BtnFDsave"), Qt::LeftButton);
    const QJsonObject rule = channelSent("CH1")["rule_info"].toObject()["rule_number1"].toObject();
    EXPECT_EQ(rule["rule_kind"].toString(), "Line");
    EXPECT_EQ(rule["rule_type"].toString(), "B->A");
    EXPECT_EQ(rule["detection_range"].toString(), "Customize");
}

TEST_F(SetupFDPageTest, values_the_form_was_not_filled_with_keep_the_channel_s_own)
{
    load();
    ASSERT_FALSE(child<KvAlarmConfigBtn>("m_BtnFDenhance")->getBtnStatus()) << "CH1 has face_enhance off";
    chooseIndex("m_CombFDchannel", 1); // CH2: its Range lacks face_enhance, its Get has it on
    EXPECT_EQ(page().currentChannel(), "CH2");
    EXPECT_EQ(child<QComboBox>("m_CombFDapplyMode")->currentText(), "Panorama") << "unknown items are shown as sent";
    QTest::mouseClick(child("m_BtnFDsave"), Qt::LeftButton);
    const QJsonObject ch2 = channelSent("CH2");
    EXPECT_TRUE(ch2["face_enhance"].toBool());
    EXPECT_EQ(ch2["apply_mode"].toString(), "Panorama");
    EXPECT_FALSE(ch2.contains("snap_frequency"));
}

TEST_F(SetupFDPageTest, presets_are_limited_by_the_spin_box_ranges)
{
    load();
    QTest::mouseClick(child("m_BtnFDfrontalDefault"), Qt::LeftButton);
    EXPECT_EQ(child<QSpinBox>("m_SpinbFDpictureQuality")->value(), 100);
    EXPECT_EQ(child<QSpinBox>("m_SpinbFDpitchRange")->value(), 30);
    EXPECT_EQ(child<QSpinBox>("m_SpinbFDrollRange")->value(), 30);
    EXPECT_EQ(child<QSpinBox>("m_SpinbFDyawRange")->value(), 40) << "45 is above the range's 40";
    QTest::mouseClick(child("m_BtnFDmultiDefault"), Qt::LeftButton);
    EXPECT_EQ(child<QSpinBox>("m_SpinbFDrollRange")->value(), 180);
}

TEST_F(SetupFDPageTest, a_failed_or_empty_load_leaves_the_hint_and_the_refresh_button)
{
    struct Case {
        const char *name;
        bool failed;
        int hint;
    };
    const Case cases[] = {{"load failed", true, 373}, {"no channel offered", false, 1039}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        load();
        if (c.failed) {
            page().refreshTimeOut();
        } else {
            page().clearData();
            page().updateFDInterface(QString());
            page().grab();
        }
        EXPECT_EQ(child<QLabel>("m_LabFDResHint")->text(), aisetuptest::T(c.hint));
        QStringList visible;
        for (QWidget *w : page().findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (w->isVisible())
                visible << w->objectName();
        visible.sort();
        EXPECT_EQ(visible, (QStringList{"m_BtnFDrefresh", "m_LabFDResHint"}));
        QSignalSpy refresh(&page(), &kvSetupFDWidget::refreshFDReq);
        QTest::mouseClick(child("m_BtnFDrefresh"), Qt::LeftButton);
        EXPECT_EQ(refresh.count(), 1);
    }
    aisetuptest::savePicture(page(), "ai_setup_fd_hint");
}

TEST_F(SetupFDPageTest, the_enable_switch_greys_the_settings_but_not_the_channel_box)
{
    load();
    QTest::mouseClick(child("m_BtnFDenable"), Qt::LeftButton);
    // The switch slides before it reports its new state.
    EXPECT_TRUE(kvtest::waitUntil([&] { return !child("m_CombFDsnapMode")->isEnabled(); }, 5000));
    EXPECT_FALSE(child("m_SpinbFDminPixel")->isEnabled());
    EXPECT_TRUE(child("m_CombFDchannel")->isEnabled());
    QTest::mouseClick(child("m_BtnFDsave"), Qt::LeftButton);
    EXPECT_FALSE(channelSent("CH1")["switch"].toBool());
}

} // namespace

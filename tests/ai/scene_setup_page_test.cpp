// The cross-counting setup page: the scenario format read and written, the
// page's checks before Apply, its advertising controls, the row dialogs,
// and the whole round trip through the simulator's scenario store.
#include "AiSceneAids.h"
#include "KvTestSupport.h"

#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvXPComboBox.h"
#include "kvSceneAlarmWidget.h"
#include "kvSceneConfigFormat.h"
#include "kvSceneImageWidget.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace scenetest;
namespace cfg = kvsceneconfig;

namespace {

QJsonObject rangeReply()
{
    const QJsonObject chItems{{"items", QJsonObject{{"channel_switch", QJsonObject{{"type", "bool"}}},
                                                   {"channel_capacity", QJsonObject{{"min", 1}, {"max", 65535}}}}}};
    const QJsonObject grItems{{"items", QJsonObject{{"alarm_type", QJsonObject{{"items", QJsonArray{"Person", "Vehicle"}}}},
                                                   {"group_capacity", QJsonObject{{"min", 1}}}}}};
    return QJsonObject{{"data", QJsonObject{{"channel_info", QJsonObject{{"items", QJsonObject{{"CH1", chItems}, {"CH2", chItems}}}}},
                                            {"group_info", QJsonObject{{"items", QJsonObject{{"Group1", grItems}, {"Group2", grItems}}}}}}}};
}

QJsonObject channel(bool on, int group, int capacity = 10)
{
    return QJsonObject{{"channel_switch", on},       {"chn_set_enable", true}, {"channel_group", group},
                       {"channel_capacity", capacity}, {"chn_buzzer", "20"},  {"chn_latch_time", "40"},
                       {"chn_alarm_out", QJsonArray{"Local->1"}}};
}

QJsonObject group(const QString &start, const QString &end, const QString &type = "Person")
{
    return QJsonObject{{"group_switch", true}, {"group_capacity", 50}, {"start_time", start}, {"end_time", end},
                       {"alarm_type", type},   {"grp_buzzer", "0"},    {"grp_latch_time", "10"},
                       {"grp_alarm_out", QJsonArray{}}};
}

QJsonObject configData()
{
    return QJsonObject{{"adSwitch", true},
                       {"ad_displayMode", false},
                       {"ad_seqTime", 5},
                       {"channel_info", QJsonObject{{"CH1", channel(false, 0)}, {"CH2", channel(true, -1)}}},
                       {"group_info", QJsonObject{{"Group1", group("08:00:00", "18:00:00")},
                                                  {"Group2", group("00:00:00", "23:59:59", "Vehicle")}}}};
}

} // namespace

// ---- the format, without a page -------------------------------------------

TEST(SceneConfigFormat, range_replies)
{
    cfg::SectionMap range;
    ASSERT_TRUE(cfg::readRange(rangeReply(), &range));
    EXPECT_EQ(range.value(cfg::kChannel).keys(), (QStringList{"CH1", "CH2"}));
    EXPECT_EQ(range.value(cfg::kGroup).value("Group2").value("alarm_type").toJsonObject().value("items").toArray().size(), 2);
    // An empty reply keeps what was read; a reply with empty data empties both.
    EXPECT_FALSE(cfg::readRange(QJsonObject{}, &range));
    EXPECT_EQ(range.value(cfg::kChannel).size(), 2);
    ASSERT_TRUE(cfg::readRange(QJsonObject{{"data", QJsonObject{}}}, &range));
    EXPECT_TRUE(range.value(cfg::kChannel).isEmpty());
    EXPECT_TRUE(range.value(cfg::kGroup).isEmpty());
}

TEST(SceneConfigFormat, value_replies_convert_listed_members_by_type_and_drop_others)
{
    cfg::Values v;
    v.ad.seqTime = 99;
    EXPECT_FALSE(cfg::readValues(QJsonObject{}, &v));
    EXPECT_EQ(v.ad.seqTime, 99);

    QJsonObject ch{{"channel_switch", true}, {"unlisted", 4}, {"chn_buzzer", 20}, {"channel_capacity", "7"}};
    const QJsonObject reply{{"data", QJsonObject{{"adSwitch", true},
                                                 {"channel_info", QJsonObject{{"CH1", ch}}},
                                                 {"group_info", QJsonObject{{"Group3", QJsonObject{{"alarm_type", "Vehicle"}}},
                                                                            {"Group", QJsonObject{{"alarm_type", "Person"}}}}}}}};
    ASSERT_TRUE(cfg::readValues(reply, &v));
    EXPECT_TRUE(v.ad.adSwitch);
    EXPECT_FALSE(v.ad.displayMode);
    EXPECT_EQ(v.ad.seqTime, 0); // missing
    const QMap<QString, QVariant> f = v.items.value(cfg::kChannel).value("CH1");
    EXPECT_EQ(f.keys(), (QStringList{"channel_capacity", "channel_switch", "chn_buzzer"}));
    EXPECT_EQ(f.value("chn_buzzer").toString(), QString()); // a number where text belongs
    EXPECT_EQ(f.value("channel_capacity").toInt(), 0);
    EXPECT_EQ(v.groupTypes, (cfg::GroupTypes{{2, "Vehicle"}, {-1, "Person"}}));

    // The buzzer number is written back as empty text; the unlisted member not at all.
    const cfg::SetBody set = cfg::buildSetBody({false, false, 3}, v.items.value(cfg::kChannel), {});
    ASSERT_EQ(set.refusedText, 0);
    const QJsonObject out = set.body.value("data").toObject().value("channel_info").toObject().value("CH1").toObject();
    EXPECT_EQ(out, (QJsonObject{{"channel_switch", true}, {"chn_buzzer", ""}, {"channel_capacity", 0}}));
    EXPECT_FALSE(set.body.contains("version"));
}

TEST(SceneConfigFormat, set_body_checks)
{
    auto groups = [](const QStringList &windows) {
        kvSceneMap m;
        for (int i = 0; i + 1 < windows.size(); i += 2)
            m.insert(QStringLiteral("Group%1").arg(i / 2 + 1),
                     {{"start_time", windows[i]}, {"end_time", windows[i + 1]}, {"alarm_type", "Person"}});
        return m;
    };
    struct Case {
        int seq;
        QStringList windows;
        int refused;
    };
    const Case cases[] = {
        {3, {}, 0},
        {65535, {}, 0},
        {2, {}, cfg::kTextBadSeqTime},
        {65536, {}, cfg::kTextBadSeqTime},
        {0, {}, cfg::kTextBadSeqTime},
        {5, {"08:00:00", "08:00:00"}, 0},
        {5, {"08:00:00", "07:59:59"}, cfg::kTextBadGroupWindow},
        {5, {"08:00:00", "nonsense"}, cfg::kTextBadGroupWindow}, // unparsable end after a valid start
        {5, {"nonsense", "07:00:00"}, 0},                        // unparsable start never stops
        {5, {"00:00:00", "23:59:59", "09:00:00", "08:00:00"}, cfg::kTextBadGroupWindow}, // second group bad
    };
    for (const Case &c : cases) {
        const cfg::SetBody set = cfg::buildSetBody({true, false, c.seq}, {}, groups(c.windows));
        EXPECT_EQ(set.refusedText, c.refused) << c.seq << c.windows.join(',').toStdString();
        if (c.refused) {
            EXPECT_TRUE(set.body.isEmpty());
            EXPECT_TRUE(set.groupTypes.isEmpty());
        } else {
            EXPECT_EQ(set.body.value("data").toObject().value("ad_seqTime").toInt(), c.seq);
            EXPECT_EQ(set.groupTypes.size(), c.windows.size() / 2);
        }
    }
}

// ---- the page, without a device peer -------------------------------------

class SetupPage : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        qRegisterMetaType<cfg::GroupTypes>();
        page = std::make_unique<kvSceneSetup>();
        page->resize(900, 700);
    }
    void TearDown() override
    {
        kvwidgets::setDialogRunner(nullptr);
        page.reset();
        SceneTest::TearDown();
    }
    void load(const QJsonObject &data)
    {
        page->analysisRange(rangeReply());
        page->analysisValue(QJsonObject{{"data", data}});
        page->updateInterface();
    }
    std::unique_ptr<kvSceneSetup> page;
};

TEST_F(SetupPage, fresh_page_is_empty_and_disabled_until_shown)
{
    EXPECT_EQ(page->channelModel()->rowCount(), 0);
    EXPECT_FALSE(page->applyButton()->isEnabled());
    EXPECT_FALSE(page->refreshButton()->isEnabled());
    EXPECT_FALSE(page->imageButton()->isEnabled());
    page->updateInterface();
    EXPECT_TRUE(page->applyButton()->isEnabled());
    QSignalSpy types(page.get(), &kvSceneSetup::setgroupType);
    page->applyButton()->click(); // no device: nothing
    EXPECT_EQ(types.count(), 0);
    EXPECT_TRUE(messages.empty());
}

TEST_F(SetupPage, a_reply_fills_tables_and_controls_without_control_signals)
{
    page->setCurDevice(addDevice(1, "nvr"));
    QSignalSpy config(page.get(), &kvSceneSetup::imageConfigChange);
    QJsonObject data = configData();
    data.insert("ad_displayMode", true);
    load(data);
    ASSERT_EQ(config.count(), 1); // only the reply's own emission
    EXPECT_EQ(config.at(0), (QList<QVariant>{true, true, 5}));
    EXPECT_EQ(page->channelModel()->rowCount(), 2);
    EXPECT_EQ(page->groupModel()->rowCount(), 2);
    EXPECT_EQ(page->groupTable()->verticalHeader()->defaultSectionSize(), 40);
    EXPECT_TRUE(page->advertiseModeBox()->isChecked());
    EXPECT_FALSE(page->keepAspectBox()->isChecked());
    EXPECT_EQ(page->seqTimeBox()->value(), 5);
    page->keepAspectBox()->setChecked(true);
    ASSERT_EQ(config.count(), 2);
    EXPECT_EQ(config.at(1), (QList<QVariant>{true, false, 5}));
    page->show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(page->grab().save(kvtest::pictureDir() + "/scene_setup_page.png"));
}

// A dwell time the spin box cannot show is shown clamped, but the page keeps
// the device's value: Apply refuses it until the operator changes a control.
TEST_F(SetupPage, dwell_time_outside_the_box_range_is_refused_until_changed)
{
    page->setCurDevice(addDevice(1, "nvr"));
    for (int seq : {0, 70000}) {
        QJsonObject data = configData();
        data.insert("ad_seqTime", seq);
        load(data);
        EXPECT_EQ(page->seqTimeBox()->value(), seq == 0 ? 3 : 65535);
        EXPECT_EQ(page->advertising().seqTime, seq);
        messages.clear();
        QSignalSpy types(page.get(), &kvSceneSetup::setgroupType);
        page->saveCCSetup();
        EXPECT_EQ(messageTexts(), QStringList{aitest::T(2579)}) << seq;
        EXPECT_EQ(types.count(), 0) << seq;
        // A change of the box makes its value the page's.
        page->seqTimeBox()->setValue(10);
        messages.clear();
        page->saveCCSetup();
        EXPECT_TRUE(messages.empty()) << seq;
        EXPECT_EQ(types.count(), 1) << seq;
    }
}

// After a refusal nothing is sent, no signal is given and the kept values
// stay as they were.
TEST_F(SetupPage, a_bad_group_window_stops_apply_entirely)
{
    page->setCurDevice(addDevice(1, "nvr"));
    load(configData());
    const cfg::SectionMap before = page->valueMap();
    page->groupModel()->changeTimeedit("07:00:00", 0, 5); // Group1 now ends before it starts
    page->channelModel()->changeqspin(0, 77);
    QSignalSpy types(page.get(), &kvSceneSetup::setgroupType);
    page->saveCCSetup();
    ASSERT_EQ(messageTexts(), QStringList{aitest::T(473)});
    EXPECT_EQ(types.count(), 0);
    EXPECT_EQ(page->valueMap(), before);
    // The operator's edits stay in the tables.
    EXPECT_EQ(page->channelModel()->valueMap.value("CH1").value("channel_capacity").toInt(), 77);
}

TEST_F(SetupPage, clearing_with_advertising_on_tells_the_group_view_while_the_device_is_set)
{
    page->setCurDevice(addDevice(1, "nvr"));
    load(configData());
    QSignalSpy config(page.get(), &kvSceneSetup::imageConfigChange);
    page->clearData();
    ASSERT_GE(config.count(), 1);
    EXPECT_FALSE(config.last().at(0).toBool());
    EXPECT_EQ(page->channelModel()->rowCount(), 0);
    EXPECT_FALSE(page->applyButton()->isEnabled());
    // The kept maps show again when the tab is shown.
    page->setCurDevice(nullptr);
    page->updateInterface();
    EXPECT_EQ(page->groupModel()->rowCount(), 2);
}

TEST_F(SetupPage, member_pop_up_offers_free_and_own_channels_only)
{
    page->setCurDevice(addDevice(1, "nvr"));
    QJsonObject data = configData();
    data.insert("channel_info", QJsonObject{{"CH1", channel(false, -1)},
                                            {"CH2", channel(false, 0)},
                                            {"CH3", channel(true, -1)},
                                            {"CH4", channel(false, 1)},
                                            {"IP_CH5", channel(false, -1)}});
    load(data);
    page->setPopupWidgetData(0, QPoint(10, 10));
    kvScenePopupWidget *popup = page->memberPopup();
    ASSERT_NE(popup, nullptr);
    const QString ch = aitest::T(1051);
    const QStringList shown = popup->shownItems();
    EXPECT_EQ(QSet<QString>(shown.begin(), shown.end()), (QSet<QString>{ch + "1", ch + "2", "IP " + ch + "5"}));
    for (QCheckBox *box : popup->boxes())
        EXPECT_EQ(box->isChecked(), box->text() == ch + "2") << box->text().toStdString();
    // Unchecking a member frees it for the next group's pop-up at once.
    for (QCheckBox *box : popup->boxes())
        if (box->text() == ch + "2")
            box->setChecked(false);
    page->setPopupWidgetData(1, QPoint(10, 10));
    QPointer<kvScenePopupWidget> second = page->memberPopup();
    EXPECT_TRUE(second->shownItems().contains(ch + "2"));
    // The pop-up goes with the page.
    page.reset();
    EXPECT_TRUE(second.isNull());
}

TEST_F(SetupPage, alarm_dialog_writes_back_however_it_closes)
{
    page->setCurDevice(addDevice(1, "nvr"));
    load(configData());
    QStringList titles;
    bool edit = false;
    kvwidgets::setDialogRunner([&](Dialog_Base *d) {
        auto *w = qobject_cast<kvSceneAlarmWidget *>(d->contentWidget());
        titles << d->getDialogTitle()->title();
        if (edit) {
            w->buzzerBox()->setCurrentIndex(0); // off
            w->latchBox()->setCurrentIndex(3);  // 60
        }
        return -1;
    });
    const QModelIndex idx = page->channelModel()->index(0, 4);
    page->channelCCAlarmSlot(0); // untouched
    EXPECT_EQ(page->channelModel()->valueMap.value("CH1").value("chn_buzzer").toString(), "20");
    EXPECT_EQ(page->channelModel()->valueMap.value("CH1").value("chn_latch_time").toString(), "40");
    edit = true;
    page->channelCCAlarmSlot(0);
    EXPECT_EQ(idx.data(kvscene::ValueRole).toString(), "0");
    EXPECT_EQ(page->channelModel()->valueMap.value("CH1").value("chn_latch_time").toString(), "60");
    page->groupAlarmSetupSlot(1);
    EXPECT_EQ(page->groupModel()->valueMap.value("Group2").value("grp_latch_time").toString(), "60");
    page->groupAlarmSetupSlot(5); // no such row: nothing opens
    EXPECT_EQ(titles, (QStringList{aitest::T(1051) + "1", aitest::T(1051) + "1", aitest::T(940) + "2"}));
}

// The output button has no text: the theme gives it a picture, so the row
// does not end in a blank box.
TEST_F(SetupPage, the_alarm_output_button_shows_the_theme_picture)
{
    aitest::EnglishThemeLook look;
    page->setCurDevice(addDevice(1, "nvr"));
    load(configData());
    QImage button;
    kvwidgets::setDialogRunner([&](Dialog_Base *d) {
        auto *w = qobject_cast<kvSceneAlarmWidget *>(d->contentWidget());
        if (!w)
            return -1;
        d->show();
        if (!QTest::qWaitForWindowExposed(d, kvtest::deadlineMs(5000)))
            return -1;
        button = w->outputButton()->grab().toImage();
        aitest::savePicture(d, QStringLiteral("scene_alarm_dialog"));
        return -1;
    });
    page->channelCCAlarmSlot(0);
    ASSERT_FALSE(button.isNull());
    // The picture's light symbol on the button's plate.
    int light = 0;
    for (int y = 0; y < button.height(); ++y)
        for (int x = 0; x < button.width(); ++x)
            if (qGray(button.pixel(x, y)) > 180)
                ++light;
    EXPECT_GT(light, 20);
}

TEST(SceneAlarmWidget, combo_values)
{
    aitest::loadNumberedTexts();
    struct Case {
        QString buzzer, latch, buzzerBack, latchBack;
    };
    const Case cases[] = {{"0", "10", "0", "10"}, {"20", "60", "20", "60"}, {"30", "30", "0", "10"}, {"", "", "", ""}};
    for (const Case &c : cases) {
        kvSceneAlarmWidget w;
        w.setBuzzer(c.buzzer);
        w.setLatchTime(c.latch);
        EXPECT_EQ(w.getBuzzer(), c.buzzerBack) << c.buzzer.toStdString();
        EXPECT_EQ(w.getLatchTime(), c.latchBack) << c.latch.toStdString();
    }
}

TEST(SceneAlarmWidget, output_pop_up_edits_the_chosen_list_and_goes_with_the_widget)
{
    aitest::loadNumberedTexts();
    auto w = std::make_unique<kvSceneAlarmWidget>();
    w->setAlarmOut(QString(), {"A", "B", "C"}, {"B"});
    w->on_m_BtnAlarmOut_clicked();
    QPointer<kvScenePopupWidget> popup = w->outputPopup();
    ASSERT_TRUE(popup);
    emit popup->sendCboxReq(QString(), "C", Qt::Checked);
    emit popup->sendCboxReq(QString(), "C", Qt::Checked);
    emit popup->sendCboxReq(QString(), "A", Qt::PartiallyChecked);
    EXPECT_EQ(w->getAlarmOut(), (QStringList{"B", "C"}));
    emit popup->sendCboxReq(QString(), "B", Qt::Unchecked);
    EXPECT_EQ(w->getAlarmOut(), QStringList{"C"});
    w.reset();
    EXPECT_TRUE(popup.isNull());
}

// The operator ticks the outputs in the pop-up under the button: each box
// that changes edits the chosen list at once, in the order of the ticks.
TEST(SceneAlarmWidget, ticking_the_output_boxes_edits_the_chosen_list)
{
    aitest::loadNumberedTexts();
    const struct {
        QStringList all, chosen;
        QStringList tick, untick;
        QStringList after;
    } rows[] = {
        {{"A", "B", "C"}, {"B"}, {"C", "A"}, {}, {"B", "C", "A"}},
        {{"A", "B", "C"}, {"A", "B"}, {}, {"A"}, {"B"}},
        {{}, {"B"}, {}, {}, {"B"}}, // no outputs: no boxes, the choice stays
    };
    // The platform may shift a window placed before it is shown by its own
    // frame margins: a probe pop-up measures that shift.
    QPoint shift;
    {
        kvScenePopupWidget probe;
        probe.move(200, 200);
        probe.show();
        shift = probe.geometry().topLeft() - QPoint(200, 200);
    }
    for (const auto &row : rows) {
        kvSceneAlarmWidget w;
        w.setAlarmOut(QString(), row.all, row.chosen);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, kvtest::deadlineMs(5000)));
        w.outputButton()->click();
        kvScenePopupWidget *popup = w.outputPopup();
        ASSERT_TRUE(popup);
        EXPECT_TRUE(popup->isVisible());
        EXPECT_EQ(popup->geometry().topLeft() - shift,
                  w.mapToGlobal(w.outputButton()->pos()) + QPoint(0, w.outputButton()->height()));
        QStringList shown;
        for (QCheckBox *box : popup->boxes())
            shown << box->text();
        shown.sort();
        EXPECT_EQ(shown, row.all);
        auto box = [&](const QString &name) -> QCheckBox * {
            for (QCheckBox *b : popup->boxes())
                if (b->text() == name)
                    return b;
            return nullptr;
        };
        for (const QString &name : row.tick)
            box(name)->click();
        for (const QString &name : row.untick)
            box(name)->click();
        EXPECT_EQ(w.getAlarmOut(), row.after) << row.all.join(",").toStdString();
    }
}

TEST_F(SetupPage, picture_dialog_asks_for_the_list_only_while_open)
{
    page->setCurDevice(addDevice(1, "nvr"));
    QSignalSpy asks(page.get(), &kvSceneSetup::getImageSig);
    QSignalSpy cleared(page.get(), &kvSceneSetup::clearWidgetSig);
    kvwidgets::setDialogRunner([](Dialog_Base *) { return -1; }); // closed at once
    page->imageBtnClicked();
    // A timer started after the page's fires after it.
    bool later = false;
    QTimer::singleShot(2 * kvSceneSetup::kImageListDelayMs, [&] { later = true; });
    ASSERT_TRUE(kvtest::waitUntil([&] { return later; }, 20000));
    EXPECT_EQ(asks.count(), 0);
    EXPECT_EQ(cleared.count(), 1);
    bool askedForContent = false;
    kvwidgets::setDialogRunner([&](Dialog_Base *d) {
        kvtest::waitUntil([&] { return asks.count() == 1; }, 20000);
        askedForContent = asks.count() == 1 && asks.at(0).at(0).value<QWidget *>() == d->contentWidget();
        return -1;
    });
    page->imageBtnClicked();
    ASSERT_EQ(asks.count(), 1);
    EXPECT_TRUE(askedForContent);
    EXPECT_EQ(cleared.count(), 2);
}

// ---- end to end through the window and the scenario store ---------------

class SetupRoundTrip : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        qRegisterMetaType<cfg::GroupTypes>();
        QJsonObject scene = defaultScene();
        scene.insert("range", rangeReply().value("data"));
        scene.insert("config", configData());
        writeScene(scene);
        kvaiscene::env().makeSetup = [this](QWidget *p) { return real = new kvSceneSetup(p); };
        ASSERT_NO_FATAL_FAILURE(startPeer());
        device = addDevice(1, "scene");
        makeWindow();
    }
    kvSceneSetup *real = nullptr;
    DeviceIteminfo *device = nullptr;
};

TEST_F(SetupRoundTrip, edits_applied_come_back_on_refresh_and_the_set_body_is_what_the_device_got)
{
    choose(1);
    ASSERT_TRUE(wait([&] { return real->groupModel()->rowCount() == 2 && real->applyButton()->isEnabled(); }));
    window->pollTimer()->stop();
    EXPECT_EQ(real->channelModel()->valueMap.value("CH1").value("channel_group").toInt(), 0);

    real->channelModel()->changeqspin(1, 321);
    real->groupModel()->changeTimeedit("09:30:00", 0, 4);
    real->groupModel()->changeCombobox(aitest::T(917), 0);
    real->seqTimeBox()->setValue(12);
    real->keepAspectBox()->setChecked(false);
    QSignalSpy types(real, &kvSceneSetup::setgroupType);
    real->applyButton()->click();
    ASSERT_TRUE(wait([&] { return countKind("118") == 1 && !messages.empty(); }));
    EXPECT_EQ(messages.front().text, aitest::T(222));
    ASSERT_EQ(types.count(), 1);
    EXPECT_EQ(types.at(0).at(0).value<cfg::GroupTypes>(), (cfg::GroupTypes{{0, "Vehicle"}, {1, "Vehicle"}}));

    QJsonObject logged;
    for (const Request &r : requests())
        if (kindOf(r) == "118")
            logged = r.body;
    const cfg::SetBody expected =
        cfg::buildSetBody(real->advertising(), real->channelModel()->valueMap, real->groupModel()->valueMap);
    EXPECT_EQ(logged, expected.body);
    const QJsonObject data = logged.value("data").toObject();
    EXPECT_EQ(data.value("ad_seqTime").toInt(), 12);
    EXPECT_TRUE(data.value("ad_displayMode").toBool());

    // Local edits that were not applied go; the applied ones come back.
    real->channelModel()->changeqspin(0, 999);
    const int gets = countKind("117");
    real->refreshButton()->click();
    ASSERT_TRUE(wait([&] { return countKind("117") == gets + 1 && !busy; }));
    ASSERT_TRUE(wait([&] { return real->channelModel()->valueMap.value("CH1").value("channel_capacity").toInt() == 10; }));
    EXPECT_EQ(real->channelModel()->valueMap.value("CH2").value("channel_capacity").toInt(), 321);
    EXPECT_EQ(real->groupModel()->valueMap.value("Group1").value("start_time").toString(), "09:30:00");
    EXPECT_EQ(real->groupModel()->valueMap.value("Group1").value("alarm_type").toString(), "Vehicle");
    EXPECT_EQ(real->seqTimeBox()->value(), 12);
    EXPECT_FALSE(real->keepAspectBox()->isChecked());
}

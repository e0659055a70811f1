// The cross-count rule page: the line frame and the conversions it draws
// with, its exchange with the scenario store, the form, the rule drawn with
// the mouse and read back (its live pictures: ai_scene_live_tests).
#include "AiSceneAids.h"
#include "SceneRuleAids.h"

#include "Dialog_Base.h"
#include "KvAlarmConfigBtn.h"
#include "KvDialogRunner.h"
#include "KvXPComboBox.h"
#include "kvAiSetupEditorLook.h"
#include "kvSceneCCountWidget.h"
#include "kvSetupCCountWidget.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <cmath>

using namespace scenetest;

// ---- geometry -------------------------------------------------------------

TEST(SceneRuleGeometry, line_frame_cases)
{
    struct Case {
        QPoint a, b, frame, device;
    };
    // toMFCCoordinate of frame on line a-b gives device.
    const Case cases[] = {
        {{500, 100}, {500, 900}, {0, 75}, {425, 500}},   // vertical: the angle 1.57075
        {{100, 300}, {900, 300}, {40, -20}, {540, 280}}, // horizontal: exact offsets
        {{900, 300}, {100, 300}, {40, -20}, {540, 280}}, // ends swapped: same frame
        {{-3, 0}, {0, 0}, {0, 0}, {-1, 0}},              // odd sum halves toward zero
    };
    for (const Case &c : cases) {
        QPoint out;
        kvaisetup::toMFCCoordinate(c.a, c.b, c.frame, out);
        EXPECT_EQ(out, c.device) << c.a.x() << "," << c.a.y();
        QPoint back;
        kvaisetup::toMidLineCoordinate(c.a, c.b, c.device, back);
        if (c.a.y() == c.b.y())
            EXPECT_EQ(back, c.frame);
    }
}

TEST(SceneRuleGeometry, conversions_refuse_zero_maxima_and_stay_wide)
{
    using kvaisetup::editor::toDevice;
    using kvaisetup::editor::toPicture;
    struct Case {
        int value, max, size;
        int pixel;
    };
    const Case cases[] = {
        {5000, 10000, 800, 400},
        {10000, 10000, 800, 800},
        {-50, 100, 10, -5},               // truncates toward zero
        {5000, 0, 800, 0},                // a zero maximum converts to nothing
        {2147483647, 2147483647, 900, 900}, // the product passes 2^31
        {1 << 30, 1 << 20, 1 << 10, 1 << 20},
    };
    for (const Case &c : cases)
        EXPECT_EQ(toPicture(c.value, c.value, c.max, c.max, QSize(c.size, c.size)), QPoint(c.pixel, c.pixel)) << c.value;
    EXPECT_EQ(toDevice(QPoint(900, 900), 2147483647, 2147483647, QSize(900, 900)), QPoint(2147483647, 2147483647));
    EXPECT_EQ(toDevice(QPoint(10, 10), 100, 100, QSize(0, 0)), QPoint());
}

// ---- the page against the scenario store ---------------------------------

using namespace scenerule;

TEST_F(RulePage, the_form_shows_the_channel_settings_in_the_device_words)
{
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(page->channelKey(), "CH1");
    EXPECT_EQ(page->curType(), "Vehicle");
    EXPECT_EQ(page->typeBox()->currentText(), aitest::T(917));
    EXPECT_EQ(page->sensitivityBox()->currentText(), "3");
    EXPECT_EQ(page->ruleTypeBox()->currentText(), "A->B");
    EXPECT_TRUE(page->switchButton()->getBtnStatus());
    EXPECT_EQ(page->startEdit()->time(), QTime(8, 0));
    EXPECT_FALSE(page->dataMap().contains("CH3")); // a channel with "reason" is left out
    ASSERT_TRUE(page->grab().save(kvtest::pictureDir() + "/scene_rule_page_form.png"));

    // Saving maps the shown type back to the device word and sends every channel.
    page->saveButton()->click();
    ASSERT_TRUE(wait([&] { return sets() == 1 && !messages.empty(); }));
    EXPECT_EQ(messages.front().text, aitest::T(222));
    EXPECT_EQ(page->curType(), "Motor Vehicle");
    const QJsonObject channels = lastSetBody().value("data").toObject().value("channel_info").toObject();
    EXPECT_EQ(channels.keys(), (QStringList{"CH1", "CH2"}));
    const QJsonObject ch1 = channels.value("CH1").toObject();
    EXPECT_EQ(ch1.value("type").toString(), "Motor Vehicle");
    EXPECT_EQ(ch1.value("sensitivity").toInt(), 3);
    EXPECT_EQ(ch1.value("alarm_num").toInt(), 4);
    EXPECT_EQ(ch1.value("rule_info").toObject().value("rule_number1").toObject().value("rule_number").toString(),
              "rule_number1");
}

// A refused time window sends nothing: before, the old values went out
// while the operator was told the new ones were wrong.
TEST_F(RulePage, a_window_ending_before_it_starts_sends_nothing)
{
    ASSERT_NO_FATAL_FAILURE(open());
    page->startEdit()->setTime(QTime(10, 0, 0));
    page->endEdit()->setTime(QTime(9, 59, 59));
    page->saveButton()->click();
    EXPECT_EQ(messageTexts(), QStringList{aitest::T(473)});
    EXPECT_EQ(sets(), 0);
    EXPECT_FALSE(device->m_httpObj->isExistHttpApi(kvSceneCCountWidget::kSetType));
    // Equal times are saved.
    page->endEdit()->setTime(QTime(10, 0, 0));
    page->saveButton()->click();
    ASSERT_TRUE(wait([&] { return sets() == 1; }));
    EXPECT_EQ(lastSetBody().value("data").toObject().value("channel_info").toObject().value("CH1").toObject()
                  .value("end_time").toString(),
              "10:00:00");
}

TEST_F(RulePage, refusals_are_explained)
{
    ASSERT_NO_FATAL_FAILURE(open());
    struct Case {
        QJsonValue codes;
        QString text;
    };
    const Case cases[] = {
        {QJsonArray{QJsonObject{{"mutual_array", QJsonArray{"LCD", "PID", "XYZ"}}}},
         aitest::T(4022) + aitest::T(1433) + "," + aitest::T(1434) + ",XYZ"},
        {QJsonArray{QJsonObject{}}, aitest::T(1061)},
        {QJsonArray{}, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(page->analysisRes(QJsonObject{{"result", "failed"}, {"ch_error_code", c.codes}}), c.text);
    setSceneMember("cc_refuse", QJsonArray{QJsonObject{{"mutual_array", QJsonArray{"CC"}}}});
    messages.clear();
    page->saveButton()->click();
    ASSERT_TRUE(wait([&] { return !messages.empty(); }));
    // No channel leads the list on this page: the text names the function.
    EXPECT_EQ(messages.front().text, aitest::T(4022) + aitest::T(1448));
    EXPECT_FALSE(messages.front().success);
}

// What the page shows for each answer of the device: a failed range read
// hides the form behind its hint, a channel the range does not offer gets
// the other hint, a channel the device answers with "reason" shows its rows
// with defaults and is never sent, and a range without a rule hides only
// the rule-type row.
TEST_F(RulePage, each_answer_of_the_device_shows_its_rows_or_its_hint)
{
    QJsonObject noRule = ccRange();
    {
        QJsonObject channels = noRule.value("channel_info").toObject();
        QJsonObject items = channels.value("items").toObject();
        QJsonObject ch1 = items.value("CH1").toObject();
        QJsonObject fields = ch1.value("items").toObject();
        fields.remove("rule_info");
        ch1.insert("items", fields);
        items.insert("CH1", ch1);
        channels.insert("items", items);
        noRule.insert("channel_info", channels);
    }
    QJsonObject withCh3 = ccRange();
    {
        QJsonObject channels = withCh3.value("channel_info").toObject();
        QJsonObject items = channels.value("items").toObject();
        items.insert("CH3", items.value("CH1"));
        channels.insert("items", items);
        withCh3.insert("channel_info", channels);
    }
    const struct Row {
        const char *name;
        QJsonValue range; // null: the device's range read fails
        int channel;
        int hint; // 0: the form shows
        bool ruleRow;
    } rows[] = {
        {"failed range", QJsonValue(), 0, 373, false},
        {"channel not offered", ccRange(), 2, 1039, false},
        {"channel answered with reason", withCh3, 2, 0, true},
        {"range without a rule", noRule, 0, 0, false},
    };
    for (const Row &row : rows) {
        if (row.range.isObject()) {
            setSceneMember("cc_range", row.range);
        } else {
            // The range read of the device answers with a body that is no JSON.
            setSceneMember("cc_range", QJsonValue(false));
            QFile f(catalogue);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            QJsonObject all = QJsonDocument::fromJson(f.readAll()).object();
            all.insert("setup", QJsonObject{{"knobs", QJsonObject{{"/API/AI/Setup/CrossCount/Range",
                                                                   QJsonObject{{"raw", "not json"}}}}}});
            f.resize(0);
            f.write(QJsonDocument(all).toJson(QJsonDocument::Compact));
        }
        messages.clear();
        const int setsBefore = sets();
        page = std::make_unique<kvSceneCCountWidget>(device, row.channel);
        page->show();
        ASSERT_TRUE(wait([&] { return !busy && (page->saveButton()->isVisible() || page->hintLabel()->isVisible()); }))
            << row.name;
        if (row.hint) {
            EXPECT_EQ(page->hintLabel()->text(), aitest::T(row.hint)) << row.name;
            EXPECT_FALSE(page->saveButton()->isVisible()) << row.name;
            EXPECT_FALSE(page->removeButton()->isVisible()) << row.name;
            EXPECT_FALSE(page->typeBox()->isVisible()) << row.name;
            EXPECT_FALSE(page->saveButton()->isEnabled()) << row.name;
            EXPECT_EQ(messageTexts(), row.hint == 373 ? QStringList{aitest::T(373)} : QStringList()) << row.name;
            continue;
        }
        EXPECT_TRUE(page->hintLabel()->isHidden()) << row.name;
        EXPECT_TRUE(page->removeButton()->isVisible()) << row.name;
        EXPECT_EQ(page->ruleTypeBox()->isVisible(), row.ruleRow) << row.name;
        EXPECT_TRUE(page->typeBox()->isVisible()) << row.name;
        if (row.channel == 2) {
            // No settings: switch off, marking off, first entries, midnight.
            EXPECT_FALSE(page->switchButton()->getBtnStatus());
            EXPECT_EQ(page->dynamicBox()->currentIndex(), 0);
            EXPECT_EQ(page->typeBox()->currentIndex(), 0);
            EXPECT_EQ(page->sensitivityBox()->currentText(), "1");
            EXPECT_EQ(page->startEdit()->time(), QTime(0, 0));
            EXPECT_EQ(page->endEdit()->time(), QTime(0, 0));
            page->saveButton()->click();
            ASSERT_TRUE(wait([&] { return sets() == setsBefore + 1; }));
            EXPECT_EQ(lastSetBody().value("data").toObject().value("channel_info").toObject().keys(),
                      (QStringList{"CH1", "CH2"}))
                << "the channel answered with a reason is not sent";
        }
    }
    page.reset();
}

// Saving needs the device online.
// A device that offers no row for some of a channel's fields: saving sends
// those fields back as the device gave them, not the hidden controls' defaults.
TEST_F(RulePage, fields_without_a_row_go_back_unchanged)
{
    QJsonObject range = ccRange();
    QJsonObject channels = range["channel_info"].toObject();
    QJsonObject items = channels["items"].toObject();
    QJsonObject ch1 = items["CH1"].toObject();
    QJsonObject fields = ch1["items"].toObject();
    for (const char *hidden : {"switch", "sensitivity", "type", "start_time"})
        fields.remove(hidden);
    ch1["items"] = fields;
    items["CH1"] = ch1;
    channels["items"] = items;
    range["channel_info"] = channels;
    setSceneMember("cc_range", range);
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_FALSE(page->switchButton()->isVisible());
    EXPECT_FALSE(page->sensitivityBox()->isVisible());
    page->saveButton()->click();
    ASSERT_TRUE(wait([&] { return sets() == 1; }));
    const QJsonObject sent =
        lastSetBody().value("data").toObject().value("channel_info").toObject().value("CH1").toObject();
    EXPECT_TRUE(sent.value("switch").toBool());
    EXPECT_EQ(sent.value("sensitivity").toInt(), 3);
    EXPECT_EQ(sent.value("type").toString(), "Vehicle");
    EXPECT_EQ(sent.value("start_time").toString(), "08:00:00");
    EXPECT_EQ(sent.value("end_time").toString(), "20:00:00"); // its row is offered
    EXPECT_EQ(page->curType(), "");
}

TEST_F(RulePage, saving_an_offline_device_says_so_and_sends_nothing)
{
    ASSERT_NO_FATAL_FAILURE(open());
    device->m_connectStatus = 0;
    device->m_logined = false;
    ASSERT_FALSE(device->isOnlineDev());
    messages.clear();
    page->saveButton()->click();
    EXPECT_EQ(messageTexts(), QStringList{aitest::T(1199)});
    QCoreApplication::processEvents();
    EXPECT_EQ(sets(), 0);
}

// A line drawn with the mouse gets its rectangle, is saved, and a new page
// reads it back from the store.
TEST_F(RulePage, a_rule_drawn_with_the_mouse_round_trips_through_the_store)
{
    ASSERT_NO_FATAL_FAILURE(open());
    const QSize pic = page->pictureSize();
    ASSERT_GT(pic.width(), 300);
    const QPoint from(pic.width() / 4, pic.height() / 2);
    const QPoint to(pic.width() * 3 / 4, pic.height() / 2);
    drag(from, to);
    QJsonObject rule = page->ruleInfo();
    QJsonObject line = rule.value("rule_line").toObject();
    EXPECT_EQ(line.value("x1").toInt(), kvaisetup::editor::toDevice(from, 10000, 10000, pic).x());
    EXPECT_EQ(line.value("x2").toInt(), kvaisetup::editor::toDevice(to, 10000, 10000, pic).x());
    const QJsonObject rect = rule.value("rule_rect").toObject();
    const int length = line.value("x2").toInt() - line.value("x1").toInt();
    EXPECT_EQ(rect.value("x1").toInt() - rect.value("x2").toInt(), 2 * int(0.375 * length));
    EXPECT_EQ(rect.value("y1").toInt() - rect.value("y4").toInt(), 150);
    page->repaint();
    EXPECT_TRUE(page->ruleExists());
    const QImage shot = page->grab().toImage();
    ASSERT_TRUE(shot.save(kvtest::pictureDir() + "/scene_rule_page_drawn.png"));
    // The unselected line is yellow: between its box and its rectangle the
    // antialiased pen covers the pixel row of the line or the one above.
    const QPoint onLine = widgetPoint(from + (to - from) / 10);
    const QColor c1(shot.pixel(onLine));
    const QColor c0(shot.pixel(onLine - QPoint(0, 1)));
    const QColor line1 = c1.green() > c0.green() ? c1 : c0;
    EXPECT_GT(line1.red(), 200);
    EXPECT_GT(line1.green(), 200);
    EXPECT_LT(line1.blue(), 120);

    page->saveButton()->click();
    ASSERT_TRUE(wait([&] { return sets() == 1 && !busy; }));
    page.reset();
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(page->ruleInfo().value("rule_line").toObject(), line);

    // Select in the box, remove, and the next press starts a new line.
    const QRect box = page->checkRect();
    ASSERT_FALSE(box.isEmpty());
    QTest::mouseClick(page.get(), Qt::LeftButton, {}, widgetPoint(box.center()));
    EXPECT_TRUE(page->ruleSelected());
    page->removeButton()->click();
    EXPECT_FALSE(page->ruleExists());
    EXPECT_EQ(page->ruleInfo().value("rule_line").toObject().value("x1").toInt(), 0);
    drag(from, from + QPoint(5, 0)); // too short: cleared at release
    EXPECT_EQ(page->ruleInfo().value("rule_line").toObject().value("x2").toInt(), 0);
}

// A rule starting in the lower right quarter: its box lies above and left of
// the start, with the number circle further left.
TEST_F(RulePage, a_rule_starting_low_right_puts_its_box_toward_the_centre)
{
    ASSERT_NO_FATAL_FAILURE(open());
    const QSize pic = page->pictureSize();
    ASSERT_GT(pic.width(), 300);
    const QPoint from(pic.width() * 3 / 4, pic.height() * 3 / 4);
    drag(from, QPoint(pic.width() / 4, pic.height() * 3 / 4));
    page->repaint();
    ASSERT_TRUE(page->ruleExists());
    const QPoint p1 = kvaisetup::editor::toPicture(
        page->ruleInfo().value("rule_line").toObject().value("x1").toInt(),
        page->ruleInfo().value("rule_line").toObject().value("y1").toInt(), 10000, 10000, pic);
    EXPECT_EQ(page->checkRect(), QRect(p1.x() - 17, p1.y() - 17, 17, 17));
    // Inside the circle, clear of its "1": the white fill.
    const QImage shot = page->grab().toImage();
    ASSERT_TRUE(shot.save(kvtest::pictureDir() + "/scene_rule_page_low_right.png"));
    const QColor fill(shot.pixel(widgetPoint(p1 + QPoint(-19, -8))));
    EXPECT_GT(fill.red(), 230);
    EXPECT_GT(fill.green(), 230);
    EXPECT_GT(fill.blue(), 230);
}

TEST_F(RulePage, a_rectangle_that_is_not_convex_is_sent_as_zeros_but_kept)
{
    QJsonObject rule = emptyRule();
    rule.insert("rule_line", QJsonObject{{"x1", 2000}, {"y1", 5000}, {"x2", 8000}, {"y2", 5000}});
    rule.insert("rule_rect", QJsonObject{{"x1", 7000}, {"y1", 6000}, {"x2", 3000}, {"y2", 4000},
                                         {"x3", 3000}, {"y3", 6000}, {"x4", 7000}, {"y4", 4000}}); // crossed
    setSceneMember("channel_info", QJsonObject{{"CH1", ccChannel("Person", 2, rule)}});
    ASSERT_NO_FATAL_FAILURE(open());
    page->saveButton()->click();
    ASSERT_TRUE(wait([&] { return sets() == 1; }));
    const QJsonObject sent = lastSetBody()
                                 .value("data").toObject()
                                 .value("channel_info").toObject()
                                 .value("CH1").toObject()
                                 .value("rule_info").toObject()
                                 .value("rule_number1").toObject()
                                 .value("rule_rect").toObject();
    for (const QString &k : sent.keys())
        EXPECT_EQ(sent.value(k).toInt(), 0) << k.toStdString();
    EXPECT_EQ(page->ruleInfo().value("rule_rect").toObject().value("x1").toInt(), 7000);
    const QImage shot = page->grab().toImage();
    ASSERT_TRUE(shot.save(kvtest::pictureDir() + "/scene_rule_page_invalid.png"));
}

// A range without the rule's maxima would divide by zero: nothing is drawn
// and the mouse edits nothing.
TEST_F(RulePage, zero_maxima_draw_and_edit_nothing)
{
    QJsonObject scene;
    {
        QFile f(catalogue);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        scene = QJsonDocument::fromJson(f.readAll()).object().value("scene").toObject();
    }
    scene.insert("cc_range", ccRange(0));
    writeScene(scene);
    ASSERT_NO_FATAL_FAILURE(open());
    const QSize pic = page->pictureSize();
    drag(QPoint(pic.width() / 4, pic.height() / 2), QPoint(pic.width() * 3 / 4, pic.height() / 2));
    EXPECT_EQ(page->ruleInfo().value("rule_line").toObject().value("x2").toInt(), 0);
    page->repaint();
    EXPECT_FALSE(page->ruleExists());
}

// The setup page opens the rule page of a row's channel, counted after the
// device's analog channels, and passes its counting type on when it closes.
TEST_F(RulePage, the_setup_row_opens_its_channel_and_reports_the_type)
{
    qRegisterMetaType<QMap<int, QString>>();
    struct Case {
        uint analog;
        QString key;
        QString type;
    };
    const Case cases[] = {{0, "CH1", "Vehicle"}, {4, "CH5", ""}};
    for (const Case &c : cases) {
        device->m_analogNum = c.analog;
        kvSceneSetup setup;
        setup.setCurDevice(device);
        QString key;
        bool settled = false;
        kvwidgets::setDialogRunner([&](Dialog_Base *d) {
            auto *rules = qobject_cast<kvSceneCCountWidget *>(d->contentWidget());
            if (!rules)
                return -1;
            key = rules->channelKey();
            settled = wait([&] { return !busy && (rules->saveButton()->isEnabled() || !rules->hintLabel()->isHidden()); });
            return -1;
        });
        QSignalSpy types(&setup, &kvSceneSetup::setchannelType);
        setup.channelCCSetupSlot(0);
        kvwidgets::setDialogRunner(nullptr);
        EXPECT_EQ(key, c.key);
        EXPECT_TRUE(settled) << c.analog;
        ASSERT_EQ(types.count(), 1);
        EXPECT_EQ(types.at(0).at(0).toString(), aitest::T(1051) + "1");
        EXPECT_EQ(types.at(0).at(1).toString(), c.type);
    }
}

// A selected rule is moved and stretched within its limits: nothing leaves
// the picture and the line never gets shorter than 200 device units.
TEST_F(RulePage, a_selected_rule_moves_and_stretches_only_within_its_limits)
{
    ASSERT_NO_FATAL_FAILURE(open());
    const QSize pic = page->pictureSize();
    const QPoint from(pic.width() / 4, pic.height() / 2);
    const QPoint to(pic.width() * 3 / 4, pic.height() / 2);
    drag(from, to);
    page->repaint();
    QTest::mouseClick(page.get(), Qt::LeftButton, {}, widgetPoint(page->checkRect().center()));
    ASSERT_TRUE(page->ruleSelected());
    auto line = [&] { return page->ruleInfo().value("rule_line").toObject(); };
    auto rect = [&] { return page->ruleInfo().value("rule_rect").toObject(); };
    const QJsonObject line0 = line();

    // Moving the line by its band shifts line and rectangle together.
    const QPoint grip((from.x() + to.x()) / 2 + 40, from.y());
    drag(grip, grip + QPoint(0, 40));
    const int dy = line().value("y1").toInt() - line0.value("y1").toInt();
    EXPECT_GT(dy, 0);
    EXPECT_EQ(line().value("y2").toInt() - line0.value("y2").toInt(), dy);
    EXPECT_EQ(line().value("x1").toInt(), line0.value("x1").toInt());

    // A move far past the left edge stops at the edge: every point stays in.
    const QPoint grip2(grip.x(), grip.y() + 40);
    drag(grip2, QPoint(-pic.width(), grip2.y()));
    for (const QJsonObject &shape : {line(), rect()}) {
        for (const QString &k : shape.keys()) {
            if (k.startsWith('x'))
                EXPECT_GE(kvaisetup::editor::toPicture(shape.value(k).toInt(), 0, 10000, 10000, pic).x(), 1)
                    << k.toStdString();
        }
    }

    // Dragging one end onto the other is refused below 200 device units.
    const QJsonObject before = line();
    const QPoint end2 = kvaisetup::editor::toPicture(before.value("x2").toInt(), before.value("y2").toInt(), 10000,
                                                     10000, pic);
    const QPoint end1 = kvaisetup::editor::toPicture(before.value("x1").toInt(), before.value("y1").toInt(), 10000,
                                                     10000, pic);
    drag(end2, end1);
    const QJsonObject after = line();
    const double length = std::hypot(after.value("x2").toInt() - after.value("x1").toInt(),
                                     after.value("y2").toInt() - after.value("y1").toInt());
    EXPECT_GE(length, 200.0);
    EXPECT_LT(after.value("x2").toInt(), before.value("x2").toInt()); // it did shorten up to the limit
}

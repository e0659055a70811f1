// The AI alarm page over recorders served by the device role of
// http_peers.py: the function buttons of the "Alarm" menu, the request
// chains with their messages and failures, the linkage page, the face
// attendance page, the face group table with its row dialogs, and the copy
// of every setting to other recorders.
#include "AlarmPageAids.h"

#include "AiSetupDriver.h"
#include "TextFitAids.h"

#include "KvAlarmConfigBtn.h"
#include "KvAppSettings.h"
#include "KvFaceDevBtn.h"
#include "KvLocatorDevices.h"
#include "KvXPComboBox.h"
#include "kvAlarmCopyWidget.h"
#include "kvAlarmOutWidget.h"
#include "kvFDAlarmSchedulewidget.h"
#include "kvFDAlarmwidget.h"
#include "kvalarmFDdelegate.h"
#include "kvWaitingDialog.h"
#include "kvalarmFDmodel.h"

#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <QStandardItemModel>
#include <QTextStream>
#include <QTimeEdit>

#include <functional>

using namespace alarmpagetest;
using namespace kvalarmcfg;

namespace {

QJsonObject json(const char *text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

QString ch(int n) { return T(1051) + QString::number(n); }

QJsonArray channelKeys(int count)
{
    QJsonArray out;
    for (int n = 1; n <= count; ++n)
        out.append(QStringLiteral("CH%1").arg(n));
    return out;
}

// Five groups in the order a device may give them: fixed ones ("CanDel" 0)
// are not only the first three rows.
QJsonArray groups()
{
    QJsonArray chnAlarmOut;
    for (int i = 0; i < 10; ++i)
        chnAlarmOut.append(0);
    const QJsonObject linkage{{"ChnAlarmOut", chnAlarmOut}, {"SendEmail", chnAlarmOut}, {"ShowHide", 1}};
    const QJsonObject outputs = json(R"({"Local":["Local->1"],"Ipc":[{"Channel":1,"AlarmOutCnt":2}]})");
    auto group = [&](int id, const char *name, int policy, int canDel, int enableAlarm, int similarity) {
        return QJsonObject{{"Id", id},           {"Name", name},         {"Policy", policy},
                           {"CanDel", canDel},   {"Enabled", 1},         {"DetectType", 0},
                           {"EnableAlarm", enableAlarm}, {"Similarity", similarity},
                           {"PolicyConfigs", QJsonArray{linkage}},       {"EnableChnAlarm", QJsonArray{5, 2}},
                           {"AlarmOut", outputs}};
    };
    return QJsonArray{group(1, "Allow list", 0, 0, 1, 80), group(2, "Staff", 0, 1, 2, 100),
                      group(3, "Deny list", 1, 0, 0, 75),  group(4, "Stranger", 2, 0, 1, 60),
                      group(5, "Visitors", 2, 1, 0, 70)};
}

QJsonObject cdRange()
{
    QJsonObject ch1{{"buzzer", QJsonObject{{"items", QJsonArray{"0", "61", "90", "3600", "x"}}}},
                    {"latch_time", QJsonObject{{"items", QJsonArray{"10", "30"}}}},
                    {"alarm_type", QJsonObject()},
                    {"send_email", QJsonObject()},
                    {"record_enable", QJsonObject()},
                    {"record_channel", QJsonObject{{"items", QJsonObject{{"items", channelKeys(12)}}}}},
                    {"alarm_out", QJsonObject{{"items", QJsonObject{{"items", QJsonArray{"Local->1", "CH1->1"}}}}}}};
    QJsonObject ch2{{"buzzer", QJsonObject{{"items", QJsonArray{"0", "30"}}}}, {"show_message", QJsonObject()}};
    return QJsonObject{{"CH1", ch1}, {"CH2", ch2}};
}

QJsonObject cdValues()
{
    return json(R"({"CH1":{"buzzer":"90","latch_time":"30","alarm_type":"NO Mask","send_email":true,
                  "record_enable":false,"record_channel":["CH3","CH12"],"alarm_out":["Local->1"]},
                  "CH2":{"buzzer":"30","show_message":true}})");
}

QJsonObject attendance()
{
    QJsonArray days{"Mon.", "Tue.", "Wed.", "Thu.", "Fri."};
    return QJsonObject{
        {"range", QJsonObject{{"enable", QJsonObject()},
                              {"mode", QJsonObject()},
                              {"mode_week", QJsonObject()},
                              {"mode_month_day", QJsonObject{{"items", QJsonArray{"1", "15"}}}},
                              {"send_email", QJsonObject()},
                              {"on_duty_time", QJsonObject()},
                              {"working_days", QJsonObject{{"items", QJsonObject{{"items", days}}}}},
                              {"channel", QJsonObject{{"items", QJsonObject{{"items", channelKeys(12)}}}}},
                              {"group", QJsonObject{{"items", QJsonObject{{"items", QJsonArray{"1", "2", "3", "4"}}}}}}}},
        {"values", json(R"({"enable":false,"mode":"Week","send_email":"18:30:00","on_duty_time":"bad",
                       "working_days":["Mon.","Fri."],"channel":["CH1","CH2"],"group":["1","3"]})")}};
}

QJsonObject catalogue(const QJsonObject &knobs = QJsonObject(), const QJsonObject &groupKnobs = QJsonObject())
{
    return QJsonObject{
        {"alarm", QJsonObject{{"functions", QJsonObject{{"CD", QJsonObject{{"range", cdRange()}, {"values", cdValues()}}}}},
                              {"attendance", attendance()},
                              {"knobs", knobs}}},
        {"recognition", QJsonObject{{"groups", groups()}, {"knobs", groupKnobs}}}};
}

// The catalogue with its attendance Range and Get values changed by `edit`.
QJsonObject attendanceCatalogue(const std::function<void(QJsonObject &range, QJsonObject &values)> &edit)
{
    QJsonObject cat = catalogue();
    QJsonObject alarm = cat.value("alarm").toObject();
    QJsonObject att = alarm.value("attendance").toObject();
    QJsonObject range = att.value("range").toObject();
    QJsonObject values = att.value("values").toObject();
    edit(range, values);
    att.insert("range", range);
    att.insert("values", values);
    alarm.insert("attendance", att);
    cat.insert("alarm", alarm);
    return cat;
}

const QStringList kAllPages{"alarm_ai_fr", "alarm_ai_attribute", "alarm_ai_pvd", "alarm_ai_pid",
                            "alarm_ai_lcd", "alarm_ai_cc",       "alarm_ai_fa",  "alarm_ai_cd",
                            "alarm_ai_qd", "alarm_ai_lpd",       "alarm_ai_rsd"};

class AlarmPage : public Fixture {
protected:
    // One recorder on its own peer, clicked and loaded (groups shown).
    DeviceIteminfo *openRecorder(const QJsonObject &cat = catalogue(), const QStringList &menu = kAllPages)
    {
        const int peer = startPeer(cat);
        DeviceIteminfo *dev = addRecorder(1, QStringLiteral("NVR"), peer, menu);
        makePage();
        click(1);
        EXPECT_TRUE(saidLast("+" + T(1236)));
        EXPECT_TRUE(settled());
        messages.clear();
        return dev;
    }
    void pressFunction(int function)
    {
        emit page->functionButton(function)->btnClicked();
    }
    QPoint cellOf(QLayout *layout, QWidget *w)
    {
        auto *grid = qobject_cast<QGridLayout *>(layout);
        int row = -1, column = -1, rs = 0, cs = 0;
        const int i = grid ? grid->indexOf(w) : -1;
        if (i >= 0)
            grid->getItemPosition(i, &row, &column, &rs, &cs);
        return QPoint(column, row);
    }
};

TEST_F(AlarmPage, the_alarm_menu_places_the_function_buttons_and_loads_the_face_groups)
{
    const int peer = startPeer(catalogue());
    addRecorder(1, "NVR-a", peer, {"alarm_ai_cd", "alarm_ai_fr"});
    addRecorder(2, "NVR-b", peer,
                {"alarm_ai_fr", "", "unknown", "alarm_ai_sod", "alarm_ai_qd", "alarm_ai_pvd", "alarm_ai_cc",
                 "alarm_ai_lpd", "alarm_ai_rsd"});
    DeviceIteminfo *lower = addRecorder(3, "NVR-c", peer, {"alarm_ai_qd"});
    lower->m_devicePage = alarmMenu({"alarm_ai_qd"}, "alarm");
    makePage();
    EXPECT_TRUE(page->m_pBtnCopyDev->isEnabled());

    click(1);
    ASSERT_TRUE(settled());
    EXPECT_EQ(page->buttonCell(CD), QPoint(0, 0));
    EXPECT_EQ(page->buttonCell(FaceGroups), QPoint(1, 0));
    for (int f : {FaceAttribute, HumanVehicle, Perimeter, LineCrossing, CrossCounting, FaceAttendance, QD, LPD, RSD})
        EXPECT_EQ(page->buttonCell(f), QPoint(-1, -1)) << f;
    EXPECT_TRUE(page->functionButton(-1)->isHidden()); // the SOD button
    EXPECT_EQ(peers[0].paths(), QStringList{"/API/AI/FDGroup/Get"});
    EXPECT_EQ(page->currentFunction(), FaceGroups);

    // The eighth and ninth entries go to row 1 though row 0 holds only four.
    click(2);
    ASSERT_TRUE(settled());
    const std::pair<int, QPoint> cells[] = {{FaceGroups, {0, 0}}, {QD, {1, 0}},  {HumanVehicle, {2, 0}},
                                            {CrossCounting, {3, 0}}, {LPD, {0, 1}}, {RSD, {1, 1}}, {CD, {-1, -1}}};
    for (const auto &c : cells)
        EXPECT_EQ(page->buttonCell(c.first), c.second) << c.first;
    EXPECT_TRUE(page->functionButton(-1)->isHidden());

    // A lower-case "alarm" title is no alarm menu: buttons stay, nothing is sent.
    const int sent = peers[0].paths().size();
    click(3);
    EXPECT_EQ(page->buttonCell(LPD), QPoint(0, 1));
    EXPECT_FALSE(page->refreshing());
    EXPECT_EQ(peers[0].paths().size(), sent);
}

TEST_F(AlarmPage, a_function_the_device_lacks_is_shown_empty_without_a_request)
{
    DeviceIteminfo *dev = openRecorder();
    dev->m_supportAiPidlcd = false;
    const int sent = peers[0].paths().size();
    pressFunction(Perimeter);
    EXPECT_EQ(messages, QStringList{"+" + T(1236)});
    EXPECT_EQ(peers[0].paths().size(), sent);
    EXPECT_EQ(page->StackedWidget->currentIndex(), 1);
    EXPECT_FALSE(page->m_pLaResHint->isHidden());
    EXPECT_EQ(page->m_pLaResHint->text(), T(1039));
    EXPECT_TRUE(page->m_pBtnSharedSave->isHidden());
    EXPECT_FALSE(page->m_pBtnSharedRefresh->isHidden());
}

TEST_F(AlarmPage, a_linkage_function_is_read_range_first_and_drawn_from_its_stores)
{
    openRecorder();
    pressFunction(CD);
    ASSERT_TRUE(saidLast("+" + T(1236)));
    ASSERT_TRUE(settled());
    EXPECT_EQ(waitSeconds, kWaitSeconds);
    EXPECT_EQ(peers[0].paths().mid(1), (QStringList{"/API/AI/Setup/CD/Range", "/API/AI/Setup/CD/Get"}));
    EXPECT_EQ(peers[0].last("/API/AI/Setup/CD/Range"),
              json(R"({"version":"1.0","data":{"page_type":"AlarmConfig"}})"));
    EXPECT_EQ(page->StackedWidget->currentIndex(), 1);

    // Duration options as minutes and seconds, the stored "90" current.
    QStringList shown;
    for (int i = 0; i < page->m_pComboxBuzzer->count(); ++i)
        shown << page->m_pComboxBuzzer->itemText(i);
    EXPECT_EQ(shown, (QStringList{T(995), "1" + T(1451) + "1" + T(1452), "1" + T(1451) + "30" + T(1452),
                                  "60" + T(1451), T(995)}));
    EXPECT_EQ(page->m_pComboxBuzzer->currentIndex(), 2);
    EXPECT_EQ(page->m_pComboxAlarmType->currentIndex(), 1);
    // The device's "Close" turns the mask check off: its option reads Off,
    // not the windows' Close.
    QStringList types;
    for (int i = 0; i < page->m_pComboxAlarmType->count(); ++i)
        types << page->m_pComboxAlarmType->itemText(i);
    EXPECT_EQ(types, (QStringList{T(2456), T(1453), T(1454)}));
    EXPECT_TRUE(page->m_pBtnSendEmail->getBtnStatus());
    EXPECT_TRUE(page->m_pComboxPostRecording->isHidden()); // not in the range
    EXPECT_TRUE(page->m_pBtnShowMessage->isHidden());

    // Twelve record channels: eight in the first row, four in the second,
    // disabled while record_enable is off.
    const QList<QPushButton *> buttons = page->recordButtons();
    ASSERT_EQ(buttons.size(), 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(cellOf(page->recordLayout(), buttons[i]), QPoint(i % 8, i / 8)) << i;
        EXPECT_EQ(buttons[i]->text(), QString::number(i + 1));
        EXPECT_FALSE(buttons[i]->isEnabled());
        EXPECT_EQ(buttons[i]->isChecked(), i == 2 || i == 11);
    }
    EXPECT_FALSE(page->m_pCboxAll->isEnabled());
    page->m_pBtnEnableRecord->setBtnStatus(true);
    EXPECT_TRUE(buttons[0]->isEnabled());
    EXPECT_TRUE(page->m_pCboxAll->isEnabled());

    // Select-all checks every button; unchecking one leaves the others.
    page->m_pCboxAll->setChecked(true);
    for (QPushButton *b : buttons)
        EXPECT_TRUE(b->isChecked());
    buttons[4]->setChecked(false);
    EXPECT_FALSE(page->m_pCboxAll->isChecked());
    EXPECT_TRUE(buttons[5]->isChecked());
    picture("alarm_config_linkage");
}

// Under the client's theme, whose buttons keep a padding, the small
// record-channel buttons still show their channel numbers whole.
TEST_F(AlarmPage, record_channel_buttons_show_their_numbers_whole_under_the_theme)
{
    QFile qss(QStringLiteral(":/qss/res/darkgreen/Lumivest_gray1.qss"));
    ASSERT_TRUE(qss.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(qss.readAll()));
    openRecorder();
    pressFunction(CD);
    ASSERT_TRUE(settled());
    const QList<QPushButton *> buttons = page->recordButtons();
    ASSERT_EQ(buttons.size(), 12);
    for (QPushButton *b : buttons) {
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        const QRect room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
        EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), room.width()) << b->text().toStdString();
    }
    picture("alarm_config_record_buttons_themed");
    qApp->setStyleSheet(QString());
}

TEST_F(AlarmPage, a_linkage_save_writes_every_channel_and_changes_nothing_untouched)
{
    openRecorder();
    pressFunction(CD);
    ASSERT_TRUE(settled());
    messages.clear();
    page->m_pBtnSharedSave->click();
    ASSERT_TRUE(saidLast("+" + T(222)));
    ASSERT_TRUE(settled());
    QJsonObject expected = cdValues();
    QJsonObject ch1 = expected.value("CH1").toObject();
    ch1.insert("chn_index", "CH1");
    expected.insert("CH1", ch1);
    EXPECT_EQ(peers[0].last("/API/AI/Setup/CD/Set"),
              (QJsonObject{{"version", "1.0"},
                           {"data", QJsonObject{{"page_type", "AlarmConfig"}, {"channel_info", expected}}}}));

    // Moving to CH2 keeps CH1's edits in the model; the save carries them.
    page->m_pComboxBuzzer->setCurrentIndex(3); // 3600 seconds
    aisetuptest::pickItem(page->m_pComboxChannel, 1); // the operator picks CH2
    EXPECT_EQ(page->currentChannelName(), ch(2));
    EXPECT_EQ(page->valueStore(CD).value(ch(1)).value("buzzer").toString().toStdString(), "3600");
    page->m_pComboxBuzzer->setCurrentIndex(0);
    messages.clear();
    page->m_pBtnSharedSave->click();
    ASSERT_TRUE(saidLast("+" + T(222)));
    const QJsonObject sent =
        peers[0].last("/API/AI/Setup/CD/Set").value("data").toObject().value("channel_info").toObject();
    EXPECT_EQ(sent.value("CH1").toObject().value("buzzer"), "3600");
    EXPECT_EQ(sent.value("CH2").toObject(), json(R"({"buzzer":"0","show_message":true})"));
}

TEST_F(AlarmPage, alarm_outputs_are_picked_by_their_shown_names_and_a_cancel_keeps_them)
{
    openRecorder();
    pressFunction(CD);
    ASSERT_TRUE(settled());
    QStringList offered;
    QStringList preselected;
    int result = -1;
    dialogs = [&](Dialog_Base *dialog) {
        auto *out = dialog->findChild<kvAlarmOutWidget *>();
        if (!out)
            return -1;
        offered.clear();
        for (QCheckBox *b : out->itemBoxes())
            offered << b->text();
        preselected = out->getSelectedItems();
        for (QCheckBox *b : out->itemBoxes())
            b->setChecked(!b->isChecked());
        return result;
    };
    page->m_pBtnSharedAlarmOut->click();
    EXPECT_EQ(offered, (QStringList{T(1520) + "->1", ch(1) + "->1"}));
    EXPECT_EQ(preselected, QStringList{T(1520) + "->1"});
    EXPECT_EQ(page->valueStore(CD).value(ch(1)).value("alarm_out").toJsonArray(), QJsonArray{"Local->1"});

    result = 0;
    page->m_pBtnSharedAlarmOut->click();
    EXPECT_EQ(page->valueStore(CD).value(ch(1)).value("alarm_out").toJsonArray(), QJsonArray{"CH1->1"});
    page->m_pBtnSharedSave->click();
    ASSERT_TRUE(saidLast("+" + T(222)));
    EXPECT_EQ(peers[0].last("/API/AI/Setup/CD/Set").value("data").toObject().value("channel_info").toObject()
                  .value("CH1").toObject().value("alarm_out"),
              QJsonArray{"CH1->1"});
}

TEST_F(AlarmPage, a_copy_to_channels_replaces_the_targets_and_reaches_the_device_with_the_save)
{
    openRecorder();
    pressFunction(CD);
    ASSERT_TRUE(settled());
    dialogs = [](Dialog_Base *dialog) {
        auto *copy = dialog->findChild<kvAlarmCopyWidget *>();
        if (!copy)
            return -1;
        for (QCheckBox *b : copy->itemBoxes())
            b->setChecked(b->isEnabled());
        copy->saveButton()->click();
        return 0;
    };
    page->m_pBtnSharedCopy->click();
    EXPECT_EQ(page->valueStore(CD).value(ch(2)), page->valueStore(CD).value(ch(1)));
    page->m_pBtnSharedSave->click();
    ASSERT_TRUE(saidLast("+" + T(222)));
    const QJsonObject sent =
        peers[0].last("/API/AI/Setup/CD/Set").value("data").toObject().value("channel_info").toObject();
    EXPECT_EQ(sent.value("CH2").toObject(), cdValues().value("CH1").toObject());
}

TEST_F(AlarmPage, failed_and_refused_requests_show_their_messages)
{
    struct Case {
        const char *name;
        QJsonObject alarmKnobs;
        QJsonObject groupKnobs;
        int function;
        bool save;
        QString message;
    };
    const Case cases[] = {
        {"empty get", QJsonObject{{"/API/AI/Setup/CD/Get", QJsonObject{{"empty", true}}}}, {}, CD, false, "-" + T(208)},
        {"Success", QJsonObject{{"/API/AI/Setup/CD/Set", QJsonObject{{"result", "Success"}}}}, {}, CD, true,
         "-" + T(1061)},
        {"group 0,0,0", {}, QJsonObject{{"/API/AI/FDGroup/Modify", QJsonObject{{"Result", QJsonArray{0, 0, 0}}}}},
         FaceGroups, true, "+" + T(222)},
        {"group 0,2", {}, QJsonObject{{"/API/AI/FDGroup/Modify", QJsonObject{{"Result", QJsonArray{0, 2}}}}},
         FaceGroups, true, "-" + T(1061)},
        {"silent range", QJsonObject{{"/API/AI/Setup/CD/Range", QJsonObject{{"silence", true}}}}, {}, CD, false,
         "-" + T(208)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        openRecorder(catalogue(c.alarmKnobs, c.groupKnobs));
        page->setHttpTimeoutSec(1);
        if (c.function == CD) {
            pressFunction(CD);
            ASSERT_TRUE(settled());
        }
        if (c.save)
            (c.function == CD ? page->m_pBtnSharedSave : page->m_pBtnFDSave)->click();
        ASSERT_TRUE(saidLast(c.message)) << messages.join(' ').toStdString() << " / "
                                         << peers.back().paths().join(' ').toStdString();
        ASSERT_TRUE(settled());
        if (c.message == "-" + T(208)) {
            EXPECT_EQ(page->StackedWidget->currentIndex(), 1);
            EXPECT_FALSE(page->m_pLaResHint->isHidden());
            EXPECT_EQ(page->m_pLaResHint->text(), T(373));
            EXPECT_TRUE(page->m_pComboxChannel->isHidden());
        }
        TearDown();
        SetUp();
        messages.clear();
    }
}

// Every page, whatever its function, tells a read that brought nothing back:
// the failure message, and the no-answer hint where the function's page shows
// it (the shared page also for the attendance function; the group page for
// the face groups).
TEST_F(AlarmPage, every_page_says_so_when_its_first_read_fails)
{
    const std::pair<int, const char *> reads[] = {
        {FaceGroups, "/API/AI/FDGroup/Get"},          {FaceAttribute, "/API/AI/Alarm/AttributeDetect/Range"},
        {HumanVehicle, "/API/AI/Setup/PVD/Range"},    {Perimeter, "/API/AI/Setup/PID/Range"},
        {LineCrossing, "/API/AI/Setup/LCD/Range"},    {CrossCounting, "/API/AI/Setup/CrossCount/Range"},
        {FaceAttendance, "/API/AI/FDAttendance/Range"}, {CD, "/API/AI/Setup/CD/Range"},
        {QD, "/API/AI/Setup/QD/Range"},               {LPD, "/API/AI/Setup/LPD/Range"},
        {RSD, "/API/AI/Setup/RSD/Range"},
    };
    openRecorder();
    for (const auto &read : reads) {
        SCOPED_TRACE(read.second);
        peers[0].setCatalogue(catalogue(QJsonObject{{read.second, QJsonObject{{"empty", true}}}}));
        messages.clear();
        pressFunction(read.first);
        ASSERT_TRUE(saidLast("-" + T(208))) << messages.join(' ').toStdString();
        ASSERT_TRUE(settled());
        if (read.first == FaceGroups) {
            EXPECT_EQ(page->StackedWidget->currentIndex(), 0);
            EXPECT_FALSE(page->m_pLaNopermission->isHidden());
            EXPECT_EQ(page->m_pLaNopermission->text(), T(373));
            EXPECT_TRUE(page->m_FDtabelView->isHidden());
        } else {
            EXPECT_EQ(page->StackedWidget->currentIndex(), 1);
            EXPECT_FALSE(page->m_pLaResHint->isHidden());
            EXPECT_EQ(page->m_pLaResHint->text(), T(373));
            EXPECT_TRUE(page->m_pComboxChannel->isHidden());
            EXPECT_FALSE(page->m_pBtnSharedRefresh->isHidden());
        }
    }
}

// A recorder whose requests can no longer go out (its session now speaks
// no HTTP) gets no answer: the read ends at once as an unanswered one does,
// instead of leaving the busy dialog up until its limit.
TEST_F(AlarmPage, a_request_that_cannot_go_out_ends_at_once_without_a_busy_dialog)
{
    openRecorder();
    byId.value(1)->m_realProtocol = 2;
    const int asked = int(peers[0].paths().size());
    messages.clear();
    pressFunction(CD);
    EXPECT_FALSE(waiting);
    EXPECT_FALSE(page->refreshing());
    EXPECT_EQ(messages, QStringList{"-" + T(208)});
    EXPECT_EQ(page->m_pLaResHint->text(), T(373));
    EXPECT_EQ(int(peers[0].paths().size()), asked);
}

// A channel whose range offers none of the settings the shared page knows
// (what a reply of another page type carries) shows its channel row and the
// save, copy and alarm output buttons, no setting row and no hint: the hint
// is for a function whose range holds no channel.
TEST_F(AlarmPage, a_channel_whose_range_offers_nothing_to_set_shows_only_its_channel_row)
{
    QJsonObject cat = catalogue();
    QJsonObject alarm = cat.value("alarm").toObject();
    const QJsonObject range{{"CH1", json(R"({"switch":{"type":"bool"},"sensitivity":{"min":1,"max":100}})")},
                            {"CH2", QJsonObject{{"buzzer", QJsonObject{{"items", QJsonArray{"0", "30"}}}}}}};
    const QJsonObject values = json(R"({"CH1":{"switch":true,"sensitivity":50},"CH2":{"buzzer":"30"}})");
    alarm.insert("functions", QJsonObject{{"PVD", QJsonObject{{"range", range}, {"values", values}}}});
    cat.insert("alarm", alarm);
    openRecorder(cat);
    pressFunction(HumanVehicle);
    ASSERT_TRUE(saidLast("+" + T(1236)));
    ASSERT_TRUE(settled());
    EXPECT_FALSE(page->m_pComboxChannel->isHidden());
    EXPECT_EQ(page->m_pComboxChannel->currentText(), ch(1));
    for (QWidget *w : {static_cast<QWidget *>(page->m_pBtnSharedSave), static_cast<QWidget *>(page->m_pBtnSharedCopy),
                       static_cast<QWidget *>(page->m_pBtnSharedAlarmOut)})
        EXPECT_FALSE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_TRUE(page->m_pComboxBuzzer->isHidden());
    EXPECT_TRUE(page->m_pBtnSendEmail->isHidden());
    EXPECT_TRUE(page->m_pLaResHint->isHidden());
    picture("alarm_config_nothing_to_set");

    // The next channel has a setting: its row shows.
    page->currentChannelChange(ch(2));
    EXPECT_TRUE(page->m_pLaResHint->isHidden());
    EXPECT_FALSE(page->m_pComboxBuzzer->isHidden());
}

TEST_F(AlarmPage, the_attendance_page_draws_its_families_and_keeps_them_when_saved_switched_off)
{
    openRecorder();
    pressFunction(FaceAttendance);
    ASSERT_TRUE(saidLast("+" + T(1236)));
    ASSERT_TRUE(settled());
    EXPECT_EQ(peers[0].paths().mid(1), (QStringList{"/API/AI/FDAttendance/Range", "/API/AI/FDAttendance/Get"}));
    EXPECT_EQ(page->StackedWidget->currentIndex(), 2);

    // Week mode without a stored weekday shows Sunday and stores its code.
    EXPECT_EQ(page->m_pComBoxMode->currentText(), T(911));
    EXPECT_FALSE(page->m_pComBoxSubMode->isHidden());
    EXPECT_EQ(page->m_pComBoxSubMode->currentText().toStdString(), T(1214).toStdString());
    EXPECT_EQ(page->attendanceValues().value("mode_week").toString().toStdString(), "Sun.");
    EXPECT_EQ(page->m_pTeditSendEmail->text(), "18:30:00");

    // Twelve channels in rows of eight and four; group "3" selected stays ticked, disabled.
    QMap<QString, QCheckBox *> boxes;
    for (QCheckBox *b : page->attendanceBoxes())
        boxes.insert(b->text(), b);
    for (int n = 1; n <= 12; ++n) {
        ASSERT_TRUE(boxes.contains(ch(n)));
        EXPECT_EQ(cellOf(page->attendanceChannelLayout(), boxes[ch(n)]), QPoint((n - 1) % 8, (n - 1) / 8)) << n;
    }
    EXPECT_TRUE(boxes["3"]->isChecked());
    EXPECT_FALSE(boxes["3"]->isEnabled());
    EXPECT_FALSE(page->m_pBtnEnable->getBtnStatus());
    EXPECT_FALSE(boxes[ch(1)]->isEnabled());
    picture("alarm_config_attendance");

    // Saved while switched off: the ticked boxes are written all the same.
    // The unreadable on-duty time goes back as the edit shows it.
    messages.clear();
    page->m_pBtnFASave->click();
    ASSERT_TRUE(saidLast("+" + T(222)));
    EXPECT_EQ(peers[0].last("/API/AI/FDAttendance/Set"),
              json(R"({"version":"1.0","data":{"fd_atd_info":{"enable":false,"mode":"Week","mode_week":"Sun.",
                  "send_email":"18:30:00","on_duty_time":"00:00:00","working_days":["Fri.","Mon."],
                  "channel":["CH2","CH1"],"group":["3","1"]}}})"));

    // Mode changes: day hides the sub-mode, month offers the listed days.
    page->m_pComBoxMode->setCurrentIndex(0);
    EXPECT_TRUE(page->m_pComBoxSubMode->isHidden());
    page->m_pComBoxMode->setCurrentIndex(2);
    EXPECT_EQ(page->m_pComBoxSubMode->count(), 2);
    EXPECT_EQ(page->attendanceValues().value("mode_month_day"), QVariant(QStringLiteral("1")));
    page->m_pComBoxSubMode->setCurrentIndex(1);
    EXPECT_EQ(page->attendanceValues().value("mode_month_day"), QVariant(QStringLiteral("15")));
}

// The reserved group "3" is shown disabled, so the operator can neither tick
// nor untick it: a save sends it back selected exactly when the recorder had
// it selected, and dropping it would change the recorder's groups unasked.
TEST_F(AlarmPage, the_reserved_attendance_group_goes_back_as_the_recorder_kept_it)
{
    struct Case {
        const char *name;
        QJsonArray stored;
        QJsonArray saved;
    };
    const Case cases[] = {
        {"selected by the recorder", QJsonArray{"1", "3"}, QJsonArray{"3", "1"}},
        {"not selected", QJsonArray{"1", "2"}, QJsonArray{"2", "1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        openRecorder(attendanceCatalogue([&c](QJsonObject &, QJsonObject &values) { values.insert("group", c.stored); }));
        pressFunction(FaceAttendance);
        ASSERT_TRUE(settled());
        QMap<QString, QCheckBox *> boxes;
        for (QCheckBox *b : page->attendanceBoxes())
            boxes.insert(b->text(), b);
        ASSERT_TRUE(boxes.contains("3"));
        EXPECT_FALSE(boxes["3"]->isEnabled());
        EXPECT_EQ(boxes["3"]->isChecked(), c.stored.contains("3"));
        messages.clear();
        page->m_pBtnFASave->click();
        ASSERT_TRUE(saidLast("+" + T(222)));
        const QJsonObject info =
            peers.back().last("/API/AI/FDAttendance/Set").value("data").toObject().value("fd_atd_info").toObject();
        EXPECT_EQ(info.value("group"), c.saved);
    }
}

// A setting the device's Range does not list has no row on the page; the
// save sends it back as the device gave it, not what its hidden control
// holds (the mode box's first mode, a time edit's 00:00:00, the boxes of no
// drawing), which would change the device's setting unseen.
TEST_F(AlarmPage, an_attendance_setting_without_its_row_goes_back_as_the_device_gave_it)
{
    openRecorder(attendanceCatalogue([](QJsonObject &range, QJsonObject &values) {
        for (const char *unlisted : {"mode", "send_email", "working_days"})
            range.remove(QLatin1String(unlisted));
        values.insert("mode", "Month");
        values.insert("send_email", "07:45:00");
        values.insert("working_days", QJsonArray{"Sat.", "Sun."});
    }));
    pressFunction(FaceAttendance);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(page->m_pComBoxMode->isHidden());
    EXPECT_TRUE(page->m_pTeditSendEmail->isHidden());
    EXPECT_TRUE(page->m_pCboxAllDays->isHidden());
    messages.clear();
    page->m_pBtnFASave->click();
    ASSERT_TRUE(saidLast("+" + T(222)));
    const QJsonObject info =
        peers.back().last("/API/AI/FDAttendance/Set").value("data").toObject().value("fd_atd_info").toObject();
    EXPECT_EQ(info.value("mode"), QJsonValue("Month"));
    EXPECT_EQ(info.value("send_email"), QJsonValue("07:45:00"));
    EXPECT_EQ(info.value("working_days"), (QJsonArray{"Sat.", "Sun."}));
    // The rows shown are saved from their controls.
    EXPECT_EQ(info.value("on_duty_time"), QJsonValue("00:00:00"));
}

TEST_F(AlarmPage, the_attendance_select_all_boxes_work_per_family)
{
    openRecorder();
    pressFunction(FaceAttendance);
    ASSERT_TRUE(settled());
    page->m_pBtnEnable->setBtnStatus(true);
    QMap<QString, QCheckBox *> boxes;
    for (QCheckBox *b : page->attendanceBoxes())
        boxes.insert(b->text(), b);

    page->m_pCboxAllChannel->setChecked(true);
    for (int n = 1; n <= 12; ++n)
        EXPECT_TRUE(boxes[ch(n)]->isChecked()) << n;
    boxes[ch(5)]->setChecked(false);
    EXPECT_FALSE(page->m_pCboxAllChannel->isChecked());
    EXPECT_TRUE(boxes[ch(6)]->isChecked());
    page->m_pCboxAllChannel->setChecked(true);
    page->m_pCboxAllChannel->setChecked(false);
    for (int n = 1; n <= 12; ++n)
        EXPECT_FALSE(boxes[ch(n)]->isChecked()) << n;

    // Five listed working days: the box follows five ticks, though seven boxes stand.
    // Ticking the fifth listed day ticks the select-all box, which ticks all seven.
    boxes[T(1216)]->setChecked(true);
    boxes[T(1217)]->setChecked(true);
    EXPECT_FALSE(page->m_pCboxAllDays->isChecked());
    boxes[T(1218)]->setChecked(true);
    for (int id : {1214, 1215, 1216, 1217, 1218, 1219, 1220})
        EXPECT_TRUE(boxes[T(id)]->isChecked()) << id;

    // Group "3" stays out of the select-all and counts as ticked.
    boxes["2"]->setChecked(true);
    boxes["4"]->setChecked(true);
    EXPECT_TRUE(page->m_pCboxAllGroup->isChecked());
    page->m_pCboxAllGroup->setChecked(false);
    EXPECT_FALSE(boxes["1"]->isChecked());
    EXPECT_TRUE(boxes["3"]->isChecked());
    messages.clear();
    page->m_pBtnFASave->click();
    ASSERT_TRUE(saidLast("+" + T(222)));
    const QJsonObject info = peers[0].last("/API/AI/FDAttendance/Set").value("data").toObject().value("fd_atd_info").toObject();
    EXPECT_EQ(info.value("group"), QJsonArray{"3"});
    EXPECT_EQ(info.value("working_days"), (QJsonArray{"Fri.", "Thu.", "Wed.", "Tue.", "Mon."}));
    EXPECT_EQ(info.value("enable"), true);
}

class GroupTable : public AlarmPage {
protected:
    void SetUp() override
    {
        AlarmPage::SetUp();
        openRecorder();
        model = page->groupModel();
        view = page->m_FDtabelView;
        ASSERT_EQ(model->rowCount(), 5);
    }
    void pressCell(int row, int column)
    {
        const QRect r = view->visualRect(model->index(row, column));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    }
    QJsonObject sentGroup(int row)
    {
        return peers[0].last("/API/AI/FDGroup/Modify").value("Group").toArray().at(row).toObject();
    }
    kvalarmFDmodel *model = nullptr;
    QTableView *view = nullptr;
};

// The name editors open on every row at once: none shows its name marked
// as chosen text, as if the operator had selected it.
TEST_F(GroupTable, the_group_names_open_unmarked)
{
    for (int row = 0; row < 5; ++row) {
        auto *name = qobject_cast<QLineEdit *>(view->indexWidget(model->index(row, 1)));
        ASSERT_NE(name, nullptr) << row;
        EXPECT_FALSE(name->text().isEmpty()) << row;
        EXPECT_FALSE(name->hasSelectedText()) << row;
    }
}

TEST_F(GroupTable, fixed_groups_are_known_by_their_flag_and_keep_their_policy)
{
    EXPECT_FALSE(view->isHidden());
    EXPECT_FALSE(page->m_pBtnFDSave->isHidden());
    for (int row = 0; row < 5; ++row) {
        const bool editable = row == 1 || row == 4;
        EXPECT_EQ(view->indexWidget(model->index(row, 3)) != nullptr, editable) << row;
        EXPECT_EQ(model->data(model->index(row, 3), Qt::DisplayRole).toString().isEmpty(), editable) << row;
    }
    // Icon clicks: allow <-> deny on an editable group, nothing on fixed ones or strangers.
    pressCell(1, 0);
    pressCell(0, 0);
    pressCell(4, 0);
    EXPECT_EQ(model->data(model->index(1, 0), Qt::EditRole).toInt(), 1);
    EXPECT_EQ(model->data(model->index(0, 0), Qt::EditRole).toInt(), 0);
    EXPECT_EQ(model->data(model->index(4, 0), Qt::EditRole).toInt(), 2);
    auto *combo = qobject_cast<KvXPComboBox *>(view->indexWidget(model->index(1, 3)));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(qobject_cast<KvXPComboBox *>(view->indexWidget(model->index(4, 3)))->currentIndex(), -1);
    auto *similarity = qobject_cast<KvFaceAlarmSimilarity *>(view->indexWidget(model->index(2, 4)));
    ASSERT_NE(similarity, nullptr);
    EXPECT_EQ(similarity->signLabel()->text(), "<=");
    picture("alarm_config_groups");
}

TEST_F(GroupTable, filling_the_editors_writes_nothing_back_and_the_save_keeps_the_device_values)
{
    auto *similarity = qobject_cast<KvFaceAlarmSimilarity *>(view->indexWidget(model->index(1, 4)));
    ASSERT_NE(similarity, nullptr);
    EXPECT_EQ(similarity->spinBox()->value(), 100);
    EXPECT_EQ(model->rows().value(1).value("EnableAlarm"), QVariant(2));
    EXPECT_EQ(model->rows().value(1).value("Similarity"), QVariant(100));
    page->m_pBtnFDSave->click();
    ASSERT_TRUE(saidLast("+" + T(222)));
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(sentGroup(row), groups().at(row).toObject()) << row;

    // The operator's changes do reach the model.
    similarity->spinBox()->setValue(90);
    auto *alarm = qobject_cast<kvFaceAlarmEnable *>(view->indexWidget(model->index(1, 2)));
    ASSERT_NE(alarm, nullptr);
    QTest::mouseClick(alarm->switchButton(), Qt::LeftButton);
    EXPECT_EQ(model->rows().value(1).value("Similarity"), QVariant(90));
    EXPECT_TRUE(kvtest::waitUntil([&] { return model->rows().value(1).value("EnableAlarm") == QVariant(1); }, 5000));
}

// A face group name left blank (or spaces) is marked at its field as it is
// typed and not taken: the group keeps its name, Save sends nothing and says
// why, the field keeps its mark until a name is typed, and then the new name
// reaches the recorder.
TEST_F(GroupTable, a_blank_group_name_is_refused_at_its_field_and_the_group_keeps_its_name)
{
    constexpr int kRow = 1;
    auto *name = qobject_cast<QLineEdit *>(view->indexWidget(model->index(kRow, 1)));
    ASSERT_NE(name, nullptr);
    ASSERT_EQ(name->text(), "Staff");
    page->show();
    const auto typeIn = [&](const QString &keys) {
        name->setFocus();
        name->selectAll();
        QTest::keyClick(name, Qt::Key_Delete);
        QTest::keyClicks(name, keys);
    };
    const auto modifies = [&] { return peers[0].paths().count("/API/AI/FDGroup/Modify"); };
    const int before = modifies();
    for (const QString &blank : {QString(), QStringLiteral("   ")}) {
        SCOPED_TRACE(blank.toStdString());
        typeIn(blank);
        EXPECT_EQ(name->toolTip(), T(kvalarmFDdelegate::kGroupNameMissingText));
        EXPECT_FALSE(name->styleSheet().isEmpty());
        EXPECT_EQ(QToolTip::text(), T(kvalarmFDdelegate::kGroupNameMissingText));
        // Leaving the field offers the name to the model, which keeps its own.
        page->m_pBtnFDSave->setFocus();
        EXPECT_EQ(model->rows().value(kRow).value("Name"), QVariant("Staff"));
        messages.clear();
        page->m_pBtnFDSave->click();
        EXPECT_EQ(messages, QStringList{"-" + T(kvalarmFDdelegate::kGroupNameMissingText)});
        EXPECT_EQ(modifies(), before);
        EXPECT_TRUE(name->hasFocus());
        EXPECT_EQ(name->text(), blank);
        EXPECT_EQ(name->toolTip(), T(kvalarmFDdelegate::kGroupNameMissingText));
        if (blank.isEmpty())
            picture("alarm_config_blank_group_name");
    }
    typeIn(QStringLiteral("Staff B"));
    EXPECT_TRUE(name->toolTip().isEmpty());
    EXPECT_TRUE(name->styleSheet().isEmpty());
    page->m_pBtnFDSave->setFocus();
    EXPECT_EQ(model->rows().value(kRow).value("Name"), QVariant("Staff B"));
    messages.clear();
    page->m_pBtnFDSave->click();
    ASSERT_TRUE(saidLast("+" + T(222)));
    EXPECT_EQ(sentGroup(kRow).value("Name"), "Staff B");
    for (int row : {0, 2, 3, 4})
        EXPECT_EQ(sentGroup(row), groups().at(row).toObject()) << row;
}

TEST_F(GroupTable, the_channel_dialog_preselects_the_mask_and_writes_the_choice)
{
    QStringList offered;
    QStringList preselected;
    dialogs = [&](Dialog_Base *dialog) {
        auto *out = dialog->findChild<kvAlarmOutWidget *>();
        if (!out)
            return -1;
        for (QCheckBox *b : out->itemBoxes())
            offered << b->text();
        preselected = out->getSelectedItems();
        for (QCheckBox *b : out->itemBoxes())
            b->setChecked(b->text() == ch(2) || b->text() == ch(10));
        return 0;
    };
    pressCell(3, 7);
    EXPECT_EQ(offered.size(), 10);
    EXPECT_EQ(preselected, (QStringList{ch(1), ch(3), ch(10)}));
    EXPECT_EQ(model->rows().value(3).value("EnableChnAlarm").toJsonArray(), (QJsonArray{2, 2}));
}

// The channel flags of a 64-channel recorder: channels 1, 8, 9 and 64 set the
// two ends of the first and second element and the top bit of the last one,
// and reach the device with the save.
TEST_F(GroupTable, the_channel_flags_of_a_64_channel_recorder_reach_the_device_bit_by_bit)
{
    QJsonArray configs = model->rows().value(3).value("PolicyConfigs").toJsonArray();
    QJsonObject linkage = configs.at(0).toObject();
    QJsonArray outs;
    for (int c = 0; c < 64; ++c)
        outs << QJsonArray{};
    linkage.insert("ChnAlarmOut", outs);
    configs[0] = linkage;
    ASSERT_TRUE(model->setData(model->index(3, 5), QVariant(configs), Qt::EditRole));
    ASSERT_TRUE(model->setData(model->index(3, 7), QVariant(QJsonArray{}), Qt::EditRole));
    const QStringList wanted{ch(1), ch(8), ch(9), ch(64)};
    int offered = 0;
    QStringList preselected;
    dialogs = [&](Dialog_Base *dialog) {
        auto *out = dialog->findChild<kvAlarmOutWidget *>();
        if (!out)
            return -1;
        offered = out->itemBoxes().size();
        preselected = out->getSelectedItems();
        for (QCheckBox *b : out->itemBoxes())
            b->setChecked(wanted.contains(b->text()));
        return 0;
    };
    pressCell(3, 7);
    EXPECT_EQ(offered, 64);
    const QJsonArray bits{129, 1, 0, 0, 0, 0, 0, 128};
    EXPECT_EQ(model->rows().value(3).value("EnableChnAlarm").toJsonArray(), bits);
    pressCell(3, 7); // opened again: the same four come back ticked
    EXPECT_EQ(preselected, wanted);
    page->m_pBtnFDSave->click();
    ASSERT_TRUE(saidLast("+" + T(222)));
    EXPECT_EQ(sentGroup(3).value("EnableChnAlarm").toArray(), bits);
}

TEST_F(GroupTable, row_dialogs_store_their_edits_only_when_saved)
{
    const QJsonArray before = model->rows().value(1).value("PolicyConfigs").toJsonArray();
    bool save = false;
    dialogs = [&](Dialog_Base *dialog) {
        if (auto *linkage = dialog->findChild<kvFDAlarmwidget *>()) {
            linkage->m_BtnSendEmall->setBtnStatus(!linkage->m_BtnSendEmall->getBtnStatus());
            if (save)
                linkage->m_BtnSave->click();
        }
        if (auto *schedule = dialog->findChild<kvFDAlarmSchedulewidget *>()) {
            if (save)
                schedule->m_pBtnSave->click();
        }
        return -1;
    };
    pressCell(1, 5); // linkage, cancelled
    pressCell(1, 6); // schedule, cancelled
    EXPECT_EQ(model->rows().value(1).value("PolicyConfigs").toJsonArray(), before);
    EXPECT_TRUE(peers[0].last("/API/AI/FDGroup/Modify").isEmpty());

    // A schedule save without schedules keeps element 0 and sends it as it was.
    save = true;
    pressCell(1, 6);
    ASSERT_TRUE(saidLast("+" + T(222)));
    EXPECT_EQ(sentGroup(1).value("PolicyConfigs").toArray(), before);

    // A linkage save stores the dialog's object and sends it at once.
    pressCell(1, 5);
    ASSERT_TRUE(kvtest::waitUntil([&] { return messages.size() >= 2; }, 20000));
    const QJsonObject linkage = sentGroup(1).value("PolicyConfigs").toArray().at(0).toObject();
    EXPECT_NE(linkage, before.at(0).toObject());
    EXPECT_EQ(linkage.value("ChnAlarmOut").toArray().size(), 10);
    EXPECT_EQ(model->rows().value(1).value("PolicyConfigs").toJsonArray().at(0).toObject(), linkage);
}

TEST_F(AlarmPage, a_copy_to_devices_reads_the_source_once_and_writes_each_target_in_order)
{
    const int source = startPeer(catalogue());
    const int first = startPeer(catalogue());
    const int second = startPeer(catalogue());
    addRecorder(1, "Source", source, kAllPages);
    addRecorder(2, "Target-1", first, kAllPages);
    addRecorder(3, "Target-2", second, kAllPages);
    makePage();
    click(1);
    ASSERT_TRUE(settled());
    dialogs = [](Dialog_Base *dialog) {
        auto *copy = dialog->findChild<kvAlarmCopyWidget *>();
        if (!copy)
            return -1;
        for (QCheckBox *b : copy->itemBoxes())
            b->setChecked(b->text().startsWith(QLatin1String("Target")));
        copy->saveButton()->click();
        return 0;
    };
    messages.clear();
    page->m_pBtnCopyDev->click();
    ASSERT_TRUE(saidLast("+" + T(1431), 60000));
    ASSERT_TRUE(settled());

    const QStringList reads{"/API/AI/Alarm/AttributeDetect/Range", "/API/AI/Alarm/AttributeDetect/Get",
                            "/API/AI/Setup/PVD/Range", "/API/AI/Setup/PVD/Get", "/API/AI/Setup/LCD/Range",
                            "/API/AI/Setup/LCD/Get", "/API/AI/Setup/PID/Range", "/API/AI/Setup/PID/Get",
                            "/API/AI/Setup/CrossCount/Range", "/API/AI/Setup/CrossCount/Get",
                            "/API/AI/Setup/CD/Range", "/API/AI/Setup/CD/Get", "/API/AI/Setup/QD/Range",
                            "/API/AI/Setup/QD/Get", "/API/AI/Setup/LPD/Range", "/API/AI/Setup/LPD/Get",
                            "/API/AI/Setup/RSD/Range", "/API/AI/Setup/RSD/Get", "/API/AI/FDAttendance/Range",
                            "/API/AI/FDAttendance/Get", "/API/AI/FDGroup/Get"};
    const QStringList writes{"/API/AI/Alarm/AttributeDetect/Set", "/API/AI/Setup/PVD/Set", "/API/AI/Setup/PID/Set",
                             "/API/AI/Setup/LCD/Set", "/API/AI/Setup/CrossCount/Set", "/API/AI/Setup/CD/Set",
                             "/API/AI/Setup/QD/Set", "/API/AI/Setup/LPD/Set", "/API/AI/Setup/RSD/Set",
                             "/API/AI/FDAttendance/Set", "/API/AI/FDGroup/Modify"};
    // Source: its first load, the copy's reads, then the reload as the return device.
    EXPECT_EQ(peers[size_t(source)].paths(), QStringList{"/API/AI/FDGroup/Get"} + reads + QStringList{"/API/AI/FDGroup/Get"});
    EXPECT_EQ(peers[size_t(first)].paths(), writes);
    EXPECT_EQ(peers[size_t(second)].paths(), writes);
    EXPECT_EQ(page->currentDevice(), byId.value(1));

    // Targets receive the source's values as the source gave them.
    const QJsonObject cd = peers[size_t(second)].last("/API/AI/Setup/CD/Set").value("data").toObject()
                               .value("channel_info").toObject();
    EXPECT_EQ(cd.value("CH2").toObject(), cdValues().value("CH2").toObject());
    const QJsonArray sentGroups = peers[size_t(first)].last("/API/AI/FDGroup/Modify").value("Group").toArray();
    ASSERT_EQ(sentGroups.size(), 5);
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(sentGroups.at(row).toObject(), groups().at(row).toObject()) << row;
    const QJsonObject fa = peers[size_t(first)].last("/API/AI/FDAttendance/Set").value("data").toObject()
                               .value("fd_atd_info").toObject();
    EXPECT_EQ(fa, attendance().value("values").toObject());
}

// Nothing is sent to a target that is gone or offline, so no reply would end
// the run: it would stay open, unreported, until a device click.
TEST_F(AlarmPage, a_copy_whose_target_went_away_ends_with_its_failure)
{
    const int source = startPeer(catalogue());
    const int target = startPeer(catalogue());
    addRecorder(1, "Source", source, kAllPages);
    addRecorder(2, "Target", target, kAllPages);
    makePage();
    click(1);
    ASSERT_TRUE(settled());
    dialogs = [this](Dialog_Base *dialog) {
        auto *copy = dialog->findChild<kvAlarmCopyWidget *>();
        if (!copy)
            return -1;
        for (QCheckBox *b : copy->itemBoxes())
            b->setChecked(b->text() == QLatin1String("Target"));
        copy->saveButton()->click();
        byId.value(2)->m_connectStatus = 0; // goes offline while the source is read
        return 0;
    };
    messages.clear();
    page->m_pBtnCopyDev->click();
    ASSERT_TRUE(saidLast("-" + T(1432), 60000));
    EXPECT_FALSE(page->copying());
    ASSERT_TRUE(settled()); // the source is loaded again
    EXPECT_TRUE(peers[size_t(target)].paths().isEmpty());
}

TEST_F(AlarmPage, a_login_update_after_the_current_device_was_deleted_falls_back_to_the_group_page)
{
    const int peer = startPeer(catalogue());
    addRecorder(1, "NVR-1", peer, kAllPages);
    addRecorder(2, "NVR-2", peer, kAllPages);
    makePage();
    click(1);
    ASSERT_TRUE(settled());
    pressFunction(CD);
    ASSERT_TRUE(settled());

    // Still listed: the page keeps its state.
    page->updataDevLogin(2);
    EXPECT_EQ(page->currentFunction(), CD);
    EXPECT_EQ(page->m_pListGroup->currentRow(), 0);

    // Deleted from the model (and freed): the page reads no name through it.
    byId.remove(1);
    delete devices.front()->m_httpObj;
    devices.front()->m_httpObj = nullptr;
    devices.front().reset();
    page->updataDevLogin(1);
    EXPECT_EQ(page->currentDevice(), nullptr);
    EXPECT_EQ(page->currentFunction(), FaceGroups);
    EXPECT_EQ(page->StackedWidget->currentIndex(), 0);
    EXPECT_TRUE(page->m_pBtnFDRefresh->isHidden());
    EXPECT_EQ(page->m_pListGroup->count(), 1);
    EXPECT_FALSE(page->m_pBtnCopyDev->isEnabled());
}

// A whole site coming back on line: a burst of connection changes rebuilds
// the list at once and once more after the burst, with the devices as they
// are then; not once per change. The current device's row follows its going
// off line at once, and the page keeps the device and its function.
TEST_F(AlarmPage, a_burst_of_connection_changes_rebuilds_the_list_a_few_times_and_the_current_row_follows_at_once)
{
    kvtest::LocatorDevices services;
    ASSERT_NE(services.model(), nullptr);
    const int peer = startPeer(catalogue());
    QList<DeviceIteminfo *> recorders;
    for (quint64 id = 1; id <= 50; ++id) {
        recorders << addRecorder(id, QStringLiteral("NVR %1").arg(id, 2, 10, QLatin1Char('0')), peer, kAllPages);
        recorders.back()->m_connectStatus = id == 1 ? 1 : 0;
    }
    makePage();
    click(1);
    ASSERT_TRUE(settled());
    pressFunction(CD);
    ASSERT_TRUE(settled());
    auto onlineRows = [this] {
        int online = 0;
        for (int row = 0; row < page->m_pListGroup->count(); ++row)
            online += page->m_pListGroup->item(row)->type() != 0;
        return online;
    };
    QSignalSpy rebuilds(page->m_pListGroup->model(), &QAbstractItemModel::modelReset);
    // Change i: the recorders come back one after the other; from the 251st
    // on, the current one is off line.
    auto change = [&](int i) {
        DeviceIteminfo *d = recorders.at(i % recorders.size());
        d->m_connectStatus = d == recorders.first() && i >= 250 ? 0 : 1;
        return d->deviceId();
    };
    services.burst(250, change);
    EXPECT_EQ(rebuilds.count(), 1) << "the first change rebuilds at once";
    EXPECT_EQ(onlineRows(), 1) << "the list as it was at the first change";

    services.burst(1, [&](int) { return change(250); });
    ASSERT_EQ(page->m_pListGroup->count(), 50);
    EXPECT_EQ(page->m_pListGroup->item(0)->text(), QStringLiteral("NVR 01"));
    EXPECT_EQ(page->m_pListGroup->item(0)->type(), 0) << "the current row shows the device off line at once";
    EXPECT_EQ(page->m_pListGroup->currentRow(), 0);
    EXPECT_EQ(page->currentDevice(), recorders.first());
    EXPECT_EQ(page->currentFunction(), CD);
    EXPECT_EQ(onlineRows(), 0);
    EXPECT_EQ(rebuilds.count(), 1) << "without a rebuild of the list";

    services.burst(249, [&](int i) { return change(251 + i); });
    // The last change is always followed by a rebuild that shows it.
    ASSERT_TRUE(kvtest::waitUntil([&] { return onlineRows() == 49; }, 10000));
    EXPECT_EQ(rebuilds.count(), 2);
    EXPECT_EQ(page->m_pListGroup->item(0)->type(), 0);
    EXPECT_EQ(page->m_pListGroup->currentRow(), 0);
    EXPECT_EQ(page->currentFunction(), CD);
}

// A recorder that has logged in and asked for its page menu, whose answer
// the peer holds back; the page is opened on it before the answer comes.
class AlarmPageMenuLater : public AlarmPage {
protected:
    static QJsonArray menuOf(const QStringList &pages) { return alarmMenu(pages); }
    DeviceIteminfo *openBeforeMenu(const QJsonObject &cat, const QStringList &menu)
    {
        const int peer = startPeer(setupwindowtest::withDevicePage(cat, menuOf(menu), true));
        DeviceIteminfo *dev = addRecorder(1, QStringLiteral("NVR"), peer, menu);
        setupwindowtest::awaitDevicePage(dev);
        dev->getDevicePage(); // what the login asks
        EXPECT_TRUE(kvtest::waitUntil([&] { return setupwindowtest::devicePageAsks(peers[0].log) == 1; }, 10000));
        makePage();
        click(1);
        return dev;
    }
    void answerMenu(const QJsonObject &cat, const QStringList &menu, bool failed = false)
    {
        setupwindowtest::writeCatalogue(peers[0].catalogue, setupwindowtest::withDevicePage(cat, menuOf(menu), false, failed));
    }
    // The reply of the menu request was handled: the device empties its
    // queue just before it handles the reply, in the same call.
    bool menuAnswered(DeviceIteminfo *dev)
    {
        return kvtest::waitUntil([&] { return dev->m_networkSerial->size() == 0; }, 20000);
    }
    bool groupsShown() const
    {
        return page->groupModel()->rowCount() == 5 && !page->m_FDtabelView->isHidden();
    }
    int groupReads() const { return int(peers[0].paths().count(QStringLiteral("/API/AI/FDGroup/Get"))); }
};

TEST_F(AlarmPageMenuLater, the_functions_of_a_menu_that_comes_after_the_page_opened_are_laid_out_and_loaded)
{
    DeviceIteminfo *dev = openBeforeMenu(catalogue(), {"alarm_ai_cd", "alarm_ai_fr"});
    // Nothing to lay out yet: nothing is asked, the groups are not shown.
    EXPECT_EQ(page->currentDevice(), dev);
    EXPECT_FALSE(page->refreshing());
    EXPECT_EQ(groupReads(), 0);
    EXPECT_FALSE(groupsShown());

    answerMenu(catalogue(), {"alarm_ai_cd", "alarm_ai_fr"});
    ASSERT_TRUE(saidLast("+" + T(1236))) << peers[0].paths().join(' ').toStdString();
    ASSERT_TRUE(settled());
    EXPECT_EQ(page->buttonCell(CD), QPoint(0, 0));
    EXPECT_EQ(page->buttonCell(FaceGroups), QPoint(1, 0));
    for (int f : {FaceAttribute, HumanVehicle, Perimeter, LineCrossing, CrossCounting, FaceAttendance, QD, LPD, RSD})
        EXPECT_EQ(page->buttonCell(f), QPoint(-1, -1)) << f;
    EXPECT_EQ(page->currentFunction(), FaceGroups);
    EXPECT_EQ(groupReads(), 1);
    EXPECT_TRUE(groupsShown());
    EXPECT_EQ(page->StackedWidget->currentIndex(), 0);

    // The operator works another function; the menu of a later login does
    // not pull the page back to the groups.
    pressFunction(CD);
    ASSERT_TRUE(settled());
    dev->getDevicePage();
    ASSERT_TRUE(kvtest::waitUntil([&] { return setupwindowtest::devicePageAsks(peers[0].log) == 2; }, 10000));
    ASSERT_TRUE(menuAnswered(dev));
    EXPECT_EQ(page->currentFunction(), CD);
    EXPECT_EQ(page->StackedWidget->currentIndex(), 1);
    EXPECT_EQ(groupReads(), 1);
}

// A failed menu answer is not asked again (the menu is read once a login):
// the page stays as it was, and the next login's answer lays it out.
TEST_F(AlarmPageMenuLater, a_failed_menu_leaves_the_page_unloaded_until_the_next_login_brings_one)
{
    DeviceIteminfo *dev = openBeforeMenu(catalogue(), {"alarm_ai_qd", "alarm_ai_fr"});
    answerMenu(catalogue(), {"alarm_ai_qd", "alarm_ai_fr"}, true);
    ASSERT_TRUE(menuAnswered(dev));
    EXPECT_TRUE(dev->m_devicePage.isEmpty());
    EXPECT_EQ(setupwindowtest::devicePageAsks(peers[0].log), 1);
    EXPECT_EQ(groupReads(), 0);
    EXPECT_FALSE(page->refreshing());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(' ').toStdString();

    answerMenu(catalogue(), {"alarm_ai_qd", "alarm_ai_fr"});
    dev->getDevicePage(); // the next login
    ASSERT_TRUE(saidLast("+" + T(1236)));
    ASSERT_TRUE(settled());
    EXPECT_EQ(page->buttonCell(QD), QPoint(0, 0));
    EXPECT_EQ(page->buttonCell(FaceGroups), QPoint(1, 0));
    EXPECT_EQ(page->buttonCell(CD), QPoint(-1, -1));
    EXPECT_EQ(groupReads(), 1);
    EXPECT_TRUE(groupsShown());
}

// A function pressed before the menu came is still loading when it comes:
// its load ends on its own page, the buttons move, no group read starts.
TEST_F(AlarmPageMenuLater, a_menu_that_comes_during_a_load_moves_the_buttons_only)
{
    const QJsonObject cat = catalogue(QJsonObject{{"/API/AI/Setup/CD/Range", QJsonObject{{"silence", true}}}});
    DeviceIteminfo *dev = openBeforeMenu(cat, {"alarm_ai_cd", "alarm_ai_fr"});
    page->setHttpTimeoutSec(std::max(1, kvtest::deadlineMs(3000) / 1000));
    pressFunction(CD);
    ASSERT_TRUE(kvtest::waitUntil([&] { return peers[0].paths().contains("/API/AI/Setup/CD/Range"); }, 10000));
    answerMenu(cat, {"alarm_ai_cd", "alarm_ai_fr"});
    ASSERT_TRUE(kvtest::waitUntil([&] { return !dev->m_devicePage.isEmpty(); }, 20000));
    EXPECT_TRUE(page->refreshing()) << "the load ended before the menu came";
    EXPECT_EQ(page->buttonCell(CD), QPoint(0, 0));
    EXPECT_EQ(page->buttonCell(FaceGroups), QPoint(1, 0));
    EXPECT_EQ(page->currentFunction(), CD);
    ASSERT_TRUE(saidLast("-" + T(208), 60000));
    ASSERT_TRUE(settled());
    EXPECT_EQ(page->StackedWidget->currentIndex(), 1);
    EXPECT_EQ(groupReads(), 0);
}

} // namespace

namespace {

// A language in which the minute and second units read alike: a duration
// shown as text cannot be read back, the option's own seconds can.
class AlarmPageEqualUnits : public AlarmPage {
protected:
    void SetUp() override
    {
        AlarmPage::SetUp();
        const QString path = dir.filePath(QStringLiteral("units.xml"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream out(&file);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<language>\n";
        for (int id = 0; id <= 3200; ++id)
            out << "<string>" << (id == 1451 || id == 1452 ? QStringLiteral("'") : T(id)) << "</string>\n";
        out << "</language>\n";
        file.close();
        InitXmlLanguage(path);
    }
    void TearDown() override
    {
        AlarmPage::TearDown();
        kvtest::reloadNumberedTexts();
    }
};

TEST_F(AlarmPageEqualUnits, durations_are_saved_from_the_options_not_from_their_texts)
{
    openRecorder();
    pressFunction(CD);
    ASSERT_TRUE(settled());
    EXPECT_EQ(page->m_pComboxBuzzer->currentText(), "1'30'");
    messages.clear();
    page->m_pBtnSharedSave->click();
    ASSERT_TRUE(saidLast("+" + T(222)));
    const QJsonObject ch1 = peers[0].last("/API/AI/Setup/CD/Set").value("data").toObject().value("channel_info")
                                .toObject().value("CH1").toObject();
    EXPECT_EQ(ch1.value("buzzer"), "90");
    EXPECT_EQ(ch1.value("latch_time"), "30");
}

} // namespace

namespace {

TEST(FaceAlarmSwitchDelegate, a_left_release_on_the_switch_toggles_its_value_and_a_press_alone_does_not)
{
    QStandardItemModel model(3, 2);
    const int values[] = {0, 5, 1};
    for (int row = 0; row < 3; ++row)
        model.setData(model.index(row, 1), values[row], kvFaceAlarmDelegate::kSwitchRole);
    kvFaceAlarmDelegate delegate;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 120, 40);
    const QPoint onSwitch = kvFaceAlarmDelegate::switchRect(option.rect).center();
    auto send = [&](QEvent::Type type, int row, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        QMouseEvent event(type, at, button, button, Qt::NoModifier);
        return delegate.EnableEvent(&event, option, model.index(row, 1), &model);
    };
    EXPECT_FALSE(send(QEvent::MouseButtonPress, 0, onSwitch));
    EXPECT_EQ(model.data(model.index(0, 1), kvFaceAlarmDelegate::kSwitchRole).toInt(), 0);
    EXPECT_TRUE(send(QEvent::MouseButtonRelease, 0, onSwitch));
    EXPECT_EQ(model.data(model.index(0, 1), kvFaceAlarmDelegate::kSwitchRole).toInt(), 1);
    EXPECT_TRUE(send(QEvent::MouseButtonRelease, 1, onSwitch));
    EXPECT_EQ(model.data(model.index(1, 1), kvFaceAlarmDelegate::kSwitchRole).toInt(), 0);
    // Outside the switch, with the right button or in another column: nothing.
    EXPECT_FALSE(send(QEvent::MouseButtonRelease, 2, QPoint(2, 2)));
    EXPECT_FALSE(send(QEvent::MouseButtonRelease, 2, onSwitch, Qt::RightButton));
    QMouseEvent release(QEvent::MouseButtonRelease, onSwitch, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(delegate.EnableEvent(&release, option, model.index(2, 0), &model));
    EXPECT_EQ(model.data(model.index(2, 1), kvFaceAlarmDelegate::kSwitchRole).toInt(), 1);
}

} // namespace

namespace {

TEST_F(AlarmPage, a_failed_group_read_shows_its_hint_on_the_group_page)
{
    const int peer = startPeer(catalogue({}, {}));
    QJsonObject cat = catalogue();
    QJsonObject alarm = cat.value("alarm").toObject();
    alarm.insert("knobs", QJsonObject{{"/API/AI/FDGroup/Get", QJsonObject{{"empty", true}}}});
    cat.insert("alarm", alarm);
    peers[size_t(peer)].setCatalogue(cat);
    addRecorder(1, "NVR", peer, kAllPages);
    makePage();
    click(1);
    ASSERT_TRUE(saidLast("-" + T(208)));
    ASSERT_TRUE(settled());
    EXPECT_EQ(page->StackedWidget->currentIndex(), 0);
    EXPECT_FALSE(page->m_pLaNopermission->isHidden());
    EXPECT_EQ(page->m_pLaNopermission->text(), T(373));
    EXPECT_TRUE(page->m_FDtabelView->isHidden());
    EXPECT_FALSE(page->m_pBtnFDRefresh->isHidden());
}

TEST_F(AlarmPage, the_shared_refresh_reads_again_and_draws_the_first_channel)
{
    openRecorder();
    pressFunction(CD);
    ASSERT_TRUE(settled());
    page->m_pComboxBuzzer->setCurrentIndex(0); // an unsaved edit
    page->currentChannelChange(ch(2));
    ASSERT_EQ(page->currentChannelName(), ch(2));
    messages.clear();
    page->m_pBtnSharedRefresh->click();
    ASSERT_TRUE(saidLast("+" + T(1236)));
    ASSERT_TRUE(settled());
    EXPECT_EQ(peers[0].paths().mid(3), (QStringList{"/API/AI/Setup/CD/Range", "/API/AI/Setup/CD/Get"}));
    EXPECT_EQ(page->currentChannelName(), ch(1));
    EXPECT_EQ(page->m_pComboxBuzzer->currentIndex(), 2); // the device's 90 seconds again
}

} // namespace

namespace {

// The program's own busy dialog runs modally: every chain must run inside it
// and stop it, or the operator's action would not return.
TEST_F(AlarmPage, every_chain_runs_inside_the_modal_busy_dialog_and_closes_it)
{
    const int peer = startPeer(catalogue());
    addRecorder(1, "NVR", peer, kAllPages);
    kvWaitingDialog busy;
    kvAlarmWidgetEnv e = env();
    e.startWait = [&busy](QWidget *over, int seconds) { busy.startWaitForDialg(over, seconds); };
    e.stopWait = [&busy] { busy.stopWaitForDialg(); };
    page = std::make_unique<kvAlarmWidget>(nullptr, e);
    page->show();
    click(1); // returns once the group reply closed the dialog
    EXPECT_EQ(messages, QStringList{"+" + T(1236)});
    EXPECT_EQ(page->groupModel()->rowCount(), 5);
    pressFunction(CD);
    EXPECT_EQ(messages.last(), "+" + T(1236));
    EXPECT_EQ(page->recordButtons().size(), 12);
    page->m_pBtnSharedSave->click();
    EXPECT_EQ(messages.last(), "+" + T(222));
    pressFunction(FaceAttendance);
    EXPECT_EQ(messages.last(), "+" + T(1236));
    EXPECT_FALSE(page->refreshing());
    EXPECT_FALSE(page->saving());
    // The replies closed the dialog, not its limit: the limit's timer is stopped.
    EXPECT_FALSE(busy.timeoutTimer().isActive());
}

// The face group table's header captions that do not read whole on the
// header's one line, or rows that lie below the table's fixed height.
class AlarmPageEnglish : public AlarmPage {
protected:
    QHeaderView *header() const { return page->m_FDtabelView->horizontalHeader(); }
    QString cutHeaderCaptions()
    {
        QApplication::sendPostedEvents();
        QApplication::processEvents();
        QStringList cut;
        QHeaderView *h = header();
        const QFontMetrics fm = h->fontMetrics();
        const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        for (int i = 0; i < h->count(); ++i) {
            const QString text = h->model()->headerData(i, Qt::Horizontal).toString().trimmed();
            if (text.isEmpty())
                continue;
            const int width = h->sectionSize(i) - 2 * margin;
            if (fm.horizontalAdvance(text) > width)
                cut << QStringLiteral("%1: %2 px of text in a %3 px column").arg(text).arg(fm.horizontalAdvance(text)).arg(width);
        }
        QTableView *table = page->m_FDtabelView;
        const int rows = table->model()->rowCount();
        if (rows > 0 && table->rowViewportPosition(rows - 1) + table->rowHeight(rows - 1) > table->viewport()->height())
            cut << QStringLiteral("the last row lies below the table's %1 px").arg(table->viewport()->height());
        return cut.join(QLatin1String("; "));
    }
};

// The face group table, a linkage function and the attendance page in the
// client's English texts: every shown text reads whole.
TEST_F(AlarmPageEnglish, the_pages_show_their_english_texts_whole)
{
    textfit::loadEnglish();
    const QString loaded = LoadStringFromID(1236);
    ASSERT_NE(loaded, T(1236)) << "the English language file";
    const int peer = startPeer(catalogue());
    addRecorder(1, QStringLiteral("NVR"), peer, kAllPages);
    makePage();
    click(1);
    ASSERT_TRUE(saidLast("+" + loaded));
    ASSERT_TRUE(settled());
    EXPECT_EQ(textfit::cutTexts(*page).toStdString(), "") << "face groups";
    EXPECT_EQ(cutHeaderCaptions().toStdString(), "") << "at 1280 px";
    picture("alarm_config_en_groups");
    page->resize(2400, 860);
    ASSERT_TRUE(kvtest::waitUntil([&] { return header()->width() > 1800; }, 20000));
    EXPECT_EQ(cutHeaderCaptions().toStdString(), "") << "at 2400 px";
    page->resize(1280, 860);
    ASSERT_TRUE(kvtest::waitUntil([&] { return header()->width() < 1100; }, 20000));
    EXPECT_EQ(cutHeaderCaptions().toStdString(), "") << "back at 1280 px";
    for (const auto &f : {std::make_pair(int(CD), "alarm_config_en_linkage"),
                          std::make_pair(int(FaceAttendance), "alarm_config_en_attendance")}) {
        SCOPED_TRACE(f.second);
        messages.clear();
        pressFunction(f.first);
        ASSERT_TRUE(saidLast("+" + loaded));
        ASSERT_TRUE(settled());
        EXPECT_EQ(textfit::cutTexts(*page).toStdString(), "");
        picture(QLatin1String(f.second));
    }
    // The other tests of this program read "T<n>".
    kvtest::reloadNumberedTexts();
}

} // namespace

namespace {

// The page ground follows the colour editions (gold, ruby, slate, graphite,
// maroon, jade, violet, tangerine); the gold and slate editions also darken
// the three page bodies. Editions known for other things keep the default.
TEST_F(Fixture, the_colour_edition_colours_the_page_and_darkens_the_gold_and_slate_bodies)
{
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    const struct {
        const char *name;
        bool KvAppSettings::*flag;
        QColor ground;
        bool darkBodies;
    } rows[] = {
        {"gold", &KvAppSettings::isDarvo, QColor(119, 119, 119), true},
        {"ruby", &KvAppSettings::isTrevik, QColor(185, 185, 185), false},
        {"slate", &KvAppSettings::isCharcoal, QColor(73, 73, 73), true},
        {"graphite", &KvAppSettings::isRuskel, QColor(83, 83, 83), false},
        {"maroon", &KvAppSettings::isBriggan, QColor(234, 234, 234), false},
        {"jade", &KvAppSettings::isPallum, QColor(211, 229, 218), false},
        {"violet", &KvAppSettings::isOskary, QColor(221, 208, 231), false},
        {"tangerine", &KvAppSettings::isCendrix, QColor(242, 225, 207), false},
        {"tolva", &KvAppSettings::isTolva, QColor(214, 226, 236), false},
        {"kemro", &KvAppSettings::isKemro, QColor(214, 226, 236), false},
        {"quarn", &KvAppSettings::isQuarn, QColor(214, 226, 236), false},
        {"none", nullptr, QColor(214, 226, 236), false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.flag)
            settings->*row.flag = true;
        makePage();
        if (row.flag)
            settings->*row.flag = false;
        EXPECT_EQ(page->palette().color(QPalette::Window), row.ground);
        for (int i = 0; i < page->StackedWidget->count(); ++i)
            EXPECT_EQ(page->StackedWidget->widget(i)->palette().color(QPalette::Window), row.ground) << i;
        for (QWidget *body : {page->scrollArea_shared, page->scrollArea_FA, page->m_FDwidget})
            EXPECT_EQ(body->styleSheet().contains(QLatin1String("background:#494949")), row.darkBodies);
        if (QLatin1String(row.name) == QLatin1String("gold"))
            picture(QStringLiteral("ai_alarm_page_gold_edition"));
    }
}

} // namespace

// The alarm configuration page on Alarm.db and the channel alarm service: the
// alarm types per edition, the columns per alarm type, the linkage rows of
// devices and channels with their edits, saves and reload after a restart,
// the AI alarm groups, the channel selection dialog, the schedule tab and
// pictures of every tab.
#include "AlarmPageFixture.h"

#include "KvAppSettings.h"

#include "Dialog_Alarm_SelDev.h"
#include "KvAlarmLinkagePlan.h"
#include "Dialog_Base.h"
#include "KvAlarmLinkDelegate.h"
#include "KvClientSvgPushBtn.h"
#include "KvConnectionBurst.h"
#include "KvEquipmentHeadView.h"
#include "KvModifySchedule.h"
#include "KvAlarmScheduleBoard.h"
#include "KvScheduleDelegate.h"
#include "KvFaceDevBtn.h"
#include "kvAlarmSpkAudioConfig.h"
#include "kvAlarmSpkTableView.h"
#include "KvIpcRelationModel.h"
#include "KvSpeakerConfigEnv.h"
#include "kvSpeakerRelation.h"
#include "kvDevTreeView.h"
#include "KvXPComboBox.h"
#include "KvTreeView.h"
#include "kvAIAlarmGroup.h"
#include "kvBaseLineEdit.h"
#include "kvTreeModelProxy.h"
#include "kvArmingModel.h"
#include "kvpopupwidget.h"

#include "KvClientStyleSheet.h"

#include <QAction>
#include <QApplication>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QHeaderView>
#include <QScrollBar>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>

#include <cstring>
#include <functional>

namespace {

// The ids of the offered alarm types in list order; the texts are dropped so that a whole edition
// can be compared with one list.
QList<int> types(const AlarmConfigPage &p)
{
    QList<int> out;
    for (const auto &entry : p.alarmTypes())
        out << entry.first;
    return out;
}

// ---- alarm types and columns ----

TEST_F(AlarmPageTest, alarm_types_follow_the_edition)
{
    makePage();
    // The default edition's list is kept as the base from which the expectation for the third
    // edition is worked out.
    const QList<int> all = types(*page);
    EXPECT_EQ(all.size(), 44);
    EXPECT_EQ(page->getCurAlarmType(), 0);
    // Type 0 is selected at combo box index 1, not 0, so an index of the box must not be taken for
    // an alarm type.
    EXPECT_EQ(page->form().m_pComboxAlarm->currentIndex(), 1);
    EXPECT_EQ(page->typeList()->item(0)->text(), page->alarmTypes().first().second);

    editions.tolva = true;
    makePage();
    EXPECT_EQ(types(*page), (QList<int>{0, 8, 42, 17, 5, 6, 7, 10, 11, 12, 18, 16, 25, 26, 28, 29, 31, 32, 35}));

    // Back to the defaults first, otherwise the previous edition's flag would still be set and the
    // two would mix. The page is made anew after each change.
    editions = kvalarmpage::Editions();
    editions.denvar = true;
    makePage();
    // Entries 7 to 22, 29 and 30 of the list are not offered; 23 (type 18) is.
    QList<int> expected = all;
    // Entries 7 to 22 are 16 types, and 29 and 30 are two more: these 18. removeAll() keeps the
    // order of the rest, so the comparison also checks the order.
    for (int type : {14, 5, 6, 7, 10, 11, 12, 23, 19, 20, 21, 22, 9, 43, 44, 45, 46, 47})
        expected.removeAll(type);
    EXPECT_EQ(types(*page), expected);
    EXPECT_TRUE(types(*page).contains(18));
}

TEST_F(AlarmPageTest, type_search_hides_rows_without_the_text_and_hiding_clears_it)
{
    makePage();
    QListWidget *list = page->typeList();
    page->typeSearchEdit()->setText(QStringLiteral("PIR"));
    int shown = 0;
    // Row 0 is left out of the count because the search does not hide it, whatever the text; that
    // is checked on its own afterwards.
    for (int row = 1; row < list->count(); ++row)
        shown += list->item(row)->isHidden() ? 0 : 1;
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(list->item(0)->isHidden());
    // The hide event is sent straight to the search field, as if its list had closed. The emptied
    // field must bring the hidden rows back, or the next opening would show a shortened list
    // without a reason in sight.
    QEvent hide(QEvent::Hide);
    QApplication::sendEvent(page->typeSearchEdit(), &hide);
    EXPECT_TRUE(page->typeSearchEdit()->text().isEmpty());
    for (int row = 1; row < list->count(); ++row)
        EXPECT_FALSE(list->item(row)->isHidden());
}

TEST_F(AlarmPageTest, columns_follow_the_alarm_type_class)
{
    struct Case {
        const char *name;
        int type;
        bool channelRows;
        bool quarn;
        bool silver;
        bool email;
        QList<int> shown; // of columns 2 to 11 (the schedule, 8, always)
    };
    // Reading the cases against each other: channel rows add column 2, the Quarn edition adds 11,
    // and missing e-mail support takes away 7. The AI types keep just 4 and 8 of the usual set;
    // column 9 comes with the face alarm on device rows and with the plate alarm of the silver
    // scheme.
    const Case cases[] = {
        {"motion, devices", 0, false, false, false, true, {3, 4, 5, 6, 7, 8, 10}},
        {"motion, channels, Quarn", 0, true, true, false, true, {2, 3, 4, 5, 6, 7, 8, 10, 11}},
        {"AI type, devices", 25, false, false, false, true, {4, 8}},
        {"face alarm (AI), devices", 34, false, false, false, true, {4, 8, 9}},
        {"face alarm (AI), channels", 34, true, false, false, true, {2, 4, 8}},
        {"video loss", 2, false, false, false, true, {3, 6, 7, 8, 10}},
        {"offline, Quarn", 17, false, true, false, true, {3, 6, 7, 8, 10, 11}},
        {"plate alarm, silver scheme", 35, false, true, true, true, {3, 4, 5, 6, 7, 8, 9, 10}},
        {"no e-mail", 0, false, false, false, false, {3, 4, 5, 6, 8, 10}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts from default editions, so a flag of one case does not reach the next.
        editions = kvalarmpage::Editions();
        editions.quarn = c.quarn;
        editions.silver = c.silver;
        KvChannelAlarmConfig::Edition ed;
        ed.facePlateAlarmPopup = c.silver;
        // This edition is held outside the page, in the config class, so it has to be set before
        // the page is made. It is put back to the default after the loop, because it would
        // otherwise outlive the test.
        KvChannelAlarmConfig::setEdition(ed);
        email = c.email;
        makePage();
        // The first load meets a table without columns: the e-mail column
        // shows until the first reload, with or without e-mail support.
        EXPECT_FALSE(page->form().m_pLinkTableView->isColumnHidden(kvAlarmLinkModel::ColEmail));
        page->setConfigStyle(c.type, c.channelRows);
        QList<int> shown;
        for (int col = 2; col <= 11; ++col) {
            if (!page->form().m_pLinkTableView->isColumnHidden(col))
                shown << col;
        }
        EXPECT_EQ(shown, c.shown);
    }
    KvChannelAlarmConfig::setEdition(KvChannelAlarmConfig::Edition());
}

TEST_F(AlarmPageTest, unticked_groups_become_the_exclusion_texts)
{
    makePage();
    DeviceIteminfo *d = device(1);
    // The map is sorted by group id, so the unticked groups 7 and 12 join to "7-12" in that order.
    // In the plate map the one group is ticked, so nothing is added to that text.
    d->m_faceAlarm = {{3, true}, {7, false}, {12, false}};
    d->m_lpAlarm = {{5, true}};
    QString face;
    QString plate = QStringLiteral("9");
    page->getLPFaceAlarm(d, face, plate);
    EXPECT_EQ(face, QStringLiteral("7-12"));
    EXPECT_EQ(plate, QStringLiteral("9")); // appended to, not cleared
}

// ---- linkage rows ----

TEST_F(AlarmPageTest, device_rows_are_online_recorders_and_cameras_in_id_order)
{
    // Set before the page is made: the rows copy the stored records when they load, and a later
    // change would not show in them.
    stored(1, false)->TriggerRecord.set(0);
    makePage();
    kvAlarmLinkModel *m = page->linkModel();
    EXPECT_FALSE(m->isChannelMode());
    EXPECT_EQ(rowNames(), (QStringList{"NVR-A", "Cam-B", "NVR-C"}));
    EXPECT_EQ(m->index(0, kvAlarmLinkModel::ColRecord).data().toString(), "ON");
    EXPECT_EQ(m->index(1, kvAlarmLinkModel::ColRecord).data().toString(), "OFF");
    EXPECT_EQ(m->index(0, kvAlarmLinkModel::ColSchedule).data().toString(), schedules->schedules().at(0)->name);
    EXPECT_EQ(m->index(0, kvAlarmLinkModel::ColAIGroup).data(Qt::EditRole).toULongLong(), 1u);
    // A copy: editing the row leaves the stored record alone until saved.
    EXPECT_TRUE(m->setData(m->index(0, kvAlarmLinkModel::ColSound), true));
    EXPECT_FALSE(stored(1, false)->TriggerSound.test(0));
    // The AI group and device name cells refuse edits: setData() returns false and leaves them as
    // they are.
    EXPECT_FALSE(m->setData(m->index(0, kvAlarmLinkModel::ColAIGroup), 5));
    EXPECT_FALSE(m->setData(m->index(0, kvAlarmLinkModel::ColDevice), QStringLiteral("x")));
}

TEST_F(AlarmPageTest, channel_rows_load_and_fall_back_or_stay_with_a_reason)
{
    makePage();
    // The rows have two modes. updateDevChannel() switches to the channels it is given if the
    // alarm type has channel rows and the device is online; otherwise it explains itself with a
    // message.
    kvAlarmLinkModel *m = page->linkModel();
    m->updateDevChannel(channelsOf(1));
    EXPECT_TRUE(m->isChannelMode());
    EXPECT_EQ(rowNames(), (QStringList{"NVR-A ch1", "NVR-A ch2", "NVR-A ch3", "NVR-A ch4"}));
    EXPECT_EQ(m->index(0, kvAlarmLinkModel::ColDevice).data().toString(), "NVR-A");
    EXPECT_FALSE(page->form().m_pLinkTableView->isColumnHidden(kvAlarmLinkModel::ColChannel));

    // The offline alarm has no channel rows: a message and the device rows.
    ASSERT_TRUE(page->selectAlarmType(17));
    m->updateDevChannel(channelsOf(1));
    EXPECT_FALSE(m->isChannelMode());
    EXPECT_EQ(alarmui::lastMessage(), LoadStringFromID(2457));
    EXPECT_EQ(rowNames(), (QStringList{"NVR-A", "Cam-B", "NVR-C"}));

    // An offline device: a message, and the rows stay.
    ASSERT_TRUE(page->selectAlarmType(0));
    // The device is still online here, so its channel rows load. They are the state that must
    // survive the refused call further down.
    m->updateDevChannel(channelsOf(3));
    ASSERT_TRUE(m->isChannelMode());
    device(3)->m_connectStatus = 0;
    // Cleared so that the text read next can only come from the following call.
    alarmui::clearMessage();
    m->updateDevChannel(channelsOf(3));
    EXPECT_EQ(alarmui::lastMessage(), LoadStringFromID(2407));
    EXPECT_EQ(rowNames(), (QStringList{"NVR-C ch1", "NVR-C ch2"}));
}

TEST_F(AlarmPageTest, a_reload_after_a_failure_shows_no_success)
{
    makePage();
    kvAlarmLinkModel *m = page->linkModel();
    alarmui::clearMessage();
    page->form().m_btnReset->click();
    // The reference case: with the devices online, the reset button ends with the success message
    // 209.
    EXPECT_EQ(alarmui::lastMessage(), LoadStringFromID(209));
    m->updateDevChannel(channelsOf(3));
    // The device goes offline after its channel rows were loaded, so the reload is what fails. The
    // last message has to be the reason; a 209 after it would cover it up.
    device(3)->m_connectStatus = 0;
    alarmui::clearMessage();
    page->form().m_btnReset->click();
    EXPECT_EQ(alarmui::lastMessage(), LoadStringFromID(2407));
}

TEST_F(AlarmPageTest, bulk_edits_skip_hidden_rows_but_the_row_switch_and_check_column_do_not)
{
    makePage();
    kvAlarmLinkModel *m = page->linkModel();
    // The filter ignores case: "nvr" keeps NVR-A and NVR-C and hides Cam-B in row 1. The view
    // hides the row and the config's shown flag goes false, so view and model agree on which rows
    // a bulk edit may touch.
    page->form().m_FilterLinkEdit->setText(QStringLiteral("nvr"));
    EXPECT_TRUE(page->form().m_pLinkTableView->isRowHidden(1));
    EXPECT_FALSE(m->configs().at(1)->shown);
    // The configs hold one value per alarm type; this is the index of the type the page has
    // selected, 0.
    const int t = 0;
    m->AlarmColumnChange(kvAlarmLinkModel::ColRecord, 1);
    m->AlarmColumnChange(kvAlarmLinkModel::ColLevel, 2);
    EXPECT_TRUE(m->configs().at(0)->TriggerRecord.test(t));
    EXPECT_FALSE(m->configs().at(1)->TriggerRecord.test(t));
    EXPECT_EQ(m->configs().at(2)->AlarmLevel.at(t), 2);
    EXPECT_EQ(m->configs().at(1)->AlarmLevel.at(t), 0);
    // Switches on the actions of the visible rows and sets their schedule to 2. AlarmAllOff() is
    // the counterpart and puts the schedule back to 1.
    m->AlarmAllOn();
    for (int row : {0, 2}) {
        const KvChannelAlarmConfig *c = m->configs().at(row);
        EXPECT_TRUE(c->TriggerSound.test(t) && c->TriggerCapture.test(t) && c->TriggerPopup.test(t) && c->TriggerEmail.test(t));
        EXPECT_EQ(c->ScheduleID.at(t), 2u);
        EXPECT_EQ(c->AlarmLevel.at(t), 2); // level and check stay
    }
    EXPECT_FALSE(m->configs().at(1)->TriggerSound.test(t));
    m->AlarmAllOff();
    EXPECT_FALSE(m->configs().at(0)->TriggerRecord.test(t));
    EXPECT_EQ(m->configs().at(0)->ScheduleID.at(t), 1u);
    // The row switch and the check column reach the hidden row too.
    QSignalSpy header(m, &kvAlarmLinkModel::checkStateToHeaderView);
    // Addresses the row by number, so being hidden does not protect it. It sets the actions and
    // the schedule together, as the all-on switch does.
    m->AlarmRowChange(1, 1);
    EXPECT_TRUE(m->configs().at(1)->TriggerRecord.test(t));
    EXPECT_EQ(m->configs().at(1)->ScheduleID.at(t), 2u);
    m->CheckColumnChange(0);
    for (const KvChannelAlarmConfig *c : m->configs())
        EXPECT_EQ(c->Checkbox.at(t), 0);
    // One row of three is ticked now, so the header is told 1, partly checked. The states follow
    // Qt's numbers: 0 unchecked, 1 partly, 2 checked.
    EXPECT_TRUE(m->setData(m->index(1, kvAlarmLinkModel::ColCheck), 2));
    ASSERT_FALSE(header.isEmpty());
    EXPECT_EQ(header.last().at(0).toInt(), 1);
    // A type change empties the filter and shows every row again.
    ASSERT_TRUE(page->selectAlarmType(8));
    EXPECT_TRUE(page->form().m_FilterLinkEdit->text().isEmpty());
    EXPECT_FALSE(page->form().m_pLinkTableView->isRowHidden(1));
    EXPECT_EQ(m->alarmType(), 8);
}

TEST_F(AlarmPageTest, header_check_box_and_row_menu_drive_the_model)
{
    makePage();
    page->show();
    // Lets the layout run, so that the header and cell rectangles used for the mouse positions are
    // real ones.
    QApplication::processEvents();
    kvAlarmLinkModel *m = page->linkModel();
    KvAlarmHeadView *head = page->linkHeader();
    editions.quarn = true;
    // The check column is not shown for the edition the page was made with, so the test shows it
    // by hand and lets the header lay out again.
    page->form().m_pLinkTableView->setColumnHidden(kvAlarmLinkModel::ColCheck, false);
    QApplication::processEvents();
    m->CheckColumnChange(0);
    // Makes the model work out the header state from its rows again; it must be 0 for the click
    // that follows to turn it to 2.
    m->analyseDataChange();
    EXPECT_EQ(head->checkState(), 0);
    const QPoint box = head->checkBoxRect(KvAlarmHeadView::kCheckSection).center();
    // The header box reacts to the release alone, so no press is sent. Going from 0 to 2 there has
    // to tick the rows as well.
    alarmui::mouse(head->viewport(), QEvent::MouseButtonRelease, box);
    EXPECT_EQ(head->checkState(), 2);
    for (const KvChannelAlarmConfig *c : m->configs())
        EXPECT_EQ(c->Checkbox.at(0), 2);
    // The row menu: "OFF" on row 2 switches the five actions off and the schedule to 1.
    m->AlarmRowChange(2, 1);
    KvAlarmLinkDelegate *delegate = page->linkDelegate();
    QAction *off = nullptr;
    // The runner stands in for showing the menu, which would wait for a user. It triggers the
    // entry while the menu still exists; afterwards the pointer is just compared with null, to
    // prove that the menu was opened and had the entry.
    delegate->setMenuRunner([&](kvPopMenuWidget *menu, const QPoint &) {
        for (QAction *a : menu->actions()) {
            if (a->text() == QLatin1String("OFF"))
                off = a;
        }
        if (off)
            off->trigger();
    });
    QTableView *table = page->form().m_pLinkTableView;
    const QRect cell = table->visualRect(m->index(2, kvAlarmLinkModel::ColDevice));
    // The menu opens from the arrow at the right end of the device cell, 8 pixels in from the
    // edge.
    const QPoint arrow(cell.right() - 8, cell.center().y());
    alarmui::mouse(table->viewport(), QEvent::MouseButtonPress, arrow);
    alarmui::mouse(table->viewport(), QEvent::MouseButtonRelease, arrow);
    ASSERT_NE(off, nullptr);
    EXPECT_FALSE(m->configs().at(2)->TriggerSound.test(0));
    EXPECT_EQ(m->configs().at(2)->ScheduleID.at(0), 1u);
}

TEST_F(AlarmPageTest, save_copies_rows_spreads_devices_to_channels_and_survives_a_restart)
{
    makePage();
    kvAlarmLinkModel *m = page->linkModel();
    ASSERT_TRUE(page->selectAlarmType(8));
    // Device mode: NVR-A pops up and records on PIR at level 3.
    m->setData(m->index(0, kvAlarmLinkModel::ColPopup), true);
    m->setData(m->index(0, kvAlarmLinkModel::ColRecord), true);
    m->setData(m->index(0, kvAlarmLinkModel::ColLevel), 3);
    m->setData(m->index(0, kvAlarmLinkModel::ColSchedule), QVariant::fromValue<quint64>(2)); // "ON"
    // The save finishes later, in the event loop, so the spy is set up before the click in order
    // not to miss the signal.
    QSignalSpy saved(service.get(), &kvChannelAlarm::saveFinished);
    page->form().m_btnSave->click();
    ASSERT_TRUE(kvtest::waitUntil([&] { return saved.count() == 1; }, 10000));
    EXPECT_TRUE(saved.at(0).at(0).toBool());
    // Saving in device mode copies the row's settings to the channels of that device, 101 to 104,
    // in addition to the device's own record.
    for (quint64 id : {101u, 102u, 103u, 104u}) {
        EXPECT_TRUE(stored(id, true)->TriggerPopup.test(8)) << id;
        EXPECT_EQ(stored(id, true)->AlarmLevel.at(8), 3) << id;
    }
    EXPECT_TRUE(stored(1, false)->TriggerRecord.test(8));
    EXPECT_FALSE(stored(301, true)->TriggerPopup.test(8)); // another device

    // Channel mode: channel 302 of NVR-C gets e-mail only.
    m->updateDevChannel(channelsOf(3));
    // Row 1 is the second channel, 302. In channel mode the save must touch that channel and leave
    // its neighbour 301 alone.
    m->setData(m->index(1, kvAlarmLinkModel::ColEmail), true);
    page->form().m_btnSave->click();
    ASSERT_TRUE(kvtest::waitUntil([&] { return saved.count() == 2; }, 10000));
    EXPECT_TRUE(stored(302, true)->TriggerEmail.test(8));
    EXPECT_FALSE(stored(301, true)->TriggerEmail.test(8));

    // A restart: the service reads Alarm.db again and a new page shows the values.
    page.reset();
    // The page goes first, then the service whose records it shows.
    service.reset();
    // The records live in a static map and outlive the service object. Without emptying it, the
    // values checked below could come from memory instead of from Alarm.db. The map owns its
    // records, so they are deleted before it is cleared.
    qDeleteAll(kvChannelAlarm::m_alarmChs);
    kvChannelAlarm::m_alarmChs.clear();
    service = std::make_unique<kvChannelAlarm>();
    service->readAlarmConfig(nullptr);
    // The records are read in the background; the wait ends when the 12 expected ones are there,
    // and only then is the page made, because its rows are copied at that moment.
    ASSERT_TRUE(kvtest::waitUntil([] { return kvChannelAlarm::m_alarmChs.size() == 12; }, 10000));
    makePage();
    ASSERT_TRUE(page->selectAlarmType(8));
    m = page->linkModel();
    EXPECT_EQ(m->index(0, kvAlarmLinkModel::ColPopup).data().toString(), "ON");
    EXPECT_EQ(m->index(0, kvAlarmLinkModel::ColLevel).data(Qt::EditRole).toInt(), 3);
    EXPECT_EQ(m->index(1, kvAlarmLinkModel::ColPopup).data().toString(), "OFF");
    m->updateDevChannel(channelsOf(1));
    // Row 3 is channel 104. It was not edited itself: its "ON" comes from the device row saved
    // above.
    EXPECT_EQ(m->index(3, kvAlarmLinkModel::ColRecord).data().toString(), "ON");
    m->updateDevChannel(channelsOf(3));
    EXPECT_EQ(m->index(1, kvAlarmLinkModel::ColEmail).data().toString(), "ON");
    EXPECT_EQ(m->index(0, kvAlarmLinkModel::ColEmail).data().toString(), "OFF");

    // The next PIR alarm of channel 102 pops up and records; one of NVR-C does not.
    auto plan = [](quint64 channel) {
        // Asks the planner what a PIR alarm of this channel would do now. The input describes a
        // client that has finished starting, so what decides is the stored config and its
        // schedule.
        KvAlarmLinkageInput in;
        in.config = stored(channel, true);
        in.type = 8;
        in.state = 1;
        // Uses the current time. This is why the edit above also set the schedule: the result must
        // hold whenever the test runs.
        in.armed = kvChannelAlarm::checkAlarmConfig(in.config, 8, QDateTime::currentDateTime());
        in.startupDone = true;
        in.splashHidden = true;
        in.popupMode = 1;
        return planAlarmLinkage(in);
    };
    const KvAlarmLinkagePlan linked = plan(102);
    EXPECT_EQ(linked.popup, KvAlarmLinkagePlan::Popup::Video);
    EXPECT_TRUE(linked.record);
    EXPECT_EQ(linked.level, 3);
    const KvAlarmLinkagePlan untouched = plan(301);
    EXPECT_EQ(untouched.popup, KvAlarmLinkagePlan::Popup::None);
    EXPECT_FALSE(untouched.record);
}

// A silent refusal would let the operator take the unsaved rows for stored.
TEST_F(AlarmPageTest, a_channel_save_for_an_offline_device_says_so_and_writes_nothing)
{
    makePage();
    kvAlarmLinkModel *m = page->linkModel();
    m->updateDevChannel(channelsOf(3));
    m->setData(m->index(0, kvAlarmLinkModel::ColEmail), true);
    // Taken offline after the rows were loaded and edited, so the save is the step that is
    // refused.
    device(3)->m_connectStatus = 0;
    alarmui::clearMessage();
    QSignalSpy saved(service.get(), &kvChannelAlarm::saveFinished);
    m->SaveAlarmConfig();
    EXPECT_EQ(alarmui::lastMessage(), LoadStringFromID(2407));
    EXPECT_FALSE(stored(301, true)->TriggerEmail.test(0));
    // The stored record must not be marked as modified either, or a later save could still write a
    // change that was refused here.
    EXPECT_FALSE(stored(301, true)->modified);
    // Gives a queued saveFinished the chance to arrive before it is counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(saved.count(), 0);
}

TEST_F(AlarmPageTest, cell_editors_and_column_menus_carry_schedule_ids_and_levels)
{
    // Added before the page is made, with a copy of the plan of the second schedule. Its id is
    // read back from the list, since ids and row numbers are different things.
    schedules->addSchInfo(QStringLiteral("Nights"), schedules->schedules().at(1)->plan.data());
    const quint64 nights = schedules->schedules().last()->id;
    makePage();
    page->show();
    QApplication::processEvents();
    kvAlarmLinkModel *m = page->linkModel();
    KvAlarmLinkDelegate *delegate = page->linkDelegate();
    // Parent of the editors. They are deleted at the end of each round, before the host goes, so
    // none is deleted twice.
    QWidget host;
    struct Case {
        int column;
        QVariant chosen;
        QVariant stored;
    };
    const Case cases[] = {
        {kvAlarmLinkModel::ColSchedule, QVariant::fromValue<quint64>(nights), QVariant::fromValue<quint64>(nights)},
        {kvAlarmLinkModel::ColLevel, 2, 2},
        {kvAlarmLinkModel::ColPopup, true, true},
    };
    for (const Case &c : cases) {
        const QModelIndex cell = m->index(0, c.column);
        std::unique_ptr<QWidget> editor(delegate->createEditor(&host, QStyleOptionViewItem(), cell));
        auto *box = qobject_cast<QComboBox *>(editor.get());
        ASSERT_NE(box, nullptr) << c.column;
        // findData() gives -1 for a value the box does not offer, and the index check after it
        // turns that into a clear failure.
        box->setCurrentIndex(box->findData(c.chosen));
        ASSERT_GE(box->currentIndex(), 0) << c.column;
        // Both directions are covered: the chosen value goes from the editor into the model, is
        // read back from the cell, and then has to select the same entry in the editor again.
        delegate->setModelData(box, m, cell);
        EXPECT_EQ(cell.data(Qt::EditRole), c.stored) << c.column;
        delegate->setEditorData(box, cell);
        EXPECT_EQ(box->currentData(), c.chosen) << c.column;
    }
    // The device column has no editor, so the delegate returns null instead of an empty widget.
    EXPECT_EQ(delegate->createEditor(&host, QStyleOptionViewItem(), m->index(0, kvAlarmLinkModel::ColDevice)), nullptr);
    // The schedule column menu offers every schedule and sets the column to the one chosen.
    KvAlarmHeadView *head = page->linkHeader();
    QSignalSpy change(head, &KvAlarmHeadView::AlarmChange);
    const QPoint arrow = head->getBtnRect(kvAlarmLinkModel::ColSchedule).center();
    alarmui::mouse(head->viewport(), QEvent::MouseButtonRelease, arrow);
    // The menu hangs 30 pixels below the header's top, its right edge on the
    // last pixel of the section (the next section starts one pixel after it).
    const QRect shown = head->menu()->geometry();
    // QRect::right() is left + width - 1, the last pixel inside, while the next section's position
    // is the first pixel after the column. This is where the - 1 in the comparison below comes
    // from.
    const QPoint next = head->mapToGlobal(
        QPoint(head->sectionViewportPosition(kvAlarmLinkModel::ColSchedule + 1), KvAlarmHeadView::kMenuTop));
    EXPECT_EQ(shown.right(), next.x() - 1);
    EXPECT_EQ(shown.top(), next.y());
    const QList<QAction *> actions = head->menu()->actions();
    ASSERT_EQ(actions.size(), schedules->schedules().size());
    // The last entry is the schedule added above. The header reports the column and the schedule's
    // id, not its place in the menu, and the rows must then hold that id.
    actions.last()->trigger();
    head->hideheadMenu();
    ASSERT_EQ(change.count(), 1);
    EXPECT_EQ(change.at(0).at(0).toInt(), kvAlarmLinkModel::ColSchedule);
    EXPECT_EQ(change.at(0).at(1).toULongLong(), nights);
    for (const KvChannelAlarmConfig *c : m->configs())
        EXPECT_EQ(c->ScheduleID.at(0), nights);
    EXPECT_EQ(m->index(1, kvAlarmLinkModel::ColSchedule).data().toString(), QStringLiteral("Nights"));
}

// ---- AI alarm groups ----

QMap<qint64, QJsonObject> groups(std::initializer_list<qint64> ids)
{
    // Groups in the form the dialog takes: id mapped to an object with name and id. Being a QMap,
    // it lists them by rising id, which fixes the item positions the tests use.
    QMap<qint64, QJsonObject> out;
    for (qint64 id : ids)
        out.insert(id, QJsonObject{{"Name", QStringLiteral("group %1").arg(id)}, {"Id", id}});
    return out;
}

TEST_F(AlarmPageTest, ai_group_dialog_summary_ticks_and_wide_ids)
{
    DeviceIteminfo *d = device(1);
    // 4294967297. An item's type is an int and would cut it to another number, so the dialog keeps
    // the id in a data role.
    const qint64 wide = (qint64(1) << 32) + 1; // does not fit an item type
    d->m_faceAlarm = {{3, true}, {7, false}};
    d->m_lpAlarm = {};
    kvAIAlarmGroup dialog;
    dialog.setDevice(d);
    // The first map holds the face groups, the second the plate groups. The alarm map of the
    // device, set above, gives the ticks for those ids.
    dialog.setGroup(groups({3, 7}), groups({wide, 9}));
    QListWidget *face = dialog.faceList();
    // Two groups and the all-groups entry in front. With 3 ticked and 7 not, that entry is partly
    // checked.
    ASSERT_EQ(face->count(), 3);
    EXPECT_EQ(face->item(0)->type(), kvAIAlarmGroup::kAllGroupsType);
    EXPECT_EQ(face->item(0)->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(face->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(face->item(2)->checkState(), Qt::Unchecked);
    // An empty alarm map keeps the all-groups entry first; no group stands in for it.
    QListWidget *plate = dialog.plateList();
    ASSERT_EQ(plate->count(), 3);
    EXPECT_EQ(plate->item(0)->type(), kvAIAlarmGroup::kAllGroupsType);
    EXPECT_EQ(plate->item(1)->checkState(), Qt::Unchecked);
    // Ticking the last unticked group makes the summary Checked.
    face->item(2)->setCheckState(Qt::Checked);
    // The handler is called by hand with the changed item. It looks at the group entries and
    // brings the all-groups entry in line with them.
    dialog.FacecheckboxStateChanged(face->item(2));
    EXPECT_EQ(face->item(0)->checkState(), Qt::Checked);
    face->item(1)->setCheckState(Qt::PartiallyChecked); // saved as true
    // Item 2 is the wide id, because 9 sorts before it.
    EXPECT_EQ(plate->item(2)->data(kvAIAlarmGroup::kGroupIdRole).toULongLong(), qulonglong(wide));
    plate->item(2)->setCheckState(Qt::Checked);
    dialog.LPcheckboxStateChanged(plate->item(2));
    EXPECT_EQ(plate->item(0)->checkState(), Qt::PartiallyChecked);
    alarmui::savePicture(&dialog, QStringLiteral("alarm_ai_groups"));
    QSignalSpy done(&dialog, &Widget_DialogBase::doneRequest);
    dialog.saveButton()->click();
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultAccepted);
    // The save writes both maps back to the device. Group 3 was left partly checked above and is
    // stored as true; what counts is whether an entry is unchecked.
    EXPECT_EQ(d->m_faceAlarm, (QMap<qulonglong, bool>{{3, true}, {7, true}}));
    EXPECT_EQ(d->m_lpAlarm, (QMap<qulonglong, bool>{{9, false}, {qulonglong(wide), true}}));
    // Unticking the all-groups entry unticks every group.
    plate->item(0)->setCheckState(Qt::Unchecked);
    dialog.LPcheckboxStateChanged(plate->item(0));
    // ticks() covers the group entries alone; the all-groups entry is a summary and has no id to
    // store.
    EXPECT_EQ(kvAIAlarmGroup::ticks(plate), (QMap<qulonglong, bool>{{9, false}, {qulonglong(wide), false}}));

    // No groups and no alarm map: an empty list; a map without groups keeps
    // the all-groups entry alone, Partially checked (no group is ticked or
    // unticked; it showed Checked).
    d->m_faceAlarm = {};
    d->m_lpAlarm = {{4, true}};
    kvAIAlarmGroup bare;
    bare.setDevice(d);
    bare.setGroup({}, {});
    EXPECT_EQ(bare.faceList()->count(), 0);
    ASSERT_EQ(bare.plateList()->count(), 1);
    EXPECT_EQ(bare.plateList()->item(0)->type(), kvAIAlarmGroup::kAllGroupsType);
    EXPECT_EQ(bare.plateList()->item(0)->checkState(), Qt::PartiallyChecked);
    // The maps are rebuilt from the list entries, so the tick for group 4, which has no group any
    // more, disappears with the save.
    bare.onSaveData();
    EXPECT_TRUE(d->m_faceAlarm.isEmpty());
    EXPECT_TRUE(d->m_lpAlarm.isEmpty());
}

TEST_F(AlarmPageTest, ai_group_save_writes_the_exclusions_into_the_channels)
{
    makePage();
    DeviceIteminfo *d = device(1);
    d->m_faceGroups = {{3, QJsonObject{{"Name", "staff"}, {"Id", 3}}},
                       {7, QJsonObject{{"Name", "visitors"}, {"Id", 7}}}};
    d->m_faceAlarm = {{3, true}, {7, true}};
    // Plays the user. The runner gets the finished dialog, finds the group widget in it, changes
    // it, saves and returns the result the page would get from a real dialog. If the content is
    // something else, it returns -1 like a cancel, and the wait below fails.
    kvwidgets::setDialogRunner([](Dialog_Base *dlg) {
        auto *content = qobject_cast<kvAIAlarmGroup *>(dlg->contentWidget());
        if (!content)
            return -1;
        // Item 0 is the all-groups entry and item 1 is group 3, so this unticks group 7,
        // "visitors".
        content->faceList()->item(2)->setCheckState(Qt::Unchecked);
        content->onSaveData();
        return int(ResultAccepted);
    });
    QSignalSpy saved(service.get(), &kvChannelAlarm::saveFinished);
    page->setAIGroup(1);
    ASSERT_TRUE(kvtest::waitUntil([&] { return saved.count() == 1; }, 10000));
    // The unticked group ends up as the exclusion text "7" in the channels of the device; channel
    // 301 of another device keeps an empty text.
    for (quint64 id : {101u, 102u, 103u, 104u})
        EXPECT_EQ(stored(id, true)->AIFDAlarm, QStringLiteral("7")) << id;
    EXPECT_TRUE(stored(301, true)->AIFDAlarm.isEmpty());
    EXPECT_EQ(rows("SELECT AIFDAlarm FROM TChannelAlarmConfig WHERE ChannelID = 101 AND isChannel = 1"),
              QStringList{QStringLiteral("7")});
    // A cancelled dialog and an unknown device store nothing.
    kvwidgets::setDialogRunner([](Dialog_Base *) { return -1; });
    // The count stays at 1 after both calls: the result -1 ends the first one before anything is
    // saved, and device 77 does not exist.
    page->setAIGroup(1);
    page->setAIGroup(77);
    QCoreApplication::processEvents();
    EXPECT_EQ(saved.count(), 1);
}

// ---- channel selection ----

// The channel rows of a model, or those a tree view shows of it (rows not
// hidden, under rows not hidden).
QStringList channelsShown(QAbstractItemModel *m, const QModelIndex &parent = QModelIndex(),
                          const QTreeView *view = nullptr)
{
    QStringList out;
    for (int r = 0; r < m->rowCount(parent); ++r) {
        // Skipping a hidden row skips what is below it too, as the tree view shows nothing of it.
        if (view && view->isRowHidden(r, parent))
            continue;
        const QModelIndex i = m->index(r, 0, parent);
        // Rows with children are walked further down. A leaf counts as a channel if its text
        // contains " ch", so a device or group without children is not mistaken for one.
        if (m->rowCount(i) > 0)
            out += channelsShown(m, i, view);
        else if (i.data().toString().contains(QLatin1String(" ch")))
            out << i.data().toString();
    }
    return out;
}

QStringList channelsVisible(QTreeView *view) { return channelsShown(view->model(), QModelIndex(), view); }

TEST_F(AlarmPageTest, channel_selection_moves_the_ticked_channels_of_both_trees)
{
    // Starts without selected channels, so the right-hand tree is empty at first.
    tree->InitAlarmSetting({});
    Dialog_Alarm_SelDev dialog;
    dialog.setTitle(QStringLiteral("Motion"), QStringLiteral("NVR-A"));
    EXPECT_EQ(dialog.title(), QStringLiteral("[NVR-A] Motion"));
    dialog.setTitle(QStringLiteral("Motion"), QString());
    EXPECT_EQ(dialog.title(), QStringLiteral("Motion"));
    const QStringList online{"NVR-A ch1", "NVR-A ch2", "NVR-A ch3", "NVR-A ch4", "Cam-B ch1", "NVR-C ch1", "NVR-C ch2"};
    // Used where the order of the rows in the tree is not the point; the lists are compared in
    // alphabetical order.
    auto sorted = [](QStringList l) {
        l.sort();
        return l;
    };
    EXPECT_EQ(sorted(channelsShown(dialog.selectableProxy())), sorted(online)); // "Far ch1" is offline
    EXPECT_TRUE(channelsShown(dialog.selectedProxy()).isEmpty());
    // The trees show the tree model's own texts: a device row keeps its tip.
    int tipsSeen = 0;
    // A std::function because the lambda calls itself for the child rows. For each row it compares
    // the proxy's tip with the one of the source row behind it.
    std::function<void(const QModelIndex &)> sameTips = [&](const QModelIndex &parent) {
        kvTreeModelProxy *proxy = dialog.selectableProxy();
        for (int r = 0; r < proxy->rowCount(parent); ++r) {
            const QModelIndex i = proxy->index(r, 0, parent);
            const QString tip = proxy->mapToSource(i).data(Qt::ToolTipRole).toString();
            EXPECT_EQ(i.data(Qt::ToolTipRole).toString(), tip) << i.data().toString().toStdString();
            tipsSeen += tip.isEmpty() ? 0 : 1;
            sameTips(i);
        }
    };
    sameTips(QModelIndex());
    // The tree holds 7 channels, so more than 7 tips means that at least one comes from another
    // kind of row. It also keeps the comparison from passing on empty tips alone.
    EXPECT_GT(tipsSeen, 7);
    // Ticking moves nothing until a button is pressed.
    tree->setData(tree->getModelIndex(tree->getmChannel().value(102)), Qt::Checked, 386);
    // The two sides keep their ticks under different roles: 386 is the one the add button acts on,
    // 387 the one for channels already selected. Each step sets both, so that a tick left over
    // from before does not move a channel.
    tree->setData(tree->getModelIndex(tree->getmChannel().value(102)), Qt::Unchecked, 387);
    EXPECT_EQ(channelsShown(dialog.selectableProxy()).size(), 7);
    dialog.addButton()->click();
    EXPECT_EQ(channelsShown(dialog.selectedProxy()), QStringList{"NVR-A ch2"});
    EXPECT_EQ(channelsShown(dialog.selectableProxy()).size(), 6);
    // One tick on each side; "<<" moves both.
    tree->setData(tree->getModelIndex(tree->getmChannel().value(102)), Qt::Checked, 387);
    tree->setData(tree->getModelIndex(tree->getmChannel().value(102)), Qt::Unchecked, 386);
    tree->setData(tree->getModelIndex(tree->getmChannel().value(301)), Qt::Checked, 386);
    tree->setData(tree->getModelIndex(tree->getmChannel().value(301)), Qt::Unchecked, 387);
    // One press moves in both directions: 102 goes back to the left and 301 comes over to the
    // right, which leaves 301 as the sole selected channel.
    dialog.deleteButton()->click();
    EXPECT_EQ(channelsShown(dialog.selectedProxy()), QStringList{"NVR-C ch1"});
    EXPECT_EQ(tree->getSelectedAlarmLs(), QList<quint64>{301});
    // The filter narrows both trees by channel or device name, case ignored;
    // the channels stay on their sides.
    struct FilterCase {
        const char *text;
        QStringList selectable;
        QStringList selected;
    };
    // A device name matches the channels below it, as "nvr-c" shows on both sides. "Devices" finds
    // nothing, so the text of a higher row does not count as a match. The empty text brings the
    // rows back, still on their own sides.
    const FilterCase cases[] = {
        {"nvr-c", {"NVR-C ch2"}, {"NVR-C ch1"}},
        {"CH3", {"NVR-A ch3"}, {}},
        {"Devices", {}, {}},
        {"nothing", {}, {}},
        {"", {"Cam-B ch1", "NVR-A ch1", "NVR-A ch2", "NVR-A ch3", "NVR-A ch4", "NVR-C ch2"}, {"NVR-C ch1"}},
    };
    for (const FilterCase &c : cases) {
        dialog.filterEdit()->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(sorted(channelsVisible(dialog.selectableTree())), c.selectable) << c.text;
        EXPECT_EQ(channelsVisible(dialog.selectedTree()), c.selected) << c.text;
    }
    // A move keeps the typed filter.
    dialog.filterEdit()->setText(QStringLiteral("NVR-A"));
    tree->setData(tree->getModelIndex(tree->getmChannel().value(101)), Qt::Checked, 386);
    tree->setData(tree->getModelIndex(tree->getmChannel().value(101)), Qt::Unchecked, 387);
    dialog.addButton()->click();
    // Channel 301 is selected as well, but the filter "NVR-A" still hides it, so the moved channel
    // stands alone in the view.
    EXPECT_EQ(channelsVisible(dialog.selectedTree()), QStringList{"NVR-A ch1"});
    EXPECT_EQ(channelsVisible(dialog.selectableTree()), (QStringList{"NVR-A ch2", "NVR-A ch3", "NVR-A ch4"}));
    // The filter is emptied and the trees are opened so that the picture shows both sides in full.
    dialog.filterEdit()->clear();
    dialog.selectableTree()->expandAll();
    dialog.selectedTree()->expandAll();
    alarmui::savePicture(&dialog, QStringLiteral("alarm_channel_selection"));
    // "ON", the filter and the two buttons share the row under the trees,
    // side by side and whole inside the dialog.
    const QList<QWidget *> row{dialog.onBox(), dialog.filterEdit(), dialog.okButton(), dialog.cancelButton()};
    // Brought into the dialog's coordinates, because each widget's own position is relative to its
    // parent.
    const int treesBottom = dialog.selectableTree()->mapTo(&dialog, QPoint(0, dialog.selectableTree()->height())).y();
    QRect previous;
    for (QWidget *w : row) {
        const QRect r(w->mapTo(&dialog, QPoint(0, 0)), w->size());
        EXPECT_TRUE(dialog.rect().contains(r)) << w->metaObject()->className();
        EXPECT_GE(r.top(), treesBottom) << w->metaObject()->className();
        // Compared with the neighbour before it. The first widget meets an empty rectangle, which
        // does not intersect with anything.
        EXPECT_FALSE(r.intersects(previous)) << w->metaObject()->className();
        EXPECT_GE(r.width(), w->sizeHint().width()) << w->metaObject()->className();
        previous = r;
    }
    // The dialog's result: 1 for OK, -1 for Cancel.
    dialog.okButton()->click();
    EXPECT_EQ(dialog.result(), 1);
    // Accepting has closed the dialog, so it is shown again before Cancel is tried.
    dialog.show();
    dialog.cancelButton()->click();
    EXPECT_EQ(dialog.result(), -1);
}

// ---- schedules ----

TEST_F(AlarmPageTest, schedules_are_added_edited_and_deleted_and_users_fall_back_to_off)
{
    makePage();
    const int builtIn = schedules->schedules().size();
    // The first two schedules are hidden in the table, so they offer no edit or delete button
    // there.
    EXPECT_TRUE(page->form().m_pSchTableView->isRowHidden(0));
    EXPECT_TRUE(page->form().m_pSchTableView->isRowHidden(1));
    // Fills in the editor in place of the user: a name and one whole day, the second.
    // ResultConfirmed makes the page store the schedule.
    kvwidgets::setDialogRunner([](Dialog_Base *dlg) {
        auto *editor = qobject_cast<KvModifySchedule *>(dlg->contentWidget());
        if (!editor)
            return -1;
        editor->nameEdit()->setText(QStringLiteral("Nights"));
        editor->row(1)->SelectAll();
        return int(ResultConfirmed);
    });
    page->form().m_btnAdd->click();
    ASSERT_EQ(schedules->schedules().size(), builtIn + 1);
    const ScheduleInfo *nights = schedules->schedules().last();
    EXPECT_EQ(nights->name, QStringLiteral("Nights"));
    // The plan is one array running through the days: index 48 belongs to the second day, which
    // was selected, and index 0 to the first, which was not.
    EXPECT_EQ(nights->plan[48], 1);
    EXPECT_EQ(nights->plan[0], 0);
    const quint64 id = nights->id;
    // Two users of the schedule are entered in different places, a channel under type 0 and a
    // device under type 5, so the deletion has to look through both kinds of record and through
    // the types.
    stored(101, true)->ScheduleID[0] = id;
    stored(1, false)->ScheduleID[5] = id;
    // The schedule column offers and shows it.
    // The model hands out a copy: the caller frees it.
    const std::unique_ptr<KvChannelAlarmConfig> shown(page->linkModel()->getAlarmConfig(101, true));
    EXPECT_EQ(shown->ScheduleID.at(0), id);
    // Nothing ticked: delete-ticked asks nothing.
    int asked = 0;
    kvwidgets::setDialogRunner([&](Dialog_Base *) {
        ++asked;
        return int(ResultConfirmed);
    });
    // With no row ticked, not even the question may appear; the runner would have counted it.
    page->form().m_btnDelete->click();
    EXPECT_EQ(asked, 0);
    QSignalSpy saved(service.get(), &kvChannelAlarm::saveFinished);
    // Stands for a click on the delete button, which is column 3, in the last row. This time the
    // question comes once and is confirmed.
    page->OperateRsp(schedules->schedules().size() - 1, 3);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(schedules->schedules().size(), builtIn);
    // Deleting a schedule that is in use puts its users on schedule 1, so no record is left
    // pointing at an id that does not exist.
    EXPECT_EQ(stored(101, true)->ScheduleID.at(0), 1u);
    EXPECT_EQ(stored(1, false)->ScheduleID.at(5), 1u);
    ASSERT_TRUE(kvtest::waitUntil([&] { return saved.count() == 1; }, 10000));
    // The column holds the ids of the alarm types separated by commas; the first one belongs to
    // type 0. This shows that the fallback reached the database and not just the memory.
    EXPECT_EQ(rows("SELECT ScheduleID FROM TChannelAlarmConfig WHERE ChannelID = 101 AND isChannel = 1")[0].split(',').at(0),
              QStringLiteral("1"));
}

// A button drawn without its picture is one flat colour.
bool drawsSomething(QWidget *w)
{
    const QImage image = w->grab().toImage();
    // A widget without a size gives an empty image, and reading its first pixel would not be
    // valid.
    if (image.isNull())
        return false;
    // The first pixel is the reference. One pixel of another colour is enough, so this tells that
    // something is drawn, not what it is.
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

TEST_F(AlarmPageTest, the_schedule_editor_shows_its_modes_as_pictures_and_every_day_bar_whole)
{
    makePage();
    // Set at the end of the runner. Without it the test would pass even if no dialog had been
    // opened, because the checks sit inside the lambda.
    bool looked = false;
    kvwidgets::setDialogRunner([&](Dialog_Base *dlg) {
        auto *editor = qobject_cast<KvModifySchedule *>(dlg->contentWidget());
        if (!editor)
            return -1;
        dlg->show();
        // The positions and pictures below need a dialog that is shown and laid out.
        QApplication::processEvents();
        alarmui::savePicture(dlg, QStringLiteral("alarm_schedule_editor_themed"));
        {
            const kvtest::ClientStyleSheet style;
            EXPECT_TRUE(style.ok());
            // One full day and one day from 08:00 to 12:00 give the styled picture both kinds of
            // bar. They are cleared again before the checks that follow.
            editor->row(0)->SelectAll();
            editor->row(2)->Input(QTime(8, 0), QTime(12, 0));
            alarmui::savePicture(dlg, QStringLiteral("alarm_schedule_editor_client_style"));
            editor->onBtnClearAllRsp();
        }
        for (QWidget *mode : {static_cast<QWidget *>(editor->addButton()), static_cast<QWidget *>(editor->clearButton())}) {
            EXPECT_TRUE(mode->isVisible()) << mode->objectName().toStdString();
            EXPECT_GT(mode->width(), 0) << mode->objectName().toStdString();
            EXPECT_TRUE(drawsSomething(mode)) << mode->objectName().toStdString();
        }
        // Every day bar is whole inside the editor, all seven in one column.
        const int left = editor->row(0)->board()->mapTo(editor, QPoint(0, 0)).x();
        for (int d = 0; d < 7; ++d) {
            QWidget *bar = editor->row(d)->board();
            const QRect shown(bar->mapTo(editor, QPoint(0, 0)), bar->size());
            EXPECT_TRUE(editor->rect().contains(shown)) << d;
            EXPECT_EQ(shown.x(), left) << d;
        }
        looked = true;
        // Ends the dialog like a cancel, so looking at the editor does not store a schedule.
        return -1;
    });
    page->form().m_btnAdd->click();
    EXPECT_TRUE(looked);
}

// ---- the page ----

TEST_F(AlarmPageTest, connection_changes_reload_the_rows_later_only_while_another_page_is_in_front)
{
    struct Case {
        const char *name;
        int login;
        kvalarmpage::FrontState front;
        bool timed;
    };
    // The refresh timer starts in one combination alone: login type 0 and another page in front.
    // With the page itself in front, without a main window or with a direct device login, the rows
    // are not reloaded behind the operator's back.
    const Case cases[] = {
        {"another page in front", 0, kvalarmpage::FrontState::OtherInFront, true},
        {"the page in front", 0, kvalarmpage::FrontState::PageInFront, false},
        {"no main window", 0, kvalarmpage::FrontState::NoMainWindow, false},
        {"direct device login", 1, kvalarmpage::FrontState::OtherInFront, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The environment is set before the page is made and replaced in each round, so a case
        // does not see the answers of the one before.
        kvalarmpage::env().loginType = [&c] { return c.login; };
        kvalarmpage::env().frontState = [&c](const QWidget *) { return c.front; };
        makePage();
        emit equipment->devConnectStatusChange(2);
        EXPECT_EQ(page->linkModel()->refreshTimer()->isActive(), c.timed);
        // The delay of 3 seconds is set in every case, even where the timer does not run.
        EXPECT_EQ(page->linkModel()->refreshTimer()->interval(), 3000);
    }
}

// A whole site coming back on line: a burst of connection changes rebuilds
// the arming rows at once and once more after the burst, with the devices as
// they are then; not once per change. A deleted device leaves the rows at
// once.
TEST_F(AlarmPageTest, a_burst_of_connection_changes_rebuilds_the_arming_rows_a_few_times_not_once_per_change)
{
    const QList<quint64> armed{1, 2, 3, 5};
    for (quint64 id : armed) {
        // The devices get an arm state but are offline, so the page starts without arming rows and
        // each row that appears later comes from a connection change.
        device(id)->m_armState = 0;
        device(id)->m_connectStatus = 0;
    }
    makePage();
    kvArmingModel *rows = page->armingModel();
    ASSERT_EQ(rows->rowCount(), 0);
    QSignalSpy rebuilds(rows, &QAbstractItemModel::modelReset);
    // Step i of the burst brings one device back and returns its id for the signal. The modulo
    // goes round the four devices, so from the fifth change on, the devices are already online.
    auto change = [&](int i) {
        DeviceIteminfo *d = device(armed.at(i % armed.size()));
        d->m_connectStatus = 1; // back on line, one after the other
        return d->deviceId();
    };
    // Tells the shared burst check how to count rebuilds, what must be true right after the first
    // change and when the rows are complete. One device is back at the first change, so one row is
    // expected then and four at the end.
    const kvtest::BurstRebuilds pageShows{
        [&] { return rebuilds.count(); },
        [&] { EXPECT_EQ(rows->rowCount(), 1) << "the rows as they were at the first change"; },
        [&] { return rows->rowCount() == 4; }};
    // A fatal failure inside a helper ends just the helper; the macro passes it on and stops this
    // test as well.
    ASSERT_NO_FATAL_FAILURE(kvtest::expectBurstRebuilds(equipment.get(), change, pageShows));

    emit equipment->delDevForVMSOpReq(2);
    // Checked without waiting: unlike a connection change, a deletion may not be put off, since a
    // row would otherwise refer to a device that is gone.
    ASSERT_EQ(rows->rowCount(), 3);
    for (const DeviceIteminfo *d : rows->devices())
        EXPECT_NE(d->deviceId(), 2u);
}

TEST_F(AlarmPageTest, leaving_the_schedule_cells_clears_the_hover_looks_once)
{
    makePage();
    schedules->addSchInfo(QStringLiteral("Weekdays"), schedules->schedules().at(1)->plan.data());
    page->form().tabWidget->setCurrentIndex(1);
    page->show();
    QApplication::processEvents();
    QTableView *table = page->form().m_pSchTableView;
    QSignalSpy changed(schedules.get(), &QAbstractItemModel::dataChanged);
    // The last schedule is used because the first two rows are hidden and have no cells to point
    // at.
    const int row = schedules->schedules().size() - 1;
    schedules->setIconState(schedules->index(row, 3), 1);
    // Setting the icon state reports a change itself, so the spy is emptied before the part that
    // is measured.
    changed.clear();
    // Over a cell first, then off the rows.
    const QRect cell = table->visualRect(schedules->index(row, 1));
    ASSERT_TRUE(cell.isValid());
    // The real cursor is moved along with the sent event, so that code asking for the cursor
    // position and code reading the event see the same place.
    QCursor::setPos(table->viewport()->mapToGlobal(cell.center()));
    alarmui::mouse(table->viewport(), QEvent::MouseMove, cell.center());
    EXPECT_EQ(changed.count(), 0);
    // The lower right corner of the viewport, below the rows: the cursor is then over no cell.
    QCursor::setPos(table->viewport()->mapToGlobal(QPoint(table->viewport()->width() - 5, table->viewport()->height() - 5)));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(table->viewport(), &leave);
    // One change for leaving the cells, and the delete icon is back in state 0.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(schedules->schedules().at(row)->deleteState, 0);
    schedules->setIconState(schedules->index(row, 3), 1);
    changed.clear();
    QApplication::sendEvent(table->viewport(), &leave);
    EXPECT_EQ(changed.count(), 0); // not again until the mouse was over a cell
}

TEST_F(AlarmPageTest, speaker_tab_follows_the_edition_and_wide_language_widens_buttons)
{
    makePage();
    EXPECT_EQ(page->form().tabWidget->count(), 3);
    EXPECT_EQ(page->form().m_btnSave->minimumWidth(), 70);
    // IP speakers add a fourth tab, and language 4 raises the minimum button width from 70 to 80.
    // Both are read while the page is made, hence the second makePage().
    editions.ipSpeakers = true;
    kvalarmpage::env().languageCurrent = [] { return 4u; };
    makePage();
    EXPECT_EQ(page->form().tabWidget->count(), 4);
    EXPECT_EQ(page->form().m_btnSave->minimumWidth(), 80);
    // No speaker has been chosen yet, so there is nothing to save.
    EXPECT_FALSE(page->form().m_btnSaveSpk->isEnabled());
}

TEST_F(AlarmPageTest, the_colour_editions_of_the_settings_reach_the_page)
{
    // The page's colours come from the running edition when nothing stands in.
    kvalarmpage::env().editions = nullptr;
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    struct Case {
        // A pointer to member, so that one loop can switch a different settings flag in each case.
        bool KvAppSettings::*flag;
        const char *hover;
        QColor background;
    };
    const Case cases[] = {
        {&KvAppSettings::darkSchemeEdition, "rgba(107,107,107)", QColor(214, 226, 236)},
        {&KvAppSettings::isOrange, "rgba(251,251,194,255)", QColor(242, 225, 207)},
        {&KvAppSettings::isKemro, "rgba(65,67,69,255)", QColor(119, 119, 119)},
    };
    EXPECT_FALSE(kvalarmpage::editions().pngImages);
    // Checked without making a page: the value follows the settings at the moment it is asked for.
    settings->pngImageEdition = true;
    EXPECT_TRUE(kvalarmpage::editions().pngImages);
    settings->pngImageEdition = false;
    for (const Case &c : cases) {
        // The flag is on just while the page is made and is switched off at once, so the cases do
        // not add up. The colours checked afterwards are those the page took on at that time.
        settings->*c.flag = true;
        makePage();
        settings->*c.flag = false;
        EXPECT_TRUE(page->form().m_pLinkTableView->styleSheet().contains(QLatin1String(c.hover)))
            << c.hover << " " << page->form().m_pLinkTableView->styleSheet().toStdString();
        EXPECT_TRUE(page->form().m_pSpeakerTableView->styleSheet().contains(QLatin1String(c.hover))) << c.hover;
        EXPECT_EQ(page->palette().color(QPalette::Window), c.background) << c.hover;
        page->form().tabWidget->setCurrentIndex(1); // the schedule tab with its day bars' colours
        page->show();
        // The distance from the start of the array is the number of the case, so the pictures are
        // numbered 0 to 2.
        alarmui::savePicture(page.get(), QStringLiteral("alarm_page_edition_%1").arg(int(&c - cases)));
    }
}

TEST_F(AlarmPageTest, arming_cells_announce_writes_and_only_the_switch_column_keeps_them)
{
    kvArmingModel model;
    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.rowCount(), 0);
    device(1)->m_armState = 1;
    model.InitDevice({device(1)});
    // The switch in column 3 reads the arm state of the device through a role of its own.
    EXPECT_EQ(model.index(0, 3).data(kvArmingModel::kStateRole).toInt(), 1);
    EXPECT_EQ(model.flags(model.index(0, 1)), Qt::ItemIsEnabled | Qt::ItemIsEditable);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The write reports success and a change, yet the device keeps its name. A true from setData()
    // is therefore no proof that something was stored.
    EXPECT_TRUE(model.setData(model.index(0, 1), QStringLiteral("renamed")));
    EXPECT_EQ(device(1)->m_name, QStringLiteral("NVR-A"));
    EXPECT_TRUE(model.setData(model.index(0, 3), 0, kvArmingModel::kStateRole));
    EXPECT_EQ(device(1)->m_armState, 0); // stored, not sent
    // One signal for each of the two accepted writes; the refused one on an invalid index adds
    // none.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(model.setData(QModelIndex(), 1));
}

TEST_F(AlarmPageTest, a_removed_or_offline_speaker_leaves_both_views)
{
    editions.ipSpeakers = true;
    makePage();
    DeviceIteminfo *speaker = device(3);
    // Stands for choosing a speaker in the tree. One signal has to reach both the camera table and
    // the alarm audio view, and it enables the save button.
    emit page->form().m_pSpeakerTreeView->showSpeakerDev(speaker);
    EXPECT_EQ(page->form().m_pSpeakerTableView->curIpSpeaker(), speaker);
    EXPECT_EQ(page->form().m_pSpeakerAudioConfig->curIpSpeaker(), speaker);
    EXPECT_TRUE(page->form().m_btnSaveSpk->isEnabled());
    // Refresh and save go to the view of the page in front: the alarm audio
    // page refreshes with 209, the camera table has no model here and stays
    // silent.
    emit page->form().m_pBtnAudioConfig->btnClicked();
    // Emptied before each click, so the message read afterwards belongs to that click.
    alarmui::clearMessage();
    page->form().m_btnRefresh->click();
    EXPECT_EQ(alarmui::lastMessage(), LoadStringFromID(209));
    emit page->form().m_pBtnIpcConfig->btnClicked();
    alarmui::clearMessage();
    page->form().m_btnSaveSpk->click();
    EXPECT_TRUE(alarmui::lastMessage().isEmpty());
    // A connection change of a speaker that is still online changes nothing.
    emit equipment->devConnectStatusChange(3);
    EXPECT_EQ(page->form().m_pSpeakerTableView->curIpSpeaker(), speaker);
    // Deleting the speaker has to clear both views, as they hold plain pointers to the device, and
    // the buttons must go off since there is nothing left to act on.
    emit equipment->delDevForVMSOpReq(3);
    EXPECT_EQ(page->form().m_pSpeakerTableView->curIpSpeaker(), nullptr);
    EXPECT_EQ(page->form().m_pSpeakerAudioConfig->curIpSpeaker(), nullptr);
    EXPECT_FALSE(page->form().m_btnSaveSpk->isEnabled());
    EXPECT_FALSE(page->form().m_btnRefresh->isEnabled());
}

TEST_F(AlarmPageTest, a_press_below_the_rows_leaves_no_current_cell)
{
    makePage();
    page->show();
    QApplication::processEvents();
    QTableView *table = page->form().m_pLinkTableView;
    table->setCurrentIndex(page->linkModel()->index(0, kvAlarmLinkModel::ColNumber));
    // 5 pixels above the lower edge of the viewport, which is below the last row as long as the
    // table is higher than its few rows.
    const QPoint below(40, table->viewport()->height() - 5);
    // A right press leaves the current cell as it was; the left press after it, at the same place,
    // clears it.
    alarmui::mouse(table->viewport(), QEvent::MouseButtonPress, below, Qt::RightButton);
    EXPECT_TRUE(table->currentIndex().isValid());
    alarmui::mouse(table->viewport(), QEvent::MouseButtonPress, below);
    EXPECT_FALSE(table->currentIndex().isValid());
}

TEST_F(AlarmPageTest, pictures_of_every_tab)
{
    editions.ipSpeakers = true;
    stored(1, false)->TriggerRecord.set(0);
    // Devices in state 0 are listed in the arming table just like the one in state 1, which is why
    // three rows are expected at the end.
    for (DeviceIteminfo *d : {device(1), device(2), device(3)})
        d->m_armState = 0;
    device(3)->m_armState = 1;
    makePage();
    // The first two schedules are hidden in the table, so without another one the schedule tab
    // would be empty in the picture.
    schedules->addSchInfo(QStringLiteral("Weekdays"), schedules->schedules().at(1)->plan.data());
    page->show();
    QApplication::processEvents();
    const char *names[] = {"alarm_page_linkage", "alarm_page_schedules", "alarm_page_arming", "alarm_page_speakers"};
    for (int tab = 0; tab < 4; ++tab) {
        page->form().tabWidget->setCurrentIndex(tab);
        QApplication::processEvents();
        alarmui::savePicture(page.get(), QLatin1String(names[tab]));
    }
    EXPECT_EQ(page->armingModel()->rowCount(), 3);
}

TEST_F(AlarmPageTest, pictures_under_the_client_style_sheet_and_the_schedule_rows_edit_and_delete_pictures)
{
    // Created before the page and kept to the end of the test, so the page is built and drawn with
    // the style sheet in place.
    const kvtest::ClientStyleSheet style;
    ASSERT_TRUE(style.ok());
    // The loop below goes through four tabs, and the fourth exists just with IP speakers.
    editions.ipSpeakers = true;
    // The arrows of the linkage header and of its cells have their pictures.
    EXPECT_FALSE(QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("login/WhiteDownInput"))).isNull());
    EXPECT_FALSE(QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("login/DownInput"))).isNull());
    makePage();
    page->resize(1280, 720);
    const char *names[] = {"alarm_page_linkage_client_style", "alarm_page_schedules_client_style",
                           "alarm_page_arming_client_style", "alarm_page_speakers_client_style"};
    for (int tab = 0; tab < 4; ++tab) {
        page->form().tabWidget->setCurrentIndex(tab);
        QApplication::processEvents();
        alarmui::savePicture(page.get(), QLatin1String(names[tab]));
    }
    page->form().tabWidget->setCurrentIndex(1);
    QApplication::processEvents();
    QTableView *table = page->form().m_pSchTableView;
    ASSERT_NE(table, nullptr);
    ASSERT_GE(table->model()->rowCount(), 1);
    const QImage shown = table->viewport()->grab().toImage();
    const auto button = [&](int column) {
        QStyleOptionViewItem cell;
        cell.rect = QRect(table->columnViewportPosition(column), table->rowViewportPosition(0),
                          table->columnWidth(column), table->rowHeight(0));
        return shown.copy(KvScheduleDelegate::getBtnRect(cell));
    };
    const QImage edit = button(2);
    const QImage remove = button(3);
    // Plain push buttons would look alike: each button shows its own picture.
    EXPECT_NE(edit, remove);
}

TEST_F(AlarmPageTest, both_speaker_page_buttons_are_readable_under_the_client_style_sheet)
{
    const kvtest::ClientStyleSheet style;
    ASSERT_TRUE(style.ok());
    editions.ipSpeakers = true;
    makePage();
    page->resize(1280, 720);
    page->show();
    page->form().tabWidget->setCurrentIndex(3);
    QApplication::processEvents();
    // The brightest pixel of each caption stands out from the page: the page
    // in front and the other one are both readable.
    const auto brightest = [](QWidget *w) { return kvtest::brightestGray(w->grab().toImage()); };
    // Round 0 looks at the buttons with the camera page in front; the click at its end brings the
    // audio page forward for round 1. Each caption is thus checked both as the chosen and as the
    // other page.
    for (int round = 0; round < 2; ++round) {
        EXPECT_GE(brightest(page->form().m_pBtnIpcConfig), 150) << round;
        EXPECT_GE(brightest(page->form().m_pBtnAudioConfig), 150) << round;
        emit page->form().m_pBtnAudioConfig->btnClicked();
        QApplication::processEvents();
    }
}

} // namespace

namespace {

TEST_F(AlarmPageTest, the_speaker_tab_shows_the_chosen_speakers_cameras_and_its_alarm_audio)
{
    editions.ipSpeakers = true;
    // Owned by the test and handed on as a plain pointer. It has to outlive the page, because the
    // page's table still works on it while it is being destroyed.
    auto relations = std::make_unique<KvIpcRelationModel>();
    kvspeakercfg::setRelationModel(relations.get());
    kvspeakercfg::setDevices(equipment.get());
    kvspeakercfg::setTree(tree.get());
    // Two cameras from different devices, the one of device 2 and the second channel of device 1,
    // so the two expected rows do not depend on the speaker's own channels.
    kvSpeakerRelation::s_RelationMap[device(3)] = {channelsOf(2).at(0), channelsOf(1).at(1)};
    makePage();
    page->form().tabWidget->setCurrentIndex(3);
    emit page->form().m_pSpeakerTreeView->showSpeakerDev(device(3));
    EXPECT_EQ(relations->rowCount(), 2);
    EXPECT_TRUE(page->form().m_pSpeakerTableView->addButton()->isEnabled());
    alarmui::savePicture(page.get(), QStringLiteral("alarm_page_speaker_cameras"));
    emit page->form().m_pBtnAudioConfig->btnClicked();
    EXPECT_EQ(page->form().m_pSpeakerAudioConfig->curIpSpeaker(), device(3));
    alarmui::savePicture(page.get(), QStringLiteral("alarm_page_speaker_audio"));
    // The table empties the shared model when it goes.
    page.reset();
    // The page is gone but the model still exists, so this reads what the table did to it on its
    // way out.
    EXPECT_EQ(relations->rowCount(), 0);
    // The relations and the three pointers are global. They are reset here because the model dies
    // with this test, and device(3) is used as a key in the map.
    kvSpeakerRelation::s_RelationMap.clear();
    kvspeakercfg::setRelationModel(nullptr);
    kvspeakercfg::setDevices(nullptr);
    kvspeakercfg::setTree(nullptr);
}

} // namespace

// In the client's style, on the pages' room at 1600 x 1000 and 1280 x 800, the
// linkage table's columns keep their widths: 20 for the number (held at the
// header's minimum section size of 100), 190 for the device, 110 for the
// sound to schedule columns and 130 for the level.
TEST_F(AlarmPageTest, the_linkage_table_keeps_its_column_widths_in_the_client_style_at_both_sizes)
{
    const kvtest::ClientStyleSheet style;
    ASSERT_TRUE(style.ok());
    makePage();
    // The page gets 80 pixels less height than the window sizes used in the picture names: 920 for
    // 1000 and 720 for 800.
    for (const QSize size : {QSize(1600, 920), QSize(1280, 720)}) {
        SCOPED_TRACE(size.width());
        page->resize(size);
        page->show();
        page->form().tabWidget->setCurrentIndex(0);
        QApplication::processEvents();
        QApplication::processEvents();
        QTableView *table = page->form().m_pLinkTableView;
        EXPECT_EQ(table->horizontalHeader()->minimumSectionSize(), 100);
        // The width asked for is 20, but a header does not make a section smaller than its
        // minimum, so 100 is what the table has.
        EXPECT_EQ(table->columnWidth(kvAlarmLinkModel::ColNumber), qMax(20, 100));
        EXPECT_EQ(table->columnWidth(kvAlarmLinkModel::ColDevice), 190);
        // The loop ends before the AI group column, whose width is not part of this check.
        for (int c = kvAlarmLinkModel::ColSound; c < kvAlarmLinkModel::ColAIGroup; ++c)
            EXPECT_EQ(table->columnWidth(c), 110) << c;
        EXPECT_EQ(table->columnWidth(kvAlarmLinkModel::ColLevel), 130);
        alarmui::savePicture(page.get(), QStringLiteral("alarm_page_linkage_%1").arg(size.width() == 1600 ? "1600x1000" : "1280x800"));
    }
}

TEST_F(AlarmPageTest, every_arming_header_text_fits_its_column)
{
    makePage();
    page->resize(1280, 720);
    page->show();
    page->form().tabWidget->setCurrentIndex(2);
    QApplication::processEvents();
    QHeaderView *header = page->form().tableView->horizontalHeader();
    // The margin comes from the style in use, as the space needed around a header text differs
    // from style to style.
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    ASSERT_EQ(header->count(), 4);
    // The number column is set to 20; the header holds it at its minimum.
    EXPECT_EQ(header->sectionSize(0), qMax(20, header->minimumSectionSize()));
    for (int c = 0; c < header->count(); ++c) {
        const QString text = page->armingModel()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        ASSERT_FALSE(text.isEmpty()) << c;
        // The needed width is the text as drawn in the header's font plus the margin on both
        // sides. A column below that would cut off its title.
        EXPECT_GE(header->sectionSize(c), header->fontMetrics().horizontalAdvance(text) + 2 * margin)
            << c << " \"" << text.toStdString() << "\"";
    }
}

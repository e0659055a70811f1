// The recognition page over recorders of the device role: the device list
// per page, the choice by device id, and the face and plate group pages
// read, add, rename, switch, save, delete and re-read groups.
#include "Attendance_PersonnelManagementWidget.h"
#include "KvAlarmConfigBtn.h"
#include "KvAppSettings.h"
#include "KvConnectionBurst.h"
#include "KvEquipmentModel.h"
#include "KvEquipmentModelHooks.h"
#include "KvFaceConfig.h"
#include "KvFaceGroupsConfigModel.h"
#include "KvFaceGroupsDelegate.h"
#include <QSignalSpy>
#include "KvFaceModelConfiguration.h"
#include "KvThemeResources.h"
#include "RecognitionStartupDevices.h"
#include "RecognitionTestAids.h"
#include "kvLPwidget.h"
#include "AiPeerAids.h"
#include "AiTestAids.h"
#include "kvRecognition.h"

#include <QHeaderView>
#include <QListWidget>
#include <QScrollBar>
#include <QPushButton>
#include <QTableView>

using namespace recogtest;

namespace {

// Builds a group in the form the recorder answers with; the tests use it for face and plate groups
// alike. The defaults give a group that may be deleted, has policy 0 and is enabled, so a call
// names only what differs: fgroup(1, "Staff", 0, 2) cannot be deleted and has policy 2.
QJsonObject fgroup(int id, const QString &name, int canDel = 1, int policy = 0, int enabled = 1)
{
    return {{QStringLiteral("Id"), id},         {QStringLiteral("Name"), name},
            {QStringLiteral("CanDel"), canDel}, {QStringLiteral("Policy"), policy},
            {QStringLiteral("Enabled"), enabled}, {QStringLiteral("DetectType"), 0}};
}

// Column 1 holds the group name. The names come in row order, so a comparison with this list
// checks the order and the number of rows as well as the texts.
QStringList modelNames(KvFaceGroupsConfigModel *model)
{
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->data(model->index(r, 1)).toString();
    return out;
}

} // namespace

// The tests read the page's effects from the fixture: the messages it shows, whether a wait is
// open, the titles of opened dialogs and the requests each recorder got. In the messages, a
// leading "+" goes with a success such as a save, and the same list holds refusals without it.
class RecognitionPageTest : public RecognitionTest {
protected:
    // Adds a recorder and gives it its groups in one step. Recorders are numbered in the order of
    // these calls, starting at 0, and that number, not the device id, is what count() and
    // requests() take. A null result means the recorder could not be added, so callers assert on
    // it first.
    DeviceIteminfo *groupRecorder(quint64 id, const QString &name, const QJsonArray &groups,
                                  const QJsonArray &plates = {}, const QJsonObject &knobs = {})
    {
        DeviceIteminfo *dev = addRecorder(id, name, QJsonObject{});
        if (!dev)
            return nullptr;
        // Plate support follows from the plate groups passed in: a device made without them is not
        // offered on the plate page.
        dev->m_supportPlate = !plates.isEmpty();
        // The recorder just added is the last one, hence size() - 1. After the first call that is
        // 0, after the second 1.
        setRecognition(int(recorders.size()) - 1, QJsonObject{{QStringLiteral("groups"), groups},
                                                              {QStringLiteral("plate_groups"), plates},
                                                              {QStringLiteral("knobs"), knobs}});
        return dev;
    }
    // Looks a row up by the device id stored in the item, because two devices may share a name.
    // Null means the page does not list the device. Clearing a QListWidget deletes its items, so a
    // found item must not be kept across a rebuild of the list.
    QListWidgetItem *itemOf(kvRecognition &page, qint64 id)
    {
        for (int i = 0; i < page.deviceList()->count(); ++i)
            if (page.deviceList()->item(i)->data(Qt::UserRole + 1).toLongLong() == id)
                return page.deviceList()->item(i);
        return nullptr;
    }
    // Chooses a device on a page and waits for its group read.
    bool choose(kvRecognition &page, int pageIndex, qint64 id)
    {
        // The page has to come first, since the list differs from page to page and the row may
        // exist only on the page being opened.
        page.showPage(pageIndex);
        QListWidgetItem *item = itemOf(page, id);
        if (!item)
            return false;
        // Emptied just before the click, so that afterwards the list holds only what this choice
        // has shown and a test can compare it whole.
        messages.clear();
        page.OnSingleClicked(item);
        // True says only that no wait is open. It also comes at once when the click sent nothing,
        // so a test that needs the groups must check the model or the request count as well.
        return waitFor([&] { return !waiting; });
    }
    // Counts over the whole test, not since the last step. The read made by choose() is number 1,
    // so the next re-read is awaited as 2 and the one after it as 3.
    int count(int recorder, const QString &path) const { return paths(recorder).count(path); }
};

// The four navigation buttons show their pictures, the chosen page's in
// its "on" form, before and after another page is chosen.
TEST_F(RecognitionPageTest, navigation_buttons_show_their_pictures)
{
    kvInitThemeResources();
    kvRecognition page;
    // Two rounds, so that button 0 is drawn first as the chosen one and then as an ordinary one,
    // and button 2 the other way round.
    for (int chosen : {0, 2}) {
        page.showPage(chosen);
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            const QImage img = page.pageButton(k)->icon().pixmap(48, 48).toImage();
            ASSERT_FALSE(img.isNull()) << "no picture";
            // A pixmap can exist and still be fully transparent, which would show the user an
            // empty button. Counting the pixels with some alpha catches that; isNull() alone would
            // not.
            int drawn = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    drawn += qAlpha(img.pixel(x, y)) > 0;
            EXPECT_GT(drawn, 0);
        }
    }
}

// A whole site coming back on line: a burst of connection changes rebuilds
// the device list at once and once more after the burst, with the devices
// as they are then; not once per change.
TEST_F(RecognitionPageTest, a_burst_of_connection_changes_rebuilds_the_device_list_a_few_times_not_once_per_change)
{
    // Declared before the page, so it is destroyed after it and the model outlives the page that
    // listens to it.
    StartupDevices services;
    ASSERT_NE(services.model(), nullptr);
    // This local list hides the fixture's recorders. The fifty devices are bare objects without a
    // recorder behind them, which is enough because the test looks only at the device list.
    QList<DeviceIteminfo *> recorders;
    for (quint64 id = 1; id <= 50; ++id) {
        extraDevices.push_back(std::make_unique<DeviceIteminfo>(nullptr));
        DeviceIteminfo *d = extraDevices.back().get();
        recorders << d;
        d->m_id = qint64(id);
        d->m_name = QStringLiteral("NVR %1").arg(id);
        d->m_supportFaceOp = true;
        d->m_realProtocol = 0;
        d->m_logined = true;
        // Offline is the one thing that keeps these devices off the list, so it starts empty and
        // the coming back alone fills it.
        d->m_connectStatus = 0;
    }
    kvRecognition page;
    page.showPage(kvRecognition::GroupPage);
    ASSERT_EQ(page.deviceList()->count(), 0);
    // QListWidget resets its model when it is cleared but not when an item is added. One reset
    // therefore stands for one rebuild, however many rows are filled in after it.
    QSignalSpy rebuilds(page.deviceList()->model(), &QAbstractItemModel::modelReset);
    const auto change = kvtest::backOnLineInTurn(recorders);
    // Three callbacks: the number of rebuilds so far, the check for the first rebuild, and the
    // condition for the last. At the first change one device of fifty is back, so the list shows
    // 1; after the burst it must show all 50.
    const kvtest::BurstRebuilds pageShows{
        [&] { return rebuilds.count(); },
        [&] { EXPECT_EQ(page.deviceList()->count(), 1) << "the list as it was at the first change"; },
        [&] { return page.deviceList()->count() == 50; }};
    ASSERT_NO_FATAL_FAILURE(kvtest::expectBurstRebuilds(services.model(), change, pageShows));
}

// The two recorders share the name "Hall" on purpose, so only the id can tell them apart. Their
// group names "five" and "three" then show which of them was really read.
TEST_F(RecognitionPageTest, devices_are_listed_per_page_and_chosen_by_their_id)
{
    ASSERT_NE(groupRecorder(5, "Hall", QJsonArray{fgroup(1, "five")}), nullptr);
    ASSERT_NE(groupRecorder(3, "Hall", QJsonArray{fgroup(1, "three")}, QJsonArray{fgroup(1, "cars")}), nullptr);
    for (int kind = 0; kind < 3; ++kind) {
        extraDevices.push_back(std::make_unique<DeviceIteminfo>(nullptr));
        DeviceIteminfo *d = extraDevices.back().get();
        d->m_id = 20 + kind;
        d->m_name = QStringLiteral("other%1").arg(kind);
        d->m_supportFaceOp = true;
        d->m_logined = true;
        d->m_connectStatus = kind == 0 ? 0 : 1; // 0: offline
        d->m_realProtocol = kind == 1 ? 2 : 0;  // 1: media protocol
        d->m_devType = kind == 2 ? 4 : 0;       // 2: an IP camera
    }
    kvRecognition page;
    // Of the five devices the group page lists 5, 3 and the IP camera 22. The model page drops 22
    // and leaves two, and the plate page keeps only 3, the one recorder made with plate groups.
    page.showPage(kvRecognition::GroupPage);
    EXPECT_EQ(page.deviceList()->count(), 3) << "offline and media-protocol devices are not listed";
    page.showPage(kvRecognition::ModelPage);
    EXPECT_EQ(page.deviceList()->count(), 2) << "no IP camera on the model page";
    page.showPage(kvRecognition::PlatePage);
    EXPECT_EQ(page.deviceList()->count(), 1);

    ASSERT_TRUE(choose(page, kvRecognition::GroupPage, 5));
    ASSERT_NE(page.selectedDevice(), nullptr);
    EXPECT_EQ(page.selectedDevice()->deviceId(), 5) << "the clicked row's device, not the first of that name";
    EXPECT_EQ(modelNames(page.faceGroupsModel()), QStringList{"five"});
    // Recorder 0 is device 5 and recorder 1 is device 3. The zero for the second proves that the
    // other "Hall" was not asked.
    EXPECT_EQ(count(0, "/API/AI/FDGroup/Get"), 1);
    EXPECT_EQ(count(1, "/API/AI/FDGroup/Get"), 0);
    EXPECT_TRUE(messages.contains("+" + T(209)));

    // Page 3 does not suit device 5: the choice is dropped with its replies.
    DeviceIteminfo *five = page.selectedDevice();
    messages.clear();
    // The pointer to the device is taken before this call, because afterwards the page no longer
    // names any device and the late reply below still has to be sent from it.
    page.showPage(kvRecognition::PlatePage);
    EXPECT_EQ(page.selectedDevice(), nullptr);
    EXPECT_EQ(messages, QStringList{T(474)});
    // The reply is emitted by hand with "Result" 0 and a group in it, so it would count as good if
    // the page were still connected. An unchanged message list shows that it is not.
    emit five->sendHttpObjSigCognition(85, QJsonObject{{"data", QJsonObject{{"Result", 0}, {"Group", QJsonArray{fgroup(9, "late")}}}}}, 0);
    EXPECT_EQ(messages, QStringList{T(474)}) << "a dropped device's reply reaches the page no more";
}

// Clicking an item whose device has gone meanwhile keeps the page's device
// chosen, but without its replies: the read that follows goes unanswered.
TEST_F(RecognitionPageTest, an_item_whose_device_has_gone_keeps_the_device_without_its_replies)
{
    ASSERT_NE(groupRecorder(5, "Hall", QJsonArray{fgroup(1, "five")}), nullptr);
    extraDevices.push_back(std::make_unique<DeviceIteminfo>(nullptr));
    DeviceIteminfo *gone = extraDevices.back().get();
    gone->m_id = 21;
    gone->m_name = QStringLiteral("gone");
    gone->m_supportFaceOp = true;
    gone->m_logined = true;
    gone->m_connectStatus = 1;
    gone->m_realProtocol = 0;
    gone->m_devType = 0;
    kvRecognition page;
    ASSERT_TRUE(choose(page, kvRecognition::GroupPage, 5));
    DeviceIteminfo *five = page.selectedDevice();
    ASSERT_NE(five, nullptr);
    // The item must be fetched while the device still exists. Its row stays in the list
    // afterwards, because nothing tells the page to rebuild.
    QListWidgetItem *stale = itemOf(page, 21);
    ASSERT_NE(stale, nullptr);
    // Destroys device 21 while its row remains, so the click below carries an id for which there
    // is no device any more.
    extraDevices.clear();

    page.OnSingleClicked(stale);
    EXPECT_EQ(page.selectedDevice(), five) << "the previous device stays the page's device";
    messages.clear();
    emit five->sendHttpObjSigCognition(85, QJsonObject{{"data", QJsonObject{{"Result", 0}, {"Group", QJsonArray{fgroup(9, "late")}}}}}, 0);
    EXPECT_FALSE(modelNames(page.faceGroupsModel()).contains("late")) << "its replies no longer reach the page";
    EXPECT_TRUE(messages.isEmpty());
    // The first read came from choose(), the second from the click on the stale row.
    EXPECT_TRUE(waitFor([&] { return count(0, "/API/AI/FDGroup/Get") == 2; })) << "the read still goes to it";
    EXPECT_TRUE(waiting) << "and its answer ends no wait";
}

// Walks one group through its whole life on a single page. Each step relies on the state left by
// the one before, the request counts included, so a step put in between shifts the numbers that
// follow.
TEST_F(RecognitionPageTest, face_groups_are_added_renamed_switched_saved_deleted_and_read_again)
{
    DeviceIteminfo *dev = groupRecorder(4, "Lobby", QJsonArray{fgroup(1, "Staff", 0, 2), fgroup(2, "Visitors")});
    ASSERT_NE(dev, nullptr);
    kvRecognition page;
    page.resize(900, 420);
    ASSERT_TRUE(choose(page, kvRecognition::GroupPage, 4));
    ASSERT_EQ(modelNames(page.faceGroupsModel()), (QStringList{"Staff", "Visitors"}));
    EXPECT_TRUE(page.m_pBtnAdd->isEnabled());

    // Add: a generated name; the device gives the Id.
    page.m_pBtnAdd->click();
    // Both conditions are needed: the third row shows that the reply was used, and the closed wait
    // shows that the page is ready for the next step.
    ASSERT_TRUE(waitFor([&] { return page.faceGroupsModel()->rowCount() == 3 && !waiting; }));
    EXPECT_EQ(modelNames(page.faceGroupsModel()).last(), T(940) + " 1");
    EXPECT_TRUE(messages.contains("+" + T(1172)));
    EXPECT_EQ(dev->m_faceGroups.size(), 3);

    // Rename the new group, switch "Visitors" off, save: a quiet re-read.
    KvFaceGroupsConfigModel *model = page.faceGroupsModel();
    ASSERT_TRUE(model->setData(model->index(2, 1), QStringLiteral("Guests")));
    // The switch is a widget set on the cell in column 4, not painted by the delegate. The view
    // drops its cell widgets when the model is reset, so this pointer must not be used after the
    // save has read the groups again.
    auto *toggle = qobject_cast<KvAlarmConfigBtn *>(page.faceView()->indexWidget(model->index(1, 4)));
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->getBtnStatus());
    toggle->setBtnStatus(false);
    messages.clear();
    page.m_pBtnSaveGroupInfo->click();
    // Read 1 belongs to choose(), read 2 follows the save. Waiting for the second makes sure the
    // checks below see the recorder's answer and not the values just typed in.
    ASSERT_TRUE(waitFor([&] { return count(0, "/API/AI/FDGroup/Get") == 2 && !waiting; }));
    EXPECT_EQ(messages, QStringList{"+" + T(1171)}) << "the re-read after a save shows nothing of its own";
    EXPECT_EQ(modelNames(model), (QStringList{"Staff", "Visitors", "Guests"}));
    // The 0 has made the round trip: switch, model, save, recorder and read.
    EXPECT_EQ(model->data(model->index(1, 4), KvFaceGroupsConfigModel::EnabledRole).toInt(), 0);
    facestest::savePicture(&page, "recognition_face_groups");

    // Delete asks first: cancelled sends nothing, confirmed removes it.
    page.DeleteFaceGroupInfo(3);
    EXPECT_EQ(dialogTitles.size(), 1);
    // A request that must not be sent cannot be waited for, so a short pause gives a wrong one
    // time to arrive before the count is checked.
    QTest::qWait(50);
    EXPECT_EQ(count(0, "/API/AI/FDGroup/Remove"), 0);
    // From here on every dialog is answered with a confirmation; until now the question ended as
    // cancelled.
    player = [](Dialog_Base *) { return int(ResultConfirmed); };
    messages.clear();
    // 3 is the Id the recorder gave the added group, the next after 1 and 2. The function takes
    // the Id and not the row, which is 2 here.
    page.DeleteFaceGroupInfo(3);
    ASSERT_TRUE(waitFor([&] { return model->rowCount() == 2 && !waiting; }));
    EXPECT_EQ(messages, QStringList{"+" + T(1307)});
    // The device keeps its own map of groups by Id. It has to lose the group together with the
    // table, or other users of the device would still find it there.
    EXPECT_FALSE(dev->m_faceGroups.contains(3));
    page.m_pBtnRefresh->click();
    ASSERT_TRUE(waitFor([&] { return count(0, "/API/AI/FDGroup/Get") == 3 && !waiting; }));
    EXPECT_EQ(modelNames(model), (QStringList{"Staff", "Visitors"}));
}

// A missing "Result" must be told apart from 0. QJsonValue::toInt() gives 0 for an absent key, the
// same as success, so code that reads the number without looking for the key would report a change
// that the recorder never confirmed.
TEST_F(RecognitionPageTest, add_and_delete_replies_without_a_result_are_failures)
{
    const QJsonObject knobs{{"/API/AI/FDGroup/Add", QJsonObject{{"no_result", true}}},
                            {"/API/AI/FDGroup/Remove", QJsonObject{{"no_result", true}}}};
    ASSERT_NE(groupRecorder(4, "Lobby", QJsonArray{fgroup(1, "Staff"), fgroup(2, "Visitors")}, {}, knobs), nullptr);
    kvRecognition page;
    ASSERT_TRUE(choose(page, kvRecognition::GroupPage, 4));
    messages.clear();
    page.m_pBtnAdd->click();
    ASSERT_TRUE(waitFor([&] { return messages.contains(T(1399)); }));
    player = [](Dialog_Base *) { return int(ResultConfirmed); };
    page.DeleteFaceGroupInfo(2);
    ASSERT_TRUE(waitFor([&] { return messages.contains(T(1398)); }));
    // Neither reply may touch the table: no third row from the add, and group 2 still there after
    // the delete.
    EXPECT_EQ(modelNames(page.faceGroupsModel()), (QStringList{"Staff", "Visitors"}));
    EXPECT_FALSE(messages.contains("+" + T(1307)));
    EXPECT_FALSE(waiting);
}

// A plate group is deleted as a face group is: after a confirmation, and only
// a reply whose "Result" is 0 removes it from the table.
TEST_F(RecognitionPageTest, a_plate_group_delete_asks_first_and_needs_a_result)
{
    DeviceIteminfo *dev = groupRecorder(6, "Gate", QJsonArray{fgroup(1, "x")},
                                        QJsonArray{fgroup(1, "cars"), fgroup(2, "vans"), fgroup(3, "bikes")});
    ASSERT_NE(dev, nullptr);
    kvRecognition page;
    ASSERT_TRUE(choose(page, kvRecognition::PlatePage, 6));
    KvFaceGroupsConfigModel *model = page.plateGroupsModel();
    ASSERT_EQ(modelNames(model), (QStringList{"cars", "vans", "bikes"}));

    page.DeleteLPGroupInfo(2); // the question is cancelled
    EXPECT_EQ(dialogTitles, QStringList{T(45)});
    QTest::qWait(50);
    EXPECT_EQ(count(0, "/API/AI/PlateGroup/Remove"), 0);

    player = [](Dialog_Base *) { return int(ResultConfirmed); };
    messages.clear();
    // The middle group of three is removed, so a mix-up of Id and row would show: row 2 is
    // "bikes", Id 2 is "vans".
    page.DeleteLPGroupInfo(2);
    ASSERT_TRUE(waitFor([&] { return model->rowCount() == 2 && !waiting; }));
    EXPECT_EQ(modelNames(model), (QStringList{"cars", "bikes"}));
    EXPECT_EQ(messages, QStringList{"+" + T(1307)});

    // The recorder is set up again with the two groups that are left, this time answering the
    // removal without a result. From here on the page and the recorder agree on the groups, and
    // only the reply differs.
    setRecognition(0, QJsonObject{{"plate_groups", QJsonArray{fgroup(1, "cars"), fgroup(3, "bikes")}},
                                  {"groups", QJsonArray{fgroup(1, "x")}},
                                  {"knobs", QJsonObject{{"/API/AI/PlateGroup/Remove", QJsonObject{{"no_result", true}}}}}});
    messages.clear();
    page.DeleteLPGroupInfo(3);
    ASSERT_TRUE(waitFor([&] { return messages.contains(T(1398)) && !waiting; }));
    EXPECT_EQ(modelNames(model), (QStringList{"cars", "bikes"})) << "no result, no removal";
    EXPECT_FALSE(messages.contains("+" + T(1307)));
    // Two requests for three calls: the cancelled one sent nothing, the confirmed one and the one
    // answered without a result were both sent.
    EXPECT_EQ(count(0, "/API/AI/PlateGroup/Remove"), 2);
}

// The messages are compared straight after each click without waiting, which holds only because
// the page checks before it sends. The pause at the end then confirms that no request followed.
TEST_F(RecognitionPageTest, limits_and_names_are_checked_before_anything_is_sent)
{
    QJsonArray sixteen;
    for (int i = 1; i <= 16; ++i)
        sixteen.append(fgroup(i, QStringLiteral("g%1").arg(i)));
    ASSERT_NE(groupRecorder(4, "Lobby", sixteen), nullptr);
    kvRecognition page;
    ASSERT_TRUE(choose(page, kvRecognition::GroupPage, 4));
    messages.clear();
    page.m_pBtnAdd->click();
    // Sixteen groups are already there, so a seventeenth is refused with a message.
    EXPECT_EQ(messages, QStringList{T(1420)});
    KvFaceGroupsConfigModel *model = page.faceGroupsModel();
    // Row 3 holds "g4". Renaming it to "g1" collides with row 0 and the save is refused; the empty
    // name set next is refused with a message of its own.
    model->setData(model->index(3, 1), QStringLiteral("g1"));
    page.m_pBtnSaveGroupInfo->click();
    model->setData(model->index(3, 1), QString());
    page.m_pBtnSaveGroupInfo->click();
    EXPECT_EQ(messages, (QStringList{T(1420), T(1257), T(284)}));
    QTest::qWait(50);
    EXPECT_EQ(count(0, "/API/AI/FDGroup/Add"), 0);
    EXPECT_EQ(count(0, "/API/AI/FDGroup/Modify"), 0);
}

// Twelve groups need three requests: 5 + 5 + 2. The page sends the next batch after the answer to
// the one before and reads the groups again after the last.
TEST_F(RecognitionPageTest, plate_groups_are_saved_five_at_a_time_then_read_quietly)
{
    QJsonArray plates;
    for (int i = 1; i <= 12; ++i)
        plates.append(fgroup(i, QStringLiteral("p%1").arg(i)));
    ASSERT_NE(groupRecorder(6, "Gate", QJsonArray{fgroup(1, "x")}, plates), nullptr);
    kvRecognition page;
    page.resize(900, 420);
    ASSERT_TRUE(choose(page, kvRecognition::PlatePage, 6));
    ASSERT_EQ(page.plateGroupsModel()->rowCount(), 12);
    KvFaceGroupsConfigModel *model = page.plateGroupsModel();
    // Row 11 travels in the third batch, so finding "trucks" after the re-read shows that the
    // last, shorter batch was sent and stored too.
    model->setData(model->index(11, 1), QStringLiteral("trucks"));
    messages.clear();
    page.m_saveLPBtn->click();
    ASSERT_TRUE(waitFor([&] { return count(0, "/API/AI/PlateGroup/Get") == 2 && !waiting; }));
    // Requests are kept in the order they arrived, so the list checks the sizes and their order
    // together.
    QList<int> batches;
    for (const auto &r : requests(0))
        if (r.first == QLatin1String("/API/AI/PlateGroup/Modify"))
            batches << r.second.value("Group").toArray().size();
    EXPECT_EQ(batches, (QList<int>{5, 5, 2}));
    // One message for the whole save, not one for each of the three batches, and none for the read
    // that follows.
    EXPECT_EQ(messages, QStringList{"+" + T(1171)});
    EXPECT_EQ(modelNames(model).last(), QStringLiteral("trucks"));

    // A new plate group takes the first free generated name.
    page.m_addLPBtn->click();
    ASSERT_TRUE(waitFor([&] { return model->rowCount() == 13 && !waiting; }));
    EXPECT_EQ(modelNames(model).last(), T(940) + " 1");
    facestest::savePicture(&page, "recognition_plate_groups");
}

// A save is answered, but what it sends next cannot leave (the device has no
// web session any more): the wait ends with the answer, not at its time-out.
TEST_F(RecognitionPageTest, a_save_whose_next_request_cannot_leave_ends_its_wait)
{
    // Seven is the point here: more than five, so that a second batch is needed and can fail.
    QJsonArray plates;
    for (int i = 1; i <= 7; ++i)
        plates.append(fgroup(i, QStringLiteral("p%1").arg(i)));
    DeviceIteminfo *dev = groupRecorder(6, "Gate", QJsonArray{fgroup(1, "x")}, plates);
    ASSERT_NE(dev, nullptr);
    kvRecognition page;

    // The face groups are saved; reading them again cannot leave.
    ASSERT_TRUE(choose(page, kvRecognition::GroupPage, 6));
    messages.clear();
    page.m_pBtnSaveGroupInfo->click();
    // The wait must be open before the session is taken away. It shows that the save is under way
    // and that only what comes after it is held back.
    ASSERT_TRUE(waiting);
    {
        // The block ends the loss of the session before the plate part, which needs it again to
        // send its first batch.
        const aitest::WebSessionTakenAway away(dev);
        // The save itself was accepted and is reported as such, even though the read after it
        // cannot be sent.
        ASSERT_TRUE(waitFor([&] { return messages.contains("+" + T(1171)); }));
    }
    EXPECT_FALSE(waiting);
    EXPECT_TRUE(page.m_pBtnRefresh->isEnabled());

    // The plate groups go five at a time; the second five cannot leave.
    ASSERT_TRUE(choose(page, kvRecognition::PlatePage, 6));
    messages.clear();
    page.m_saveLPBtn->click();
    ASSERT_TRUE(waiting);
    // Taken away only after the click, so the first five have already left. Their answer arrives,
    // the other two cannot go, and the request count below stays at 1.
    const aitest::WebSessionTakenAway away(dev);
    ASSERT_TRUE(waitFor([&] { return messages.contains(T(1061)); }));
    EXPECT_FALSE(waiting);
    EXPECT_EQ(count(0, "/API/AI/PlateGroup/Modify"), 1);
}

// The plate Refresh button leaves the quiet mark of a save under way alone:
// the read it starts shows nothing, the read after the refused batch shows
// that the groups were read.
TEST_F(RecognitionPageTest, plate_refresh_during_a_save_reads_quietly)
{
    const QJsonObject knobs{{"/API/AI/PlateGroup/Modify", QJsonObject{{"Result", QJsonArray{1}}}}};
    ASSERT_NE(groupRecorder(6, "Gate", QJsonArray{fgroup(1, "x")}, QJsonArray{fgroup(1, "cars"), fgroup(2, "vans")},
                            knobs),
              nullptr);
    kvRecognition page;
    ASSERT_TRUE(choose(page, kvRecognition::PlatePage, 6));
    // Each read resets the model twice, once when the table is emptied and once when the answer
    // fills it. Two reads therefore make at least four resets.
    QSignalSpy resets(page.plateGroupsModel(), &QAbstractItemModel::modelReset);
    messages.clear();
    // Nothing runs the event loop between the two clicks, so the answer to the save cannot have
    // been handled when Refresh is pressed.
    page.m_saveLPBtn->click();
    page.m_refreshLPBtn->click();
    // Two reads emptied the table, and both answers filled it again.
    ASSERT_TRUE(waitFor([&] { return resets.count() >= 4 && !waiting; }));
    EXPECT_EQ(messages.count("+" + T(209)), 1) << messages.join('|').toStdString();
    EXPECT_EQ(messages.count(T(1061)), 1);
}

// Replies are handed straight to the page's handler, so cases the recorder does not produce by
// itself can be tried and the effect is there when the call returns.
TEST_F(RecognitionPageTest, failed_transfers_and_foreign_plate_replies)
{
    ASSERT_NE(groupRecorder(6, "Gate", QJsonArray{fgroup(1, "x")}, QJsonArray{fgroup(1, "cars")}), nullptr);
    kvRecognition page;
    ASSERT_TRUE(choose(page, kvRecognition::PlatePage, 6));
    messages.clear();
    // Two ways to fail: a finished transfer with an empty body, and a body with "Result" 0 whose
    // last argument is 2 instead of 0. The second shows that a good looking body does not make up
    // for a failed transfer.
    page.recHttpResp(85, QJsonObject{}, 0);
    page.recHttpResp(190, QJsonObject{{"data", QJsonObject{{"Result", 0}}}}, 2);
    EXPECT_EQ(messages, (QStringList{T(2506), T(2506)}));
    // A good result under another "MsgId" belongs to some other requester. Without the check the
    // plate table would react to answers it never asked for.
    page.recHttpResp(190, QJsonObject{{"data", QJsonObject{{"MsgId", "other"}, {"Result", 0}}}}, 0);
    EXPECT_EQ(page.plateGroupsModel()->rowCount(), 1) << "a reply for another page changes nothing";
    page.recHttpResp(85, QJsonObject{{"data", QJsonObject{{"Result", 0}, {"Group", QJsonArray()}}}}, 0);
    EXPECT_TRUE(messages.contains(T(1186)));
    // An empty group list counts as a read without groups: adding is blocked, but Refresh stays
    // usable so that the user can try again.
    EXPECT_FALSE(page.m_pBtnAdd->isEnabled());
    EXPECT_TRUE(page.m_pBtnRefresh->isEnabled());
}

TEST_F(RecognitionPageTest, a_group_row_opens_the_group_editor)
{
    ASSERT_NE(groupRecorder(4, "Lobby", QJsonArray{fgroup(1, "Staff"), fgroup(2, "Visitors", 1, 2)}), nullptr);
    kvRecognition page;
    page.resize(900, 420);
    // The page has to be shown, or the view is not laid out and visualRect() gives no place to
    // click.
    page.show();
    ASSERT_TRUE(choose(page, kvRecognition::GroupPage, 4));
    QTableView *view = page.faceView();
    // visualRect() is in viewport coordinates, so the clicks go to the viewport and not to the
    // view itself.
    const QRect cell = view->visualRect(page.faceGroupsModel()->index(0, 3));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(dialogTitles, QStringList{"Staff"});
    const QRect noEditor = view->visualRect(page.faceGroupsModel()->index(1, 3));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, noEditor.center());
    EXPECT_EQ(dialogTitles, QStringList{"Staff"}) << "policy 2 has no member editor";
}

// The cells are painted by the delegate, so there are no buttons to ask. The test reads colours
// from a grabbed picture and sends mouse events to the places where the buttons are drawn.
TEST_F(RecognitionPageTest, group_cells_follow_policy_and_can_delete_and_the_hand_goes_with_the_next_event)
{
    // Staff may not be deleted; Visitors is policy 2; Guests policy 1.
    ASSERT_NE(groupRecorder(4, "Lobby",
                            QJsonArray{fgroup(1, "Staff", 0, 2), fgroup(2, "Visitors", 1, 2), fgroup(3, "Guests", 1, 1)}),
              nullptr);
    kvRecognition page;
    page.resize(900, 420);
    page.show();
    ASSERT_TRUE(choose(page, kvRecognition::GroupPage, 4));
    QTableView *view = page.faceView();
    KvFaceGroupsConfigModel *model = page.faceGroupsModel();
    // Worked out anew at each call, because scrolling moves the cells; a stored point would miss
    // after scrollTo().
    auto centre = [&](int row, int column) { return view->visualRect(model->index(row, column)).center(); };
    // The style shades the button; its hue tells the policy.
    auto colourAt = [&](int row) {
        // The cell's place is in logical pixels, the grabbed image in device pixels. At a ratio of
        // 2 the point (40, 20) is found at (80, 40) in the image.
        const QColor c = view->viewport()->grab().toImage().pixelColor(centre(row, 0) * view->devicePixelRatioF());
        // Darkness is tested first, since a nearly black pixel has no hue worth reading. A hue
        // then counts only if its channel leads both others by more than 60: (200, 60, 50) is red,
        // (120, 100, 90) is neither.
        if (c.value() < 60)
            return QStringLiteral("black");
        if (c.red() > c.green() + 60 && c.red() > c.blue() + 60)
            return QStringLiteral("red");
        if (c.green() > c.red() + 60 && c.green() > c.blue() + 60)
            return QStringLiteral("green");
        // Any other colour is returned by its own name, so a failed comparison prints what was
        // really drawn.
        return c.name();
    };
    auto policy = [&](int row) { return model->data(model->index(row, 0), KvFaceGroupsConfigModel::PolicyRole).toInt(); };
    EXPECT_EQ(colourAt(0), "black");
    EXPECT_EQ(colourAt(1), "black");
    EXPECT_EQ(colourAt(2), "red");

    // The colour button answers only on a group that may be deleted: 2 and 1 become 0.
    for (int row : {0, 1, 2})
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre(row, 0));
    EXPECT_EQ(policy(0), 2);
    EXPECT_EQ(policy(1), 0);
    EXPECT_EQ(policy(2), 0);
    EXPECT_EQ(colourAt(1), "green");

    // Delete: a release on the button of a deletable group, once; a press
    // that is released elsewhere and the empty cell of Staff send nothing.
    QSignalSpy deletes(page.faceGroupsDelegate(), &KvFaceGroupsDelegate::DeleteGroupFace);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre(0, 2));
    EXPECT_EQ(deletes.count(), 0);
    // Press and release both fall in the same cell, but the release lies 2 pixels from its corner
    // and so beside the button. Being in the cell is not enough to delete.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, centre(2, 2));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, view->visualRect(model->index(2, 2)).topLeft() + QPoint(2, 2));
    EXPECT_EQ(deletes.count(), 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre(1, 2));
    ASSERT_EQ(deletes.count(), 1);
    // The signal carries the group's Id, 2, and not its row, which is 1.
    EXPECT_EQ(deletes.first().first().toInt(), 2);

    // The hand over a button; the next event elsewhere in the table restores
    // the cursor. On this narrow page the button column lies beyond the
    // view's scroll bar.
    view->scrollTo(model->index(2, 3));
    QApplication::processEvents();
    // The point is computed after the scroll, when the button column has come into view.
    QTest::mouseMove(view->viewport(), centre(2, 3));
    ASSERT_TRUE(QGuiApplication::overrideCursor());
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    QTest::mouseMove(view->viewport(), centre(2, 1));
    EXPECT_FALSE(QGuiApplication::overrideCursor());
    facestest::savePicture(&page, "recognition_face_group_cells");
    // Override cursors are a stack that belongs to the whole application. What is left on it would
    // reach the tests that run later, so it is emptied here.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

TEST_F(RecognitionPageTest, a_plate_group_row_opens_the_plate_page_with_the_other_groups)
{
    ASSERT_NE(groupRecorder(6, "Gate", QJsonArray{fgroup(1, "x")},
                            QJsonArray{fgroup(1, "cars"), fgroup(2, "Unkown"), fgroup(3, "vans")}),
              nullptr);
    kvRecognition page;
    ASSERT_TRUE(choose(page, kvRecognition::PlatePage, 6));
    QMap<int, QString> offered;
    // The dialog is inspected while it is open, from inside the callback that answers it.
    // Cancelling afterwards leaves the groups as they were.
    player = [&](Dialog_Base *dialog) {
        if (auto *plates = dialog->findChild<kvLPwidget *>())
            offered = plates->m_otherGroups;
        return int(ResultCancelled);
    };
    page.editPlateGroup(3, QStringLiteral("vans"));
    EXPECT_EQ(dialogTitles, QStringList{"vans"});
    // Only "cars" is offered: group 3 is the one being edited, and the group named "Unkown",
    // spelled like that, is left out as well.
    EXPECT_EQ(offered, (QMap<int, QString>{{1, "cars"}}));
}

TEST_F(RecognitionPageTest, the_window_makes_its_pages_when_first_shown)
{
    KvFaceConfig window;
    EXPECT_NE(window.recognitionPage(), nullptr);
    EXPECT_EQ(window.attendancePage(), nullptr);
    // Both calls come while there is no attendance page yet, so the window has to manage without
    // one.
    window.savedata();
    window.setBaseCurDev(nullptr);
    window.tabWidget()->setCurrentIndex(1);
    kvAttendanceWidget *attendance = window.attendancePage();
    ASSERT_NE(attendance, nullptr);
    window.tabWidget()->setCurrentIndex(0);
    window.tabWidget()->setCurrentIndex(1);
    // Returning to the tab must find the same page. A new one at each visit would lose what was
    // entered there.
    EXPECT_EQ(window.attendancePage(), attendance);
    // Saving with the page made writes its holidays and leave types (the
    // attendance tests check what lands in base.db).
    window.savedata();

    KvFaceConfig quick;
    quick.quickOpenPage();
    DeviceIteminfo device(nullptr);
    quick.setBaseCurDev(&device);
    // The quick way opens the attendance tab on its personnel page, and a device set afterwards is
    // passed on to that page.
    EXPECT_EQ(quick.tabWidget()->currentIndex(), 1);
    ASSERT_NE(quick.attendancePage(), nullptr);
    EXPECT_EQ(quick.attendancePage()->currentPage(), kvAttendanceWidget::PersonnelPage);
    EXPECT_EQ(quick.attendancePage()->personnelPage()->currentDevice(), &device);
    window.resize(900, 500);
    window.tabWidget()->setCurrentIndex(0);
    facestest::savePicture(&window, "recognition_window");
}

namespace {

// "face_recognition" names the model of a channel. Rows with the same name are switched together,
// so this argument decides which rows belong to one group.
QJsonObject modelRow(const QString &channel, const QString &model, bool on)
{
    return {{"channel", channel}, {"face_recognition", model}, {"face_detection", "det1"},
            {"enable_face_recognition", on}};
}

// Reads the switch states from the table's rows, not from the buttons, so it shows what a save
// would take.
QList<bool> switches(kvRecognition &page)
{
    QList<bool> out;
    for (const Configuration *row : page.modelTable()->rows())
        out << row->enable_face_recognition;
    return out;
}

} // namespace

// All enabled rows must share one model. Switching a row on turns on every row with its model and
// turns the others off; switching a row off leaves its neighbours alone.
TEST_F(RecognitionPageTest, a_model_switch_is_saved_and_read_again)
{
    ASSERT_NE(groupRecorder(4, "Lobby", QJsonArray{fgroup(1, "x")}), nullptr);
    // Besides two models there are two odd rows: CH4 has an empty model name, and the plain number
    // 7 is not an object at all. Both keep their place in the table, which gives five rows.
    const QJsonObject models{{"rows", QJsonArray{modelRow("CH1", "A", true), modelRow("CH2", "A", true),
                                                 modelRow("CH3", "B", false), modelRow("CH4", "", false), 7}}};
    setRecognition(0, QJsonObject{{"groups", QJsonArray{fgroup(1, "x")}}, {"models", models}});
    kvRecognition page;
    page.resize(900, 360);
    ASSERT_TRUE(choose(page, kvRecognition::ModelPage, 4));
    ASSERT_EQ(page.modelTable()->rowCount(), 5);
    EXPECT_EQ(page.modelTable()->data(page.modelTable()->index(4, 0)).toString(), QString()) << "not an object";
    // The reply had no "auto_select_enable", so the button is not offered. isVisibleTo() is asked
    // because the page itself is not shown, and isVisible() would be false in any case.
    EXPECT_FALSE(page.m_pBtnAutoSelect->isVisibleTo(&page));
    EXPECT_EQ(switches(page), (QList<bool>{true, true, false, false, false}));

    // On for model B: every other model goes off.
    ASSERT_EQ(page.modelDelegate()->buttonCount(), 5);
    page.modelDelegate()->button(2)->setBtnStatus(true);
    EXPECT_EQ(switches(page), (QList<bool>{false, false, true, false, false}));
    // Off changes only its own row.
    page.modelDelegate()->button(2)->setBtnStatus(false);
    EXPECT_EQ(switches(page), (QList<bool>{false, false, false, false, false}));
    // Only row 0 is touched, yet row 1 comes on with it, because both use model A.
    page.modelDelegate()->button(0)->setBtnStatus(true);
    EXPECT_EQ(switches(page), (QList<bool>{true, true, false, false, false}));
    // Leaves model B on, the opposite of what the recorder started with, so the read at the end
    // can tell saved values from old ones.
    page.modelDelegate()->button(2)->setBtnStatus(true);
    facestest::savePicture(&page, "recognition_models");

    messages.clear();
    page.m_pBtnModelSave->click();
    ASSERT_TRUE(waitFor([&] { return !waiting && messages.contains("+" + T(1171)); }));
    const auto sets = requests(0);
    QJsonObject sent;
    for (const auto &r : sets)
        if (r.first == QLatin1String("/API/AI/Model/Set"))
            sent = r.second;
    // The setting was absent from what was read and must not be sent either. The rows go back in
    // full, the one that was not an object included.
    EXPECT_FALSE(sent.contains("auto_select_enable"));
    EXPECT_EQ(sent.value("rows").toArray().size(), 5);

    page.m_pBtnModelRefresh->click();
    ASSERT_TRUE(waitFor([&] { return count(0, "/API/AI/Model/Get") == 2 && !waiting; }));
    EXPECT_EQ(switches(page), (QList<bool>{false, false, true, false, false}));
}

// In the face configuration window at the usual screen sizes: the AI model
// table has four columns of 200 with the last one stretching, the face and
// plate group tables 100, 400, 100 and 100 with the last one stretching; the
// English titles and cells fit. Pictures of each table at each size.
TEST_F(RecognitionPageTest, the_tables_keep_their_column_widths_at_the_usual_screen_sizes)
{
    DeviceIteminfo *dev = groupRecorder(4, "Lobby", QJsonArray{fgroup(1, "Staff"), fgroup(2, "Visitors", 0, 2)},
                                        QJsonArray{fgroup(1, "Residents"), fgroup(2, "Blocked", 1, 1)});
    ASSERT_NE(dev, nullptr);
    const QJsonObject models{{"rows", QJsonArray{modelRow("CH1", "A", true), modelRow("CH2", "B", false)}}};
    setRecognition(0, QJsonObject{{"groups", QJsonArray{fgroup(1, "Staff"), fgroup(2, "Visitors", 0, 2)}},
                                  {"plate_groups", QJsonArray{fgroup(1, "Residents"), fgroup(2, "Blocked", 1, 1)}},
                                  {"models", models}});
    const aitest::EnglishThemeLook english;
    struct Table {
        int page;
        const char *name;
        QList<int> widths;
    };
    // The last width in each list is a minimum, not a fixed size. Each table adds up to 800 in
    // all, and whatever the view has beyond that goes to its last column.
    const Table tables[] = {{kvRecognition::ModelPage, "models", {200, 200, 200, 200}},
                            {kvRecognition::GroupPage, "face_groups", {100, 400, 100, 100, 100}},
                            {kvRecognition::PlatePage, "plate_groups", {100, 400, 100, 100, 100}}};
    for (const QSize size : {QSize(1600, 1000), QSize(1280, 800)}) {
        // A new window for each size, shared by the three tables, so the device is chosen once
        // more on each page.
        KvFaceConfig window;
        window.resize(size);
        window.show();
        kvRecognition *page = window.recognitionPage();
        ASSERT_NE(page, nullptr);
        for (const Table &t : tables) {
            SCOPED_TRACE(QStringLiteral("%1 at %2x%3").arg(t.name).arg(size.width()).arg(size.height()).toStdString());
            ASSERT_TRUE(choose(*page, t.page, 4));
            QTableView *view = t.page == kvRecognition::ModelPage ? page->modelView()
                             : t.page == kvRecognition::GroupPage ? page->faceView()
                                                                  : page->plateView();
            ASSERT_TRUE(waitFor([&] { return view->model()->rowCount() > 0 && !waiting; }));
            // Lets the pending layout and resize events run, since the stretched column gets its
            // width only then.
            QApplication::processEvents();
            QHeaderView *header = view->horizontalHeader();
            const int last = t.widths.size() - 1;
            ASSERT_EQ(header->count(), t.widths.size());
            for (int c = 0; c < last; ++c)
                EXPECT_EQ(view->columnWidth(c), t.widths.at(c)) << "column " << c;
            // The last column takes the rest of the view, at least its own width.
            EXPECT_TRUE(header->stretchLastSection());
            EXPECT_GE(view->columnWidth(last), t.widths.at(last));
            // Equality rules out both a gap at the right edge and an overflow, which would bring
            // up the horizontal scroll bar.
            EXPECT_EQ(header->length(), view->viewport()->width());
            EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
            // The style keeps this margin on both sides of a title. With a margin of 4, a column
            // of 100 leaves 92 pixels for the text.
            const int headerMargins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            for (int c = 0; c <= last; ++c) {
                const QString title = view->model()->headerData(c, Qt::Horizontal).toString();
                EXPECT_LE(header->fontMetrics().horizontalAdvance(title) + headerMargins, header->sectionSize(c))
                    << "title " << title.toStdString();
                for (int r = 0; r < view->model()->rowCount(); ++r) {
                    const QString text = view->model()->index(r, c).data().toString();
                    // The 8 pixels leave some room around the text; in a column of 100 a cell text
                    // may be 92 wide.
                    EXPECT_LE(view->fontMetrics().horizontalAdvance(text) + 8, view->columnWidth(c))
                        << "cell " << r << "," << c << " " << text.toStdString();
                }
            }
            // The byte array is a temporary, but it lives to the end of the whole statement, so
            // the pointer holds during the call. Keeping the pointer in a variable would leave it
            // dangling.
            facestest::savePicture(&window, QStringLiteral("recognition_%1_%2x%3")
                                                .arg(QLatin1String(t.name))
                                                .arg(size.width())
                                                .arg(size.height())
                                                .toLatin1()
                                                .constData());
        }
    }
}

// With the automatic choice on, single switches would have no say, so they are disabled until it
// is turned off. The key is sent back here because the recorder supplied it.
TEST_F(RecognitionPageTest, automatic_model_choice_locks_the_switches_and_is_saved)
{
    ASSERT_NE(groupRecorder(4, "Lobby", QJsonArray{fgroup(1, "x")}), nullptr);
    const QJsonObject models{{"rows", QJsonArray{modelRow("CH1", "A", true)}}, {"auto_select_enable", true}};
    setRecognition(0, QJsonObject{{"groups", QJsonArray{fgroup(1, "x")}}, {"models", models}});
    kvRecognition page;
    ASSERT_TRUE(choose(page, kvRecognition::ModelPage, 4));
    EXPECT_TRUE(page.m_pBtnAutoSelect->isVisibleTo(&page));
    ASSERT_EQ(page.modelDelegate()->buttonCount(), 1);
    EXPECT_FALSE(page.modelDelegate()->button(0)->isEnabled());
    page.m_pBtnAutoSelect->setBtnStatus(false);
    EXPECT_TRUE(page.modelDelegate()->button(0)->isEnabled());
    page.m_pBtnModelSave->click();
    ASSERT_TRUE(waitFor([&] { return !waiting && count(0, "/API/AI/Model/Set") == 1; }));
    QJsonObject sent;
    for (const auto &r : requests(0))
        if (r.first == QLatin1String("/API/AI/Model/Set"))
            sent = r.second;
    // Asked first on its own, because toBool() gives false for a missing key too and the next
    // check would pass without the setting being sent.
    ASSERT_TRUE(sent.contains("auto_select_enable"));
    EXPECT_FALSE(sent.value("auto_select_enable").toBool());

    // A refused read leaves the table empty and both buttons disabled.
    setRecognition(0, QJsonObject{{"groups", QJsonArray{fgroup(1, "x")}}, {"models", models},
                                  {"knobs", QJsonObject{{"/API/AI/Model/Get", QJsonObject{{"result", "fail"}}}}}});
    messages.clear();
    page.m_pBtnModelRefresh->click();
    ASSERT_TRUE(waitFor([&] { return messages.contains(T(1397)); }));
    EXPECT_EQ(page.modelTable()->rowCount(), 0);
    EXPECT_FALSE(page.m_pBtnModelSave->isEnabled());
    EXPECT_FALSE(page.m_pBtnModelRefresh->isEnabled());
}

// A read that cannot go out (the device is reached over its media port only)
// waits for no answer: the buttons stay usable.
TEST_F(RecognitionPageTest, reads_that_cannot_be_sent_leave_the_buttons_enabled)
{
    DeviceIteminfo *dev = groupRecorder(4, "Lobby", QJsonArray{fgroup(1, "x")});
    ASSERT_NE(dev, nullptr);
    const QJsonObject models{{"rows", QJsonArray{modelRow("CH1", "A", true)}}};
    setRecognition(0, QJsonObject{{"groups", QJsonArray{fgroup(1, "x")}}, {"models", models}});
    kvRecognition page;
    ASSERT_TRUE(choose(page, kvRecognition::ModelPage, 4));
    // The reads so far are remembered, so the check at the end needs no fixed number and shows
    // that the blocked click added none.
    const int reads = count(0, "/API/AI/Model/Get");
    const int protocol = dev->m_realProtocol;
    // With this protocol value the device is reached over its media port, so no web request can be
    // sent to it.
    dev->m_realProtocol = 2;
    page.m_pBtnModelRefresh->click();
    // Checked straight after the click: no answer will come, so a button disabled for the wait
    // would stay disabled for good.
    EXPECT_TRUE(page.m_pBtnModelRefresh->isEnabled());
    EXPECT_TRUE(page.m_pBtnModelSave->isEnabled());
    // So do the face and plate group reads.
    page.GetFaceGroupsInfo();
    EXPECT_TRUE(page.m_pBtnRefresh->isEnabled());
    EXPECT_TRUE(page.m_pBtnAdd->isEnabled());
    page.OnBtnLPRefreshClick();
    EXPECT_TRUE(page.m_refreshLPBtn->isEnabled());
    EXPECT_TRUE(page.m_addLPBtn->isEnabled());
    EXPECT_FALSE(waiting);
    dev->m_realProtocol = protocol;
    // Usable again, the same button reads the models.
    page.m_pBtnModelRefresh->click();
    ASSERT_TRUE(waitFor([&] { return count(0, "/API/AI/Model/Get") == reads + 1 && !waiting; }));
    EXPECT_EQ(page.modelTable()->rowCount(), 1);
}

// Each row names a setting by a pointer to member, and the null one stands for no edition at all.
// The rows that expect the ordinary colour pin down that those editions change nothing.
TEST_F(RecognitionPageTest, the_grey_editions_pick_the_window_colour)
{
    const struct {
        bool KvAppSettings::*flag;
        QColor colour;
    } rows[] = {
        {nullptr, QColor(245, 247, 248)},
        {&KvAppSettings::isDarvo, QColor(119, 119, 119)},    // gold
        {&KvAppSettings::isTrevik, QColor(185, 185, 185)},   // ruby
        {&KvAppSettings::isCharcoal, QColor(73, 73, 73)},    // slate
        {&KvAppSettings::isRuskel, QColor(83, 83, 83)},      // graphite
        {&KvAppSettings::isPallum, QColor(245, 247, 248)},   // jade has no colour here
        {&KvAppSettings::isTolva, QColor(245, 247, 248)},
        {&KvAppSettings::isKemro, QColor(245, 247, 248)},
    };
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.colour.name().toStdString());
        if (row.flag)
            settings->*row.flag = true;
        {
            // The inner block makes the window after the flag is set and destroys it before the
            // flag is cleared, so the whole life of the window falls under one edition.
            KvFaceConfig window;
            EXPECT_TRUE(window.autoFillBackground());
            // All three groups are compared, because a colour set for the active group alone would
            // change as soon as the window lost the focus.
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                EXPECT_EQ(window.palette().color(group, QPalette::Window), row.colour);
            if (row.flag == &KvAppSettings::isCharcoal) {
                window.resize(900, 500);
                facestest::savePicture(&window, "recognition_window_dark");
            }
        }
        // The settings are one object shared by all tests, so the flag has to go back. The checks
        // above are EXPECT and not ASSERT, so a failed one still reaches this line.
        if (row.flag)
            settings->*row.flag = false;
    }
}

// The flag is set before the window is made, since the tabs and pages depend on it from the start.
// The personnel page can still be opened by the quick way, even though it has no tab.
TEST_F(RecognitionPageTest, the_tolva_edition_has_no_attendance_tab_and_no_plate_pages)
{
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    settings->isTolva = true;
    KvFaceConfig window;
    EXPECT_EQ(window.tabWidget()->count(), 1);
    window.quickOpenPage();
    ASSERT_NE(window.attendancePage(), nullptr);
    EXPECT_EQ(window.attendancePage()->currentPage(), kvAttendanceWidget::PersonnelPage);
    kvRecognition *page = window.recognitionPage();
    // isHidden() tells whether the button itself was hidden, so it works although the window is
    // not shown.
    EXPECT_TRUE(page->pageButton(kvRecognition::PlatePage)->isHidden());
    EXPECT_EQ(page->plateDataBasePage(), nullptr);
    settings->isTolva = false;
}

TEST_F(RecognitionPageTest, closing_the_page_stops_the_snapped_face_search_of_the_chosen_device_only)
{
    ASSERT_NE(groupRecorder(5, "Hall", QJsonArray{fgroup(1, "five")}), nullptr);
    ASSERT_NE(groupRecorder(6, "Gate", QJsonArray{fgroup(1, "six")}), nullptr);
    const QString stop = QStringLiteral("/API/AI/SnapedFaces/StopSearch");
    {
        // A page closed without any device chosen must send nothing. The exact count of 1 further
        // down covers this block too, since a request from here would make it 2.
        kvRecognition page;
        page.showPage(kvRecognition::GroupPage);
    }
    {
        // Held by pointer so that the page can be destroyed at a chosen moment; the request is
        // sent from its destruction.
        auto page = std::make_unique<kvRecognition>();
        ASSERT_TRUE(choose(*page, kvRecognition::GroupPage, 5));
        page.reset();
    }
    ASSERT_TRUE(waitFor([&] { return count(0, stop) >= 1; }));
    // The first request has arrived by now. The pause gives a second one time to come, so the
    // exact count means something.
    QTest::qWait(200);
    EXPECT_EQ(count(0, stop), 1);
    EXPECT_EQ(count(1, stop), 0) << "a device never chosen is left alone";
    for (const auto &r : requests(0)) {
        if (r.first == stop)
            EXPECT_EQ(r.second, (QJsonObject{{"MsgId", "VMS"}, {"Engine", QJsonArray{0, 1}}}));
    }
}

TEST_F(RecognitionPageTest, a_change_of_the_device_tree_lists_a_new_device)
{
    // Made outside the block that holds the page, so the tree is still there when the page is
    // destroyed.
    TreeServices services;
    kvTreeModel *tree = services.tree();
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(groupRecorder(5, "Hall", QJsonArray{fgroup(1, "five")}), nullptr);
    {
        kvRecognition page;
        ASSERT_EQ(page.deviceList()->count(), 1);
        ASSERT_NE(groupRecorder(7, "Yard", QJsonArray{fgroup(1, "seven")}), nullptr);
        // Adding a device alone does not change the list; the page waits for the tree's signal.
        EXPECT_EQ(page.deviceList()->count(), 1);
        // The list is right as soon as the emit returns, without waiting: this change is followed
        // directly, within the signal.
        emit tree->UpdataConfig();
        EXPECT_EQ(page.deviceList()->count(), 2);
        EXPECT_NE(itemOf(page, 7), nullptr);
    }
}

// The face group editor over the face store of a device role: paging a big
// group, delete and move answers, saving to two recorders, picture, CSV,
// snapshot and folder imports in paced batches, export and template copy.
#include "AiPeerAids.h"
#include "FacesTestAids.h"
#include "KvTestSupport.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvSmallDisk.h"
#include "KvWriteFolder.h"
#include "Widget_DialogBase.h"
#include "KvExportFacePicDlg.h"
#include "kvBaseLineEdit.h"
#include "KvSearchPicWidget.h"
#include "KvFaceConfigAddFaceDialog.h"
#include "KvFaceConfigDeviceDialog.h"
#include "KvSelectFaceGroupDialog.h"
#include "KvXPComboBox.h"
#include "kvBatchImportPic.h"
#include "KvFileDialog.h"
#include "httpObj.h"
#include "kvChangeGroupFace.h"
#include "kvFaceConfigWidget.h"
#include "kvImportDeviceImageInfo.h"

#include <QCheckBox>
#include <QScreen>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

using namespace facestest;

namespace {

// Fixture for the tests of the group editor on a device with a face store. A test usually builds
// the store with recorder(), loads one group with open(), waits with pageShown() and then drives
// the editor's slots or buttons. What the device received is read back through requests() and
// paths(), what it now holds through storeFaces().
class GroupEditorTest : public FacesTest {
protected:
    // Adds the device that the tests address as index 0. knobs change how it answers single
    // request paths; generate, when not empty, describes faces that the store makes by itself, so
    // that a big group need not be listed face by face.
    DeviceIteminfo *recorder(const QJsonArray &faces, const QJsonObject &knobs = {},
                             const QJsonObject &generate = {})
    {
        // Group ids leave out 3 on purpose of nothing but the list itself; what counts is that
        // "Hidden" has id 4, which the editor's group box does not offer, so tests see two entries
        // there and not three.
        QJsonObject store{{"groups", QJsonArray{group(1, "Staff"), group(2, "Guests"), group(4, "Hidden")}},
                          {"faces", faces}};
        if (!generate.isEmpty())
            store.insert("generate", generate);
        // Kept so that a test can change the knobs later with setKnobs(0, m_store, ...) and still
        // pass a store. It is the store as first built: faces that a test adds, deletes or moves
        // afterwards do not show in it.
        m_store = store;
        return addRecorder(1, "NVR-A", store, knobs);
    }
    // Returns while the group's search is still under way, because setGroupId() only starts it.
    // Callers wait with pageShown() before they touch tiles or pageFaces(). The editor has no
    // parent, so the returned pointer is its owner.
    std::unique_ptr<kvChangeGroupFace> open(DeviceIteminfo *dev, int groupId)
    {
        auto editor = std::make_unique<kvChangeGroupFace>(nullptr, dev);
        editor->setGroupId(groupId, nullptr);
        return editor;
    }
    bool pageShown(kvChangeGroupFace *e, int faces)
    {
        // Both conditions are needed. For an empty group the count of 0 could match before the
        // device has answered, and only the end of the busy indicator tells that the page is
        // really loaded.
        return waitFor([&] { return !waiting && e->pictures()->faceTiles().size() == faces; });
    }
    // The move picker chooses "Guests" (id 2).
    void moveToGuests()
    {
        // The handler stands in for the operator at each modal dialog and stays set after this
        // call, so one call serves several moves in a test. It has to be set before the move slot
        // runs, as the picker is answered inside that slot.
        player = [](Dialog_Base *frame) {
            auto *picker = qobject_cast<KvSelectFaceGroupDialog *>(frame->contentWidget());
            // Another dialog is cancelled, so an unexpected one ends at once and does not hold up
            // the test.
            if (!picker)
                return int(ResultCancelled);
            // The group is looked up by its text; the position in the box need not match the group
            // id.
            picker->groupCombo()->setCurrentIndex(picker->groupCombo()->findText("Guests"));
            picker->moveToclicked();
            return int(ResultAccepted);
        };
    }
    // The parameter is the position in which recorders were added, counted from 0, and not the
    // device id: the device with id 1 is recorder 0.
    int addRequests(int recorder) const { return paths(recorder).count("/API/AI/Faces/Add"); }
    // Writes pictures whose file names carry the record as name, age and sex with "!@" between
    // them, the form that the folder import reads back. Returns the folder's full path, ready for
    // chosenFolder.
    QString makeFolder(const QString &name, int pictures)
    {
        const QString folder = dir.filePath(name);
        QDir().mkpath(folder);
        // For i = 40 the file is "p40!@60!@0.jpg": age 20 + 40, sex 40 % 2. The number is padded
        // to two digits so that sorting by name gives the counting order; without it p10 would
        // come before p2 and the batch checks would name other pictures.
        for (int i = 0; i < pictures; ++i)
            writeFile(QStringLiteral("%1/p%2!@%3!@%4.jpg").arg(folder).arg(i, 2, 10, QLatin1Char('0')).arg(20 + i).arg(i % 2),
                      jpeg(i));
        return folder;
    }
    // The initial store of recorder 0, set by recorder() and empty until then.
    QJsonObject m_store;
};

} // namespace

// A page holds 28 faces, so 10000 faces make 357 full pages and one of 4, 358 in all.
// currentPage() counts from 0 while the page field counts from 1: the last page is 357 in the one
// and 358 in the other.
TEST_F(GroupEditorTest, a_big_group_pages_to_its_last_page)
{
    // The store numbers the generated faces from 100, which lets a face's name tell its place in
    // the group.
    DeviceIteminfo *dev = recorder({}, {}, {{"GrpId", 1}, {"count", 10000}, {"first_id", 100}});
    ASSERT_TRUE(dev);
    auto editor = open(dev, 1);
    ASSERT_TRUE(pageShown(editor.get(), 28));
    EXPECT_EQ(editor->totalFaces(), 10000);
    EXPECT_EQ(editor->pageLabel()->text(), QStringLiteral("/358"));
    EXPECT_EQ(editor->pageEdit()->text(), QStringLiteral("1"));
    editor->button("last")->click();
    ASSERT_TRUE(pageShown(editor.get(), 4));
    EXPECT_EQ(editor->currentPage(), 357);
    EXPECT_EQ(editor->pageEdit()->text(), QStringLiteral("358"));
    // The last page starts at place 357 * 28 = 9996, and 100 + 9996 gives 10096.
    EXPECT_EQ(editor->pageFaces().first().value("Name").toString(), QStringLiteral("face10096"));
    const auto reqs = requests(0);
    // Loading a page takes two requests. The one that names the range is the first of them, hence
    // the second from the end. Its Count is cut to the 4 faces left and is not the full 28.
    const QJsonObject byIndex = reqs.at(reqs.size() - 2).second;
    EXPECT_EQ(byIndex.value("StartIndex").toInt(), 9996);
    EXPECT_EQ(byIndex.value("Count").toInt(), 4);
    // Next on the last page and an out-of-range typed page change nothing.
    const int before = reqs.size();
    // The last page is already shown, so this click must send nothing; the request total at the
    // end of the test would reveal it.
    editor->button("next")->click();
    editor->pageEdit()->setText("359");
    // One event object serves both key presses: sendEvent() delivers at once and does not take
    // ownership, so it can live on the stack.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(editor->pageEdit(), &enter);
    // 359 is one past the last page, so it is answered with a message.
    EXPECT_EQ(messages.last(), T(192));
    editor->pageEdit()->setText("2");
    QCoreApplication::sendEvent(editor->pageEdit(), &enter);
    ASSERT_TRUE(pageShown(editor.get(), 28));
    EXPECT_EQ(editor->currentPage(), 1);
    // Exactly the two requests of the jump to page 2. Had the click on "next" or the typed 359
    // sent something, the total would be higher.
    EXPECT_EQ(requests(0).size(), before + 2);
}

// The store has six faces but the sixth belongs to group 2, so the page of group 1 has five tiles
// and a full selection counts 5.
TEST_F(GroupEditorTest, selection_and_select_all_follow_the_tiles)
{
    DeviceIteminfo *dev = recorder({face(1, 1, "Ann"), face(2, 1, "Bob"), face(3, 1, "Cy"), face(4, 1, "Di"),
                                    face(5, 1, "Ed"), face(6, 2, "Guest")});
    ASSERT_TRUE(dev);
    auto editor = open(dev, 1);
    ASSERT_TRUE(pageShown(editor.get(), 5));
    const auto tiles = editor->pictures()->faceTiles();
    // The tiles are set and not the box, to prove the direction from tile to box: the box has to
    // follow when the tiles change by themselves.
    editor->pictures()->setAllPicChkStates(true);
    EXPECT_EQ(editor->selectedCount(), 5);
    EXPECT_EQ(editor->selectAllBox()->checkState(), Qt::Checked);
    EXPECT_EQ(editor->selectedFaces().size(), 5);
    editor->pictures()->setAllPicChkStates(false);
    EXPECT_EQ(editor->selectAllBox()->checkState(), Qt::Unchecked);
    EXPECT_TRUE(editor->selectedFaces().isEmpty());
    // Export with nothing checked shows 610.
    editor->button("export")->click();
    EXPECT_EQ(messages.last(), T(610));
    editor->resize(1226, 1020);
    editor->show();
    // Fills the form from the second face of the page. The face has a group id only; the group box
    // must turn that 1 into "Staff".
    editor->initDataByObj(editor->pageFaces().at(1));
    EXPECT_EQ(editor->nameEdit()->text(), QStringLiteral("Bob"));
    EXPECT_EQ(editor->groupCombo()->currentText(), QStringLiteral("Staff"));
    EXPECT_EQ(editor->groupCombo()->count(), 2); // group 4 is not offered
    // Lets the event loop run so that the form just shown is laid out and painted before its
    // picture is taken.
    QTest::qWait(50);
    savePicture(editor.get(), "faces_group_editor");
    Q_UNUSED(tiles);
}

// Group 1 shrinks from 3 to 2 by the deletion and to 1 by the move. Each success reloads the page,
// which pageShown() sees by the new tile count; the two failures after that must leave count and
// page alone.
TEST_F(GroupEditorTest, delete_and_move_answers_decide_the_reload)
{
    DeviceIteminfo *dev = recorder({face(1, 1, "Ann"), face(2, 1, "Bob"), face(3, 1, "Cy")});
    ASSERT_TRUE(dev);
    auto editor = open(dev, 1);
    ASSERT_TRUE(pageShown(editor.get(), 3));
    // pageFaces() is read anew for every step, because the reload after the step before has
    // replaced the page's list.
    editor->DeleteFaceInfoSlot(editor->pageFaces().first());
    ASSERT_TRUE(pageShown(editor.get(), 2));
    EXPECT_EQ(storeFaces(0, 1).size(), 2);

    moveToGuests();
    editor->MoveToFaceInfoSlot(editor->pageFaces().first());
    ASSERT_TRUE(pageShown(editor.get(), 1));
    EXPECT_EQ(storeFaces(0, 2).size(), 1);

    // Answers without a result code are no success: nothing reloads.
    setKnobs(0, m_store, {{"/API/AI/FDGroup/Change", QJsonObject{{"no_result", true}}},
                          {"/API/AI/Faces/Remove", QJsonObject{{"Result", QJsonArray{0, 3}}}}});
    // Taken after the two good reloads, so that any further search is one that a failed answer has
    // caused.
    const int before = paths(0).count("/API/AI/AddedFaces/Search");
    editor->MoveToFaceInfoSlot(editor->pageFaces().first());
    ASSERT_TRUE(waitFor([&] { return messages.contains(T(1418)); }));
    // This reply carries the codes 0 and 3. The leading 0 is not enough for a success here: one
    // other code among them and the editor reports the failure.
    editor->DeleteFaceInfoSlot(editor->pageFaces().first());
    ASSERT_TRUE(waitFor([&] { return messages.contains(T(1417)); }));
    // Nothing can be waited for when the point is that nothing happens, so the test gives a
    // wrongly started reload 100 ms to reach the device before it counts again.
    QTest::qWait(100);
    EXPECT_EQ(paths(0).count("/API/AI/AddedFaces/Search"), before);
    EXPECT_FALSE(waiting);
    EXPECT_EQ(editor->pictures()->faceTiles().size(), 1);
}

// An answer comes, but the request that should follow it cannot leave (the
// device lost its web session): no answer will end the wait, which is left
// to its own time-out; nothing more is sent and no second wait starts.
TEST_F(GroupEditorTest, a_next_request_that_cannot_leave_leaves_the_wait_to_its_time_out)
{
    DeviceIteminfo *dev = recorder({face(1, 1, "Ann"), face(2, 1, "Bob"), face(3, 1, "Cy")});
    ASSERT_TRUE(dev);
    auto editor = open(dev, 1);
    ASSERT_TRUE(pageShown(editor.get(), 3));
    moveToGuests();

    // The move is answered (the form empties); the group's reload after it cannot leave.
    editor->nameEdit()->setText(QStringLiteral("Ann"));
    // The name typed just before is a marker. The form is emptied when the move's answer is
    // handled, so an empty field later tells that the answer has arrived.
    editor->MoveToFaceInfoSlot(editor->pageFaces().first());
    ASSERT_TRUE(waiting);
    const int searches = paths(0).count("/API/AI/AddedFaces/Search");
    // Counted after the move has started its own wait; a further entry would mean that a second
    // wait was started.
    int starts = waitSeconds.size();
    {
        // The session has to go after the move request was sent and before its answer is handled.
        // No events run between the two, so the answer cannot slip in first. The inner block gives
        // the session back at its end, which the search in the second half needs.
        const aitest::WebSessionTakenAway away(dev);
        ASSERT_TRUE(waitFor([&] { return editor->nameEdit()->text().isEmpty(); }));
        // One more round of events, so that work queued by the answer has run before the busy
        // indicator is checked.
        QCoreApplication::processEvents();
        EXPECT_TRUE(waiting);
        EXPECT_EQ(waitSeconds.size(), starts);
    }
    // The device did carry out the move; it is the editor's view alone that is behind, still with
    // its three tiles.
    EXPECT_EQ(storeFaces(0, 2).size(), 1);
    EXPECT_EQ(paths(0).count("/API/AI/AddedFaces/Search"), searches);
    EXPECT_EQ(editor->pictures()->faceTiles().size(), 3) << "the view stays as it was";
    // No answer will end this wait, so the test ends it by hand. The second half can then tell its
    // own wait from this one.
    env.stopWait();

    // The group's search is answered; the page of ids after it cannot leave.
    editor->setGroupId(1, nullptr);
    ASSERT_TRUE(waiting);
    starts = waitSeconds.size();
    ASSERT_EQ(waitSeconds.last(), 35);
    const aitest::WebSessionTakenAway away(dev);
    // The total is known once the search is answered: three faces less the one moved make 2. At
    // this point the page request is due and finds no session.
    ASSERT_TRUE(waitFor([&] { return editor->totalFaces() == 2; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(waiting);
    EXPECT_EQ(waitSeconds.size(), starts);
    // The single request is the one from the opening of the group; the second search got no page
    // request after it.
    EXPECT_EQ(paths(0).count("/API/AI/AddedFaces/GetByIndex"), 1);
}

// A search that cannot leave at all (no web session) shows no busy indicator.
TEST_F(GroupEditorTest, a_search_that_cannot_leave_shows_no_busy_indicator)
{
    DeviceIteminfo *dev = recorder({face(1, 1, "Ann")});
    ASSERT_TRUE(dev);
    // open() would not do here: it calls setGroupId() at once, while the session must be gone
    // before that call.
    auto editor = std::make_unique<kvChangeGroupFace>(nullptr, dev);
    const aitest::WebSessionTakenAway away(dev);
    editor->setGroupId(1, nullptr);
    EXPECT_TRUE(waitSeconds.isEmpty());
    EXPECT_FALSE(waiting);
    // The group is taken over although its search was not sent.
    EXPECT_EQ(editor->groupId(), 1);
}

// The group is made on the second recorder, but the face that should follow
// it cannot leave: the save's wait stays up for its time-out, the row keeps
// its mark.
TEST_F(GroupEditorTest, a_face_that_cannot_follow_its_new_group_leaves_the_save_wait_to_its_time_out)
{
    DeviceIteminfo *a = recorder({face(1, 1, "Ann", 30, 1)});
    ASSERT_TRUE(a);
    // The second recorder knows "Guests" but not "Staff", the group of the face. Saving there
    // therefore needs two steps, first the group and then the face, and the test cuts between
    // them.
    DeviceIteminfo *b = addRecorder(2, "NVR-B", {{"groups", QJsonArray{group(7, "Guests")}}, {"faces", QJsonArray()}});
    ASSERT_TRUE(b);
    auto editor = open(a, 1);
    ASSERT_TRUE(pageShown(editor.get(), 1));
    editor->initDataByObj(editor->pageFaces().first());
    KvApplyToDeviceModel *rows = kvfaces::applyModel();
    // The row model is shared by the dialogs, so the check marks are cleared first and then set
    // for one row. With row 0 unchecked the wait belongs to the second recorder's save alone.
    rows->headerViewStateToTable(0);
    ASSERT_EQ(rows->m_devList.size(), 2);
    ASSERT_TRUE(rows->setData(rows->index(1, 0), 2, 1280));
    // The device's group list grows when the answer to the new group is handled, which is just
    // when the face should follow. Its size is therefore the signal to wait for.
    const int groupsBefore = b->m_faceGroups.size();
    editor->button("save")->click();
    ASSERT_TRUE(waiting);
    const int starts = waitSeconds.size();
    EXPECT_EQ(waitSeconds.last(), 35);
    // Taken away after the click, so that the group request still leaves; earlier, the save would
    // fail at its first step and not at the second.
    const aitest::WebSessionTakenAway away(b);
    ASSERT_TRUE(waitFor([&] { return b->m_faceGroups.size() > groupsBefore; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(waiting);
    EXPECT_EQ(waitSeconds.size(), starts);
    EXPECT_EQ(paths(1).count("/API/AI/FDGroup/Add"), 1);
    // The group arrived and the face did not, so the row has no result to show and still reads as
    // editing.
    EXPECT_EQ(paths(1).count("/API/AI/Faces/Add"), 0);
    EXPECT_EQ(rows->m_devList.at(1)->statusText, kvfaces::statusEditing());
}

// Three rows, three outcomes: the editor's own device succeeds, the second one answers with code
// 5, and the third cannot be asked. Rows stand in the order of device ids 1, 2 and 9, which is why
// they are addressed as 0, 1 and 2.
TEST_F(GroupEditorTest, save_writes_each_recorders_row_and_an_offline_row_is_unsupported)
{
    DeviceIteminfo *a = recorder({face(1, 1, "Ann", 30, 1)});
    ASSERT_TRUE(a);
    ASSERT_TRUE(addRecorder(2, "NVR-B", {{"groups", QJsonArray{group(7, "Staff")}}, {"faces", QJsonArray()}},
                            {{"/API/AI/Faces/Add", QJsonObject{{"Result", QJsonArray{5}}}}}));
    // A device that is listed because of its login result and face support, but with no recorder
    // to answer for it.
    auto offline = std::make_unique<DeviceIteminfo>(nullptr);
    offline->m_id = 9;
    offline->m_name = QStringLiteral("NVR-C");
    offline->m_loginResult = 0;
    offline->m_supportFaceOp = true;
    // extraDevices owns the device from here on; the local pointer is empty after the move.
    extraDevices.push_back(std::move(offline));
    auto editor = open(a, 1);
    ASSERT_TRUE(pageShown(editor.get(), 1));
    editor->initDataByObj(editor->pageFaces().first());
    editor->nameEdit()->setText("Ann Lee");
    // State 2 checks every row, the offline one included, since an unchecked row would get no
    // outcome at all.
    kvfaces::applyModel()->headerViewStateToTable(2);
    editor->button("save")->click();
    // Reads the rows afresh at each call, so the same helper serves as a condition to wait on and
    // as the text printed on failure.
    auto rows = [] {
        QStringList out;
        for (ApplyToDevice *r : kvfaces::applyModel()->m_devList)
            out << r->statusText;
        return out;
    };
    // Checked without waiting: no request is made for this row, so its text is there as soon as
    // the click returns.
    EXPECT_EQ(rows().at(2), QStringLiteral("Device unsupport"));
    ASSERT_TRUE(waitFor([&] { return rows().at(0) == T(1695) && rows().at(1) == "Failed to Edit"; }))
        << rows().join('|').toStdString();
    // The editor's own device gets a modify; the other one an add into its own "Staff" id.
    EXPECT_TRUE(paths(0).contains("/API/AI/Faces/Modify"));
    // The face is in group 1 on the first recorder, but "Staff" has id 7 on the second. The group
    // is matched by name, and sending the 1 would name a group that this device lacks.
    EXPECT_EQ(requests(1).last().second.value("FaceInfo").toArray().first().toObject().value("GrpId").toInt(), 7);
    EXPECT_EQ(storeFaces(0, 1).first().toObject().value("Name").toString(), QStringLiteral("Ann Lee"));
    // Code 5 is no success, whatever the other codes mean.
    EXPECT_TRUE(messages.contains(T(226)));
    // The plus sign is part of the recorded entry, and contains() compares whole entries, so the
    // bare text would not match.
    EXPECT_TRUE(messages.contains("+" + T(222)));
}

// 57 pictures are two full batches of 28 and one left over, so both the full and the short batch
// are covered. The text file beside them must not count as a picture.
TEST_F(GroupEditorTest, a_folder_leaves_in_batches_each_after_the_previous_reply)
{
    DeviceIteminfo *dev = recorder({});
    ASSERT_TRUE(dev);
    auto editor = open(dev, 2);
    ASSERT_TRUE(pageShown(editor.get(), 0));
    chosenFolder = makeFolder("fifty-seven", 57);
    writeFile(chosenFolder + "/notes.txt", "not a picture");
    editor->OnImportLocalDir();
    // One batch is out; the rest waits for its reply.
    EXPECT_EQ(editor->pendingPictures().size(), 29);
    // The last face being stored is not the end: the answer still has to come back and end the
    // wait, hence the second condition.
    ASSERT_TRUE(waitFor([&] { return storeFaces(0, 2).size() == 57 && !waiting; }));
    QList<int> sizes;
    for (const auto &r : requests(0))
        if (r.first == "/API/AI/Faces/Add")
            sizes << r.second.value("FaceInfo").toArray().size();
    EXPECT_EQ(sizes, (QList<int>{28, 28, 1}));
    // Each of the three batches starts a wait of its own, so a long folder is not held to a single
    // limit.
    EXPECT_EQ(waitSeconds.count(60), 3);
    const QJsonObject first = storeFaces(0, 2).first().toObject();
    // Name and age come from the file name "p00!@20!@0.jpg". The twelve voice prompts checked
    // below have no source there; the import adds them itself.
    EXPECT_EQ(first.value("Name").toString(), QStringLiteral("p00"));
    EXPECT_EQ(first.value("Age").toInt(), 20);
    EXPECT_EQ(first.value("VoicePromptsChn").toArray().size(), 12);
    ASSERT_TRUE(pageShown(editor.get(), 28)); // the group reloads at the end
    EXPECT_EQ(editor->totalFaces(), 57);
}

// A folder chosen while a run still waits for a reply joins the run: the
// pictures still pending leave first, then the new folder's.
TEST_F(GroupEditorTest, a_folder_chosen_during_a_run_is_appended_to_its_pending_pictures)
{
    DeviceIteminfo *dev = recorder({});
    ASSERT_TRUE(dev);
    auto editor = open(dev, 2);
    ASSERT_TRUE(pageShown(editor.get(), 0));
    chosenFolder = makeFolder("thirty", 30);
    editor->OnImportLocalDir();
    // 30 pictures less the 28 already sent. The next folder has to join these 2.
    ASSERT_EQ(editor->pendingPictures().size(), 2);
    chosenFolder = makeFolder("three", 3);
    editor->OnImportLocalDir(); // before the first batch is answered
    ASSERT_TRUE(waitFor([&] { return addRequests(0) == 2; }));
    // One list of names per add request. Other requests in the log, such as the searches, are
    // skipped.
    QList<QStringList> batches;
    for (const auto &r : requests(0)) {
        if (r.first != "/API/AI/Faces/Add")
            continue;
        batches << QStringList();
        for (const QJsonValue &f : r.second.value("FaceInfo").toArray())
            batches.last() << f.toObject().value("Name").toString();
    }
    // Both requests are out at once; the device may log either first.
    ASSERT_EQ(batches.size(), 2);
    // The full batch is moved to the front by its size, because the order of arrival is not fixed.
    // The sizes are 28 and 5, so they cannot tie.
    std::sort(batches.begin(), batches.end(), [](const QStringList &a, const QStringList &b) { return a.size() > b.size(); });
    EXPECT_EQ(batches.first().size(), 28);
    // The two left over come first, then the new folder from its own p00. Equal names in both
    // folders are not merged, and so 30 + 3 = 33 faces are stored.
    EXPECT_EQ(batches.last(), (QStringList{"p28", "p29", "p00", "p01", "p02"}));
    EXPECT_TRUE(waitFor([&] { return storeFaces(0, 2).size() == 33 && !waiting; }));
}

// A run that breaks at a picture gone before its batch: that batch is
// dropped without a message, the pictures after it stay pending and leave
// first with the next folder import.
TEST_F(GroupEditorTest, a_broken_folder_run_keeps_its_later_pictures_for_the_next_import)
{
    DeviceIteminfo *dev = recorder({});
    ASSERT_TRUE(dev);
    auto editor = open(dev, 2);
    ASSERT_TRUE(pageShown(editor.get(), 0));
    chosenFolder = makeFolder("broken", 57);
    // The first batch is built and sent inside this call, and the second only when the first is
    // answered. A file removed right after the call is therefore missing from the second batch,
    // which holds p28 to p55, and not from the first.
    editor->OnImportLocalDir();
    // A picture of the second batch goes before its batch is built.
    QFile::remove(chosenFolder + "/p40!@60!@0.jpg");
    // The pending list falls from 29 to 1 although no second request is sent: a batch leaves the
    // list before its pictures are read, and the break does not put it back.
    ASSERT_TRUE(waitFor([&] { return addRequests(0) == 1 && editor->pendingPictures().size() == 1 && !waiting; }));
    EXPECT_EQ(editor->pendingPictures().first(), chosenFolder + "/p56!@76!@0.jpg");
    EXPECT_EQ(addRequests(0), 1);
    chosenFolder = makeFolder("single", 1);
    editor->OnImportLocalDir();
    ASSERT_TRUE(waitFor([&] { return addRequests(0) == 2 && !waiting; }));
    // Emptied at each add request, so that after the loop it holds the names of the last one.
    QStringList names; // of the last add request
    for (const auto &r : requests(0)) {
        if (r.first != "/API/AI/Faces/Add")
            continue;
        names.clear();
        for (const QJsonValue &f : r.second.value("FaceInfo").toArray())
            names << f.toObject().value("Name").toString();
    }
    // The picture left from the broken run goes ahead of the new one. None of p28 to p55 returns,
    // not even those whose files are still there.
    EXPECT_EQ(names, (QStringList{"p56", "p00"}));
    EXPECT_TRUE(editor->pendingPictures().isEmpty());
}

// A batch whose request fails stops the run; the pictures it had left stay
// pending and leave first with the next folder's run.
TEST_F(GroupEditorTest, a_failed_batch_keeps_its_later_pictures_for_the_next_folder)
{
    // The device answers the add with text that is not JSON, so the request as a whole fails and
    // there is no result code to read.
    DeviceIteminfo *dev = recorder({}, {{"/API/AI/Faces/Add", QJsonObject{{"raw", "not json"}}}});
    ASSERT_TRUE(dev);
    auto editor = open(dev, 2);
    ASSERT_TRUE(pageShown(editor.get(), 0));
    chosenFolder = makeFolder("failing", 57);
    editor->OnImportLocalDir();
    ASSERT_TRUE(waitFor([&] { return addRequests(0) == 1 && !waiting; }));
    // 57 less the batch of 28 that failed. That batch is already off the list and is not sent
    // again, which is why the next run starts at p28 and not at p00.
    EXPECT_EQ(editor->pendingPictures().size(), 29);
    EXPECT_TRUE(messages.contains(T(1201)));
    // From here the device answers normally, so the next folder can run to its end.
    setKnobs(0, m_store, {});
    chosenFolder = makeFolder("after", 2);
    editor->OnImportLocalDir();
    // 29 left over and 2 new ones make 31, which leave as 28 and 3. With the failed request that
    // is three in the log.
    ASSERT_TRUE(waitFor([&] { return addRequests(0) == 3 && editor->pendingPictures().isEmpty() && !waiting; }));
    QList<QStringList> batches;
    for (const auto &r : requests(0)) {
        if (r.first != "/API/AI/Faces/Add")
            continue;
        batches << QStringList();
        for (const QJsonValue &f : r.second.value("FaceInfo").toArray())
            batches.last() << f.toObject().value("Name").toString();
    }
    ASSERT_EQ(batches.size(), 3);
    EXPECT_EQ(batches.at(1).size(), 28);
    EXPECT_EQ(batches.at(1).first(), QStringLiteral("p28"));
    EXPECT_EQ(batches.at(2), (QStringList{"p56", "p00", "p01"}));
}

// Over the media protocol nothing leaves, yet the busy indicator shows as
// for a request that goes out: 35 s for an import, 60 s for a folder batch,
// whose first 28 pictures are dropped while the rest stay pending.
TEST_F(GroupEditorTest, nothing_sent_still_shows_the_busy_indicator_for_its_time_out)
{
    DeviceIteminfo *dev = recorder({});
    ASSERT_TRUE(dev);
    // The protocol is changed only after the editor exists, and no group is loaded, because the
    // searches would need the same closed path.
    auto editor = std::make_unique<kvChangeGroupFace>(nullptr, dev);
    dev->m_realProtocol = 2; // logged in over the media protocol: the editor's HTTP path is closed
    editor->addImportObj(kvfaces::importRequest(QJsonArray{face(1, 1, "X")}));
    EXPECT_EQ(waitSeconds, QList<int>{35});
    EXPECT_TRUE(waiting);
    // Ends the first wait so that the 60 of the folder import shows as a new entry behind the 35.
    env.stopWait();
    chosenFolder = makeFolder("media", 30);
    editor->OnImportLocalDir();
    EXPECT_EQ(waitSeconds, (QList<int>{35, 60}));
    EXPECT_TRUE(waiting);
    // 30 less 28: the first batch is used up even though nothing was sent, as the request count of
    // 0 confirms.
    EXPECT_EQ(editor->pendingPictures().size(), 2);
    EXPECT_EQ(addRequests(0), 0);
}

// A round trip: faces go from group 1 to files and from the files into group 2 of the same device.
// It breaks when the export's file names and the import's reading of them no longer agree. The
// three faces differ in name and age, so mixed-up records would show.
TEST_F(GroupEditorTest, exported_faces_come_back_by_folder_import_with_name_age_and_sex)
{
    DeviceIteminfo *dev = recorder({face(1, 1, "Ann", 31, 1), face(2, 1, "Bob", 42, 0), face(3, 1, "Cy", 53, 1)});
    ASSERT_TRUE(dev);
    auto editor = open(dev, 1);
    ASSERT_TRUE(pageShown(editor.get(), 3));
    editor->pictures()->setAllPicChkStates(true);
    const QString folder = dir.filePath("exported");
    QDir().mkpath(folder);
    int exported = 0;
    player = [&](Dialog_Base *frame) {
        auto *dialog = qobject_cast<KvExportFacePicDlg *>(frame->contentWidget());
        if (!dialog)
            return int(ResultCancelled);
        EXPECT_TRUE(dialog->typePanel()->isHidden()); // library entries: PNG named for the import
        dialog->pathField()->setText(folder);
        dialog->startButton()->click();
        // The export runs while the dialog is open, so the handler itself waits for the closing
        // text before it lets the dialog end.
        EXPECT_TRUE(waitFor([&] { return dialog->endTextId() != 0; }));
        // Read here because the dialog need not outlive the click that opened it.
        exported = dialog->doneCount();
        return int(ResultAccepted);
    };
    editor->button("export")->click();
    EXPECT_EQ(exported, 3);
    player = nullptr;
    auto other = open(dev, 2);
    ASSERT_TRUE(pageShown(other.get(), 0));
    chosenFolder = folder;
    other->OnImportLocalDir();
    ASSERT_TRUE(waitFor([&] { return storeFaces(0, 2).size() == 3; }));
    QStringList got;
    for (const QJsonValue &v : storeFaces(0, 2))
        got << QStringLiteral("%1 %2 %3").arg(v.toObject().value("Name").toString())
                   .arg(v.toObject().value("Age").toInt()).arg(v.toObject().value("Sex").toInt());
    // The order in which the files are imported does not matter to this test, so both sides are
    // compared sorted.
    got.sort();
    EXPECT_EQ(got, (QStringList{"Ann 31 1", "Bob 42 0", "Cy 53 1"}));
}

TEST_F(GroupEditorTest, local_files_import_by_their_suffix)
{
    DeviceIteminfo *dev = recorder({});
    ASSERT_TRUE(dev);
    auto editor = open(dev, 2);
    ASSERT_TRUE(pageShown(editor.get(), 0));
    // A CSV list in a folder whose name holds "png" is still a list.
    const QString folder = dir.filePath("png-faces");
    QDir().mkpath(folder);
    writeFile(folder + "/eve.jpg", jpeg(3));
    writeFile(folder + "/list.csv", "Name,Sex,Age,Pic,C,N,P,I,J,Ph,E,D,R\n"
                                    "Eve,female,28,eve.jpg,CN,Han,Town,1,Clerk,2,e@x,Home,none\n"
                                    "Key,male,28,/etc/passwd,CN,Han,Town,1,Clerk,2,e@x,Home,none\n");
    // The runner captures this by reference; a new value before the next import changes the file
    // chosen without a new runner.
    QString nextFile = folder + "/list.csv";
    KvFileDialog::setDialogRunner([&](KvMacFileDialog *d) {
        d->selectFile(nextFile);
        return int(QDialog::Accepted);
    });
    editor->OnImportLocalPic();
    ASSERT_TRUE(waitFor([&] { return storeFaces(0, 2).size() == 1; }));
    // The list has two rows but one record is sent: the row that names /etc/passwd as its picture
    // yields none.
    EXPECT_EQ(requests(0).last().second.value("FaceInfo").toArray().size(), 1);
    EXPECT_EQ(storeFaces(0, 2).first().toObject().value("Name").toString(), QStringLiteral("Eve"));
    // A picture named with name, age and sex fills the record editor.
    nextFile = folder + "/Tom!@30!@1.jpg";
    writeFile(nextFile, jpeg(4));
    QString shownName;
    player = [&](Dialog_Base *frame) {
        auto *form = qobject_cast<kvImportDeviceImageInfo *>(frame->contentWidget());
        if (!form)
            return int(ResultCancelled);
        // The form is read before its add button is pressed. "Tom!@30!@1.jpg" has to give the name
        // Tom, the age 30 and entry 1 of the sex box.
        shownName = form->nameEdit()->text() + "/" + form->ageEdit()->text() + "/" +
                    QString::number(form->sexCombo()->currentIndex());
        form->resize(613, 413);
        savePicture(form, "faces_record_editor");
        form->OnAddBtnClicked();
        return int(ResultAccepted);
    };
    editor->OnImportLocalPic();
    EXPECT_EQ(shownName, QStringLiteral("Tom/30/1"));
    ASSERT_TRUE(waitFor([&] { return storeFaces(0, 2).size() == 2; }));
    // The runner is not part of the fixture and refers to a local variable, so it has to be taken
    // off before the test ends.
    KvFileDialog::setDialogRunner(nullptr);
}

// Three presses of the button: no copy there, a copy kept, a copy replaced. The bytes of the file
// tell which of them wrote.
TEST_F(GroupEditorTest, template_is_copied_into_the_chosen_folder)
{
    DeviceIteminfo *dev = recorder({});
    ASSERT_TRUE(dev);
    kvChangeGroupFace editor(nullptr, dev);
    programFolder = dir.filePath("program");
    QDir().mkpath(programFolder);
    writeFile(programFolder + "/import_template_enu.zip", "PK-template");
    chosenFolder = dir.filePath("target");
    QDir().mkpath(chosenFolder);
    QStringList questions;
    // Captured by reference, so each press can be answered differently. The handler also records
    // the question, or an empty text when the dialog is not a confirm box, which would then fail
    // the comparison.
    int answer = ResultConfirmed;
    kvwidgets::setDialogRunner([&](Dialog_Base *d) {
        auto *box = qobject_cast<Widget_ConfirmBox *>(d->contentWidget());
        questions << (box ? box->messageLabel()->text() : QString());
        return answer;
    });
    editor.OnDownTempBtnClick();
    // Nothing is there to be replaced yet, so the first copy is made without a question.
    EXPECT_TRUE(questions.isEmpty());
    // The copy there (filled in by the operator) is replaced only when the
    // operator says so.
    const QString copyPath = chosenFolder + "/import_template_enu.zip";
    writeFile(copyPath, "PK-filled-in");
    answer = ResultCancelled;
    editor.OnDownTempBtnClick();
    EXPECT_EQ(questions, QStringList{T(3580).arg("import_template_enu.zip")});
    EXPECT_EQ(kvtest::fileBytes(copyPath), QByteArray("PK-filled-in"));
    answer = ResultConfirmed;
    editor.OnDownTempBtnClick();
    // One question each for the second and the third press.
    EXPECT_EQ(questions.size(), 2);
    kvwidgets::setDialogRunner(nullptr);
    // Two messages for three presses: the refused replacement reports nothing.
    EXPECT_EQ(messages, (QStringList{"+" + T(2286), "+" + T(2286)}));
    EXPECT_EQ(kvtest::fileBytes(copyPath), QByteArray("PK-template"));
}

// On a disk that cannot take the new copy, the copy there stays byte for
// byte, nothing else is left beside it, and the full disk is said.
TEST_F(GroupEditorTest, a_template_the_disk_cannot_take_keeps_the_copy_there)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    DeviceIteminfo *dev = recorder({});
    ASSERT_TRUE(dev);
    kvChangeGroupFace editor(nullptr, dev);
    programFolder = dir.filePath("program");
    QDir().mkpath(programFolder);
    writeFile(programFolder + "/import_template_enu.zip", QByteArray(64 << 10, 'T'));
    chosenFolder = dir.filePath("small");
    QString error;
    // The disk of 262144 bytes would hold the template of 65536; it is the filling below that
    // takes away the room.
    ASSERT_TRUE(kvtest::mountSmallDisk(chosenFolder, 256 << 10, &error)) << error.toStdString();
    const QString copyPath = chosenFolder + "/import_template_enu.zip";
    // Written before the disk is filled, as there might be no room for it afterwards.
    writeFile(copyPath, "PK-filled-in");
    ASSERT_TRUE(kvtest::fillDisk(chosenFolder, 16 << 10));
    // The replacement is confirmed, so the copy is really tried and the old file survives because
    // of the full disk, not because of a refusal.
    kvwidgets::setDialogRunner([](Dialog_Base *) { return int(ResultConfirmed); });
    editor.OnDownTempBtnClick();
    kvwidgets::setDialogRunner(nullptr);
    EXPECT_EQ(kvtest::fileBytes(copyPath), QByteArray("PK-filled-in"));
    // Hidden files are listed too, so that a half-written copy under a name with a leading dot
    // would also be found.
    EXPECT_EQ(QDir(chosenFolder).entryList(QDir::Files | QDir::Hidden), (QStringList{".filler", "import_template_enu.zip"}));
    EXPECT_EQ(messages, QStringList{kvwritefolder::diskFullText(chosenFolder)});
}

TEST_F(GroupEditorTest, the_shipped_template_is_a_list_the_csv_import_reads)
{
    DeviceIteminfo *dev = recorder({});
    ASSERT_TRUE(dev);
    auto editor = open(dev, 2);
    ASSERT_TRUE(pageShown(editor.get(), 0));
    // The archive the build puts beside the program, handed out by the button.
    programFolder = qEnvironmentVariable("KV_PROGRAM_DIR");
    // An unset variable gives an empty folder, and the check stops the test here with the path's
    // text.
    ASSERT_TRUE(QFileInfo::exists(programFolder + "/import_template_enu.zip")) << qPrintable(programFolder);
    chosenFolder = dir.filePath("target");
    QDir().mkpath(chosenFolder);
    editor->OnDownTempBtnClick();
    EXPECT_EQ(messages, (QStringList{"+" + T(2286)}));
    const QString unpacked = dir.filePath("unpacked");
    QProcess unzip;
    unzip.start("python3", {"-m", "zipfile", "-e", chosenFolder + "/import_template_enu.zip", unpacked});
    // Also false when python3 cannot be started, so a missing interpreter ends the test here and
    // not at the exit code.
    ASSERT_TRUE(unzip.waitForFinished(kvtest::deadlineMs(60000)));
    ASSERT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardError().constData();
    const QStringList lists = QDir(unpacked).entryList({"*.csv"}, QDir::Files);
    // Exactly one list, and with this name, since the import below opens it by that name.
    ASSERT_EQ(lists, QStringList{"import_template_enu.csv"});
    // The operator puts the pictures the list names beside it and imports it.
    QDir().mkpath(unpacked + "/photos");
    writeFile(unpacked + "/Tom.jpg", jpeg(5));
    writeFile(unpacked + "/photos/Ann.png", jpeg(6));
    KvFileDialog::setDialogRunner([&](KvMacFileDialog *d) {
        d->selectFile(unpacked + "/import_template_enu.csv");
        return int(QDialog::Accepted);
    });
    editor->OnImportLocalPic();
    // The file is chosen inside the import call, so the runner can go before the device has
    // answered.
    KvFileDialog::setDialogRunner(nullptr);
    ASSERT_TRUE(waitFor([&] { return storeFaces(0, 2).size() == 2; }));
    const QJsonArray sent = requests(0).last().second.value("FaceInfo").toArray();
    ASSERT_EQ(sent.size(), 2);
    const QJsonObject tom = sent.at(0).toObject(), ann = sent.at(1).toObject();
    EXPECT_EQ(tom.value("Name").toString(), QStringLiteral("Tom"));
    EXPECT_EQ(tom.value("Sex").toInt(), 0);
    EXPECT_EQ(tom.value("Age").toInt(), 30);
    EXPECT_EQ(tom.value("Job").toString(), QStringLiteral("Engineer"));
    // The picture travels as the file's own bytes in Base64; an image encoded anew on the way
    // would not compare equal.
    EXPECT_EQ(tom.value("Image1").toString(), QString::fromLatin1(jpeg(5).toBase64()));
    // A comma inside the remark has to survive the reading of the list. Split at it, the remark
    // would lose its end and the fields after it would shift.
    EXPECT_TRUE(tom.value("Remark").toString().contains(','));
    EXPECT_EQ(ann.value("Name").toString(), QStringLiteral("Ann"));
    EXPECT_EQ(ann.value("Sex").toInt(), 1);
    EXPECT_EQ(ann.value("Age").toInt(), 28);
    EXPECT_EQ(ann.value("Remark").toString(), QStringLiteral("Visitor"));
    EXPECT_EQ(ann.value("Image1").toString(), QString::fromLatin1(jpeg(6).toBase64()));
}

TEST_F(GroupEditorTest, snapshots_leave_together_with_their_own_pictures)
{
    DeviceIteminfo *dev = recorder({});
    ASSERT_TRUE(dev);
    auto editor = open(dev, 2);
    ASSERT_TRUE(pageShown(editor.get(), 0));
    int engineWhileOpen = -1;
    player = [&](Dialog_Base *frame) {
        auto *picker = qobject_cast<KvRepeatSelSnapedFacePicDialog *>(frame->contentWidget());
        if (!picker)
            return int(ResultCancelled);
        engineWhileOpen = FaceOperateObj::s_EngineType;
        // The two captures cover both picture sources: the first has no flag and gives its
        // "FaceImage", the second sets "bFaceImage" to false and gives "Image1". The different
        // pictures, ages and times show whether a record took data from its neighbour.
        pickInPicker(picker, {QJsonObject{{"FaceImage", base64Jpeg(1)}, {"EndTime", 1700000000}, {"fAttrAge", 33},
                                          {"Gender", 1}},
                              QJsonObject{{"FaceImage", "ignored"}, {"Image1", base64Jpeg(2)}, {"bFaceImage", false},
                                          {"EndTime", 1700000100}, {"fAttrAge", 44}, {"Gender", 0}}});
        return int(ResultAccepted);
    };
    editor->getRemotePicSLOT();
    EXPECT_EQ(engineWhileOpen, 1);
    // The engine type is shared by the whole program, so the editor must put it back to 0 once the
    // picker has closed, or later dialogs would run with the picker's value.
    EXPECT_EQ(FaceOperateObj::s_EngineType, 0);
    ASSERT_TRUE(waitFor([&] { return storeFaces(0, 2).size() == 2; }));
    // Both snapshots travel in one request.
    EXPECT_EQ(addRequests(0), 1);
    const QJsonObject second = storeFaces(0, 2).at(1).toObject();
    // A snapshot has no name of its own; the record is named by the digits of its "EndTime", and
    // its age is taken from "fAttrAge".
    EXPECT_EQ(second.value("Name").toString(), QStringLiteral("1700000100"));
    EXPECT_EQ(second.value("Age").toInt(), 44);
    EXPECT_EQ(QByteArray::fromBase64(second.value("Image1").toString().toLatin1()), jpeg(2));
    // Nothing picked: the picker takes several, so "at least one"; cancelled: nothing.
    player = [](Dialog_Base *frame) {
        emit qobject_cast<Widget_DialogBase *>(frame->contentWidget())->doneRequest(ResultAccepted, nullptr);
        return int(ResultAccepted);
    };
    editor->getRemotePicSLOT();
    EXPECT_EQ(messages.last(), T(4021));
}

// The remote picture picker takes several snapshots and opens over the
// editor, activated in the middle of the primary screen.
TEST_F(GroupEditorTest, the_snapshot_picker_opens_over_the_editor_in_the_middle_of_the_primary_screen)
{
    DeviceIteminfo *dev = recorder({});
    ASSERT_TRUE(dev);
    auto editor = open(dev, 2);
    QWidget *parent = nullptr;
    QPoint centre;
    int selMode = -1;
    player = [&](Dialog_Base *frame) {
        if (auto *picker = qobject_cast<KvRepeatSelSnapedFacePicDialog *>(frame->contentWidget())) {
            parent = frame->parentWidget();
            // Position and parent are noted while the picker is open, since the frame need not
            // exist after the slot returns.
            centre = frame->geometry().center();
            selMode = picker->m_nSelMode;
        }
        return int(ResultCancelled);
    };
    editor->getRemotePicSLOT();
    EXPECT_EQ(parent, editor.get());
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // Centres are whole pixels, so halves are rounded on both sides; a distance of up to 2 allows
    // for that.
    EXPECT_LE((centre - screenCentre).manhattanLength(), 2) << centre.x() << "," << centre.y();
    // Mode 0 lets several snapshots be picked, where the add dialog opens the same picker with 1.
    EXPECT_EQ(selMode, 0);
    EXPECT_EQ(FaceOperateObj::s_EngineType, 0);
}

TEST_F(GroupEditorTest, delete_button_needs_checked_faces_and_reloads_after_the_dialog)
{
    DeviceIteminfo *dev = recorder({face(1, 1, "Ann"), face(2, 1, "Bob")});
    ASSERT_TRUE(dev);
    auto editor = open(dev, 1);
    ASSERT_TRUE(pageShown(editor.get(), 2));
    editor->button("delete")->click();
    EXPECT_EQ(messages.last(), T(1200));
    // Puts a face into the form first, for otherwise the check that the form is cleared would hold
    // without any work.
    editor->initDataByObj(editor->pageFaces().first());
    editor->pictures()->setAllPicChkStates(true);
    QList<QJsonObject> handed;
    player = [&](Dialog_Base *frame) {
        if (auto *d = qobject_cast<KvFaceConfigDeviceDialog *>(frame->contentWidget()))
            handed = d->m_faceList;
        // The dialog is cancelled, and the group is searched again all the same: its rows may have
        // deleted faces before it was closed.
        return int(ResultCancelled);
    };
    const int searches = paths(0).count("/API/AI/AddedFaces/Search");
    editor->button("delete")->click();
    EXPECT_EQ(handed.size(), 2);
    EXPECT_TRUE(editor->currentFace().isEmpty()); // the form was cleared
    ASSERT_TRUE(waitFor([&] { return paths(0).count("/API/AI/AddedFaces/Search") == searches + 1; }));
}

TEST_F(GroupEditorTest, the_edit_dialog_reloads_only_when_it_ends_with_zero)
{
    DeviceIteminfo *dev = recorder({face(1, 1, "Ann"), face(2, 1, "Bob")});
    ASSERT_TRUE(dev);
    auto editor = open(dev, 1);
    ASSERT_TRUE(pageShown(editor.get(), 2));
    // The form shows Bob while the dialog edits Ann, which proves that the dialog works on the
    // face handed to the slot and not on the form.
    editor->initDataByObj(editor->pageFaces().at(1));
    // Captured by reference: the same handler first cancels the dialog and later confirms it.
    int result = ResultCancelled;
    QString editedName;
    player = [&](Dialog_Base *frame) {
        if (auto *d = qobject_cast<KvFaceConfigAddFaceDialog *>(frame->contentWidget()))
            editedName = d->nameEdit()->text();
        return result;
    };
    const int searches = paths(0).count("/API/AI/AddedFaces/Search");
    editor->ChangeFaceInfoSlot(editor->pageFaces().first());
    EXPECT_EQ(editedName, QStringLiteral("Ann"));
    EXPECT_EQ(dialogTitles.size(), 1);
    result = ResultConfirmed;
    editor->ChangeFaceInfoSlot(editor->pageFaces().first());
    // One search more than before, for the confirmed dialog; the cancelled one adds none.
    ASSERT_TRUE(waitFor([&] { return paths(0).count("/API/AI/AddedFaces/Search") == searches + 1; }));
    EXPECT_EQ(editor->currentFace().value("Name").toString(), QStringLiteral("Bob")); // the form is kept
    // A cancelled voice prompt editor leaves the face's prompts alone.
    result = ResultCancelled;
    editor->VoicePrompts();
    EXPECT_EQ(editor->currentFace().value("Name").toString(), QStringLiteral("Bob"));
}

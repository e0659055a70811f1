// The face list of the recognition page over a recorder of the device role:
// face ids paged twenty at a time, the face dialogs, the backup of the
// device's face database and what the page leaves behind when it closes.
#include "DataBase.h"
#include "KvAppSettings.h"
#include "KvClientSvgPushBtn.h"
#include "KvFaceConfigBackupDataBaseDialog.h"
#include "KvFaceConfigDateBaseModel.h"
#include "KvFaceConfigDeviceDialog.h"
#include "KvFaceConfigModel.h"
#include "KvRegistrySingleton.h"
#include "RecognitionTestAids.h"
#include "kvLineEdit.h"
#include "kvRecognition.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringListModel>

using namespace recogtest;

namespace {

// The tests compare these records whole, so every face is built here: added(3, 1) is face 3 of
// group 1, named "p3".
QJsonObject added(int id, int groupId)
{
    return {{QStringLiteral("Id"), id}, {QStringLiteral("GrpId"), groupId}, {QStringLiteral("Name"), "p" + QString::number(id)}};
}

} // namespace

// Replies reach the page in two ways: some tests hand a built reply straight to its slot, others
// let the recorder answer and wait for the effect.
class RecognitionFaceListTest : public RecognitionTest {
protected:
    // A recorder whose added faces the device role lists and serves.
    DeviceIteminfo *facesRecorder(quint64 id, const QString &name, const QJsonArray &faces)
    {
        DeviceIteminfo *dev = addRecorder(id, name, QJsonObject{});
        if (!dev)
            return nullptr;
        // Replaces the whole catalogue of the recorder just added, so it serves these faces and
        // nothing else. The file is closed when the function returns, before a test sends a
        // request. A null result means that the recorder or its catalogue could not be set up.
        QFile f(recorders.back()->catalogue);
        if (!f.open(QIODevice::WriteOnly))
            return nullptr;
        f.write(QJsonDocument(QJsonObject{{QStringLiteral("added"), faces}}).toJson(QJsonDocument::Compact));
        return dev;
    }
    // Finds the list item by the device id in its data and runs the page's click handler on it. It
    // returns false when no item has the id or the waiting does not end in time.
    bool choose(kvRecognition &page, qint64 id)
    {
        page.showPage(kvRecognition::GroupPage);
        for (int i = 0; i < page.deviceList()->count(); ++i)
            if (page.deviceList()->item(i)->data(Qt::UserRole + 1).toLongLong() == id) {
                page.OnSingleClicked(page.deviceList()->item(i));
                // Returning earlier would let the reading that the choice starts overlap with what
                // the test does next.
                return waitFor([&] { return !waiting; });
            }
        return false;
    }
    // The "FacesId" of every page request a recorder got.
    QList<QJsonArray> pageRequests(int recorder) const
    {
        QList<QJsonArray> out;
        for (const auto &r : requests(recorder))
            if (r.first == QLatin1String("/API/AI/AddedFaces/GetById"))
                out << r.second.value(QStringLiteral("FacesId")).toArray();
        return out;
    }
    // Ids run from 1 to count, and a count of 0 gives an empty array, the answer of a device
    // without faces. msgId names the asker, by which the page decides whether the listing is its
    // own.
    static QJsonObject listing(int count, const QString &msgId = QStringLiteral("Face_Config_VMS"))
    {
        QJsonArray ids;
        for (int i = 1; i <= count; ++i)
            ids.append(i);
        return {{"msgType", "AI_getAddedFacesId"}, {"data", QJsonObject{{"MsgId", msgId}, {"FaceIds", ids}}}};
    }
    // Both ends are included: numbers(41, 41) holds the single id 41.
    static QJsonArray numbers(int from, int to)
    {
        QJsonArray out;
        for (int i = from; i <= to; ++i)
            out.append(i);
        return out;
    }
};

TEST_F(RecognitionFaceListTest, face_ids_are_paged_twenty_at_a_time)
{
    QJsonArray faces;
    // 41 faces make two full pages and a third with one face, so the last page is a short one.
    for (int i = 1; i <= 41; ++i)
        faces.append(added(i, 1));
    ASSERT_NE(facesRecorder(6, "Gate", faces), nullptr);
    kvRecognition page;
    EXPECT_EQ(page.m_pLabPage->text(), "/6") << "before any listing";
    // The page is never shown here, so isVisible would be false for any child. isVisibleTo tells
    // whether the button would appear together with the page.
    EXPECT_FALSE(page.m_pBtnFirst->isVisibleTo(&page)) << "the paging row waits for a page of records";
    ASSERT_TRUE(choose(page, 6));

    page.OnFaceConfigFaceReq(listing(41));
    EXPECT_EQ(page.m_nFaceIdCount, 41);
    EXPECT_EQ(page.m_pLabPage->text(), "/3");
    EXPECT_EQ(page.m_pLinePage->text(), "1");
    // The listing alone brings about the first page request; it reaches the recorder later, hence
    // the wait.
    ASSERT_TRUE(waitFor([&] { return pageRequests(0).size() == 1; }));
    EXPECT_EQ(pageRequests(0).at(0), numbers(1, 20));

    struct Step {
        KvClientSvgPushBtn *button;
        const char *page;
        // The running total of page requests after the click, not the number the click adds.
        int requests;
        // What the newest request must carry; empty when the click must send none.
        QJsonArray ids;
    };
    // The steps build on one another: page 3, still 3, then 2, 1 and still 1. The total therefore
    // ends at 4, although five buttons are clicked.
    const Step steps[] = {
        {page.m_pBtnLast, "3", 2, numbers(41, 41)},
        {page.m_pBtnNext, "3", 2, {}}, // the last page goes no further
        {page.m_pBtnPrev, "2", 3, numbers(21, 40)},
        {page.m_pBtnFirst, "1", 4, numbers(1, 20)},
        {page.m_pBtnPrev, "1", 4, {}}, // nor does the first
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.page);
        s.button->click();
        EXPECT_EQ(page.m_pLinePage->text(), s.page);
        if (!s.ids.isEmpty()) {
            ASSERT_TRUE(waitFor([&] { return pageRequests(0).size() == s.requests; }));
            EXPECT_EQ(pageRequests(0).last(), s.ids);
        } else {
            // That nothing is sent cannot be waited for as a condition, so a fixed time passes
            // before the total is compared.
            QTest::qWait(100);
            EXPECT_EQ(pageRequests(0).size(), s.requests);
        }
    }

    // A page of records fills the shared face table and shows the row.
    const QJsonObject records{{"msgType", "AI_getAddedFacesById"},
                              {"data", QJsonObject{{"MsgId", "Add_GroupPic_VMS"},
                                                   {"Count", 3},
                                                   {"FaceInfo", QJsonArray{added(1, 1), added(2, 1)}}}}};
    // "Count" is 3 while only two records follow. The page goes by the count and fills the third
    // place with an empty record, in its own list and in the model alike.
    page.OnFaceConfigFaceReq(records);
    ASSERT_EQ(page.m_pageFaceList.size(), 3) << "missing elements count as empty records";
    EXPECT_TRUE(page.m_pageFaceList.at(2).isEmpty());
    EXPECT_EQ(page.faceConfigModel()->m_infoList.size(), 3);
    EXPECT_TRUE(page.m_pBtnFirst->isVisibleTo(&page));
    page.resize(900, 420);
    facestest::savePicture(&page, "recognition_face_list_pager");
}

TEST_F(RecognitionFaceListTest, empty_foreign_and_short_answers)
{
    ASSERT_NE(facesRecorder(6, "Gate", {}), nullptr);
    kvRecognition page;
    ASSERT_TRUE(choose(page, 6));
    // A row and a tick are put in first, so that the clearing further down has something to
    // remove.
    page.faceConfigModel()->setInfo({added(9, 1)});
    page.faceConfigModel()->m_chkList = {0};

    messages.clear();
    // The message id belongs to another asker. The count stays at -1, the value before any
    // listing, and the user is told nothing.
    page.OnFaceConfigFaceReq(listing(5, QStringLiteral("Other_VMS")));
    EXPECT_EQ(page.m_nFaceIdCount, -1) << "another listing changes nothing";
    EXPECT_TRUE(messages.isEmpty());

    // Set by hand, so that the false further down can only come from handling the answer.
    waiting = true;
    // An empty listing of the page's own is a real answer: it reports text 3341, drops rows and
    // ticks and ends the waiting.
    page.OnFaceConfigFaceReq(listing(0));
    EXPECT_EQ(messages, QStringList{T(3341)});
    EXPECT_TRUE(page.faceConfigModel()->m_infoList.isEmpty());
    EXPECT_TRUE(page.faceConfigModel()->m_chkList.isEmpty());
    EXPECT_FALSE(waiting);

    messages.clear();
    // A page of records with a count of 0 has a text of its own, and the paging row stays hidden.
    page.OnFaceConfigFaceReq({{"msgType", "AI_getAddedFacesById"},
                              {"data", QJsonObject{{"MsgId", "Add_GroupPic_VMS"}, {"Count", 0}}}});
    EXPECT_EQ(messages, QStringList{T(1201)});
    EXPECT_FALSE(page.m_pBtnFirst->isVisibleTo(&page));
}

TEST_F(RecognitionFaceListTest, a_download_lists_the_faces_of_the_groups_and_opens_the_backup)
{
    // One face lies in a group that is asked for, one in group 7 and one in the stranger group,
    // which must be left out.
    DeviceIteminfo *dev = facesRecorder(6, "Gate", QJsonArray{added(3, 1), added(4, 7), added(5, 2)});
    ASSERT_NE(dev, nullptr);
    dev->m_faceGroups = {{1, QJsonObject{{"Id", 1}, {"Name", "Staff"}}},
                         {2, QJsonObject{{"Id", 2}, {"Name", "Stranger"}}},
                         {4, QJsonObject{{"Id", 4}, {"Name", "Internal"}}},
                         {7, QJsonObject{{"Id", 7}, {"Name", "VIP"}}}};
    kvRecognition page;
    // Row 0 names the recorder, row 1 a device that does not exist.
    QStringListModel names({QStringLiteral("Gate"), QStringLiteral("Gone")});
    page.m_pDevListModel = &names;
    // The player receives each dialog the page opens and supplies its result, so the test goes on
    // without a user.
    player = [](Dialog_Base *) { return int(ResultAccepted); };

    page.OnDownloadData(0);
    EXPECT_EQ(page.downloadDevice(), dev);
    // value() gives 0 for an empty list, so a wait that never started fails the comparison instead
    // of stopping the program.
    EXPECT_EQ(waitSeconds.value(0), 35);
    // The listing comes back through the device's request object.
    ASSERT_TRUE(waitFor([&] { return dialogTitles.contains(T(1246)); }));
    EXPECT_FALSE(waiting);
    EXPECT_TRUE(messages.contains("+" + T(1197)));
    // Each match overwrites the one before, so the groups of the last id request are compared.
    QJsonArray asked;
    for (const auto &r : requests(0))
        if (r.first == QLatin1String("/API/AI/AddedFaces/GetId"))
            asked = r.second.value(QStringLiteral("GrpId")).toArray();
    EXPECT_EQ(asked, (QJsonArray{1, 7})) << "no stranger group, no group 4";

    // A listing without ids opens nothing.
    messages.clear();
    dialogTitles.clear();
    // This message id is the download's own, so the empty list is reported. The next listing does
    // have an id but bears the message id of the page's face list, and is ignored.
    page.QueryFacePicslot({{"data", QJsonObject{{"MsgId", "Recognition_QConfig_VMS"}, {"FaceIds", QJsonArray()}}}});
    EXPECT_EQ(messages, QStringList{T(1337)});
    EXPECT_TRUE(dialogTitles.isEmpty());
    page.QueryFacePicslot({{"data", QJsonObject{{"MsgId", "Face_Config_VMS"}, {"FaceIds", QJsonArray{1}}}}});
    EXPECT_TRUE(dialogTitles.isEmpty()) << "only the download's listing counts";

    // No device at that row, or none of that name logged in.
    messages.clear();
    // Three ways to end without a device: row 1 names no known device, row 5 lies beyond the two
    // names, and then there is no list model at all. Each reports the same text.
    page.OnDownloadData(1);
    page.OnUploadData(5);
    page.m_pDevListModel = nullptr;
    page.OnUploadData(0);
    EXPECT_EQ(messages, (QStringList{T(1199), T(1199), T(1199)}));

    page.m_pDevListModel = &names;
    messages.clear();
    // An upload needs no list of faces first: its dialog has been opened by the time the call
    // returns.
    page.OnUploadData(0);
    EXPECT_EQ(dialogTitles.last(), T(1245));
    EXPECT_EQ(messages, QStringList{"+" + T(1198)});
}

TEST_F(RecognitionFaceListTest, the_device_of_a_row_is_the_first_logged_in_one_of_that_name)
{
    for (int k = 0; k < 3; ++k) {
        extraDevices.push_back(std::make_unique<DeviceIteminfo>(nullptr));
        DeviceIteminfo *d = extraDevices.back().get();
        // Ids fall as devices are added: 30, 29 and 28. As 28 is not logged in, the answer must be
        // 29, which shows that the id decides and not the order of adding.
        d->m_id = 30 - k;
        d->m_name = QStringLiteral("Hall");
        d->m_logined = k != 2; // the lowest id is not logged in
    }
    kvRecognition page;
    EXPECT_EQ(page.getSelDeviceInfo(0), nullptr) << "no list model";
    QStringListModel names({QStringLiteral("Hall"), QStringLiteral("Yard")});
    page.m_pDevListModel = &names;
    ASSERT_NE(page.getSelDeviceInfo(0), nullptr);
    EXPECT_EQ(page.getSelDeviceInfo(0)->deviceId(), 29);
    EXPECT_EQ(page.getSelDeviceInfo(1), nullptr);
}

TEST_F(RecognitionFaceListTest, face_dialogs_take_the_chosen_records_and_read_again_when_not_accepted)
{
    DeviceIteminfo *dev = facesRecorder(6, "Gate", {});
    ASSERT_NE(dev, nullptr);
    kvRecognition page;
    messages.clear();
    // No device is chosen yet, so adding and editing stop with the same message.
    page.OnBtnAddClick();
    page.OnEditInfo(0);
    EXPECT_EQ(messages, (QStringList{T(621), T(621)}));
    ASSERT_TRUE(choose(page, 6));

    messages.clear();
    page.OnBtnAddClick();
    EXPECT_EQ(messages, QStringList{T(1203)}) << "a device without face groups";
    // One group is enough for the add dialog to open.
    dev->m_faceGroups.insert(1, QJsonObject{{"Id", 1}, {"Name", "Staff"}});
    // Cleared so that the list below holds only the wait of the second reading.
    waitSeconds.clear();
    page.OnBtnAddClick();
    EXPECT_EQ(dialogTitles.last(), T(720));
    // A dialog that was not accepted reads the page again: the model read
    // holds its buttons until the answer.
    EXPECT_FALSE(page.m_pBtnModelSave->isEnabled());
    EXPECT_EQ(waitSeconds, QList<int>{35});
    // The reading must be over before rows are put into the model by hand; a late answer could
    // otherwise change them.
    ASSERT_TRUE(waitFor([&] { return !waiting; }));

    page.faceConfigModel()->setInfo({added(1, 1), added(2, 1), added(3, 1)});
    messages.clear();
    page.OnBtnDeleteClick();
    EXPECT_EQ(messages, QStringList{T(1200)});
    // Row 2 was ticked before row 0, so the records of faces 3 and 1 are expected in that order.
    page.faceConfigModel()->m_chkList = {2, 0};
    QList<QJsonObject> offered;
    player = [&](Dialog_Base *d) {
        // The list is copied while the dialog exists, because it cannot be read from the dialog
        // afterwards.
        if (auto *devices = d->findChild<KvFaceConfigDeviceDialog *>())
            offered = devices->m_faceList;
        return int(ResultCancelled);
    };
    page.OnBtnDeleteClick();
    EXPECT_EQ(dialogTitles.last(), T(54));
    EXPECT_EQ(offered, (QList<QJsonObject>{added(3, 1), added(1, 1)})) << "in the order they were ticked";
    // The ticks are gone although the dialog was cancelled.
    EXPECT_TRUE(page.faceConfigModel()->m_chkList.isEmpty());
    // The button of a row offers just that row's record and needs no tick.
    page.OnDelInfo(1);
    EXPECT_EQ(offered, QList<QJsonObject>{added(2, 1)});

    // Ticked rows beyond the records are not offered.
    page.faceConfigModel()->m_chkList = {7};
    messages.clear();
    page.OnBtnDeleteClick();
    EXPECT_EQ(messages, QStringList{T(1200)});
}

TEST_F(RecognitionFaceListTest, closing_the_page_empties_the_shared_face_and_database_models)
{
    using DataBaseModel = KvFaceConfigDateBaseModel;
    // The registry gets its own way to create and delete the model for this test; release() at the
    // end gives it up again, after which dataBases must not be used.
    KvRegistrySingleton<DataBaseModel>::install([] { return new DataBaseModel(0); },
                                                [](DataBaseModel *m) { delete m; });
    DataBaseModel *dataBases = Model_ServiceLocator::getFaceConfigDataBaseModel();
    ASSERT_NE(dataBases, nullptr);
    ASSERT_NE(facesRecorder(6, "Gate", {}), nullptr);
    dataBases->initData();
    ASSERT_EQ(dataBases->rowCount(), 1);
    // Declared outside the block, so that the shared model can still be looked at when the page is
    // gone.
    KvFaceConfigModel *faces = nullptr;
    {
        kvRecognition page;
        faces = page.faceConfigModel();
        // The page works on the shared model and not on one of its own, which is why it has to
        // empty it on closing.
        ASSERT_EQ(faces, Model_ServiceLocator::getFaceConfigModel());
        faces->setInfo({added(1, 1)});
        faces->m_chkList = {0};
    }
    EXPECT_EQ(faces->rowCount(), 0);
    EXPECT_TRUE(faces->m_chkList.isEmpty());
    EXPECT_EQ(dataBases->rowCount(), 0);
    // Closing only removes the rows; the model itself stays usable.
    dataBases->initData();
    EXPECT_EQ(dataBases->rowCount(), 1) << "the rows come back with the next fill";
    KvRegistrySingleton<DataBaseModel>::release();
}

TEST_F(RecognitionFaceListTest, the_plain_page_button_edition_paints_the_page_buttons_light_grey)
{
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    for (bool plain : {false, true}) {
        settings->plainPageButtonsEdition = plain;
        // A new page for each pass, created after the setting has changed, so the style is the one
        // a page gets while it is built.
        kvRecognition page;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(page.pageButton(k)->styleSheet(), plain ? "background-color:#f0f0f0" : "") << k;
    }
    // The settings object is shared, so the default is restored for the tests that follow.
    settings->plainPageButtonsEdition = false;
}

TEST_F(RecognitionFaceListTest, the_backup_dialog_checks_the_password_and_ends_when_the_transfer_succeeded)
{
    DeviceIteminfo *dev = facesRecorder(6, "Gate", {});
    ASSERT_NE(dev, nullptr);
    // The password typed into the dialog is checked against this one.
    dev->m_password = QStringLiteral("right");
    KvFaceConfigBackupDataBaseDialog dialog(dev, 2, nullptr);
    // The direction is handed on to the worker, which reports it as its own operate model.
    dialog.setOperateModel(KvFaceConfigBackupDataBaseDialog::Upload);
    ASSERT_NE(dialog.worker(), nullptr);
    EXPECT_EQ(dialog.worker()->operateModel(), DataBase::Upload);
    QList<int> results;
    // Collects every result the dialog asks to close with, so an empty list means that it stays
    // open.
    QObject::connect(&dialog, &Widget_DialogBase::doneRequest, [&](ResultType r, QObject *) { results << int(r); });

    dialog.startButton()->click();
    EXPECT_EQ(dialog.worker()->operateStatus(), DataBase::Idle) << "nothing starts without a password";
    // A wrong password is reported twice, in the dialog's label and as a message, and the dialog
    // stays open for another try.
    dialog.passwordEdit()->setText(QStringLiteral("wrong"));
    messages.clear();
    dialog.startButton()->click();
    EXPECT_EQ(dialog.stateLabel()->text(), T(2168));
    EXPECT_EQ(messages, QStringList{T(2168)});
    EXPECT_TRUE(results.isEmpty());
    dialog.resize(dialog.sizeHint());
    facestest::savePicture(&dialog, "recognition_backup_dialog");

    // No data is transferred: setting the status by hand is enough, and the dialog reacts within
    // the call, with exactly one accepted result.
    dialog.worker()->setOperateStatus(DataBase::Succeeded);
    EXPECT_EQ(results, QList<int>{int(ResultAccepted)});
}

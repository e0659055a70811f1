// The captured-face details window: the show modes' rows and texts, the
// library edits (add to a group, modify) with their replies, the extra
// pictures added and removed by id, and replies that reach only the window
// that asked.
#include "AiTestAids.h"
#include "CaptureTestAids.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "FaceItemInfo.h"
#include "FaceOperateObj.h"
#include "KvComparePicWidget.h"
#include "KvDialogRunner.h"
#include "KvFacePicWidget.h"
#include "KvFileDialog.h"
#include "PreViewFaceListItem.h"
#include "Widget_Menu_OpenPicture.h"
#include "kvAttendanceFaceImageWidget.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QValidator>
#include <gtest/gtest.h>

using aitest::T;

namespace {

QJsonObject liveMatch()
{
    return {{"Chn", 0}, {"Id", 42}, {"GrpId", 2}, {"Similarity", 87.456}, {"StartTime", 1700000000},
            {"EndTime", "1700000000"}, {"Image2", capturetest::base64Png(30, 40)}, {"Gender", -1},
            {"fAttrAge", 31}, {"SnapId", 9}};
}

QJsonObject extra(int id, const QString &image) { return {{"Id", id}, {"Image1", image}}; }

class FaceItemInfoTest : public capturetest::SessionTest {
protected:
    static void SetUpTestSuite()
    {
        aitest::loadNumberedTexts();
        aitest::applyThemeStyle();
    }
    void SetUp() override
    {
        device.m_name = QStringLiteral("gate");
        device.m_faceGroups.insert(2, QJsonObject{{"Name", "Staff"}, {"Policy", 1}});
        kvlivefaces::env().findChannel = [](DeviceIteminfo *, int) -> kvChannelData * { return nullptr; };
        FaceItemInfo::hooks().chooseFiles = [](QWidget *, QStringList &) { return false; };
        FaceItemInfo::hooks().pickSnapped = [this](QWidget *, DeviceIteminfo *, QList<QJsonObject> &out) {
            out << snapped;
            return true;
        };
        kvwidgets::setDialogRunner([this](Dialog_Base *d) {
            if (auto *option = d->findChild<AddOptionDialog *>()) {
                option->m_nType = source;
                return int(source < 0 ? ResultCancelled : ResultAccepted);
            }
            return int(ResultCancelled);
        });
    }
    void TearDown() override
    {
        kvwidgets::setDialogRunner(nullptr);
        KvFileDialog::setDialogRunner(nullptr);
        FaceItemInfo::resetHooks();
        kvlivefaces::resetEnv();
    }
    QString text(FaceItemInfo &w, const char *name)
    {
        QWidget *f = w.field(QLatin1String(name));
        if (auto *e = qobject_cast<QLineEdit *>(f))
            return e->text();
        return qobject_cast<QLabel *>(f)->text();
    }
    bool hidden(FaceItemInfo &w, const char *name) { return w.field(QLatin1String(name))->isHidden(); }
    void reply(FaceItemInfo &w, const char *op, QJsonObject data)
    {
        data.insert("MsgId", w.msgId(op));
        emit ops->FaceItemInfo_Req(QJsonObject{{"data", data}}, &device);
    }
    QJsonObject lastData() { return sent.isEmpty() ? QJsonObject() : sent.last().value("data").toObject(); }

    int source = -1;
    QList<QJsonObject> snapped;
};

TEST_F(FaceItemInfoTest, the_eight_buttons_take_the_table_button_style)
{
    FaceItemInfo w(FaceItemInfo::Modify, &device, QJsonObject{{"Id", 42}});
    for (const char *name : {"m_BtnAddTo", "m_BtnExitAdd", "m_BtnBroswer", "m_BtnAddImg", "m_BtnRemove", "m_BtnOK",
                             "m_BtnModify", "m_BtnExitModify"}) {
        SCOPED_TRACE(name);
        auto *b = qobject_cast<QPushButton *>(w.field(QLatin1String(name)));
        ASSERT_NE(b, nullptr);
        // The style sheet selects the table buttons by this object name.
        EXPECT_EQ(b->objectName(), QStringLiteral("tablebtn"));
        EXPECT_EQ(b->testAttribute(Qt::WA_LayoutUsesWidgetRect), QByteArray(name) != "m_BtnBroswer");
    }
}

TEST_F(FaceItemInfoTest, matched_live_face_shows_its_rows_and_fetches_the_library_face)
{
    FaceItemInfo w(FaceItemInfo::LiveFace, &device, liveMatch());
    w.InitShowInfoWidget(true);
    EXPECT_EQ(text(w, "m_LeftEdtSnapDev"), QStringLiteral("gate"));
    EXPECT_EQ(text(w, "m_LeftEdtSnapCh"), QStringLiteral("CH1"));
    EXPECT_FALSE(text(w, "m_LeftEdtSnapStartTime").isEmpty());
    EXPECT_EQ(text(w, "m_LeftEdtSnapStartTime"), text(w, "m_LeftEdtSnapEndTime")); // number and text alike
    EXPECT_EQ(text(w, "m_LeftEdtSimilarity"), QStringLiteral("87.46%"));
    EXPECT_EQ(text(w, "m_EdtGroup"), QStringLiteral("Staff"));
    EXPECT_EQ(text(w, "m_LeftEdtAlarmPolicy"), T(931));
    EXPECT_EQ(text(w, "m_LabSnapGender"), T(648));
    EXPECT_EQ(text(w, "m_LabSnapAge"), QStringLiteral("31"));
    EXPECT_TRUE(hidden(w, "m_LabMask"));
    EXPECT_EQ(text(w, "m_LeftEdtCapType"), T(2445));
    EXPECT_TRUE(hidden(w, "m_LabScore"));
    EXPECT_EQ(text(w, "m_LeftEdtSnapId"), QStringLiteral("9"));
    for (const char *b : {"m_BtnAddTo", "m_BtnExitAdd", "m_BtnOK", "m_BtnAddImg", "m_BtnBroswer"})
        EXPECT_TRUE(hidden(w, b)) << b;
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent.at(0).value("msgType").toString(), QStringLiteral("AI_getExtraFaces"));
    EXPECT_EQ(sent.at(0).value("data").toObject().value("FaceId").toInt(), 42);
    const QJsonObject byId = sent.at(1).value("data").toObject();
    EXPECT_EQ(byId.value("FacesId").toArray(), QJsonArray{42});
    EXPECT_EQ(byId.value("WithFeature").toInt(), 1);

    reply(w, "getAddedFacesById",
          {{"FaceInfo", QJsonArray{QJsonObject{{"Name", "Ann"}, {"Age", 30}, {"Sex", 1}, {"Job", "cook"}}}}});
    EXPECT_EQ(text(w, "m_EdtName"), QStringLiteral("Ann"));
    EXPECT_EQ(text(w, "m_EdtAge"), QStringLiteral("30"));
    EXPECT_EQ(text(w, "m_EdtOccupation"), QStringLiteral("cook"));
    EXPECT_TRUE(w.field("m_EdtName")->property("readOnly").toBool());
    aitest::savePicture(&w, QStringLiteral("capture_face_details"));
}

struct ShowCase {
    const char *name;
    int mode;
    QJsonObject record;
    bool matched;
    QString typeText; // empty: type row hidden
    bool idShown;
    QString idLabel;
    bool buttonsShown;
};

TEST_F(FaceItemInfoTest, rows_by_mode_and_kind)
{
    const QString plate = capturetest::base64Png(60, 20);
    const ShowCase cases[] = {
        {"plate", FaceItemInfo::LiveObject,
         {{"Type", 10}, {"PlateImg", plate}, {"alarmType", "PlateInfo"}, {"SnapId", "AB1"}, {"Gender", 1}},
         false, T(2222), false, QString(), false},
        {"object of the search tab", FaceItemInfo::SearchObject, {{"Type", 3}, {"SnapId", 17}}, false, T(1295), true,
         T(3333), false},
        {"search face", FaceItemInfo::SearchFace, {{"Type", 3}, {"Id", 5}, {"GrpId", 2}}, true, QString(), false,
         QString(), false},
        {"unmatched face", FaceItemInfo::LiveFace, {{"SnapId", 4}, {"Gender", 5}}, false, T(2445), true, T(1243),
         true},
    };
    for (const ShowCase &c : cases) {
        FaceItemInfo w(c.mode, &device, c.record);
        w.InitShowInfoWidget(c.matched);
        EXPECT_EQ(hidden(w, "m_LeftEdtCapType"), c.typeText.isEmpty()) << c.name;
        EXPECT_EQ(text(w, "m_LeftEdtCapType"), c.typeText) << c.name;
        EXPECT_EQ(!hidden(w, "m_LabId"), c.idShown) << c.name;
        if (c.idShown)
            EXPECT_EQ(text(w, "m_LabId"), c.idLabel) << c.name;
        EXPECT_EQ(!hidden(w, "m_BtnAddTo"), c.buttonsShown) << c.name;
        EXPECT_EQ(hidden(w, "m_RightWidget"), !c.matched) << c.name;
    }
    FaceItemInfo p(FaceItemInfo::LiveObject, &device, cases[0].record);
    p.InitShowInfoWidget(false);
    EXPECT_TRUE(hidden(p, "m_LabGender"));
    EXPECT_FALSE(hidden(p, "m_LeftEdtFaceId"));
    EXPECT_EQ(text(p, "m_LeftEdtFaceId"), QStringLiteral("AB1"));
    EXPECT_FALSE(p.findChild<KvFacePicWidget *>()->m_picData.isEmpty());
    FaceItemInfo f(FaceItemInfo::LiveFace, &device, cases[3].record);
    f.InitShowInfoWidget(false);
    EXPECT_EQ(text(f, "m_LabSnapGender"), T(927));
}

TEST_F(FaceItemInfoTest, add_to_group_sends_the_snapshot_and_ends_only_on_success)
{
    QJsonObject record = liveMatch();
    record.insert("FaceImage", QStringLiteral("other"));
    record.insert("Feature", QStringLiteral("ft"));
    record.insert("FtVersion", 3);
    FaceItemInfo w(FaceItemInfo::AddTo, &device, record);
    w.InitAddToWidget(7);
    EXPECT_TRUE(sent.isEmpty());
    w.OnBtnOKClicked();
    EXPECT_EQ(capturetest::lastMessage(), T(284));
    EXPECT_TRUE(sent.isEmpty());

    auto *name = qobject_cast<QLineEdit *>(w.field("m_EdtName"));
    auto *age = qobject_cast<QLineEdit *>(w.field("m_EdtAge"));
    name->setText("Bo");
    int pos = 0;
    for (const char *ok : {"255", "007", "7"}) {
        QString s = QLatin1String(ok);
        EXPECT_NE(age->validator()->validate(s, pos), QValidator::Invalid) << ok;
    }
    QString bad = QStringLiteral("256");
    EXPECT_EQ(age->validator()->validate(bad, pos), QValidator::Invalid);
    w.OnBtnOKClicked(); // empty age
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.last().value("msgType").toString(), QStringLiteral("AI_addFaces"));
    QJsonObject face = lastData().value("FaceInfo").toArray().first().toObject();
    EXPECT_EQ(face.value("Age").toInt(-1), 0);
    EXPECT_EQ(face.value("GrpId").toInt(), 7);
    EXPECT_EQ(face.value("Image1").toString(), record.value("Image2").toString());
    EXPECT_EQ(face.value("Feature").toString(), QStringLiteral("ft"));
    EXPECT_EQ(lastData().value("Count").toInt(), 1);
    age->setText("7");
    w.OnBtnOKClicked();
    EXPECT_EQ(lastData().value("FaceInfo").toArray().first().toObject().value("Age").toInt(), 7);

    QSignalSpy done(&w, &Widget_DialogBase::doneRequest);
    reply(w, "addFaces", {{"Result", 0}}); // a number is no answer per face
    EXPECT_EQ(done.count(), 0);
    EXPECT_EQ(capturetest::lastMessage(), T(928));
    reply(w, "modifyFaces", {{"Result", QJsonArray{0}}}); // not this mode's
    EXPECT_EQ(done.count(), 0);
    reply(w, "addFaces", {{"Result", QJsonArray{0}}});
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(done.first().first().value<ResultType>(), ResultAccepted);
}

TEST_F(FaceItemInfoTest, modify_waits_for_the_stored_face_and_keeps_its_ids)
{
    FaceItemInfo w(FaceItemInfo::Modify, &device, liveMatch());
    w.InitModifyWidget();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent.at(0).value("msgType").toString(), QStringLiteral("AI_getAddedFacesById"));
    qobject_cast<QLineEdit *>(w.field("m_EdtName"))->setText("x");
    w.OnBtnOKClicked();
    EXPECT_EQ(sent.size(), 2); // nothing before the stored face
    reply(w, "getAddedFacesById", {{"FaceInfo", QJsonArray{QJsonObject{{"Name", "Ann"}, {"Id", 42}, {"GrpId", 2},
                                                                       {"Chn", 1}, {"Image1", "stored"},
                                                                       {"Feature", "f"}, {"FtVersion", 2}}}}});
    source = 0;
    QTemporaryDir dir;
    const QString file = dir.filePath("new.png");
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(capturetest::png(8, 8));
    f.close();
    FaceItemInfo::hooks().chooseFiles = [file](QWidget *, QStringList &files) {
        files = QStringList{file};
        return true;
    };
    w.OnBtnBrowserClicked();
    EXPECT_EQ(sent.size(), 2);
    w.OnBtnOKClicked();
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent.last().value("msgType").toString(), QStringLiteral("AI_modifyFaces"));
    EXPECT_EQ(lastData().value("count").toInt(), 1);
    EXPECT_FALSE(lastData().contains("Count"));
    const QJsonObject face = lastData().value("FaceInfo").toArray().first().toObject();
    EXPECT_EQ(face.value("Chn").toInt(), 1);
    EXPECT_FALSE(face.value("Image1").toString().isEmpty());
    EXPECT_NE(face.value("Image1").toString(), QStringLiteral("stored"));
    EXPECT_FALSE(face.contains("Feature")); // a local picture has none
    QSignalSpy done(&w, &Widget_DialogBase::doneRequest);
    reply(w, "modifyFaces", {{"Result", QJsonArray{3}}});
    EXPECT_EQ(capturetest::lastMessage(), T(929));
    EXPECT_EQ(done.count(), 0);
}

TEST_F(FaceItemInfoTest, extra_pictures_added_report_refusals_without_reloading)
{
    FaceItemInfo w(FaceItemInfo::Modify, &device, liveMatch());
    sent.clear();
    snapped = {QJsonObject{{"FaceImage", "a"}, {"bFaceImage", true}}, QJsonObject{{"Image1", "b"}}};
    source = 1;
    w.OnBtnAddImgClicked();
    ASSERT_EQ(sent.size(), 1);
    const QJsonArray list = lastData().value("ExtFaceInfo").toArray();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.at(0).toObject().value("Image").toString(), QStringLiteral("a"));
    EXPECT_EQ(list.at(1).toObject().value("Image").toString(), QStringLiteral("b"));
    EXPECT_EQ(list.at(0).toObject().value("FaceId").toInt(), 42);
    reply(w, "addExtraFaces", {{"Count", 2}, {"Result", QJsonArray{0, 5}}});
    EXPECT_EQ(w.extraFaces().size(), 1);
    EXPECT_EQ(capturetest::lastMessage(), T(1687).replace("%1", "1"));
    EXPECT_EQ(sent.size(), 1); // no reload

    source = -1; // cancelled: the request still goes, its answer reloads
    w.OnBtnAddImgClicked();
    EXPECT_EQ(lastData().value("Count").toInt(-1), 0);
    reply(w, "addExtraFaces", {{"Count", 0}, {"Result", QJsonArray{}}});
    EXPECT_EQ(sent.last().value("msgType").toString(), QStringLiteral("AI_getExtraFaces"));
}

// The client's own local-picture chooser, played by the operator: only an
// accepted dialog without a file earns the file-count notice; a cancelled
// one adds nothing and says nothing.
TEST_F(FaceItemInfoTest, local_picture_notice_only_for_an_accepted_dialog_without_files)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("chosen.png");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(capturetest::png(8, 8));
    f.close();
    struct Case {
        const char *name;
        int answer;
        bool pick;
        QString notice; // empty: none
        int added;
    };
    const QString none;
    const Case cases[] = {
        {"cancelled", QDialog::Rejected, false, none, 0},
        {"cancelled after pointing at a file", QDialog::Rejected, true, none, 0},
        {"accepted without a file", QDialog::Accepted, false, T(609), 0},
        {"accepted with one file", QDialog::Accepted, true, none, 1},
    };
    FaceItemInfo::resetHooks(); // the client's chooser
    FaceItemInfo w(FaceItemInfo::Modify, &device, liveMatch());
    source = 0; // local files
    const QString marker = QStringLiteral("before the choice");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int runs = 0;
        KvFileDialog::setDialogRunner([&](KvMacFileDialog *d) {
            ++runs;
            if (c.pick)
                d->selectFile(file);
            return c.answer;
        });
        Msg()->setMsg(marker, false, 0, false, 3000, true);
        w.OnBtnBrowserClicked();
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(capturetest::lastMessage(), c.notice.isEmpty() ? marker : c.notice);

        Msg()->setMsg(marker, false, 0, false, 3000, true);
        sent.clear();
        w.OnBtnAddImgClicked(); // the add request goes out whatever was chosen
        EXPECT_EQ(capturetest::lastMessage(), c.notice.isEmpty() ? marker : c.notice);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent.last().value("msgType").toString(), QStringLiteral("AI_addExtraFaces"));
        EXPECT_EQ(lastData().value("Count").toInt(-1), c.added);
        EXPECT_EQ(lastData().value("ExtFaceInfo").toArray().size(), c.added);
    }
}

TEST_F(FaceItemInfoTest, extra_pictures_are_removed_by_id_and_only_when_confirmed)
{
    FaceItemInfo w(FaceItemInfo::Modify, &device, liveMatch());
    w.InitModifyWidget();
    const QString same = capturetest::base64Png(12, 12);
    reply(w, "getExtraFaces", {{"ExtFaceInfo", QJsonArray{extra(1, same), extra(2, same), extra(3, same)}}});
    ASSERT_EQ(w.strip()->tiles().size(), 3);
    EXPECT_FALSE(hidden(w, "m_BtnRemove"));
    aitest::savePicture(&w, QStringLiteral("capture_face_modify"));
    w.strip()->tiles().at(1)->setChkState(true);
    sent.clear();
    w.OnBtnRemoveClicked();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(lastData().value("ExtFaceInfo").toArray(), (QJsonArray{QJsonObject{{"Id", 2}}}));
    EXPECT_EQ(lastData().value("Count").toInt(), 1);

    reply(w, "deleteExtraFaces", {{"Result", QJsonArray{5}}}); // refused
    EXPECT_EQ(w.strip()->tiles().size(), 3);
    EXPECT_EQ(w.extraFaces().size(), 3);

    w.strip()->tiles().at(1)->setChkState(true);
    w.OnBtnRemoveClicked();
    reply(w, "deleteExtraFaces", {{"Result", QJsonArray{0}}});
    ASSERT_EQ(w.extraFaces().size(), 2);
    EXPECT_EQ(w.extraFaces().at(0).value("Id").toInt(), 1);
    EXPECT_EQ(w.extraFaces().at(1).value("Id").toInt(), 3);
    EXPECT_EQ(w.strip()->tiles().size(), 2);

    reply(w, "getExtraFaces", {{"ExtFaceInfo", QJsonArray{}}});
    EXPECT_TRUE(w.strip()->tiles().isEmpty());
    EXPECT_TRUE(hidden(w, "m_BtnRemove"));
}

TEST_F(FaceItemInfoTest, a_reply_reaches_only_the_window_that_asked)
{
    FaceItemInfo shown(FaceItemInfo::LiveFace, &device, liveMatch());
    shown.InitShowInfoWidget(true);
    FaceItemInfo edit(FaceItemInfo::Modify, &device, liveMatch());
    edit.InitModifyWidget();
    EXPECT_NE(shown.msgId("getAddedFacesById"), edit.msgId("getAddedFacesById"));
    EXPECT_TRUE(shown.msgId("getAddedFacesById").startsWith("FaceItemInfo_"));
    reply(edit, "getAddedFacesById", {{"FaceInfo", QJsonArray{QJsonObject{{"Name", "Ann"}}}}});
    EXPECT_EQ(text(edit, "m_EdtName"), QStringLiteral("Ann"));
    EXPECT_TRUE(text(shown, "m_EdtName").isEmpty());
    EXPECT_TRUE(shown.storedFaces().isEmpty());
}

TEST_F(FaceItemInfoTest, add_to_is_refused_when_only_stranger_groups_exist)
{
    device.m_faceGroups.clear();
    device.m_faceGroups.insert(4, QJsonObject{{"Name", "Any"}});
    device.m_faceGroups.insert(5, QJsonObject{{"Name", "Stranger"}});
    int asked = 0;
    FaceItemInfo::hooks().chooseGroup = [&asked](QWidget *, DeviceIteminfo *, int &) { ++asked; return false; };
    FaceItemInfo w(FaceItemInfo::LiveFace, &device, QJsonObject{});
    w.OnBtnAddToClicked();
    EXPECT_EQ(capturetest::lastMessage(), T(2238));
    EXPECT_EQ(asked, 0);
    device.m_faceGroups.clear();
    w.OnBtnAddToClicked();
    EXPECT_EQ(asked, 1);
}

} // namespace

// A sex outside the box left it blank, and a modify wrote -1 to the device.
TEST_F(FaceItemInfoTest, hostile_library_replies_leave_the_form_and_a_modify_sends_a_valid_sex)
{
    FaceItemInfo w(FaceItemInfo::Modify, &device, liveMatch());
    w.InitModifyWidget();
    const QJsonObject ann{{"Name", "Ann"}, {"Age", 30}, {"Sex", 1}, {"Id", 42}, {"GrpId", 2}, {"Job", "cook"}};
    reply(w, "getAddedFacesById", {{"FaceInfo", QJsonArray{ann}}});
    ASSERT_EQ(text(w, "m_EdtName"), QStringLiteral("Ann"));
    auto *sex = qobject_cast<QComboBox *>(w.field("m_ComSex"));
    ASSERT_NE(sex, nullptr);
    ASSERT_EQ(sex->currentIndex(), 1);
    // Replies a device may send that hold no library face: the form stays.
    const QJsonObject empty[] = {
        {},
        {{"FaceInfo", QJsonArray{}}},
        {{"FaceInfo", "Ann"}},
        {{"FaceInfo", QJsonArray{"Ann", 3, QJsonValue()}}},
    };
    for (const QJsonObject &data : empty) {
        reply(w, "getAddedFacesById", data);
        EXPECT_EQ(text(w, "m_EdtName"), QStringLiteral("Ann")) << QJsonDocument(data).toJson().constData();
        EXPECT_EQ(text(w, "m_EdtOccupation"), QStringLiteral("cook"));
        EXPECT_EQ(sex->currentIndex(), 1);
    }
    // A sex outside the box's two entries keeps the box's choice, so that a
    // modify never writes a sex the device did not offer.
    for (const QJsonValue bad : {QJsonValue(7), QJsonValue(-1)}) {
        QJsonObject odd = ann;
        odd.insert("Sex", bad);
        odd.insert("Name", "Bea");
        reply(w, "getAddedFacesById", {{"FaceInfo", QJsonArray{odd}}});
        EXPECT_EQ(text(w, "m_EdtName"), QStringLiteral("Bea"));
        EXPECT_EQ(sex->currentIndex(), 1);
    }
    const int before = sent.size();
    w.OnBtnOKClicked();
    ASSERT_EQ(sent.size(), before + 1);
    const QJsonObject face = lastData().value("FaceInfo").toArray().first().toObject();
    EXPECT_EQ(face.value("Sex").toInt(), 1);
    EXPECT_EQ(face.value("Name").toString(), QStringLiteral("Bea"));
}

TEST_F(FaceItemInfoTest, a_group_the_device_does_not_list_shows_no_name_and_the_plain_policy)
{
    QJsonObject record = liveMatch();
    record.insert("GrpId", 77);
    FaceItemInfo w(FaceItemInfo::LiveFace, &device, record);
    w.InitShowInfoWidget(true);
    EXPECT_TRUE(text(w, "m_EdtGroup").isEmpty());
    EXPECT_EQ(text(w, "m_LeftEdtAlarmPolicy"), T(930));
}

// The visitor details dialog on its own: the stranger and library-face
// views, the extra pictures, the modify and add saves and their replies.
#include "AiTestAids.h"
#include "FaceOperateServices.h"
#include "KvFaceDevBtn.h"
#include "KvRepeatVisitorsDetailInfomation.h"
#include "KvRepeatVisitorsFaceImage.h"
#include "KvFacePicWidget.h"
#include "KvXPComboBox.h"
#include "VisitorsTestAids.h"
#include "kvBaseLineEdit.h"
#include "kvPicSelwidget.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QValidator>
#include <gtest/gtest.h>

using namespace visitorstest;

namespace {

const QString kFace = QStringLiteral("ZmFjZQ==");

class VisitorDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        qRegisterMetaType<QJsonObject>();
        aitest::loadNumberedTexts();
        kvfaceops::installServices();
        rec.install();
        dev = device(1, "Recorder A");
        dev->m_faceGroups.insert(7, QJsonObject{{"Id", 7}, {"Name", "Staff"}});
        stranger.uuid = "u1";
        stranger.snapId = 4242;
        stranger.snapInfo = QJsonObject{{"UUId", "u1"}, {"StartTime", 0}, {"EndTime", 60}, {"Score", 87},
                                        {"FaceImage", kFace}, {"Chn", 0}};
        known = stranger;
        known.isStranger = false;
        known.matchedFaceId = 31;
        known.listType = 0;
        known.matchedFaceInfo = QJsonObject{{"Id", 31}, {"GrpId", 7}, {"Name", "Ann"}, {"Age", 40}, {"Sex", 1},
                                            {"Image1", kFace}, {"Chn", 0}};
        dialog = std::make_unique<KvRepeatVisitorsDetailInfomation>();
    }
    void TearDown() override
    {
        dialog.reset();
        KvRepeatVisitorsDetailInfomation::resetHooks();
        KvRepeatVisitors::resetEnv();
    }
    QJsonObject answer(const QJsonObject &members)
    {
        QJsonObject data = members;
        data.insert("MsgId", rec.last().msgId());
        return QJsonObject{{"data", data}};
    }

    Recorder rec;
    std::unique_ptr<DeviceIteminfo> dev;
    KvRepeatVisitorsObj stranger;
    KvRepeatVisitorsObj known;
    std::unique_ptr<KvRepeatVisitorsDetailInfomation> dialog;
};

} // namespace

TEST_F(VisitorDialog, nothing_is_bound_without_visitor_or_device)
{
    dialog->setFixedSize(300, 300);
    dialog->updateInfo(nullptr, dev.get(), true);
    dialog->updateInfo(&known, nullptr, true);
    EXPECT_EQ(dialog->size(), QSize(300, 300));
    EXPECT_TRUE(rec.sent.isEmpty());
}

TEST_F(VisitorDialog, a_stranger_shows_its_snap_only_and_asks_nothing)
{
    dialog->updateInfo(&stranger, dev.get(), false);
    EXPECT_EQ(dialog->size(), QSize(470, 750));
    EXPECT_EQ(dialog->m_StackMatchedAndSnaped->currentIndex(), 1);
    EXPECT_TRUE(dialog->m_EditPage->isHidden());
    EXPECT_TRUE(rec.sent.isEmpty());
    EXPECT_EQ(dialog->m_pLineScoreSnaped->text(), "87");
    EXPECT_EQ(dialog->m_pLineAlarm->text(), "Deny"); // listType -1
    EXPECT_TRUE(dialog->m_pLineStartTimeSnaped->text().contains("1970")) << dialog->m_pLineStartTimeSnaped->text().toStdString();
}

TEST_F(VisitorDialog, a_library_face_shows_its_data_and_asks_for_extra_pictures)
{
    dialog->updateInfo(&known, dev.get(), true);
    EXPECT_EQ(dialog->size(), QSize(900, 750));
    EXPECT_EQ(dialog->m_pLineGroup->text(), "Staff");
    EXPECT_EQ(dialog->m_pLineName->text(), "Ann");
    EXPECT_EQ(dialog->m_pLineSex->text(), aitest::T(927));
    EXPECT_EQ(dialog->m_pLineAlarm->text(), "Allow");
    EXPECT_EQ(dialog->m_pLineFaceId->text(), "4242");
    EXPECT_EQ(dialog->m_pComboSexEditPage->currentIndex(), 1);
    ASSERT_EQ(rec.sent.size(), 1);
    EXPECT_EQ(rec.last().path, "/API/AI/ExtraFaces/Get");
    EXPECT_EQ(rec.last().data().value("FaceId"), 31);
    // "Count" past the array: only what the array holds.
    dialog->RepeatVisitor_rspSlot(answer({{"Count", 4}, {"ExtFaceInfo", QJsonArray{QJsonObject{{"Id", 1}, {"Image", kFace}}}}}));
    EXPECT_EQ(dialog->extraFaces().size(), 1);
    // A group id the device does not know leaves the field empty; Sex 2 keeps it.
    known.matchedFaceInfo.insert("GrpId", 99);
    known.matchedFaceInfo.insert("Sex", 2);
    dialog->updateInfo(&known, dev.get(), true);
    EXPECT_EQ(dialog->m_pLineGroup->text(), "");
    EXPECT_EQ(dialog->m_pLineSex->text(), aitest::T(927));
}

TEST_F(VisitorDialog, age_field_takes_zero_to_two_hundred_fifty_five)
{
    struct Case {
        const char *text;
        QValidator::State state;
    };
    for (const Case &c : {Case{"255", QValidator::Acceptable}, Case{"256", QValidator::Invalid},
                          Case{"25", QValidator::Acceptable}, Case{"7", QValidator::Intermediate},
                          Case{"1234", QValidator::Invalid}, Case{"a", QValidator::Invalid}}) {
        QString t = c.text;
        int pos = 0;
        EXPECT_EQ(dialog->m_pLineAgeEditPage->validator()->validate(t, pos), c.state) << c.text;
    }
}

TEST_F(VisitorDialog, modify_sends_the_edited_face_and_keeps_the_record_on_failure)
{
    dialog->updateInfo(&known, dev.get(), true);
    dialog->m_pLineNameEditPage->setText("Anne");
    dialog->m_pLineAgeEditPage->setText("");
    dialog->m_pBtnSaveEditPage->click();
    const QJsonObject face = rec.last().data().value("FaceInfo").toArray().first().toObject();
    EXPECT_EQ(rec.last().path, "/API/AI/Faces/Modify");
    EXPECT_EQ(face.value("Name"), "Anne");
    EXPECT_EQ(face.value("Age"), 0);
    EXPECT_EQ(face.value("Id"), 31);
    EXPECT_EQ(face.value("Chn"), 0);
    EXPECT_FALSE(face.contains("Feature"));
    dialog->RepeatVisitor_rspSlot(answer({{"Result", QJsonArray{5}}}));
    EXPECT_EQ(rec.messages.last(), 929);
    EXPECT_EQ(known.matchedFaceInfo.value("Name"), "Ann");
    dialog->m_pBtnSaveEditPage->click();
    dialog->RepeatVisitor_rspSlot(answer({{"Result", QJsonArray{0}}}));
    EXPECT_EQ(rec.messages.last(), 1171);
    EXPECT_EQ(known.matchedFaceInfo.value("Name"), "Anne");
}

// The new face's id is read as 64 bits: a 32-bit read gave a large id as 0
// and the visitor was bound to no face.
TEST_F(VisitorDialog, adding_a_stranger_updates_the_visitor_once)
{
    KvRepeatVisitorsDetailInfomation::hooks().pickGroup = [](QWidget *, DeviceIteminfo *, qint64 &g) {
        g = 7;
        return true;
    };
    dialog->updateInfo(&stranger, dev.get(), false);
    dialog->m_pBtnModifyStrangerPage->click();
    EXPECT_EQ(dialog->saveMode(), 1);
    EXPECT_EQ(dialog->size(), QSize(800, 550));
    EXPECT_FALSE(dialog->m_pBtnChangeHead->isEnabled());
    QSignalSpy saved(dialog.get(), &KvRepeatVisitorsDetailInfomation::SaveFinshed);
    dialog->m_pLineNameEditPage->setText("Visitor");
    dialog->m_pBtnSaveEditPage->click();
    const QJsonObject face = rec.last().data().value("FaceInfo").toArray().first().toObject();
    EXPECT_EQ(rec.last().path, "/API/AI/Faces/Add");
    EXPECT_EQ(face.value("GrpId"), 7);
    EXPECT_EQ(face.value("Image1"), kFace);
    EXPECT_FALSE(face.contains("Id"));
    dialog->RepeatVisitor_rspSlot(answer({{"Result", QJsonArray{1}}}));
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(dialog->saveMode(), 1); // a failed add may be saved again
    const qint64 big = (qint64(1) << 35) + 3;
    dialog->m_pBtnSaveEditPage->click();
    dialog->RepeatVisitor_rspSlot(answer({{"Result", QJsonArray{0}}, {"Id", QJsonArray{double(big)}}}));
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(stranger.matchedFaceId, big);
    EXPECT_FALSE(stranger.isStranger);
    EXPECT_EQ(stranger.matchedFaceInfo.value("Name"), "Visitor");
    EXPECT_EQ(dialog->saveMode(), -1);
}

TEST_F(VisitorDialog, head_picture_from_one_local_file_only)
{
    QTemporaryDir dir;
    const QString one = dir.filePath("a.jpg");
    QFile f(one);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("JPEGDATA");
    f.close();
    QStringList files{one, one};
    KvRepeatVisitorsDetailInfomation::hooks().chooseSource = [](QWidget *) { return 0; };
    KvRepeatVisitorsDetailInfomation::hooks().chooseFiles = [&files](QWidget *) { return files; };
    dialog->updateInfo(&known, dev.get(), true);
    dialog->m_pBtnChangeHead->click();
    EXPECT_EQ(rec.messages.last(), 1170);
    EXPECT_EQ(known.matchedFaceInfo.value("Image1"), kFace);
    files = QStringList{one};
    dialog->m_pBtnChangeHead->click();
    EXPECT_EQ(known.matchedFaceInfo.value("Image1").toString(), QString::fromLatin1(QByteArray("JPEGDATA").toBase64()));
}

TEST_F(VisitorDialog, pictures_of_the_three_views)
{
    aitest::EnglishThemeLook look;
    KvRepeatVisitorsDetailInfomation::hooks().pickGroup = [](QWidget *, DeviceIteminfo *, qint64 &g) {
        g = 7;
        return true;
    };
    const auto picture = [](const QColor &colour, const QSize &size) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG");
        return QString::fromLatin1(bytes.toBase64());
    };
    for (KvRepeatVisitorsObj *v : {&known, &stranger}) {
        v->snapInfo.insert("FaceImage", picture(QColor(200, 120, 90), QSize(80, 96)));
        v->snapInfo.insert("Background", picture(QColor(90, 120, 160), QSize(320, 180)));
    }
    known.matchedFaceInfo.insert("Image1", picture(QColor(120, 180, 110), QSize(80, 96)));
    auto matched = std::make_unique<KvRepeatVisitorsDetailInfomation>();
    matched->updateInfo(&known, dev.get(), true);
    matched->show();
    aitest::savePicture(matched.get(), "repeat_visitor_details");
    // The edit page's strip: one extra picture and the add tile, whose theme picture loads.
    matched->parseRepeatDetailObj_GetExtraFaces(
        QJsonObject{{"Count", 1},
                    {"ExtFaceInfo", QJsonArray{QJsonObject{{"Id", 5}, {"Image", picture(QColor(150, 150, 60), QSize(80, 96))}}}}});
    matched->OnEditPageClick();
    const QList<KvRepeatVisitorsFaceImage *> tiles = matched->m_pAddPicEditPage->repeatTiles();
    ASSERT_EQ(tiles.size(), 2);
    EXPECT_EQ(tiles.last()->m_picId, -1);
    EXPECT_FALSE(QImage::fromData(tiles.last()->m_FacePic->m_picData).isNull());
    aitest::savePicture(matched.get(), "repeat_visitor_edit_extra_pictures");
    matched->OnDetailPageClick();
    auto alone = std::make_unique<KvRepeatVisitorsDetailInfomation>();
    alone->updateInfo(&stranger, dev.get(), false);
    alone->show();
    aitest::savePicture(alone.get(), "repeat_visitor_stranger");
    alone->m_pBtnModifyStrangerPage->click();
    aitest::savePicture(alone.get(), "repeat_visitor_add_stranger");
    EXPECT_EQ(alone->saveMode(), 1);
}

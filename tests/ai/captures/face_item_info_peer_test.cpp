// The details window against the face store of the simulator's device role:
// a library face opened for editing, extra pictures added from a file and
// removed again by id, and the face stored with its new name.
#include "CapturePeerAids.h"
#include "CaptureTestAids.h"
#include "Dialog_Base.h"
#include "FaceItemInfo.h"
#include "FaceOperateObj.h"
#include "FaceOperateServices.h"
#include "KvComparePicWidget.h"
#include "KvDialogRunner.h"
#include "Widget_Menu_OpenPicture.h"
#include "kvAttendanceFaceImageWidget.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QSignalSpy>

namespace {

class FaceItemInfoPeer : public capturetest::DevicePeerTest {
protected:
    static void SetUpTestSuite()
    {
        aitest::loadNumberedTexts();
        aitest::applyThemeStyle();
    }
    void SetUp() override
    {
        kvwidgets::setDialogRunner([](Dialog_Base *d) {
            if (auto *option = d->findChild<AddOptionDialog *>()) {
                option->m_nType = 0;
                return int(ResultAccepted);
            }
            return int(ResultCancelled);
        });
    }
    void TearDown() override
    {
        kvwidgets::setDialogRunner(nullptr);
        FaceItemInfo::resetHooks();
        DevicePeerTest::TearDown();
    }
};

TEST_F(FaceItemInfoPeer, library_face_edited_with_extra_pictures_added_and_removed)
{
    const QString picture = capturetest::base64Png(16, 16);
    startDevice(QJsonObject{
        {"face_store",
         QJsonObject{{"groups", QJsonArray{QJsonObject{{"Id", 2}, {"Name", "Staff"}}}},
                     {"faces", QJsonArray{QJsonObject{{"Id", 42}, {"GrpId", 2}, {"Name", "Ann"}, {"Age", 30},
                                                      {"Sex", 1}, {"Image1", picture}}}},
                     {"extra", QJsonObject{{"42", QJsonArray{QJsonObject{{"Id", 5}, {"Image1", picture}}}}}}}}});
    kvfaceops::installServices();
    device->m_faceOperate = new FaceOperateObj(device);
    const QString file = root.filePath(QStringLiteral("extra.png"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(capturetest::png(10, 12));
    f.close();
    FaceItemInfo::hooks().chooseFiles = [file](QWidget *, QStringList &files) {
        files = QStringList{file};
        return true;
    };

    FaceItemInfo w(FaceItemInfo::Modify, device, QJsonObject{{"Id", 42}});
    w.InitModifyWidget();
    auto *name = qobject_cast<QLineEdit *>(w.field(QStringLiteral("m_EdtName")));
    ASSERT_TRUE(kvtest::waitUntil([&] { return name->text() == QLatin1String("Ann"); }, 20000));
    ASSERT_TRUE(kvtest::waitUntil([&] { return w.strip()->tiles().size() == 1; }, 20000));

    w.OnBtnAddImgClicked();
    ASSERT_TRUE(kvtest::waitUntil([&] { return w.strip()->tiles().size() == 2; }, 20000));
    EXPECT_FALSE(w.field(QStringLiteral("m_BtnRemove"))->isHidden());
    const int added = w.extraFaces().at(1).value("Id").toInt();
    EXPECT_NE(added, 5);

    w.strip()->tiles().at(0)->setChkState(true);
    w.OnBtnRemoveClicked();
    ASSERT_TRUE(kvtest::waitUntil([&] { return w.strip()->tiles().size() == 1; }, 20000));
    EXPECT_EQ(w.extraFaces().first().value("Id").toInt(), added);
    const QList<QJsonObject> removed = requests(QStringLiteral("/API/AI/ExtraFaces/Remove"));
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.first().value("ExtFaceInfo").toArray(), (QJsonArray{QJsonObject{{"Id", 5}}}));

    name->setText(QStringLiteral("Anna"));
    QSignalSpy done(&w, &Widget_DialogBase::doneRequest);
    w.OnBtnOKClicked();
    ASSERT_TRUE(kvtest::waitUntil([&] { return done.count() == 1; }, 20000));
    const QList<QJsonObject> modified = requests(QStringLiteral("/API/AI/Faces/Modify"));
    ASSERT_EQ(modified.size(), 1);
    const QJsonObject face = modified.first().value("FaceInfo").toArray().first().toObject();
    EXPECT_EQ(face.value("Name").toString(), QStringLiteral("Anna"));
    EXPECT_EQ(face.value("Id").toInt(), 42);
    EXPECT_EQ(face.value("GrpId").toInt(), 2);
}

} // namespace

// The small face pages: the group picker of a move, the face record editor,
// the person panel and the picture area of the group editor.
#include "FacesTestAids.h"
#include "KvAppSettings.h"
#include "KvFaceDetailinfoObj.h"
#include "KvPersonData.h"
#include "KvSelectFaceGroupDialog.h"
#include "KvXPComboBox.h"
#include "kvAlarmOutWidget.h"
#include "kvChangeGroupFace.h"
#include "kvFaceConfigWidget.h"
#include "kvImportDeviceImageInfo.h"
#include "kvpopupwidget.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTableWidget>

using namespace facestest;

namespace {

class FacePagesTest : public FacesTest {
protected:
    DeviceIteminfo *device(const QMap<qint64, QJsonObject> &groups, int channels = 0, int type = 0)
    {
        auto dev = std::make_unique<DeviceIteminfo>(nullptr);
        dev->m_id = 30;
        dev->m_faceGroups = groups;
        dev->m_channelNum = uint(channels);
        dev->m_devType = type;
        extraDevices.push_back(std::move(dev));
        return extraDevices.back().get();
    }
    // Plays the channel selector: ticks the given channels and confirms.
    void tickChannels(const QList<int> &channels)
    {
        player = [channels](Dialog_Base *frame) {
            auto *selector = qobject_cast<kvAlarmOutWidget *>(frame->contentWidget());
            if (!selector)
                return int(ResultCancelled);
            for (int i = 0; i < selector->itemBoxes().size(); ++i)
                selector->itemBoxes().at(i)->setChecked(channels.contains(i));
            return int(ResultConfirmed);
        };
    }
};

} // namespace

TEST_F(FacePagesTest, group_picker_offers_listed_groups_and_returns_the_exact_name)
{
    DeviceIteminfo *dev = device({{2, group(2, "Staff")}, {3, group(3, "Staff B")}, {4, group(4, "Four")},
                                  {5, group(5, "Stranger")}, {8, group(8, "Staff")}});
    KvSelectFaceGroupDialog picker(nullptr, dev);
    QStringList shown;
    for (int i = 0; i < picker.groupCombo()->count(); ++i)
        shown << picker.groupCombo()->itemText(i);
    EXPECT_EQ(shown, (QStringList{"Staff", "Staff B", "Staff"}));
    QSignalSpy done(&picker, &Widget_DialogBase::doneRequest);
    picker.groupCombo()->setCurrentIndex(1);
    picker.moveToclicked();
    EXPECT_EQ(picker.m_nGroupId, 3); // "Staff B", not the first name containing "Staff"
    picker.groupCombo()->setCurrentIndex(2);
    picker.moveToclicked();
    EXPECT_EQ(picker.m_nGroupId, 2); // the lower of two equal names
    ASSERT_EQ(done.count(), 2);
    picker.cancelButton()->click();
    EXPECT_EQ(done.last().at(0).value<ResultType>(), ResultCancelled);

    KvSelectFaceGroupDialog empty(nullptr, device({}));
    EXPECT_EQ(messages.last(), T(1203));
    QSignalSpy none(&empty, &Widget_DialogBase::doneRequest);
    empty.moveToclicked();
    EXPECT_EQ(none.count(), 0);
    messages.clear();
    KvSelectFaceGroupDialog hidden(nullptr, device({{4, group(4, "Four")}, {5, group(5, "Stranger")}}));
    EXPECT_EQ(hidden.groupCombo()->count(), 0);
    EXPECT_TRUE(messages.isEmpty());
    picker.resize(300, 107);
    savePicture(&picker, "faces_group_picker");
}

TEST_F(FacePagesTest, record_editor_builds_the_add_request)
{
    DeviceIteminfo *dev = device({{1, group(1, "Staff")}}, 12);
    kvImportDeviceImageInfo form(jpeg(5));
    form.setDevice(dev);
    form.setImageGroup(1);
    QSignalSpy done(&form, &Widget_DialogBase::doneRequest);
    // Only the age is asked for, with or without a name.
    for (const char *name : {"", "Ada"}) {
        form.nameEdit()->setText(QString::fromLatin1(name));
        form.OnAddBtnClicked();
        EXPECT_EQ(messages.last(), T(4374)) << name;
        EXPECT_TRUE(form.m_JsonFaceInfo.isEmpty());
        EXPECT_EQ(done.count(), 0);
    }
    form.nameEdit()->clear();
    tickChannels({0, 1, 9});
    form.ShowChannelList();
    EXPECT_EQ(form.m_EnableChnAlarm, (QJsonArray{3, 2}));
    form.ageEdit()->setText("abc");
    form.OnAddBtnClicked();
    ASSERT_EQ(done.count(), 1);
    const QJsonObject data = form.m_JsonFaceInfo.value("data").toObject();
    EXPECT_EQ(form.m_JsonFaceInfo.value("msgType").toString(), QStringLiteral("AI_addFaces"));
    EXPECT_EQ(data.value("MsgId").toString(), QStringLiteral("FaceConfigImage_modifyFaces_VMS"));
    const QJsonObject f = data.value("FaceInfo").toArray().first().toObject();
    EXPECT_EQ(f.value("Name").toString(), QString());
    EXPECT_EQ(f.value("Age").toInt(), 0);
    EXPECT_EQ(f.value("GrpId").toInt(), 1);
    EXPECT_EQ(f.value("EnableChnAlarm").toArray(), (QJsonArray{3, 2}));
    EXPECT_EQ(f.value("VoicePromptsTm").toArray().size(), 12);
    EXPECT_EQ(f.value("VoicePromptsSel").toArray(), (QJsonArray{1, 0, 0, 0}));
    EXPECT_EQ(QByteArray::fromBase64(f.value("Image1").toString().toLatin1()), jpeg(5));
    EXPECT_TRUE(form.m_VoicePromptsTm.isEmpty()); // the defaults go into the request only
    // A camera keeps no alarm channels or prompts of its own.
    kvImportDeviceImageInfo camera{QByteArray()};
    camera.setDevice(device({}, 1, 4));
    EXPECT_TRUE(camera.alarmButton()->isHidden());
    EXPECT_TRUE(camera.promptsButton()->isHidden());
}

TEST_F(FacePagesTest, editor_alarm_channels_fold_into_the_group)
{
    QJsonObject staff = group(1, "Staff");
    staff.insert("EnableChnAlarm", QJsonArray{1, 0});
    DeviceIteminfo *dev = device({{1, staff}}, 12);
    kvChangeGroupFace editor(nullptr, dev);
    editor.setGroupId(1, nullptr);
    editor.initDataByObj(face(5, 1, "Ann"));
    tickChannels({0, 9});
    editor.ShowChannelList();
    EXPECT_EQ(editor.chnAlarm(), (QJsonArray{1, 2}));
    tickChannels({0});
    editor.ShowChannelList();
    EXPECT_EQ(editor.chnAlarm(), QJsonArray()); // equal to the group's: follows the group
    player = [](Dialog_Base *) { return int(ResultCancelled); };
    editor.ShowChannelList();
    EXPECT_EQ(editor.chnAlarm(), QJsonArray());
}

TEST_F(FacePagesTest, person_panel_shows_the_person_read_only)
{
    DeviceIteminfo *dev = device({{3, group(3, "Office")}});
    KvPersonData person;
    person.faceName = QStringLiteral("Ann");
    person.deviceId = qint64(dev->deviceId());
    person.grpId = 3;
    person.sex = 2;
    person.age = 44;
    person.phone = QStringLiteral("555");
    KvFaceDetailinfoObj panel(&person, {"in 08:00", "out 17:00", "late"});
    EXPECT_EQ(panel.field(0)->text(), QStringLiteral("Ann"));
    EXPECT_EQ(panel.field(1)->text(), QStringLiteral("Office"));
    EXPECT_EQ(panel.field(2)->text(), T(926));
    EXPECT_EQ(panel.field(3)->text(), QStringLiteral("44"));
    for (QLineEdit *f : panel.fields())
        EXPECT_TRUE(f->isReadOnly());
    ASSERT_EQ(panel.table()->rowCount(), 3);
    EXPECT_EQ(panel.table()->item(2, 0)->text(), QStringLiteral("2"));
    EXPECT_EQ(panel.table()->item(2, 1)->text(), QStringLiteral("late"));
    panel.resize(425, 493);
    savePicture(&panel, "faces_person_panel");
    person.grpId = 99;
    KvFaceDetailinfoObj unknown(&person, {});
    EXPECT_TRUE(unknown.field(1)->text().isEmpty());
    EXPECT_TRUE(unknown.table()->isHidden());
    person.deviceId = 777;
    person.grpId = 3;
    KvFaceDetailinfoObj gone(&person, {});
    EXPECT_TRUE(gone.field(1)->text().isEmpty());
}

TEST_F(FacePagesTest, picture_area_paints_the_picture_and_offers_two_sources)
{
    kvFaceConfigWidget area;
    area.resize(134, 173);
    const QImage empty = area.grab().toImage();
    EXPECT_EQ(empty.pixelColor(60, 60), QColor(245, 247, 248));
    EXPECT_EQ(empty.pixelColor(0, 60), QColor(Qt::black)); // the thin outline
    area.setPicName("not a picture");
    const QImage junk = area.grab().toImage();
    EXPECT_NE(junk.pixelColor(0, 60), QColor(Qt::black));
    area.setPicName(jpeg(2));
    EXPECT_EQ(area.getPicName(), jpeg(2));
    area.show();
    QSignalSpy local(&area, &kvFaceConfigWidget::getLocalPicture);
    QSignalSpy remote(&area, &kvFaceConfigWidget::getRemotePicture);
    QMouseEvent middle(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::MiddleButton, Qt::MiddleButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&area, &middle);
    EXPECT_FALSE(area.menu()->isVisible());
    QMouseEvent left(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&area, &left);
    EXPECT_TRUE(area.menu()->isVisible());
    area.hide();
    EXPECT_FALSE(area.menu()->isVisible());
    area.remoteAction()->trigger();
    EXPECT_EQ(remote.count(), 1);
    EXPECT_EQ(local.count(), 0);
}

TEST_F(FacePagesTest, picture_area_is_dark_grey_in_the_dark_grey_edition)
{
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    settings->isRuskel = true; // the graphite edition
    kvFaceConfigWidget area;
    settings->isRuskel = false;
    area.resize(134, 173);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        EXPECT_EQ(area.palette().color(group, QPalette::Window), QColor(83, 83, 83));
    EXPECT_EQ(area.grab().toImage().pixelColor(60, 60), QColor(83, 83, 83));
}

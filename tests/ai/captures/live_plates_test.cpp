// The live column's plate actions against the device role of the simulator:
// Modify sends the entry's record to Plates/Modify with its own group, Add
// to group sends the snapped plate to Plates/Add with the chosen group, and
// the device's answer decides the notice.
#include "AddFaceToGrpWidget.h"
#include "CapturePeerAids.h"
#include "Dialog_Base.h"
#include "FaceOperateObj.h"
#include "KvDialogRunner.h"
#include "PreViewFaceList.h"
#include "PreViewFaceListItem.h"
#include "kvModifyLPInfoWidget.h"
#include "CaptureTestAids.h"

#include <QApplication>
#include <QJsonArray>
#include <QPushButton>
#include <QTest>

using aitest::T;

namespace {

class LivePlates : public capturetest::DevicePeerTest {
protected:
    static void SetUpTestSuite()
    {
        aitest::loadNumberedTexts();
        aitest::applyThemeStyle();
    }
    void SetUp() override
    {
        feed = std::make_unique<FaceOperateObj>();
        kvlivefaces::Env &e = kvlivefaces::env();
        e.feed = [this] { return feed.get(); };
        e.findDevice = [this](quint64 id) { return device && id == device->deviceId() ? device : nullptr; };
        e.findChannel = [](DeviceIteminfo *, int) -> kvChannelData * { return nullptr; };
        e.aiAlarm = [](quint64, int, int) {};
        e.runMenu = [](QMenu *, const QPoint &) {};
        e.notice = [this](const QString &text, bool) { notices << text; };
        kvwidgets::setDialogRunner([this](Dialog_Base *frame) {
            QWidget *content = frame->contentWidget();
            if (auto *picker = qobject_cast<AddFaceToGrpWidget *>(content)) {
                picker->addButton()->click();
                return int(ResultAccepted);
            }
            if (qobject_cast<kvModifyLPInfoWidget *>(content)) {
                ++plateDialogs;
                return int(ResultAccepted);
            }
            return int(ResultCancelled);
        });
    }
    void TearDown() override
    {
        kvwidgets::setDialogRunner(nullptr);
        kvlivefaces::resetEnv();
        list.reset();
        DevicePeerTest::TearDown();
    }
    // The device with one plate group and the list with one of its plates, pressed.
    void open(const QJsonObject &catalogue, const QJsonObject &record)
    {
        startDevice(catalogue);
        device->m_id = 77;
        device->m_plateGroups = {{1, QJsonObject{{"Id", 1}, {"Name", "Fleet"}}}};
        list = std::make_unique<PreViewFaceList>();
        list->resize(300, 600);
        list->show();
        list->receiveFaceAlarm(record);
        ASSERT_EQ(list->count(), 1);
        QApplication::processEvents();
        const QPoint at = list->entryAt(0)->mapTo(list->viewport(), QPoint(5, 5));
        QTest::mousePress(list->viewport(), Qt::RightButton, {}, at);
        ASSERT_EQ(list->currentEntry(), list->entryAt(0));
    }
    static QJsonObject plate(int group, const QString &snapped = QStringLiteral("AB 123"))
    {
        return {{"alarmType", "PlateInfo"}, {"devId", "77"}, {"Chn", 0}, {"Type", 10}, {"GrpId", group},
                {"Id", "AB123"}, {"SnapId", snapped}, {"PlateImg", capturetest::base64Png(60, 20)},
                {"Owner", "Bo"}, {"PlateColor", 2}, {"EnableChnAlarm", QJsonArray{1}},
                {"Enablechannelarray", QJsonArray{3}}};
    }
    bool noticeShown(int id) { return kvtest::waitUntil([&] { return notices.contains(T(id)); }, 20000); }

    std::unique_ptr<FaceOperateObj> feed;
    std::unique_ptr<PreViewFaceList> list;
    QStringList notices;
    int plateDialogs = 0;
};

TEST_F(LivePlates, modify_sends_the_entrys_record_with_its_own_group)
{
    open({}, plate(1));
    list->slotModifyInfo();
    ASSERT_TRUE(noticeShown(1017));
    const QList<QJsonObject> sent = requests(QStringLiteral("/API/AI/Plates/Modify"));
    ASSERT_EQ(sent.size(), 1);
    const QJsonArray plates = sent.first().value("PlateInfo").toArray();
    ASSERT_EQ(plates.size(), 1);
    const QJsonObject p = plates.first().toObject();
    EXPECT_EQ(p.value("Id").toString(), QStringLiteral("AB123"));
    EXPECT_EQ(p.value("GrpId").toInt(), 1);
    EXPECT_EQ(p.value("Owner").toString(), QStringLiteral("Bo"));
    EXPECT_EQ(p.value("PlateColor").toInt(), 2);
    // The second of the two alarm-channel keys wins, and both carry it.
    EXPECT_EQ(p.value("EnableChnAlarm").toArray(), QJsonArray{3});
    EXPECT_EQ(p.value("Enablechannelarray").toArray(), QJsonArray{3});
    EXPECT_TRUE(requests(QStringLiteral("/API/AI/Plates/Add")).isEmpty());
}

TEST_F(LivePlates, a_refused_record_shows_the_failure)
{
    open({{"knobs", QJsonObject{{"/API/AI/Plates/Modify", QJsonObject{{"Result", QJsonArray{5}}}}}}}, plate(1));
    list->slotModifyInfo();
    ASSERT_TRUE(noticeShown(1061));
    EXPECT_FALSE(notices.contains(T(1017)));
}

TEST_F(LivePlates, add_to_group_sends_the_snapped_plate_with_the_chosen_group)
{
    open({}, plate(3, QString()));
    list->slotAdd();
    ASSERT_TRUE(noticeShown(1017));
    EXPECT_EQ(plateDialogs, 1);
    const QList<QJsonObject> sent = requests(QStringLiteral("/API/AI/Plates/Add"));
    ASSERT_EQ(sent.size(), 1);
    const QJsonObject p = sent.first().value("PlateInfo").toArray().first().toObject();
    EXPECT_EQ(p.value("Id").toString(), QString()); // the empty snapped plate text
    EXPECT_EQ(p.value("GrpId").toInt(), 1);
}

TEST_F(LivePlates, answers_decide_the_notice)
{
    open({}, plate(1));
    struct AnswerCase {
        int type;
        QJsonObject data;
        QStringList shown;
    };
    const AnswerCase cases[] = {
        {224, {{"Count", 1}, {"Result", QJsonArray{0}}}, {T(1017)}},
        {228, {{"Count", 2}, {"Result", QJsonArray{0, 0}}}, {}},
        {228, {{"Count", 1}, {"Result", QJsonArray{5}}}, {T(1061)}},
        {224, {}, {}},
        {230, {{"Count", 1}, {"Result", QJsonArray{5}}}, {}},
    };
    for (const AnswerCase &c : cases) {
        notices.clear();
        emit device->addPlatePicRes(c.type, QJsonObject{{"data", c.data}}, 0);
        EXPECT_EQ(notices, c.shown) << c.type;
    }
}

TEST_F(LivePlates, a_device_without_a_group_for_plates_gets_no_dialog)
{
    open({}, plate(3));
    device->m_plateGroups = {{3, QJsonObject{{"Id", 3}, {"Name", "Unlisted"}}}};
    list->slotAdd();
    EXPECT_EQ(notices, QStringList{T(2238)});
    EXPECT_EQ(plateDialogs, 0);
}

} // namespace

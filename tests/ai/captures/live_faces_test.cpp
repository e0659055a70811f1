// The live snapshot column: entries of the three kinds (titles, colours,
// attributes, eliding, AI alarm, block-list records), the list's intake,
// its 200-entry bound, scroll rule, menus per kind, device removal and the
// feed it holds back, and an alarm pushed through the face intake.
#include "AiTestAids.h"
#include "CaptureTestAids.h"
#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "FaceOperateObj.h"
#include "KvFacePicWidget.h"
#include "Model_ServiceLocator.h"
#include "PreViewFaceList.h"
#include "PreViewFaceListItem.h"
#include "Widget_Playback_Fisheye.h"
#include "kvChannelData.h"
#include "kvpopupwidget.h"

#include <QJsonArray>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using aitest::T;

namespace {

constexpr quint64 kDevId = 77;

QJsonObject liveFace(qint64 id, int group, double similarity = 87.5)
{
    return {{"alarmType", "FaceInfo"}, {"devId", QString::number(kDevId)}, {"Chn", 0}, {"Id", id},
            {"GrpId", group}, {"Image2", capturetest::base64Png(30, 30)}, {"Image1", capturetest::base64Png(30, 30)},
            {"Similarity", similarity}, {"Name", "Ann"}};
}

QJsonObject liveObject(int type)
{
    return {{"alarmType", "SnapedObjInfo"}, {"devId", QString::number(kDevId)}, {"Chn", 1}, {"Type", type},
            {"ObjectImage", capturetest::base64Png(40, 30)}, {"DeviceName", "gate"}};
}

QJsonObject livePlate(int group, const QString &id = QStringLiteral("AB123"))
{
    return {{"alarmType", "PlateInfo"}, {"devId", QString::number(kDevId)}, {"Chn", 0}, {"Type", 10},
            {"GrpId", group}, {"Id", id}, {"SnapId", "AB 123"}, {"PlateImg", capturetest::base64Png(60, 20)},
            {"Owner", "Bo"}, {"PlateColor", 1}};
}

class LiveFaces : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        aitest::loadNumberedTexts();
        aitest::applyThemeStyle();
    }
    void SetUp() override
    {
        Model_ServiceLocator::kv_nLoginType = 0;
        device = std::make_unique<DeviceIteminfo>(nullptr);
        device->m_id = qint64(kDevId);
        device->m_name = QStringLiteral("gate");
        device->m_faceGroups.insert(2, QJsonObject{{"Name", "Staff"}});
        device->m_plateGroups.insert(1, QJsonObject{{"Name", "Fleet"}});
        feed = std::make_unique<FaceOperateObj>();
        kvlivefaces::Env &e = kvlivefaces::env();
        e.feed = [this] { return feed.get(); };
        e.findDevice = [this](quint64 id) { return id == kDevId && present ? device.get() : nullptr; };
        e.findChannel = [this](DeviceIteminfo *d, int no) -> kvChannelData * {
            return d == device.get() && no == 0 && channel ? channel.get() : nullptr;
        };
        e.aiAlarm = [this](quint64 id, int kind, int chn) { alarms << QStringLiteral("%1 %2 %3").arg(id).arg(kind).arg(chn); };
        e.blockListEdition = [this] { return edition; };
        e.blockList = [this](kvChannelData *ch, const QJsonObject &r) {
            blockRecords << r;
            blockChannels << ch;
        };
        e.runMenu = [](QMenu *, const QPoint &) {};
        e.runFaceItemInfo = [this](QWidget *, int mode, DeviceIteminfo *, const QJsonObject &, int) {
            detailModes << mode;
            return detailsResult;
        };
        e.notice = [this](const QString &text, bool) { notices << text; };
        kvwidgets::setDialogRunner([this](Dialog_Base *frame) {
            dialogs << frame->contentWidget()->metaObject()->className();
            return int(ResultCancelled);
        });
    }
    void TearDown() override
    {
        kvwidgets::setDialogRunner(nullptr);
        kvlivefaces::resetEnv();
        Model_ServiceLocator::kv_nLoginType = 0;
    }
    static QString text(const PreViewFaceListItem &e, const char *name) { return e.label(QLatin1String(name))->text(); }
    static bool shown(const PreViewFaceListItem &e, const char *name) { return !e.label(QLatin1String(name))->isHidden(); }
    // Menu entries for the list's current entry, by action.
    QStringList menuFor(PreViewFaceList &list)
    {
        QStringList names;
        kvPopMenuWidget *menu = list.prepareMenu();
        if (!menu)
            return names;
        for (QAction *a : menu->actions())
            names << (a == list.modifyAction()   ? "modify"
                      : a == list.addAction()    ? "add"
                      : a == list.detailsAction() ? "details"
                                                  : "playback");
        return names;
    }
    void rightPress(PreViewFaceList &list, int row)
    {
        QApplication::processEvents(); // rows get their places
        QWidget *entry = list.entryAt(row);
        const QPoint at = entry->mapTo(list.viewport(), QPoint(5, 5));
        QTest::mousePress(list.viewport(), Qt::RightButton, {}, at);
        QTest::mouseRelease(list.viewport(), Qt::RightButton, {}, at);
    }

    std::unique_ptr<DeviceIteminfo> device;
    std::unique_ptr<FaceOperateObj> feed;
    std::unique_ptr<kvChannelData> channel;
    bool present = true;
    bool edition = false;
    int detailsResult = 0;
    QStringList alarms;
    QList<QJsonObject> blockRecords;
    QList<kvChannelData *> blockChannels;
    QList<int> detailModes;
    QStringList notices;
    QStringList dialogs;
};

struct FaceCase {
    const char *name;
    qint64 id;
    int group;
    double similarity;
    int mode;
    const char *title;
    const char *entryColour;
};

TEST_F(LiveFaces, face_entries_follow_match_and_group)
{
    const FaceCase cases[] = {
        {"id -1 is no match", -1, 2, 50, 0, "rgb(22,25,30)", "#16191e"},
        {"group -1 is no match", 5, -1, 50, 0, "rgb(22,25,30)", "#16191e"},
        {"block group red", 5, 3, 99, 1, "rgb(228,51,51)", "#e43333"},
        {"group 2 green", 5, 2, 0, 1, "rgb(51,228,51)", "#33e433"},
        {"group 1 dark", 5, 1, 87.456, 1, "rgb(22,25,30)", "#16191e"},
    };
    for (const FaceCase &c : cases) {
        alarms.clear();
        PreViewFaceListItem entry(liveFace(c.id, c.group, c.similarity));
        EXPECT_EQ(entry.m_nItemMode, c.mode) << c.name;
        EXPECT_EQ(text(entry, "m_pLabFaceName"), T(2445)) << c.name;
        EXPECT_EQ(text(entry, "m_pLabCh"), QStringLiteral("CH1")) << c.name;
        EXPECT_TRUE(entry.titleFrame()->styleSheet().contains(QLatin1String(c.title))) << c.name;
        EXPECT_TRUE(entry.styleSheet().contains(QLatin1String(c.entryColour))) << c.name;
        EXPECT_EQ(alarms, QStringList{QStringLiteral("77 11 0")}) << c.name;
        if (c.mode == 0) {
            EXPECT_EQ(text(entry, "m_pLabItemTitle"), T(2186)) << c.name;
            EXPECT_FALSE(shown(entry, "m_pLabGroupValue")) << c.name;
            EXPECT_FALSE(shown(entry, "m_pLabSimilarValue")) << c.name;
            continue;
        }
        EXPECT_EQ(text(entry, "m_pLabItemTitle"), T(1029)) << c.name;
        EXPECT_EQ(text(entry, "m_pLabSimilarValue"),
                  QStringLiteral("%1%").arg(c.similarity, 0, 'f', 2)) << c.name;
        EXPECT_EQ(text(entry, "m_pLabNameAttr"), QStringLiteral("Ann")) << c.name;
    }
    PreViewFaceListItem green(liveFace(5, 2, 99));
    EXPECT_EQ(text(green, "m_pLabSimilarValue"), QStringLiteral("99.00%"));
    EXPECT_EQ(text(green, "m_pLabGroupValue"), QStringLiteral("Staff"));
    PreViewFaceListItem rounded(liveFace(5, 1, 87.456));
    EXPECT_EQ(text(rounded, "m_pLabSimilarValue"), QStringLiteral("87.46%"));
    EXPECT_EQ(text(rounded, "m_pLabGroupValue"), QString()); // no group 1 on the device
    QJsonObject nameless = liveFace(5, 1);
    nameless.insert("Name", "");
    PreViewFaceListItem hidden(nameless);
    EXPECT_FALSE(shown(hidden, "m_pLabNameAttr"));
}

TEST_F(LiveFaces, attributes_show_their_values_or_hide)
{
    QJsonObject r = liveFace(-1, -1);
    r.insert("Gender", 0);
    r.insert("fAttrAge", 0);
    r.insert("MouthMask", 1);
    r.insert("GlassesType", -1);
    PreViewFaceListItem a(r);
    EXPECT_EQ(text(a, "genderattr"), T(926));
    EXPECT_EQ(text(a, "ageattr"), QStringLiteral("0"));
    EXPECT_EQ(text(a, "maskattr"), T(1353));
    EXPECT_FALSE(shown(a, "glassattr"));
    EXPECT_FALSE(shown(a, "labGlasses"));
    EXPECT_FALSE(a.attributes()->isHidden());
    r.insert("Gender", 2);
    PreViewFaceListItem b(r);
    EXPECT_EQ(text(b, "genderattr"), T(927));
    for (const char *key : {"Gender", "fAttrAge", "MouthMask"})
        r.insert(QLatin1String(key), -1);
    PreViewFaceListItem none(r);
    EXPECT_TRUE(none.attributes()->isHidden());
    EXPECT_EQ(text(none, "labAge"), T(942) + ": ");
}

TEST_F(LiveFaces, object_types_give_title_and_alarm_kind)
{
    const int rows[][3] = {{0, 2445, 11}, {1, 1491, 18}, {3, 1295, 5}, {5, 1296, 6}, {10, 2222, 21},
                           {11, 2633, 43}, {15, 2637, 44}, {19, 2641, 45}, {20, 0, 0}, {-1, 0, 0}};
    for (const auto &row : rows) {
        alarms.clear();
        PreViewFaceListItem entry(liveObject(row[0]));
        EXPECT_EQ(entry.m_nItemMode, 2);
        EXPECT_EQ(text(entry, "m_pLabFaceName"), row[1] ? T(row[1]) : QString()) << row[0];
        EXPECT_EQ(entry.alarmKind(), row[2]) << row[0];
        EXPECT_EQ(alarms.size(), row[2] ? 1 : 0) << row[0];
        EXPECT_EQ(text(entry, "SnapedObjInfo_DeviceName"), QStringLiteral("gate"));
        EXPECT_EQ(text(entry, "SnapedObjInfo_chName"), QStringLiteral("CH2"));
        EXPECT_TRUE(entry.label(QStringLiteral("m_pLabCh"))->isHidden());
        EXPECT_TRUE(entry.matchPicture()->isHidden());
        EXPECT_EQ(entry.titleFrame()->styleSheet(), QStringLiteral("color:white;background:rgb(22,25,30);"));
        EXPECT_EQ(entry.styleSheet(),
                  QStringLiteral("QFrame#faceListItem{border-left:2px solid #16191e;border-top: 2px solid #16191e;"
                                 "border-right:2px solid #16191e;border-bottom:2px solid #16191e;}"));
    }
    QJsonObject background = liveObject(1);
    background.insert("ObjectImage", "");
    background.insert("Background", QString::fromLatin1(capturetest::png(8, 9).toBase64()));
    PreViewFaceListItem entry(background);
    EXPECT_EQ(entry.capturePicture()->m_picData, capturetest::png(8, 9));
}

TEST_F(LiveFaces, plates_show_group_colour_and_placeholders)
{
    struct PlateCase {
        int group;
        const char *colour;
        QString groupText;
    };
    const PlateCase cases[] = {{2, "#e43333", T(648)}, {1, "#33e433", QStringLiteral("Fleet")},
                               {0, "#16191e", T(648)}, {-1, "#16191e", QString()}};
    for (const PlateCase &c : cases) {
        PreViewFaceListItem entry(livePlate(c.group));
        EXPECT_EQ(entry.m_nItemMode, 3);
        EXPECT_EQ(entry.styleSheet(), QStringLiteral("QFrame#faceListItem{border:2px solid %1;}").arg(c.colour));
        EXPECT_EQ(text(entry, "1PlateAttr"), c.groupText) << c.group;
        EXPECT_EQ(text(entry, "2PlateAttr"), QStringLiteral("Bo"));
        EXPECT_EQ(text(entry, "3PlateAttr"), T(648)); // no car type
        EXPECT_EQ(text(entry, "5PlateAttr"), T(1096));
        EXPECT_EQ(text(entry, "m_pLabFaceName"), T(2222));
    }
    QJsonObject odd = livePlate(1);
    odd.insert("Type", 3);
    odd.insert("PlateColor", 9);
    alarms.clear();
    PreViewFaceListItem entry(odd);
    EXPECT_EQ(text(entry, "m_pLabFaceName"), QString());
    EXPECT_TRUE(alarms.isEmpty());
    EXPECT_EQ(text(entry, "5PlateAttr"), T(648));
    present = false;
    PreViewFaceListItem orphan(livePlate(1));
    EXPECT_EQ(text(orphan, "1PlateAttr"), QString());
}

TEST_F(LiveFaces, plate_values_elide_beside_a_caption_column_as_wide_as_its_widest_caption)
{
    const QString owner = QStringLiteral("Bartholomew Maximilian Oppenheimer-Vanderbilt of the North Harbour");
    QJsonObject r = livePlate(1);
    r.insert("Owner", owner);
    PreViewFaceListItem entry(r);
    entry.setFixedWidth(262);
    entry.show();
    QApplication::processEvents();
    auto *captions = entry.findChild<QWidget *>(QStringLiteral("LPRLeftLabelWidget"));
    ASSERT_NE(captions, nullptr);
    const QList<QLabel *> captionLabels = captions->findChildren<QLabel *>();
    ASSERT_EQ(captionLabels.size(), 5);
    QFont verdana = captionLabels.first()->font();
    verdana.setPixelSize(12);
    verdana.setFamily(QStringLiteral("Verdana"));
    int widest = 0;
    for (QLabel *c : captionLabels) {
        // Each caption reads whole in its own font: this suite's font is
        // larger than the 12 px one the column is measured in, which alone
        // would cut every caption whatever its text.
        EXPECT_GE(captions->width(), c->sizeHint().width()) << c->text().toStdString();
        widest = qMax(widest, qMax(QFontMetrics(verdana).horizontalAdvance(c->text()), c->sizeHint().width()));
    }
    EXPECT_EQ(captions->width(), widest);

    QLabel *value = entry.label(QStringLiteral("2PlateAttr"));
    EXPECT_TRUE(value->text().endsWith(QChar(0x2026))) << value->text().toStdString();
    EXPECT_EQ(value->toolTip(), owner);
    // What is left of the name ends inside the entry, right of the captions.
    const int textRight = value->mapTo(&entry, QPoint(value->fontMetrics().horizontalAdvance(value->text()), 0)).x();
    EXPECT_LE(textRight, entry.width());
    EXPECT_GE(value->mapTo(&entry, QPoint(0, 0)).x(), captions->mapTo(&entry, QPoint(captions->width(), 0)).x());
    EXPECT_FALSE(entry.label(QStringLiteral("1PlateAttr"))->text().endsWith(QChar(0x2026)));
    aitest::savePicture(&entry, QStringLiteral("live_plate_long_owner"));

    entry.setFixedWidth(1200);
    QApplication::processEvents();
    EXPECT_EQ(value->text(), owner);
    EXPECT_TRUE(value->toolTip().isEmpty());
    EXPECT_EQ(captions->width(), widest) << "the caption column does not follow the entry's width";
}

TEST_F(LiveFaces, block_list_records_need_the_edition_and_the_devices_wish)
{
    channel = std::make_unique<kvChannelData>();
    channel->m_name = QStringLiteral("Front door");
    QJsonObject r = liveFace(5, 3);
    r.insert("PopOut", true);
    r.insert("BlockListTimeOut", 30);
    PreViewFaceListItem noEdition(r);
    EXPECT_TRUE(blockRecords.isEmpty());
    edition = true;
    PreViewFaceListItem sent(r);
    ASSERT_EQ(blockRecords.size(), 1);
    EXPECT_EQ(blockChannels.first(), channel.get());
    EXPECT_EQ(blockRecords.first().value("Chname").toString(), QStringLiteral("Front door"));
    EXPECT_TRUE(blockRecords.first().value("isFaceBlack").toBool());
    EXPECT_EQ(blockRecords.first().value("BlockListTimeOut").toInt(), 30);
    r.insert("PopOut", false);
    PreViewFaceListItem noPop(r);
    QJsonObject plate = livePlate(2);
    plate.insert("PopOut", true);
    plate.insert("BlockListTimeOut", 5);
    PreViewFaceListItem platePop(plate);
    ASSERT_EQ(blockRecords.size(), 2);
    EXPECT_EQ(blockRecords.last().value("SnapId").toString(), QStringLiteral("AB123"));
    EXPECT_EQ(blockRecords.last().value("Devname").toString(), QStringLiteral("gate"));
    EXPECT_FALSE(blockRecords.last().value("isFaceBlack").toBool());
}

TEST_F(LiveFaces, the_block_list_edition_is_the_one_the_settings_select)
{
    channel = std::make_unique<kvChannelData>();
    QJsonObject r = liveFace(5, 3);
    r.insert("PopOut", true);
    r.insert("BlockListTimeOut", 30);
    // The client's own edition check in place of the test's.
    const kvlivefaces::Env test = kvlivefaces::env();
    kvlivefaces::resetEnv();
    const std::function<bool()> client = kvlivefaces::env().blockListEdition;
    kvlivefaces::env() = test;
    kvlivefaces::env().blockListEdition = client;
    const struct {
        const char *edition;
        int records;
    } rows[] = {{"lumivest", 0}, {"TOLVA", 0}, {"BLOCKLIST", 1}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.edition);
        KvAppSettings::instance()->InitCampany(QString::fromLatin1(row.edition), QStringLiteral("1.0.0"), false, false);
        blockRecords.clear();
        PreViewFaceListItem entry(r);
        EXPECT_EQ(blockRecords.size(), row.records);
    }
    KvAppSettings::instance()->InitCampany(QStringLiteral("lumivest"), QStringLiteral("1.0.0"), false, false);
}

TEST_F(LiveFaces, long_labels_are_elided_with_the_full_text_as_tip)
{
    channel = std::make_unique<kvChannelData>();
    channel->m_name = QStringLiteral("A very long channel name at the far gate of the yard");
    PreViewFaceListItem entry(liveFace(5, 2));
    entry.setFixedWidth(246);
    entry.show();
    QLabel *ch = entry.label(QStringLiteral("m_pLabCh"));
    EXPECT_TRUE(ch->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(ch->toolTip(), channel->m_name);
    entry.setFixedWidth(1200);
    QApplication::processEvents();
    EXPECT_EQ(ch->text(), channel->m_name);
    EXPECT_TRUE(ch->toolTip().isEmpty());
}

TEST_F(LiveFaces, intake_drops_what_the_list_cannot_show)
{
    PreViewFaceList list;
    QJsonObject bare = liveFace(1, 1);
    bare.remove("Id");
    bare.remove("GrpId");
    list.receiveFaceAlarm(bare);
    QJsonObject noPicture = liveObject(1);
    noPicture.remove("ObjectImage");
    list.receiveFaceAlarm(noPicture);
    QJsonObject other = liveFace(1, 1);
    other.insert("devId", "78");
    list.receiveFaceAlarm(other);
    QJsonObject noDevice = liveFace(1, 1);
    noDevice.remove("devId");
    list.receiveFaceAlarm(noDevice);
    EXPECT_EQ(list.count(), 0);
    QJsonObject objectWithoutIds = liveObject(1);
    list.receiveFaceAlarm(objectWithoutIds);
    EXPECT_EQ(list.count(), 1);
    Model_ServiceLocator::kv_nLoginType = 1;
    list.receiveFaceAlarm(liveFace(1, 1));
    EXPECT_EQ(list.count(), 1);
}

TEST_F(LiveFaces, a_pushed_alarm_becomes_the_top_entry)
{
    PreViewFaceList list;
    QJsonObject pushed = liveFace(9, 2);
    pushed.remove("devId");
    feed->ParseNewFaceAlarmDatav1(1, QJsonArray{pushed}, device.get());
    feed->onFacePicShow();
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.entryAt(0)->m_pDevice, device.get());
    EXPECT_EQ(list.entryAt(0)->m_nItemMode, 1);
}

TEST_F(LiveFaces, the_201st_entry_removes_the_oldest_but_never_the_current_one)
{
    PreViewFaceList list;
    list.resize(300, 600);
    list.show();
    for (int i = 0; i < 200; ++i) {
        QJsonObject r = liveObject(1);
        r.insert("DeviceName", QString::number(i));
        list.receiveFaceAlarm(r);
    }
    ASSERT_EQ(list.count(), 200);
    list.scrollToBottom();
    QApplication::processEvents();
    rightPress(list, 199);
    ASSERT_EQ(list.currentEntry(), list.entryAt(199));
    PreViewFaceListItem *current = list.currentEntry();
    list.receiveFaceAlarm(liveObject(2));
    EXPECT_EQ(list.count(), 200);
    EXPECT_EQ(list.entryAt(199), current);
    EXPECT_EQ(list.entryAt(198)->getObj().value("DeviceName").toString(), QStringLiteral("2"));
    list.receiveFaceAlarm(liveObject(2));
    EXPECT_EQ(list.entryAt(199), current);
    EXPECT_EQ(list.entryAt(198)->getObj().value("DeviceName").toString(), QStringLiteral("3"));
}

TEST_F(LiveFaces, scroll_position_follows_the_rule)
{
    PreViewFaceList list;
    list.resize(300, 400);
    list.show();
    for (int i = 0; i < 30; ++i)
        list.receiveFaceAlarm(liveObject(1));
    QScrollBar *bar = list.verticalScrollBar();
    bar->setValue(0);
    list.receiveFaceAlarm(liveObject(1));
    EXPECT_EQ(bar->value(), 0);
    bar->setValue(5);
    list.receiveFaceAlarm(liveObject(1));
    EXPECT_EQ(bar->value(), 6);
    bar->setValue(bar->maximum());
    const int max = bar->value();
    list.dealWithCurScrollVal(max);
    EXPECT_EQ(bar->value(), max);
    EXPECT_EQ(list.entryAt(0)->width(), list.width() - bar->width() - 16);
}

TEST_F(LiveFaces, menus_offer_what_the_entry_allows)
{
    struct MenuCase {
        const char *name;
        QJsonObject record;
        int protocol;
        QStringList items;
    };
    QJsonObject emptyPlate = livePlate(1, QString());
    const MenuCase cases[] = {
        {"unmatched face", liveFace(-1, -1), 2, {"add", "details", "playback"}},
        {"matched face", liveFace(5, 1), 2, {"modify", "details", "playback"}},
        {"matched face id 0", liveFace(0, 1), 2, {"details", "playback"}},
        {"object", liveObject(1), 2, {"details", "playback"}},
        {"plate in group 1", livePlate(1), 0, {"modify", "details", "playback"}},
        {"plate in group 3", livePlate(3), 1, {"add", "details", "playback"}},
        {"plate in group -1", livePlate(-1), 0, {"add", "details", "playback"}},
        {"plate without id", emptyPlate, 0, {"details", "playback"}},
        {"plate on media protocol", livePlate(1), 2, {"details", "playback"}},
    };
    for (const MenuCase &c : cases) {
        device->m_realProtocol = c.protocol;
        PreViewFaceList list;
        list.resize(300, 600);
        list.show();
        list.receiveFaceAlarm(c.record);
        ASSERT_EQ(list.count(), 1) << c.name;
        EXPECT_TRUE(menuFor(list).isEmpty()) << c.name;
        rightPress(list, 0);
        EXPECT_EQ(menuFor(list), c.items) << c.name;
    }
}

TEST_F(LiveFaces, the_feed_is_held_while_the_operator_works)
{
    PreViewFaceList list;
    list.resize(300, 600);
    list.show();
    list.receiveFaceAlarm(liveFace(5, 1));
    list.receiveFaceAlarm(liveFace(-1, -1));
    QSignalSpy held(&list, &PreViewFaceList::mouseMoveinList);
    QSignalSpy resumed(&list, &PreViewFaceList::mouseMoveoutList);
    rightPress(list, 0); // the first right press has no current entry yet
    EXPECT_EQ(held.count(), 0);
    rightPress(list, 1);
    EXPECT_EQ(held.count(), 1);
    // Dismissed menu, and every action, let the feed run again.
    list.prepareMenu()->aboutToHide();
    EXPECT_EQ(resumed.count(), 1);
    detailsResult = 1;
    list.slotModifyInfo();
    EXPECT_EQ(detailModes, QList<int>{0});
    EXPECT_EQ(notices, QStringList{T(922)});
    list.slotShowInfo();
    EXPECT_EQ(detailModes, (QList<int>{0, 2}));
    list.slotAdd(); // the group picker is cancelled: no details window
    EXPECT_EQ(dialogs, QStringList{"AddFaceToGrpWidget"});
    EXPECT_EQ(detailModes, (QList<int>{0, 2}));
    EXPECT_EQ(resumed.count(), 4);
    // Only a stranger group on the device: notice 2238 and no picker.
    device->m_faceGroups = {{4, QJsonObject{{"Name", "x"}}}, {5, QJsonObject{{"Name", "Stranger"}}}};
    list.slotAdd();
    EXPECT_EQ(notices.last(), T(2238));
    EXPECT_EQ(dialogs.size(), 1);
    device->m_faceGroups.insert(6, QJsonObject{{"Name", "stranger"}});
    list.slotAdd();
    EXPECT_EQ(dialogs.size(), 2);
    EXPECT_EQ(resumed.count(), 6);
}

TEST_F(LiveFaces, removing_a_device_takes_its_entries_and_the_current_one)
{
    DeviceIteminfo other(nullptr);
    other.m_id = 78;
    auto find = kvlivefaces::env().findDevice;
    kvlivefaces::env().findDevice = [&](quint64 id) { return id == 78 ? &other : find(id); };
    PreViewFaceList list;
    list.resize(300, 600);
    list.show();
    QJsonObject theirs = liveObject(1);
    theirs.insert("devId", "78");
    list.receiveFaceAlarm(liveObject(1));
    list.receiveFaceAlarm(theirs);
    list.receiveFaceAlarm(liveObject(1));
    rightPress(list, 0);
    ASSERT_TRUE(list.currentEntry());
    QSignalSpy held(&list, &PreViewFaceList::mouseMoveinList);
    QSignalSpy resumed(&list, &PreViewFaceList::mouseMoveoutList);
    list.removeFaceListByDev(device.get());
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.entryAt(0)->m_pDevice, &other);
    EXPECT_EQ(list.currentEntry(), nullptr);
    EXPECT_EQ(held.count(), 1);
    EXPECT_EQ(resumed.count(), 1);
    EXPECT_EQ(list.prepareMenu(), nullptr);
}

TEST(LiveFacesPlayback, short_snapshots_play_at_least_ten_seconds)
{
    const uint t = 1700000000;
    const auto same = PreViewFaceList::playbackWindow(t, t);
    EXPECT_EQ(same.first.toSecsSinceEpoch(), t - 5);
    EXPECT_EQ(same.second.toSecsSinceEpoch(), t + 5);
    const auto three = PreViewFaceList::playbackWindow(t, t + 3);
    EXPECT_EQ(three.first.toSecsSinceEpoch(), t - 4);
    EXPECT_EQ(three.second.toSecsSinceEpoch(), t + 7);
    const auto ten = PreViewFaceList::playbackWindow(t, t + 10);
    EXPECT_EQ(ten.first.toSecsSinceEpoch(), t);
    EXPECT_EQ(ten.second.toSecsSinceEpoch(), t + 10);
    EXPECT_EQ(same.first.timeSpec(), Qt::UTC);
}

// The player shows one day of the device's clock: windows that would cross
// midnight stay in the day the snapshot began, still ten seconds long. A
// window over midnight found no recording, so the snapshot played nothing.
TEST(LiveFacesPlayback, windows_stay_in_the_snapshots_day)
{
    const qint64 midnight = 1705276800; // 2024-01-15 00:00:00 on the device's clock
    struct WindowCase {
        const char *name;
        qint64 start, end; // seconds from midnight
        qint64 from, to;
    };
    const WindowCase cases[] = {
        {"at midnight", 0, 0, 0, 10},
        {"just after midnight", 2, 3, 0, 10},
        {"just before midnight", -1, -1, -11, -1},
        {"across midnight", -10, 20, -11, -1},
        {"in the morning", 3600, 3603, 3596, 3607},
    };
    for (const WindowCase &c : cases) {
        const auto w = PreViewFaceList::playbackWindow(uint(midnight + c.start), uint(midnight + c.end));
        EXPECT_EQ(w.first.toSecsSinceEpoch() - midnight, c.from) << c.name;
        EXPECT_EQ(w.second.toSecsSinceEpoch() - midnight, c.to) << c.name;
    }
}

TEST_F(LiveFaces, each_list_shows_its_own_playback_dialog)
{
    PreViewFaceList a;
    PreViewFaceList b;
    QPointer<Dialog_Base> shownByA;
    QPointer<Dialog_Base> openInB;
    int runs = 0;
    kvwidgets::setDialogRunner([&](Dialog_Base *frame) {
        ++runs;
        EXPECT_EQ(a.playbackDialog(), frame);
        shownByA = a.playbackDialog();
        openInB = b.playbackDialog();
        EXPECT_EQ(frame->objectName(), QStringLiteral("WidgetNeedSetFlagByControlBar"));
        return int(ResultCancelled);
    });
    // Nothing recorded: the window goes and nothing is shown.
    QPointer<Widget_Playback_Fisheye> empty = new Widget_Playback_Fisheye(&a, 4);
    QObject::connect(empty.data(), &Widget_Playback_Fisheye::getRecSuccess, &a, &PreViewFaceList::openFisheyeVideo);
    emit empty->getRecSuccess(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(empty.isNull());
    EXPECT_FALSE(shownByA);
    // Recordings found: the dialog is the list's own while it runs, and goes after.
    QPointer<Widget_Playback_Fisheye> found = new Widget_Playback_Fisheye(&a, 4);
    QObject::connect(found.data(), &Widget_Playback_Fisheye::getRecSuccess, &a, &PreViewFaceList::openFisheyeVideo);
    emit found->getRecSuccess(true);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(shownByA.isNull()); // destroyed when it returned
    EXPECT_FALSE(openInB);
    EXPECT_EQ(a.playbackDialog(), nullptr);
    EXPECT_TRUE(found.isNull());
}

TEST_F(LiveFaces, picture_of_the_column)
{
    channel = std::make_unique<kvChannelData>();
    channel->m_name = QStringLiteral("Front door");
    PreViewFaceList list;
    list.resize(290, 900);
    list.show();
    QJsonObject face = liveFace(5, 2, 93.2);
    face.insert("Gender", 1);
    face.insert("fAttrAge", 31);
    face.insert("MouthMask", 0);
    face.insert("GlassesType", 1);
    list.receiveFaceAlarm(livePlate(2));
    list.receiveFaceAlarm(liveObject(1));
    list.receiveFaceAlarm(face);
    QApplication::processEvents();
    aitest::savePicture(&list, QStringLiteral("live_face_list"));
    EXPECT_EQ(list.count(), 3);
}

} // namespace

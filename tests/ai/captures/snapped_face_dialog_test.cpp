// The picker of a device's snapped faces over the device's session road and
// its request queue: search requests, ids in slices, pages of 28 with
// repeats and failures, comparison faces, range steps, selection, and the
// engine flags given back when it closes.
#include "AiTestAids.h"
#include "CXmlLanguage.h"
#include "CaptureTestAids.h"
#include "DeviceIteminfo.h"
#include "FaceOperateObj.h"
#include "KvDateTimeEdit.h"
#include "KvFaceImageWidget.h"
#include "KvRepeatSelSnapedFacePicDialog.h"
#include "SelChannelWidget.h"
#include "KvSearchPicWidget.h"
#include "Model_MsgHelper.h"
#include "httpObj.h"
#include "kvBaseLineEdit.h"
#include "kvChannelData.h"
#include "kvTreeModel.h"
#include "KvXPComboBox.h"
#include "kvPicSelwidget.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <time.h>

namespace {

QJsonObject snap(int i)
{
    return {{"UUId", QStringLiteral("u%1").arg(i)}, {"FaceImage", capturetest::base64Png(12, 14)}, {"Chn", 1}};
}

class SnappedFaces : public capturetest::SessionTest {
protected:
    static void SetUpTestSuite()
    {
        aitest::loadNumberedTexts();
        aitest::applyThemeStyle();
    }
    void SetUp() override
    {
        // The channels come from the device tree (the member registers
        // itself), as in an account login, where the device object itself
        // lists none.
        KvDeviceRecord r = device.stored();
        r.m_id = kDeviceId;
        device.setStored(r);
        channel.setID(501);
        channel.setDeviceID(kDeviceId);
        channel.setNO(1);
        channel.setTreeItemName(QStringLiteral("Lobby"));
        tree.UpdateDevChannelMap(&channel, true);
        otherDevice.setID(502);
        otherDevice.setDeviceID(kDeviceId + 1);
        otherDevice.setNO(0);
        otherDevice.setTreeItemName(QStringLiteral("Elsewhere"));
        tree.UpdateDevChannelMap(&otherDevice, true);
        KvRepeatSelSnapedFacePicDialog::waitHooks().start = [this](QWidget *, int seconds) { waits << seconds; };
        KvRepeatSelSnapedFacePicDialog::waitHooks().stop = [this] { ++stops; };
    }
    void TearDown() override
    {
        KvRepeatSelSnapedFacePicDialog::resetWaitHooks();
        tree.UpdateDevChannelMap(&channel, false);
        tree.UpdateDevChannelMap(&otherDevice, false);
        FaceOperateObj::s_EngineType = 0;
        FaceOperateObj::s_SearchType = 0;
    }
    void reply(const QJsonObject &data) { emit ops->RepeatVisitor_rsp(QJsonObject{{"data", data}}); }
    QJsonObject lastData() const { return sent.isEmpty() ? QJsonObject() : sent.last().value("data").toObject(); }
    // Search, ids and the first page of n results, answered.
    void searchWith(KvRepeatSelSnapedFacePicDialog &dlg, int n)
    {
        dlg.searchButton()->click();
        reply({{"MsgId", dlg.msgId("SearchSnapedFaces")}, {"Count", n}});
        QJsonArray ids;
        for (int i = 0; i < n; ++i)
            ids.append(QJsonObject{{"UUId", QStringLiteral("u%1").arg(i)}});
        reply({{"MsgId", dlg.msgId("GetSnapedFaces")}, {"Count", n}, {"SnapedFaceInfo", ids}});
    }
    void answerPage(KvRepeatSelSnapedFacePicDialog &dlg)
    {
        QJsonArray faces;
        for (const QJsonValue &id : lastData().value("UUIds").toArray())
            faces.append(snap(id.toString().mid(1).toInt()));
        reply({{"MsgId", dlg.msgId("SearchSnapedFacesById")}, {"SnapedFaceInfo", faces}});
    }

    static constexpr qlonglong kDeviceId = 77;
    kvTreeModel tree;
    kvChannelData channel;
    kvChannelData otherDevice;
};

TEST_F(SnappedFaces, search_without_heads_sends_count_zero_and_no_face_list)
{
    KvRepeatSelSnapedFacePicDialog dlg(&device);
    dlg.searchButton()->click();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().value("msgType").toString(), QStringLiteral("AI_searchSnapedFaces"));
    const QJsonObject data = lastData();
    EXPECT_EQ(data.value("count").toInt(), 0);
    EXPECT_FALSE(data.contains("FaceInfo"));
    EXPECT_EQ(data.value("Chn").toArray(), (QJsonArray{1}));
    EXPECT_EQ(data.value("Similarity").toInt(), 70);
    EXPECT_EQ(data.value("MsgId").toString(), dlg.msgId("SearchSnapedFaces"));
    EXPECT_TRUE(data.value("StartTime").toString().endsWith("00:00:00"));
    EXPECT_TRUE(data.value("EndTime").toString().endsWith("23:59:59"));
    EXPECT_EQ(waits, (QList<int>{35}));
    // The channel pop-up lists the device's channels by name, all checked.
    ASSERT_EQ(dlg.channelList()->count(), 1);
    EXPECT_EQ(dlg.channelList()->item(0)->text(), QStringLiteral("Lobby"));
    EXPECT_EQ(dlg.channelPopup()->selectAllBox()->checkState(), Qt::Checked);
    // No channel checked: nothing is sent.
    dlg.channelList()->item(0)->setCheckState(Qt::Unchecked);
    dlg.searchButton()->click();
    EXPECT_EQ(sent.size(), 1);
    EXPECT_EQ(capturetest::lastMessage(), aitest::T(605));
}

TEST_F(SnappedFaces, twenty_nine_results_make_two_pages)
{
    KvRepeatSelSnapedFacePicDialog dlg(&device);
    dlg.searchButton()->click();
    reply({{"MsgId", dlg.msgId("SearchSnapedFaces")}, {"Count", 29}});
    EXPECT_EQ(lastData().value("MsgId").toString(), dlg.msgId("GetSnapedFaces"));
    EXPECT_EQ(lastData().value("Count").toInt(), 29);
    EXPECT_EQ(lastData().value("StartIndex").toInt(), 0);
    searchWith(dlg, 29);
    EXPECT_EQ(dlg.pageLabel()->text(), QStringLiteral("/2"));
    EXPECT_EQ(lastData().value("UUIds").toArray().size(), 28);
    answerPage(dlg);
    EXPECT_EQ(dlg.results()->faceTiles().size(), 28);
    const int before = sent.size();
    dlg.prevButton()->click(); // page 1: nothing
    EXPECT_EQ(sent.size(), before);
    dlg.nextButton()->click();
    EXPECT_EQ(lastData().value("UUIds").toArray(), (QJsonArray{"u28"}));
    answerPage(dlg);
    EXPECT_EQ(dlg.results()->faceTiles().size(), 1);
    dlg.nextButton()->click(); // last page: nothing
    EXPECT_EQ(sent.size(), before + 1);
    // Return on a page beyond the count is refused.
    dlg.pageField()->setText(QStringLiteral("3"));
    QTest::keyClick(&dlg, Qt::Key_Return);
    EXPECT_EQ(capturetest::lastMessage(), aitest::T(192));
    EXPECT_EQ(sent.size(), before + 1);
}

TEST_F(SnappedFaces, no_result_shows_nothing_found)
{
    KvRepeatSelSnapedFacePicDialog dlg(&device);
    dlg.searchButton()->click();
    reply({{"MsgId", dlg.msgId("SearchSnapedFaces")}, {"Count", 0}});
    EXPECT_EQ(capturetest::lastMessage(), aitest::T(3341));
    EXPECT_EQ(sent.size(), 1);
}

TEST_F(SnappedFaces, ids_are_asked_for_in_slices)
{
    KvRepeatSelSnapedFacePicDialog dlg(&device);
    dlg.searchButton()->click();
    reply({{"MsgId", dlg.msgId("SearchSnapedFaces")}, {"Count", 25000}});
    EXPECT_EQ(lastData().value("Count").toInt(), 10000);
    QJsonArray ids;
    for (int i = 0; i < 10000; ++i)
        ids.append(QJsonObject{{"UUId", QStringLiteral("u%1").arg(i)}});
    reply({{"MsgId", dlg.msgId("GetSnapedFaces")}, {"SnapedFaceInfo", ids}});
    EXPECT_EQ(lastData().value("StartIndex").toInt(), 10000);
    EXPECT_EQ(lastData().value("Count").toInt(), 10000);
}

TEST_F(SnappedFaces, a_repeated_face_is_skipped_and_the_rest_of_the_reply_kept)
{
    KvRepeatSelSnapedFacePicDialog dlg(&device);
    searchWith(dlg, 3);
    reply({{"MsgId", dlg.msgId("SearchSnapedFacesById")},
           {"SnapedFaceInfo", QJsonArray{snap(0), snap(0), snap(1), snap(2)}}});
    EXPECT_EQ(dlg.results()->faceTiles().size(), 3);
}

TEST_F(SnappedFaces, queued_page_shows_what_arrived_when_a_request_fails)
{
    device.m_realProtocol = 0;
    device.m_httpObj = new httpObj(&device, &device); // the queue is absent: requests stay unanswered
    KvRepeatSelSnapedFacePicDialog dlg(&device);
    dlg.searchButton()->click();
    reply({{"MsgId", dlg.msgId("SearchSnapedFaces")}, {"Count", 3}});
    reply({{"MsgId", dlg.msgId("GetSnapedFaces")},
           {"SnapedFaceInfo", QJsonArray{QJsonObject{{"UUId", "u0"}}, QJsonObject{{"UUId", "u1"}},
                                         QJsonObject{{"UUId", "u2"}}}}});
    EXPECT_EQ(dlg.pageLabel()->text(), QStringLiteral("/1"));
    reply({{"MsgId", dlg.msgId("SearchSnapedFacesById")}, {"SnapedFaceInfo", QJsonArray{snap(0)}}});
    reply({{"MsgId", dlg.msgId("SearchSnapedFacesById")}, {"SnapedFaceInfo", QJsonArray{snap(2)}}});
    EXPECT_TRUE(dlg.results()->faceTiles().isEmpty()); // one still awaited
    emit ops->Req_Failed(101);
    EXPECT_EQ(dlg.results()->faceTiles().size(), 2);
    delete device.m_httpObj;
    device.m_httpObj = nullptr;
}

TEST_F(SnappedFaces, replies_of_another_dialog_are_ignored)
{
    KvRepeatSelSnapedFacePicDialog a(&device);
    KvRepeatSelSnapedFacePicDialog b(&device);
    EXPECT_NE(a.msgId("SearchSnapedFaces"), b.msgId("SearchSnapedFaces"));
    a.searchButton()->click();
    b.searchButton()->click();
    const int before = sent.size();
    reply({{"MsgId", a.msgId("SearchSnapedFaces")}, {"Count", 5}});
    EXPECT_EQ(sent.size(), before + 1); // only a asks for its ids
}

TEST_F(SnappedFaces, engine_and_search_kind_are_given_back_on_close)
{
    FaceOperateObj::s_EngineType = 1;
    FaceOperateObj::s_SearchType = 5;
    {
        KvRepeatSelSnapedFacePicDialog dlg(&device);
        dlg.searchButton()->click();
        EXPECT_EQ(FaceOperateObj::s_EngineType, 0);
        EXPECT_EQ(FaceOperateObj::s_SearchType, 1);
    }
    EXPECT_EQ(FaceOperateObj::s_EngineType, 1);
    EXPECT_EQ(FaceOperateObj::s_SearchType, 5);
}

TEST_F(SnappedFaces, range_steps)
{
    KvRepeatSelSnapedFacePicDialog dlg(&device);
    dlg.startEdit()->setDateTime(QDateTime(QDate(2024, 3, 10), QTime(0, 0, 0)));
    dlg.endEdit()->setDateTime(QDateTime(QDate(2024, 3, 10), QTime(23, 59, 59)));
    dlg.dayStepBox()->setCurrentIndex(6); // a week
    ASSERT_EQ(dlg.dayStepBox()->currentData().toInt(), 7);
    dlg.OnPrevDayBtnClick();
    EXPECT_EQ(dlg.startEdit()->getDateTime(), QDateTime(QDate(2024, 3, 3), QTime(0, 0, 0)));
    EXPECT_EQ(dlg.endEdit()->getDateTime(), QDateTime(QDate(2024, 3, 9), QTime(23, 59, 59)));
    EXPECT_EQ(lastData().value("StartTime").toString(), QStringLiteral("2024-03-03 00:00:00"));
    dlg.dayStepBox()->setCurrentIndex(0);
    dlg.OnNextDayBtnClick();
    EXPECT_EQ(dlg.startEdit()->getDateTime(), QDateTime(QDate(2024, 3, 10), QTime(0, 0, 0)));
    EXPECT_EQ(dlg.endEdit()->getDateTime(), QDateTime(QDate(2024, 3, 10), QTime(23, 59, 59)));
}

// A step moves by calendar days: over a daylight-saving change (a day of 23
// or 25 hours) the range still runs from 00:00:00 to 23:59:59.
TEST_F(SnappedFaces, range_steps_over_a_daylight_saving_change_keep_whole_days)
{
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    const auto shown = [](KvDateTimeEdit *edit) { return edit->getDateTime().toString("yyyy-MM-dd hh:mm:ss"); };
    KvRepeatSelSnapedFacePicDialog dlg(&device);
    dlg.dayStepBox()->setCurrentIndex(0); // a day
    // Summer time begins on 2024-03-31, which has 23 hours.
    dlg.startEdit()->setDateTime(QDateTime(QDate(2024, 4, 1), QTime(0, 0, 0)));
    dlg.endEdit()->setDateTime(QDateTime(QDate(2024, 4, 1), QTime(23, 59, 59)));
    dlg.OnPrevDayBtnClick();
    const QStringList prev{shown(dlg.startEdit()), shown(dlg.endEdit()), lastData().value("EndTime").toString()};
    // Summer time ends on 2024-10-27, which has 25 hours.
    dlg.startEdit()->setDateTime(QDateTime(QDate(2024, 10, 26), QTime(0, 0, 0)));
    dlg.endEdit()->setDateTime(QDateTime(QDate(2024, 10, 26), QTime(23, 59, 59)));
    dlg.OnNextDayBtnClick();
    const QStringList next{shown(dlg.startEdit()), shown(dlg.endEdit()), lastData().value("StartTime").toString()};
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
    EXPECT_EQ(prev, (QStringList{"2024-03-31 00:00:00", "2024-03-31 23:59:59", "2024-03-31 23:59:59"}));
    EXPECT_EQ(next, (QStringList{"2024-10-27 00:00:00", "2024-10-27 23:59:59", "2024-10-27 00:00:00"}));
}

TEST_F(SnappedFaces, similarity_field_takes_one_hundred_or_two_digits)
{
    KvRepeatSelSnapedFacePicDialog dlg(&device);
    kvBaseLineEdit *field = dlg.similarityField();
    const std::pair<const char *, bool> cases[] = {{"100", true}, {"05", true}, {"101", false}, {"1000", false}};
    for (const auto &c : cases) {
        QString text = QLatin1String(c.first);
        int pos = 0;
        EXPECT_EQ(field->validator()->validate(text, pos) == QValidator::Acceptable, c.second) << c.first;
    }
    field->clear();
    EXPECT_EQ(field->text(), QStringLiteral("0"));
}

TEST_F(SnappedFaces, single_mode_click_checks_one_tile_and_ok_needs_a_choice)
{
    KvRepeatSelSnapedFacePicDialog dlg(&device);
    dlg.m_nSelMode = 1;
    searchWith(dlg, 3);
    answerPage(dlg);
    QSignalSpy done(&dlg, &Widget_DialogBase::doneRequest);
    dlg.okButton()->click();
    EXPECT_EQ(done.count(), 0);
    dlg.OnPicClickReq(QStringLiteral("u1"));
    dlg.OnPicClickReq(QStringLiteral("u2"));
    QList<QJsonObject> chosen;
    dlg.getSelPic(chosen);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.first().value("UUId").toString(), QStringLiteral("u2"));
    dlg.okButton()->click();
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(done.first().first().value<ResultType>(), ResultAccepted);
}

TEST_F(SnappedFaces, multiple_choice_toggles_and_checked_heads_are_deleted)
{
    KvRepeatSelSnapedFacePicDialog dlg(&device);
    dlg.m_nSelMode = 2;
    dlg.setPic(QJsonObject{{"Id", 1}, {"Image1", capturetest::base64Png(10, 10)}});
    dlg.headStrip()->AddHeadPicByMore({QJsonObject{{"Id", 1}, {"Image1", capturetest::base64Png(10, 10)}},
                                       QJsonObject{{"Id", 2}, {"Image1", capturetest::base64Png(10, 10)}},
                                       QJsonObject{{"Id", 3}, {"Image1", capturetest::base64Png(10, 10)}}});
    ASSERT_EQ(dlg.headStrip()->tiles().size(), 3);
    searchWith(dlg, 3);
    answerPage(dlg);

    // A click toggles a result tile; the select-all box follows none, some, all.
    auto chosen = [&dlg] {
        QList<QJsonObject> out;
        dlg.getSelPic(out);
        QStringList ids;
        for (const QJsonObject &f : out)
            ids << f.value("UUId").toString();
        ids.sort();
        return ids;
    };
    dlg.OnPicClickReq(QStringLiteral("u0"));
    dlg.OnPicClickReq(QStringLiteral("u2"));
    EXPECT_EQ(chosen(), (QStringList{"u0", "u2"}));
    EXPECT_EQ(dlg.selectAllBox()->checkState(), Qt::PartiallyChecked);
    dlg.OnPicClickReq(QStringLiteral("u0"));
    EXPECT_EQ(chosen(), QStringList{"u2"});
    dlg.selectAllBox()->click();
    EXPECT_EQ(chosen(), (QStringList{"u0", "u1", "u2"}));

    // Two of three head faces checked and deleted: one left, the box unchecked;
    // the device is told nothing.
    dlg.selectAllHeadBox()->click();
    if (dlg.selectAllHeadBox()->checkState() == Qt::Checked)
        dlg.selectAllHeadBox()->click();
    dlg.OnPicClickReq(1);
    dlg.OnPicClickReq(3);
    EXPECT_EQ(dlg.selectAllHeadBox()->checkState(), Qt::PartiallyChecked);
    const int before = sent.size();
    dlg.deleteButton()->click();
    EXPECT_EQ(sent.size(), before);
    ASSERT_EQ(dlg.headStrip()->tiles().size(), 1);
    EXPECT_EQ(dlg.selectAllHeadBox()->checkState(), Qt::Unchecked);

    // Return on an empty or zero page field is refused; Last with no page
    // count goes to page 1.
    for (const char *text : {"", "0"}) {
        Msg()->setMsg(QString(), false, 0, false, 3000, true);
        dlg.pageField()->setText(QLatin1String(text));
        QTest::keyClick(&dlg, Qt::Key_Return);
        EXPECT_EQ(capturetest::lastMessage(), aitest::T(192)) << text;
    }
    EXPECT_EQ(sent.size(), before);
    dlg.pageLabel()->setText(QStringLiteral("/0"));
    dlg.lastButton()->click();
    EXPECT_EQ(dlg.pageField()->text(), QStringLiteral("1"));
}

TEST_F(SnappedFaces, checked_results_become_comparison_faces_before_the_search)
{
    KvRepeatSelSnapedFacePicDialog dlg(&device);
    dlg.setPic(QJsonObject{{"Id", 77}, {"Image1", capturetest::base64Png(10, 10)}});
    searchWith(dlg, 2);
    answerPage(dlg);
    dlg.OnPicClickReq(QStringLiteral("u0"));
    dlg.searchButton()->click();
    EXPECT_EQ(sent.last().value("msgType").toString(), QStringLiteral("AI_addCompareFaces"));
    const QJsonArray info = lastData().value("FaceInfo").toArray();
    ASSERT_EQ(info.size(), 1);
    EXPECT_EQ(info.first().toObject().value("Image1").toString(), snap(0).value("FaceImage").toString());
    reply({{"MsgId", dlg.msgId("AddCompareFaces")},
           {"FaceInfo", QJsonArray{QJsonObject{{"Id", 501}, {"Image1", capturetest::base64Png(10, 10)}}}}});
    EXPECT_EQ(sent.last().value("msgType").toString(), QStringLiteral("AI_searchSnapedFaces"));
    EXPECT_EQ(lastData().value("count").toInt(), 2);
    EXPECT_EQ(lastData().value("FaceInfo").toArray(), (QJsonArray{QJsonObject{{"Id", 77}}, QJsonObject{{"Id", 501}}}));
    EXPECT_EQ(dlg.headStrip()->tiles().size(), 2);
}

// Each answer of the chain is followed by a request that cannot leave: the
// wait that the chain runs under ends with that answer.
TEST_F(SnappedFaces, a_next_step_that_cannot_leave_ends_the_wait)
{
    QStringList steps;
    KvRepeatSelSnapedFacePicDialog::waitHooks().start = [&](QWidget *, int) { steps << QStringLiteral("start"); };
    KvRepeatSelSnapedFacePicDialog::waitHooks().stop = [&] { steps << QStringLiteral("stop"); };
    bool refuse = false;
    FaceOperateObj::env().send = [&](DeviceIteminfo *, const QByteArray &text) {
        if (refuse)
            return false;
        sent << QJsonDocument::fromJson(text).object();
        return true;
    };
    KvRepeatSelSnapedFacePicDialog dlg(&device);
    QJsonArray ids;
    for (int i = 0; i < 3; ++i)
        ids.append(QJsonObject{{"UUId", QStringLiteral("u%1").arg(i)}});

    // The count: its ids cannot be asked for.
    dlg.searchButton()->click();
    refuse = true;
    reply({{"MsgId", dlg.msgId("SearchSnapedFaces")}, {"Count", 3}});
    ASSERT_TRUE(steps.contains(QStringLiteral("start")));
    EXPECT_EQ(steps.last(), QStringLiteral("stop")) << steps.join(',').toStdString();

    // The ids: the pictures of their page cannot be asked for.
    refuse = false;
    steps.clear();
    dlg.searchButton()->click();
    reply({{"MsgId", dlg.msgId("SearchSnapedFaces")}, {"Count", 3}});
    refuse = true;
    reply({{"MsgId", dlg.msgId("GetSnapedFaces")}, {"Count", 3}, {"SnapedFaceInfo", ids}});
    ASSERT_TRUE(steps.contains(QStringLiteral("start")));
    EXPECT_EQ(steps.last(), QStringLiteral("stop")) << steps.join(',').toStdString();

    // The comparison faces: the search after them cannot leave.
    refuse = false;
    dlg.searchButton()->click();
    reply({{"MsgId", dlg.msgId("SearchSnapedFaces")}, {"Count", 3}});
    reply({{"MsgId", dlg.msgId("GetSnapedFaces")}, {"Count", 3}, {"SnapedFaceInfo", ids}});
    answerPage(dlg);
    dlg.OnPicClickReq(QStringLiteral("u0"));
    steps.clear();
    dlg.searchButton()->click();
    ASSERT_EQ(sent.last().value("msgType").toString(), QStringLiteral("AI_addCompareFaces"));
    refuse = true;
    reply({{"MsgId", dlg.msgId("AddCompareFaces")},
           {"FaceInfo", QJsonArray{QJsonObject{{"Id", 501}, {"Image1", capturetest::base64Png(10, 10)}}}}});
    ASSERT_TRUE(steps.contains(QStringLiteral("start")));
    EXPECT_EQ(steps.last(), QStringLiteral("stop")) << steps.join(',').toStdString();
}

TEST_F(SnappedFaces, picture_of_a_page)
{
    const QString english = kvtest::programDir() + QStringLiteral("/Language/ENU.xml");
    ASSERT_TRUE(QFile::exists(english));
    InitXmlLanguage(english);
    KvRepeatSelSnapedFacePicDialog dlg(&device);
    kvtest::reloadNumberedTexts();
    dlg.setPic(QJsonObject{{"Id", 77}, {"Image1", capturetest::base64Png(60, 70)}});
    searchWith(dlg, 9);
    answerPage(dlg);
    dlg.show();
    kvtest::waitUntil([] { return false; }, 50); // the grid lays its tiles out for its width
    aitest::savePicture(&dlg, QStringLiteral("capture_snapped_face_dialog"));
    // At the dialog's fixed 900 x 790 the top row's texts and dates read
    // whole, side by side, and the row stays inside the dialog.
    EXPECT_EQ(dlg.size(), QSize(900, 790));
    const QWidget *row[] = {dlg.findChild<QLabel *>(QStringLiteral("m_pLabStartTime")), dlg.startEdit(),
                            dlg.findChild<QLabel *>(QStringLiteral("m_pLabEndTime")), dlg.endEdit(),
                            dlg.dayStepBox(), dlg.searchButton()};
    int right = -1;
    for (const QWidget *w : row) {
        ASSERT_NE(w, nullptr);
        EXPECT_GE(w->width(), w->sizeHint().width()) << w->objectName().toStdString();
        EXPECT_GT(w->geometry().left(), right) << w->objectName().toStdString();
        right = w->geometry().right();
    }
    EXPECT_LE(right, dlg.width());
    EXPECT_EQ(dlg.results()->faceTiles().size(), 9);
}

TEST_F(SnappedFaces, the_main_window_keeps_the_dialog_above_it_while_it_lives)
{
    capturetest::expectKeptAboveMainWindow([this]() -> QWidget * { return new KvRepeatSelSnapedFacePicDialog(&device); });
}

} // namespace

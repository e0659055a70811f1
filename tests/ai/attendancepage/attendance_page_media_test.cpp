// The face attendance search over the media port: the device object holds a
// session logged in through the real wrapper and network SDK to the simulated
// device, whose alarm side answers the AI texts of the parameter channel from
// the catalogue; the same paging as over HTTP.
#include "AttendancePeerAids.h"
#include "FaceTreeMediaAids.h"
#include "kvnet_peer_util.h"

KV_WRAPPER_TEST_ENVIRONMENTS();

using namespace pagetest;

namespace {

class MediaSearchTest : public pickertest::FaceTreeMediaTest {
protected:
    void SetUp() override
    {
        FaceTreeMediaTest::SetUp();
        if (HasFatalFailure())
            return;
        recorder->m_faceGroups.insert(pickertest::kStaffGroup, QJsonObject{{"Id", double(pickertest::kStaffGroup)},
                                                                           {"Name", "Staff"}});
        model = freshAttendanceModel();
        page = std::make_unique<KvAttendance>();
    }
    void TearDown() override
    {
        page.reset();
        FaceTreeMediaTest::TearDown();
    }
    std::unique_ptr<pickertest::FaceTree> makeTree() override { return std::make_unique<AttendanceTree>(kve2e::kDevId); }

    KvAttendanceTableModel *model = nullptr;
    std::unique_ptr<KvAttendance> page;
};

TEST_F(MediaSearchTest, pages_over_the_parameter_session_fill_the_table)
{
    const QList<QDate> dates = days(kMonday, 7);
    QJsonArray faces = monthOfCaptures(3, dates);
    pickertest::writeJson(catalogue, {{"faces", faces}});
    tickAttendanceChannel(tree->model);
    page->m_pComparePic->AddPicWidget(staff(3));
    page->m_faceOption->m_pDateStart->setDateTime(QDateTime(dates.first(), QTime(0, 0)));
    page->m_faceOption->m_pDateEnd->setDateTime(QDateTime(dates.last(), QTime(23, 59, 59)));
    page->m_pBtnSearch->click();

    const QList<QJsonObject> search = requestsOf("AI_searchSnapedFaces");
    ASSERT_EQ(search.size(), 1);
    EXPECT_EQ(search[0].value("MsgId").toString(), QStringLiteral("Attendance_SearchSnapedFaces_VMS"));
    EXPECT_EQ(search[0].value("EndTime").toString(), QStringLiteral("2024-03-10 23:59:59"));
    QList<QPair<int, int>> asked;
    for (const QJsonObject &p : requestsOf("AI_getSnapedFaces"))
        asked << qMakePair(p.value("StartIndex").toInt(), p.value("Count").toInt());
    EXPECT_EQ(asked, (QList<QPair<int, int>>{{0, 63}}));
    EXPECT_EQ(page->m_snapFaces.size(), 63);
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->getAttendanceForIndex(0)->dayStatus.value(kMonday), int(KvAttendanceObj::Normal));
    EXPECT_EQ(page->snapPictures().size(), 3 * 7 * 2);
}

} // namespace

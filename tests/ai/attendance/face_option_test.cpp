// The date range and working weekdays of a face attendance search.
#include "AttendanceTestAids.h"
#include "FaceOption.h"
#include "KvDateTimeEdit.h"

#include <QApplication>
#include <QCheckBox>

using namespace attendancetest;

namespace {

// Checks the option panel of a search through its real widgets: dates go into the two date edits
// and checks into the weekday boxes, and getAllDate and getRestDays are read back. A range the
// panel does not accept shows as an empty list of dates. The tests need a running QApplication, as
// they create, show and close the panel.
class FaceOptionTest : public ::testing::Test {
protected:
    void SetUp() override { loadLanguage(); }
};

TEST_F(FaceOptionTest, ranges_of_at_most_31_dates_within_one_year)
{
    struct Case {
        QDate start;
        QDate end;
        int count;
        QDate last;
    };
    // Both ends count: 31 January to 1 March 2023 is 1 + 28 + 1 = 30 dates. The range from 20
    // December to 5 January has only 17 dates and is refused because it crosses the year.
    const QList<Case> cases = {
        {QDate(2023, 1, 1), QDate(2023, 1, 31), 31, QDate(2023, 1, 31)},
        // 32 dates: refused, where the last one was once dropped unseen.
        {QDate(2023, 1, 1), QDate(2023, 2, 1), 0, QDate()},
        {QDate(2023, 1, 1), QDate(2023, 2, 2), 0, QDate()},
        {QDate(2023, 2, 28), QDate(2023, 3, 30), 31, QDate(2023, 3, 30)},
        {QDate(2023, 1, 31), QDate(2023, 3, 1), 30, QDate(2023, 3, 1)},
        {QDate(2023, 12, 20), QDate(2024, 1, 5), 0, QDate()},
        {QDate(2023, 5, 2), QDate(2023, 5, 1), 0, QDate()},
        {QDate(2023, 5, 2), QDate(2023, 5, 2), 1, QDate(2023, 5, 2)},
        // Leap years: 29 February is one of the dates, and counts towards the 31.
        {QDate(2024, 2, 28), QDate(2024, 3, 1), 3, QDate(2024, 3, 1)},
        {QDate(2023, 2, 28), QDate(2023, 3, 1), 2, QDate(2023, 3, 1)},
        {QDate(2024, 2, 1), QDate(2024, 3, 2), 31, QDate(2024, 3, 2)},
        {QDate(2024, 2, 1), QDate(2024, 3, 3), 0, QDate()},
        {QDate(2024, 2, 1), QDate(2024, 3, 4), 0, QDate()},
        {QDate(2024, 12, 1), QDate(2024, 12, 31), 31, QDate(2024, 12, 31)},
    };
    // One panel serves all rows, so both dates must be set before the list is read.
    FaceOption option;
    for (const Case &c : cases) {
        option.m_pDateStart->setDate(c.start);
        option.m_pDateEnd->setDate(c.end);
        const QList<QDate> dates = option.getAllDate();
        EXPECT_EQ(dates.size(), c.count) << c.start.toString().toStdString() << " " << c.end.toString().toStdString();
        // first() and last() must not be called on an empty list.
        if (c.count > 0) {
            EXPECT_EQ(dates.first(), c.start);
            EXPECT_EQ(dates.last(), c.last);
        }
    }
}

TEST_F(FaceOptionTest, defaults_weekdays_and_closing)
{
    FaceOption option;
    EXPECT_EQ(option.getAllDate(), QList<QDate>{QDate::currentDate()});
    // The boxes mark working days, so the rest days are the unchecked ones, 1 for Monday to 7 for
    // Sunday.
    EXPECT_EQ(option.getRestDays(), (QList<int>{6, 7}));
    // The end time takes in the whole last day.
    EXPECT_EQ(option.m_pDateEnd->getDateTime().time(), QTime(23, 59, 59));
    EXPECT_EQ(option.objectName(), QStringLiteral("FaceOption"));
    EXPECT_TRUE(option.windowFlags() & Qt::Popup);
    option.show();
    // Lets the pending show and paint events run before the picture is taken.
    QApplication::processEvents();
    savePicture(&option, "attendance_face_option");
    for (QCheckBox *b : option.findChildren<QCheckBox *>())
        b->setChecked(true);
    EXPECT_TRUE(option.getRestDays().isEmpty());
    for (QCheckBox *b : option.findChildren<QCheckBox *>())
        b->setChecked(false);
    EXPECT_EQ(option.getRestDays(), (QList<int>{1, 2, 3, 4, 5, 6, 7}));
    option.m_pDateStart->setDate(QDate(2023, 1, 1));
    option.m_pDateEnd->setDate(QDate(2023, 1, 3));
    // Closing only hides the panel: when it is shown again it must still hold the three dates and
    // the seven unchecked days.
    option.close();
    EXPECT_FALSE(option.isVisible());
    option.show();
    EXPECT_EQ(option.getAllDate().size(), 3);
    EXPECT_EQ(option.getRestDays().size(), 7);
}

} // namespace

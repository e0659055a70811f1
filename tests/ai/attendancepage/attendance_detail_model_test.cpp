// The captures of one person and day as table rows: which captures become
// rows and in what order, the check boxes and the header state, the play
// button, and rows that stay alive until the views have been told.
#include "AttendancePageAids.h"
#include "KvAttendanceDetailTableModel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTableView>

using namespace pagetest;

namespace {

// The default rest days of analyse() are weekdays 6 and 7, so kMonday plus 5 days, 9 March, is the
// first rest day of the week.
const QDate kSaturday = kMonday.addDays(5);

// Captures go only into the shared attendance model through analyse(). The detail model is then
// pointed at one person and day with setInfo() and builds its rows from there, so analyse() has to
// run first. Both models live in the registry and outlast a test, which is why SetUp empties them.
class DetailModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        loadTexts();
        attendance = freshAttendanceModel();
        model = Model_ServiceLocator::getAttendanceDetailModel();
    }
    // Reads the row objects rather than data(), so the result does not depend on the client's date
    // pattern.
    QStringList startTexts() const
    {
        QStringList out;
        for (const KvAttendanceDetailObj *r : model->rows)
            out << r->startDateTime.time().toString(QStringLiteral("hh:mm:ss"));
        return out;
    }
    KvAttendanceTableModel *attendance = nullptr;
    KvAttendanceDetailTableModel *model = nullptr;
};

// The noon capture is handed in before the 08:00 one and must stay first, so rows are not sorted
// by time. Tuesday's capture must not appear among Monday's rows.
TEST_F(DetailModelTest, rows_are_the_days_captures_in_the_order_they_came)
{
    analyse(attendance, {person(7, "Ava")}, days(kMonday, 7),
            {capture(7, kMonday, QTime(12, 0), QTime(12, 5), "b"), capture(7, kMonday, QTime(8, 0), QTime(8, 1), "a"),
             capture(7, kMonday.addDays(1), QTime(9, 0), QTime(9, 1), "other day")});
    model->setInfo(7, kMonday, nullptr);
    EXPECT_EQ(startTexts(), (QStringList{"12:00:00", "08:00:00"}));
    EXPECT_EQ(model->rows.at(0)->uuid.toString(), QStringLiteral("b"));
    EXPECT_EQ(model->rows.at(0)->personId, 7);
    // capture() sends 12:00 as UTC seconds, while the expected value is 12:00 local time. The row
    // therefore keeps the clock reading of the UTC time and does not shift it by the workstation's
    // zone.
    EXPECT_EQ(model->rows.at(0)->startDateTime, QDateTime(kMonday, QTime(12, 0)));
    EXPECT_EQ(model->rows.at(0)->endDateTime, QDateTime(kMonday, QTime(12, 5)));
    EXPECT_EQ(model->columnCount(), 5);
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), LoadStringFromID(264));
    // The text starts with the date, whose pattern can vary; the last eight characters are the
    // time.
    EXPECT_EQ(model->data(model->index(0, 2)).toString().right(8), QStringLiteral("12:00:00"));
    EXPECT_FALSE(model->data(model->index(0, 4)).isValid());
    EXPECT_EQ(model->flags(model->index(0, 0)), Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    EXPECT_EQ(model->flags(model->index(0, 1)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

TEST_F(DetailModelTest, placeholders_midnight_and_unknown_persons_give_no_rows)
{
    struct Case {
        const char *name;
        qint64 face;
        QList<QJsonObject> captures;
        QDate day;
        QStringList rows;
    };
    // The two captures without duration differ only in their time: 00:00:00 to 00:00:00 gives no
    // row, 10:00:05 to 10:00:05 gives one. Equal start and end are thus not enough to drop a
    // capture.
    const QList<Case> cases{
        {"absent working day", 8, {}, kMonday, {}},
        {"rest day without captures", 8, {}, kSaturday, {}},
        {"start and end at midnight", 7, {capture(7, kMonday, QTime(0, 0), QTime(0, 0), "m")}, kMonday, {}},
        {"start and end at one other second", 7, {capture(7, kMonday, QTime(10, 0, 5), QTime(10, 0, 5), "s")}, kMonday,
         {"10:00:05"}},
        {"person the table does not hold", 99, {capture(7, kMonday, QTime(9, 0), QTime(9, 1), "x")}, kMonday, {}},
    };
    for (const Case &c : cases) {
        // The model is shared by all cases, so each one starts from an emptied table.
        attendance->clearObjects();
        analyse(attendance, {person(7, "Ava"), person(8, "Ben")}, days(kMonday, 7), c.captures);
        attendance->setFailInfo({8});
        model->setInfo(c.face, c.day, nullptr);
        EXPECT_EQ(startTexts(), c.rows) << c.name;
    }
}

// The header state uses the numbers of Qt::CheckState: 2 when all rows are ticked, 1 for some, 0
// for none. Ticks are kept as row numbers, not as captures, which is what lets them outlive
// setInfo().
TEST_F(DetailModelTest, ticks_give_the_header_state_and_survive_a_rebuild)
{
    analyse(attendance, {person(7, "Ava")}, days(kMonday, 7),
            {capture(7, kMonday, QTime(8, 0), QTime(8, 1), "a"), capture(7, kMonday, QTime(9, 0), QTime(9, 1), "b"),
             capture(7, kMonday, QTime(10, 0), QTime(10, 1), "c"),
             capture(7, kMonday.addDays(1), QTime(8, 0), QTime(8, 1), "d")});
    model->setInfo(7, kMonday, nullptr);
    QSignalSpy header(model, &KvAttendanceDetailTableModel::checkStateToHeaderView);
    for (int r = 0; r < 3; ++r)
        ASSERT_TRUE(model->setData(model->index(r, 0), Qt::Checked, KvAttendanceDetailTableModel::CheckRole));
    // takeLast() looks at the newest signal only, so the test does not fix how many are sent on
    // the way. Three of three rows ticked give 2; unticking row 1 below leaves two of three and
    // gives 1.
    EXPECT_EQ(header.takeLast().at(0).toInt(), 2);
    model->setData(model->index(1, 0), Qt::Unchecked, KvAttendanceDetailTableModel::CheckRole);
    EXPECT_EQ(header.takeLast().at(0).toInt(), 1);
    EXPECT_EQ(model->rows.at(1)->isChecked, 0);
    EXPECT_FALSE(model->data(model->index(1, 0), KvAttendanceDetailTableModel::CheckRole).toBool());
    EXPECT_TRUE(model->data(model->index(2, 0), KvAttendanceDetailTableModel::CheckRole).toBool());
    // Ticks are taken under the model's own CheckRole; Qt's standard check role is refused.
    EXPECT_FALSE(model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole));

    // Another day: the ticked row numbers stay and show on its rows.
    model->setInfo(7, kMonday.addDays(1), nullptr);
    // Tuesday has a single row, yet row number 2 stays in the list.
    EXPECT_EQ(model->getChkLs(), (QList<int>{0, 2}));
    EXPECT_TRUE(model->data(model->index(0, 0), KvAttendanceDetailTableModel::CheckRole).toBool());

    // State 1 coming from the header empties the list, and CheckRole then returns an invalid value
    // instead of false. State 2 ticks the rows of the day shown, here just row 0.
    model->headerViewStateToTable(1);
    EXPECT_TRUE(model->getChkLs().isEmpty());
    EXPECT_FALSE(model->data(model->index(0, 0), KvAttendanceDetailTableModel::CheckRole).isValid());
    model->headerViewStateToTable(2);
    EXPECT_EQ(model->getChkLs(), QList<int>{0});
    model->setData(model->index(0, 0), Qt::Unchecked, KvAttendanceDetailTableModel::CheckRole);
    EXPECT_EQ(header.takeLast().at(0).toInt(), 0);
}

// The old rows were freed before the reset began: a view told "about to
// reset" still read them.
TEST_F(DetailModelTest, old_rows_stay_readable_until_the_reset_begins)
{
    analyse(attendance, {person(7, "Ava")}, days(kMonday, 7),
            {capture(7, kMonday, QTime(8, 0), QTime(8, 1), "a"), capture(7, kMonday, QTime(9, 0), QTime(9, 2), "b")});
    model->setInfo(7, kMonday, nullptr);
    QTableView view;
    view.setModel(model);
    view.show();
    QApplication::processEvents();
    const QString before = model->data(model->index(1, 3)).toString();
    // Starts at -1 so that a signal that never came cannot be mistaken for an empty table.
    int rowsSeen = -1;
    QString textSeen;
    // Runs inside setInfo(), at the moment views are told of the reset. It reads row 1, which is
    // gone afterwards because Tuesday has no captures.
    const auto c = QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, [&] {
        rowsSeen = model->rowCount();
        textSeen = model->data(model->index(1, 3)).toString();
    });
    model->setInfo(7, kMonday.addDays(1), nullptr);
    // The shared model outlives this test, while the lambda refers to its local variables.
    QObject::disconnect(c);
    EXPECT_EQ(rowsSeen, 2);
    EXPECT_EQ(textSeen, before);
    EXPECT_EQ(model->rowCount(), 0);
}

// Mouse events are handed straight to editorEvent() without a view. The cell is the fixed
// option.rect whatever index is passed, so the index alone decides the row and column meant.
class DetailDelegateTest : public DetailModelTest {
protected:
    void SetUp() override
    {
        DetailModelTest::SetUp();
        analyse(attendance, {person(7, "Ava")}, days(kMonday, 7),
                {capture(7, kMonday, QTime(8, 0), QTime(8, 1), "a"),
                 capture(7, kMonday, QTime(9, 0), QTime(9, 1), "b")});
        model->setInfo(7, kMonday, nullptr);
        option.rect = QRect(0, 30, 80, 30);
    }
    bool send(QEvent::Type type, const QPoint &at, const QModelIndex &index)
    {
        // On a release the button is no longer among those held down, as in the events Qt itself
        // sends.
        QMouseEvent e(type, at, Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
        return delegate.editorEvent(&e, model, option, index);
    }
    KvAttendanceDetailDelegate delegate;
    QStyleOptionViewItem option;
};

TEST_F(DetailDelegateTest, play_button_release_inside_plays_the_row)
{
    QSignalSpy played(&delegate, &KvAttendanceDetailDelegate::playVideo);
    const QModelIndex play = model->index(1, KvAttendanceDetailTableModel::ColumnPlay);
    const QPoint centre = option.rect.center();
    EXPECT_FALSE(send(QEvent::MouseButtonPress, centre, play)) << "the view still selects the row";
    EXPECT_EQ(delegate.playState, 1);
    EXPECT_TRUE(send(QEvent::MouseButtonRelease, centre, play));
    ASSERT_EQ(played.size(), 1);
    EXPECT_EQ(played.at(0).at(0).toInt(), 1);
    // The point (2, 32) lies in the cell but off the button: the release is still consumed, yet no
    // signal follows.
    EXPECT_TRUE(send(QEvent::MouseButtonRelease, option.rect.topLeft() + QPoint(2, 2), play));
    EXPECT_EQ(played.size(), 1) << "a release outside the button plays nothing";
    EXPECT_TRUE(send(QEvent::MouseMove, centre, play));
    EXPECT_EQ(delegate.playState, 0);
}

TEST_F(DetailDelegateTest, a_press_on_the_box_ticks_and_unticks)
{
    const QModelIndex box = model->index(0, 0);
    // The position comes from the delegate's own geometry, so the test follows the box if it moves
    // within the cell.
    const QPoint inBox = KvAttendanceDetailDelegate::getCheckBoxRect(option).center();
    EXPECT_TRUE(send(QEvent::MouseButtonPress, inBox, box));
    EXPECT_EQ(model->getChkLs(), QList<int>{0});
    // The press has already toggled the box. The release is left alone, otherwise one click would
    // toggle twice.
    EXPECT_FALSE(send(QEvent::MouseButtonRelease, inBox, box));
    EXPECT_TRUE(send(QEvent::MouseButtonPress, inBox, box));
    EXPECT_TRUE(model->getChkLs().isEmpty());
    // The point (77, 57) is inside the cell but outside the box, so the tick list stays empty.
    EXPECT_FALSE(send(QEvent::MouseButtonPress, option.rect.bottomRight() - QPoint(2, 2), box));
    EXPECT_TRUE(model->getChkLs().isEmpty());
}

} // namespace

// The repeat-visitor result table: the registry answers one model, the model
// passes Qt's model checks, times are the UTC values the device sent in any
// time zone, channel names come from the tree, and the play button reacts
// to its hit area only.
#include "DeviceIteminfo.h"
#include "KvTestSupport.h"
#include "KvDate.h"
#include "KvRepeatVisitorsTableModel.h"
#include "Model_ServiceLocator.h"
#include "PictureTestAids.h"
#include "kvChannelData.h"
#include "kvTreeModel.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <ctime>

using pictest::PictureTest;

namespace {

QJsonObject record(const QString &uuid, double start, double end, int chn = 0)
{
    return QJsonObject{{"UUId", uuid}, {"StartTime", start}, {"EndTime", end}, {"Chn", chn}};
}

class ZoneGuard {
public:
    explicit ZoneGuard(const char *zone) : m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneGuard()
    {
        if (m_old.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_old);
        tzset();
    }

private:
    QByteArray m_old;
};

} // namespace

TEST_F(PictureTest, repeat_visitor_model_comes_from_the_registry)
{
    KvRepeatVisitorsTableModel::installInRegistry();
    KvRepeatVisitorsTableModel *model = Model_ServiceLocator::getKvRepeatVisitorsTableModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(Model_ServiceLocator::getKvRepeatVisitorsTableModel(), model);
    EXPECT_EQ(model->columnCount(), 5);
}

TEST_F(PictureTest, repeat_visitor_model_rows_times_and_headers)
{
    ZoneGuard zone("Asia/Tokyo");
    KvRepeatVisitorsTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QStringList headers{aitest::T(154), aitest::T(751), aitest::T(264), aitest::T(77), aitest::T(190)};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(model.headerData(c, Qt::Horizontal).toString(), headers.at(c));
        EXPECT_EQ(model.headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    }
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());

    model.setInfo({}, nullptr);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 5);

    model.setInfo({record("a", 86399, 86400), record("a", 0, 1), QJsonObject{}}, nullptr);
    ASSERT_EQ(model.rowCount(), 3);
    const QString day = KvDate::display(QDate(1970, 1, 1), KvDate::DisplayDateFormat(KvDate::FULL_DATE));
    const QString nextDay = KvDate::display(QDate(1970, 1, 2), KvDate::DisplayDateFormat(KvDate::FULL_DATE));
    EXPECT_EQ(model.data(model.index(0, 0)).toInt(), 1);
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), day + QStringLiteral(" 23:59:59"));
    EXPECT_EQ(model.data(model.index(0, 3)).toString(), nextDay + QStringLiteral(" 00:00:00"));
    EXPECT_EQ(model.data(model.index(2, 2)).toString(), day + QStringLiteral(" 00:00:00"));
    EXPECT_TRUE(model.data(model.index(0, 1)).toString().isEmpty());
    EXPECT_FALSE(model.data(model.index(0, 4)).isValid());
    EXPECT_EQ(model.data(model.index(1, 4), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    EXPECT_FALSE(model.data(model.index(0, 2), Qt::ToolTipRole).isValid());
    // Equal ids stay two rows; a record without one gives a null id.
    EXPECT_EQ(model.rows().at(0)->uuid, model.rows().at(1)->uuid);
    EXPECT_TRUE(model.rows().at(2)->uuid.isNull());
    EXPECT_FALSE(model.index(3, 0).isValid());
    EXPECT_FALSE(model.index(0, 0, model.index(0, 0)).isValid());

    // Times a device could send that fit no unsigned 32-bit second count
    // read as the epoch, as on the picture grids.
    model.setInfo({record("n", -5, 1e12), record("h", 4294967296.0, 1e300)}, nullptr);
    ASSERT_EQ(model.rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(model.data(model.index(row, 2)).toString(), day + QStringLiteral(" 00:00:00")) << row;
        EXPECT_EQ(model.data(model.index(row, 3)).toString(), day + QStringLiteral(" 00:00:00")) << row;
    }
    model.setInfo({record("a", 86399, 86400), record("a", 0, 1), QJsonObject{}}, nullptr);

    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.ClearModel();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.records().size(), 3); // kept until the next fill
    model.ClearModel();
    EXPECT_EQ(reset.size(), 2);
    model.setInfo({record("b", 5, 6)}, nullptr);
    EXPECT_EQ(model.records().size(), 1);
}

TEST_F(PictureTest, repeat_visitor_model_names_channels_from_the_tree)
{
    pictest::OneChannelTree t(9, 2, QStringLiteral("Gate"));
    KvRepeatVisitorsTableModel model;
    model.setInfo({record("a", 0, 0, 2), record("b", 0, 0, 3)}, &t.device);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(),
              QStringLiteral("Gate(%1)").arg(Model_ServiceLocator::getChName(&t.channel)));
    EXPECT_TRUE(model.data(model.index(1, 1)).toString().isEmpty());
}

TEST_F(PictureTest, repeat_visitor_play_button_reacts_to_its_hit_area)
{
    KvRepeatVisitorsTableModel model;
    model.setInfo({record("a", 0, 1), record("b", 2, 3)}, nullptr);
    QTableView view;
    view.setModel(&model);
    auto *delegate = new KvRepeatVisitorsTableDelegate(&view);
    view.setItemDelegate(delegate);
    view.horizontalHeader()->resizeSection(4, 41); // 40 inside the grid line
    view.resize(700, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, kvtest::deadlineMs(5000)));
    QSignalSpy play(delegate, &KvRepeatVisitorsTableDelegate::playVideo);
    const QRect cell = view.visualRect(model.index(1, 4));
    ASSERT_EQ(cell.width(), 40);
    // Drawn from 8 pixels, hit from 7: they differ by one pixel in narrow cells.
    EXPECT_EQ(delegate->drawnRect(cell).left() - cell.left(), 8);
    EXPECT_EQ(delegate->hitRect(cell).left() - cell.left(), 7);
    const int y = cell.center().y();
    const QPoint firstHit(cell.left() + 7, y);
    const QPoint lastDrawnOnly(cell.left() + 32, y);
    struct Case {
        const char *name;
        Qt::MouseButton button;
        QPoint press;
        QPoint release;
        int emitted;
    };
    const Case cases[] = {
        {"left inside", Qt::LeftButton, firstHit, firstHit, 1},
        {"drawn but not hit", Qt::LeftButton, lastDrawnOnly, lastDrawnOnly, 0},
        {"press inside, release outside", Qt::LeftButton, firstHit, QPoint(cell.left() + 2, y), 0},
        {"right button", Qt::RightButton, firstHit, firstHit, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        play.clear();
        QTest::mousePress(view.viewport(), c.button, {}, c.press);
        QTest::mouseRelease(view.viewport(), c.button, {}, c.release);
        ASSERT_EQ(play.size(), c.emitted);
        if (c.emitted) {
            EXPECT_EQ(play.first().at(0).toInt(), 1);
        }
    }
    // A press is left to the view, so the row is still selected.
    EXPECT_EQ(view.currentIndex().row(), 1);
    aitest::savePicture(&view, QStringLiteral("repeat_visitor_table"));
}

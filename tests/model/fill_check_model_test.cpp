// The fill-check list of one person: columns, dates in the user's calendar,
// and the check boxes that drive the header's select-all box.
#include "CXmlLanguage.h"
#include "KvDate.h"
#include "KvNumberedTexts.h"
#include "KvPersonFillCheckModel.h"
#include "ModelTesterGuard.h"
#include "PersianScope.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

namespace {

class FillCheckModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kvtest::reloadNumberedTexts();
        for (int i = 0; i < 3; ++i) {
            auto f = std::make_unique<FillCheckInfo>();
            f->id = 10 + i;
            f->mainType = QStringLiteral("Main %1").arg(i);
            f->subType = QStringLiteral("Sub %1").arg(i);
            f->startTime = QStringLiteral("2024-03-2%1 08:05:09").arg(i);
            f->endTime = QStringLiteral("2024-03-2%1 17:30:00").arg(i);
            f->remark = QStringLiteral("note %1").arg(i);
            m_records.push_back(std::move(f));
        }
    }
    void TearDown() override { UnInitXmlLanguage(); }
    QList<FillCheckInfo *> records() const
    {
        QList<FillCheckInfo *> out;
        for (const auto &f : m_records)
            out << f.get();
        return out;
    }
    std::vector<std::unique_ptr<FillCheckInfo>> m_records;
};


TEST_F(FillCheckModelTest, columns_show_the_record_centred_with_the_check_box_alone_in_column_0)
{
    KvDate::setDateFormat(0);
    KvPersonFillCheckModel model;
    ModelTesterGuard guard(&model);
    model.getFillCheckInfo(records());
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 8);
    const QList<int> ids{154, 919, 1638, 1639, 264, 77, 950};
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral(" "));
    for (int c = 1; c < 8; ++c)
        EXPECT_EQ(model.headerData(c, Qt::Horizontal).toString(), QStringLiteral("T%1").arg(ids.at(c - 1))) << c;
    EXPECT_FALSE(model.headerData(8, Qt::Horizontal).isValid());
    EXPECT_FALSE(model.headerData(1, Qt::Vertical).isValid());

    const QString shown = KvDateTime::DisplayDateTimeFormat(0);
    struct Cell {
        int column;
        QVariant value;
    };
    const Cell cells[] = {
        {0, QVariant()},
        {1, 2},
        {2, QVariant()},
        {3, QStringLiteral("Main 1")},
        {4, QStringLiteral("Sub 1")},
        {5, KvDateTime::display(QDateTime(QDate(2024, 3, 21), QTime(8, 5, 9)), shown)},
        {6, KvDateTime::display(QDateTime(QDate(2024, 3, 21), QTime(17, 30)), shown)},
        {7, QStringLiteral("note 1")},
    };
    for (const Cell &c : cells) {
        SCOPED_TRACE(c.column);
        const QModelIndex i = model.index(1, c.column);
        EXPECT_EQ(i.data(), c.value);
        EXPECT_EQ(i.data(Qt::TextAlignmentRole).toInt(), 132);
        EXPECT_EQ(int(model.flags(i)), c.column == 0 ? 49 : 33);
        EXPECT_EQ(i.data(Qt::CheckStateRole).isValid(), c.column == 0);
    }
    EXPECT_TRUE(model.index(1, 5).data().toString().contains(QStringLiteral("08:05:09")));
    EXPECT_EQ(int(model.flags(QModelIndex())), 0);
    EXPECT_TRUE(guard.failures().isEmpty()) << guard.report();
}

TEST_F(FillCheckModelTest, dates_show_in_the_persian_calendar_while_persian_is_on)
{
    KvDate::setDateFormat(0);
    KvPersonFillCheckModel model;
    model.getFillCheckInfo(records());
    const QString gregorian = model.index(0, 5).data().toString();
    EXPECT_TRUE(gregorian.contains(QStringLiteral("2024"))) << gregorian.toStdString();
    PersianScope persian;
    ASSERT_TRUE(KvDate::isPersianMode());
    // 20 March 2024 is 1 Farvardin 1403.
    const QString shown = model.index(0, 5).data().toString();
    EXPECT_TRUE(shown.contains(QStringLiteral("1403"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("2024"))) << shown.toStdString();
    EXPECT_EQ(m_records.at(0)->startTime, QStringLiteral("2024-03-20 08:05:09")); // held Gregorian
}

TEST_F(FillCheckModelTest, ticks_drive_the_header_summary_and_select_the_records_for_deletion)
{
    KvPersonFillCheckModel model;
    ModelTesterGuard guard(&model);
    QSignalSpy summary(&model, &KvPersonFillCheckModel::checkstatetoheadview);
    model.analyseDataChange();
    ASSERT_EQ(summary.size(), 1);
    EXPECT_EQ(summary.last().at(0).toInt(), 0); // empty list

    model.getFillCheckInfo(records());
    struct Step {
        int row;
        int state;
        int summary;
    };
    const Step steps[] = {{0, 2, 1}, {1, 2, 1}, {2, 2, 2}, {1, 0, 1}, {0, 0, 1}, {2, 0, 0}};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.row);
        EXPECT_TRUE(model.setData(model.index(s.row, 0), s.state, Qt::CheckStateRole));
        EXPECT_EQ(m_records.at(s.row)->checkState, s.state);
        EXPECT_EQ(summary.last().at(0).toInt(), s.summary);
    }

    // Another role or an invalid value: nothing changes, still true.
    const int before = summary.size();
    EXPECT_TRUE(model.setData(model.index(0, 0), 2, Qt::EditRole));
    EXPECT_TRUE(model.setData(model.index(0, 0), QVariant(), Qt::CheckStateRole));
    EXPECT_TRUE(model.setData(model.index(5, 0), 2, Qt::CheckStateRole));
    EXPECT_EQ(m_records.at(0)->checkState, 0);
    EXPECT_EQ(summary.size(), before);

    model.oncheckstatechange(2);
    EXPECT_EQ(summary.size(), before); // the header set it: no echo
    EXPECT_EQ(model.getCheckPersonInfo(), records());
    EXPECT_TRUE(model.setData(model.index(1, 0), 0, Qt::CheckStateRole));
    EXPECT_EQ(model.getCheckPersonInfo(), (QList<FillCheckInfo *>{m_records.at(0).get(), m_records.at(2).get()}));
    EXPECT_TRUE(guard.failures().isEmpty()) << guard.report();
}

} // namespace

// The playback tag table: rows found by the device's tag index, the button
// icon states of the delegate and the cell data.
#include "ControlsFixture.h"
#include "KvDate.h"
#include "ModelTesterGuard.h"
#include "tagInfoModel.h"
#include "KvEventPlayBack.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTableView>

namespace {

class TagModelTest : public EnglishWidgetsFixture {};

// Lets a test ask for a cell past the last row, as a stale view index would.
struct OpenTagModel : tagInfoModel {
    using tagInfoModel::createIndex;
};

tagDevInfo_ makeTag(const QString &name, int tagIndex)
{
    tagDevInfo_ t;
    t.tagName = name;
    t.channelName = QStringLiteral("CH%1").arg(tagIndex + 1);
    t.tagDate = QStringLiteral("03/05/2026");
    t.tagTime = QStringLiteral("10:11:12");
    t.labelId = 100 + tagIndex;
    t.tagIndex = tagIndex;
    return t;
}

QStringList names(const tagInfoModel &m)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.index(r, tagInfoModel::ColName).data().toString();
    return out;
}

QList<QModelIndex> changedCells(const QSignalSpy &spy)
{
    QList<QModelIndex> cells;
    for (const auto &args : spy)
        cells << args.at(0).toModelIndex();
    return cells;
}

TEST_F(TagModelTest, empty_model_has_eight_titled_columns_and_no_rows)
{
    tagInfoModel model;
    ModelTesterGuard guard(&model);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 8);
    const int ids[] = {154, 1674, 751, 1233, 482, 2173, 919, 54};
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(model.headerData(c, Qt::Horizontal).toString(), LoadStringFromID(ids[c])) << c;
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.clearIconState();
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_TRUE(guard.failures().isEmpty()) << guard.report();
}

TEST_F(TagModelTest, cells_show_the_record_and_button_states)
{
    OpenTagModel model;
    ModelTesterGuard guard(&model);
    model.setTagInfo({makeTag("front door", 0), makeTag("yard", 1)});
    EXPECT_EQ(model.index(1, 0).data().toInt(), 2);
    EXPECT_EQ(model.index(1, 1).data().toString(), QStringLiteral("yard"));
    EXPECT_EQ(model.index(1, 2).data().toString(), QStringLiteral("CH2"));
    EXPECT_EQ(model.index(1, 3).data().toString(),
              KvDate::display(QDate(2026, 3, 5), KvDate::DisplayDateFormat(KvDate::FULL_DATE)));
    EXPECT_FALSE(model.index(1, 3).data().toString().isEmpty());
    EXPECT_EQ(model.index(1, 4).data().toString(), QStringLiteral("10:11:12"));
    for (int c = 5; c < 8; ++c) {
        EXPECT_FALSE(model.index(0, c).data().isValid()) << c;
        EXPECT_EQ(model.index(0, c).data(tagInfoModel::kIconStateRole).toInt(), -1) << c;
    }
    EXPECT_FALSE(model.index(0, 1).data(tagInfoModel::kIconStateRole).isValid());
    EXPECT_EQ(int(model.flags(model.index(0, 6))), 33);
    EXPECT_EQ(model.index(0, 0).data(Qt::TextAlignmentRole).toInt(), 132);
    // Alignment is answered even for a row past the last tag.
    EXPECT_EQ(model.data(model.createIndex(5, 0), Qt::TextAlignmentRole).toInt(), 132);
    EXPECT_FALSE(model.data(model.createIndex(5, 1), Qt::DisplayRole).isValid());
    EXPECT_EQ(model.getCurRowInfo(1).labelId, 101);
    EXPECT_EQ(model.getSourceData().size(), 2);
    EXPECT_TRUE(guard.failures().isEmpty()) << guard.report();
}

// The row number is shown in Latin digits even where the view's locale
// writes others (a Persian workstation).
TEST_F(TagModelTest, the_row_number_keeps_latin_digits_under_a_persian_locale)
{
    tagInfoModel model;
    QList<tagDevInfo_> tags;
    for (int i = 0; i < 12; ++i)
        tags << makeTag(QStringLiteral("t%1").arg(i), i);
    model.setTagInfo(tags);
    KvTagdelegate delegate(nullptr);
    const QLocale persian(QLocale::Persian, QLocale::Iran);
    ASSERT_NE(persian.toString(12), QStringLiteral("12")) << "this locale writes other digits";
    EXPECT_EQ(delegate.displayText(model.index(0, tagInfoModel::ColNumber).data(), persian), QStringLiteral("1"));
    EXPECT_EQ(delegate.displayText(model.index(11, tagInfoModel::ColNumber).data(), persian), QStringLiteral("12"));
    // And with the locale a view takes from the workstation (this group runs
    // again under a Persian one).
    QTableView view;
    view.setModel(&model);
    EXPECT_EQ(delegate.displayText(model.index(11, tagInfoModel::ColNumber).data(), view.locale()),
              QStringLiteral("12"));
}

TEST_F(TagModelTest, delete_and_rename_find_the_tag_by_its_index_not_its_row)
{
    tagInfoModel model;
    ModelTesterGuard guard(&model);
    model.setTagInfo({makeTag("a", 0), makeTag("b", 1), makeTag("c", 2), makeTag("d", 3)});
    model.delTag(1);
    EXPECT_EQ(names(model), (QStringList{"a", "c", "d"}));
    // Row 1 now holds tag index 2; the tag index is still what finds it.
    model.delTag(3);
    EXPECT_EQ(names(model), (QStringList{"a", "c"}));
    model.ModifyTag(2, QStringLiteral("renamed"));
    EXPECT_EQ(names(model), (QStringList{"a", "renamed"}));
    model.delTag(7);
    model.ModifyTag(7, QStringLiteral("none"));
    EXPECT_EQ(names(model), (QStringList{"a", "renamed"}));

    // Two tags with one index: only the first is renamed or removed.
    model.setTagInfo({makeTag("x", 5), makeTag("y", 5)});
    model.ModifyTag(5, QStringLiteral("z"));
    EXPECT_EQ(names(model), (QStringList{"z", "y"}));
    model.delTag(5);
    EXPECT_EQ(names(model), (QStringList{"y"}));
    EXPECT_TRUE(guard.failures().isEmpty()) << guard.report();
}

// The tag table's delegate sets the button states through the model: a press
// inside a button is pressed, a move inside it hovers, a release ends it.
TEST_F(TagModelTest, the_tag_delegate_drives_the_button_states)
{
    tagInfoModel model;
    model.setTagInfo({makeTag("a", 0), makeTag("b", 1)});
    KvTagdelegate delegate(nullptr);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 60, 40);
    const QPoint inside = option.rect.center();
    const QModelIndex edit0 = model.index(0, tagInfoModel::ColEdit);
    auto state = [&](const QModelIndex &i) { return i.data(tagInfoModel::kIconStateRole).toInt(); };
    auto send = [&](QEvent::Type type, const QPoint &at, const QModelIndex &cell) {
        QMouseEvent e(type, at, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        return delegate.editorEvent(&e, &model, option, cell);
    };

    send(QEvent::MouseMove, inside, edit0);
    EXPECT_EQ(state(edit0), tagInfoModel::kStateHover);
    EXPECT_FALSE(send(QEvent::MouseButtonPress, inside, edit0)) << "the view still selects the row";
    EXPECT_EQ(state(edit0), tagInfoModel::kStatePressed);
    QSignalSpy clicked(&delegate, &KvButtonCellDelegate::SendOperatesig);
    EXPECT_TRUE(send(QEvent::MouseButtonRelease, inside, edit0));
    EXPECT_EQ(state(edit0), tagInfoModel::kStateHover);
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked.at(0).at(1).toInt(), int(tagInfoModel::ColEdit));
    send(QEvent::MouseMove, QPoint(1, 1), edit0);
    EXPECT_NE(state(edit0), tagInfoModel::kStateHover) << "leaving the button ends the hover";
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

TEST_F(TagModelTest, one_hover_at_a_time_and_pressed_states_never_clear_others)
{
    tagInfoModel model;
    ModelTesterGuard guard(&model);
    model.setTagInfo({makeTag("a", 0), makeTag("b", 1)});
    const QModelIndex play0 = model.index(0, 5);
    const QModelIndex edit1 = model.index(1, 6);
    const QModelIndex del1 = model.index(1, 7);
    auto state = [&](const QModelIndex &i) { return i.data(tagInfoModel::kIconStateRole).toInt(); };

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setItemState(play0, 0);
    EXPECT_EQ(state(play0), 0);
    EXPECT_EQ(changedCells(changed), (QList<QModelIndex>{play0}));

    changed.clear();
    model.setItemState(play0, 0); // already hover: nothing at all
    EXPECT_TRUE(changed.isEmpty());

    changed.clear();
    model.setItemState(edit1, 0); // the other hover goes first
    EXPECT_EQ(state(play0), -1);
    EXPECT_EQ(state(edit1), 0);
    EXPECT_EQ(changedCells(changed), (QList<QModelIndex>{play0, edit1}));

    changed.clear();
    model.setItemState(del1, 1); // pressed never clears other cells
    EXPECT_EQ(state(edit1), 0);
    EXPECT_EQ(state(del1), 1);
    EXPECT_EQ(changedCells(changed), (QList<QModelIndex>{del1}));

    changed.clear();
    model.setItemState(model.index(0, 2), 1); // not a button: reported, nothing stored
    EXPECT_EQ(changedCells(changed), (QList<QModelIndex>{model.index(0, 2)}));

    changed.clear();
    model.setFixItemState(del1, 1);
    EXPECT_TRUE(changed.isEmpty());
    model.setFixItemState(del1, 0);
    EXPECT_EQ(state(del1), 0);
    EXPECT_EQ(changedCells(changed), (QList<QModelIndex>{del1}));

    changed.clear();
    model.clearIconState(); // row by row, columns 5, 6, 7; only changed cells
    EXPECT_EQ(changedCells(changed), (QList<QModelIndex>{edit1, del1}));
    for (int r = 0; r < 2; ++r)
        for (int c = 5; c < 8; ++c)
            EXPECT_EQ(state(model.index(r, c)), -1);
    EXPECT_TRUE(guard.failures().isEmpty()) << guard.report();
}

} // namespace

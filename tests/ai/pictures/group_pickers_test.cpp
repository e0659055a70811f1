// The face-group check list and the add-to-group dialog content: group order,
// the stranger group, the all row, reports on hide, plate groups, the choice
// read back from a dialog run modally.
#include "AddFaceToGrpWidget.h"
#include "AlarmGrpWidget.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvAppSettings.h"
#include "KvDialogRunner.h"
#include "KvXPComboBox.h"
#include "PictureTestAids.h"

#include <QCloseEvent>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using pictest::PictureTest;

namespace {

QMap<qint64, QJsonObject> groups(const QList<QPair<qint64, QString>> &list)
{
    QMap<qint64, QJsonObject> out;
    for (const auto &g : list)
        out.insert(g.first, QJsonObject{{"Id", g.first}, {"Name", g.second}});
    return out;
}

QStringList rowTexts(const AlarmGrpWidget &w)
{
    QStringList out;
    for (QListWidgetItem *item : w.getItems())
        out << item->text();
    return out;
}

QList<Qt::CheckState> rowStates(const AlarmGrpWidget &w)
{
    QList<Qt::CheckState> out;
    for (QListWidgetItem *item : w.getItems())
        out << item->checkState();
    return out;
}

const auto C = Qt::Checked;
const auto U = Qt::Unchecked;

} // namespace

TEST_F(PictureTest, group_list_rows_follow_ids_and_the_stranger_rule)
{
    const QMap<qint64, QJsonObject> map =
        groups({{12, "Staff"}, {3, "Block"}, {7, "Allow"}, {4, "Visitors"}, {9, "Stranger"}, {10, "stranger"}});
    struct Case {
        const char *name;
        bool skip;
        bool unused;
        bool keep;
        QStringList rows;
    };
    const QString all = aitest::T(227);
    const Case cases[] = {
        {"all groups", false, false, false, {all, "Block", "Visitors", "Allow", "Stranger", "stranger", "Staff"}},
        {"strangers left out", true, false, false, {all, "Block", "Allow", "stranger", "Staff"}},
        {"second flag changes nothing", true, true, false, {all, "Block", "Allow", "stranger", "Staff"}},
        {"kept", true, false, true, {all, "Block", "Visitors", "Allow", "Stranger", "stranger", "Staff"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AlarmGrpWidget w;
        w.updateAlarmGrpItem(map, c.skip, c.unused, c.keep, {});
        EXPECT_EQ(rowTexts(w), c.rows);
    }

    // Equal names stay apart by their ids.
    AlarmGrpWidget twins;
    twins.updateAlarmGrpItem(groups({{5, "Same"}, {6, "Same"}}), true, false, false, {6});
    EXPECT_EQ(rowStates(twins), (QList<Qt::CheckState>{U, U, C}));
    QList<qint64> ids{99};
    twins.getCheckedItems(ids);
    EXPECT_EQ(ids, (QList<qint64>{99, 6}));
}

TEST_F(PictureTest, group_list_all_row_tracks_the_groups)
{
    AlarmGrpWidget w;
    // A new list holds the checked all row alone.
    EXPECT_EQ(rowStates(w), QList<Qt::CheckState>{C});
    w.updateAlarmGrpItem({}, true, false, false, {});
    EXPECT_EQ(rowStates(w), QList<Qt::CheckState>{C});
    QList<qint64> none;
    w.getCheckedItems(none);
    EXPECT_TRUE(none.isEmpty());

    const QMap<qint64, QJsonObject> map = groups({{3, "A"}, {7, "B"}, {12, "C"}});
    w.updateAlarmGrpItem(map, true, false, false, {3, 7, 12});
    EXPECT_EQ(rowStates(w), (QList<Qt::CheckState>{C, C, C, C}));
    w.updateAlarmGrpItem(map, true, false, false, {3, 12});
    EXPECT_EQ(rowStates(w), (QList<Qt::CheckState>{U, C, U, C}));
    w.setCheckedItems({7, 99});
    EXPECT_EQ(rowStates(w), (QList<Qt::CheckState>{U, C, C, C}));
    w.updateAlarmGrpItem(map, true, false, false, {});
    w.setCheckedItems({3, 7, 12});
    EXPECT_EQ(rowStates(w), (QList<Qt::CheckState>{C, C, C, C}));

    // Clicks: the all row copies its state, a group row updates the all row.
    w.show();
    QListWidget *list = w.list();
    list->item(2)->setCheckState(U);
    w.OnListItemClicked(list->item(2));
    EXPECT_EQ(rowStates(w), (QList<Qt::CheckState>{U, C, U, C}));
    w.OnListItemClicked(list->item(0)); // a click on the text of the unchecked all row
    EXPECT_EQ(rowStates(w), (QList<Qt::CheckState>{U, U, U, U}));
    list->item(0)->setCheckState(C);
    w.OnListItemClicked(list->item(0));
    EXPECT_EQ(rowStates(w), (QList<Qt::CheckState>{C, C, C, C}));
    aitest::savePicture(&w, QStringLiteral("group_list"));

    // Hiding and closing both report the checked rows; a close only hides.
    QList<QList<QListWidgetItem *>> reported;
    QObject::connect(&w, &AlarmGrpWidget::clickedGroup, [&](const QList<QListWidgetItem *> &items) { reported << items; });
    list->item(1)->setCheckState(U);
    w.OnListItemClicked(list->item(1));
    w.hide();
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported.first(), (QList<QListWidgetItem *>{list->item(2), list->item(3)}));
    w.show();
    EXPECT_FALSE(w.close());
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(reported.size(), 2);

    // The update button only asks the page; the label holds its text.
    QSignalSpy update(&w, &AlarmGrpWidget::updateGroup);
    w.setItemStatus(true);
    w.show();
    EXPECT_TRUE(w.updateButton()->isVisible());
    QTest::mouseClick(w.updateButton(), Qt::LeftButton);
    EXPECT_EQ(update.size(), 1);
    EXPECT_FALSE(w.LabHaveText());
    w.setLabText(aitest::T(1235));
    EXPECT_TRUE(w.LabHaveText());
}

TEST_F(PictureTest, group_list_pictures_exist_and_follow_the_edition)
{
    // The update button's picture is a theme resource that loads.
    AlarmGrpWidget plain;
    EXPECT_FALSE(plain.updateButton()->icon().pixmap(QSize(20, 20)).isNull());
    EXPECT_EQ(plain.windowTitle(), QStringLiteral("Form"));
    plain.updateAlarmGrpItem(groups({{1, "Lobby"}, {2, "Staff"}}), true, false, false, {2});
    plain.setItemStatus(true);
    plain.setLabText(aitest::T(1236));
    plain.show();
    aitest::savePicture(&plain, QStringLiteral("group_list_update_button"));
    plain.hide();
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    const struct {
        bool KvAppSettings::*flag; // null: no edition
        const char *kind;
    } cases[] = {{nullptr, ".svg"}, {&KvAppSettings::isPallum, ".png"}, {&KvAppSettings::isRuskel, ".svg"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        if (c.flag)
            settings->*c.flag = true;
        AlarmGrpWidget w;
        const QString style = w.list()->styleSheet();
        if (c.flag)
            settings->*c.flag = false;
        EXPECT_EQ(style.count(QLatin1String(c.kind)), 3) << style.toStdString();
        // Every picture the style names is a resource of the theme.
        for (const char *name : {"Checkbox_unselected", "Checkbox_selected", "Checkbox_partialselected"})
            EXPECT_TRUE(QFile::exists(QStringLiteral(":/png/res/darkgreen/png/playback/") + QLatin1String(name) +
                                      QLatin1String(c.kind)))
                << name;
    }
}

TEST_F(PictureTest, add_to_group_offers_the_device_groups_and_returns_the_choice)
{
    DeviceIteminfo dev;
    dev.m_faceGroups = groups({{12, "Staff"}, {4, "Visitors"}, {3, "Block"}, {9, "Stranger"}, {7, "Block"}});
    dev.m_plateGroups = groups({{3, "Hidden"}, {2, "Deny"}, {1, "Allow"}});
    struct Case {
        int kind;
        QStringList names;
        QList<int> ids;
    };
    const Case cases[] = {
        {0, {"Block", "Block", "Staff"}, {3, 7, 12}},
        {1, {"Allow", "Deny"}, {1, 2}},
        {2, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        AddFaceToGrpWidget w(&dev, c.kind);
        QStringList names;
        QList<int> ids;
        for (int i = 0; i < w.groupBox()->count(); ++i) {
            names << w.groupBox()->itemText(i);
            ids << w.groupBox()->itemData(i).toInt();
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(ids, c.ids);
    }

    struct Run {
        const char *name;
        int kind;
        int pick;       // combo row, -1 for none
        bool clickAdd;  // otherwise the frame is closed
        int result;
        int grpId;
    };
    const Run runs[] = {
        {"second of two equal names", 0, 1, true, 1, 7},
        {"plate group", 1, 1, true, 1, 2},
        {"empty choice", 2, -1, true, 1, 0},
        {"closed", 0, 0, false, -1, -1},
    };
    for (const Run &r : runs) {
        SCOPED_TRACE(r.name);
        auto *content = new AddFaceToGrpWidget(&dev, r.kind);
        Dialog_Base frame(content, aitest::T(720), nullptr, false, 0);
        kvwidgets::setDialogRunner([&](Dialog_Base *d) {
            aitest::whenRunning([&, d] {
                if (r.pick >= 0)
                    content->groupBox()->setCurrentIndex(r.pick);
                if (r.clickAdd)
                    QTest::mouseClick(content->addButton(), Qt::LeftButton);
                else
                    d->done(-1);
            });
            return d->exec();
        });
        EXPECT_EQ(kvwidgets::runDialog(&frame), r.result);
        kvwidgets::setDialogRunner(nullptr);
        EXPECT_EQ(content->getGrpId(), r.grpId);
    }
}

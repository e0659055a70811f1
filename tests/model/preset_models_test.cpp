// The preset and tour tables of the PTZ panels.
#include "KvAppSettings.h"
#include "KvTestSupport.h"
#include "ModelTesterGuard.h"
#include "presetCruiseModel.h"

#include <QColor>
#include <QJsonArray>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Leaving out the time gives an object without that key, while an explicit Null is stored as a
// JSON null. The reload test needs both forms.
QJsonObject preset(int no, const QString &name, bool add, QJsonValue time = QJsonValue::Undefined)
{
    QJsonObject o{{QStringLiteral("no"), no}, {QStringLiteral("name"), name}, {QStringLiteral("add"), add}};
    if (!time.isUndefined())
        o.insert(QStringLiteral("time"), time);
    return o;
}

// The edition lives in the one settings instance of the process, so it is put back after each
// test; otherwise a later test would start with the colours of the last edition chosen.
class PresetModels : public ::testing::Test {
protected:
    void TearDown() override { selectEdition("NORMAL"); }
    static void selectEdition(const char *name)
    {
        KvAppSettings::instance()->InitCampany(QString::fromLatin1(name), QStringLiteral("1.0.0"), false, false);
    }
};

TEST_F(PresetModels, dwell_default_15_carried_over_by_position_on_reload)
{
    presetCruiseModel m;
    ModelTesterGuard tester(&m);
    m.savePresetPoint({preset(1, "Gate", true), preset(2, "Yard", false, 40), preset(3, "Door", true, 7)});
    ASSERT_EQ(m.rowCount(), 3);
    EXPECT_EQ(m.index(0, 2).data(Qt::DisplayRole).toInt(), 15);
    EXPECT_EQ(m.index(0, 2).data(Qt::EditRole).toInt(), 15);
    EXPECT_EQ(m.getTimeByRow(0), 15);
    // Rows outside the table get the default dwell and an empty name instead of an error.
    EXPECT_EQ(m.getTimeByRow(-1), 15);
    EXPECT_EQ(m.getTimeByRow(9), 15);
    EXPECT_EQ(m.getNameByRow(9), QString());
    // Only presets with "add" true count, here numbers 1 and 3.
    ASSERT_EQ(m.getPresetPoint().size(), 2);
    // Edited locally, then reloaded without times: rows keep what stood at
    // their position; a row without a time passes nothing on.
    EXPECT_TRUE(m.setData(m.index(0, 2), 25, Qt::EditRole));
    m.savePresetPoint({preset(9, "A", true), preset(8, "B", true), preset(7, "C", false, QJsonValue::Null),
                       preset(6, "D", false)});
    // The dwell times before the reload were 25, 40 and 7. They pass on by row, not by preset
    // number, so preset 9 takes the 25 set for preset 1. A null time counts as missing, and the
    // fourth row has no predecessor and gets 15.
    EXPECT_EQ(m.getTimeByRow(0), 25);
    EXPECT_EQ(m.getTimeByRow(1), 40);
    EXPECT_EQ(m.getTimeByRow(2), 7);
    EXPECT_EQ(m.getTimeByRow(3), 15);
    // The set presets are those of the last reload, whatever changeRow did since.
    m.changeRow(2, true);
    EXPECT_TRUE(m.isRowAdd(2));
    // Three rows now carry the flag, but the list still holds the two from the reload, A and B.
    EXPECT_EQ(m.getPresetPoint().size(), 2);
    m.changeRow(17, true); // outside: nothing
    EXPECT_EQ(m.rowCount(), 4);
    EXPECT_TRUE(ModelTesterGuard::failures().isEmpty()) << ModelTesterGuard::report();
}

TEST_F(PresetModels, edits_flags_roles_and_edition_colours)
{
    presetCruiseModel m;
    ModelTesterGuard tester(&m);
    m.savePresetPoint({preset(1, "Gate", true, 10), preset(2, "Yard", false)});
    EXPECT_EQ(m.columnCount(), 4);
    // 35 is enabled, editable and selectable (32 + 2 + 1); 33 lacks the editable bit.
    EXPECT_EQ(int(m.flags(m.index(0, 1))), 35);
    EXPECT_EQ(int(m.flags(m.index(0, 0))), 33);
    EXPECT_EQ(int(m.flags(m.index(0, 3))), 33);
    EXPECT_EQ(m.headerData(0, Qt::Vertical, Qt::TextAlignmentRole).toInt(), 132);
    // The last column shows no text; its state is read through kAddRole instead.
    EXPECT_FALSE(m.index(0, 3).data(Qt::DisplayRole).isValid());
    EXPECT_TRUE(m.index(0, 3).data(presetCruiseModel::kAddRole).toBool());
    // A refused edit returns false, either because the column is read-only or because the role is
    // not EditRole.
    EXPECT_FALSE(m.setData(m.index(0, 0), 5, Qt::EditRole));
    EXPECT_FALSE(m.setData(m.index(0, 1), QStringLiteral("x"), Qt::DisplayRole));
    EXPECT_TRUE(m.setData(m.index(1, 1), QStringLiteral("North"), Qt::EditRole));
    EXPECT_EQ(m.getNameByRow(1), QStringLiteral("North"));
    // The edition string of the client settings selects the colours.
    struct Case {
        const char *edition;
        QColor background;
        bool whiteText;
    };
    // The flag only says whether a foreground is given at all; the loop does not compare the text
    // colour itself.
    const Case cases[] = {{"NORMAL", QColor(152, 183, 196), false},
                          {"EDITIONA", QColor(73, 73, 73), true},
                          {"EDITIONB", QColor(107, 107, 107), false},
                          {"EDITIONC", QColor(172, 146, 191), false},
                          {"EDITIOND", QColor(216, 157, 131), false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.edition);
        // The edition changes while the model stays as it is, so the colours have to be looked up
        // on each data() call and not stored at load time.
        selectEdition(c.edition);
        EXPECT_EQ(m.index(0, 1).data(Qt::BackgroundRole).value<QColor>(), c.background);
        EXPECT_EQ(m.index(0, 1).data(Qt::ForegroundRole).isValid(), c.whiteText);
        EXPECT_FALSE(m.index(1, 1).data(Qt::BackgroundRole).isValid()) << "a free preset has no colour";
    }
    EXPECT_TRUE(ModelTesterGuard::failures().isEmpty()) << ModelTesterGuard::report();
}

TEST_F(PresetModels, tour_steps_move_only_inside_and_edit_through_role_257)
{
    presetTourModel m;
    ModelTesterGuard tester(&m);
    QJsonArray rows;
    // Step i gets speed 10 * i and interval 100 * i, so a value also tells which step it came
    // from.
    for (int i = 1; i <= 3; ++i)
        rows.append(QJsonObject{{QStringLiteral("no"), i}, {QStringLiteral("trace_scan_speed"), i * 10},
                                {QStringLiteral("trace_interval"), i * 100}});
    m.InitData(rows);
    EXPECT_EQ(m.columnCount(), 3);
    EXPECT_FALSE(m.index(0, 0).data(Qt::DisplayRole).isValid());
    EXPECT_EQ(m.index(0, 0).data(Qt::TextAlignmentRole).toInt(), 132);
    // Moves at the ends do nothing.
    EXPECT_EQ(m.UpCurRow(0), -1);
    EXPECT_EQ(m.DownCurRow(2), -1);
    EXPECT_EQ(m.UpCurRow(3), -1);
    // A move returns the new row of the step, or -1 if nothing moved. The order goes from 1, 2, 3
    // to 1, 3, 2 here, and to 3, 1, 2 after the DownCurRow(0) below.
    EXPECT_EQ(m.UpCurRow(2), 1);
    EXPECT_EQ(m.index(1, 0).data(presetTourModel::kValueRole).toInt(), 3);
    EXPECT_EQ(m.DownCurRow(0), 1);
    EXPECT_EQ(m.index(0, 0).data(presetTourModel::kValueRole).toInt(), 3);
    EXPECT_EQ(m.index(1, 0).data(presetTourModel::kValueRole).toInt(), 1);
    // Row 1 now holds step 1, so its interval goes from 100 to 55, and getInitData must return the
    // edited value in the new order.
    EXPECT_TRUE(m.setData(m.index(1, 2), 55, presetTourModel::kValueRole));
    EXPECT_EQ(m.getInitData().at(1).toObject().value(QStringLiteral("trace_interval")).toInt(), 55);
    m.DeleteCurRow(-1);
    m.DeleteCurRow(7);
    EXPECT_EQ(m.rowCount(), 3);
    // This removes step 3, which had moved to the top, and leaves steps 1 and 2.
    m.DeleteCurRow(0);
    EXPECT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.index(0, 0).data(presetTourModel::kValueRole).toInt(), 1);
    EXPECT_TRUE(ModelTesterGuard::failures().isEmpty()) << ModelTesterGuard::report();
}

} // namespace

// The hot key table: defaults, stored bindings (also broken ones from an
// edited settings file), the four rows of a direct device login and the
// edition's row colours.
#include "ControlsFixture.h"
#include "HotkeyItemModel.h"
#include "ModelTesterGuard.h"

#include <QColor>
#include <QSignalSpy>
#include <QTableView>
#include <QHeaderView>

namespace {

class HotkeyModelTest : public EnglishWidgetsFixture {
protected:
    void TearDown() override
    {
        KvAppSettings::setLoginTypeSource(nullptr);
        if (KvAppSettings *s = KvAppSettings::instance()) {
            s->isEditionA = false;
            s->isTolva = false;
        }
        EnglishWidgetsFixture::TearDown();
    }
    static QStringList keyTexts(const HotkeyItemModel &model)
    {
        QStringList keys;
        for (int r = 0; r < model.rowCount(); ++r)
            keys << model.index(r, 1).data().toString();
        return keys;
    }
};

const QStringList kDefaultKeys = {"Ctrl+A", "Ctrl+B", "Ctrl+C", "Ctrl+D", "Ctrl+E", "Ctrl+F",
                                  "Ctrl+G", "Ctrl+U", "Ctrl+I", "Ctrl+J", "Ctrl+K"};

TEST_F(HotkeyModelTest, fresh_settings_show_the_built_in_keys)
{
    HotkeyItemModel model;
    ModelTesterGuard guard(&model);
    ASSERT_EQ(model.rowCount(), 11);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(keyTexts(model), kDefaultKeys);
    EXPECT_EQ(model.index(7, 0).data().toString(), LoadStringFromID(440));
    EXPECT_EQ(model.index(7, 1).data().toString(), QStringLiteral("Ctrl+U"));
    EXPECT_EQ(model.settingsKeys().at(7), QStringLiteral("hotkey/LockScreen"));
    EXPECT_EQ(HotkeyItemModel::m_KeyList.size(), 38);
    EXPECT_EQ(HotkeyItemModel::m_KeyList.first(), QStringLiteral("F1"));
    EXPECT_EQ(HotkeyItemModel::m_KeyList.at(12), QStringLiteral("Ctrl+A"));
    EXPECT_EQ(HotkeyItemModel::m_KeyList.last(), QStringLiteral("Ctrl+Z"));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), LoadStringFromID(1413));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), LoadStringFromID(1414));
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    EXPECT_EQ(model.headerData(0, Qt::Vertical, Qt::TextAlignmentRole).toInt(), 132);
    EXPECT_EQ(model.index(3, 0).data(Qt::TextAlignmentRole).toInt(), 132);
    EXPECT_EQ(int(model.flags(model.index(0, 0))), 33);
    EXPECT_EQ(int(model.flags(model.index(0, 1))), 35);
    EXPECT_FALSE(model.index(0, 0).data(Qt::BackgroundRole).isValid());
    EXPECT_TRUE(guard.failures().isEmpty()) << guard.report();
}

// A stored value that is no usable key index must not index the key list:
// the row keeps its default key.
TEST_F(HotkeyModelTest, stored_bindings_are_read_and_unusable_ones_fall_back_to_the_default)
{
    struct Case {
        const char *key;
        QVariant stored;
        int row;
        QString shown;
    };
    const Case cases[] = {
        {"hotkey/RecordType", 0, 0, "F1"},
        {"hotkey/OpenPreview", 37, 1, "Ctrl+Z"},
        {"hotkey/OpenPlayBack", 38, 2, "Ctrl+C"},
        {"hotkey/OpenSystem", -1, 3, "Ctrl+D"},
        {"hotkey/OpenEvent", 100000, 4, "Ctrl+E"},
        {"hotkey/OpenMoniton", "abc", 5, "Ctrl+F"},
        {"hotkey/LockScreen", "11", 7, "F12"},
    };
    for (const Case &c : cases)
        setSetting(QLatin1String(c.key), c.stored);
    HotkeyItemModel model;
    ModelTesterGuard guard(&model);
    for (const Case &c : cases)
        EXPECT_EQ(model.index(c.row, 1).data().toString(), c.shown) << c.key;
    EXPECT_EQ(model.keyIndices().at(2), 14);

    // The defaults come back without the settings file being written.
    model.initModel(true);
    EXPECT_EQ(keyTexts(model), kDefaultKeys);
    EXPECT_EQ(KvAppSettingItemBase::settings()->value("hotkey/RecordType").toInt(), 0);
    EXPECT_EQ(KvAppSettingItemBase::settings()->value("hotkey/OpenPlayBack").toInt(), 38);
    EXPECT_TRUE(guard.failures().isEmpty()) << guard.report();
}

TEST_F(HotkeyModelTest, direct_device_login_shows_four_actions_with_their_own_keys)
{
    KvAppSettings::setLoginTypeSource([] { return 1; });
    setSetting("hotkey/AlarmSound", 2);
    HotkeyItemModel model;
    ModelTesterGuard guard(&model);
    ASSERT_EQ(model.rowCount(), 4);
    const int ids[] = {2743, 4, 440, 1411};
    const QStringList keys = {"Ctrl+A", "Ctrl+E", "Ctrl+U", "F3"};
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(model.index(r, 0).data().toString(), LoadStringFromID(ids[r])) << r;
        EXPECT_EQ(model.index(r, 1).data().toString(), keys.at(r)) << r;
    }
    EXPECT_EQ(model.settingsKeys(),
              (QStringList{"hotkey/RecordType", "hotkey/OpenEvent", "hotkey/LockScreen", "hotkey/AlarmSound"}));
    EXPECT_TRUE(guard.failures().isEmpty()) << guard.report();
}

TEST_F(HotkeyModelTest, edits_store_through_the_delegate_slot_and_set_data_only_reports)
{
    HotkeyItemModel model;
    ModelTesterGuard guard(&model);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.ModifyHotRes(3, 5);
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_EQ(model.index(3, 1).data().toString(), QStringLiteral("F6"));
    EXPECT_TRUE(model.setData(model.index(3, 1), QStringLiteral("F9")));
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(model.index(3, 1).data().toString(), QStringLiteral("F6"));
    EXPECT_FALSE(model.setData(QModelIndex(), 1));
    model.ModifyHotRes(11, 1); // no such row: ignored
    model.ModifyHotRes(-1, 1);
    EXPECT_EQ(model.keyIndices().size(), 11);
    EXPECT_TRUE(guard.failures().isEmpty()) << guard.report();
}

TEST_F(HotkeyModelTest, edition_colours_rows_and_renames_the_monitor_action)
{
    KvAppSettings::instance()->isEditionA = true;
    KvAppSettings::instance()->isTolva = true;
    HotkeyItemModel model;
    EXPECT_EQ(model.index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor("#f5f7f8"));
    EXPECT_EQ(model.index(1, 1).data(Qt::BackgroundRole).value<QColor>(), QColor("#c1c1c1"));
    EXPECT_EQ(model.index(5, 0).data().toString(), LoadStringFromID(2625));

    // Each is selected by its edition string; another edition shades nothing.
    KvAppSettings::instance()->InitCampany(QStringLiteral("EDITIONA"), QStringLiteral("1.0.0"), false, false);
    HotkeyItemModel shaded;
    EXPECT_EQ(shaded.index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor("#c1c1c1"));
    EXPECT_EQ(shaded.index(5, 0).data().toString(), LoadStringFromID(630));
    KvAppSettings::instance()->InitCampany(QStringLiteral("TOLVA"), QStringLiteral("1.0.0"), false, false);
    HotkeyItemModel tolva;
    EXPECT_FALSE(tolva.index(1, 0).data(Qt::BackgroundRole).isValid());
    EXPECT_EQ(tolva.index(5, 0).data().toString(), LoadStringFromID(2625));
}

TEST_F(HotkeyModelTest, table_shows_every_action_and_key_readably)
{
    HotkeyItemModel model;
    QTableView view;
    view.setModel(&model);
    view.resize(420, 420);
    view.horizontalHeader()->setStretchLastSection(true);
    view.setColumnWidth(0, 220);
    savePicture(view, "hotkey_model", true);
}

} // namespace

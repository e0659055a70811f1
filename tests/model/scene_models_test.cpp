// The scene channel and group tables: row keys, the shown and stored names of
// outputs and alarm types, and what setData and the page's slots change.
// Texts that differ from the device's own names ("Kanal", "Lokal") show that
// every name is translated both ways.
#include "CXmlLanguage.h"
#include "ModelTesterGuard.h"
#include "kvSceneModels.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

using Entry = QMap<QString, QVariant>;

class SceneModelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QMap<int, QString> texts = {{1051, "Kanal"}, {1520, "Lokal"}, {940, "Gruppe"}, {1381, "Mensch"},
                                          {917, "Fahrzeug"}, {2059, "Motorrad"}, {2190, "Fahrrad"}};
        const QString path = m_dir.filePath("test.xml");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QTextStream out(&f);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><language>";
        for (int id = 0; id <= 2200; ++id)
            out << "<string>" << texts.value(id) << "</string>";
        out << "</language>";
        f.close();
        InitXmlLanguage(path);
    }
    void TearDown() override { UnInitXmlLanguage(); }

    // The model only keeps the pointer; it never reaches into the device.
    DeviceIteminfo *someDevice() { return reinterpret_cast<DeviceIteminfo *>(&m_deviceStandIn); }

    static QJsonObject outputRange(const QStringList &names)
    {
        return QJsonObject{{"items", QJsonObject{{"items", QJsonArray::fromStringList(names)}}}};
    }

    static void fillChannels(kvSceneChannelModel &m)
    {
        const QJsonObject outputs = outputRange({"Local1", "CH2", "Siren"});
        m.rangeMap["CH1"] = Entry{{"chn_alarm_out", outputs}};
        m.rangeMap["CH2"] = Entry{{"chn_alarm_out", outputs}};
        m.rangeMap["CH3"] = Entry{{"chn_alarm_out", outputs}};
        m.valueMap["CH1"] = Entry{{"channel_switch", true},
                                  {"channel_group", -1},
                                  {"channel_capacity", 5},
                                  {"chn_set_enable", true},
                                  {"chn_buzzer", "10s"},
                                  {"chn_latch_time", "20"},
                                  {"chn_alarm_out", QJsonArray{"Local1", "CH2"}}};
        m.valueMap["CH2"] = Entry{{"channel_switch", true}, {"channel_group", 2}, {"channel_capacity", 7}};
        // CH3 has no value entry.
        m.resetModel();
    }

    QTemporaryDir m_dir;
    int m_deviceStandIn = 0;
};

TEST_F(SceneModelsTest, empty_models_and_the_channel_model_without_a_device_show_nothing)
{
    kvSceneChannelModel channels;
    kvSceneGroupModel groups;
    EXPECT_EQ(channels.rowCount(), 0);
    EXPECT_EQ(channels.columnCount(), 5);
    EXPECT_EQ(groups.columnCount(), 8);
    EXPECT_EQ(channels.getChannelstr(0), QString());

    fillChannels(channels);
    ModelTesterGuard guard(&channels);
    QSignalSpy changed(&channels, &QAbstractItemModel::dataChanged);
    EXPECT_EQ(channels.rowCount(), 3);
    EXPECT_FALSE(channels.index(0, 0).data().isValid());
    EXPECT_FALSE(channels.index(0, 0).data(Qt::TextAlignmentRole).isValid());
    EXPECT_FALSE(channels.setData(channels.index(0, 2), 9, kvscene::ValueRole));
    channels.changeqspin(0, 9);
    EXPECT_EQ(channels.valueMap["CH1"]["channel_capacity"].toInt(), 5);
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_TRUE(guard.failures().isEmpty()) << guard.report();
}

TEST_F(SceneModelsTest, channel_cells_translate_names_and_outputs_round_trip)
{
    kvSceneChannelModel m;
    fillChannels(m);
    m.setCurDevice(someDevice());
    ModelTesterGuard guard(&m);
    EXPECT_EQ(m.index(0, 0).data().toString(), QStringLiteral("Kanal1"));
    EXPECT_EQ(m.index(2, 3).data(Qt::TextAlignmentRole).toInt(), 132);
    EXPECT_TRUE(m.index(0, 1).data(kvscene::ValueRole).toBool());
    EXPECT_TRUE(m.index(0, 1).data(kvscene::EnabledRole).toBool());
    EXPECT_FALSE(m.index(1, 1).data(kvscene::EnabledRole).toBool()); // in group 2
    EXPECT_EQ(m.index(1, 2).data(kvscene::ValueRole).toInt(), 7);
    EXPECT_EQ(m.index(0, 4).data(kvscene::ValueRole).toString(), QStringLiteral("10s"));
    EXPECT_EQ(m.index(0, 4).data(kvscene::SecondValueRole).toString(), QStringLiteral("20"));
    EXPECT_EQ(m.index(0, 4).data(kvscene::SelectedOutputsRole).toStringList(),
              (QStringList{"Lokal1", "Kanal2"}));
    EXPECT_EQ(m.index(0, 4).data(kvscene::OutputChoicesRole).toStringList(),
              (QStringList{"Lokal1", "Kanal2", "Siren"}));
    EXPECT_FALSE(m.index(2, 1).data(kvscene::ValueRole).toBool()); // missing entry reads empty

    // The shown list written back restores the device's names.
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(m.setData(m.index(1, 4), QStringList{"Kanal2", "Lokal1", "Siren"}, kvscene::SelectedOutputsRole));
    EXPECT_EQ(m.valueMap["CH2"]["chn_alarm_out"].toJsonArray(), (QJsonArray{"CH2", "Local1", "Siren"}));
    EXPECT_TRUE(m.setData(m.index(1, 2), 12, kvscene::ValueRole));
    EXPECT_EQ(m.valueMap["CH2"]["channel_capacity"].toInt(), 12);
    EXPECT_TRUE(m.setData(m.index(1, 1), false, kvscene::ValueRole));
    EXPECT_FALSE(m.valueMap["CH2"]["channel_switch"].toBool());
    EXPECT_EQ(changed.size(), 3);
    // A cell the table does not list: reported, not handled.
    EXPECT_FALSE(m.setData(m.index(1, 3), true, kvscene::ValueRole));
    EXPECT_EQ(changed.size(), 4);
    // A row without a value entry is refused silently.
    EXPECT_FALSE(m.setData(m.index(2, 2), 3, kvscene::ValueRole));
    EXPECT_EQ(changed.size(), 4);
    EXPECT_FALSE(m.valueMap.contains("CH3"));
    EXPECT_EQ(int(m.flags(m.index(0, 1))), int(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled));
    EXPECT_EQ(int(m.flags(m.index(0, 2))), int(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled));
    EXPECT_EQ(int(m.flags(m.index(0, 4))), int(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
    EXPECT_TRUE(guard.failures().isEmpty()) << guard.report();
}

TEST_F(SceneModelsTest, ip_channel_keys_come_from_the_row_number)
{
    kvSceneChannelModel m;
    m.rangeMap["IP_CH1"] = Entry{{"x", 1}};
    m.rangeMap["IP_CH3"] = Entry{{"x", 1}};
    m.valueMap["IP_CH2"] = Entry{{"channel_group", -1}};
    m.setCurDevice(someDevice());
    EXPECT_EQ(m.getChannelstr(0), QStringLiteral("IP_CH1"));
    EXPECT_EQ(m.getChannelstr(1), QStringLiteral("IP_CH2")); // not the map's "IP_CH3"
    EXPECT_EQ(m.index(1, 0).data().toString(), QStringLiteral("IP Kanal2"));
    EXPECT_TRUE(m.index(1, 1).data(kvscene::EnabledRole).toBool());
}

TEST_F(SceneModelsTest, header_switch_leaves_grouped_channels_and_pick_list_sets_groups)
{
    kvSceneChannelModel m;
    fillChannels(m);
    m.setCurDevice(someDevice());
    ModelTesterGuard guard(&m);
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    m.changeEnableStateSlot(false);
    EXPECT_FALSE(m.valueMap["CH1"]["channel_switch"].toBool());
    EXPECT_TRUE(m.valueMap["CH2"]["channel_switch"].toBool()); // in a group: kept
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), m.index(0, 1));
    EXPECT_EQ(changed.at(0).at(1).toModelIndex(), m.index(1, 1));

    changed.clear();
    m.setGroupChannel("3", "Kanal1", Qt::Checked);
    EXPECT_EQ(m.valueMap["CH1"]["channel_group"].toInt(), 3);
    m.setGroupChannel("3", "Kanal1", Qt::PartiallyChecked); // no change, still reported
    EXPECT_EQ(m.valueMap["CH1"]["channel_group"].toInt(), 3);
    m.setGroupChannel("3", "Kanal2", Qt::Unchecked);
    EXPECT_EQ(m.valueMap["CH2"]["channel_group"].toInt(), -1);
    EXPECT_EQ(changed.size(), 3);
    m.setGroupChannel("3", "Kanal3", Qt::Checked); // no value entry: nothing at all
    EXPECT_EQ(changed.size(), 3);
    EXPECT_FALSE(m.valueMap.contains("CH3"));

    m.changeqspin(1, 40); // silent
    EXPECT_EQ(m.valueMap["CH2"]["channel_capacity"].toInt(), 40);
    EXPECT_EQ(changed.size(), 3);
    EXPECT_TRUE(guard.failures().isEmpty()) << guard.report();
}

TEST_F(SceneModelsTest, group_types_translate_and_slots_change_values)
{
    kvSceneGroupModel m;
    const QJsonObject types{{"items", QJsonArray{"Person", "Vehicle", "Fire"}}};
    const QJsonObject personOnly{{"items", QJsonArray{"Person"}}};
    m.rangeMap["Group1"] = Entry{{"alarm_type", types}, {"grp_alarm_out", outputRange({"Local1"})}};
    m.rangeMap["Group2"] = Entry{{"alarm_type", personOnly}};
    m.valueMap["Group1"] = Entry{{"group_switch", true},     {"group_capacity", 30}, {"start_time", "08:00:00"},
                                 {"end_time", "18:00:00"},   {"alarm_type", "Vehicle"},
                                 {"grp_alarm_out", QJsonArray{"Local1"}}};
    m.valueMap["Group2"] = Entry{{"group_switch", false}, {"alarm_type", "Fire"}};
    m.resetModel();
    ModelTesterGuard guard(&m);

    EXPECT_EQ(m.index(1, 0).data().toString(), QStringLiteral("Gruppe2"));
    EXPECT_FALSE(m.index(0, 1).data(kvscene::ValueRole).isValid());
    EXPECT_EQ(m.index(0, 3).data(kvscene::ValueRole).toInt(), 30);
    EXPECT_EQ(m.index(0, 4).data(kvscene::ValueRole).toString(), QStringLiteral("08:00:00"));
    EXPECT_EQ(m.index(0, 6).data(kvscene::ValueRole).toString(), QStringLiteral("Fahrzeug"));
    EXPECT_EQ(m.index(1, 6).data(kvscene::ValueRole).toString(), QStringLiteral("Fire")); // unknown: as stored
    EXPECT_EQ(m.index(0, 6).data(kvscene::EnabledRole).toStringList(), (QStringList{"Mensch", "Fahrzeug"}));
    EXPECT_EQ(m.index(0, 7).data(kvscene::SelectedOutputsRole).toStringList(), QStringList{"Lokal1"});

    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(m.setData(m.index(0, 6), "Mensch", kvscene::ValueRole));
    EXPECT_EQ(m.valueMap["Group1"]["alarm_type"].toString(), QStringLiteral("Person"));
    EXPECT_TRUE(m.setData(m.index(1, 6), "Fire", kvscene::ValueRole));
    EXPECT_EQ(m.valueMap["Group2"]["alarm_type"].toString(), QStringLiteral("Fire"));
    EXPECT_FALSE(m.setData(m.index(0, 1), 1, kvscene::ValueRole)); // unhandled, still reported
    EXPECT_EQ(changed.size(), 3);

    changed.clear();
    m.changeTypeSlot("Vehicle"); // group 2's range has no "Vehicle"
    EXPECT_EQ(m.valueMap["Group1"]["alarm_type"].toString(), QStringLiteral("Vehicle"));
    EXPECT_EQ(m.valueMap["Group2"]["alarm_type"].toString(), QStringLiteral("Fire"));
    m.changeEnableStateSlot(true);
    EXPECT_TRUE(m.valueMap["Group2"]["group_switch"].toBool());
    EXPECT_EQ(changed.size(), 2);

    changed.clear();
    m.changeqspin(1, 44);
    m.changeTimeedit("09:30:00", 0, 4);
    m.changeTimeedit("19:30:00", 0, 5);
    m.changeTimeedit("00:00:00", 0, 3);
    m.changeCombobox("Mensch", 1);
    EXPECT_EQ(m.valueMap["Group2"]["group_capacity"].toInt(), 44);
    EXPECT_EQ(m.valueMap["Group1"]["start_time"].toString(), QStringLiteral("09:30:00"));
    EXPECT_EQ(m.valueMap["Group1"]["end_time"].toString(), QStringLiteral("19:30:00"));
    EXPECT_EQ(m.valueMap["Group2"]["alarm_type"].toString(), QStringLiteral("Person"));
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_EQ(int(m.flags(m.index(0, 6))), int(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled));
    EXPECT_EQ(int(m.flags(m.index(0, 7))), int(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
    EXPECT_TRUE(guard.failures().isEmpty()) << guard.report();
}

} // namespace

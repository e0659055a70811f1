// KvEquipmentModel as a table (columns, roles, header check states, filter)
// and its duplicate checks and free names.
#include "EquipmentModelAids.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QSortFilterProxyModel>

TEST_F(EquipmentModelTest, empty_model_has_no_rows_and_unchecked_headers)
{
    // The spy has to exist before analyseDataChange, as it records only signals sent after its
    // construction.
    QSignalSpy header(model.get(), &KvEquipmentModel::checkStateToCustomHeaderView);
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(model->columnCount(), 13);
    model->analyseDataChange();
    // One pass sends two signals. The count is asserted, not just expected, because the next lines
    // read entries 0 and 1 and would run past the end of a shorter list.
    ASSERT_EQ(header.size(), 2);
    EXPECT_EQ(header.at(0).at(0).value<Qt::CheckState>(), Qt::Unchecked);
    EXPECT_EQ(header.at(1).at(0).value<Qt::CheckState>(), Qt::Unchecked);
    EXPECT_TRUE(model->getSelectDevice().isEmpty());
    EXPECT_FALSE(model->hasDevPlaying());
    // With no rows, reading gives an invalid QVariant and writing returns false.
    EXPECT_FALSE(model->data(cell(0, 2)).isValid());
    EXPECT_FALSE(model->setData(cell(0, 0), true, Qt::CheckStateRole));
    // With 13 columns the valid sections are 0 to 12, so 13 is the first one past the end.
    // Vertical headers give nothing even for a number that is valid horizontally.
    EXPECT_EQ(model->headerData(13, Qt::Horizontal).isValid(), false);
    EXPECT_EQ(model->headerData(2, Qt::Vertical).isValid(), false);
}

TEST_F(EquipmentModelTest, columns_show_the_device_fields)
{
    DeviceIteminfo *a = addDevice(1, QStringLiteral("yard"));
    // With these two type numbers column 4 shows "NVR" and not the stored text; the second device,
    // with factory type 6, shows its own m_equipmentType.
    a->m_factoryType = 1;
    a->m_devType = 3;
    a->m_equipmentType = QStringLiteral("stored");
    a->m_agreementType = QStringLiteral("Private");
    a->m_version = QStringLiteral("V1.2");
    // The two channel counts differ on purpose: column 10 has to show the 4 of m_sysChannelNum
    // here, while the second device has 8 in both.
    a->m_channelNum = 8;
    a->m_sysChannelNum = 4;
    DeviceIteminfo *b = addDevice(2, QStringLiteral("gate"));
    b->m_factoryType = 6;
    b->m_equipmentType = QStringLiteral("NVR-16");
    b->m_channelNum = 8;
    b->m_sysChannelNum = 8;
    // With the P2P id checked and the address cleared, column 3 is an empty string and column 11
    // has no value at all, whereas the first device gives one there.
    b->m_p2pIdChecked = true;
    b->m_address.clear();

    // Row numbers shown to the user start at 1, so source row 0 reads 1 as long as no proxy is
    // set.
    EXPECT_EQ(model->data(cell(0, 1)).toInt(), 1);
    EXPECT_EQ(model->data(cell(0, 2)).toString(), QStringLiteral("yard"));
    EXPECT_EQ(model->data(cell(0, 4)).toString(), QStringLiteral("NVR"));
    EXPECT_EQ(model->data(cell(1, 4)).toString(), QStringLiteral("NVR-16"));
    EXPECT_EQ(model->data(cell(0, 5)).toString(), QStringLiteral("Private"));
    EXPECT_EQ(model->data(cell(0, 6)).toString(), QStringLiteral("V1.2"));
    // The port is not set in this test; 9000 is what addDevice gives a device.
    EXPECT_EQ(model->data(cell(0, 9)).toUInt(), 9000u);
    EXPECT_EQ(model->data(cell(0, 10)).toUInt(), 4u);
    EXPECT_EQ(model->data(cell(1, 10)).toUInt(), 8u);
    EXPECT_EQ(model->data(cell(1, 3)).toString(), QString());
    EXPECT_FALSE(model->data(cell(1, 11)).isValid());
    EXPECT_TRUE(model->data(cell(0, 11)).isValid());
    EXPECT_FALSE(model->data(cell(0, 7)).isValid());
    EXPECT_EQ(model->data(cell(0, 12), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    // Columns 0 and 8 carry check boxes. The mask leaves out the other item flags, so the test
    // does not depend on them.
    EXPECT_EQ(model->flags(cell(0, 0)) & Qt::ItemIsUserCheckable, Qt::ItemIsUserCheckable);
    EXPECT_EQ(model->flags(cell(0, 8)) & Qt::ItemIsUserCheckable, Qt::ItemIsUserCheckable);
    EXPECT_EQ(model->flags(cell(0, 2)) & Qt::ItemIsUserCheckable, Qt::NoItemFlags);

    // The row number follows the proxy's order.
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(model.get());
    model->setProxyModel(&proxy);
    // By name "gate" comes before "yard", so source row 1 gets number 1 and source row 0 gets
    // number 2. The source rows themselves do not move; only the number in column 1 follows the
    // proxy.
    proxy.sort(2, Qt::AscendingOrder);
    EXPECT_EQ(model->data(cell(1, 1)).toInt(), 1);
    EXPECT_EQ(model->data(cell(0, 1)).toInt(), 2);
}

TEST_F(EquipmentModelTest, roles_report_login_lock_and_upgrade_state)
{
    // The roles are read straight from the device's current fields, so this test alters a field
    // and asks again without telling the model of a change.
    DeviceIteminfo *d = addDevice(1);
    d->m_connectStatus = 12;
    d->m_loginLimitCount = QStringLiteral("3");
    d->m_lockSeconds = QStringLiteral("20");
    d->m_supportRecoverPwd = 1;
    d->m_useRecoverPwd = 1;
    d->m_recover_password_show = true;
    // The connection state travels as a number, but the login limit and the lock time stay strings
    // in the JSON object, so a reader has to fetch them with toString.
    const QJsonObject lock = model->data(cell(0, 0), KvEquipmentModel::DevLockInfoRole).toJsonObject();
    EXPECT_EQ(lock.value(QStringLiteral("m_nConnStatus")).toInt(), 12);
    EXPECT_EQ(lock.value(QStringLiteral("loginlimitcount")).toString(), QStringLiteral("3"));
    EXPECT_EQ(lock.value(QStringLiteral("times")).toString(), QStringLiteral("20"));
    EXPECT_TRUE(model->data(cell(0, 0), KvEquipmentModel::DevRecoverSupportRole).toBool());
    EXPECT_TRUE(model->data(cell(0, 0), KvEquipmentModel::DevRecoverShowRole).toBool());
    // With authentication needed the entry shows only online and enabled.
    d->m_recoverPwdNeedAuth = true;
    // Support, use and show are still set as above; the need for authentication alone turns the
    // answer to false while the state is 12 and the recovery is not enabled.
    EXPECT_FALSE(model->data(cell(0, 0), KvEquipmentModel::DevRecoverShowRole).toBool());
    d->m_connectStatus = 1;
    d->m_setRecoverPwdEnable = true;
    EXPECT_TRUE(model->data(cell(0, 0), KvEquipmentModel::DevRecoverShowRole).toBool());

    // Without an upgrade the role gives an invalid value rather than 0, so a view can tell "no
    // upgrade" from "just started".
    EXPECT_FALSE(model->data(cell(0, 0), KvEquipmentModel::DevUpgradeProgressRole).isValid());
    d->m_upgradeState = 1;
    d->m_upgradeProgress = 42;
    EXPECT_EQ(model->data(cell(0, 0), KvEquipmentModel::DevUpgradeProgressRole).toInt(), 42);
    // Real protocol 2 gives no HTTP link, 1 does.
    d->m_realProtocol = 2;
    EXPECT_FALSE(model->data(cell(0, 0), KvEquipmentModel::DevHttpLinkRole).toBool());
    d->m_realProtocol = 1;
    EXPECT_TRUE(model->data(cell(0, 0), KvEquipmentModel::DevHttpLinkRole).toBool());
}

TEST_F(EquipmentModelTest, header_state_follows_the_row_checks)
{
    addDevices(3);
    QSignalSpy header(model.get(), &KvEquipmentModel::checkStateToCustomHeaderView);
    // Reads the state from the newest signal. The spy must already hold one, since last() on an
    // empty list is not allowed.
    auto lastState = [&] { return header.last().at(0).value<Qt::CheckState>(); };
    // The check role takes a plain bool as well as Qt::Checked, as the next row shows. One of
    // three rows gives PartiallyChecked, three of three give Checked, and clearing the middle one
    // leads back to PartiallyChecked.
    EXPECT_TRUE(model->setData(cell(0, 0), true, Qt::CheckStateRole));
    EXPECT_EQ(lastState(), Qt::PartiallyChecked);
    model->setData(cell(1, 0), Qt::Checked, Qt::CheckStateRole);
    model->setData(cell(2, 0), true, Qt::CheckStateRole);
    EXPECT_EQ(lastState(), Qt::Checked);
    EXPECT_EQ(header.last().at(1).toInt(), 0);
    model->setData(cell(1, 0), false, Qt::CheckStateRole);
    EXPECT_EQ(lastState(), Qt::PartiallyChecked);
    // The selection comes back in row order: rows 0 and 2 are left after row 1 was cleared.
    EXPECT_EQ(model->getSelectDevice(), (QList<DeviceIteminfo *>{devices[0].get(), devices[2].get()}));
    // An invalid QVariant is refused instead of being read as "unchecked".
    EXPECT_FALSE(model->setData(cell(0, 0), QVariant(), Qt::CheckStateRole));

    // The header's select-all box reaches every row; it sends nothing back.
    header.clear();
    model->onCheckStateCustomChange(true, 0);
    EXPECT_EQ(model->getSelectDevice().size(), 3);
    EXPECT_TRUE(header.isEmpty());
}

TEST_F(EquipmentModelTest, filter_keeps_matching_devices_and_an_empty_pattern_restores_all)
{
    addDevice(1, QStringLiteral("a.b"));
    addDevice(2, QStringLiteral("axb"));
    addDevice(3, QStringLiteral("gate"));
    // FixedString makes the dot an ordinary character: "A.B" finds "a.b" but not "axb", which a
    // regular expression would also match. Case is ignored.
    model->filterInputDevByName(QRegExp(QStringLiteral("A.B"), Qt::CaseInsensitive, QRegExp::FixedString));
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->getDeviceByRow(0), devices[0].get());
    model->filterInputDevByIp(QRegExp(QStringLiteral("192.168"), Qt::CaseInsensitive, QRegExp::FixedString));
    EXPECT_EQ(model->rowCount(), 0);
    // The empty name pattern brings back all three devices although the address filter was the
    // last one set, so a name filter starts from the full list and not from the rows still shown.
    model->filterInputDevByName(QRegExp(QString(), Qt::CaseInsensitive, QRegExp::FixedString));
    EXPECT_EQ(model->rowCount(), 3);
}

TEST_F(EquipmentModelTest, lookups_by_group_and_mac)
{
    DeviceIteminfo *a = addDevice(1);
    DeviceIteminfo *b = addDevice(2);
    a->m_groupId = 77;
    b->m_groupId = 77;
    a->m_macAddr = QStringLiteral("AA-BB-CC-00-11-22");
    // Two devices share group 77 and the one added later is returned. An unknown group gives
    // nullptr, so callers have to check.
    EXPECT_EQ(model->getDevItemByGrpID(77), b);
    EXPECT_EQ(model->getDevItemByGrpID(78), nullptr);
    EXPECT_EQ(model->getDevItemByMac(QStringLiteral("AA-BB-CC-00-11-22")), a);
    // MAC addresses are compared with case, so a caller has to pass the form that is stored.
    EXPECT_EQ(model->getDevItemByMac(QStringLiteral("aa-bb-cc-00-11-22")), nullptr);
    EXPECT_EQ(model->getDevItemByID(2), b);
}

TEST_F(EquipmentModelTest, renames_rekey_the_name_map)
{
    DeviceIteminfo *a = addDevice(5, QStringLiteral("old"));
    // The rename goes through the model so that its name map lets go of "old" and takes "new"; the
    // test then sets the device's own m_name to match.
    model->setDeviceName(5, QStringLiteral("new"));
    a->m_name = QStringLiteral("new");
    // "old" is free again and comes back without a number, while "new" is taken and yields
    // "new(1)".
    EXPECT_EQ(model->getNewDevName(QStringLiteral("old"), QStringLiteral("old")), QStringLiteral("old"));
    EXPECT_EQ(model->getNewDevName(QStringLiteral("new"), QStringLiteral("new")), QStringLiteral("new(1)"));
    // Adding a device of a taken name maps the name to the new id.
    addDevice(6, QStringLiteral("new"));
    // The answer is "new(2)" and not "new(1)", because the call above has already handed out
    // "new(1)" even though no device bears it.
    EXPECT_EQ(model->getNewDevName(QStringLiteral("new"), QStringLiteral("new")), QStringLiteral("new(2)"));
}

TEST_F(EquipmentModelTest, free_names_count_on_within_a_call_and_reserve_what_they_give)
{
    addDevice(1, QStringLiteral("N"));
    addDevice(2, QStringLiteral("N(1)"));
    // "N" and "N(1)" belong to devices, so the first free name is "N(2)". Asking reserves the
    // answer, hence the same question then gives "N(3)". The call is therefore no mere query: each
    // use takes up a name.
    EXPECT_EQ(model->getNewDevName(QStringLiteral("N"), QStringLiteral("N")), QStringLiteral("N(2)"));
    EXPECT_EQ(model->getNewDevName(QStringLiteral("N"), QStringLiteral("N")), QStringLiteral("N(3)"));
    EXPECT_EQ(model->getNewDevName(QStringLiteral("M"), QStringLiteral("M")), QStringLiteral("M"));
}

// ---- clashes --------------------------------------------------------------------------------

namespace {

// Selects which of the model's checks a case runs. They differ in what they compare and in whether
// they heed the filter, so each has its own cases.
enum class Check { Name, Address, P2P, Same, Added };

// One row of the table below. Inputs that a check does not use are left at 0 or empty.
struct ClashCase {
    const char *name;
    Check check;
    qint64 id;        // the device being checked (its own id never clashes)
    QString text;     // name, address or P2P id
    int port;
    // Only Check::Added reads this: a negative value means that text is a P2P id, any other value
    // is the second port to try with the address.
    int port2;
    QString mac;
    bool filtered;    // the table shows only "gate" while checking
    bool expected;
    // Stays empty where nothing clashes. It is not compared for Name and Added, as those two calls
    // report no device name.
    QString clashName;
};

// The test framework finds this by the argument's type, so it has to stay in the namespace of
// ClashCase. Failures then show the case's name instead of its raw bytes.
void PrintTo(const ClashCase &c, std::ostream *os) { *os << c.name; }

class Clashes : public EquipmentModelTest, public ::testing::WithParamInterface<ClashCase> {
protected:
    // 1 "yard" by address 010.000.001.005:9000 with a MAC; 2 "gate" by P2P id
    // ABC123 with address 10.0.1.6:9000; 3 "door" by address with the P2P id
    // XYZ (not a P2P login).
    void fill()
    {
        DeviceIteminfo *yard = addDevice(1, QStringLiteral("yard"));
        // Stored with leading zeros so that the cases can tell a check that compares the numbers
        // from one that compares the stored text.
        yard->m_address = QStringLiteral("010.000.001.005");
        yard->m_macAddr = QStringLiteral("AA-BB-CC-DD-EE-FF");
        DeviceIteminfo *gate = addDevice(2, QStringLiteral("gate"));
        // Login type 3 makes this a P2P login, so its id counts in checkP2PID and its address does
        // not count in the address check. "door" has an id but keeps its login type, which
        // reverses both.
        gate->m_loginType = 3;
        gate->m_p2pId = QStringLiteral("ABC123");
        gate->m_address = QStringLiteral("10.0.1.6");
        DeviceIteminfo *door = addDevice(3, QStringLiteral("door"));
        door->m_address = QStringLiteral("10.0.1.7");
        door->m_p2pId = QStringLiteral("XYZ");
    }
};

} // namespace

TEST_P(Clashes, decide_on_id_name_address_p2p_and_mac)
{
    const ClashCase &c = GetParam();
    fill();
    // The filter is set after fill, so that "yard" and "door" exist in the model but are not among
    // its shown rows.
    if (c.filtered)
        model->filterInputDevByName(QRegExp(QStringLiteral("gate"), Qt::CaseInsensitive, QRegExp::FixedString));
    // An output argument of two of the checks. It starts empty, which is what a case without a
    // clash expects to find afterwards.
    QString name;
    bool result = false;
    switch (c.check) {
    case Check::Name:
        result = model->checkDevice(c.id, c.text);
        break;
    case Check::Address:
        result = model->checkDevice(c.id, c.text, c.port, name);
        break;
    case Check::P2P:
        result = model->checkP2PID(c.id, c.text, name);
        break;
    case Check::Same: {
        // Here the id is a reason to match, not to be left out: id 3 finds "door" although the
        // address given is 1.2.3.4. With the unknown id 9 the address and port decide.
        DeviceIteminfo *same = model->getSameDevice(quint64(c.id), c.text, c.port);
        result = same != nullptr;
        name = same ? same->m_name : QString();
        break;
    }
    case Check::Added:
        // The text goes into one of the first two arguments and the other stays empty, so each
        // case tests either the P2P id or the address.
        result = model->getDeviceAddStatus(c.port2 < 0 ? c.text : QString(), c.port2 < 0 ? QString() : c.text,
                                           c.port, c.port2, c.mac);
        break;
    }
    EXPECT_EQ(result, c.expected);
    if (c.check != Check::Name && c.check != Check::Added)
        EXPECT_EQ(name, c.clashName);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, Clashes,
    ::testing::Values(
        ClashCase{"name_of_another_device", Check::Name, 9, "yard", 0, 0, {}, false, true, {}},
        ClashCase{"name_of_the_device_itself", Check::Name, 1, "yard", 0, 0, {}, false, false, {}},
        ClashCase{"name_differs_in_case", Check::Name, 9, "Yard", 0, 0, {}, false, false, {}},
        ClashCase{"leading_zeros_match_plain_quad", Check::Address, 9, "10.0.1.5", 9000, 0, {}, false, true, "yard"},
        ClashCase{"address_of_the_device_itself", Check::Address, 1, "10.0.1.5", 9000, 0, {}, false, false, {}},
        ClashCase{"address_other_port", Check::Address, 9, "10.0.1.5", 9001, 0, {}, false, false, {}},
        ClashCase{"address_of_a_p2p_device", Check::Address, 9, "10.0.1.6", 9000, 0, {}, false, false, {}},
        ClashCase{"address_hidden_by_filter", Check::Address, 9, "10.0.1.5", 9000, 0, {}, true, false, {}},
        ClashCase{"p2p_id_of_a_p2p_device", Check::P2P, 9, "ABC123", 0, 0, {}, false, true, "gate"},
        ClashCase{"p2p_id_of_the_device_itself", Check::P2P, 2, "ABC123", 0, 0, {}, false, false, {}},
        ClashCase{"p2p_id_of_an_address_device", Check::P2P, 9, "XYZ", 0, 0, {}, false, false, {}},
        ClashCase{"same_device_by_id", Check::Same, 3, "1.2.3.4", 1, 0, {}, false, true, "door"},
        ClashCase{"same_device_by_plain_quad", Check::Same, 9, "10.0.1.5", 9000, 0, {}, false, true, "yard"},
        ClashCase{"added_by_p2p_id_while_filtered", Check::Added, 0, "XYZ", 0, -1, {}, true, true, {}},
        ClashCase{"added_needs_the_stored_form", Check::Added, 0, "10.0.1.5", 9000, 80, {}, false, false, {}},
        ClashCase{"added_by_stored_address_second_port", Check::Added, 0, "010.000.001.005", 80, 9000, {}, false,
                  true, {}},
        ClashCase{"added_other_port_same_mac", Check::Added, 0, "10.9.9.9", 1, 2, "AA-BB-CC-DD-EE-FF", false, true,
                  {}},
        ClashCase{"added_other_port_no_mac", Check::Added, 0, "010.000.001.005", 1, 2, {}, false, false, {}}),
    [](const ::testing::TestParamInfo<ClashCase> &info) { return std::string(info.param.name); });

TEST_F(EquipmentModelTest, edit_that_cannot_be_stored_keeps_the_row_and_the_names)
{
    // No database runs here: the blocking store fails.
    DeviceIteminfo *a = addDevice(1, QStringLiteral("old"));
    // Built with makeDevice and not addDevice, so the edited copy is not one of the model's rows.
    // It bears the same id 1 as the device it is meant to replace.
    DeviceIteminfo *edited = makeDevice(1, QStringLiteral("new"));
    EXPECT_EQ(model->ModifyDeviceInfo(0, edited), -1);
    EXPECT_EQ(model->getDeviceByRow(0), a);
    EXPECT_EQ(model->getDevItemByID(1), a);
    // "old" is still taken, hence "old(1)", and "new" is still free, hence no number: the failed
    // edit left no trace in the name map.
    EXPECT_EQ(model->getNewDevName(QStringLiteral("old"), QStringLiteral("old")), QStringLiteral("old(1)"));
    EXPECT_EQ(model->getNewDevName(QStringLiteral("new"), QStringLiteral("new")), QStringLiteral("new"));
    EXPECT_EQ(model->ModifyDeviceInfo(5, edited), -1); // no such row
}

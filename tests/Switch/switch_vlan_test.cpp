// The VLAN pieces of the switch settings: the VLAN id rule, the VLAN and PVID
// tables with their delegates, the VLAN editor over the drawn front panel and
// the advanced settings page, whose editor runs through the dialog runner.
#include "Dialog_Base.h"
#include "KvAlarmConfigBtn.h"
#include "KvDialogRunner.h"
#include "KvThemeResources.h"
#include "Model_MsgHelper.h"
#include "SwitchSettingsAids.h"
#include "kvBaseLineEdit.h"
#include "kvRemoteSwitchSettingAdvancedConfig.h"
#include "kvRemoteSwitchSettingVlanItem.h"
#include "kvRemoteVlanModels.h"
#include "kvSwitchDevSimulation.h"
#include "kvSwitchPortTables.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegExpValidator>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>

#include <functional>

#include <gtest/gtest.h>

namespace {

using namespace switchtest;

// Entry i stands for port i + 1, so a flags or PVID array built here for the whole switch needs 18
// entries.
QJsonArray filled(int count, int value)
{
    QJsonArray out;
    for (int i = 0; i < count; ++i)
        out.append(value);
    return out;
}

// `ports` counts from 1 as on the front panel, the array from 0: withOnes({3, 5}) sets indexes 2
// and 4 and leaves the other 16 entries at 0. A port must lie between 1 and `count`, since the
// write goes straight to index p - 1.
QJsonArray withOnes(std::initializer_list<int> ports, int count = 18, int value = 1)
{
    QJsonArray out = filled(count, 0);
    for (int p : ports)
        out[p - 1] = value;
    return out;
}

// One element of "vlan_member". In `flags` a port's entry is 0 when it is outside the VLAN, 1 when
// it is untagged and 2 when it is tagged.
QJsonObject member(int id, int group, const char *name, const QJsonArray &flags)
{
    return QJsonObject{{"vlan_id", id}, {"group_id", group}, {"custom_alias", name}, {"flags", flags}};
}

// The config sits two levels down, under "data" and "advance_config", which is also where
// sentConfig looks in what the page sends. IGMP is fixed on and link aggregation fixed off, so a
// test can rely on those two values.
QJsonObject advanced(const QJsonArray &members, const QJsonArray &pvids, bool vlanOn = true, bool storm = false)
{
    const QJsonObject config{{"storm_switch", storm},     {"link_aggregation_switch", false}, {"igmp_switch", true},
                             {"vlan_switch", vlanOn},     {"vlan_member", members},           {"portAttrs", pvids}};
    return QJsonObject{{"htt_status", 200}, {"data", QJsonObject{{"advance_config", config}}}};
}

// Takes one recorded emission, not the spy. A level that is absent or is no object turns into an
// empty object, so a check for false or 0 on the result would also pass when the key was never
// sent; check for the key where that matters.
QJsonObject sentConfig(const QList<QVariant> &signal)
{
    return signal.at(0).toJsonObject().value("data").toObject().value("advance_config").toObject();
}

// The message helper and the dialog runner are process-wide, so the fixture installs them per test
// and has to take them out again.
class Vlan : public ::testing::Test {
protected:
    void SetUp() override
    {
        kvInitThemeResources();
        loadLanguage();
        Model_MsgHelper::setInstance(&helper);
    }
    void TearDown() override
    {
        // The runner set by runEditorWith captures this fixture, and the instance pointer refers
        // to its member `helper`. Both are reset before the fixture is destroyed, or a later
        // dialog or message would reach a dead object.
        kvwidgets::setDialogRunner(nullptr);
        Model_MsgHelper::setInstance(nullptr);
    }
    QString notice() { return kvtest::takeShownMessage(helper); }
    // The editor runs through `step`, then its Save is clicked; the
    // dialog's result is what the page sees.
    void runEditorWith(std::function<void(kvRemoteSwitchSettingVlanItem *)> step)
    {
        // The runner is stored and called later, when the page opens its dialog, long after this
        // method has returned. That is why `step` is captured by value. Whatever a step captures
        // by reference must still exist at that time.
        kvwidgets::setDialogRunner([this, step](Dialog_Base *d) {
            titles << d->getDialogTitle()->title();
            auto *editor = qobject_cast<kvRemoteSwitchSettingVlanItem *>(d->getMainWidget());
            // A dialog with some other content is answered with -1, the same value a test uses for
            // a cancelled editor. Its title has been recorded by then.
            if (!editor)
                return -1;
            d->show();
            // grab() paints the front panel at once, without waiting for the event loop, so `step`
            // works on a panel that has been drawn.
            editor->widget->grab();
            step(editor);
            // A step may finish the dialog itself, and a non-zero result then stands without a
            // click on Save. A step that closes the dialog with result 0 still gets the click.
            if (d->result() == 0)
                QTest::mouseClick(editor->m_pBtnSave, Qt::LeftButton);
            return d->result();
        });
    }
    // `position` counts from 0, unlike withOnes: 4 is Eth5 and 17 is G2. The rectangle is in the
    // coordinates of editor->widget, so the click must go to that widget and not to the editor
    // around it.
    static void clickPort(kvRemoteSwitchSettingVlanItem *editor, int position)
    {
        QTest::mouseClick(editor->widget, Qt::LeftButton, {}, kvSwitchDevSimulation::vlanPortRect(position).center());
    }

    Model_MsgHelper helper;
    // Grows by one title for every dialog that runs through runEditorWith's runner, so its length
    // also tells how many were opened.
    QStringList titles;
};

TEST_F(Vlan, vlan_id_rule_while_typing)
{
    // The validator is asked at every key, and a refused key leaves the text as it was. "4095"
    // stops at "409" because the 5 would pass 4094, "12345" loses its fifth digit, and "-1" loses
    // the sign but keeps the 1. "0" and "000" may be typed; zero is turned down at Save.
    const struct {
        const char *typed;
        const char *kept;
    } cases[] = {{"4094", "4094"}, {"4095", "409"}, {"007", "007"}, {"999", "999"}, {"000", "000"},
                 {"0", "0"},       {"12345", "1234"}, {"4100", "410"}, {"3999", "3999"}, {"5000", "500"},
                 {"7a", "7"},      {"-1", "1"}};
    for (const auto &c : cases) {
        kvBaseLineEdit field;
        // setValidator does not take ownership, so the field is passed as the parent and deletes
        // the validator with itself. The rule made without a parent further down is deleted by
        // hand.
        field.setValidator(kvvlan::newVlanIdValidator(&field));
        QTest::keyClicks(&field, QLatin1String(c.typed));
        EXPECT_EQ(field.text(), QLatin1String(c.kept)) << c.typed;
    }
    QRegExpValidator *rule = kvvlan::newVlanIdValidator(nullptr);
    QString text = QStringLiteral("4095");
    int pos = 4;
    // Invalid is the state that matters: a line edit drops a key for it, while an Intermediate
    // result would let 4095 stand in the field.
    EXPECT_EQ(rule->validate(text, pos), QValidator::Invalid);
    text = QStringLiteral("4094");
    EXPECT_EQ(rule->validate(text, pos), QValidator::Acceptable);
    delete rule;
}

TEST_F(Vlan, port_lists_and_port_names)
{
    kvRemoteVlanModel model;
    // Every run of ports starts with a space, and neighbours join into a range, even when there
    // are just two: ports 1, 2, 3, 5, 7 and 8 give " 1-3 5 7-8". A flag of 2 counts like a 1. The
    // text uses port numbers, so G1 appears as 17.
    const struct {
        QJsonArray ports;
        const char *text;
    } cases[] = {
        {withOnes({1, 2, 3, 4, 16}), " 1-4 16"},
        {filled(18, 1), " 1-18"},
        {withOnes({18}), " 18"},
        {withOnes({17, 18}), " 17-18"},
        {withOnes({7, 8}), " 7-8"},
        {withOnes({1, 2, 3, 5, 7, 8}), " 1-3 5 7-8"},
        {withOnes({2}, 18, 2), " 2"},
        {filled(18, 0), ""},
        {QJsonArray(), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(model.getPortString(c.ports), QLatin1String(c.text)) << c.text;

    // portName takes the index from 0, so 15 is the last Eth port and 16 the first G port.
    const struct {
        int index;
        const char *name;
    } names[] = {{0, "Eth1"}, {15, "Eth16"}, {16, "G1"}, {17, "G2"}};
    for (const auto &n : names)
        EXPECT_EQ(kvRemoteVlanPortModel::portName(n.index), QLatin1String(n.name));

    VlanStruct vlan;
    // QString tells null from empty. A fresh VlanStruct must hold an empty alias that is not null.
    EXPECT_FALSE(vlan.alias.isNull());
    EXPECT_TRUE(vlan.alias.isEmpty());
    vlan.vlanId = 10;
    vlan.alias = "cameras";
    vlan.untaggedPorts = withOnes({3, 4});
    vlan.taggedPorts = withOnes({17});
    model.setVlanList({vlan});
    // Column 0 is the id, 2 the untagged ports, 3 the tagged ones. Column 4 belongs to the row
    // buttons, so it gives no display text but still has an alignment and a header.
    EXPECT_EQ(model.index(0, 0).data().toInt(), 10);
    EXPECT_EQ(model.index(0, 2).data().toString(), " 3-4");
    EXPECT_EQ(model.index(0, 3).data().toString(), " 17");
    EXPECT_FALSE(model.index(0, 4).data().isValid());
    EXPECT_EQ(model.index(0, 4).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    EXPECT_EQ(model.headerData(4, Qt::Horizontal).toString(), LoadStringFromID(760));
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());

    kvRemoteVlanPortModel ports;
    // PVIDstruct holds the port index from 0 and then the PVID. Row 0 shows Eth16 here: the name
    // comes from the struct and not from the row, which is what keeps names right when a search
    // leaves out rows.
    ports.setVlanPort({PVIDstruct{15, 10}, PVIDstruct{16, 1}});
    EXPECT_EQ(ports.index(0, 0).data().toString(), "Eth16");
    EXPECT_EQ(ports.index(1, 0).data().toString(), "G1");
    EXPECT_EQ(ports.index(0, 1).data(kvswitchports::kValueRole).toString(), "10");
    EXPECT_FALSE(ports.flags(ports.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(ports.flags(ports.index(0, 1)) & Qt::ItemIsEditable);
    QSignalSpy changed(&ports, &kvRemoteVlanPortModel::changepvid);
    // Row 5 lies beyond the two rows, so the index is invalid. setData must refuse it without
    // emitting changepvid, because the page acts on that signal.
    EXPECT_FALSE(ports.setData(ports.index(5, 1), 3));
    EXPECT_TRUE(changed.isEmpty());
}

TEST_F(Vlan, row_buttons_emit_on_release)
{
    kvRemoteSwitchSettingAdvancedConfig page;
    page.resize(900, 700);
    page.setCurAdvanceConfig(advancedReply(), nullptr);
    page.show();
    savePagePicture(&page, "advanced_vlans");
    QTableView *table = page.m_tableViewVlan;
    QSignalSpy modify(page.vlanDelegate(), &kvRemoteVlanDelegate::ModifyInfo);
    QSignalSpy remove(page.vlanDelegate(), &kvRemoteVlanDelegate::deleteInfo);
    // Nothing happens to the page itself: the signals are watched with the page's slots cut off.
    QObject::disconnect(page.vlanDelegate(), nullptr, &page, nullptr);

    // Both buttons share the cell in column 4, and editRect and deleteRect work out their places
    // from the cell's rectangle. Row 0 is VLAN 1, so clicks on both places must do nothing.
    const QRect first = table->visualRect(page.vlanModel()->index(0, 4));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, kvRemoteVlanDelegate::editRect(first).center());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, kvRemoteVlanDelegate::deleteRect(first).center());
    EXPECT_EQ(modify.size() + remove.size(), 0) << "the default VLAN has no buttons";

    const QRect second = table->visualRect(page.vlanModel()->index(1, 4));
    // Pressing on edit and letting go on delete separates the two events: the press just sets the
    // state, and the place of the release picks the signal.
    QTest::mousePress(table->viewport(), Qt::LeftButton, {}, kvRemoteVlanDelegate::editRect(second).center());
    EXPECT_EQ(page.vlanDelegate()->mouseState(), kvRemoteVlanDelegate::kStatePressed);
    QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, kvRemoteVlanDelegate::deleteRect(second).center());
    EXPECT_EQ(modify.size(), 0);
    ASSERT_EQ(remove.size(), 1) << "the release decides";
    // The signal carries the row, not the VLAN id: row 1 is VLAN 10, and the value is 1.
    EXPECT_EQ(remove.at(0).at(0).toInt(), 1);

    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, kvRemoteVlanDelegate::editRect(second).center());
    ASSERT_EQ(modify.size(), 1);
    EXPECT_EQ(modify.at(0).at(0).toInt(), 1);
    EXPECT_EQ(remove.size(), 1);
    QTest::mousePress(table->viewport(), Qt::LeftButton, {}, kvRemoteVlanDelegate::editRect(second).center());
    // 15 pixels below the middle of the cell is clear of both buttons. The sum stays at 2, the one
    // delete and the one edit from before.
    QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, second.center() + QPoint(0, 15));
    EXPECT_EQ(modify.size() + remove.size(), 2) << "a release outside both buttons emits nothing";
}

TEST_F(Vlan, pvid_dropdown_offers_the_vlan_ids)
{
    kvRemoteSwitchSettingAdvancedConfig page;
    page.resize(900, 700);
    page.setCurAdvanceConfig(advancedReply(), nullptr);
    page.show();
    page.tabWidget->setCurrentIndex(1);
    QSignalSpy changed(page.portModel(), &kvRemoteVlanPortModel::changepvid);
    QTableView *table = page.m_tableViewPort;
    // Row 4, column 1 is the PVID of Eth5. The other column, the port name, is not editable.
    const QModelIndex cell = page.portModel()->index(4, 1);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(cell).center());
    // indexWidget also returns an open editor, so a null result here means the single click did
    // not open the drop-down.
    auto *box = qobject_cast<QComboBox *>(table->indexWidget(cell));
    ASSERT_NE(box, nullptr) << "a click opens the drop-down";
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    EXPECT_EQ(items, (QStringList{"1", "10", "20"}));
    EXPECT_EQ(box->currentText(), "1");
    EXPECT_EQ(box->width(), kvRemoteVlanPortDelegate::kEditorWidth);
    savePagePicture(&page, "advanced_pvid_dropdown");
    box->setCurrentIndex(2);
    // commitData is a protected slot of the view, so it is called by name. It makes the delegate
    // write the chosen item to the model, as closing the drop-down would.
    QMetaObject::invokeMethod(table, "commitData", Q_ARG(QWidget *, box));
    ASSERT_EQ(changed.size(), 1);
    const PVIDstruct sent = changed.at(0).at(0).value<PVIDstruct>();
    EXPECT_EQ(sent.portIndex, 4);
    EXPECT_EQ(sent.pvid, 20);
    // The page keeps its own PVID array beside the model. The edit must arrive in both, or the
    // table would show 20 while the page held 1.
    EXPECT_EQ(page.pvids().at(4).toInt(), 20);
    EXPECT_EQ(cell.data().toString(), "20");

    QSignalSpy save(&page, &kvRemoteSwitchSettingAdvancedConfig::SaveAdvanceConfigInfo);
    QTest::mouseClick(page.m_pBtnSave, Qt::LeftButton);
    ASSERT_EQ(save.size(), 1);
    const QJsonObject body = sentConfig(save.at(0));
    // QJsonObject returns its keys sorted, so the list is alphabetical. The comparison is exact: a
    // VLAN list or a switch in this body would fail it.
    EXPECT_EQ(body.keys(), (QStringList{"msgType", "portAttrs"}));
    EXPECT_EQ(body.value("msgType").toInt(), 1);
    EXPECT_EQ(body.value("portAttrs").toArray().at(4).toInt(), 20);
}

TEST_F(Vlan, editor_opens_new_or_existing)
{
    kvRemoteSwitchSettingVlanItem editor;
    VlanStruct vlan;
    vlan.vlanId = 1;
    vlan.alias = "default";
    // VLAN 1 opens the editor as for a new VLAN, with empty fields and the id unlocked. Any values
    // passed along for it are dropped.
    editor.setCurVlan(vlan);
    EXPECT_EQ(editor.editMode(), kvRemoteSwitchSettingVlanItem::kCreating);
    EXPECT_TRUE(editor.m_pLinePVID->text().isEmpty());
    EXPECT_TRUE(editor.m_pLineEntryName->text().isEmpty());
    EXPECT_TRUE(editor.m_pLinePVID->isEnabled());
    vlan.vlanId = 10;
    vlan.alias = "cameras";
    // The same editor is loaded again, so setCurVlan has to undo the earlier mode: the fields are
    // filled, and the id is locked because it identifies the VLAN being changed.
    editor.setCurVlan(vlan);
    EXPECT_EQ(editor.editMode(), kvRemoteSwitchSettingVlanItem::kChanging);
    EXPECT_EQ(editor.m_pLinePVID->text(), "10");
    EXPECT_FALSE(editor.m_pLinePVID->isEnabled());
    EXPECT_EQ(editor.m_pLineEntryName->text(), "cameras");

    kvRemoteSwitchSettingVlanItem typing;
    QTest::keyClicks(typing.m_pLineEntryName, "abcdefghijklm");
    EXPECT_EQ(typing.m_pLineEntryName->text(), "abcdefghijkl") << "a 13th character is refused";
    typing.m_pLineEntryName->clear();
    // The hyphen is refused while the letters, the underscore and the Chinese character stay.
    QTest::keyClicks(typing.m_pLineEntryName, "a-b_");
    // keyClicks works with characters that have a Latin-1 key. This one has none, so its text is
    // sent along with an unknown key, roughly as an input method delivers it.
    QTest::sendKeyEvent(QTest::Click, typing.m_pLineEntryName, Qt::Key_unknown, QString::fromUtf8("\xe4\xb8\xad"),
                        Qt::NoModifier);
    EXPECT_EQ(typing.m_pLineEntryName->text(), QString::fromUtf8("ab_\xe4\xb8\xad"));
    QTest::keyClicks(typing.m_pLinePVID, "4095");
    EXPECT_EQ(typing.m_pLinePVID->text(), "409");
    EXPECT_EQ(typing.m_pRadUntagged->isChecked(), true);
    EXPECT_EQ(typing.m_pBtnSave->objectName(), "tablebtn");
}

TEST_F(Vlan, editor_save_checks_in_order)
{
    const QJsonArray members{member(1, 0, "default", filled(18, 1)), member(10, 1, "cameras", withOnes({3, 4}))};
    // Each refused row breaks one rule: no id, id 0 or 1, no name, id taken, name taken. "007"
    // passes as the free id 7. When VLAN 10 is edited, its own id and name do not count as taken,
    // but the name "default" of VLAN 1 does.
    const struct {
        int editId; // 0: a new VLAN
        const char *id;
        const char *name;
        int message; // 0: accepted
    } cases[] = {
        {0, "", "lab", 2474},      {0, "0", "lab", 2475},      {0, "1", "lab", 2475},    {0, "5", "", 2476},
        {0, "10", "new", 2477},    {0, "11", "cameras", 2478}, {0, "11", "default", 2478}, {0, "007", "seven", 0},
        {10, "10", "cameras", 0},  {10, "10", "default", 2478}, {10, "10", "renamed", 0},
    };
    for (const auto &c : cases) {
        kvRemoteSwitchSettingVlanItem editor;
        VlanStruct vlan;
        // With editId 0 the VlanStruct stays as constructed, which opens the editor for a new
        // VLAN.
        if (c.editId) {
            vlan.vlanId = c.editId;
            vlan.alias = "cameras";
        }
        editor.setCurVlan(vlan);
        editor.setData(members, filled(18, 1));
        // setText does not ask the validator, so the values reach the check at Save whatever the
        // typing rule says.
        editor.m_pLinePVID->setText(QLatin1String(c.id));
        editor.m_pLineEntryName->setText(QString::fromUtf8(c.name));
        QSignalSpy done(&editor, &Widget_DialogBase::doneRequest);
        QTest::mouseClick(editor.m_pBtnSave, Qt::LeftButton);
        // Read after every click, also for accepted rows: a text left over from the refused row
        // before would make the next accepted one fail.
        const QString shown = notice();
        if (c.message) {
            EXPECT_EQ(shown, LoadStringFromID(c.message)) << c.id << " " << c.name;
            EXPECT_TRUE(done.isEmpty());
        } else {
            EXPECT_EQ(shown, "") << c.id << " " << c.name;
            ASSERT_EQ(done.size(), 1);
            EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultAccepted);
        }
    }
    kvRemoteSwitchSettingVlanItem editor;
    editor.m_pLinePVID->setText("007");
    // Leading zeros do not switch to octal; the text is read as a decimal number.
    EXPECT_EQ(editor.getPVID(), 7);
    QSignalSpy done(&editor, &Widget_DialogBase::doneRequest);
    QTest::mouseClick(editor.m_pBtnCancel, Qt::LeftButton);
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultCancelled);
}

TEST_F(Vlan, vlan_switch_enables_the_tabs)
{
    kvRemoteSwitchSettingAdvancedConfig page;
    page.setCurAdvanceConfig(advanced({member(1, 0, "default", filled(18, 1))}, filled(18, 1), false), nullptr);
    EXPECT_FALSE(page.tabWidget->isEnabled());
    EXPECT_FALSE(page.m_pWidVlan->getBtnStatus());
    // Turning the switch on has to work the tabs by itself; no reply is loaded and no save is made
    // between this line and the check.
    page.m_pWidVlan->setBtnStatus(true);
    EXPECT_TRUE(page.tabWidget->isEnabled()) << "at once, before anything is saved";
    page.enableVlan(false);
    EXPECT_FALSE(page.tabWidget->isEnabled());
    // The IGMP switch is hidden, yet its value still goes out with a save, as other tests here
    // check.
    EXPECT_TRUE(page.m_pWidIgmp->isHidden());
    savePagePicture(&page, "advanced_vlan_off");

    // An empty reply keeps what is shown; one without keys shows switches off and empty tables.
    page.setCurAdvanceConfig(advancedReply(), nullptr);
    page.setCurAdvanceConfig(QJsonObject(), nullptr);
    EXPECT_EQ(page.vlanModel()->rowCount(), 3);
    page.setCurAdvanceConfig(QJsonObject{{"htt_status", 200}}, nullptr);
    EXPECT_EQ(page.vlanModel()->rowCount(), 0);
    EXPECT_TRUE(page.vlanChoices().isEmpty());
    EXPECT_FALSE(page.m_pWidStrom->getBtnStatus());
}

TEST_F(Vlan, untagged_flag_needs_the_pvid)
{
    // A flag of 1 makes a port untagged in a VLAN other than 1 just when the port's PVID is that
    // VLAN. Ports 3 and 5 are flagged in VLAN 10, but port 5 has PVID 1 and drops out. VLAN 1 is
    // exempt and keeps ports 3 and 7 although their PVID is 10.
    kvRemoteSwitchSettingAdvancedConfig page;
    QJsonArray pvids = filled(18, 1);
    pvids[2] = 10; // port 3 belongs to VLAN 10
    pvids[6] = 10; // port 7: untagged in VLAN 1, PVID 10
    page.setCurAdvanceConfig(advanced({member(1, 0, "default", filled(18, 1)),
                                       member(10, 1, "cameras", withOnes({3, 5}))},
                                      pvids),
                             nullptr);
    EXPECT_EQ(page.vlanModel()->index(1, 2).data().toString(), " 3") << "port 5 has PVID 1";
    EXPECT_EQ(page.vlanModel()->index(0, 2).data().toString(), " 1-18") << "VLAN 1 keeps its untagged ports";
    // Index 4 is port 5. The flag is cleared in the stored members and not just left out of the
    // table text, so a later save cannot send it again.
    EXPECT_EQ(page.members().at(1).toObject().value("flags").toArray().at(4).toInt(), 0);

    QSignalSpy save(&page, &kvRemoteSwitchSettingAdvancedConfig::SaveAdvanceConfigInfo);
    // The step changes nothing and the runner then clicks Save, so the body shows what the editor
    // makes of an untouched VLAN.
    runEditorWith([](kvRemoteSwitchSettingVlanItem *editor) { EXPECT_EQ(editor->m_pLinePVID->text(), "10"); });
    page.ModifyVlanID(1);
    ASSERT_EQ(save.size(), 1);
    EXPECT_EQ(titles, QStringList{"VLAN"});
    const QJsonObject body = sentConfig(save.at(0));
    EXPECT_EQ(body.value("msgType").toInt(), 1);
    const QJsonArray sent = body.value("vlan_member").toArray();
    // Just the edited VLAN is sent, but the PVID array covers every port, because an edit can move
    // ports between VLANs.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).toObject().value("vlan_id").toInt(), 10);
    EXPECT_EQ(sent.at(0).toObject().value("flags").toArray(), withOnes({3})) << "port 5 sent as 0";
    QJsonArray pvidsBack = pvids;
    pvidsBack[6] = 1; // not a member of VLAN 10, so the front panel gives port 7 back to VLAN 1
    EXPECT_EQ(body.value("portAttrs").toArray(), pvidsBack);
    EXPECT_TRUE(body.contains("storm_switch") && body.contains("igmp_switch"));

    // The runner set above would still click Save, so the count would rise if row 7 opened an
    // editor.
    page.ModifyVlanID(7);
    page.deleteVlanID(-1);
    EXPECT_EQ(save.size(), 1) << "rows outside the table do nothing";
    kvwidgets::setDialogRunner([](Dialog_Base *) { return -1; });
    page.ModifyVlanID(1);
    page.AddVlanID();
    EXPECT_EQ(save.size(), 1) << "a cancelled editor sends nothing";
}

TEST_F(Vlan, hostile_configuration_reads_as_empty)
{
    kvRemoteSwitchSettingAdvancedConfig page;
    // A number, a string, an object whose fields have the wrong types, and a VLAN with 30 flags
    // where the switch has 18 ports.
    QJsonArray members{QJsonValue(5), QJsonValue("vlan"),
                       QJsonObject{{"vlan_id", "10"}, {"group_id", QJsonArray()}, {"flags", "1,1"}},
                       member(20, 2, "short", withOnes({1, 2, 3}, 30))};
    page.setCurAdvanceConfig(advanced(members, QJsonArray{20, "x"}), nullptr);
    // Unusable entries keep their rows and are not skipped, so a table row still matches the index
    // in the member array. The id "10" is a string and reads as 0.
    ASSERT_EQ(page.vlanModel()->rowCount(), 4);
    EXPECT_EQ(page.vlanModel()->index(2, 0).data().toInt(), 0);
    // Ports 1 to 3 are flagged, but the PVID array has two entries: 20 for port 1 and "x", read as
    // 0, for port 2. Port 3 has none, so port 1 alone matches VLAN 20.
    EXPECT_EQ(page.vlanModel()->index(3, 2).data().toString(), " 1") << "ports without a PVID are not untagged";
    EXPECT_EQ(page.pvidRows().size(), 2);
    EXPECT_EQ(page.pvidRows().at(1).pvid, 0);
    EXPECT_EQ(page.getGroupID(), 3);
    QSignalSpy save(&page, &kvRemoteSwitchSettingAdvancedConfig::SaveAdvanceConfigInfo);
    // Row 3 is VLAN 20. Port 1 had it as PVID and goes back to 1.
    page.deleteVlanID(3);
    ASSERT_EQ(save.size(), 1);
    EXPECT_EQ(sentConfig(save.at(0)).value("portAttrs").toArray().at(0).toInt(), 1);
    // A config that is no object empties the table and turns VLAN off, unlike a wholly empty
    // reply, which leaves the page as it is.
    page.setCurAdvanceConfig(QJsonObject{{"data", QJsonObject{{"advance_config", "off"}}}}, nullptr);
    EXPECT_EQ(page.vlanModel()->rowCount(), 0);
    EXPECT_FALSE(page.tabWidget->isEnabled());
}

TEST_F(Vlan, delete_falls_back_to_vlan_one)
{
    kvRemoteSwitchSettingAdvancedConfig page;
    page.setCurAdvanceConfig(advancedReply(), nullptr);
    QSignalSpy save(&page, &kvRemoteSwitchSettingAdvancedConfig::SaveAdvanceConfigInfo);
    page.deleteVlanID(1);
    ASSERT_EQ(save.size(), 1);
    const QJsonObject body = sentConfig(save.at(0));
    EXPECT_EQ(body.value("msgType").toInt(), 2);
    // The body names the VLAN to remove, not the ones that stay.
    ASSERT_EQ(body.value("vlan_member").toArray().size(), 1);
    EXPECT_EQ(body.value("vlan_member").toArray().at(0).toObject().value("vlan_id").toInt(), 10);
    const QJsonArray pvids = body.value("portAttrs").toArray();
    EXPECT_EQ(pvids.at(2).toInt(), 1);
    EXPECT_EQ(pvids.at(3).toInt(), 1);
    // Port 8 belongs to VLAN 20 and must keep its PVID; the fallback touches just the ports of the
    // deleted VLAN.
    EXPECT_EQ(pvids.at(7).toInt(), 20);
    // No reply has come in here: the page takes the VLAN out of its own lists as it sends the
    // request.
    EXPECT_EQ(page.vlanChoices(), (QList<int>{1, 20}));
    EXPECT_EQ(page.vlanModel()->rowCount(), 2);
}

TEST_F(Vlan, group_id_of_a_new_vlan)
{
    // The ids 100 + g keep the VLANs distinct, and the flags are all 0, so the group id is what
    // differs between the cases.
    auto groups = [](QList<int> ids) {
        QJsonArray members;
        for (int g : ids)
            members.append(member(100 + g, g, "x", filled(18, 0)));
        return members;
    };
    QList<int> allBut5;
    QList<int> all;
    for (int g = 0; g <= 31; ++g) {
        all << g;
        if (g != 5)
            allBut5 << g;
    }
    // {3, 1} gives 4 although 0 and 2 are free: the result is one above the largest in use. When
    // the largest is 31 or 40, the lowest free number is taken instead, 5 and 1 here. With 0 to 31
    // all used the answer is 32.
    const struct {
        QList<int> used;
        int expected;
    } cases[] = {{{}, 0}, {allBut5, 5}, {{0, 1, 2, 3, 4}, 5}, {all, 32}, {{3, 1}, 4}, {{0, 40}, 1}};
    for (const auto &c : cases) {
        kvRemoteSwitchSettingAdvancedConfig page;
        page.setCurAdvanceConfig(advanced(groups(c.used), filled(18, 1)), nullptr);
        EXPECT_EQ(page.getGroupID(), c.expected) << c.used.size();
    }
}

TEST_F(Vlan, storm_change_travels_with_the_next_add)
{
    kvRemoteSwitchSettingAdvancedConfig page;
    page.setCurAdvanceConfig(advancedReply(), nullptr);
    // Changed but not saved: the add below must carry the new value, or the switch would keep the
    // old one.
    page.m_pWidStrom->setBtnStatus(false);
    QSignalSpy save(&page, &kvRemoteSwitchSettingAdvancedConfig::SaveAdvanceConfigInfo);
    runEditorWith([this](kvRemoteSwitchSettingVlanItem *editor) {
        QTest::keyClicks(editor->m_pLinePVID, "30");
        QTest::keyClicks(editor->m_pLineEntryName, "lab");
        // The radio button selected at the moment of the click decides the flag. Untagged is
        // preselected, so this port gets 1 and the one clicked after the change gets 2.
        clickPort(editor, 4);  // Eth5 untagged
        editor->m_pRadTagged->click();
        clickPort(editor, 17); // G2 tagged
        savePagePicture(editor->window(), "vlan_editor");
    });
    page.AddVlanID();
    ASSERT_EQ(save.size(), 1);
    const QJsonObject body = sentConfig(save.at(0));
    EXPECT_FALSE(body.value("storm_switch").toBool());
    EXPECT_EQ(body.value("msgType").toInt(), 0);
    const QJsonArray sent = body.value("vlan_member").toArray();
    ASSERT_EQ(sent.size(), 1);
    const QJsonObject added = sent.at(0).toObject();
    EXPECT_EQ(added.value("vlan_id").toInt(), 30);
    EXPECT_EQ(added.value("custom_alias").toString(), "lab");
    EXPECT_EQ(added.value("group_id").toInt(), 3);
    QJsonArray flags = filled(18, 0);
    flags[4] = 1;
    flags[17] = 2;
    EXPECT_EQ(added.value("flags").toArray(), flags);
    // An untagged port takes the new VLAN as its PVID, so Eth5 goes to 30 in the same request.
    EXPECT_EQ(body.value("portAttrs").toArray().at(4).toInt(), 30);
    EXPECT_EQ(page.vlanModel()->rowCount(), 4);
    EXPECT_EQ(page.vlanChoices(), (QList<int>{1, 10, 20, 30}));
}

TEST_F(Vlan, save_bodies_per_tab)
{
    kvRemoteSwitchSettingAdvancedConfig page;
    page.setCurAdvanceConfig(advancedReply(), nullptr);
    QSignalSpy save(&page, &kvRemoteSwitchSettingAdvancedConfig::SaveAdvanceConfigInfo);
    QSignalSpy refresh(&page, &kvRemoteSwitchSettingAdvancedConfig::refreshAdvanceConfig);
    // Save looks at the open tab. On the first it sends the four switches and no VLANs, on the
    // second the PVIDs with message type 1.
    QTest::mouseClick(page.m_pBtnSave, Qt::LeftButton);
    page.tabWidget->setCurrentIndex(1);
    QTest::mouseClick(page.m_pBtnSave, Qt::LeftButton);
    QTest::mouseClick(page.m_pBtnRefresh, Qt::LeftButton);
    ASSERT_EQ(save.size(), 2);
    EXPECT_EQ(refresh.size(), 1);
    const QJsonObject served = advancedReply().value("data").toObject().value("advance_config").toObject();
    EXPECT_EQ(sentConfig(save.at(0)), (QJsonObject{{"storm_switch", true},
                                                   {"vlan_switch", true},
                                                   {"link_aggregation_switch", false},
                                                   {"igmp_switch", true}}));
    EXPECT_EQ(sentConfig(save.at(1)), (QJsonObject{{"portAttrs", served.value("portAttrs")}, {"msgType", 1}}));
}

TEST_F(Vlan, pvid_search)
{
    kvRemoteSwitchSettingAdvancedConfig page;
    page.resize(900, 700);
    page.setCurAdvanceConfig(advancedReply(), nullptr);
    page.tabWidget->setCurrentIndex(1);
    // The number is compared whole: "1" finds the 15 ports with PVID 1 and not the two with 10.
    // "020" is read as 20, and "0" or an empty field shows all 18. The page is shared by the
    // cases, so each search must start from the full list, not from the last result.
    const struct {
        const char *typed;
        int rows;
    } cases[] = {{"10", 2}, {"0", 18}, {"", 18}, {"99", 0}, {"020", 1}, {"1", 15}};
    for (const auto &c : cases) {
        page.m_pLineSearch->clear();
        QTest::keyClicks(page.m_pLineSearch, QLatin1String(c.typed));
        QTest::keyClick(page.m_pLineSearch, Qt::Key_Return);
        page.searchButton()->trigger();
        EXPECT_EQ(page.portModel()->rowCount(), c.rows) << c.typed;
    }
    page.m_pLineSearch->setText("10");
    page.searchButton()->trigger();
    savePagePicture(&page, "advanced_pvid_search");
    // Going to the other tab and back resets the table but not the typed text, so the field may
    // show a number that is not applied.
    page.tabWidget->setCurrentIndex(0);
    page.tabWidget->setCurrentIndex(1);
    EXPECT_EQ(page.portModel()->rowCount(), 18) << "leaving the tab drops the filter";
    EXPECT_EQ(page.m_pLineSearch->text(), "10");
    // The filter works on the model's rows; the page's own list stays complete throughout.
    EXPECT_EQ(page.pvidRows().size(), 18);
}

TEST_F(Vlan, return_in_search_field_does_not_search)
{
    kvRemoteSwitchSettingAdvancedConfig page;
    page.setCurAdvanceConfig(advancedReply(), nullptr);
    page.tabWidget->setCurrentIndex(1);
    QTest::keyClicks(page.m_pLineSearch, "20");
    QTest::keyClick(page.m_pLineSearch, Qt::Key_Return);
    // A search for 20 would leave one row, so 18 rows show that Return did not start it.
    EXPECT_EQ(page.portModel()->rowCount(), 18);
}

} // namespace

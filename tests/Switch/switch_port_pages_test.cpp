// The port table header with its batch menus and the port pages of the
// switch settings: attributes, PoE, long distance, mirroring and isolation,
// loaded from the switch fixtures and driven through offscreen clicks.
#include "KvAlarmConfigBtn.h"
#include "KvPortSwControlHeaderView.h"
#include "KvThemeResources.h"
#include "KvXPComboBox.h"
#include "Model_MsgHelper.h"
#include "SwitchSettingsAids.h"
#include "kvRemoteSwitchSettingAttriConfig.h"
#include "kvRemoteSwitchSettingLongDistance.h"
#include "kvRemoteSwitchSettingPOEportConfig.h"
#include "kvRemoteSwitchSettingPortIsolation.h"
#include "kvRemoteSwitchSettingPortMirroring.h"
#include "kvSwitchPortTables.h"

#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>

#include <functional>

#include <gtest/gtest.h>

namespace {

using namespace switchtest;

// These are functions rather than constants so that the lookup runs when a test calls them, after
// SetUp has loaded the language, and not during static initialisation.
QString text(int id) { return LoadStringFromID(id); }
QString autoRate() { return text(1943); }
QString off() { return text(70); }
QString on() { return text(75); }

// Builds one port entry for the attributes page. Duplex is fixed at 1 and flow control at false,
// so a saved duplex of 0 or a saved flow control of true can only have come from the page or from
// a choice made in it.
QJsonObject attrPort(int index, const char *name, const char *category, int rate, int bandwidth = 100,
                     bool portSwitch = true)
{
    return QJsonObject{{"index", index},   {"port_name", name},         {"port_category", category},
                       {"port_rate", rate}, {"port_duplex", 1},          {"flow_ctrl", false},
                       {"port_switch", portSwitch}, {"bandwidth", bandwidth}};
}

// The text of the persistent box of a cell.
QString boxText(QTableView *table, int row, int column)
{
    // A cell without a combo box gives "<no box>" instead of an empty string, because an empty
    // text has its own meaning in these tests: the box exists but nothing in it is chosen.
    auto *box = qobject_cast<QComboBox *>(table->indexWidget(table->model()->index(row, column)));
    return box ? box->currentText() : QStringLiteral("<no box>");
}

// A cell without a box gives an empty list, since the loop condition also tests the pointer.
// Comparing that with a non-empty list then fails as an ordinary expectation instead of crashing.
QStringList boxItems(QTableView *table, int row, int column)
{
    QStringList out;
    auto *box = qobject_cast<QComboBox *>(table->indexWidget(table->model()->index(row, column)));
    for (int i = 0; box && i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// QJsonValue turns a missing or wrongly typed level into an empty object or array, so a malformed
// body reads as "no ports". A test that needs ports therefore has to check the size as well.
QJsonArray savedPorts(const QJsonObject &body) { return body.value("data").toObject().value("port").toArray(); }

// The members of each port of a reply that a page sends back.
QJsonArray projected(const QJsonArray &ports, const QStringList &keys, const std::function<bool(const QJsonObject &)> &listed)
{
    QJsonArray out;
    for (const QJsonValue &v : ports) {
        const QJsonObject port = v.toObject();
        // An empty function, such as the nullptr passed for the attributes page, lists all ports.
        // The others are filtered while their order is kept, because the result is compared with
        // the saved array element by element.
        if (listed && !listed(port))
            continue;
        QJsonObject kept;
        // Inserting an undefined value leaves the key out of a QJsonObject. A key that the served
        // port lacks is thus missing here too, and would not equal a false that a page fills in.
        for (const QString &key : keys)
            kept.insert(key, port.value(key));
        out.append(kept);
    }
    return out;
}

// Gives each test its own message helper and installs it as the global instance, so notices from
// one test cannot be read in the next. The pages are locals of the test bodies and are gone before
// TearDown runs.
class PortPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Theme and language are loaded before the test body builds a page, and the expected texts
        // are read from the same language data.
        kvInitThemeResources();
        loadLanguage();
        Model_MsgHelper::setInstance(&helper);
    }
    // The global pointer is cleared while the helper still exists. The helper is destroyed with
    // the fixture right after this, and the pointer would otherwise dangle.
    void TearDown() override { Model_MsgHelper::setInstance(nullptr); }
    // Reading also consumes the message: a second call with nothing shown in between has to give
    // an empty string. The "once only" checks depend on this, as they read the notice again after
    // one more load.
    QString notice() { return kvtest::takeShownMessage(helper); }

    Model_MsgHelper helper;
};

TEST_F(PortPages, header_titles_and_menus_per_type)
{
    // There is one menu fewer than there are titles, because section 0 has none: type 0 has five
    // titles and four menus, so menu m belongs to section m + 1. Type 7 stands for a type without
    // any columns.
    const struct {
        int type;
        QList<int> titles;
        QList<QStringList> menus;
    } cases[] = {
        {0, {1924, 1930, 1931, 1932, 1968},
         {{autoRate(), "10M", "100M", "1000M"}, {autoRate()}, {off(), on()}, {off(), on()}}},
        {1, {1924, 1913}, {{off(), on()}}},
        {2, {1924, 1941}, {{off(), on()}}},
        {3, {1924, 2438}, {{off(), on()}}},
        {4, {1924, 2439}, {{off(), on()}}},
        {7, {}, {}},
    };
    for (const auto &c : cases) {
        KvPortSwControlHeaderView header(c.type, Qt::Horizontal);
        QStringList titles;
        for (int id : c.titles)
            titles << text(id);
        EXPECT_EQ(header.titles(), titles) << c.type;
        // This has to stop the test on a mismatch, since the loop below indexes the header's menus
        // by the expected count.
        ASSERT_EQ(header.menus().size(), c.menus.size()) << c.type;
        for (int m = 0; m < c.menus.size(); ++m) {
            QStringList offered;
            for (QAction *a : header.menus().at(m)->actions())
                offered << a->text();
            EXPECT_EQ(offered, c.menus.at(m)) << "type " << c.type << " menu " << m;
        }
        // For type 7 both sides are empty: value(1) on an empty list gives an empty string, and so
        // does an invalid QVariant. The same line therefore covers a header without columns.
        EXPECT_EQ(header.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), titles.value(1));
        EXPECT_FALSE(header.headerData(1, Qt::Vertical, Qt::DisplayRole).isValid());
    }
}

TEST_F(PortPages, header_clicks_open_menus_only_on_arrows)
{
    kvRemoteSwitchSettingPOEportConfig page;
    page.resize(600, 400);
    page.setPortPOEportConfiginfo(portReply("config_9.json"));
    savePagePicture(&page, "poe");
    KvPortSwControlHeaderView *header = page.header();
    QSignalSpy picked(header, &KvPortSwControlHeaderView::ChangeSwStateSig);

    // A null rectangle is how the header reports that a section has no menu to open.
    EXPECT_TRUE(header->arrowRect(0).isNull()) << "section 0 has no arrow";
    const QRect section0(header->sectionViewportPosition(0), 0, header->sectionSize(0), header->height());
    EXPECT_TRUE(clickHeader(header, section0.center()).isEmpty());
    // The title of section 1 lies left of its arrow.
    const QRect arrow = (header->viewport()->grab(), header->arrowRect(1));
    // The positions below are computed from this rectangle and mean nothing if it is null. The
    // comma expression above paints the header once and drops the picture, so the rectangle is
    // read only after a paint.
    ASSERT_FALSE(arrow.isNull());
    EXPECT_TRUE(clickHeader(header, QPoint(arrow.left() - 20, arrow.center().y())).isEmpty());
    EXPECT_TRUE(picked.isEmpty());

    // The helper returns the texts that the menu offered, so one call checks the menu's content
    // and also makes the choice. The signal then has to carry the section number and the chosen
    // text.
    EXPECT_EQ(pickFromHeader(header, 1, on()), (QStringList{off(), on()}));
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.at(0).at(0).toInt(), 1);
    EXPECT_EQ(picked.at(0).at(1).toString(), on());
    // The signal alone is not enough: the page must also have passed the choice on to the box of
    // each listed port.
    for (int row = 0; row < page.model()->rowCount(); ++row)
        EXPECT_EQ(boxText(page.m_pTableViewPOE, row, 1), on()) << row;
}

TEST_F(PortPages, few_ports_hide_gigabit_for_good)
{
    kvRemoteSwitchSettingAttriConfig page;
    page.resize(900, 500);
    page.setPortAttriconfiginfo(portReply("config_9.json"));
    page.show();
    const QStringList all{autoRate(), "10M", "100M", "1000M"};
    // Without a text to pick, the helper only reports what the menu offers and the ports keep
    // their values.
    EXPECT_EQ(pickFromHeader(page.header(), 1), all);
    page.setPortAttriconfiginfo(portReply("config_5.json"));
    EXPECT_TRUE(page.header()->fewPorts());
    EXPECT_EQ(pickFromHeader(page.header(), 1), (QStringList{autoRate(), "10M", "100M"}));
    page.setPortAttriconfiginfo(portReply("config_9.json"));
    // Both ways back are tried before the menu is opened again: a reply with more ports and a
    // direct reset of the flag. Neither may restore the fourth entry, so the reduction lasts as
    // long as this header.
    page.header()->setPortCount(false);
    EXPECT_EQ(pickFromHeader(page.header(), 1), (QStringList{autoRate(), "10M", "100M"}))
        << "an 8-port reply does not bring 1000M back";
    EXPECT_EQ(pickFromHeader(page.header(), 2), QStringList{autoRate()});
}

TEST_F(PortPages, uplink_rates_and_switch_choices)
{
    kvRemoteSwitchSettingAttriConfig page;
    page.resize(900, 400);
    // The ports mix both categories with different rates and bandwidths. Rate 3 appears on an
    // uplink, where it shows as 1000M, and on an ordinary port, where no entry matches it. The
    // last uplink is switched off, a state that its box cannot offer.
    const QJsonArray ports{attrPort(1, "Eth1", "poe", 2), attrPort(2, "G1", "uplink", 2, 100),
                           attrPort(3, "G2", "uplink", 1, 1000), attrPort(4, "G3", "uplink", 3, 1000),
                           attrPort(5, "Eth2", "poe", 3), attrPort(6, "G4", "uplink", 0, 1000, false)};
    page.setPortAttriconfiginfo(portsReply(ports));
    savePagePicture(&page, "attributes_uplinks");
    QTableView *t = page.m_pTableViewAttri;
    EXPECT_EQ(boxText(t, 0, 1), "100M");
    EXPECT_EQ(boxText(t, 1, 1), "100M") << "uplink rate 2";
    EXPECT_EQ(boxText(t, 2, 1), autoRate()) << "uplink rate 1 holds the automatic setting";
    EXPECT_EQ(boxText(t, 3, 1), "1000M");
    EXPECT_EQ(boxText(t, 4, 1), "") << "an ordinary port has no 1000M";
    EXPECT_EQ(boxItems(t, 1, 1), (QStringList{autoRate(), "100M"})) << "bandwidth 100 offers no 1000M";
    EXPECT_EQ(boxItems(t, 2, 1), (QStringList{autoRate(), "100M", "1000M"}));
    EXPECT_EQ(boxItems(t, 1, 4), QStringList{on()}) << "an uplink stays on";
    EXPECT_EQ(boxText(t, 5, 4), "") << "a switched-off uplink shows no text";
    EXPECT_EQ(boxItems(t, 0, 2), QStringList{autoRate()});
    // The role gives -1 when no entry of the box fits the port. The row itself still holds "off",
    // which is why the save further down sends port_switch as false.
    EXPECT_EQ(page.model()->data(page.model()->index(5, 4), kvswitchports::kValueRole).toInt(), -1);

    const QJsonArray saved = savedPorts(page.getAttriConfigSaveInfo());
    // Two entries need care. The third port was loaded with rate 1, which on an uplink means
    // automatic, and is saved as 0. The fifth keeps its 3 although its box shows nothing, so a
    // value that cannot be displayed is not lost on saving.
    const int rates[] = {2, 2, 0, 3, 3, 0};
    ASSERT_EQ(saved.size(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(saved.at(i).toObject().value("port_rate").toInt(), rates[i]) << i;
        // QJsonObject returns its keys sorted, so the expected list is alphabetical and not in the
        // order of the reply. It also shows that name, category and bandwidth are not sent back.
        EXPECT_EQ(saved.at(i).toObject().keys(),
                  (QStringList{"flow_ctrl", "index", "port_duplex", "port_rate", "port_switch"}));
    }
    EXPECT_FALSE(saved.at(5).toObject().value("port_switch").toBool()) << "saved back unchanged";

    // Picking a text in a box reaches the model at once.
    auto *box = qobject_cast<QComboBox *>(t->indexWidget(page.model()->index(0, 3)));
    ASSERT_NE(box, nullptr);
    box->setCurrentIndex(1);
    EXPECT_TRUE(page.model()->rows().at(0).flowControl);
    box = qobject_cast<QComboBox *>(t->indexWidget(page.model()->index(2, 1)));
    // Position and saved rate differ here. This uplink offers automatic, 100M and 1000M without
    // 10M, so position 2 is 1000M and has to be saved as 3. Saving the position itself would give
    // 2, which is 100M.
    box->setCurrentIndex(2);
    EXPECT_EQ(savedPorts(page.getAttriConfigSaveInfo()).at(2).toObject().value("port_rate").toInt(), 3);
}

TEST_F(PortPages, header_choices_apply_per_column)
{
    // The ports below are loaded with the rates 2, 0, 2, 3, 1, 2, and the third and fourth are
    // uplinks. Picking 10M sets the four ordinary ports to 1 and leaves the uplinks at 2 and 3.
    // Picking 1000M gives the loaded rates again, because the one port that accepts it already has
    // 3; that case checks that the others are left alone.
    const struct {
        int column;
        QString pick;
        const char *member;
        QList<int> expected; // per port of the reply below
    } cases[] = {
        {1, "10M", "port_rate", {1, 1, 2, 3, 1, 1}},      // only ordinary ports
        {1, "1000M", "port_rate", {2, 0, 2, 3, 1, 2}},    // only the uplink of bandwidth 1000
        {1, "100M", "port_rate", {2, 2, 2, 2, 2, 2}},
        {2, autoRate(), "port_duplex", {0, 0, 0, 0, 0, 0}}, // duplex 0 everywhere
        {3, on(), "flow_ctrl", {1, 1, 1, 1, 1, 1}},
        {4, off(), "port_switch", {0, 0, 1, 1, 0, 0}},    // uplinks stay on
        {4, on(), "port_switch", {1, 1, 1, 1, 1, 1}},
    };
    for (const auto &c : cases) {
        // Each case gets a new page, so a choice made in one case cannot show up in the expected
        // values of the next.
        kvRemoteSwitchSettingAttriConfig page;
        page.resize(900, 400);
        page.setPortAttriconfiginfo(portsReply({attrPort(1, "Eth1", "poe", 2), attrPort(2, "Eth2", "poe", 0),
                                                attrPort(3, "G1", "uplink", 2, 100),
                                                attrPort(4, "G2", "uplink", 3, 1000), attrPort(5, "Eth3", "poe", 1),
                                                attrPort(6, "Eth4", "poe", 2)}));
        page.show();
        const QStringList offered = pickFromHeader(page.header(), c.column, c.pick);
        ASSERT_TRUE(offered.contains(c.pick)) << c.column << " " << c.pick.toStdString();
        const QJsonArray saved = savedPorts(page.getAttriConfigSaveInfo());
        for (int i = 0; i < 6; ++i) {
            const QJsonValue v = saved.at(i).toObject().value(QLatin1String(c.member));
            // toInt() gives 0 for a JSON bool, even for true, so the switches have to be converted
            // through toBool() before they are compared with 0 and 1.
            EXPECT_EQ(v.isBool() ? int(v.toBool()) : v.toInt(), c.expected.at(i))
                << c.member << " after " << c.pick.toStdString() << " port " << i;
        }
        if (c.column == 4) {
            EXPECT_EQ(boxText(page.m_pTableViewAttri, 0, 4), c.pick) << "the boxes follow";
        }
    }
}

TEST_F(PortPages, attribute_refresh_notice_and_untouched_save)
{
    kvRemoteSwitchSettingAttriConfig page;
    QSignalSpy refresh(&page, &kvRemoteSwitchSettingAttriConfig::refreshAttriConfig);
    QSignalSpy save(&page, &kvRemoteSwitchSettingAttriConfig::SaveAttriConfigInfo);
    // The click only emits the signal and marks the refresh as pending. The next reply that is
    // loaded shows the notice and clears the mark, so the same reply loaded a second time stays
    // silent.
    QTest::mouseClick(page.m_pBtnRefresh, Qt::LeftButton);
    EXPECT_EQ(refresh.size(), 1);
    EXPECT_TRUE(page.refreshPending);
    const QJsonObject served18 = portReply("config_18.json");
    page.setPortAttriconfiginfo(served18);
    EXPECT_EQ(notice(), text(209));
    page.setPortAttriconfiginfo(served18);
    EXPECT_EQ(notice(), "") << "once only";
    QTest::mouseClick(page.m_pBtnSave, Qt::LeftButton);
    EXPECT_EQ(save.size(), 1);

    // The page should send back what it was served, reduced to these five members, so the
    // expectation is built from the fixture instead of being written out.
    QJsonArray expected = projected(savedPorts(served18), {"index", "port_rate", "port_duplex", "flow_ctrl", "port_switch"},
                                    nullptr);
    QJsonObject g1 = expected.at(16).toObject();
    // Pins the fixture: the exception below only makes sense while the port at position 16 is
    // served with rate 1. That is the automatic setting of an uplink, which is saved as 0.
    ASSERT_EQ(g1.value("port_rate").toInt(), 1);
    g1.insert("port_rate", 0); // the one value that does not come back
    expected[16] = g1;
    EXPECT_EQ(savedPorts(page.getAttriConfigSaveInfo()), expected);
    EXPECT_EQ(page.m_pBtnSave->objectName(), "tablebtn");
    savePagePicture(&page, "attributes_18");

    // No "data" or "port": an empty table.
    page.setPortAttriconfiginfo(QJsonObject{{"htt_status", 200}});
    EXPECT_EQ(page.model()->rowCount(), 0);
    EXPECT_EQ(savedPorts(page.getAttriConfigSaveInfo()), QJsonArray());
}

TEST_F(PortPages, poe_and_long_distance_leave_uplinks_out)
{
    kvRemoteSwitchSettingPOEportConfig poe;
    kvRemoteSwitchSettingLongDistance far;
    const QJsonObject served18 = portReply("config_18.json");
    poe.setPortPOEportConfiginfo(served18);
    far.setPortLongDistanceinfo(served18);
    // A port without a category reads as an empty string and so counts as an ordinary port. The
    // reply with gaps further down relies on the pages doing the same, since three of its four
    // ports have no category.
    auto notUplink = [](const QJsonObject &p) { return p.value("port_category").toString() != "uplink"; };
    EXPECT_EQ(savedPorts(poe.getPOEportConfigSaveInfo()), projected(savedPorts(served18), {"index", "poe_switch"}, notUplink));
    EXPECT_EQ(savedPorts(far.getLongDistanceSaveInfo()), projected(savedPorts(served18), {"index", "far_switch"}, notUplink));
    EXPECT_EQ(poe.model()->rowCount(), 16);
    EXPECT_EQ(boxText(poe.m_pTableViewPOE, 4, 1), off()) << "Eth5 has PoE off";
    EXPECT_EQ(boxText(far.m_pTableViewLongDist, 2, 1), on());
    savePagePicture(&far, "long_distance");

    // All uplinks: nothing listed, an empty "port" array.
    const QJsonObject uplinks = portsReply({attrPort(17, "G1", "uplink", 0), attrPort(18, "G2", "uplink", 0)});
    poe.setPortPOEportConfiginfo(uplinks);
    // The whole object is compared, because the "port" key has to be present with an empty array.
    // Reading it through savedPorts would not tell that from a missing key.
    EXPECT_EQ(poe.getPOEportConfigSaveInfo(), (QJsonObject{{"data", QJsonObject{{"port", QJsonArray()}}}}));

    // Gaps in the indices and order kept; a missing key reads as off; the menu turns every listed port on.
    const QJsonObject gaps = portsReply({QJsonObject{{"index", 7}, {"port_name", "Eth7"}, {"far_switch", false}},
                                         QJsonObject{{"index", 2}, {"port_name", "Eth2"}},
                                         QJsonObject{{"index", 12}, {"port_name", "G1"}, {"port_category", "uplink"}},
                                         QJsonObject{{"index", 40}, {"port_name", "Eth40"}, {"far_switch", true}}});
    far.resize(500, 300);
    far.setPortLongDistanceinfo(gaps);
    // Rows follow the reply and not the index: row 1 is the port with index 2, whose far_switch is
    // missing. The uplink with index 12 takes no row, so index 40 ends up in row 2.
    EXPECT_EQ(boxText(far.m_pTableViewLongDist, 1, 1), off());
    far.show();
    pickFromHeader(far.header(), 1, on());
    EXPECT_EQ(savedPorts(far.getLongDistanceSaveInfo()),
              (QJsonArray{QJsonObject{{"index", 7}, {"far_switch", true}}, QJsonObject{{"index", 2}, {"far_switch", true}},
                          QJsonObject{{"index", 40}, {"far_switch", true}}}));
    pickFromHeader(far.header(), 1, off());
    EXPECT_FALSE(savedPorts(far.getLongDistanceSaveInfo()).at(2).toObject().value("far_switch").toBool());

    // A box's choice reaches the model when the view commits it.
    auto *box = qobject_cast<QComboBox *>(far.m_pTableViewLongDist->indexWidget(far.model()->index(0, 1)));
    ASSERT_NE(box, nullptr);
    box->setCurrentIndex(1);
    // commitData is a protected slot of the view, so it is called by name through the meta-object
    // system. The menu has just set this port to off, so reading true afterwards proves that the
    // commit wrote the choice to the model.
    QMetaObject::invokeMethod(far.m_pTableViewLongDist, "commitData", Q_ARG(QWidget *, box));
    EXPECT_TRUE(savedPorts(far.getLongDistanceSaveInfo()).at(0).toObject().value("far_switch").toBool());
}

TEST_F(PortPages, refresh_notice_once_on_every_on_off_page)
{
    kvRemoteSwitchSettingPOEportConfig poe;
    kvRemoteSwitchSettingLongDistance far;
    kvRemoteSwitchSettingPortMirroring mirroring;
    kvRemoteSwitchSettingPortIsolation isolation;
    QSignalSpy poeRefresh(&poe, &kvRemoteSwitchSettingPOEportConfig::refreshPOEPort);
    QSignalSpy farRefresh(&far, &kvRemoteSwitchSettingLongDistance::refreshLongDistance);
    QSignalSpy mirrorRefresh(&mirroring, &kvRemoteSwitchSettingPortMirroring::refreshPortMirroring);
    QSignalSpy isolationRefresh(&isolation, &kvRemoteSwitchSettingPortIsolation::refreshPortIsolation);
    const QJsonObject served = portReply("config_5.json");
    // Holds the button, the loader and the signal spy of each page, so that one loop can run the
    // same steps on all four. The loaders capture by reference, so the pages and the reply must
    // outlive the loop.
    const struct {
        QPushButton *refresh;
        std::function<void()> load;
        QSignalSpy *spy;
    } pages[] = {
        {poe.m_pBtnRefresh, [&]() { poe.setPortPOEportConfiginfo(served); }, &poeRefresh},
        {far.m_pBtnRefresh, [&]() { far.setPortLongDistanceinfo(served); }, &farRefresh},
        {mirroring.m_pBtnRefresh, [&]() { mirroring.setPortMirroringinfo(served); }, &mirrorRefresh},
        {isolation.m_pBtnRefresh, [&]() { isolation.setPortIsolationConfiginfo(served); }, &isolationRefresh},
    };
    int page = 0;
    for (const auto &p : pages) {
        // The order matters: a load before any click must be silent, the first load after the
        // click shows the notice, and the one after that is silent again.
        p.load();
        EXPECT_EQ(notice(), "") << "not asked for: page " << page;
        QTest::mouseClick(p.refresh, Qt::LeftButton);
        EXPECT_EQ(p.spy->size(), 1) << page;
        p.load();
        EXPECT_EQ(notice(), text(209)) << page;
        p.load();
        EXPECT_EQ(notice(), "") << "once only: page " << page;
        ++page;
    }
}

TEST_F(PortPages, hostile_replies_give_empty_pages)
{
    // The damage moves inwards from reply to reply: "data" is not an object, then "port" is not an
    // array, then the ports are not objects, and at last the members of a port have wrong types or
    // extreme values.
    const QJsonObject replies[] = {
        QJsonObject{{"data", "port"}},
        QJsonObject{{"data", QJsonObject{{"port", "none"}, {"port_mirror", 7}}}},
        portsReply({QJsonValue(3), QJsonValue("x"), QJsonValue(QJsonArray{1})}),
        portsReply({QJsonObject{{"index", "7"}, {"port_name", 5}, {"port_rate", -9}, {"poe_switch", "yes"},
                                {"port_category", QJsonArray()}, {"bandwidth", 1e30}}},
                   {{"port_mirror", QJsonObject{{"mirror_mode", -1}, {"mirror_port_monitor", 1 << 30}}}}),
    };
    kvRemoteSwitchSettingAttriConfig attributes;
    kvRemoteSwitchSettingPOEportConfig poe;
    kvRemoteSwitchSettingPortMirroring mirroring;
    kvRemoteSwitchSettingPortIsolation isolation;
    for (const QJsonObject &r : replies) {
        attributes.setPortAttriconfiginfo(r);
        poe.setPortPOEportConfiginfo(r);
        mirroring.setPortMirroringinfo(r);
        isolation.setPortIsolationConfiginfo(r);
        for (const QJsonValue &port : savedPorts(attributes.getAttriConfigSaveInfo())) {
            // -9 is the rate served in the last reply, so the bound lets it come back as it was
            // but nothing lower.
            EXPECT_GE(port.toObject().value("port_rate").toInt(), -9);
            EXPECT_EQ(port.toObject().value("index").toInt(), 0) << "an index that is not a number reads as 0";
        }
        for (const QJsonValue &port : savedPorts(poe.getPOEportConfigSaveInfo()))
            EXPECT_FALSE(port.toObject().value("poe_switch").toBool());
        const QJsonObject mirror =
            mirroring.getPortMirroringSaveInfo().value("data").toObject().value("port_mirror").toObject();
        // The last reply asks for destination 1 << 30, far beyond its single port. It has to be
        // saved as 0, like a destination that is missing or not a number.
        EXPECT_EQ(mirror.value("mirror_port_monitor").toInt(), 0);
    }
    // The pages still hold the last reply, whose one port is listed despite its broken members.
    // Its name is not a string, so the isolation page finds no capital G in it.
    EXPECT_EQ(attributes.model()->rowCount(), 1);
    EXPECT_EQ(isolation.model()->rowCount(), 1);
}

TEST_F(PortPages, mirroring_mode_two_hides_the_destination)
{
    kvRemoteSwitchSettingPortMirroring page;
    page.resize(600, 560);
    QJsonArray ports;
    for (int i = 1; i <= 6; ++i)
        ports.append(QJsonObject{{"index", i}, {"port_name", QStringLiteral("Eth%1").arg(i)}, {"mirror_port_switch", true}});
    // The destination is a position counted from 0: 3 is the fourth port, "Eth4", and row 3 of the
    // table. All six ports are loaded as mirrored, so any false in the saved data comes from the
    // page.
    page.setPortMirroringinfo(portsReply(ports, {{"port_mirror", QJsonObject{{"mirror_mode", 2}, {"mirror_port_monitor", 3}}}}));
    savePagePicture(&page, "mirroring");
    EXPECT_TRUE(page.m_pWidMirroring->getBtnStatus());
    EXPECT_EQ(page.m_pComMirrorDirection->currentText(), text(2443));
    EXPECT_EQ(page.m_pComPortMirroring->currentText(), "Eth4");
    EXPECT_TRUE(page.m_pTabPortMirroring->isRowHidden(3));
    // Adding the two flags checks two rows at once: the sum is 0 only if both rows are visible.
    EXPECT_EQ(page.m_pTabPortMirroring->isRowHidden(0) + page.m_pTabPortMirroring->isRowHidden(4), 0);
    const QJsonObject saved = page.getPortMirroringSaveInfo();
    EXPECT_EQ(saved.value("data").toObject().value("port_mirror").toObject(),
              (QJsonObject{{"mirror_mode", 2}, {"mirror_port_monitor", 3}}));
    const QJsonArray sent = savedPorts(saved);
    ASSERT_EQ(sent.size(), 6);
    // The destination cannot be one of its own sources, so its switch is saved as false although
    // it was loaded as true.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(sent.at(i).toObject().value("mirror_port_switch").toBool(), i != 3) << i;

    // Another destination shows the old row again and hides the new one.
    page.m_pComPortMirroring->setCurrentIndex(5);
    EXPECT_FALSE(page.m_pTabPortMirroring->isRowHidden(3));
    EXPECT_TRUE(page.m_pTabPortMirroring->isRowHidden(5));
    // The port's own choice survived while its row was hidden. Forcing it to false is part of
    // saving only, so it is sent as true again once another port is the destination.
    EXPECT_TRUE(savedPorts(page.getPortMirroringSaveInfo()).at(3).toObject().value("mirror_port_switch").toBool());
}

TEST_F(PortPages, mirroring_off_and_on)
{
    kvRemoteSwitchSettingPortMirroring page;
    page.setPortMirroringinfo(portReply("config_5.json"));
    EXPECT_FALSE(page.m_pWidMirroring->getBtnStatus());
    // While mirroring is off the direction box is emptied and not just disabled, and the saved
    // mode is 0.
    EXPECT_EQ(page.m_pComMirrorDirection->count(), 0);
    EXPECT_FALSE(page.m_pComMirrorDirection->isEnabled());
    EXPECT_FALSE(page.m_pComPortMirroring->isEnabled());
    EXPECT_FALSE(page.m_pTabPortMirroring->isEnabled());
    EXPECT_EQ(page.m_pComPortMirroring->currentIndex(), 0);
    EXPECT_EQ(page.getPortMirroringSaveInfo().value("data").toObject().value("port_mirror").toObject().value("mirror_mode"),
              0);
    savePagePicture(&page, "mirroring_off");

    // Switching on fills the three directions and selects the first. The modes travel as item data
    // and start at 1, because 0 stands for off: position 0 is saved as 1 and position 2 carries 3.
    page.m_pWidMirroring->setBtnStatus(true);
    EXPECT_EQ(page.m_pComMirrorDirection->count(), 3);
    EXPECT_EQ(page.m_pComMirrorDirection->currentIndex(), 0);
    EXPECT_EQ(page.m_pComMirrorDirection->itemText(2), text(2444));
    EXPECT_EQ(page.m_pComMirrorDirection->itemData(2).toInt(), 3);
    EXPECT_TRUE(page.m_pTabPortMirroring->isEnabled());
    EXPECT_EQ(page.getPortMirroringSaveInfo().value("data").toObject().value("port_mirror").toObject().value("mirror_mode"),
              1);
    page.m_pWidMirroring->setBtnStatus(false);
    EXPECT_EQ(page.m_pComMirrorDirection->count(), 0);

    // An unknown mode turns mirroring on with no direction; a destination beyond the ports chooses none.
    page.setPortMirroringinfo(portsReply({QJsonObject{{"index", 1}, {"port_name", "Eth1"}}},
                                         {{"port_mirror", QJsonObject{{"mirror_mode", 9}, {"mirror_port_monitor", 4}}}}));
    EXPECT_TRUE(page.m_pWidMirroring->getBtnStatus());
    const QJsonObject mirror = page.getPortMirroringSaveInfo().value("data").toObject().value("port_mirror").toObject();
    // Mode 9 matches no direction, so 0 is saved even though the switch shows on. Destination 4
    // has no row in a reply with one port and is saved as 0 too.
    EXPECT_EQ(mirror, (QJsonObject{{"mirror_mode", 0}, {"mirror_port_monitor", 0}}));
}

// Both pages set up their tables alike: the installed header (the menu
// header of the page's type) tracks the mouse, as the table does.
TEST_F(PortPages, mirroring_and_isolation_tables_are_set_up_alike)
{
    kvRemoteSwitchSettingPortMirroring mirroring;
    kvRemoteSwitchSettingPortIsolation isolation;
    const struct {
        QTableView *table;
        int headerType;
    } rows[] = {{mirroring.m_pTabPortMirroring, 3}, {isolation.m_pTabPortIsolation, 4}};
    for (const auto &row : rows) {
        // The expectations below carry no message of their own, so the trace adds the header type
        // to a failure and tells which of the two tables it concerns.
        SCOPED_TRACE(row.headerType);
        auto *header = qobject_cast<KvPortSwControlHeaderView *>(row.table->horizontalHeader());
        // The cast gives null if the page left a plain QHeaderView in place, and the lines below
        // would then dereference it.
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->headerType(), row.headerType);
        EXPECT_TRUE(header->hasMouseTracking());
        EXPECT_TRUE(header->stretchLastSection());
        EXPECT_TRUE(row.table->hasMouseTracking());
        EXPECT_TRUE(row.table->verticalHeader()->isHidden());
        EXPECT_EQ(row.table->focusPolicy(), Qt::NoFocus);
        EXPECT_FALSE(row.table->showGrid());
        EXPECT_TRUE(row.table->alternatingRowColors());
        EXPECT_EQ(row.table->selectionMode(), QAbstractItemView::SingleSelection);
        EXPECT_EQ(row.table->selectionBehavior(), QAbstractItemView::SelectRows);
        EXPECT_EQ(row.table->verticalHeader()->defaultSectionSize(), 40);
    }
}

TEST_F(PortPages, isolation_lists_ports_without_capital_g)
{
    kvRemoteSwitchSettingPortIsolation page;
    page.resize(600, 520);
    page.setPortIsolationConfiginfo(portReply("config_9.json"));
    EXPECT_EQ(page.model()->rowCount(), 8);
    // In this fixture the ports that stay are those with an index up to 8, so the filter here uses
    // the index and does not repeat the page's rule about names.
    EXPECT_EQ(savedPorts(page.getPortIsolationSaveInfo()),
              projected(savedPorts(portReply("config_9.json")), {"index", "port_isolate_switch"},
                        [](const QJsonObject &p) { return p.value("index").toInt() <= 8; }));
    EXPECT_EQ(page.m_pLabInformation->text(), text(2549));
    savePagePicture(&page, "isolation");

    // The name decides here, not the category as on the PoE and long distance pages. A capital G
    // anywhere drops the port, so "xG" goes while "gate" stays. "Eth3" has no isolation key and is
    // saved as false.
    page.setPortIsolationConfiginfo(portsReply({QJsonObject{{"index", 1}, {"port_name", "gate"}, {"port_isolate_switch", true}},
                                                QJsonObject{{"index", 2}, {"port_name", "xG"}},
                                                QJsonObject{{"index", 3}, {"port_name", "Eth3"}}}));
    EXPECT_EQ(savedPorts(page.getPortIsolationSaveInfo()),
              (QJsonArray{QJsonObject{{"index", 1}, {"port_isolate_switch", true}},
                          QJsonObject{{"index", 3}, {"port_isolate_switch", false}}}));
    QSignalSpy save(&page, &kvRemoteSwitchSettingPortIsolation::SavePortIsolationInfo);
    QTest::mouseClick(page.m_pBtnSave, Qt::LeftButton);
    EXPECT_EQ(save.size(), 1);
}

} // namespace

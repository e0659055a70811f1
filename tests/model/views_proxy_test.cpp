// The filter proxy of the device tree: filter kinds and patterns over a small
// tree, the cache rebuilt by update(), group texts and the inverted sort.
#include "kvTreeModelProxy.h"
#include "views_fixture.h"

#include "KvAppSettings.h"
#include "KvSettingsInstall.h"
#include "KvTestSupport.h"

#include <QAbstractItemModelTester>
#include <QSet>

namespace {

// Names of every row the proxy shows, depth first.
void collect(const QAbstractItemModel &m, const QModelIndex &parent, QStringList &out)
{
    // Walks the model and not a view, so collapsed rows are listed too. Only column 0 is read.
    for (int row = 0; row < m.rowCount(parent); ++row) {
        const QModelIndex i = m.index(row, 0, parent);
        out << i.data().toString();
        collect(m, i, out);
    }
}

// Starts from the invalid index, the parent of the top rows. An empty list means that not even a
// root is shown.
QStringList shown(const QAbstractItemModel &m)
{
    QStringList out;
    collect(m, QModelIndex(), out);
    return out;
}

// The name also becomes the name of the test, so it must be unique and use only letters, digits
// and underscores. The expected rows are listed depth first, as collect() returns them.
struct FilterCase {
    const char *name;
    int kind;
    const char *pattern;
    bool customEdition;
    bool onlineOnly;
    QStringList expected;
};

// GoogleTest finds this function through the type's namespace and prints the name in place of the
// raw bytes of the struct.
void PrintTo(const FilterCase &c, std::ostream *os) { *os << c.name; }

class ProxyFilterTest : public ViewsFixture, public ::testing::WithParamInterface<FilterCase> {};

// The switch and the speaker are missing although both are online, while the group without a
// device is listed. Defined ahead of the cases because they copy it during static initialisation,
// which runs in the order of the file.
const QStringList kAllDeviceGroups = {"Devices", "Lobby NVR", "Yard Camera", "Empty group"};

// A match works in both directions: "Door" matches a channel and keeps the groups above it,
// "Lobby" matches a group and brings in Hall as well. Kind 3 ignores its pattern, since "Yard"
// still lists every device group. Being offline is judged differently too: kind 14 with the
// online-only rule drops the offline group but keeps the offline channel Hall, whereas kind 21
// drops Hall.
const FilterCase kCases[] = {
    {"device_groups_only_by_default_kind", 2, "", false, false, kAllDeviceGroups},
    {"channels_with_empty_pattern", 1, "", false, false,
     {"Devices", "Lobby NVR", "Door", "Hall", "Yard Camera", "Yard", "Empty group"}},
    {"channel_name_keeps_its_ancestors", 1, "Door", false, false, {"Devices", "Lobby NVR", "Door"}},
    {"group_name_shows_all_its_channels", 1, "Lobby", false, false, {"Devices", "Lobby NVR", "Door", "Hall"}},
    {"pattern_that_matches_nothing_hides_all", 0, "NoSuchName", false, false, {}},
    {"import_source_every_group_no_channels", 3, "Yard", false, false, kAllDeviceGroups},
    {"custom_kind_outside_custom_editions_shows_nothing", 13, "", false, false, {}},
    {"custom_kind_in_custom_editions", 13, "", true, false,
     {"Custom groups", "Floor 1", "Door_Lobby", "Floor 2", "Annex"}},
    {"custom_group_device_tree_hides_offline_groups_online_only", 14, "", false, true,
     {"Devices", "Lobby NVR", "Door", "Hall", "Empty group"}},
    {"custom_group_device_tree", 14, "", false, false,
     {"Devices", "Lobby NVR", "Door", "Hall", "Yard Camera", "Yard", "Empty group"}},
    {"ip_speakers_only_speaker_groups", 20, "", false, false, {"Devices", "Speaker"}},
    {"speaker_association_online_groups_and_channels", 21, "", false, false, {"Devices", "Lobby NVR", "Door"}},
    {"kinds_above_22_show_groups_by_name", 23, "Yard", false, false, {"Devices", "Yard Camera"}},
};

TEST_P(ProxyFilterTest, shows_what_the_kind_and_pattern_allow)
{
    const FilterCase &c = GetParam();
    // Set before the proxy computes its rows in update(), as the rules are read from the
    // environment.
    m_env.m_editions.customGroupEdition = c.customEdition;
    m_env.m_editions.onlineOnly = c.onlineOnly;
    kvTreeModelProxy proxy(false);
    proxy.setSourceModel(m_model.get());
    // Watches the proxy while kind, pattern and cache change. It is declared after the proxy and
    // so is destroyed before it.
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Warning);
    // Kind and pattern first, update() last: the cache is built from what is set at that moment.
    proxy.setRexType(kvTreeModelProxy::rexType(c.kind));
    proxy.setRegExp(QRegExp(QLatin1String(c.pattern)));
    proxy.update();
    EXPECT_EQ(shown(proxy), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ProxyFilterTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FilterCase> &info) { return info.param.name; });

// The edition string decides which custom-group and online-only rules the
// trees apply (the settings' flags as the client's tree environment reads them).
class ProxyEditionTest : public ViewsFixture
{
protected:
    // The base class comes first, since it installs the environment and builds the tree. The
    // settings are then bound to the temporary installation of this test.
    void SetUp() override
    {
        ViewsFixture::SetUp();
        ASSERT_NE(kvtest::useSettingsOf(m_install), nullptr);
    }
    void TearDown() override
    {
        // The settings are dropped while the installation they belong to still exists, as
        // m_install is destroyed only with the test object.
        kvtest::dropSettings();
        ViewsFixture::TearDown();
    }
    kvtest::TempInstall m_install;
};

TEST_F(ProxyEditionTest, the_edition_string_selects_the_tree_rules)
{
    const QStringList customGroups = {"Custom groups", "Floor 1", "Door_Lobby", "Floor 2", "Annex"};
    const QStringList allDevices = {"Devices", "Lobby NVR", "Door", "Hall", "Yard Camera", "Yard", "Empty group"};
    const QStringList onlineDevices = {"Devices", "Lobby NVR", "Door", "Hall", "Empty group"};
    // Kind 13 shows either the whole custom tree or nothing, depending on the edition string
    // alone. Kind 14 always has rows, and ONLINEONLY takes the offline Yard Camera and its channel
    // out of them.
    const struct {
        const char *edition;
        int kind;
        QStringList expected;
    } rows[] = {
        {"lumivest", 13, {}},         {"NORMAL", 13, customGroups}, {"SORVIK", 13, customGroups},
        {"CORLAN", 13, customGroups}, {"QUARN", 13, customGroups},  {"WEXHAM", 13, customGroups},
        {"PELVIN", 13, customGroups}, {"TRASKO", 13, customGroups}, {"TOLVA", 13, {}},
        {"HIDEALARMPICTURE", 13, customGroups}, {"SILVERSCHEME", 13, customGroups},
        {"lumivest", 14, allDevices}, {"ONLINEONLY", 14, onlineDevices},
    };
    for (const auto &row : rows) {
        // Names the row in a failure, as the loop runs all of them in one test.
        SCOPED_TRACE(std::string(row.edition) + " kind " + std::to_string(row.kind));
        KvAppSettings::instance()->InitCampany(QString::fromLatin1(row.edition), QStringLiteral("1.0.0"), false,
                                               false);
        // The qualified call skips the override in ViewsEnv, which would only hand back
        // m_editions. The flags the base class derives from the settings are stored there instead,
        // and the proxy then reads them through the override.
        m_env.m_editions = m_env.kvTreeEnv::editions();
        // A new proxy for each row, so no cached result of the previous edition can answer.
        kvTreeModelProxy proxy(false);
        proxy.setSourceModel(m_model.get());
        proxy.setRexType(kvTreeModelProxy::rexType(row.kind));
        proxy.setRegExp(QRegExp(QString()));
        proxy.update();
        EXPECT_EQ(shown(proxy), row.expected);
    }
    // Each call replaces the edition set before it: after the second one the flag of the first
    // must be false again.
    KvAppSettings::instance()->InitCampany(QStringLiteral("PIRREL"), QStringLiteral("1.0.0"), false, false);
    EXPECT_TRUE(m_env.kvTreeEnv::editions().pirrel);
    KvAppSettings::instance()->InitCampany(QStringLiteral("PLAYBACKRIGHT"), QStringLiteral("1.0.0"), false, false);
    EXPECT_TRUE(m_env.kvTreeEnv::editions().playbackRight);
    EXPECT_FALSE(m_env.kvTreeEnv::editions().pirrel);
}

class ProxyTest : public ViewsFixture {};

TEST_F(ProxyTest, default_kind_is_device_groups_and_model_texts_are_off)
{
    // Uses the constructor's default argument and needs no source model, as only the initial
    // settings are read.
    kvTreeModelProxy proxy;
    EXPECT_EQ(proxy.getRexType(), kvTreeModelProxy::rexDeviceGroups);
    EXPECT_FALSE(proxy.modelTexts());
    EXPECT_TRUE(proxy.regExp().pattern().isEmpty());
}

TEST_F(ProxyTest, pattern_and_kind_take_effect_only_at_update_for_cached_nodes)
{
    kvTreeModelProxy proxy(false);
    proxy.setSourceModel(m_model.get());
    proxy.setRexType(kvTreeModelProxy::rexCommonChannels);
    proxy.update();
    const QStringList before = shown(proxy);
    // Hall is the row the new pattern will remove, so it has to be there at the start.
    ASSERT_TRUE(before.contains("Hall"));

    proxy.setRegExp(QRegExp(QStringLiteral("Door")));
    // Makes Qt filter all rows again. The filter takes its answers from the cache, so the rows
    // stay the same.
    proxy.invalidate();
    EXPECT_EQ(shown(proxy), before) << "the cache answers until update()";

    proxy.update();
    EXPECT_EQ(shown(proxy), QStringList({"Devices", "Lobby NVR", "Door"}));
}

TEST_F(ProxyTest, node_added_after_update_is_tested_on_the_spot)
{
    kvTreeModelProxy proxy(false);
    proxy.setSourceModel(m_model.get());
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Warning);
    proxy.setRexType(kvTreeModelProxy::rexCommonChannels);
    proxy.update();

    // Gate joins a visible group and appears at once; its number 2 sorts it behind Hall. Port2
    // goes below the switch, whose group this kind does not show.
    channel(102, 10, 501, 2, "Gate", true);
    channel(121, 12, 503, 1, "Port2", true);
    QStringList expected = {"Devices", "Lobby NVR", "Door", "Hall", "Gate", "Yard Camera", "Yard", "Empty group"};
    EXPECT_EQ(shown(proxy), expected) << "new channel of a switch is hidden by its own test";
}

TEST_F(ProxyTest, cached_hidden_group_keeps_a_new_matching_child_out_until_update)
{
    kvTreeModelProxy proxy(false);
    proxy.setSourceModel(m_model.get());
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Warning);
    proxy.setRexType(kvTreeModelProxy::rexCommonChannels);
    proxy.setRegExp(QRegExp(QStringLiteral("Gate")));
    proxy.update();
    EXPECT_TRUE(shown(proxy).isEmpty());

    // The channel matches the pattern, but its group 11 was cached as hidden, and a filter proxy
    // shows nothing below a rejected row. The following update() tests the group again, finds the
    // matching child and shows it together with its ancestors.
    channel(102, 11, 502, 1, "Gate", true);
    EXPECT_TRUE(shown(proxy).isEmpty());
    proxy.update();
    EXPECT_EQ(shown(proxy), QStringList({"Devices", "Yard Camera", "Gate"}));
}

TEST_F(ProxyTest, tree_refresh_signal_rebuilds_every_proxy)
{
    kvTreeModelProxy proxy(false);
    proxy.setSourceModel(m_model.get());
    // This kind lists online channels only, so the offline Hall is missing at first.
    proxy.setRexType(kvTreeModelProxy::rexSpeakerDeviceSide);
    proxy.update();
    ASSERT_FALSE(shown(proxy).contains("Hall"));

    // Changing the node does not refresh the proxy by itself. The signal is emitted directly,
    // without the model's delay timer, and the proxy rebuilds its cache in response: the test does
    // not call update() again.
    m_hall->setOnline(true);
    emit m_model->sendrefreshmodelsig();
    EXPECT_TRUE(shown(proxy).contains("Hall"));
}

TEST_F(ProxyTest, removed_rows_keep_the_model_consistent)
{
    kvTreeModelProxy proxy(false);
    proxy.setSourceModel(m_model.get());
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Warning);
    proxy.setRexType(kvTreeModelProxy::rexCommonChannels);
    proxy.update();
    // Removes a single channel and then a whole group with the channel in it. The rows are
    // compared twice: first as the removal signals left them, then after a rebuild, which must
    // neither bring a removed node back nor change anything else.
    m_model->delChannel(101);
    m_model->delGroup(11);
    EXPECT_EQ(shown(proxy), QStringList({"Devices", "Lobby NVR", "Door", "Empty group"}));
    proxy.update();
    EXPECT_EQ(shown(proxy), QStringList({"Devices", "Lobby NVR", "Door", "Empty group"}));
}

TEST_F(ProxyTest, group_rows_show_bare_names_unless_model_texts_are_on)
{
    // Both proxies stand over the same model and differ only in the constructor flag, so any
    // difference in the texts comes from it.
    kvTreeModelProxy bare(false);
    bare.setSourceModel(m_model.get());
    bare.update();
    kvTreeModelProxy full(true);
    full.setSourceModel(m_model.get());
    full.update();

    const QModelIndex lobbyBare = bare.mapFromSource(m_model->getModelIndex(m_lobby));
    const QModelIndex lobbyFull = full.mapFromSource(m_model->getModelIndex(m_lobby));
    ASSERT_TRUE(lobbyBare.isValid());
    EXPECT_EQ(lobbyBare.data(Qt::DisplayRole).toString(), QStringLiteral("Lobby NVR"));
    // The bare proxy gives no tooltip for a group, while the other passes on the model's.
    EXPECT_EQ(lobbyBare.data(Qt::ToolTipRole).toString(), QString());
    EXPECT_EQ(lobbyFull.data(Qt::ToolTipRole), m_model->getModelIndex(m_lobby).data(Qt::ToolTipRole));
    // Without this check, the comparison above would also hold for two empty texts.
    EXPECT_FALSE(lobbyFull.data(Qt::ToolTipRole).toString().isEmpty());

    // The device root is no group row: its texts pass through either way.
    const QModelIndex root = bare.index(0, 0);
    EXPECT_EQ(root.data(Qt::ToolTipRole), m_model->getModelIndex(m_devRoot).data(Qt::ToolTipRole));
}

TEST_F(ProxyTest, descending_sort_lists_names_in_ascending_code_order)
{
    // The two groups differ in the case of their first letter and only have to exist; the pointers
    // are not used.
    auto *zeta = group(15, 1, "Zeta", 0);
    auto *alpha = group(16, 1, "alpha", 0);
    Q_UNUSED(zeta);
    Q_UNUSED(alpha);
    kvTreeModelProxy proxy(false);
    proxy.setSourceModel(m_model.get());
    // The default kind shows groups without channels, so only group names are compared below.
    proxy.update();
    proxy.sort(0, Qt::DescendingOrder);
    QStringList names;
    const QModelIndex root = proxy.index(0, 0);
    for (int row = 0; row < proxy.rowCount(root); ++row)
        names << proxy.index(row, 0, root).data().toString();
    // Plain code order puts capitals first: "Z" is 90 and "a" is 97, so Zeta stands before alpha.
    // A comparison that ignored case would start with alpha.
    EXPECT_EQ(names, QStringList({"Empty group", "Lobby NVR", "Yard Camera", "Zeta", "alpha"}));
}

} // namespace

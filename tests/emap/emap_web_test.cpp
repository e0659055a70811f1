// The online maps in the real browser engine, offscreen: the two map pages
// with the bridge "context", against stand-in provider scripts that a
// loopback server hands out and that record the markers in window.standin.
#include "EmapTestSupport.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvEmapObjectDialog.h"
#include "KvDialogRunner.h"
#include "KvEMapsModel.h"
#include "KvEditWebEmapWidget.h"
#include "KvEmapDialogs.h"
#include "KvEmapMonitor.h"
#include "KvEmapFaceLink.h"
#include "KvEmapTracking.h"
#include "KvEmapTrackPopup.h"
#include "KvEmapPage.h"
#include "KvEmapServices.h"
#include "KvEmapTreeModel.h"
#include "Model_ServiceLocator.h"
#include "KvEmapTreeView.h"
#include "KvTestSupport.h"
#include "KvWebEngineEnvironment.h"
#include "MapChannel.h"
#include "alarm_modelitem.h"
#include "alarm_tablemodel.h"
#include "kvChannelData.h"
#include "kvTreeModel.h"
#include "EmapTreeSupport.h"

#include <QFile>
#include <QHostAddress>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <memory>

namespace {

// A namespace-scope object is built during static initialisation, so the engine's environment is
// in place before any test body or fixture of this file runs. Do not move it into a test.
kvtest::WebEngineEnvironment s_engine;

constexpr int kPageWaitMs = 90000; // the engine starts slowly on a loaded machine
// Limit for steps on a page that has already loaded, such as a script result, a moved marker or a
// changed label. The first wait on a fresh page takes kPageWaitMs instead, because it includes the
// start of the engine.
constexpr int kWaitMs = 30000;

// Hands out the stand-in provider scripts and keeps the requested targets.
class ProviderServer : public QTcpServer
{
public:
    ProviderServer()
    {
        // Port 0 lets the system pick a free port, so several test programs can run side by side.
        // The address is therefore known only at run time, and setKeys() writes it into the
        // settings through base().
        listen(QHostAddress::LocalHost, 0);
        // One newConnection signal can stand for several waiting connections, so the loop drains
        // the queue until nextPendingConnection() returns null. Each socket is the context of its
        // own lambdas, which ends them with the socket.
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] { answer(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
    QStringList targets;

private:
    // Gathers the bytes of one socket until the blank line that ends the request header, then
    // records the target and answers with a script or a 404. It runs once per readyRead, so it
    // must cope with a request that arrives in pieces.
    void answer(QTcpSocket *s)
    {
        QByteArray &buf = m_buffers[s];
        buf += s->readAll();
        // A part such as "GET /api?v=3.0 HT" has no blank line yet. It stays in the buffer and the
        // next readyRead appends the rest, so a cut-off target is never recorded.
        if (!buf.contains("\r\n\r\n"))
            return;
        // "GET /api?v=3.0 HTTP/1.1" splits at the spaces into the method, the target and the
        // version; index 1 is the target. value() yields an empty array for a malformed line,
        // where operator[] would be out of range.
        const QByteArray target = buf.split(' ').value(1);
        // The target is already a separate copy, so the buffer can be emptied. Otherwise a later
        // readyRead on this socket would find the old blank line and answer the same request
        // again.
        buf.clear();
        // The whole target with its query is kept because the key test looks for the key there.
        // The script is chosen from the part before '?' alone.
        targets << QString::fromLatin1(target);
        const QByteArray path = target.split('?').value(0);
        QString file;
        if (path == "/maps/api/js")
            file = QStringLiteral(":/standin/google.js");
        else if (path == "/api")
            file = QStringLiteral(":/standin/baidu.js");
        QFile f(file);
        // The 404 is the default answer: it stays in place both for an unknown path and for a
        // script resource that cannot be opened. Content-Length: 0 tells the browser that no body
        // follows.
        QByteArray head = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        QByteArray body;
        if (!file.isEmpty() && f.open(QIODevice::ReadOnly)) {
            body = f.readAll();
            head = "HTTP/1.1 200 OK\r\nContent-Type: application/javascript\r\nCache-Control: no-store\r\n"
                   "Content-Length: "
                   + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
        }
        s->write(head + body);
        // disconnectFromHost() sends what is still waiting to be written before it closes, so the
        // script is not cut short. Closing matches the "Connection: close" header, and the
        // disconnected signal then deletes the socket.
        s->disconnectFromHost();
    }
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// A view whose drags come from the given tree view, as a drag inside the
// client would.
class WebView : public KvEditWebEmapWidget
{
public:
    // The models are set in the constructor, so a test need only set the drag source and the
    // current map.
    WebView(int kind, bool edit, KvEMapsModel *maps, kvTreeModel *tree) : KvEditWebEmapWidget(kind, nullptr, edit)
    {
        setModels(maps, tree);
    }
    // Reported as the origin of a drop. It stays null until open() points it to the fixture's tree
    // view.
    QObject *source = nullptr;
    // Builds the drop event by hand and passes it straight to dropEvent(), without a real drag.
    // The mime data lives only for this call, so the handler must read the id before it returns;
    // the outcome comes later through dropFinished. The point is in widget coordinates.
    void dropChannel(quint64 id, const QPoint &at)
    {
        QMimeData mime;
        mime.setData(QLatin1String(KvEmapTreeView::channelMime()), KvEmapTreeView::encodeId(id));
        QDropEvent event(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        dropEvent(&event);
    }

protected:
    // A hand-made drop event belongs to no running drag, so its own source() would be null. This
    // override supplies the origin instead.
    QObject *dropSource(const QDropEvent *) const override { return source; }
};

// Gives each test a tree with the channels 101 "Lobby" and 102 "Gate", a maps model on top of it
// and a provider server of its own. A test usually adds maps with addMap(), places objects with
// placed(), and then calls open(), which puts the browser view into web. The js helpers without a
// page argument work on that view, so they need open() first.
class OnlineMap : public emaptest::Fixture
{
protected:
    void SetUp() override
    {
        emaptest::Fixture::SetUp();
        // The language file is loaded when it exists and string 1 is still empty, so later tests
        // of the same run skip it. The alarm test compares label texts such as "MOTION" that rest
        // on a loaded language.
        const QString lang = kvtest::programDir() + QStringLiteral("/Language/ENU.xml");
        if (QFile::exists(lang) && LoadStringFromID(1).isEmpty())
            InitXmlLanguage(lang);
        qRegisterMetaType<DeviceIteminfo *>();
        // The order counts: the environment is installed and filled with device, groups and
        // channels before the tree is loaded from it, and the maps model gets the tree last.
        kvTreeEnv::install(&env);
        env.addDevice(1, 10, QStringLiteral("NVR-A"));
        env.online << 1;
        env.storedGroups = {treetest::groupRow(1, QStringLiteral("Devices"), 0),
                            treetest::groupRow(10, QStringLiteral("NVR-A"), 1)};
        env.storedChannels.append(treetest::channelRow(101, QStringLiteral("Lobby"), 10, 1, 0));
        env.storedChannels.append(treetest::channelRow(102, QStringLiteral("Gate"), 10, 1, 1));
        tree = emaptest::loadedTree();
        maps = std::make_unique<KvEMapsModel>();
        maps->setTreeModel(tree.get());
        setKeys(false);
        view.setModel(&viewModel);
    }
    // Takes things down against the order of SetUp(): the view points to both models, the maps
    // model points to the tree, and the tree uses the installed environment. Each goes before what
    // it depends on.
    void TearDown() override
    {
        web.reset();
        // A test's dialog runner may capture locals of that test by reference. When an ASSERT
        // leaves the test early the runner would still be installed, so it is removed here as
        // well.
        kvwidgets::setDialogRunner(nullptr);
        maps.reset();
        tree.reset();
        kvTreeEnv::install(nullptr);
        emaptest::Fixture::TearDown();
    }
    // Writes three different key texts, so that a request shows which setting was used. It also
    // points both script addresses at this test's server. A page takes these values when it loads,
    // so changes must come before open().
    void setKeys(bool edition)
    {
        QSettings *s = KvAppSettingItemBase::settings();
        s->setValue(QLatin1String(MapChannel::kFirstKeySetting), QStringLiteral("first-key"));
        s->setValue(QLatin1String(MapChannel::kFirstEditionKeySetting), QStringLiteral("edition-key"));
        s->setValue(QLatin1String(MapChannel::kSecondKeySetting), QStringLiteral("second-key"));
        s->setValue(QLatin1String(MapChannel::kAltKeyEditionSetting), edition);
        s->setValue(QLatin1String(MapChannel::kFirstScriptSetting), server.base());
        // This address ends with a slash and the first one does not, so both forms of the setting
        // are exercised against the server's exact paths.
        s->setValue(QLatin1String(MapChannel::kSecondScriptSetting), server.base() + QStringLiteral("/"));
    }
    // Type and centre are set before addEmap() hands the map to the model. Arguments are longitude
    // first, then latitude, as in CoordinateX and CoordinateY. The returned pointer stays usable
    // while the model holds the map.
    KvEmap *addMap(int kind, double lng = 2.2945, double lat = 48.8584, double zoom = 15)
    {
        auto *m = new KvEmap(QStringLiteral("street%1").arg(kind), KvEditWebEmapWidget::pageUrl(kind),
                             maps->getRootItemEmap());
        m->setItemType(kind);
        m->setCenterZoom(lng, lat, zoom);
        EXPECT_TRUE(maps->addEmap(m));
        return m;
    }
    // Shows the map and waits until its page holds the map's markers.
    void open(KvEmap *map, bool edit, int markers = 0)
    {
        // Replaces any earlier view. The ASSERTs in here end just this helper and not the calling
        // test, which goes on after a failed load.
        web = std::make_unique<WebView>(map->getItemType(), edit, maps.get(), tree.get());
        web->source = &view;
        web->resize(800, 600);
        web->show();
        web->setCurrentEmap(map);
        // The condition holds once the provider script has made its map and the bridge object
        // kvmap exists. The "!!" turns any half-loaded state into a plain false, so polling can
        // begin before the page is there.
        ASSERT_TRUE(kvtest::waitUntil(
            [&] { return js(QStringLiteral("!!(window.standin && standin.map && window.kvmap)")).toBool(); },
            kPageWaitMs));
        // Markers are waited for separately, since they can follow after the map and the bridge
        // are ready. The caller must pass the number it has placed on this map.
        ASSERT_TRUE(kvtest::waitUntil([&] { return liveCount() == markers; }, kWaitMs));
    }
    QVariant js(const QString &script) { return jsOn(web->page(), script); }
    // Makes the asynchronous runJavaScript() look synchronous by spinning the event loop until the
    // callback arrives. On a timeout it returns an invalid QVariant, which toBool() reads as false
    // and toString() as empty, so polling callers just try again. Slots of other objects can run
    // during this call.
    static QVariant jsOn(QWebEnginePage *page, const QString &script)
    {
        // Result and flag are shared by value with the callback, because it may still arrive after
        // the wait has timed out and this frame is gone. References to locals would dangle then.
        auto result = std::make_shared<QVariant>();
        auto done = std::make_shared<bool>(false);
        page->runJavaScript(script, [result, done](const QVariant &v) {
            *result = v;
            *done = true;
        });
        if (!kvtest::waitUntil([done] { return *done; }, kWaitMs))
            return QVariant();
        return *result;
    }
    // The two provider scripts differ: where live() exists its list is counted, otherwise the
    // markers that still have a map are. A removed marker can remain in the markers array, which
    // is why its plain length would not do.
    int liveCount() { return js(QStringLiteral("standin.live ? standin.live().length : standin.markers.filter(function(m){return m.map;}).length")).toInt(); }
    // Looks the marker up by title and brings it over as JSON text. If none matches, the script
    // yields "null", which parses to an empty map, so tests check isEmpty(). It relies on live()
    // and thus suits the first kind's page; with equal titles the first match is returned.
    QVariantMap marker(const QString &title)
    {
        const QString json = js(QStringLiteral("JSON.stringify(standin.live().filter(function (m) {"
                                               " return m.title === %1; })[0] || null)")
                                    .arg(quoted(title)))
                                 .toString();
        return QJsonDocument::fromJson(json.toUtf8()).toVariant().toMap();
    }
    // Takes the object's ID, not the channel id. While the label does not exist yet, "||{}" makes
    // textContent undefined and the result an empty string instead of a script error, so it can be
    // polled.
    QString label(quint64 id)
    {
        return js(QStringLiteral("(document.querySelector('.kv-label[data-id=\"%1\"]')||{}).textContent").arg(id))
            .toString();
    }
    // Turns text into a script literal by way of JSON, which does the escaping. The text is
    // wrapped in an array because a document holds an array or an object: Lobby becomes ["Lobby"],
    // mid(1) drops the opening bracket and chopped(1) the closing one, leaving "Lobby" with its
    // quotes.
    static QString quoted(const QString &text)
    {
        return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    }
    // Places an object through the model, without the drop path of the page. The name is set
    // before addemapObject() so that the record goes in complete.
    KvEmapObject *placed(KvEmap *map, quint64 channelId, double lng, double lat, const QString &name)
    {
        auto *o = hotSpot(map->getID(), channelId, lng, lat);
        o->Name = name;
        o->setParent(maps.get());
        EXPECT_TRUE(maps->addemapObject(o));
        return o;
    }

    treetest::FakeEnv env;
    std::unique_ptr<kvTreeModel> tree;
    std::unique_ptr<KvEMapsModel> maps;
    // Made anew for every test, so the recorded targets start empty and the port can differ from
    // test to test.
    ProviderServer server;
    QStandardItemModel viewModel{1, 1};
    KvEmapTreeView view;
    // Declared last, so it is destroyed before the models and the tree view it points to, even if
    // TearDown() has not run.
    std::unique_ptr<WebView> web;
};

// ---- without the engine -------------------------------------------------------------------

TEST(MapChannelAddresses, only_tls_or_loopback_script_addresses_are_used)
{
    // This test has no fixture, so it points the settings at a file in a temporary directory. The
    // open settings are closed after the path changes and again before it is restored, so the
    // client's own file is not written.
    QTemporaryDir dir;
    const QString old = *GlobalArg::settingConfigPath();
    *GlobalArg::settingConfigPath() = dir.path() + QStringLiteral("/client.ini");
    KvAppSettingItemBase::closeSettings();
    // An empty expected text means that the address is refused: the empty one, plain http to
    // another host, and any scheme besides http and https, even on the loopback address. The
    // accepted rows show that an address with or without a closing slash gives one slash before
    // the path.
    const struct {
        const char *address;
        const char *expected;
    } rows[] = {
        {"", ""},
        {"http://maps.example.com", ""},
        {"ftp://127.0.0.1", ""},
        {"https://maps.example.com/", "https://maps.example.com/maps/api/js?key=a%26b%3Dc&sensor=false&language=en-US"
                                      "&libraries=places,drawing,geometry&callback=initialize"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/maps/api/js?key=a%26b%3Dc&sensor=false&language=en-US"
                                  "&libraries=places,drawing,geometry&callback=initialize"},
    };
    for (const auto &row : rows) {
        KvAppSettingItemBase::settings()->setValue(QLatin1String(MapChannel::kFirstScriptSetting),
                                                   QString::fromLatin1(row.address));
        // The key holds '&' and '=' on purpose. Put in raw, "key=a&b=c" would be read as two
        // parameters, key and b; encoded as a%26b%3Dc it stays one value.
        EXPECT_EQ(MapChannel::providerScriptUrl(MapChannel::kFirstKind, QStringLiteral("a&b=c")),
                  QString::fromLatin1(row.expected))
            << row.address;
    }
    KvAppSettingItemBase::settings()->setValue(QLatin1String(MapChannel::kSecondScriptSetting),
                                               QStringLiteral("https://api.example.cn"));
    // The second kind has its own path, key name and callback. The paths here and above are the
    // two that ProviderServer::answer() serves, so a change of either must be made there too.
    EXPECT_EQ(MapChannel::providerScriptUrl(MapChannel::kSecondKind, QStringLiteral("k")),
              QStringLiteral("https://api.example.cn/api?v=3.0&ak=k&callback=onBMapCallback"));
    KvAppSettingItemBase::closeSettings();
    *GlobalArg::settingConfigPath() = old;
}

TEST(PlaceSearches, the_cache_keeps_ten_places_and_drops_the_first_by_text)
{
    // The cache is shared by the whole program. It is cleared at the start and at the end, so this
    // test neither depends on earlier searches nor leaves any behind.
    auto &places = kvemap::placeSearches();
    places.clear();
    // "m" goes in first, while "a" goes in fourth and sorts first. That sets dropping by text
    // apart from dropping by age: the one takes "a", the other "m".
    const QStringList texts{"m", "c", "x", "a", "q", "e", "z", "k", "b", "t"};
    for (const QString &t : texts) {
        // Room is made before each insert. Up to nine entries it drops nothing, as all ten texts
        // are present after the loop; the call before "n" finds ten, removes "a" and leaves nine,
        // so the insert ends at ten again.
        kvemap::makeRoomForPlace();
        places.insert(t, kvemap::PlaceCentre{1, 2, 3});
    }
    ASSERT_EQ(places.size(), 10);
    kvemap::makeRoomForPlace();
    places.insert("n", kvemap::PlaceCentre{});
    EXPECT_EQ(places.size(), 10);
    EXPECT_FALSE(places.contains("a")); // the first by text, not the oldest
    EXPECT_TRUE(places.contains("m"));
    places.clear();
}

TEST(MapChannelAlerts, provider_failures_map_to_their_texts)
{
    // The last two rows cover the fallback: a text that matches none of the known failures, and an
    // empty text, both give 291.
    const std::pair<const char *, int> rows[] = {{"Invalid Request", 2403},     {"Request Denied", 2404},
                                                 {"Request TimeOut", 2405},     {"Request come to nothing", 2406},
                                                 {"Unknown error", 291},        {"", 291}};
    for (const auto &row : rows)
        EXPECT_EQ(MapChannel::alertTextId(QString::fromLatin1(row.first)), row.second) << row.first;
}

// ---- in the engine --------------------------------------------------------------------------

TEST_F(OnlineMap, each_page_asks_for_the_key_of_its_kind)
{
    // The edition flag switches the key of the first kind alone; the second kind keeps its key
    // even with the flag on, as the last row shows.
    const struct {
        int kind;
        bool edition;
        const char *expected;
    } rows[] = {
        {KvEmap::OnlineMapFirst, false, "key=first-key"},
        {KvEmap::OnlineMapFirst, true, "key=edition-key"},
        {KvEmap::OnlineMapSecond, true, "ak=second-key"},
    };
    for (const auto &row : rows) {
        setKeys(row.edition);
        // Cleared for every row, so that the size check below counts the requests of this page
        // only. Loading a map page must cost exactly one request to the provider.
        server.targets.clear();
        KvEmap *map = addMap(row.kind);
        open(map, false);
        ASSERT_EQ(server.targets.size(), 1);
        EXPECT_TRUE(server.targets.first().contains(QLatin1String(row.expected))) << server.targets.first().toStdString();
        web.reset();
    }
}

TEST_F(OnlineMap, a_dropped_channel_becomes_a_marker_with_its_record)
{
    KvEmap *map = addMap(KvEmap::OnlineMapFirst);
    open(map, true);
    // The page centres on the stored map.
    const QVariantMap centre = js(QStringLiteral("GetCenterAndScale()")).toMap();
    EXPECT_NEAR(centre.value("x").toDouble(), 2.2945, 1e-4);
    EXPECT_NEAR(centre.value("y").toDouble(), 48.8584, 1e-4);
    EXPECT_EQ(centre.value("scale").toInt(), 15);

    // The spy is connected before the drop so that no signal is missed. wait() notices just the
    // signals that arrive after it starts, so this relies on dropFinished coming through the event
    // loop and not from within dropChannel().
    QSignalSpy finished(web.get(), &KvEditWebEmapWidget::dropFinished);
    // The view is 800 by 600, so its centre is (400, 300). The point (500, 200) lies 100 pixels to
    // the right and 100 above, which must give a larger longitude and a larger latitude than the
    // centre.
    web->dropChannel(101, QPoint(500, 200));
    ASSERT_TRUE(finished.wait(kvtest::deadlineMs(kWaitMs)));
    ASSERT_TRUE(finished.first().first().toBool());
    KvEmapObject *o = maps->getEmapObjBychID(101);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->EmapID, map->getID());
    EXPECT_EQ(o->Name, QStringLiteral("Lobby"));
    // The drop point lies right of and above the centre.
    EXPECT_GT(o->CoordinateX, 2.2945);
    EXPECT_GT(o->CoordinateY, 48.8584);
    EXPECT_TRUE(tree->getChForID(101, kvTreeModel::EveryChannel)->isOnMap());
    // Each row comes back as one text with its columns joined by a space, hence "101 Lobby" for
    // ChannelID and Name.
    const QStringList stored = base(QStringLiteral("SELECT ChannelID, Name FROM TEmapObject"));
    EXPECT_TRUE(stored.contains(QStringLiteral("101 Lobby"))) << stored.join(';').toStdString();

    const QVariantMap m = marker(QStringLiteral("Lobby"));
    ASSERT_FALSE(m.isEmpty());
    // The tolerance is tight because marker and record must hold the same position. The page
    // centre above is compared more loosely.
    EXPECT_NEAR(m.value("lng").toDouble(), o->CoordinateX, 1e-9);
    EXPECT_NEAR(m.value("lat").toDouble(), o->CoordinateY, 1e-9);
    EXPECT_TRUE(m.value("draggable").toBool());
    EXPECT_TRUE(m.value("icon").toString().endsWith(QLatin1String("emap-hotspot.png")));
    EXPECT_EQ(label(o->ID), QStringLiteral("Lobby"));
    EXPECT_EQ(web->objects(), QList<KvEmapObject *>{o});

    // A channel lies on one map at most: a second drop changes nothing.
    web->dropChannel(101, QPoint(300, 300));
    EXPECT_EQ(liveCount(), 1);
}

TEST_F(OnlineMap, drag_stores_the_position_and_delete_removes_the_marker)
{
    KvEmap *map = addMap(KvEmap::OnlineMapFirst);
    KvEmapObject *o = placed(map, 101, 2.3, 48.86, QStringLiteral("Lobby"));
    // The object was placed through the model and not by a drop, so the channel's flag is set by
    // hand. Without it the check at the end, that deleting clears the flag, would prove nothing.
    tree->getChForID(101, kvTreeModel::EveryChannel)->setOnMap(true);
    open(map, true, 1);
    // Kept apart because the object must not be read once the marker has been deleted; the queries
    // below still need its ID.
    const quint64 id = o->ID;

    // The script function takes latitude before longitude, while the record keeps longitude in
    // CoordinateX. So 48.87 must arrive in CoordinateY and 2.31 in CoordinateX; a swap would fail
    // both checks.
    js(QStringLiteral("standin.drag('Lobby', 48.87, 2.31)"));
    ASSERT_TRUE(kvtest::waitUntil([&] { return qAbs(o->CoordinateX - 2.31) < 1e-9; }, kWaitMs));
    EXPECT_NEAR(o->CoordinateY, 48.87, 1e-9);
    const QStringList stored = base(QStringLiteral("SELECT CoordinateX, CoordinateY FROM TEmapObject WHERE ID=%1").arg(id));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_NEAR(stored.first().section(' ', 0, 0).toDouble(), 2.31, 1e-9);

    // The marker menu's Delete, answered yes.
    int asked = 0;
    // Stands in for running the dialog: nothing is shown and 0 is returned as the operator's yes.
    // The counter shows that the question came up exactly once.
    kvwidgets::setDialogRunner([&](Dialog_Base *) {
        ++asked;
        return 0;
    });
    js(QStringLiteral("kvmap.context().removeMarker('Lobby', '%1')").arg(id));
    ASSERT_TRUE(kvtest::waitUntil([&] { return liveCount() == 0; }, kWaitMs));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(maps->getEmapObjBychID(101), nullptr);
    EXPECT_TRUE(base(QStringLiteral("SELECT ID FROM TEmapObject WHERE ID=%1").arg(id)).isEmpty());
    EXPECT_FALSE(tree->getChForID(101, kvTreeModel::EveryChannel)->isOnMap());
    EXPECT_TRUE(web->objects().isEmpty());
}

// A device that logs in with fewer channels takes their markers off the map
// at once, also while the operator has the marker's modify dialog or delete
// question open: when the dialog ends there is nothing left to touch.
TEST_F(OnlineMap, a_marker_that_leaves_the_map_while_its_dialog_is_open_is_left_alone)
{
    KvEmap *map = addMap(KvEmap::OnlineMapFirst);
    KvEmapObject *lobby = placed(map, 101, 2.3, 48.86, QStringLiteral("Lobby"));
    KvEmapObject *gate = placed(map, 102, 2.31, 48.87, QStringLiteral("Gate"));
    open(map, true, 2);
    // Connected after both objects are placed and the map is open, so the additions are not
    // counted and the two removals are all that may appear.
    QSignalSpy announced(maps.get(), &KvEMapsModel::updateEmapobjSig);
    const quint64 lobbyId = lobby->ID;
    const quint64 gateId = gate->ID;
    int asked = 0;
    // Installs a runner that removes the object while its dialog counts as open and then returns
    // the given answer. Object and answer are copied into the inner lambda, since it runs long
    // after this helper has returned; asked is captured by reference and lives as long as the
    // test.
    auto leaveWhileAsked = [&](KvEmapObject *object, int answer) {
        kvwidgets::setDialogRunner([&asked, object, answer, this](Dialog_Base *dialog) {
            ++asked;
            // The modify dialog contains this widget and the delete question does not, so one
            // runner serves both. Typing a new name makes any write after the removal show up as
            // an extra announcement or a stored row.
            if (auto *content = dialog->findChild<Widget_emap_modify_object *>())
                content->nameEdit()->setText(QStringLiteral("Renamed"));
            web->removeEmapObj(object);
            // The dialog's own event loop lets the removed object go.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // The answer is a consent in both cases, so the calling code goes on after its object
            // has been deleted. It has to notice that by itself.
            return answer;
        });
    };
    leaveWhileAsked(lobby, int(ResultConfirmed));
    js(QStringLiteral("kvmap.context().modifyMarker('%1')").arg(lobbyId));
    // Both halves are needed: the runner was called, and the page has dropped the marker. The
    // removal reaches the page through a script and may lag behind the counter.
    ASSERT_TRUE(kvtest::waitUntil([&] { return asked == 1 && liveCount() == 1; }, kWaitMs));
    leaveWhileAsked(gate, 0);
    js(QStringLiteral("kvmap.context().removeMarker('Gate', '%1')").arg(gateId));
    ASSERT_TRUE(kvtest::waitUntil([&] { return asked == 2 && liveCount() == 0; }, kWaitMs));
    kvwidgets::setDialogRunner(nullptr);
    // Each marker was taken off once; nothing was written back.
    ASSERT_EQ(announced.size(), 2);
    for (const QList<QVariant> &a : announced)
        EXPECT_EQ(a.at(2).value<KvEMapsModel::UPDATEOBJ>(), KvEMapsModel::OBJ_DELETE);
    EXPECT_TRUE(base(QStringLiteral("SELECT ID FROM TEmapObject")).isEmpty());
    EXPECT_TRUE(web->objects().isEmpty());
}

TEST_F(OnlineMap, alarms_bounce_centre_and_label_the_marker)
{
    KvEmap *map = addMap(KvEmap::OnlineMapFirst);
    KvEmapObject *o = placed(map, 101, 2.40, 48.90, QStringLiteral("Lobby"));
    open(map, false, 1);
    auto bouncing = [&] { return marker(QStringLiteral("Lobby")).value("bouncing").toBool(); };
    // Compares with the position given to placed(). The small tolerance shows that the map was set
    // to the marker's own coordinates and not merely moved close to it.
    auto centredOnMarker = [&] {
        const QVariantMap c = js(QStringLiteral("GetCenterAndScale()")).toMap();
        return qAbs(c.value("x").toDouble() - 2.40) < 1e-9 && qAbs(c.value("y").toDouble() - 48.90) < 1e-9;
    };
    // Moves the map away from the marker before each alarm. Without this a row would pass as
    // centred just because the previous row had left the map there.
    auto recentre = [&] { js(QStringLiteral("SetCenterAndScale({x:2.29, y:48.85, scale:15})")); };
    // The rows build on one another: each alarm starts from the label and the animation the row
    // before has left. The last one ends the alarm, so the name must replace "Fire", the bouncing
    // must stop and the map must stay where recentre() put it.
    const struct {
        int type;
        bool active;
        const char *label;
        bool bounce;
        bool centred;
    } rows[] = {
        {KvEditWebEmapWidget::kFocusAlarm, true, "Lobby", true, true}, // focus: no label change
        {2, true, "Lobby", true, true},                                // a type with no label text
        {0, true, "MOTION", true, true},
        {46, true, "Fire", true, true},
        {0, false, "Lobby", false, false},                             // the alarm ended: back to the name
    };
    for (const auto &row : rows) {
        recentre();
        web->AlarmAnimation(KvEmapAlarm{row.type, row.active}, 101);
        // Label and bouncing are awaited together since the page applies them on its own time. The
        // centre is read afterwards, when the alarm has been worked through.
        ASSERT_TRUE(kvtest::waitUntil([&] { return label(o->ID) == QLatin1String(row.label) && bouncing() == row.bounce; }, kWaitMs))
            << row.type << " " << label(o->ID).toStdString();
        EXPECT_EQ(centredOnMarker(), row.centred) << row.type;
    }
    // A click on the marker stops the animation and restores the name.
    web->AlarmAnimation(KvEmapAlarm{9, true}, 101);
    ASSERT_TRUE(kvtest::waitUntil([&] { return label(o->ID) == QLatin1String("COVERED"); }, kWaitMs));
    QSignalSpy pressed(web.get(), &KvEditWebEmapWidget::pressEmaoObjectReq);
    js(QStringLiteral("standin.fire('Lobby', 'click')"));
    ASSERT_TRUE(kvtest::waitUntil([&] { return label(o->ID) == QLatin1String("Lobby") && !bouncing(); }, kWaitMs));
    ASSERT_TRUE(kvtest::waitUntil([&] { return pressed.size() == 1; }, kWaitMs));
    // The second argument of the signal carries the channel id for a hot spot; for a link to
    // another map it carries the linked id, as the test with large ids shows.
    EXPECT_EQ(pressed.first().at(1).toULongLong(), 101u);
    // Clearing all alarms ends every animation.
    web->AlarmAnimation(KvEmapAlarm{1, true}, 101);
    ASSERT_TRUE(kvtest::waitUntil([&] { return label(o->ID) == QLatin1String("IO Alarm"); }, kWaitMs));
    web->processClearAllAlarmReq();
    ASSERT_TRUE(kvtest::waitUntil([&] { return label(o->ID) == QLatin1String("Lobby") && !bouncing(); }, kWaitMs));
}

TEST_F(OnlineMap, names_are_text_and_long_names_are_shortened)
{
    KvEmap *map = addMap(KvEmap::OnlineMapFirst);
    const struct {
        quint64 channel;
        const char *name;
        const char *shown;
    } rows[] = {
        {101, "<b>x</b>", "<b>x</b>"},    // 8 characters: whole, as text
        {102, "<i>long</i>", "<i>lo..."}, // 11 characters: five and "..."
    };
    QList<KvEmapObject *> objects;
    for (const auto &row : rows)
        objects << placed(map, row.channel, 2.3, 48.86, QString::fromUtf8(row.name));
    open(map, false, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(label(objects[i]->ID), QString::fromUtf8(rows[i].shown));
        // No child elements means that the name was put in as text. Had it been parsed as markup,
        // the text of <b>x</b> would sit in a child element.
        EXPECT_EQ(js(QStringLiteral("document.querySelector('.kv-label[data-id=\"%1\"]').children.length").arg(objects[i]->ID)).toInt(), 0);
        // Shortening affects just the label: the marker's title keeps the full name, and marker()
        // finds it by that.
        EXPECT_FALSE(marker(QString::fromUtf8(rows[i].name)).isEmpty());
    }
}

// The typed place runs as LocatedCity('...'): each text that would end the
// literal early (a quote of either kind, a backslash, any line terminator, a
// closing script tag) reaches the provider as exactly that text, and nothing
// of it runs.
TEST_F(OnlineMap, place_text_reaches_the_provider_as_one_string_and_runs_nothing)
{
    kvemap::placeSearches().clear();
    KvCreateEmapWidget dialog;
    dialog.show();
    ASSERT_TRUE(dialog.mapView());
    // The dialog has a view of its own, so the script calls go to its page through jsOn(); the
    // fixture's web stays empty in this test.
    QWebEnginePage *page = dialog.mapView()->page();
    ASSERT_TRUE(kvtest::waitUntil(
        [&] { return jsOn(page, QStringLiteral("!!(window.standin && standin.map && window.kvmap)")).toBool(); },
        kPageWaitMs));
    const QString texts[] = {
        QStringLiteral("O'Hare'); window.pwned = 1; ('"),
        QStringLiteral("say \"hi\"\"); window.pwned = 2; (\""),
        QStringLiteral("back\\'); window.pwned = 3; //"),
        QStringLiteral("line\n'); window.pwned = 4; ('"),
        QStringLiteral("return\r'); window.pwned = 5; ('"),
        QStringLiteral("sep") + QChar(0x2028) + QStringLiteral("'); window.pwned = 6; ('"),
        QStringLiteral("para") + QChar(0x2029) + QStringLiteral("x"),
        QStringLiteral("</script><script>window.pwned=7</script>"),
        QStringLiteral("tab\tend \\u0027 %1"),
    };
    int n = 0;
    for (const QString &text : texts) {
        dialog.locationEdit()->setText(text);
        dialog.searchButton()->click();
        ++n;
        // Each search must add exactly one entry, so after the n-th click the list has n entries
        // and the new one sits at n - 1. Waiting for the count keeps one search from being
        // compared with the next text.
        ASSERT_TRUE(kvtest::waitUntil([&] { return jsOn(page, QStringLiteral("standin.geocoded.length")).toInt() == n; },
                                      kWaitMs))
            << qPrintable(text);
        EXPECT_EQ(jsOn(page, QStringLiteral("standin.geocoded[%1]").arg(n - 1)).toString(), text);
        // toString() would turn a number or another simple value into the same text, so the type
        // is checked on its own.
        EXPECT_EQ(jsOn(page, QStringLiteral("typeof standin.geocoded[%1]").arg(n - 1)).toString(),
                  QStringLiteral("string"));
    }
    EXPECT_EQ(jsOn(page, QStringLiteral("typeof window.pwned")).toString(), QStringLiteral("undefined"));
    kvemap::placeSearches().clear();
}

TEST_F(OnlineMap, ids_above_two_to_the_31_round_trip)
{
    KvEmap *map = addMap(KvEmap::OnlineMapFirst);
    // The next stored id lies above 2^33.
    base(QStringLiteral("INSERT INTO TEmapObject(ID, Type, EmapID) VALUES(%1, 1, 999)").arg((quint64(1) << 33) + 4));
    // Cut to 32 bits, this linked id would become 7 and the object's own ID 5. Different
    // remainders make it plain which of the two was shortened on the way to the page or back.
    auto *link = linkSpot(map->getID(), (quint64(1) << 40) + 7);
    link->Name = QStringLiteral("Annex");
    link->setParent(maps.get());
    ASSERT_TRUE(maps->addemapObject(link));
    // The row inserted above has the ID 2^33 + 4, so the next one is 2^33 + 5. That row belongs to
    // map 999, which is why open() still expects a single marker.
    ASSERT_EQ(link->ID, (quint64(1) << 33) + 5);
    open(map, false, 1);
    EXPECT_EQ(label(link->ID), QStringLiteral("Annex"));
    QSignalSpy pressed(web.get(), &KvEditWebEmapWidget::pressEmaoObjectReq);
    js(QStringLiteral("standin.fire('Annex', 'dblclick')"));
    ASSERT_TRUE(kvtest::waitUntil([&] { return pressed.size() == 1; }, kWaitMs));
    EXPECT_EQ(pressed.first().at(0).toUInt(), 1u);
    EXPECT_EQ(pressed.first().at(1).toULongLong(), (quint64(1) << 40) + 7);
    EXPECT_EQ(web->currentObject(), link);
}

TEST_F(OnlineMap, a_view_double_click_asks_for_the_channel_and_hidden_kinds_stay_hidden)
{
    KvEmap *map = addMap(KvEmap::OnlineMapFirst);
    placed(map, 101, 2.3, 48.86, QStringLiteral("Lobby"));
    KvEmapObject *ball = placed(map, 102, 2.31, 48.87, QStringLiteral("Gate"));
    // Set before open(), so the page builds the marker with this kind. It makes "Gate" the one
    // that showBallHotSpots hides, while "Lobby" stays visible.
    ball->picType = 1;
    open(map, false, 2);
    // The signal carries a pointer type that must be registered, or QSignalSpy cannot record the
    // argument that is read below.
    qRegisterMetaType<kvChannelData *>();
    QSignalSpy asked(web.get(), &KvEditWebEmapWidget::hotSpotDbClicked);
    js(QStringLiteral("standin.fire('Lobby', 'dblclick')"));
    ASSERT_TRUE(kvtest::waitUntil([&] { return asked.size() == 1; }, kWaitMs));
    EXPECT_EQ(asked.first().first().value<kvChannelData *>(), tree->getChForID(101, kvTreeModel::EveryChannel));
    EXPECT_FALSE(marker(QStringLiteral("Lobby")).value("draggable").toBool());

    web->showBallHotSpots = false;
    web->setAllEmapObjVisible();
    ASSERT_TRUE(kvtest::waitUntil([&] { return !marker(QStringLiteral("Gate")).value("visible").toBool(); }, kWaitMs));
    EXPECT_TRUE(marker(QStringLiteral("Lobby")).value("visible").toBool());
    QImage shot = web->grab().toImage();
    // The picture is kept for a person to look at; the test checks nothing in it.
    shot.save(kvtest::pictureDir() + QStringLiteral("/emap_online_view.png"));
}

TEST_F(OnlineMap, each_view_has_its_own_off_the_record_profile)
{
    // Noted before the views exist and compared at the end: the memory cache must be set on the
    // views' own profiles and must not change the default one.
    const auto before = QWebEngineProfile::defaultProfile()->httpCacheType();
    WebView a(KvEmap::OnlineMapFirst, true, maps.get(), tree.get());
    WebView b(KvEmap::OnlineMapSecond, false, maps.get(), tree.get());
    EXPECT_NE(a.profile(), b.profile());
    for (WebView *v : {&a, &b}) {
        EXPECT_NE(v->profile(), QWebEngineProfile::defaultProfile());
        EXPECT_TRUE(v->profile()->isOffTheRecord());
        EXPECT_EQ(v->profile()->httpCacheType(), QWebEngineProfile::MemoryHttpCache);
        EXPECT_EQ(v->page()->profile(), v->profile());
    }
    EXPECT_EQ(QWebEngineProfile::defaultProfile()->httpCacheType(), before);
}

TEST_F(OnlineMap, switching_maps_saves_the_previous_centre_once)
{
    KvEmap *first = addMap(KvEmap::OnlineMapFirst);
    KvEmap *second = addMap(KvEmap::OnlineMapFirst, 10.0, 50.0, 12);
    open(first, false);
    // The user moves the map; the page reports it.
    js(QStringLiteral("SetCenterAndScale({x:3.5, y:47.25, scale:11}); kvmap.sendCenterAndScale()"));
    // This wait sees the record in memory. The row is read after the switch to the other map,
    // which is when the new centre has to be in the database.
    ASSERT_TRUE(kvtest::waitUntil([&] { return first->zoomRate == 11; }, kWaitMs));
    web->setCurrentEmap(second);
    const QStringList stored = base(QStringLiteral("SELECT CoordinateX, CoordinateY, ZoomRate FROM TEmap WHERE ID=%1").arg(first->getID()));
    ASSERT_EQ(stored.size(), 1);
    // 3.5 and 47.25 are exact in binary, so the stored numbers can be compared as text without
    // rounding trouble.
    EXPECT_EQ(stored.first(), QStringLiteral("3.5 47.25 11")) << stored.first().toStdString();
    ASSERT_TRUE(kvtest::waitUntil([&] { return qAbs(js(QStringLiteral("GetCenterAndScale().x")).toDouble() - 10.0) < 1e-9; }, kWaitMs));
}

TEST_F(OnlineMap, the_second_kind_page_draws_markers_with_text_labels)
{
    KvEmap *map = addMap(KvEmap::OnlineMapSecond);
    placed(map, 101, 116.4, 39.9, QStringLiteral("<img src=x onerror=window.pwned=1>"));
    open(map, true, 1);
    const QString shown = js(QStringLiteral("standin.markers[0].label.div.textContent")).toString();
    // The first five characters, "<img" and the blank after it, are followed by three dots. It is
    // the same rule as on the first kind's page.
    EXPECT_EQ(shown, QStringLiteral("<img ..."));
    EXPECT_EQ(js(QStringLiteral("standin.markers[0].label.div.children.length")).toInt(), 0);
    // This provider script keeps the flag as dragging, where the first one has draggable. The map
    // is open for editing, so it must be set.
    EXPECT_TRUE(js(QStringLiteral("standin.markers[0].dragging")).toBool());
    EXPECT_EQ(js(QStringLiteral("typeof window.pwned")).toString(), QStringLiteral("undefined"));
}

TEST_F(OnlineMap, the_emap_page_edits_online_maps_in_their_browser_view)
{
    // The registry's model stays for the rest of the program, as in the
    // client: the shared map tree keeps pointing to it.
    KvEMapsModel *registry = kvemap::installServices(nullptr);
    ASSERT_TRUE(registry);
    registry->getRootItemEmap();
    KvEmapTreeModel *mapTree = Model_ServiceLocator::getEmapTreemodel();
    ASSERT_TRUE(mapTree);
    auto *street = new KvEmap(QStringLiteral("Street"), KvEditWebEmapWidget::pageUrl(KvEmap::OnlineMapSecond));
    street->setItemType(KvEmap::OnlineMapSecond);
    street->setCenterZoom(116.4, 39.9, 14);
    ASSERT_TRUE(mapTree->updateTree(street, KvEmapTreeModel::TREE_ADD, false, nullptr));
    auto *spot = hotSpot(street->getID(), 101, 116.41, 39.91);
    spot->setParent(registry);
    ASSERT_TRUE(registry->addemapObject(spot));
    {
        // The page lives in its own block so that it is destroyed before the deferred deletions at
        // the end of the test are run.
        KvEmapPage page;
        page.resize(1200, 800);
        page.show();
        page.openSelEmap(street);
        // The kind of a map is also the index of its editor in the stack, so reordering the
        // stack's widgets would open the wrong editor.
        EXPECT_EQ(page.stack()->currentIndex(), int(KvEmap::OnlineMapSecond));
        auto *editor = qobject_cast<KvEditWebEmapWidget *>(page.stack()->currentWidget());
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor, page.onlineEditor(KvEmap::OnlineMapSecond));
        EXPECT_TRUE(editor->editable());
        EXPECT_EQ(editor->currentMap(), street);
        EXPECT_EQ(page.getCurrentIndex(), mapTree->indexFromObject(street));
        // The objects appear in the view once its page has loaded, hence the long limit.
        ASSERT_TRUE(kvtest::waitUntil([&] { return editor->objects().size() == 1; }, kPageWaitMs));
        // A deleted channel leaves the map shown in the browser view.
        page.deleteEmapObjectByChn(0, 101);
        EXPECT_TRUE(editor->objects().isEmpty());
        EXPECT_EQ(registry->getEmapObjBychID(101), nullptr);
        EXPECT_TRUE(base(QStringLiteral("SELECT ID FROM TEmapObject")).isEmpty());
        // The user moved the map: leaving the page stores its centre once.
        editor->changeEmapInfo(QVariantMap{{"x", 117.5}, {"y", 40.25}, {"scale", 12}});
        // changeEmapInfo() above was called directly with what the page would report. The new
        // centre is expected in the table after savedata().
        page.savedata();
        EXPECT_EQ(base(QStringLiteral("SELECT CoordinateX, CoordinateY, ZoomRate FROM TEmap WHERE ID=%1").arg(street->getID())),
                  QStringList{QStringLiteral("117.5 40.25 12")});

        // The shown map deleted: the browser view lets go of it, so neither
        // closing the client nor opening the next map touches the freed record.
        editor->changeEmapInfo(QVariantMap{{"x", 1.0}, {"y", 2.0}, {"scale", 3}});
        // The map is deleted while a centre reported just before is still unsaved. The later
        // savedata() must not bring the row back, and the empty table below shows it.
        ASSERT_TRUE(mapTree->updateTree(street, KvEmapTreeModel::TREE_DELETE, false, nullptr));
        EXPECT_EQ(editor->currentMap(), nullptr);
        EXPECT_FALSE(page.getCurrentIndex().isValid());
        EXPECT_FALSE(editor->isVisible());
        page.savedata();
        EXPECT_TRUE(base(QStringLiteral("SELECT ID FROM TEmap")).isEmpty());
        auto *river = new KvEmap(QStringLiteral("River"), KvEditWebEmapWidget::pageUrl(KvEmap::OnlineMapSecond));
        river->setItemType(KvEmap::OnlineMapSecond);
        river->setCenterZoom(100.5, 30.5, 10);
        ASSERT_TRUE(mapTree->updateTree(river, KvEmapTreeModel::TREE_ADD, false, nullptr));
        page.openSelEmap(river);
        EXPECT_EQ(editor->currentMap(), river);
        // The new map's row has its own centre. The values 1, 2 and 3 reported for the deleted map
        // must not end up in the next map the view opens.
        EXPECT_EQ(base(QStringLiteral("SELECT Name, CoordinateX, CoordinateY, ZoomRate FROM TEmap")),
                  QStringList{QStringLiteral("River 100.5 30.5 10")});
    }
    // No event loop runs between the end of the block and the end of the test, so objects marked
    // with deleteLater() are deleted here, while the fixture's models still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(OnlineMap, the_create_dialog_searches_places_as_data_and_makes_the_map_from_the_page)
{
    kvemap::placeSearches().clear();
    ASSERT_TRUE(KvCreateEmapWidget::onlineMapsEnabled());
    KvCreateEmapWidget dialog;
    dialog.show();
    ASSERT_TRUE(dialog.onlineButton()->isVisible());
    ASSERT_TRUE(dialog.onlineButton()->isChecked());
    ASSERT_TRUE(dialog.mapView());
    QWebEnginePage *page = dialog.mapView()->page();
    ASSERT_TRUE(kvtest::waitUntil(
        [&] { return jsOn(page, QStringLiteral("!!(window.standin && standin.map && window.kvmap)")).toBool(); },
        kPageWaitMs));
    const QString text = QStringLiteral("O'Hare \\ T2\n'); window.pwned = 1; ('");
    dialog.locationEdit()->setText(text);
    dialog.searchButton()->click();
    // The cache entry is written when the provider's answer is back, so its presence marks the end
    // of the search. The text is its key, unchanged, with quote, backslash and line break.
    ASSERT_TRUE(kvtest::waitUntil([&] { return kvemap::placeSearches().contains(text); }, kWaitMs));
    EXPECT_EQ(jsOn(page, QStringLiteral("standin.geocoded[0]")).toString(), text);
    EXPECT_EQ(jsOn(page, QStringLiteral("typeof window.pwned")).toString(), QStringLiteral("undefined"));
    EXPECT_NEAR(kvemap::placeSearches().value(text).x, 2.35, 1e-9);
    EXPECT_NEAR(kvemap::placeSearches().value(text).y, 48.85, 1e-9);
    // The same text again moves the map from the cache, without the provider.
    jsOn(page, QStringLiteral("SetCenterAndScale({x:10, y:10, scale:3})"));
    // The map was moved to (10, 10) first, so returning to 2.35 can come only from this click. The
    // list of searched places still has one entry afterwards, so the provider was not asked again.
    dialog.searchButton()->click();
    ASSERT_TRUE(kvtest::waitUntil(
        [&] { return qAbs(jsOn(page, QStringLiteral("GetCenterAndScale().x")).toDouble() - 2.35) < 1e-9; }, kWaitMs));
    EXPECT_EQ(jsOn(page, QStringLiteral("standin.geocoded.length")).toInt(), 1);

    // Stays null until the dialog reports an accepted result that carries a map. Pressing OK first
    // has to ask the page for its centre, so the result is awaited.
    KvEmap *made = nullptr;
    QObject::connect(&dialog, &Widget_DialogBase::doneRequest,
                     [&made](ResultType r, QObject *o) { made = r == ResultAccepted ? qobject_cast<KvEmap *>(o) : nullptr; });
    dialog.nameEdit()->setText(QStringLiteral("Airport"));
    dialog.onbtnOKRespond();
    ASSERT_TRUE(kvtest::waitUntil([&] { return made != nullptr; }, kWaitMs));
    dialog.grab().save(kvtest::pictureDir() + QStringLiteral("/emap_create_online.png"));
    // The map has come out of the dialog with no model to hold it, so the test takes ownership and
    // deletes it.
    std::unique_ptr<KvEmap> map(made);
    EXPECT_EQ(map->getItemType(), int(KvEmap::OnlineMapFirst));
    EXPECT_EQ(map->getItemName(), QStringLiteral("Airport"));
    EXPECT_NEAR(map->CoordinateX, 2.35, 1e-9);
    EXPECT_NEAR(map->CoordinateY, 48.85, 1e-9);
    // The script had set the scale to 3 before the repeated search. 15 shows that the cached place
    // brings back the zoom together with the centre.
    EXPECT_EQ(map->zoomRate, 15);
    EXPECT_EQ(map->path, KvEditWebEmapWidget::pageUrl(KvEmap::OnlineMapFirst));
    kvemap::placeSearches().clear();
}

TEST_F(OnlineMap, an_alarm_on_a_placed_channel_reaches_the_monitor_and_its_online_map)
{
    KvEmap *street = addMap(KvEmap::OnlineMapFirst);
    KvEmapObject *o = placed(street, 101, 2.30, 48.86, QStringLiteral("Lobby"));
    auto mapTree = std::make_unique<KvEmapTreeModel>(nullptr, false, maps.get());
    alarm_tablemodel linkage;
    // The models are handed over one by one instead of being taken from the program's shared ones,
    // so the monitor works on the fixture's data. They are declared before the monitor and so
    // outlive it.
    KvEmapMonitorModels models;
    models.linkage = &linkage;
    models.channels = tree.get();
    models.maps = maps.get();
    models.tree = mapTree.get();
    KvEmapMonitor monitor(nullptr, models);
    monitor.resize(1280, 800);
    monitor.show();
    AlarmCache cache;
    cache.type = 0;
    cache.state = 1;
    alarm_modelitem row(nullptr, cache, nullptr);
    // The signal is emitted directly, with no real alarm source. The checks that follow do not
    // wait, so counting the alarm and choosing the map have to happen within this emit.
    emit linkage.sendAlarmInfoForEmap(&row, 101);
    EXPECT_EQ(monitor.alarmCountLabel()->text(), QStringLiteral("1"));
    KvEditWebEmapWidget *editor = monitor.onlineEditor(KvEmap::OnlineMapFirst);
    EXPECT_EQ(editor->currentMap(), street);
    EXPECT_EQ(monitor.shownMap(), street);
    // The page loads; an alarm that starts once it shows marks the marker.
    QWebEnginePage *page = editor->page();
    ASSERT_TRUE(kvtest::waitUntil(
        [&] { return jsOn(page, QStringLiteral("!!(window.standin && standin.map && standin.live().length == 1)")).toBool(); },
        kPageWaitMs));
    // The cache is reused with another type for a second alarm on the same channel. The count
    // rises to 2 although the map has one marker, so it counts alarms and not channels.
    cache.type = 46;
    alarm_modelitem fire(nullptr, cache, nullptr);
    emit linkage.sendAlarmInfoForEmap(&fire, 101);
    // The fixture's label() asks the page in web, which this test does not create. The same query
    // is therefore run on the monitor's own page.
    const QString label = QStringLiteral("(document.querySelector('.kv-label[data-id=\"%1\"]')||{}).textContent").arg(o->ID);
    ASSERT_TRUE(kvtest::waitUntil([&] { return jsOn(page, label).toString() == QLatin1String("Fire"); }, kWaitMs));
    EXPECT_EQ(monitor.alarmCountLabel()->text(), QStringLiteral("2"));
    monitor.clearButton()->click();
    ASSERT_TRUE(kvtest::waitUntil([&] { return jsOn(page, label).toString() == QLatin1String("Lobby"); }, kWaitMs));
    EXPECT_EQ(monitor.alarmCountLabel()->text(), QStringLiteral("0"));
    monitor.grab().save(kvtest::pictureDir() + QStringLiteral("/emap_monitor_online.png"));
}

// Tracking shows online maps in their browser views with fixed markers; their
// channels hold no face devices, so no picture or search goes out.
TEST_F(OnlineMap, the_tracking_page_shows_online_maps_and_sends_nothing_for_them)
{
    // Claims that every device can handle faces and counts both kinds of request. Since it would
    // accept all of them, a count of 0 means that the page did not call it.
    struct CountingFaces : KvEmapFaceLink {
        int sent = 0;
        bool hasFaceOperate(DeviceIteminfo *) const override { return true; }
        bool send(DeviceIteminfo *, const QString &, const QJsonObject &) override { return ++sent, true; }
        bool searchMonth(DeviceIteminfo *, const QJsonObject &, quint64) override { return ++sent, true; }
    } faces;
    DeviceIteminfo *device = tree->getChForID(101, kvTreeModel::EveryChannel)->getDevice();
    // The device itself is marked as able to handle faces too, through a changed copy of its
    // record. So a count of 0 cannot be put down to a device without that feature.
    KvDeviceRecord record = device->stored();
    record.m_supportFaceOp = true;
    device->setStored(record);
    QImage face(120, 140, QImage::Format_RGB32);
    face.fill(Qt::gray);
    QTemporaryDir dir;
    const QString facePath = dir.path() + QStringLiteral("/face.png");
    ASSERT_TRUE(face.save(facePath));
    auto mapTree = std::make_unique<KvEmapTreeModel>(nullptr, false, maps.get());
    KvEmapTrackingModels models;
    models.channels = tree.get();
    models.maps = maps.get();
    models.tree = mapTree.get();
    models.faces = &faces;
    KvEmapTracking page(nullptr, models);
    page.resize(1280, 800);
    page.show();
    auto *stack = page.findChild<QStackedWidget *>(QStringLiteral("m_StackedWidget"));
    ASSERT_NE(stack, nullptr);
    // With a map provider both browser views are made with the page, before
    // any online map is opened.
    for (int kind : {KvEmap::OnlineMapFirst, KvEmap::OnlineMapSecond}) {
        ASSERT_NE(page.onlineEditor(kind), nullptr) << kind;
        // Kind and stack index must agree here as well, since the page switches between editors by
        // kind.
        EXPECT_EQ(stack->widget(kind), page.onlineEditor(kind)) << kind;
    }
    for (int kind : {KvEmap::OnlineMapFirst, KvEmap::OnlineMapSecond}) {
        SCOPED_TRACE(kind);
        KvEmap *street = addMap(kind);
        placed(street, 101, 2.30, 48.86, QStringLiteral("Lobby"));
        page.OpenSelEmap(street);
        KvEditWebEmapWidget *editor = page.onlineEditor(kind);
        EXPECT_EQ(editor->currentMap(), street);
        EXPECT_EQ(stack->currentWidget(), editor);
        EXPECT_TRUE(editor->isVisible());
        QWebEnginePage *view = editor->page();
        // Both stand-in providers keep their markers; only the first lists them.
        const QString count = QStringLiteral("!(window.standin && standin.map) ? -1 : standin.live ? standin.live().length"
                                             " : standin.markers.filter(function (m) { return m.map; }).length");
        // While the page is loading the script returns -1 and not 0, so a page that is not ready
        // cannot be taken for one without markers.
        ASSERT_TRUE(kvtest::waitUntil([&] { return jsOn(view, count).toInt() == 1; }, kPageWaitMs));
        // The two provider scripts name the flag differently. Comparing with true makes a missing
        // flag count as false, not as an undefined result.
        const QString draggable = QStringLiteral("(standin.live ? standin.live()[0].draggable"
                                                 " : standin.find('Lobby').dragging) === true");
        EXPECT_FALSE(jsOn(view, draggable).toBool());

        // A channel placed later appears on the open page.
        maps->changeemapObject(street, placed(street, 102, 2.31, 48.87, QStringLiteral("Gate")), KvEMapsModel::OBJ_ADD);
        // placed() puts the object into the model, and changeemapObject() with OBJ_ADD then tells
        // the open view about it. The second marker must appear without reloading the map.
        ASSERT_TRUE(kvtest::waitUntil([&] { return jsOn(view, count).toInt() == 2; },
                                      kWaitMs));

        ASSERT_TRUE(page.addComparePicture(facePath));
        page.OnBtnSearchClicked();
        // Checked straight after the click: with a picture present and a map open, neither an
        // upload nor a search may have begun.
        EXPECT_FALSE(page.uploading());
        EXPECT_FALSE(page.searching());
        EXPECT_EQ(faces.sent, 0);
        // Without a track a marker's double click lists nothing.
        jsOn(view, QStringLiteral("standin.fire('Lobby', 'dblclick')"));
        QCoreApplication::processEvents();
        EXPECT_FALSE(page.popup()->isVisible());
        page.OnBtnDelClicked();
    }
    // Back on the first kind: its view is reused.
    KvEditWebEmapWidget *first = page.onlineEditor(KvEmap::OnlineMapFirst);
    // The editor still knows its map from the first pass of the loop, so opening that map again
    // must bring the same widget to the front.
    page.OpenSelEmap(first->currentMap());
    EXPECT_EQ(stack->currentWidget(), first);
    page.grab().save(kvtest::pictureDir() + QStringLiteral("/emap_tracking_online.png"));
}

} // namespace

// The live view page's device panels against the device role of
// http_peers.py: the device information panel (rows, tables, network values,
// the QR code read back by zbarimg) and the manual alarm outputs; then the
// channel icon dialog and the picture stream view.
#include "PreviewFixture.h"

#include "DeviceIteminfo.h"
#include "KvClientSvgPushBtn.h"
#include "KvPreview.h"
#include "KvVideoScreen.h"
#include "PreviewVideo.h"
#include "PreviewVideoFrame.h"
#include "kvpopupwidget.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvNetworkSerial.h"
#include "KvTestSupport.h"
#include "Model_MsgHelper.h"
#include "PreviewPicStream.h"
#include "QBarcode.h"
#include "httpObj.h"
#include "kvChannelData.h"
#include "kvDevBaseInfoWidget.h"
#include "KvAppSettings.h"
#include "kvmanualAlarmWidget.h"
#include "widget_channel_modify.h"
#include "kvLineEdit.h"
#include "KvAlarmConfigBtn.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QPainter>
#include <QTest>
#include <QSignalSpy>

using namespace pvtest;

namespace {

// Shows the widget and runs the event loop once before the grab, so that layout and style are
// applied to what is saved. The widget stays shown afterwards, and checks that follow in a test
// see it in that state. The third argument has no name and plays no part.
void savePicture(QWidget &w, const char *name, bool)
{
    w.show();
    QCoreApplication::processEvents();
    w.grab().save(kvtest::pictureDir() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// Upper limit for one wait on the peer process. Waits through kvtest::waitUntil take it as it is,
// while the blocking QProcess calls pass it through kvtest::deadlineMs first.
constexpr int kPeerWaitMs = 10000;

// The device role of http_peers.py with a script of replies, and one device
// object whose HTTP client talks to it with the peer's session.
class PanelPeer : public Preview {
protected:
    // The shared network manager is set here, before startPeer builds an httpObj, and the last
    // message is cleared so that a text left by an earlier test cannot satisfy a check.
    void SetUp() override
    {
        Preview::SetUp();
        ASSERT_TRUE(dir.isValid());
        kvhttp::setSharedManager(&manager);
        clearMessage();
    }
    // The order matters. The dialog runner goes first because the tests install lambdas that hold
    // references to their own locals, which are gone by now. The device goes while the peer and
    // the manager still exist, and the shared manager pointer is cleared before the member it
    // points to is destroyed.
    void TearDown() override
    {
        kvwidgets::setDialogRunner(nullptr);
        device.reset();
        if (peer.state() != QProcess::NotRunning) {
            peer.kill();
            peer.waitForFinished(kvtest::deadlineMs(kPeerWaitMs));
        }
        kvhttp::setSharedManager(nullptr);
        Preview::TearDown();
    }
    // Writes the script, starts the peer and builds a device that points at the port the peer
    // reports. It returns void because the ASSERT macros leave a function with a plain return.
    // Calling it again replaces the device, but a peer that is still running has to be stopped by
    // the caller first.
    void startPeer(const QJsonObject &script, const QStringList &extra = {})
    {
        QFile f(dir.filePath(QStringLiteral("script.json")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(script).toJson());
        // Closing flushes the script to disk before the peer is started and reads it.
        f.close();
        peer.setProgram(kvtest::systemPython());
        peer.setArguments(QStringList{kvtest::sourceDir() + QStringLiteral("/devsim/http_peers.py"), QStringLiteral("device"),
                                      QStringLiteral("--script"), f.fileName(), QStringLiteral("--log"), logPath()} +
                          extra);
        peer.start();
        // Blocks until the peer writes to its standard output; the first line is the port it
        // listens on. toUInt gives 0 for text that is no number, so the check for 0 below also
        // catches an error text in place of a port.
        ASSERT_TRUE(peer.waitForReadyRead(kvtest::deadlineMs(kPeerWaitMs)));
        const quint16 port = quint16(peer.readLine().trimmed().toUInt());
        ASSERT_NE(port, 0);
        device = std::make_unique<DeviceIteminfo>(nullptr);
        device->m_id = 9;
        device->m_name = QStringLiteral("Yard");
        // The value 0 lets the panels talk to the device over HTTP. Tests set it to 2 to get the
        // refusal for a device on the media protocol.
        device->m_realProtocol = 0;
        device->m_realIp = device->m_address = QStringLiteral("127.0.0.1");
        device->m_realPort = device->m_port = port;
        device->m_cookie = QStringLiteral("session=5f2c1e9d");
        device->m_token = QStringLiteral("tok-81af");
        // With 0 here the manual alarm button answers with the offline message and sends no
        // request.
        device->m_connectStatus = 1;
        // Type 5 gives the information panel its four tabs; the first panel test later switches to
        // 4, which leaves one.
        device->m_devType = 5;
        device->m_httpObj = new httpObj(device.get(), device.get());
        device->m_networkSerial = new KvNetworkSerial(device.get());
        // Replies of the HTTP client reach the device through this connection. The device is
        // assembled by hand here, so the test has to make the connection itself.
        QObject::connect(device->m_httpObj, &httpObj::HttpResp, device.get(), &DeviceIteminfo::recHttpResp);
    }
    QString logPath() const { return dir.filePath(QStringLiteral("requests.log")); }
    // The requests the peer saw, as path and body.
    QList<QPair<QString, QJsonObject>> requests() const
    {
        QList<QPair<QString, QJsonObject>> out;
        QFile f(logPath());
        // The log may not exist before the first request. An empty list then lets the polling
        // callers simply try again.
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n')) {
            // The log holds one JSON object per line. An empty or half-written line parses to an
            // empty object and is skipped; as the whole file is read again on each call, such a
            // line is picked up once it is complete.
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            // The query is cut off, so "/a/b?x=1" is listed as "/a/b". The body is logged as a
            // string that itself holds JSON, hence the second parse; a body that is no JSON object
            // comes out as an empty one.
            if (!o.isEmpty())
                out.append({o.value("path").toString().section(QLatin1Char('?'), 0, 0), QJsonDocument::fromJson(o.value("body").toString().toUtf8()).object()});
        }
        return out;
    }
    QStringList paths() const
    {
        QStringList out;
        for (const auto &r : requests())
            out << r.first;
        return out;
    }
    // Counts requests of any path, so n is the total since the log was begun and not the number of
    // one kind.
    bool waitForPaths(int n) const
    {
        return kvtest::waitUntil([&] { return paths().size() >= n; }, kPeerWaitMs);
    }

    // Members are destroyed in reverse order, so the directory with the script and the log
    // outlives the process and the device that use it.
    QTemporaryDir dir;
    QNetworkAccessManager manager;
    QProcess peer;
    std::unique_ptr<DeviceIteminfo> device;
};

// 26 capitals, 10 digits and 14 small letters make 50 characters. The first 40 end at "abcd", so a
// value that was not cut is easy to tell from one that was.
const QString kP2p50 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmn");

// Replies by request path, with values picked for the edge cases: an empty name, a number where
// text is usual, "Online" beside "online", and no "lan" object. QJsonObject keeps its keys in text
// order, which puts CH10 before CH2, so the panel has to sort the channels itself to get them
// right.
QJsonObject infoScript()
{
    return QJsonObject{
        {"/API/SystemInfo/Base/Get",
         QJsonObject{{"result", "success"},
                     {"data", QJsonObject{{"device_name", ""}, {"software_version", "V2.1.0"},
                                          {"network_state", "Online"}, {"hdd_volume", 3},
                                          {"site_number", "S-9"}, {"p2p_id", kP2p50}}}}},
        {"/API/SystemInfo/Channel/Get",
         QJsonObject{{"result", "success"},
                     {"data", QJsonObject{{"channel_info",
                                           QJsonObject{{"IP_CH2", QJsonObject{{"alias", "d"}, {"state", "Offline"}}},
                                                       {"CH10", QJsonObject{{"alias", "c"}, {"state", "Online"}}},
                                                       {"CH2", QJsonObject{{"alias", "b"}, {"state", "online"}}},
                                                       {"IP_CH1", QJsonObject{{"alias", "a"}, {"motion_detection", "On"}}}}}}}}},
        {"/API/SystemInfo/Record/Get",
         QJsonObject{{"result", "success"},
                     {"data", QJsonObject{{"channel_info", QJsonObject{{"CH1", QJsonObject{{"record_switch", "Enable"},
                                                                                           {"fps", "25"}}}}}}}}},
        {"/API/SystemInfo/Network/Get",
         QJsonObject{{"result", "success"},
                     {"data", QJsonObject{{"wan", QJsonObject{{"ip_address", "10.0.0.7"}, {"dhcp", "Enable"}}},
                                          {"total_bandwidth", "2048Kbps"},
                                          {"used_bandwidth", "1536Kbps"}}}}},
    };
}

// The lists of the device information and manual alarm panels take the
// edition's colour scheme.
TEST(PanelLists, lists_follow_the_colour_scheme)
{
    const struct {
        const char *edition;
        const char *style;
    } rows[] = {
        {"NORMAL", "alternate-background-color:#e7eff4;selection-background-color: #98b7c4;"},
        {"GREYSCHEME", "alternate-background-color:#414345;selection-background-color: #98b7c4;color:#ffffff;"},
        {"DARKSCHEME", "alternate-background-color:#4d4d4d;selection-background-color: #6b6b6b;color:#dddddd;"},
        {"LILACSCHEME", "alternate-background-color:#f1e8f8;selection-background-color: #a98fbc;"},
        {"SANDSCHEME", "alternate-background-color:#f4ece7;selection-background-color: #d89d83;"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.edition);
        // The edition is set before the widgets are made in each round, and fresh widgets are made
        // per edition, so each pair of widgets is built under the scheme it is checked against.
        KvAppSettings::instance()->InitCampany(QString::fromLatin1(row.edition), QStringLiteral("1.0.0"), false, false);
        kvDevBaseInfoWidget info(nullptr, nullptr);
        EXPECT_EQ(info.deviceList()->styleSheet(), QString::fromLatin1(row.style));
        EXPECT_EQ(info.networkList()->styleSheet(), QString::fromLatin1(row.style));
        kvmanualAlarmWidget manual(nullptr);
        EXPECT_EQ(manual.listWidget()->styleSheet(), QString::fromLatin1(row.style));
    }
    // The settings object is shared by the whole test program, so the usual edition is put back
    // for the tests that follow.
    KvAppSettings::instance()->InitCampany(QStringLiteral("lumivest"), QStringLiteral("1.0.0"), false, false);
}

// The edition with site information shows the site number the device
// reports; every other edition keeps the row hidden (see above).
TEST_F(PanelPeer, the_site_information_edition_shows_the_site_number)
{
    // Set before the panel exists, so that both its construction and the handling of the reply see
    // this edition.
    KvAppSettings::instance()->InitCampany(QStringLiteral("SITEINFO"), QStringLiteral("1.0.0"), false, false);
    startPeer(infoScript());
    {
        // The inner block ends the panel's life before the edition is changed back and before
        // TearDown frees the device it is bound to.
        kvDevBaseInfoWidget panel(device.get(), nullptr);
        panel.resize(850, 700);
        EXPECT_TRUE(kvtest::waitUntil([&] { return panel.rowShown(panel.deviceRow("site_number")); }, kPeerWaitMs));
        EXPECT_EQ(panel.deviceRow("site_number")->valueLabel()->text(), QStringLiteral("S-9"));
        EXPECT_FALSE(panel.rowShown(panel.deviceRow("service_url"))); // not reported
        savePicture(panel, "panels_device_information_site", true);
    }
    KvAppSettings::instance()->InitCampany(QStringLiteral("lumivest"), QStringLiteral("1.0.0"), false, false);
}

// Walks through the four tabs in order. Making a tab current sends the request for its page, so
// each part switches first and then waits for a row or a row count that only the reply can bring.
TEST_F(PanelPeer, device_information_pages_from_the_device)
{
    startPeer(infoScript());
    kvDevBaseInfoWidget panel(device.get(), nullptr);
    panel.resize(850, 700);
    // Waiting for a row of the first page shows that its reply was handled, so the checks below
    // need no wait of their own. If the wait fails, the peer's raw request log is added to the
    // message; the lambda runs only in that case.
    ASSERT_TRUE(kvtest::waitUntil([&] { return panel.rowShown(panel.deviceRow("software_version")); }, kPeerWaitMs))
        << [&] {
               QFile f(logPath());
               f.open(QIODevice::ReadOnly);
               return f.readAll().toStdString();
           }();
    EXPECT_EQ(panel.tabs()->count(), 4);
    EXPECT_FALSE(panel.rowShown(panel.deviceRow("device_name")));  // empty value
    EXPECT_FALSE(panel.rowShown(panel.deviceRow("hdd_volume")));   // a number counts as empty
    EXPECT_FALSE(panel.rowShown(panel.deviceRow("site_number")));  // not in this edition
    EXPECT_TRUE(panel.rowShown(panel.deviceRow("network_state")));
    // State words are replaced by texts from the string table, while values such as the software
    // version are shown as they were sent.
    EXPECT_EQ(panel.deviceRow("network_state")->value(), LoadStringFromID(1688));
    EXPECT_EQ(panel.deviceRow("software_version")->valueLabel()->text(), QStringLiteral("V2.1.0"));
    EXPECT_TRUE(panel.rowShown(panel.deviceRow("p2p_id")));
    // The P2P row offers its QR code button, a picture without text.
    EXPECT_TRUE(panel.deviceRow("p2p_id")->qrcodeButton()->isVisibleTo(&panel));
    EXPECT_TRUE(panel.deviceRow("p2p_id")->qrcodeButton()->text().isEmpty());
    savePicture(panel, "panels_device_information", true);
    {
        // In the client's theme the button is its QR code picture.
        QFile qss(QStringLiteral(":/qss/res/darkgreen/Lumivest_gray1.qss"));
        ASSERT_TRUE(qss.open(QIODevice::ReadOnly));
        // The style sheet applies to the whole application, so it is taken off again right after
        // the picture; otherwise the later pictures and tests would be drawn in this theme.
        qApp->setStyleSheet(QString::fromUtf8(qss.readAll()));
        savePicture(panel, "panels_device_information_themed", true);
        qApp->setStyleSheet(QString());
    }

    panel.tabs()->setCurrentIndex(1);
    // The script has four channels, and the table has no rows for them until the reply is in, so
    // the count shows that the page is filled.
    ASSERT_TRUE(kvtest::waitUntil([&] { return panel.channelTable()->rowCount() == 4; }, kPeerWaitMs));
    QStringList order;
    for (int r = 0; r < 4; ++r)
        order << panel.channelTable()->item(r, 0)->text();
    // By number within each prefix, with plain channels ahead of the IP ones. In plain text order
    // CH10 would come first.
    EXPECT_EQ(order, (QStringList{"CH2", "CH10", "IP_CH1", "IP_CH2"}));
    // Row 1 is CH10, which sent "Online", and gets the translated text. The match is case
    // sensitive, as the next line shows with CH2.
    EXPECT_EQ(panel.channelTable()->item(1, 2)->text(), LoadStringFromID(1688));
    EXPECT_EQ(panel.channelTable()->item(0, 2)->text(), QStringLiteral("online")); // lower case: as sent
    // Row 2 is IP_CH1, the one channel in the script that reports motion detection; its "On" is
    // translated in column 6.
    EXPECT_EQ(panel.channelTable()->item(2, 6)->text(), LoadStringFromID(2455));
    EXPECT_EQ(panel.channelTable()->item(2, 0)->textAlignment(), int(Qt::AlignCenter));
    savePicture(panel, "panels_channel_table", true);

    panel.tabs()->setCurrentIndex(2);
    ASSERT_TRUE(kvtest::waitUntil([&] { return panel.recordTable()->rowCount() == 1; }, kPeerWaitMs));
    // Column 2 holds the record switch, where "Enable" is translated, and column 5 the frame rate,
    // which is copied as sent.
    EXPECT_EQ(panel.recordTable()->item(0, 2)->text(), LoadStringFromID(75));
    EXPECT_EQ(panel.recordTable()->item(0, 5)->text(), QStringLiteral("25"));

    panel.tabs()->setCurrentIndex(3);
    ASSERT_TRUE(kvtest::waitUntil([&] { return panel.rowShown(panel.networkRow("total_bandwidth")); }, kPeerWaitMs));
    // Kbps values are divided by 1024: 2048 gives 2 and 1536 gives 1.5.
    EXPECT_EQ(panel.networkRow("total_bandwidth")->value(), QStringLiteral("2Mbps"));
    EXPECT_EQ(panel.networkRow("used_bandwidth")->value(), QStringLiteral("1.5Mbps"));
    EXPECT_TRUE(panel.rowShown(panel.networkRow("wan")));
    // Keys inside a nested object get a suffix that names their group: "ip_address" inside "wan"
    // fills the row "ip_address_wan", and inside "lan" the row "ip_address1".
    EXPECT_TRUE(panel.rowShown(panel.networkRow("ip_address_wan")));
    EXPECT_EQ(panel.networkRow("dhcp_wan")->value(), LoadStringFromID(75));
    // The script reports no "lan" object, so neither its heading nor its address row may show.
    EXPECT_FALSE(panel.rowShown(panel.networkRow("lan")));
    EXPECT_FALSE(panel.rowShown(panel.networkRow("ip_address1")));
    savePicture(panel, "panels_network", true);

    // Every request carried version 1.0 and an empty data object.
    const auto seen = requests();
    // Only the information requests are collected. The comparison below is exact, so it also
    // proves that opening the panel and visiting three more tabs asked for each page once, in tab
    // order.
    QStringList infoPaths;
    for (const auto &r : seen)
        if (r.first.startsWith(QStringLiteral("/API/SystemInfo/"))) {
            infoPaths << r.first;
            EXPECT_EQ(r.second, (QJsonObject{{"version", "1.0"}, {"data", QJsonObject()}}));
        }
    EXPECT_EQ(infoPaths, (QStringList{"/API/SystemInfo/Base/Get", "/API/SystemInfo/Channel/Get",
                                      "/API/SystemInfo/Record/Get", "/API/SystemInfo/Network/Get"}));

    // A camera bound now: only the first tab, made current, and 230 asked for.
    device->m_devType = 4;
    // Binding the same device object again makes the panel read the changed type. The size of the
    // request list taken above is the baseline by which the wait below recognises new requests.
    panel.SetCurDevice(device.get());
    EXPECT_EQ(panel.tabs()->count(), 1);
    EXPECT_EQ(panel.tabs()->currentIndex(), 0);
    // (removing the current tab makes another one current on the way: each
    // change asks for its page, the last one for the first page)
    EXPECT_TRUE(kvtest::waitUntil(
        [&] { return paths().size() > seen.size() && paths().last() == QLatin1String("/API/SystemInfo/Base/Get"); },
        kPeerWaitMs));
    // A recorder again: four tabs in their places.
    device->m_devType = 5;
    // Growing back has to put the tabs at their old indexes, because the checks below, like the
    // tab switches above, address pages by position.
    panel.SetCurDevice(device.get());
    EXPECT_EQ(panel.tabs()->count(), 4);
    EXPECT_EQ(panel.tabs()->widget(1), panel.channelTable());
    EXPECT_EQ(panel.tabs()->widget(3), panel.networkList());
}

// Decodes the QR code of a picture with zbarimg.
QString zbarRead(const QImage &image, const QString &path)
{
    // The file suffix selects the picture format, so the path has to end in one that Qt can write
    // and zbarimg can read.
    image.save(path);
    QProcess zbar;
    // With --raw the output is the bare content without the symbol type in front, and -q keeps the
    // statistics away. The line break at the end is removed by trimmed().
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), path});
    // Also reached when zbarimg could not be started. The text returned cannot equal an expected
    // code, so the caller's comparison fails and prints the reason.
    if (!zbar.waitForFinished(kvtest::deadlineMs(kPeerWaitMs)))
        return QStringLiteral("<zbarimg did not end>");
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

// The dialog's text and its picture can differ: the text is the P2P id cut to 40 characters in
// both cases, while the picture holds the device's own code when the reply has one.
TEST_F(PanelPeer, the_qr_code_shows_the_first_40_characters_or_the_devices_code)
{
    struct Case {
        const char *name;
        QString qrcode;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"p2p_id_cut_to_40", QString(), kP2p50.left(40)},
        {"device_code", QStringLiteral("https://example.invalid/add?id=XYZ"), QStringLiteral("https://example.invalid/add?id=XYZ")},
    };
    for (const Case &c : cases) {
        QJsonObject script = infoScript();
        QJsonObject base = script.value("/API/SystemInfo/Base/Get").toObject();
        QJsonObject data = base.value("data").toObject();
        // Inserted only when the case has a code, so that the first case runs with the key absent
        // and not merely empty.
        if (!c.qrcode.isEmpty())
            data.insert("qrcode_str", c.qrcode);
        // toObject() returns copies, so the changed data object has to be put back from the inside
        // out: into the reply first, then the reply into the script.
        base.insert("data", data);
        script.insert("/API/SystemInfo/Base/Get", base);
        // From the second case on, the earlier peer is still running, and QProcess does not start
        // again while its process runs. It has to be stopped to load the new script.
        if (peer.state() != QProcess::NotRunning) {
            peer.kill();
            peer.waitForFinished(kvtest::deadlineMs(kPeerWaitMs));
        }
        startPeer(script);
        kvDevBaseInfoWidget panel(device.get(), nullptr);
        kvDevInfoItem *row = panel.deviceRow("p2p_id");
        // The row's value comes with the reply, and the QR button is of use only after that.
        ASSERT_TRUE(kvtest::waitUntil([&] { return !row->value().isEmpty(); }, kPeerWaitMs)) << c.name;
        QString shown;
        QImage picture;
        // Takes the place of showing the dialog, so the test can look at the content while the
        // dialog exists and then end it with a result. Everything needed later is copied into the
        // outer variables, because the dialog cannot be relied on afterwards.
        kvwidgets::setDialogRunner([&](Dialog_Base *d) {
            auto *content = qobject_cast<Widget_QBarcode *>(d->contentWidget());
            if (content) {
                shown = content->m_pP2PShowEdit->text();
                // The code is drawn 320 pixels wide with 20 white pixels on each side, 360 in all.
                // The white edge and the plain background are what a decoder needs to find the
                // symbol.
                QImage img(360, 360, QImage::Format_RGB32);
                img.fill(Qt::white);
                QPainter p(&img);
                content->m_pQBarcode->draw(p, 20, 20, 320, 320);
                picture = img;
                savePicture(*d, "panels_qrcode_dialog", true);
            }
            return int(ResultCancelled);
        });
        row->qrcodeButton()->click();
        EXPECT_EQ(shown, kP2p50.left(40)) << c.name;
        EXPECT_EQ(row->value(), kP2p50.left(40)) << c.name; // the row keeps the cut value
        // Stays null if the click opened no dialog or one with another content, so decoding is not
        // tried without a picture.
        ASSERT_FALSE(picture.isNull()) << c.name;
        EXPECT_EQ(zbarRead(picture, dir.filePath(QStringLiteral("%1.png").arg(QLatin1String(c.name)))), c.expected)
            << c.name;
        device.reset();
    }
}

// Needs no peer: the replies are handed straight to RecvHttpDevInfo with the request code as first
// argument, 230 for the device page, 231 for the channel table and 233 for the network page.
TEST_F(PanelPeer, replies_fill_rows_by_their_rules)
{
    kvDevBaseInfoWidget panel(nullptr, nullptr);
    panel.clearNetInfo(); // as the request of the network page does
    // Network words, commas, bandwidth, the lan and pppoe rules.
    panel.RecvHttpDevInfo(233,
                          QJsonObject{{"result", "success"},
                                      {"data", QJsonObject{{"lan", QJsonObject{{"ip_address", "192.168.1.9"},
                                                                               {"dhcp", "Enable,Off"}}},
                                                           {"poe", QJsonObject{{"dhcp", ",Enable"}}},
                                                           {"pppoe", QJsonObject{{"a_user", "first"}, {"z_state", "disable"}}},
                                                           {"used_bandwidth", "100"}}}},
                          0);
    EXPECT_TRUE(panel.rowShown(panel.networkRow("lan")));
    // The "lan" object fills the row "lan" and the rows with the suffix 1, but it must not bring
    // up the separate heading "lan1".
    EXPECT_FALSE(panel.rowShown(panel.networkRow("lan1")));
    EXPECT_TRUE(panel.rowShown(panel.networkRow("ip_address1")));
    // A list is split at the commas and each word is translated by itself. An empty part is
    // dropped, so ",Enable" in the next check yields one word and no leading comma.
    EXPECT_EQ(panel.networkRow("dhcp1")->value(), LoadStringFromID(75) + "," + LoadStringFromID(2456));
    EXPECT_EQ(panel.networkRow("dhcp_poe")->value(), LoadStringFromID(75));
    EXPECT_EQ(panel.networkRow("PPPoE")->value(), LoadStringFromID(70)); // last key wins, "disable" read as "Disable"
    EXPECT_EQ(panel.networkRow("used_bandwidth")->value(), QStringLiteral("100"));
    // Bandwidth texts.
    struct Bw {
        const char *in;
        const char *out;
    };
    // Kbps over 1024, written with up to six significant digits: 3000 / 1024 = 2.9296875 becomes
    // 2.92969. The fractional 12.5 is expected to give 0 and not its quotient of about 0.0122, and
    // a value without the unit passes through unchanged.
    for (const Bw &b : {Bw{"2048Kbps", "2Mbps"}, Bw{"1536Kbps", "1.5Mbps"}, Bw{"512Kbps", "0.5Mbps"},
                        Bw{"12.5Kbps", "0Mbps"}, Bw{"100", "100"}, Bw{"3000Kbps", "2.92969Mbps"}})
        EXPECT_EQ(kvDevBaseInfoWidget::bandwidthText("total_bandwidth", b.in), QLatin1String(b.out)) << b.in;
    // The key decides whether a value is converted; the same text under a key that is no bandwidth
    // stays as it is.
    EXPECT_EQ(kvDevBaseInfoWidget::bandwidthText("dns1", "2048Kbps"), QStringLiteral("2048Kbps"));
    // A QR code without a P2P id shows the row but no button.
    panel.RecvHttpDevInfo(230, QJsonObject{{"result", "success"}, {"data", QJsonObject{{"qrcode_str", "Q"}, {"p2p_id", ""}}}}, 0);
    EXPECT_TRUE(panel.rowShown(panel.deviceRow("p2p_id")));
    EXPECT_TRUE(panel.deviceRow("p2p_id")->qrcodeButton()->isHidden());
    // A failed table reply empties the table.
    panel.RecvHttpDevInfo(231, QJsonObject{{"result", "success"}, {"data", QJsonObject{{"channel_info", QJsonObject{{"CH1", QJsonObject()}}}}}}, 0);
    // A channel with an empty object still takes a row, which gives the failed reply below
    // something to remove.
    EXPECT_EQ(panel.channelTable()->rowCount(), 1);
    // An empty object has no "success" result and so counts as a failed reply.
    panel.RecvHttpDevInfo(231, QJsonObject(), 0);
    EXPECT_EQ(panel.channelTable()->rowCount(), 0);
}

// A click on refresh arms a flag, and the next reply of any kind uses it up. Only a successful
// reply that finds the flag set shows the confirmation, text 209.
TEST_F(PanelPeer, refresh_confirmation_follows_only_the_next_reply)
{
    kvDevBaseInfoWidget panel(nullptr, nullptr);
    const QJsonObject ok{{"result", "success"}, {"data", QJsonObject()}};
    panel.refreshButton()->click();
    panel.RecvHttpDevInfo(230, QJsonObject{{"result", "failed"}}, 0);
    EXPECT_NE(lastMessage(), LoadStringFromID(209));
    panel.RecvHttpDevInfo(230, ok, 0);
    EXPECT_NE(lastMessage(), LoadStringFromID(209)); // the flag went with the failed reply
    // Armed again, because the failed reply above used up the first click.
    panel.refreshButton()->click();
    panel.RecvHttpDevInfo(253, ok, 0); // another page's reply consumes it
    EXPECT_EQ(lastMessage(), LoadStringFromID(209));
}

TEST(ChannelKeys, order_of_table_rows)
{
    struct Case {
        const char *a;
        const char *b;
        bool before;
    };
    // Numbers are compared as numbers, so CH2 is before CH10, but the prefix weighs more: CH10 is
    // before IP_CH1. A key that is empty or has no digits after the prefix comes ahead of CH1.
    for (const Case &c : {Case{"CH2", "CH10", true}, Case{"CH10", "CH2", false}, Case{"CH10", "IP_CH1", true},
                          Case{"IP_CH1", "CH10", false}, Case{"IP_CH2", "IP_CH10", true}, Case{"", "CH1", true},
                          Case{"X", "Y", true}, Case{"CHx", "CH1", true}})
        EXPECT_EQ(kvDevBaseInfoWidget::channelKeyBefore(QLatin1String(c.a), QLatin1String(c.b)), c.before)
            << c.a << " " << c.b;
}

// ---- manual alarm ---------------------------------------------------------------------------

TEST(ManualAlarmOrder, locals_and_names_first_then_channels_by_number)
{
    using Info = kvmanualAlarmWidget::_ManualAlarmInfo;
    // Deliberately out of order, with values that plain text order would get wrong on both sides
    // of the arrow: CH10 against CH2, and output 10 against output 2.
    QList<Info> outputs = {{"CH10->1", false}, {"CH2->1", false}, {"Local->2", false}, {"Local->1", false},
                           {"CH2->10", false}, {"CH2->2", false}, {"Siren", false}};
    // std::sort needs a strict weak ordering, so SortManualData has to return false for two equal
    // entries; a comparison that answers true both ways is undefined behaviour.
    std::sort(outputs.begin(), outputs.end(), &kvmanualAlarmWidget::SortManualData);
    QStringList names;
    for (const Info &i : outputs)
        names << i.name;
    EXPECT_EQ(names, (QStringList{"Local->1", "Local->2", "Siren", "CH2->1", "CH2->2", "CH2->10", "CH10->1"}));
}

// Follows one round trip: the button click reads the outputs, the reply opens the dialog, and a
// switch in it writes the states back. The dialog part runs inside the runner, so its findings are
// kept in outer variables and checked at the end.
TEST_F(PanelPeer, manual_alarm_reads_shows_and_writes_every_output)
{
    startPeer(QJsonObject{{"/API/PreviewChannel/ManualAlarm/Get",
                           QJsonObject{{"result", "success"},
                                       {"data", QJsonObject{{"CH10->1", false}, {"CH2->1", true}, {"Local->2", false},
                                                            {"Local->1", true}}}}}});
    kvmanualAlarmWidget *shown = nullptr;
    QStringList rows;
    QJsonObject written;
    kvwidgets::setDialogRunner([&](Dialog_Base *d) {
        shown = qobject_cast<kvmanualAlarmWidget *>(d->contentWidget());
        if (!shown)
            return int(ResultCancelled);
        for (int i = 0; i < shown->listWidget()->count(); ++i) {
            QString name;
            bool state = false;
            // getItemInfo returns its results through both arguments. The name is the one shown to
            // the operator, with the "Local" prefix in the current language.
            static_cast<kvManualItem *>(shown->listWidget()->itemWidget(shown->listWidget()->item(i)))->getItemInfo(name, state);
            rows << name + (state ? "=on" : "=off");
        }
        savePicture(*d, "panels_manual_alarm", true);
        // The operator switches local output 2 on.
        auto *item = shown->items().value(LoadStringFromID(1520) + "->2");
        if (item)
            QTest::mouseClick(item->switchButton(), Qt::LeftButton);
        // The write leaves after the click through the event loop, so the log is polled from
        // inside the runner while the dialog is still open. The script has no reply for the Set
        // path; the test needs only the logged request.
        kvtest::waitUntil([&] {
            for (const auto &r : requests())
                if (r.first == "/API/PreviewChannel/ManualAlarm/Set")
                    written = r.second;
            return !written.isEmpty();
        }, kPeerWaitMs);
        QCoreApplication::processEvents();
        return int(ResultCancelled);
    });
    // Without this ability the page refuses with a message and reads nothing.
    device->m_supportManualAlarm = true;
    KvPreview page;
    page.onBtnManualAlarmClicked(device.get());
    // The click only sends the read. The dialog opens when the reply arrives, so the result is
    // waited for, and here the pointer is used only to see that the runner ran.
    ASSERT_TRUE(kvtest::waitUntil([&] { return shown != nullptr; }, kPeerWaitMs));
    const QString local = LoadStringFromID(1520);
    EXPECT_EQ(rows, (QStringList{local + "->1=on", local + "->2=off", "CH2->1=on", "CH10->1=off"}));
    // One switch writes the state of all outputs and not just the changed one. The keys are those
    // the device sent, "Local->2" and not the translated name that the list shows.
    EXPECT_EQ(written, (QJsonObject{{"version", "1.0"},
                                    {"data", QJsonObject{{"Local->1", true}, {"Local->2", true}, {"CH2->1", true},
                                                         {"CH10->1", false}}}}));
    // The read carries the version alone, unlike the information requests, which also send an
    // empty data object.
    EXPECT_EQ(requests().first().second, (QJsonObject{{"version", "1.0"}}));
}

TEST_F(PanelPeer, manual_alarm_refusals_and_failures_say_why)
{
    // The reply succeeds but lists no outputs, which is what the last case needs.
    startPeer(QJsonObject{{"/API/PreviewChannel/ManualAlarm/Get", QJsonObject{{"result", "success"}, {"data", QJsonObject()}}}});
    KvPreview page;
    int dialogs = 0;
    kvwidgets::setDialogRunner([&dialogs](Dialog_Base *) {
        ++dialogs;
        return int(ResultCancelled);
    });
    struct Case {
        const char *name;
        int status;
        int protocol;
        bool ability;
        int text;
    };
    // The cases follow the order of the checks: each one passes the conditions of those before it
    // and stops at the next. Only the last, with status 1, protocol 0 and the ability set, gets as
    // far as sending the read.
    for (const Case &c : {Case{"offline", 0, 0, true, 1720}, Case{"media_protocol", 1, 2, true, 2514},
                          Case{"no_ability", 1, 0, false, 1874}, Case{"no_outputs", 1, 0, true, 1872}}) {
        // Cleared per case, so a message left by the case before cannot end the wait early.
        clearMessage();
        device->m_connectStatus = c.status;
        device->m_realProtocol = c.protocol;
        device->m_supportManualAlarm = c.ability;
        page.onBtnManualAlarmClicked(device.get());
        EXPECT_TRUE(kvtest::waitUntil([&] { return lastMessage() == LoadStringFromID(c.text); }, kPeerWaitMs))
            << c.name << ": " << lastMessage().toStdString();
    }
    // None of the four cases may open the dialog, not even the one whose read succeeded.
    EXPECT_EQ(dialogs, 0);
    // Only the read that had its turn went out.
    int reads = 0;
    for (const QString &path : paths())
        reads += path == QLatin1String("/API/PreviewChannel/ManualAlarm/Get") ? 1 : 0;
    EXPECT_EQ(reads, 1);
}

TEST_F(PanelPeer, manual_alarm_write_failure_keeps_the_switch)
{
    startPeer(QJsonObject{{"/API/PreviewChannel/ManualAlarm/Get",
                           QJsonObject{{"result", "success"}, {"data", QJsonObject{{"Local->1", false}}}}}});
    kvmanualAlarmWidget widget(nullptr);
    // The widget takes the object in the shape of a device reply, so the test can fill it directly
    // without a read.
    widget.SetManualInfo(device.get(), QJsonObject{{"data", QJsonObject{{"Local->1", false}}}});
    kvManualItem *row = widget.items().first();
    clearMessage();
    QTest::mouseClick(row->switchButton(), Qt::LeftButton);
    // The switch changes at once on the click, before any reply to the write.
    EXPECT_TRUE(row->switchButton()->getBtnStatus());
    // Plays the part of a refused write by sending the device's own signal with the write's
    // request code, so the outcome does not depend on what the peer answers.
    emit device->SetHttpObjSigPreviewManualAlarm(185, QJsonObject{{"result", "failed"}}, 0);
    EXPECT_EQ(lastMessage(), LoadStringFromID(1873));
    EXPECT_TRUE(row->switchButton()->getBtnStatus());
    // A device report sets the switch without a write.
    ASSERT_TRUE(waitForPaths(1));
    // Counted only after the write of the click is in the log. Taken earlier, that write could
    // arrive later and look like one caused by the report.
    const int writes = paths().size();
    widget.ManualAlarmRes(QJsonObject{{"data", QJsonObject{{"alarm_list", QJsonArray{QJsonObject{
                                                   {"alarm_out_state", QJsonArray{QJsonObject{{"Local->1", false}}}}}}}}}});
    EXPECT_FALSE(row->switchButton()->getBtnStatus());
    // Nothing can signal that a request was not sent, so the event loop runs for a short while in
    // which an unwanted write would reach the log.
    QTest::qWait(200);
    EXPECT_EQ(paths().size(), writes);
}

TEST_F(PanelPeer, device_information_panel_from_the_page)
{
    startPeer(infoScript());
    KvPreview page;
    page.resize(1200, 800);
    // A second device with one channel only provides an open video window to watch. The panel
    // itself is opened for the fixture's device, which has the peer behind it.
    DeviceIteminfo *dev = addDevice(1, 4, 2);
    kvChannelData *c1 = addChannel(dev, 0);
    page.grid()->openChannel(c1);
    settleWorker();
    clearMessage();
    // A device on the media protocol: refused, windows stay.
    device->m_realProtocol = 2;
    // The protocol check comes before the panel is made, which is why devInfoPanel() is still null
    // below.
    page.onBtnDevInfoClicked(device.get());
    EXPECT_EQ(lastMessage(), LoadStringFromID(3304));
    EXPECT_EQ(page.devInfoPanel(), nullptr);
    EXPECT_FALSE(page.grid()->windows()[0]->video()->isHidden());
    // No device at all.
    clearMessage();
    page.onBtnDevInfoClicked(nullptr);
    EXPECT_EQ(lastMessage(), LoadStringFromID(474));
    // Over HTTP: the panel slides in, the windows hide, and come back with it.
    device->m_realProtocol = 0;
    page.onBtnDevInfoClicked(device.get());
    ASSERT_NE(page.devInfoPanel(), nullptr);
    EXPECT_TRUE(page.grid()->windows()[0]->video()->isHidden());
    ASSERT_TRUE(kvtest::waitUntil([&] { return page.devInfo()->rowShown(page.devInfo()->deviceRow("software_version")); },
                                  kPeerWaitMs));
    // Sent by hand, since the page brings its windows back in answer to this signal.
    emit page.devInfoPanel()->hideSig();
    EXPECT_FALSE(page.grid()->windows()[0]->video()->isHidden());
    kvDevBaseInfoWidget *first = page.devInfo();
    page.onBtnDevInfoClicked(device.get());
    EXPECT_EQ(page.devInfo(), first); // made once, rebound afterwards
    // Leaving the page takes the panel away; the windows stay hidden with
    // the page and come back when it is entered again.
    page.show();
    // isVisible() is false for a child of a hidden window, so the page is shown first. Otherwise
    // the check after leaving would pass without the page having done anything.
    page.devInfoPanel()->show();
    page.openOrClosePreviewForPageChange(true);
    EXPECT_FALSE(page.devInfoPanel()->isVisible());
    EXPECT_TRUE(page.grid()->windows()[0]->video()->isHidden());
    // True leaves the page and false enters it again. The windows return on entry, but the
    // information panel stays closed until it is asked for.
    page.openOrClosePreviewForPageChange(false);
    EXPECT_FALSE(page.grid()->windows()[0]->video()->isHidden());
    EXPECT_FALSE(page.devInfoPanel()->isVisible());
}

// ---- channel icon dialog --------------------------------------------------------------------

int g_rowWrites = 0;
bool g_rowWriteResult = true;
// Takes the place of the writer that stores a channel's row. The result it returns is set per
// case, and the call count shows whether the dialog tried to write at all.
bool countRowWrite(kvChannelData *)
{
    ++g_rowWrites;
    return g_rowWriteResult;
}

TEST_F(PanelPeer, channel_icon_choices_and_the_row_write)
{
    widget_channel_modify::setRowWriter(&countRowWrite);
    DeviceIteminfo *dev = addDevice(3, 3, 2);
    kvChannelData *ch = addChannel(dev, 0);
    struct Case {
        const char *name;
        int start;
        bool pickDome;
        int flag;
        int writes;
        bool writeOk;
    };
    // Saving an unchanged choice writes nothing and still closes the dialog. A changed one is
    // written once; if the write is refused, the channel keeps its old flag and the dialog stays
    // open, with no doneRequest.
    for (const Case &c : {Case{"dome_kept", 1, true, 1, 0, true}, Case{"fixed_to_dome", 0, true, 1, 1, true},
                          Case{"dome_to_fixed", 1, false, 0, 1, true}, Case{"write_refused", 0, true, 0, 1, false}}) {
        g_rowWrites = 0;
        g_rowWriteResult = c.writeOk;
        ch->setReserve2(c.start);
        widget_channel_modify dialog(ch, nullptr);
        EXPECT_EQ(dialog.domeChoice()->isChecked(), c.start == 1) << c.name;
        EXPECT_EQ(dialog.fixedChoice()->isChecked(), c.start == 0) << c.name;
        EXPECT_TRUE(dialog.nameEdit()->isHidden());
        QSignalSpy done(&dialog, &Widget_DialogBase::doneRequest);
        (c.pickDome ? dialog.domeChoice() : dialog.fixedChoice())->setChecked(true);
        dialog.saveButton()->click();
        EXPECT_EQ(ch->getReserve2(), c.flag) << c.name;
        EXPECT_EQ(g_rowWrites, c.writes) << c.name;
        EXPECT_EQ(done.count(), c.writeOk ? 1 : 0) << c.name;
        if (std::string(c.name) == "fixed_to_dome")
            savePicture(dialog, "panels_channel_icon", true);
    }
    // Without a channel neither choice is marked, and saving just closes the dialog.
    widget_channel_modify nothing(nullptr, nullptr);
    EXPECT_FALSE(nothing.domeChoice()->isChecked());
    EXPECT_FALSE(nothing.fixedChoice()->isChecked());
    QSignalSpy done(&nothing, &Widget_DialogBase::doneRequest);
    nothing.saveButton()->click();
    EXPECT_EQ(done.count(), 1);
    // The writer is set on the class and not on one dialog, so it is removed here for the tests
    // that follow.
    widget_channel_modify::setRowWriter(nullptr);
}

// ---- picture stream -------------------------------------------------------------------------

TEST_F(PanelPeer, picture_stream_labels_and_time_texts)
{
    PreviewPicStream view;
    view.resize(400, 300);
    // A fixed size keeps the numbers below independent of the font.
    view.nameLabel()->setFixedSize(120, 20);
    view.timeLabel()->setMinimumSize(0, 0);
    view.nameLabel()->setText(QStringLiteral("Gate"));
    // InitPos keeps a label inside the view.
    view.InitPos(QStringLiteral("Gate"), QPoint(390, -5), QPoint(10, 10));
    // The label is moved just far enough to fit. At a width of 120, x = 390 would end at 510 in a
    // view 400 wide, so it becomes 280, and y = -5 becomes 0.
    EXPECT_EQ(view.namePos(), QPoint(400 - view.nameLabel()->width(), 0));
    // A drag that would push the label past the right edge is refused; a
    // move back continues from the last accepted point.
    view.InitPos(QStringLiteral("Gate"), QPoint(100, 100), QPoint(10, 10));
    const int w = view.nameLabel()->width();
    // Builds the mouse event as Qt itself would: a move names no button that caused it and only
    // lists the buttons held down.
    auto send = [&view](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        return QCoreApplication::sendEvent(&view, &e);
    };
    // The press lies 5 pixels inside the label in both directions. For w = 120 the next move goes
    // 180 to the right, to x = 285, which puts the label at 280, exactly against the edge.
    send(QEvent::MouseButtonPress, QPoint(105, 105), Qt::LeftButton);
    send(QEvent::MouseMove, QPoint(105 + (400 - w - 100), 105), Qt::LeftButton);
    EXPECT_EQ(view.namePos(), QPoint(400 - w, 100));
    send(QEvent::MouseMove, QPoint(106 + (400 - w - 100), 105), Qt::LeftButton); // one past: refused
    EXPECT_EQ(view.namePos(), QPoint(400 - w, 100));
    // For w = 120 this point is (275, 110). Measured from the last accepted point (285, 105) the
    // label moves by (-10, 5) to (270, 105); measured from the refused point it would end at 269.
    send(QEvent::MouseMove, QPoint(105 + (400 - w - 100) - 10, 110), Qt::LeftButton);
    EXPECT_EQ(view.namePos(), QPoint(400 - w - 10, 105));

    // Day and month differ and the hour is past noon, so a swapped field or a wrong clock setting
    // shows in the text.
    const QDateTime t(QDate(2024, 3, 5), QTime(14, 7, 9));
    struct Case {
        const char *name;
        std::function<void(PreviewPicStream &)> setUp;
        bool ex;
        QString expected;
    };
    // The second argument of InitFormat is 1 for the 12 hour clock and 0 for 24 hours. UpdataTime
    // has no pattern for format 3 and leaves only the " PM" part, while UpdataTimeEx writes a full
    // date for it. With style 1 UpdataTimeEx does not touch the label.
    const std::vector<Case> cases = {
        {"api_pattern_12h", [](PreviewPicStream &v) { v.SetApiTimeFormat(1, QStringLiteral("YYYY-mm-DD")); }, false,
         QStringLiteral("2024-03-05 02:07:09 PM")},
        {"format0_24h", [](PreviewPicStream &v) { v.InitFormat(0, 0); }, false, QStringLiteral("03-05-2024 14:07:09")},
        {"format2_24h", [](PreviewPicStream &v) { v.InitFormat(2, 0); }, false, QStringLiteral("05-03-2024 14:07:09")},
        {"format3_12h_no_pattern", [](PreviewPicStream &v) { v.InitFormat(3, 1); }, false, QStringLiteral(" PM")},
        {"ex_style3_format1", [](PreviewPicStream &v) { v.InitFormat(1, 0); v.setTimeStyle(3); }, true,
         QStringLiteral("2024/03/05 14:07:09")},
        {"ex_style0_format3_12h", [](PreviewPicStream &v) { v.InitFormat(3, 1); }, true,
         QStringLiteral("2024/03/05 02:07:09 PM")},
        {"ex_style1_unchanged", [](PreviewPicStream &v) { v.InitFormat(1, 0); v.setTimeStyle(1); }, true,
         QStringLiteral("unchanged")},
    };
    for (const Case &c : cases) {
        PreviewPicStream v;
        // A known text in the label tells a call that wrote nothing from one that wrote an empty
        // text.
        v.timeLabel()->setText(QStringLiteral("unchanged"));
        c.setUp(v);
        if (c.ex)
            v.UpdataTimeEx(t);
        else
            v.UpdataTime(t);
        EXPECT_EQ(v.timeLabel()->text(), c.expected) << c.name;
    }
    // Bytes that are no picture keep the last one.
    QImage red(40, 30, QImage::Format_RGB32);
    // The picture is encoded to PNG in memory, because drawPic takes encoded bytes with their
    // length and not a QImage.
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    view.drawPic(reinterpret_cast<const uchar *>(png.constData()), png.size());
    ASSERT_FALSE(view.picture().isNull());
    const QByteArray junk("not a picture");
    view.drawPic(reinterpret_cast<const uchar *>(junk.constData()), junk.size());
    // The size of the red picture shows that the failed decode did not replace it.
    EXPECT_EQ(view.picture().size(), QSize(40, 30));
    view.UpdataTime(t);
    savePicture(view, "panels_picture_stream", true);
    // The point (200, 200) lies outside a 40 by 30 picture, whether that is drawn in the corner or
    // centred, so red there means the picture was scaled up to the view.
    EXPECT_EQ(view.grab().toImage().pixelColor(200, 200), QColor(Qt::red));
}

} // namespace

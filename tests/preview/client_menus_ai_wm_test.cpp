// The built client under a window manager (openbox) against two simulated
// recorders: the one of the live view, and one reached over its HTTP
// interface that reports AI abilities. The AI recorder's menus in the live
// tree and the device list offer the AI windows, and each entry of them is
// pressed once; each window shows on the screen, is pictured, stays open a
// while with the client alive, and is closed again. Then the AI recorder's
// pages as the demo shows them: every AI alarm page filled, one setting
// saved and found again, its web pages keeping a saved name, and the setup
// pages filled.
#include "ClientMenuWalk.h"
#include "ClientWebWalk.h"
#include "KvTestSupport.h"
#include "PreviewHttpPeer.h"

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <memory>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

using namespace clientx;

const QString kAiRecorder = QStringLiteral("AI recorder");
const QStringList kAiWindows = {QStringLiteral("AI Setup"), QStringLiteral("AI Alarm Configuration")};

class AiRecorderMenusWalk : public ClientMenuWalk {
protected:
    void SetUp() override
    {
        ClientMenuWalk::SetUp();
    }
};

// A recorder reached over its HTTP interface that reports AI abilities is
// offered the AI windows in the live tree's menu and the device list's,
// and each opens against it.
TEST_F(AiRecorderMenusWalk, the_ai_windows_open_against_a_recorder_with_ai_abilities)
{
    pvtest::HttpDevicePeer peer(install.root() + QStringLiteral("/http_peer.log"), QString(), {QStringLiteral("--ai")});
    ASSERT_NE(peer.port(), 0);
    ASSERT_NO_FATAL_FAILURE(leaveFullScreen({QStringLiteral("--http-recorder"), QString::number(peer.port())}));
    // Its menu offers the AI windows once it has logged in.
    QList<Item> offered;
    const auto open = [&] {
        Item r;
        return row(QStringLiteral("PreviewTree"), kAiRecorder, &r) && rightClick(r.rect.center());
    };
    ASSERT_TRUE(waitFor([&] {
        QString menuWindow;
        offered = openMenu(open, &menuWindow);
        closeMenus();
        QStringList texts;
        for (const Item &e : offered)
            texts << e.text;
        return texts.contains(kAiWindows[0]) && texts.contains(kAiWindows[1]);
    })) << output().right(4000).constData();
    ASSERT_NO_FATAL_FAILURE(walkMenu(QStringLiteral("live tree AI recorder"), open, {}, {}, kAiWindows));

    ASSERT_NO_FATAL_FAILURE(openHomeTile(QStringLiteral("m_pBtnDeviceManege")));
    // The device table lists both recorders; the AI recorder's row is the one
    // whose menu offers the AI windows.
    QList<Item> rows;
    ASSERT_TRUE(waitFor([&] {
        rows = items([&](const Item &i) {
            return i.window == mainId && i.kind == QLatin1String("row") && i.cls == QLatin1String("QTableView");
        });
        return rows.size() >= 2;
    })) << output().right(4000).constData();
    QPoint aiRow;
    for (const Item &r : rows) {
        QString menuWindow;
        const QList<Item> entries = openMenu([&] { return rightClick(r.rect.center()); }, &menuWindow);
        closeMenus();
        for (const Item &e : entries)
            if (e.text == kAiWindows[0])
                aiRow = r.rect.center();
    }
    ASSERT_FALSE(aiRow.isNull());
    ASSERT_NO_FATAL_FAILURE(walkMenu(QStringLiteral("device list AI recorder"), [&] { return rightClick(aiRow); }));
    QStringList opened;
    for (const Outcome &o : outcomes)
        if (!o.windows.isEmpty())
            opened << o.menu + QStringLiteral(": ") + o.entry;
    for (const QString &menu : {QStringLiteral("live tree AI recorder"), QStringLiteral("device list AI recorder")})
        for (const QString &entry : kAiWindows)
            EXPECT_TRUE(opened.contains(menu + QStringLiteral(": ") + entry)) << opened.join(QLatin1Char(',')).toStdString();
}

// The AI recorder's pages as a newcomer with only the demo meets them: each
// window is opened from the recorder's menu in the live tree, its pages are
// pressed one by one and pictured, and one setting is changed, saved, and
// found again after the window was closed and opened anew. The recorder's
// own web pages are worked as ClientWebWalk works a page.
class AiRecorderPages : public ClientWebWalk {
protected:
    AiRecorderPages() { picturePrefix = QStringLiteral("ai_pages"); }

    void SetUp() override
    {
        ClientWebWalk::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        peerLog = install.root() + QStringLiteral("/http_peer.log");
        peer = std::make_unique<pvtest::HttpDevicePeer>(peerLog, QString(),
                                                         QStringList{QStringLiteral("--ai"), QStringLiteral("--web-ui")});
        ASSERT_NE(peer->port(), 0);
        ASSERT_NO_FATAL_FAILURE(leaveFullScreen({QStringLiteral("--http-recorder"), QString::number(peer->port())}));
    }
    void TearDown() override
    {
        ClientMenuWalk::TearDown();
        peer.reset();
    }

    // Presses `entry` of the AI recorder's menu in the live tree (offered
    // once the recorder has logged in) and answers the window that then
    // holds a widget of class `content`.
    QString openFromTree(const QString &entry, const QString &content)
    {
        const auto open = [&] {
            Item r;
            return row(QStringLiteral("PreviewTree"), kAiRecorder, &r) && rightClick(r.rect.center());
        };
        const QStringList before = windowIds();
        const bool pressed = waitFor([&] {
            QString menuWindow;
            const QList<Item> entries = openMenu(open, &menuWindow);
            for (const Item &e : entries)
                if (e.text == entry && enabled(e)) {
                    // The menu closes by itself: an Escape now would reach
                    // the window the entry opens and close it again.
                    const bool done = click(e.rect.center());
                    waitFor([&] { return menuWindows().isEmpty(); }, kCloseMs);
                    return done;
                }
            closeMenus();
            return false;
        });
        QString opened;
        const bool shows = pressed && waitFor([&] {
            opened = windowOf(content);
            return !opened.isEmpty() && !before.contains(opened);
        });
        EXPECT_TRUE(shows) << entry.toStdString() << "\n" << output().right(4000).constData();
        return shows ? opened : QString();
    }
    // The widget named `name` shown in window `id`.
    bool shown(const QString &id, const QString &name, Item *found = nullptr) const
    {
        for (const Item &i : items())
            if (i.window == id && i.kind == QLatin1String("widget") && i.name == name) {
                if (found)
                    *found = i;
                return true;
            }
        return false;
    }
    bool clickNamed(const QString &id, const QString &name)
    {
        Item w;
        return waitFor([&] { return shown(id, name, &w); }) && click(w.rect.center());
    }
    int rowsOf(const QString &id, const QString &view) const
    {
        int n = 0;
        for (const Item &i : items())
            n += i.window == id && i.kind == QLatin1String("row") && i.name == view ? 1 : 0;
        return n;
    }
    // A switch is drawn on by the blue of its track.
    bool switchedOn(const QRect &r)
    {
        const QImage shot = grabRect(r);
        int blue = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                blue += c.blue() > 150 && c.blue() > c.red() + 60 ? 1 : 0;
            }
        return blue > r.width() * r.height() / 8;
    }
    // The requests the recorder got for `path`.
    QList<QJsonObject> sent(const QString &path) const { return pvtest::HttpDevicePeer::logged(peerLog, path); }
    // The device names the recorder's web pages showed, in the order served.
    QStringList servedNames() const
    {
        QStringList out;
        QFile f(peerLog);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QJsonObject page = QJsonDocument::fromJson(line).object().value(QStringLiteral("web_page")).toObject();
            if (!page.isEmpty())
                out << page.value(QStringLiteral("device_name")).toString();
        }
        return out;
    }
    void picture(const QString &what) { saveWholeScreen(QStringLiteral("%1_%2_%3.png").arg(picturePrefix, what, sizeText())); }
    // What the recorder was asked, in order, beside its polls, and a picture
    // of the screen, for a failure's message.
    std::string asked(const QString &what)
    {
        picture(QStringLiteral("failed_") + what);
        const QStringList polls{QStringLiteral("/API/Event/Check"), QStringLiteral("/API/Login/Heartbeat"),
                                QStringLiteral("/API/AI/processAlarm/Get")};
        QStringList paths;
        int pollCount = 0;
        double first = 0;
        QFile f(peerLog);
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray &line : f.readAll().split('\n')) {
                const QJsonObject o = QJsonDocument::fromJson(line).object();
                const QString path = o.value(QStringLiteral("path")).toString();
                if (!o.contains(QStringLiteral("path")))
                    continue;
                const double time = o.value(QStringLiteral("time")).toDouble();
                if (first == 0)
                    first = time;
                if (polls.contains(path))
                    ++pollCount;
                else
                    paths << QStringLiteral("%1s %2 %3")
                                 .arg(time - first, 0, 'f', 1)
                                 .arg(o.value(QStringLiteral("method")).toString(), path);
            }
        return "the recorder was asked (beside " + std::to_string(pollCount) + " polls): " +
               paths.mid(std::max(0, int(paths.size()) - 60)).join(QStringLiteral(", ")).toStdString();
    }

    QString peerLog;
    std::unique_ptr<pvtest::HttpDevicePeer> peer;
};

// A page of the AI alarm window, and the control that shows it filled.
struct AlarmPageRow {
    const char *button;
    const char *filled;
};
const AlarmPageRow kAlarmPages[] = {
    {"m_pBtnAttrDetection", "m_pComboxAlarmType"}, {"m_pBtnHVDetection", "m_pComboxBuzzer"},
    {"m_pBtnPID", "m_pComboxBuzzer"},              {"m_pBtnLCD", "m_pComboxBuzzer"},
    {"m_pBtnCrossCounting", "m_pComboxBuzzer"},    {"m_pBtnFaceAttendance", "m_pBtnFASave"},
    {"m_pBtnCD", "m_pComboxBuzzer"},               {"m_pBtnQD", "m_pComboxBuzzer"},
    {"m_pBtnLPD", "m_pComboxBuzzer"},              {"m_pBtnRSD", "m_pComboxBuzzer"},
};

TEST_F(AiRecorderPages, every_ai_alarm_page_opens_filled_and_a_saved_rule_is_there_when_opened_again)
{
    const QString alarmWindow = QStringLiteral("AI Alarm Configuration");
    QString id = openFromTree(alarmWindow, QStringLiteral("kvAlarmWidget"));
    ASSERT_FALSE(id.isEmpty());
    // The first page, the recorder's face groups, is filled without a press.
    ASSERT_TRUE(waitFor([&] { return rowsOf(id, QStringLiteral("m_FDtabelView")) >= 4; }))
        << asked(QStringLiteral("face_groups")) << "\n" << output().right(4000).constData();
    EXPECT_TRUE(shown(id, QStringLiteral("m_pBtnFDSave")));
    EXPECT_FALSE(shown(id, QStringLiteral("m_pLaNopermission")));
    look(QStringLiteral("alarm_face_groups"), id);

    for (const AlarmPageRow &page : kAlarmPages) {
        SCOPED_TRACE(page.button);
        ASSERT_TRUE(clickNamed(id, QLatin1String(page.button)));
        EXPECT_TRUE(waitFor([&] { return shown(id, QLatin1String(page.filled)); }))
            << "the page shows no settings\n" << output().right(3000).constData();
        EXPECT_FALSE(shown(id, QStringLiteral("m_pLaResHint")));
        EXPECT_FALSE(shown(id, QStringLiteral("m_pLaFAResHint")));
        look(QStringLiteral("alarm_%1").arg(pictureName(QLatin1String(page.button).mid(6))), id);
    }

    // Human and vehicle detection: the first channel stops sending e-mail.
    ASSERT_TRUE(clickNamed(id, QStringLiteral("m_pBtnHVDetection")));
    Item email;
    ASSERT_TRUE(waitFor([&] { return shown(id, QStringLiteral("m_pBtnSendEmail"), &email); }));
    ASSERT_TRUE(settled());
    ASSERT_TRUE(switchedOn(email.rect)) << "the recorder starts with e-mail on for CH1";
    ASSERT_TRUE(pressUntil(email.rect.center(), [&] { return !switchedOn(email.rect); }));
    const int before = sent(QStringLiteral("/API/AI/Setup/PVD/Set")).size();
    Item save;
    ASSERT_TRUE(waitFor([&] { return shown(id, QStringLiteral("m_pBtnSharedSave"), &save); }));
    QJsonObject saved;
    ASSERT_TRUE(pressUntil(save.rect.center(), [&] {
        const QList<QJsonObject> sets = sent(QStringLiteral("/API/AI/Setup/PVD/Set"));
        if (sets.size() <= before)
            return false;
        saved = pvtest::HttpDevicePeer::body(sets.last());
        return true;
    })) << output().right(3000).constData();
    const QJsonObject ch1 = saved.value(QStringLiteral("data")).toObject().value(QStringLiteral("channel_info")).toObject()
                                .value(QStringLiteral("CH1")).toObject();
    EXPECT_EQ(ch1.value(QStringLiteral("send_email")), QJsonValue(false));
    look(QStringLiteral("alarm_saved"), id);
    ASSERT_TRUE(closeWindow(id));

    // Opened again, the page reads the recorder anew and shows what it kept.
    id = openFromTree(alarmWindow, QStringLiteral("kvAlarmWidget"));
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(waitFor([&] { return rowsOf(id, QStringLiteral("m_FDtabelView")) >= 4; }));
    const int reads = sent(QStringLiteral("/API/AI/Setup/PVD/Get")).size();
    ASSERT_TRUE(clickNamed(id, QStringLiteral("m_pBtnHVDetection")));
    ASSERT_TRUE(waitFor([&] {
        return sent(QStringLiteral("/API/AI/Setup/PVD/Get")).size() > reads &&
               shown(id, QStringLiteral("m_pBtnSendEmail"), &email);
    }));
    ASSERT_TRUE(settled());
    EXPECT_FALSE(switchedOn(email.rect)) << "the saved setting was not kept";
    look(QStringLiteral("alarm_reopened"), id);
    EXPECT_TRUE(closeWindow(id));
}

TEST_F(AiRecorderPages, the_remote_configuration_keeps_a_saved_name_and_the_setup_pages_open_filled)
{
    // The recorder's own web pages, with the client's session handed over.
    QString id = openFromTree(QStringLiteral("Remote configuration"), QStringLiteral("KvWebEngineView"));
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(waitFor([&] { return !sent(QStringLiteral("/")).isEmpty(); })) << output().right(4000).constData();
    ASSERT_TRUE(waitFor([&] {
        for (const QJsonObject &e : sent(QStringLiteral("/")))
            if (e.value(QStringLiteral("cookie")).toString().contains(QStringLiteral("session=5f2c1e9d")))
                return true;
        return false;
    }));
    look(QStringLiteral("web_pages"), id);
    // The window opens with the keyboard in the page, on its name field.
    ASSERT_TRUE(toFront(id)) << "the remote configuration never got the keyboard";
    const QString name = QStringLiteral("device_name");
    ASSERT_TRUE(attachPage(QStringLiteral(":%1/").arg(peer->port())))
        << "no page to read on port " << debugPort << ": " << (page ? page->lastTargets().constData() : "");
    EXPECT_TRUE(jsUntil(focusedOn(name))) << "the page's focus: " << focusText().toStdString();
    // A new name, and Enter saves it.
    const int served = sent(QStringLiteral("/")).size();
    ASSERT_TRUE(typeInto(name, id, QStringLiteral("Gate North"))) << "the name field shows " << fieldValue(name).toStdString();
    ASSERT_TRUE(xdo({QStringLiteral("key"), QStringLiteral("Return")}));
    ASSERT_TRUE(waitFor([&] {
        for (const QJsonObject &e : sent(QStringLiteral("/web/settings")))
            if (e.value(QStringLiteral("body")).toString().contains(QStringLiteral("device_name=Gate+North")))
                return true;
        return false;
    })) << output().right(3000).constData();
    // The page comes back from the recorder with the name it now keeps (the
    // recorder notes the page it served after the request it answers).
    ASSERT_TRUE(waitFor([&] { return servedNames().size() > served; }));
    EXPECT_EQ(servedNames().value(served), QStringLiteral("Gate North"));
    look(QStringLiteral("web_pages_saved"), id);
    detachPage();
    ASSERT_TRUE(closeWindow(id));
    // Opened again, the recorder serves the name it kept.
    const int before = sent(QStringLiteral("/")).size();
    id = openFromTree(QStringLiteral("Remote configuration"), QStringLiteral("KvWebEngineView"));
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(waitFor([&] { return servedNames().size() > before; }));
    EXPECT_EQ(servedNames().value(before), QStringLiteral("Gate North"));
    look(QStringLiteral("web_pages_reopened"), id);
    EXPECT_TRUE(closeWindow(id));

    // AI Setup: the queue length page shows its settings from the recorder.
    id = openFromTree(QStringLiteral("AI Setup"), QStringLiteral("kvSetupWidget"));
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(waitFor([&] { return shown(id, QStringLiteral("m_BtnFDenable")); }))
        << asked(QStringLiteral("setup_face_detection")) << "\n" << output().right(3000).constData();
    look(QStringLiteral("setup_face_detection"), id);
    // Its first load over, the window has the keyboard again (the wait shown
    // over it gave it back), and what the operator types after a click into
    // a field reaches the field: 45 in the roll range.
    EXPECT_TRUE(waitFor([&] { return holdsKeyboard(id); }, kFrontMs)) << "the keyboard did not come back after the load";
    Item roll;
    ASSERT_TRUE(waitFor([&] { return shown(id, QStringLiteral("m_SpinbFDrollRange"), &roll); }));
    const auto rollText = [&] {
        for (const Item &i : items())
            if (i.window == id && i.kind == QLatin1String("widget") && i.cls == QLatin1String("QLineEdit") &&
                roll.rect.contains(i.rect.center()))
                return i.text;
        return QStringLiteral("(no field)");
    };
    ASSERT_TRUE(waitFor([&] { return rollText() == QLatin1String("30"); })) << rollText().toStdString();
    // With the keyboard in the main window meanwhile (a click on a free
    // corner of it), the click into the field alone brings it back.
    const QRect main = window(mainId).rect.adjusted(10, 10, -10, -10);
    const QRect setup = window(id).rect;
    QPoint free;
    for (const QPoint &p : {main.bottomLeft(), main.bottomRight(), main.topLeft(), main.topRight()})
        if (free.isNull() && !setup.contains(p))
            free = p;
    if (!free.isNull()) {
        ASSERT_TRUE(click(free));
        EXPECT_TRUE(waitFor([&] { return holdsKeyboard(mainId); }, kFrontMs)) << "the main window took no keyboard";
    }
    ASSERT_TRUE(click(roll.rect.center()));
    EXPECT_TRUE(waitFor([&] { return holdsKeyboard(id); }, kFrontMs)) << "a click did not give the window the keyboard";
    ASSERT_TRUE(xdo({QStringLiteral("key"), QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(type(QStringLiteral("45")));
    EXPECT_TRUE(waitFor([&] { return rollText() == QLatin1String("45"); }, kCloseMs))
        << "the roll range shows " << rollText().toStdString();
    look(QStringLiteral("setup_roll_range_typed"), id);
    ASSERT_TRUE(clickNamed(id, QStringLiteral("m_pBtnQD")));
    // The load ends with its notice, drawn as good news.
    const auto notice = [&] {
        return !items([](const Item &i) {
                    return i.kind == QLatin1String("window") && i.cls == QLatin1String("Widget_Popup");
                }).isEmpty();
    };
    if (waitFor(notice, kCloseMs))
        picture(QStringLiteral("setup_loaded_notice"));
    EXPECT_TRUE(waitFor([&] {
        return shown(id, QStringLiteral("m_ComboxCDSensitivity")) && shown(id, QStringLiteral("m_ComboxRuleNumber"));
    })) << output().right(3000).constData();
    EXPECT_FALSE(shown(id, QStringLiteral("m_LabResHint_3")));
    look(QStringLiteral("setup_queue_length"), id);
    EXPECT_TRUE(closeWindow(id));
}

} // namespace

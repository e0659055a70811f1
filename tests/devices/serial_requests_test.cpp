// The external command page against recorders: one logged in over the media
// port through the real wrapper and network SDK to the simulated device (its
// serial port and outputs scripted by SerialRelaySim), one over HTTP to the
// device role of tests/devsim/http_peers.py (its serial part logs each body).
// The bytes and bodies the recorders got are what the tests check.
#include "SerialPageAids.h"
#include "KvTestSupport.h"

#include "KvSerialRequest.h"
#include "KvNetworkSerial.h"
#include "SerialRelaySim.h"
#include "WrapperTestDevice.h"
#include "devBase.h"
#include "httpObj.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QKeyEvent>
#include <QProcess>
#include <QToolTip>

#include <chrono>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

using serialtest::kWaitMs;
using serialtest::PageTest;

QString text(int id) { return LoadStringFromID(id); }
const QString kNoRs485 = QStringLiteral("The device does not support RS485");
const QString kNoRs232 = QStringLiteral("The device does not support RS232");
const QString kStopOk = QStringLiteral("Command Sent Successfully.");
const QString kStopFailed = QStringLiteral("Command Sent failure!");

// Types `text` into the field as a keyboard does, letter by letter (QTest
// knows keys of ASCII letters only).
void typeInto(QLineEdit *field, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &release);
    }
}

// Types the eight user commands in edit mode and goes back to operate mode.
void typeUserCommands(const KontrolnKommandForm &f, const QStringList &commands)
{
    f.editBtn->click();
    for (int i = 0; i < commands.size() && i < 8; ++i)
        f.userEdit[size_t(i)]->setText(commands.at(i));
    f.operateBtn->click();
}

class MediaRecorder : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        handle = wrapper.login();
        ASSERT_NE(handle, nullptr) << wrapper.status().joined();
        device.m_name = QStringLiteral("Yard NVR");
        device.m_realProtocol = 2;
        device.m_loginResult = 0;
        conn = devBase::createDev(0);
        ownHandle = conn->m_devHandle;
        conn->m_devHandle = handle;
        device.m_conn = conn;
    }
    void TearDown() override
    {
        relay.hold(false);
        PageTest::TearDown();
        // Every device command still with the worker has ended.
        kvtest::waitUntil([] { return KvSerialRequest::liveCount() == 0; }, kWaitMs);
        device.m_conn = nullptr;
        conn->m_devHandle = ownHandle;
        delete conn;
    }
    void open(const QJsonObject &loginReply)
    {
        device.m_loginRsp = loginReply;
        loginDirectly(&device);
        openPage();
    }
    // Waits (bounded, handling the page's events meanwhile) for n sends.
    bool waitSends(size_t n, int timeoutMs)
    {
        return kvtest::waitUntil([&] { return relay.sends().size() >= n; }, timeoutMs);
    }
    std::vector<std::string> sentTexts() const
    {
        std::vector<std::string> out;
        for (const auto &s : relay.sends())
            out.push_back(s.bytes);
        return out;
    }

    kvwraptest::WrapperTestDevice wrapper;
    devsim::SerialRelaySim relay{wrapper.sim()};
    void *handle = nullptr;
    kvDev *conn = nullptr;
    void *ownHandle = nullptr;
    DeviceIteminfo device{nullptr};
};

// What goes out, on which port; stored commands the port cannot carry as
// they are (513 units, a letter outside Latin-1, which used to go as "?"
// or be dropped with a log line alone) are said and not sent; a device
// without one of the ports says so.
TEST_F(MediaRecorder, payload_bytes_ports_refusals_and_the_length_limit)
{
    open(QJsonObject{});
    const QString latin = QStringLiteral("AB\u00e9Z");
    const QString notLatin = QStringLiteral("AB\u00e9\u4e2dZ"); // one unit outside Latin-1
    const QString longest(512, QLatin1Char('x'));
    const QString tooLong(513, QLatin1Char('y'));
    typeUserCommands(f(), {latin, longest, tooLong, "END", notLatin});
    f().tool_user[0]->click();
    ASSERT_TRUE(waitSends(1, kWaitMs));
    const auto first = relay.sends().at(0);
    EXPECT_EQ(first.sub, 102);
    EXPECT_EQ(first.port, 0); // user device on RS232
    EXPECT_EQ(first.length, 4);
    EXPECT_EQ(first.bytes, std::string("AB\xe9Z"));
    f().radioButton[3]->setChecked(true); // user device on RS485
    f().tool_user[1]->click();
    ASSERT_TRUE(waitSends(2, kWaitMs));
    struct Refused {
        int row;
        QString said;
    };
    for (const Refused &r : {Refused{2, text(4443).arg(512)}, Refused{4, text(4444)}}) {
        SCOPED_TRACE(r.row);
        dialogs.clear();
        f().tool_user[size_t(r.row)]->click();
        EXPECT_EQ(messages(), QStringList{r.said});
    }
    f().tool_user[3]->click();
    ASSERT_TRUE(waitSends(3, kWaitMs));
    EXPECT_EQ(relay.sends().at(1).port, 1);
    EXPECT_EQ(relay.sends().at(1).length, 512);
    EXPECT_EQ(relay.sends().at(1).bytes, std::string(512, 'x'));
    EXPECT_EQ(relay.sends().at(2).bytes, "END");
    EXPECT_EQ(relay.sends().size(), 3u);
    dialogs.clear();

    // "SerialNum" 1 lacks RS485, 2 lacks RS232: a notice and nothing sent.
    struct Row {
        int serialNum;
        int rs485;
        QString notice;
    };
    const Row rows[] = {{1, 1, kNoRs485}, {2, 0, kNoRs232}, {1, 0, QString()}, {2, 1, QString()}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.serialNum * 10 + r.rs485);
        device.m_loginRsp = QJsonObject{{"SerialNum", r.serialNum}};
        f().radioButton[size_t(2 + r.rs485)]->setChecked(true);
        dialogs.clear();
        const size_t before = relay.sends().size();
        f().tool_user[3]->click();
        if (r.notice.isEmpty()) {
            ASSERT_TRUE(waitSends(before + 1, kWaitMs));
            EXPECT_TRUE(dialogs.isEmpty());
        } else {
            ASSERT_EQ(messages(), QStringList{r.notice});
            // A send on the other port behind it shows that nothing went between.
            f().radioButton[size_t(2 + (1 - r.rs485))]->setChecked(true);
            f().tool_user[0]->click();
            ASSERT_TRUE(waitSends(before + 1, kWaitMs));
            EXPECT_EQ(relay.sends().back().bytes, std::string("AB\xe9Z"));
        }
    }
}

// A command typed into its field keeps to what the port carries: a letter
// outside Latin-1 is not taken and the field says why, and neither is what
// would pass 512 characters; the command sent is the one the field shows.
// The labels the same fields show in operate mode have no such rule.
TEST_F(MediaRecorder, a_command_field_takes_only_what_the_serial_port_carries_and_says_so)
{
    open(QJsonObject{});
    f().editBtn->click();
    QLineEdit *field = f().userEdit[0];
    field->clear();
    field->setFocus();
    typeInto(field, QStringLiteral("AB\u4e2d\u00e9Z"));
    EXPECT_EQ(field->text(), QStringLiteral("AB\u00e9Z"));
    EXPECT_EQ(field->toolTip(), text(4444));
    EXPECT_EQ(QToolTip::text(), text(4444));
    QLineEdit *longField = f().userEdit[1];
    longField->setText(QString(510, QLatin1Char('x')));
    longField->setFocus();
    longField->end(false);
    typeInto(longField, QStringLiteral("yyyy"));
    EXPECT_EQ(longField->text(), QString(510, QLatin1Char('x')) + QStringLiteral("yy"));
    EXPECT_EQ(QToolTip::text(), text(4443).arg(512));
    f().operateBtn->click();
    f().tool_user[0]->click();
    ASSERT_TRUE(waitSends(1, kWaitMs));
    EXPECT_EQ(relay.sends().at(0).bytes, std::string("AB\xe9Z"));
    f().tool_user[1]->click();
    ASSERT_TRUE(waitSends(2, kWaitMs));
    EXPECT_EQ(relay.sends().at(1).length, 512);
    EXPECT_TRUE(dialogs.isEmpty());

    // A label in operate mode is no command.
    QLineEdit *label = f().userEdit[2];
    label->clear();
    typeInto(label, QStringLiteral("Tor \u4e2d"));
    EXPECT_EQ(label->text(), QStringLiteral("Tor \u4e2d"));
}

TEST_F(MediaRecorder, kill_then_play_follows_an_accepted_stop_about_a_second_later)
{
    open(QJsonObject{});
    f().editBtn->click();
    page->fileSpin(1)->setValue(42);
    f().checkBox_2->setChecked(true); // acknowledge
    f().operateBtn->click();
    f().checkBox->setChecked(true); // kill current playback first
    f().radioButton[1]->setChecked(true); // voice unit on RS485
    f().playBtn[1]->click();
    ASSERT_TRUE(kvtest::waitUntil([&] { return !dialogs.isEmpty(); }, kWaitMs));
    ASSERT_EQ(sentTexts(), (std::vector<std::string>{"sqstop", "sqplay01f0042"}));
    EXPECT_EQ(relay.sends().at(1).port, 1);
    const auto gap = relay.sends().at(1).at - relay.sends().at(0).at;
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(gap).count(), 900);
    EXPECT_EQ(messages(), QStringList{text(2250)});

    // A refused stop: notice 2251 and no play.
    kv::setTimeScale(10); // a play would follow within 100 ms
    dialogs.clear();
    relay.refuse_next(1);
    f().playBtn[0]->click();
    ASSERT_TRUE(kvtest::waitUntil([&] { return !dialogs.isEmpty(); }, kWaitMs));
    EXPECT_EQ(messages(), QStringList{text(2251)});
    EXPECT_FALSE(waitSends(4, 1000));
    EXPECT_EQ(sentTexts().back(), "sqstop");
    // A refused play after an accepted stop: 2251.
    dialogs.clear();
    relay.refuse_next(0);
    f().checkBox->setChecked(false);
    relay.set_result_word(7);
    f().playBtn[4]->click();
    ASSERT_TRUE(kvtest::waitUntil([&] { return !dialogs.isEmpty(); }, kWaitMs));
    EXPECT_EQ(sentTexts().back(), "sqplay01f0005");
    EXPECT_EQ(messages(), QStringList{text(2251)});
}

TEST_F(MediaRecorder, stop_play_always_notifies_and_the_delay_closes_notices)
{
    open(QJsonObject{});
    struct Row {
        double delay;
        bool refuse;
        QString notice;
        bool countDown;
        int countDownMs;
    };
    const Row rows[] = {{0.0, false, kStopOk, false, 0}, {2.5, true, kStopFailed, true, 2500}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.delay);
        dialogs.clear();
        f().doubleSpinBox->setValue(r.delay);
        relay.set_result_word(r.refuse ? 0 : 1);
        f().pushButton->click();
        ASSERT_TRUE(kvtest::waitUntil([&] { return !dialogs.isEmpty(); }, kWaitMs));
        EXPECT_EQ(sentTexts().back(), "sqstop");
        EXPECT_EQ(dialogs.first().message, r.notice);
        EXPECT_EQ(dialogs.first().title, text(107));
        EXPECT_EQ(dialogs.first().countDown, r.countDown);
        if (r.countDown) {
            EXPECT_EQ(dialogs.first().countDownMs, r.countDownMs);
        }
        EXPECT_TRUE(dialogs.first().okOnly);
    }
}

TEST_F(MediaRecorder, outputs_follow_the_device_and_the_boxes_switch_them)
{
    relay.set_states({1, 0, 1, 1});
    open(QJsonObject{{"AlarmOutNum", 2}});
    ASSERT_TRUE(kvtest::waitUntil([&] { return f().checkBox_alarm[0]->isChecked(); }, kWaitMs));
    EXPECT_FALSE(f().checkBox_alarm[1]->isChecked());
    for (int i : {2, 3}) {
        EXPECT_FALSE(f().checkBox_alarm[size_t(i)]->isEnabled()) << i;
        EXPECT_FALSE(f().checkBox_alarm[size_t(i)]->isChecked()) << i;
    }
    f().checkBox_alarm[1]->click();
    ASSERT_TRUE(kvtest::waitUntil([&] { return relay.switches().size() >= size_t(1); }, kWaitMs));
    EXPECT_EQ(relay.switches().at(0).index, 1);
    EXPECT_EQ(relay.switches().at(0).state, 1);
    f().checkBox_alarm[0]->click();
    ASSERT_TRUE(kvtest::waitUntil([&] { return relay.switches().size() >= size_t(2); }, kWaitMs));
    EXPECT_EQ(relay.switches().at(1).index, 0);
    EXPECT_EQ(relay.switches().at(1).state, 0);
    page.reset();

    // "AlarmOutNum" 0 or 5: the answer changes no box.
    for (int outputs : {0, 5}) {
        SCOPED_TRACE(outputs);
        const int before = relay.queries();
        open(QJsonObject{{"AlarmOutNum", outputs}});
        ASSERT_TRUE(kvtest::waitUntil([&] { return relay.queries() >= before + 1; }, kWaitMs));
        page->QueryParam(); // a second answer behind the first: both handled once it is
        ASSERT_TRUE(kvtest::waitUntil([&] { return relay.queries() >= before + 2; }, kWaitMs));
        ASSERT_TRUE(kvtest::waitUntil([&] { return KvSerialRequest::liveCount() == 0; }, kWaitMs));
        for (QCheckBox *box : f().checkBox_alarm) {
            EXPECT_FALSE(box->isChecked());
            EXPECT_TRUE(box->isEnabled());
        }
        page.reset();
    }
}

TEST_F(MediaRecorder, a_relay_alarm_goes_out_as_one_text_and_a_second_send_waits_for_the_read)
{
    open(QJsonObject{});
    f().radioButton[5]->setChecked(true); // relay box on RS485
    onDefinition = [](kommandDefinition *d) {
        for (const char *c : {"SQ-AL01-001-CL-000000", "SQ-AL02-016-OP-000030"}) {
            d->kommandEdit()->setText(c);
            d->addBtn()->click();
        }
        d->saveBtn()->click();
        return int(ResultConfirmed);
    };
    f().tool_add->click();
    onDefinition = [](kommandDefinition *d) {
        d->addBtn()->click();
        d->saveBtn()->click();
        return int(ResultConfirmed);
    };
    f().tool_add->click();
    f().listWidget->setCurrentRow(0);
    f().tool_send->click();
    f().tool_send->click(); // the read of the first press is still out: ignored
    ASSERT_TRUE(waitSends(1, kWaitMs));
    f().listWidget->setCurrentRow(1);
    f().tool_send->click();
    ASSERT_TRUE(waitSends(2, kWaitMs));
    const auto sends = relay.sends();
    EXPECT_EQ(sends.at(0).port, 1);
    EXPECT_EQ(sends.at(0).length, 44);
    EXPECT_EQ(sends.at(0).bytes, "SQ-AL01-001-CL-000000 SQ-AL02-016-OP-000030 ");
    EXPECT_EQ(sends.at(1).bytes, "SQ-AL01-001-CL-000000"); // one command: no blank
    EXPECT_FALSE(waitSends(3, 500));
}

TEST_F(MediaRecorder, a_page_destroyed_with_a_command_and_a_read_out_gets_nothing)
{
    open(QJsonObject{});
    onDefinition = [](kommandDefinition *d) {
        d->addBtn()->click();
        d->saveBtn()->click();
        return int(ResultConfirmed);
    };
    f().tool_add->click();
    typeUserCommands(f(), {"HELD"});
    relay.hold(true);
    f().tool_user[0]->click();
    ASSERT_TRUE(waitSends(1, kWaitMs)); // the device has it, its answer is held
    {
        serialtest::BaseWorkerHold hold;
        f().listWidget->setCurrentRow(0);
        f().tool_send->click(); // its read waits behind the hold
        page.reset();
    }
    EXPECT_GE(KvSerialRequest::liveCount(), 1); // kept for the worker
    relay.hold(false);
    ASSERT_TRUE(kvtest::waitUntil([] { return KvSerialRequest::liveCount() == 0; }, kWaitMs));
    flushBase();
    QCoreApplication::processEvents();
    EXPECT_EQ(relay.sends().size(), 1u);
}

// ---- HTTP --------------------------------------------------------------

class HttpRecorder : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        kvhttp::setSharedManager(&manager);
        confPath = dir.path() + QStringLiteral("/serial.json");
        logPath = dir.path() + QStringLiteral("/peer.log");
    }
    void TearDown() override
    {
        PageTest::TearDown();
        if (peer.state() != QProcess::NotRunning) {
            peer.kill();
            peer.waitForFinished(kvtest::deadlineMs(kWaitMs));
        }
        delete device.m_networkSerial;
        device.m_networkSerial = nullptr;
        delete device.m_httpObj;
        device.m_httpObj = nullptr;
        kvhttp::setSharedManager(nullptr);
    }
    void configure(const QJsonObject &conf)
    {
        QFile f(confPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(conf).toJson());
    }
    void open(const QJsonObject &conf, const QJsonObject &loginReply)
    {
        configure(conf);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KV_SERIAL_PEER"), confPath);
        peer.setProcessEnvironment(env);
        peer.setProgram(kvtest::systemPython());
        peer.setArguments({kvtest::sourceDir() + "/devsim/http_peers.py", "device", "--log", logPath});
        peer.start();
        ASSERT_TRUE(peer.waitForReadyRead(kvtest::deadlineMs(kWaitMs)));
        const quint16 port = quint16(peer.readLine().trimmed().toUInt());
        ASSERT_NE(port, 0);
        device.m_name = QStringLiteral("Web NVR");
        device.m_realProtocol = 0;
        device.m_loginResult = 0;
        device.m_realIp = device.m_address = QStringLiteral("127.0.0.1");
        device.m_realPort = device.m_port = port;
        device.m_cookie = QStringLiteral("session=5f2c1e9d");
        device.m_token = QStringLiteral("tok-81af");
        device.m_httpObj = new httpObj(&device, &device);
        device.m_networkSerial = new KvNetworkSerial(&device);
        QObject::connect(device.m_httpObj, &httpObj::HttpResp, &device, &DeviceIteminfo::recHttpResp);
        device.m_loginRsp = loginReply;
        loginDirectly(&device);
        openPage();
    }
    // The "data" of the logged requests of one path, in order.
    QList<QJsonObject> requests(const char *path) const
    {
        QList<QJsonObject> out;
        QFile f(logPath);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.value("serial").toString() == QLatin1String(path))
                out << o.value("data").toObject();
        }
        return out;
    }
    QStringList sentTexts() const
    {
        QStringList out;
        for (const QJsonObject &d : requests("/API/AlarmConfig/SerialTransport/Set"))
            out << d.value("serial_info").toObject().value("data_buf").toString();
        return out;
    }

    QNetworkAccessManager manager;
    QProcess peer;
    QString confPath;
    QString logPath;
    DeviceIteminfo device{nullptr};
};

TEST_F(HttpRecorder, the_body_carries_the_text_unchanged_and_its_length_in_code_units)
{
    open(QJsonObject{}, QJsonObject{{"SerialNum", 2}});
    const QString text = QStringLiteral("\u4e2d-\U0001F600"); // 4 code units
    typeUserCommands(f(), {text});
    f().radioButton[3]->setChecked(true);
    f().tool_user[0]->click();
    ASSERT_TRUE(kvtest::waitUntil([&] { return sentTexts().size() == 1; }, kWaitMs));
    const QJsonObject info = requests("/API/AlarmConfig/SerialTransport/Set").at(0).value("serial_info").toObject();
    EXPECT_EQ(info.value("data_buf").toString(), text);
    EXPECT_EQ(info.value("data_size").toInt(), 4);
    EXPECT_EQ(info.value("data_type").toInt(), 1);
    // RS232 is refused by "SerialNum" 2 on this path too.
    f().radioButton[2]->setChecked(true);
    f().tool_user[0]->click();
    EXPECT_EQ(messages(), QStringList{kNoRs232});
}

// The limit counts UTF-16 code units, as the text that tells it says: a
// flag takes four, a family emoji eleven (where the text said every emoji
// counts as two), so the command of 508 letters and a flag goes and one of
// 509 does not.
TEST_F(HttpRecorder, a_command_is_held_to_512_code_units_as_its_text_says)
{
    open(QJsonObject{}, QJsonObject{{"SerialNum", 2}});
    const QString flag = QStringLiteral("🇨🇭");
    const QString family = QStringLiteral("👨‍👩‍👧‍👦");
    ASSERT_EQ(flag.size(), 4);
    ASSERT_EQ(family.size(), 11);
    const struct Case {
        QString emoji;
        const char *counted; // how the text counts it
        int letters;
        bool sent;
    } cases[] = {{flag, "a flag four", 508, true},
                 {flag, "a flag four", 509, false},
                 {family, "family emoji up to eleven", 501, true},
                 {family, "family emoji up to eleven", 502, false}};
    f().radioButton[3]->setChecked(true);
    int sent = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.letters);
        const QString command = QString(c.letters, QLatin1Char('x')) + c.emoji;
        typeUserCommands(f(), {command});
        dialogs.clear();
        f().tool_user[0]->click();
        if (c.sent) {
            ASSERT_TRUE(kvtest::waitUntil([&] { return sentTexts().size() == sent + 1; }, kWaitMs));
            EXPECT_EQ(sentTexts().at(sent++), command);
            continue;
        }
        const QString said = text(4443).arg(512);
        EXPECT_EQ(messages(), QStringList{said});
        EXPECT_TRUE(said.contains(QLatin1String(c.counted))) << said.toStdString();
    }
    EXPECT_EQ(sentTexts().size(), 2);
}

TEST_F(HttpRecorder, kill_then_play_waits_for_the_accepted_stop_and_confirms)
{
    open(QJsonObject{}, QJsonObject{});
    f().checkBox->setChecked(true);
    f().checkBox_2->setChecked(true);
    f().playBtn[2]->click();
    ASSERT_TRUE(kvtest::waitUntil([&] { return !dialogs.isEmpty(); }, kWaitMs));
    EXPECT_EQ(sentTexts(), (QStringList{"sqstop", "sqplay01f0003"}));
    EXPECT_EQ(messages(), QStringList{text(2250)});

    kv::setTimeScale(10);
    configure(QJsonObject{{"send", "failed"}});
    dialogs.clear();
    f().playBtn[0]->click();
    ASSERT_TRUE(kvtest::waitUntil([&] { return !dialogs.isEmpty(); }, kWaitMs));
    EXPECT_EQ(messages(), QStringList{text(2251)});
    // "Stop Play" notifies whatever the acknowledge box says; a refused
    // stop got no play behind it.
    f().checkBox_2->setChecked(false);
    configure(QJsonObject{{"send", 500}});
    dialogs.clear();
    f().pushButton->click();
    ASSERT_TRUE(kvtest::waitUntil([&] { return !dialogs.isEmpty(); }, kWaitMs));
    EXPECT_EQ(messages(), QStringList{kStopFailed});
    EXPECT_EQ(sentTexts(), (QStringList{"sqstop", "sqplay01f0003", "sqstop", "sqstop"}));
}

TEST_F(HttpRecorder, outputs_follow_the_device_and_a_refused_switch_asks_again)
{
    open(QJsonObject{{"states", QJsonArray{1, 0, 1, 1}}}, QJsonObject{{"AlarmOutNum", 2}});
    ASSERT_TRUE(kvtest::waitUntil([&] { return f().checkBox_alarm[0]->isChecked(); }, kWaitMs));
    EXPECT_FALSE(f().checkBox_alarm[1]->isChecked());
    EXPECT_FALSE(f().checkBox_alarm[2]->isEnabled());
    EXPECT_FALSE(f().checkBox_alarm[3]->isEnabled());
    const int gets = requests("/API/AlarmConfig/IOAlarmStatus/Get").size();
    f().checkBox_alarm[1]->click();
    ASSERT_TRUE(kvtest::waitUntil([&] { return requests("/API/AlarmConfig/IOAlarmStatus/Set").size() == 1; }, kWaitMs));
    const QJsonObject info = requests("/API/AlarmConfig/IOAlarmStatus/Set").at(0).value("ioalarm_info").toObject();
    EXPECT_EQ(info.value("ioalarm_id").toInt(), 1);
    EXPECT_EQ(info.value("ioalarm_state").toInt(), 1);
    EXPECT_TRUE(f().checkBox_alarm[1]->isChecked());
    // A refused switch: the states are asked again and the box follows them.
    configure(QJsonObject{{"switch", "failed"}});
    f().checkBox_alarm[0]->click();
    EXPECT_FALSE(f().checkBox_alarm[0]->isChecked());
    ASSERT_TRUE(kvtest::waitUntil([&] { return f().checkBox_alarm[0]->isChecked(); }, kWaitMs));
    EXPECT_EQ(requests("/API/AlarmConfig/IOAlarmStatus/Get").size(), gets + 1);
    EXPECT_TRUE(f().checkBox_alarm[1]->isChecked());
}

} // namespace

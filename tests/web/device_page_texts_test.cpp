// The client's device pages in the real web engine against the demo's
// simulated recorder (tests/devsim), through the parameter pages of the
// client (kv_query_param, kv_set_param): every text field of the pages,
// found in the page's own field list and matched with the record the
// parameter page describes for it, keeps a text that fits that record
// (one byte short of it, or filling it) whole through Save and a fresh
// read, and refuses one byte more at the field, with its message, sending
// nothing. The texts are wide letters (名: three bytes, 😀: four), so one
// byte more always ends inside a letter.
#include "DemoRecorderLogin.h"
#include "DevicePageAids.h"
#include "KvNetworkRuleCases.h"
#include "KvTestSupport.h"
#include "MediaSim.h"
#include "WrapperTestDevice.h"
#include "kv_sdk_wrapper.h"
#include "param_text_rows.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

devicepages::EngineEnvironment s_engine;

using devicepages::kWaitMs;
using devicepages::pageText;

constexpr int kAnswerRoom = 1 << 22;

QString compact(const QJsonObject &o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }

// The web channel object of the pages, answered by the client's parameter
// pages of a logged-in device, as the device session answers them.
class DeviceBridge : public QObject {
    Q_OBJECT
public:
    explicit DeviceBridge(void *handle) : m_handle(handle) {}
    int sets = 0;
    int lastSet = 0; // what kv_set_param answered last (0: done)

signals:
    void sendToWebData(const QString &text);
    void sendJsonToWeb(const QString &text);

public slots:
    void recvJsonData(const QString &text)
    {
        const int msgId = QJsonDocument::fromJson(text.toUtf8()).object().value(QStringLiteral("msgID")).toInt(-1);
        if (msgId == 0)
            emit sendJsonToWeb(compact({{"msgID", 0}, {"data", QStringLiteral("{}")}}));
        else if (msgId == 1)
            emit sendToWebData(compact({{"MainType", 0}, {"SubType", 101}, {"Data", QJsonObject{{"LoginRsp", QJsonObject()}}}}));
    }
    void recvMsgFromWeb(const QString &text)
    {
        const QJsonObject m = QJsonDocument::fromJson(text.toUtf8()).object();
        const int message = m.value(QStringLiteral("message")).toInt();
        if (m.value(QStringLiteral("optType")).toInt() == 1) {
            ++sets;
            const QByteArray request = compact({{"message", message}, {"type", m.value(QStringLiteral("type")).toInt()}}).toUtf8();
            const int r = kv_set_param(m_handle, request.constData(), m.value(QStringLiteral("data")).toString().toUtf8().constData());
            lastSet = r;
            emit sendToWebData(compact({{"MainType", 5}, {"SubType", 1},
                                        {"Data", QJsonObject{{"ParamData", QJsonObject{{"result", r == 0 ? 1 : 0}}},
                                                             {"Page", message}}}}));
            return;
        }
        const QByteArray request = compact({{"message", message},
                                            {"type", m.value(QStringLiteral("type")).toInt()},
                                            {"data", m.value(QStringLiteral("data")).toString()}})
                                       .toUtf8();
        std::vector<char> buffer(kAnswerRoom, 0);
        const int r = kv_query_param(m_handle, request.constData(), buffer.data(), kAnswerRoom);
        const QJsonDocument answer = QJsonDocument::fromJson(QByteArray(buffer.data()));
        const QJsonValue data = r != 0 ? QJsonValue(QStringLiteral("err"))
                                : answer.isArray() ? QJsonValue(answer.array())
                                                   : QJsonValue(answer.object());
        emit sendToWebData(
            compact({{"MainType", 5}, {"SubType", 0}, {"Data", QJsonObject{{"ParamData", data}, {"Page", message}}}}));
    }

private:
    void *m_handle;
};

QString js(const QString &text)
{
    QString out = text;
    return out.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
}

class DevicePageTexts : public devsim::DemoRecorderLogin {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DemoRecorderLogin::SetUp());
        bridge = std::make_unique<DeviceBridge>(handle);
        ASSERT_NO_FATAL_FAILURE(devicepages::openDevicePage(view, channel, *bridge));
    }

    QString shown(const QString &expression) { return pageText(view.page(), expression); }
    QString shown(const char *expression) { return shown(QString::fromUtf8(expression)); }
    // Opens a section afresh (the page reads the device again) and waits
    // for the field.
    bool open(const QString &section, const QString &field)
    {
        shown(QStringLiteral("document.getElementById('nav-%1').click(); ''").arg(section));
        return kvtest::waitUntil(
            [&] { return shown(QStringLiteral("String(!!document.getElementById('%1'))").arg(field)) == "true"; },
            kWaitMs);
    }
    // Types a text into the field and gives the note the field shows, once
    // the client's rules have judged it where they judge the field.
    QString type(const QString &field, const QString &text)
    {
        shown(QStringLiteral("var e = document.getElementById('%1'); e.value = '%2';"
                             " e.dispatchEvent(new Event('input')); ''")
                  .arg(field, js(text)));
        EXPECT_TRUE(kvtest::waitUntil([&] { return shown("String(window.devicePage.rulesPending())") == "0"; }, kWaitMs));
        return shown(QStringLiteral("(function () { var n = document.getElementById('%1-problem');"
                                    " return n && !n.hidden ? n.textContent : ''; })()")
                         .arg(field));
    }

    std::unique_ptr<DeviceBridge> bridge;
    QWebEngineView view;
    QWebChannel channel;
};

struct PageField {
    QString section;
    int message = 0;
    QString key;
    QString label;
    int bytes = 0;
};

TEST_F(DevicePageTexts, every_text_field_keeps_what_its_record_holds_and_refuses_one_byte_more_at_the_field)
{
    // section | message | key | label | bytes of every text field of the pages.
    const QStringList lines =
        shown("window.devicePage.sections.map(function (s) { return s.fields.filter(function (f) {"
              " return f.kind === 'text'; }).map(function (f) {"
              " return [s.id, s.message, f.key, f.label, f.bytes || 0].join('|'); }).join('\\n');"
              " }).filter(function (t) { return t; }).join('\\n')")
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    std::vector<PageField> fields;
    for (const QString &line : lines) {
        const QStringList p = line.split(QLatin1Char('|'));
        ASSERT_EQ(p.size(), 5) << line.toStdString();
        fields.push_back(PageField{p[0], p[1].toInt(), p[2], p[3], p[4].toInt()});
    }
    ASSERT_GE(fields.size(), 10u);
    int saved = 0;
    bool pictured = false;
    for (const PageField &f : fields) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(f.section).arg(f.message).arg(f.key).toStdString());
        const paramtext::TextRow *row = paramtext::textRow(f.message, f.key.toStdString());
        ASSERT_NE(row, nullptr) << "no record of the parameter page holds this field";
        EXPECT_EQ(f.bytes, int(row->width)) << "the field's limit is its record's width";
        const QString id = QStringLiteral("field-%1-%2").arg(f.section, QString(f.key).replace(QLatin1Char('.'), QLatin1Char('-')));
        const QString tooLong = f.label + QStringLiteral(": enter at most %1 bytes; each letter other than A to Z"
                                                         " takes two to four bytes")
                                              .arg(row->width);
        for (const std::string &letter : paramtext::wideLetters()) {
            SCOPED_TRACE(std::to_string(letter.size()) + "-byte letters");
            // A name takes the letters as they are; a mail address puts them
            // after "m@", as a host name the address reaches.
            const auto value = [&](std::size_t bytes, bool mail) {
                return QString::fromStdString(mail ? "m@" + paramtext::lettersOf(bytes - 2, letter)
                                                   : paramtext::lettersOf(bytes, letter));
            };
            ASSERT_TRUE(open(f.section, id));
            bool mail = false;
            if (!type(id, value(row->width - 1, false)).isEmpty()) {
                mail = true;
                if (!type(id, value(row->width - 1, true)).isEmpty()) {
                    // A host or a mail address holds no emoji: only the
                    // three-byte letters must pass.
                    EXPECT_EQ(letter.size(), 4u) << "the field refuses a text of letters that fits its record";
                    continue;
                }
            }
            for (const std::size_t bytes : {std::size_t(row->width) - 1, std::size_t(row->width)}) {
                const QString v = value(bytes, mail);
                ASSERT_TRUE(open(f.section, id));
                EXPECT_EQ(type(id, v), QString()) << bytes << " bytes";
                const int before = bridge->sets;
                shown("document.getElementById('save').click(); ''");
                ASSERT_TRUE(kvtest::waitUntil([&] { return bridge->sets == before + 1; }, kWaitMs)) << bytes;
                ASSERT_TRUE(kvtest::waitUntil(
                    [&] { return shown("document.getElementById('state').textContent") == QStringLiteral("Saved"); },
                    kWaitMs))
                    << bytes << ": " << shown("document.getElementById('state').textContent").toStdString()
                    << ", the set answered " << bridge->lastSet;
                // Read again from the device, whole.
                ASSERT_TRUE(open(f.section, id));
                ASSERT_TRUE(kvtest::waitUntil(
                    [&] { return shown(QStringLiteral("document.getElementById('%1').value").arg(id)) == v; }, kWaitMs))
                    << bytes << " bytes came back as "
                    << shown(QStringLiteral("document.getElementById('%1').value").arg(id)).toStdString();
                ++saved;
            }
            const QString over = value(std::size_t(row->width) + 1, mail);
            ASSERT_TRUE(open(f.section, id));
            const QString kept = shown(QStringLiteral("document.getElementById('%1').value").arg(id));
            EXPECT_EQ(type(id, over), tooLong);
            const int before = bridge->sets;
            shown("document.getElementById('save').click(); ''");
            EXPECT_TRUE(kvtest::waitUntil(
                [&] {
                    return shown("document.getElementById('problem').textContent") ==
                           QStringLiteral("Correct the marked values first: ") + tooLong;
                },
                kWaitMs));
            EXPECT_EQ(bridge->sets, before) << "one byte over is sent";
            if (!pictured) {
                pictured = true;
                QCoreApplication::processEvents();
                kvtest::savePicture(view.grab().toImage(), QStringLiteral("device_pages_text_too_long.png"));
            }
            // The device keeps the text it had.
            ASSERT_TRUE(open(f.section, id));
            ASSERT_TRUE(kvtest::waitUntil(
                [&] { return shown(QStringLiteral("document.getElementById('%1').value").arg(id)) == kept; }, kWaitMs));
        }
    }
    EXPECT_GT(saved, 0);
}

// The recorder's Network page against the simulated recorder: a fixed
// address, mask and gateway of the table every page that sends them is
// tested with goes to the recorder only where the client's rules keep it,
// and is read back from it; a refused one is said with the client's text and
// never reaches the recorder. Its time server takes no address a server
// cannot have. Before, the page sent 127.0.0.10 or 224.0.1.10 as the
// recorder's address, and 0.0.0.0 as its time server.
TEST_F(DevicePageTexts, the_network_page_and_the_time_server_reach_the_recorder_only_as_the_client_s_rules_keep_them)
{
    const auto typeAddress = [&](const char *key, const char *text) {
        shown(QStringLiteral("var e = document.getElementById('field-network-%1'); e.value = '%2';"
                             " e.dispatchEvent(new Event('change')); ''")
                  .arg(QLatin1String(key), QLatin1String(text)));
    };
    const auto value = [&](const char *key) {
        return shown(QStringLiteral("document.getElementById('field-network-%1').value").arg(QLatin1String(key)));
    };
    const auto said = [&] { return shown("document.getElementById('problem').textContent"); };
    ASSERT_TRUE(open(QStringLiteral("network"), QStringLiteral("field-network-IPAddr")));
    ASSERT_EQ(shown("String(document.getElementById('field-network-EnableDHCP').checked)"), "false")
        << "the recorder has a fixed address";
    int sent = 0;
    for (const kvtest::NetworkRuleCase &c : kvtest::networkRuleCases()) {
        // Text that is no four numbers is the page's own to refuse (tested with the page alone).
        if (c.notFourNumbers)
            continue;
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(open(QStringLiteral("network"), QStringLiteral("field-network-IPAddr")));
        typeAddress("IPAddr", c.address);
        typeAddress("NetMask", c.mask);
        typeAddress("GateWay", c.gateway);
        const int before = bridge->sets;
        shown("document.getElementById('save').click(); ''");
        if (c.problem == kvaddress::NetworkProblem::None) {
            ASSERT_TRUE(kvtest::waitUntil([&] { return bridge->sets == before + 1; }, kWaitMs)) << said().toStdString();
            ASSERT_TRUE(kvtest::waitUntil(
                [&] { return shown("document.getElementById('state').textContent") == QStringLiteral("Saved"); }, kWaitMs))
                << "the set answered " << bridge->lastSet;
            ASSERT_TRUE(open(QStringLiteral("network"), QStringLiteral("field-network-IPAddr")));
            ASSERT_TRUE(kvtest::waitUntil([&] { return value("IPAddr") == QLatin1String(c.address); }, kWaitMs));
            EXPECT_EQ(value("NetMask"), QLatin1String(c.mask));
            EXPECT_EQ(value("GateWay"), QLatin1String(c.gateway));
            ++sent;
            continue;
        }
        const QString refusal = QStringLiteral("Correct the marked values first: %1")
                                    .arg(LoadStringFromID(c.text));
        EXPECT_TRUE(kvtest::waitUntil([&] { return said() == refusal; }, kWaitMs)) << said().toStdString();
        EXPECT_EQ(bridge->sets, before) << "sent to the recorder";
    }
    EXPECT_GT(sent, 0);

    const QString ntp = QStringLiteral("field-time-NtpServAddr");
    for (const char *server : {"0.0.0.0", "255.255.255.255", "224.0.1.1"}) {
        SCOPED_TRACE(server);
        ASSERT_TRUE(open(QStringLiteral("time"), ntp));
        EXPECT_EQ(type(ntp, QLatin1String(server)), LoadStringFromID(4434));
        const int before = bridge->sets;
        shown("document.getElementById('save').click(); ''");
        EXPECT_TRUE(kvtest::waitUntil(
            [&] { return said() == QStringLiteral("Correct the marked values first: %1").arg(LoadStringFromID(4434)); },
            kWaitMs))
            << said().toStdString();
        EXPECT_EQ(bridge->sets, before) << "sent to the recorder";
    }
    ASSERT_TRUE(open(QStringLiteral("time"), ntp));
    EXPECT_EQ(type(ntp, QStringLiteral("192.0.2.123")), QString());
    const int before = bridge->sets;
    shown("document.getElementById('save').click(); ''");
    ASSERT_TRUE(kvtest::waitUntil([&] { return bridge->sets == before + 1; }, kWaitMs));
    ASSERT_TRUE(open(QStringLiteral("time"), ntp));
    EXPECT_TRUE(kvtest::waitUntil(
        [&] { return shown(QStringLiteral("document.getElementById('%1').value").arg(ntp)) == "192.0.2.123"; }, kWaitMs));
}

} // namespace

#include "device_page_texts_test.moc"

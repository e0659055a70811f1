// Rules of the device web page window that need no browser: the status
// reports as the pages read them, the client-type table, mail test accounts,
// upgrade orders, the cloud record, names of files and links, workbooks.
#include "KvAppSettingItem.h"
#include "GlobalArg.h"
#include "KvCommaLocale.h"
#include "KvTestSupport.h"
#include "KvWebClientDef.h"
#include "KvWebReports.h"
#include "KvWebRules.h"
#include "KvWideLetters.h"
#include "WebTestSettings.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

using namespace kvweb;

namespace {

// Stores v low byte first, whatever the byte order of the machine running the test: 1000 (0x3e8)
// becomes e8 03 00 00. The caller sizes the array beforehand, and at + 3 must lie inside it.
void putU32(QByteArray &b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xff);
}

// ---- reports ----------------------------------------------------------------------------------

TEST(WebReports, remote_channel_entries_of_228_bytes_are_read_at_8_236_464_692)
{
    constexpr int kEntry = 228;
    constexpr int kChannels = 4;
    QByteArray report(kEntry * kChannels, '\0');
    // Only the first entry gets its length written; the same four bytes of entries 1 to 3 stay
    // zero. The reader therefore has to take the stride for the whole list from the start of the
    // payload.
    putU32(report, 0, kEntry);
    for (int i = 0; i < kChannels; ++i) {
        const int info = i * kEntry + kChannelInfoOffset;
        putU32(report, info + 0, 1000 + i);                       // DevTypeL
        // Three letters go in without a terminator and the digit follows at info offset 11. The
        // zero fill of the report ends the name, so channel 2 reads as "cam2".
        std::memcpy(report.data() + info + 8, "cam", 3);           // CurChnName
        report[info + 8 + 3] = char('0' + i);
        report[info + 37] = char(i + 1);                           // ChannelNum
        // The eighth ability lies at info offset 188 + 28 = 216, that is bytes 224 to 227 of the
        // entry. For channel 3 these are bytes 908 to 911, the last of the 912-byte payload, so a
        // bounds check that is too strict by one would show here.
        putU32(report, info + 188 + 4 * 7, 70 + i);               // last of AbilitiesArr
    }
    const Json::Value list = remoteChannelReport(report, kChannels);
    ASSERT_EQ(list.size(), 4u);
    for (int i = 0; i < kChannels; ++i) {
        EXPECT_EQ(list[i]["DevTypeL"].asUInt(), 1000u + i) << i;
        EXPECT_EQ(list[i]["CurChnName"].asString(), "cam" + std::to_string(i)) << i;
        EXPECT_EQ(list[i]["ChannelNum"].asUInt(), unsigned(i + 1)) << i;
        EXPECT_EQ(list[i]["AbilitiesArr"][7].asUInt(), 70u + i) << i;
    }
}

TEST(WebReports, remote_channel_entries_past_the_payload_or_with_a_bad_length_read_zero)
{
    struct Case {
        qint32 entryBytes;
        int payloadBytes;
        int channels;
        const char *why;
    };
    const Case cases[] = {
        {228, 228, 3, "two entries missing from the payload"},
        {400, 400 * 2, 2, "entries longer than 312 bytes use only their first 312"},
        {0x7fffffff, 64, 8, "a huge length reaches no byte outside the payload"},
        {-228, 228 * 4, 4, "a negative length reads nothing"},
        {0, 64, 2, "a zero length reads nothing"},
    };
    for (const Case &c : cases) {
        // The 0x11 fill makes a field that was really read come out as 0x11111111, while a skipped
        // one comes out as 0. With a zero fill the two could not be told apart.
        QByteArray report(c.payloadBytes, '\x11');
        putU32(report, 0, quint32(c.entryBytes));
        const Json::Value list = remoteChannelReport(report, c.channels);
        ASSERT_EQ(list.size(), unsigned(c.channels)) << c.why;
        for (int i = 0; i < c.channels; ++i) {
            // The product needs 64 bits: with a length of 0x7fffffff, entry 2 would already start
            // at 4294967294, beyond a 32-bit int. Entry 0 of that case starts its info at 8 and is
            // still read from the 64 bytes.
            const qint64 begin = qint64(i) * c.entryBytes + kChannelInfoOffset;
            // The sign test is needed besides the range test. With a length of 0 every entry would
            // begin at byte 8, well inside the payload, and with -228 entry 0 would as well, yet
            // these entries must read zero.
            const bool inside = c.entryBytes > 0 && begin + 4 <= c.payloadBytes;
            EXPECT_EQ(list[i]["DevTypeH"].asUInt(), inside ? 0x11111111u : 0u) << c.why << " entry " << i;
        }
    }
    // 400-byte entries: byte 320 of the entry (info offset 312) is past the
    // 312 used bytes, so the fields read there are zero.
    QByteArray wide(800, '\0');
    putU32(wide, 0, 400);
    // Byte 596 is byte 196 of entry 1, below the 312 used ones. A reader that stepped by 228
    // instead of the given 400 would look at byte 424 and find 0.
    putU32(wide, 400 + 8 + 188, 5);        // AbilitiesArr[0] of entry 1, inside
    const Json::Value list = remoteChannelReport(wide, 2);
    EXPECT_EQ(list[1]["AbilitiesArr"][0].asUInt(), 5u);
}

// Feeds one 36-byte buffer through the short and the long reading, so the differences come from
// the flag and the device type alone. The short form puts its fields under "Data"; the long form
// has them at the top level.
TEST(WebReports, channel_alarm_time_and_forms)
{
    QByteArray shortForm(kChannelAlarmShortBytes, '\0');
    putU32(shortForm, 0, 3);
    // The year takes two bytes, low one first: 2024 is 0x07e8, so e8 and then 07. Month, day,
    // hour, minute and second follow as single bytes, and the expected text pads them to two
    // digits.
    shortForm[8] = char(2024 & 0xff);
    shortForm[9] = char(2024 >> 8);
    const char time[] = {3, 5, 7, 8, 9};
    std::memcpy(shortForm.data() + 10, time, sizeof time);
    // Stored low byte first, the 9 fills byte 16 and leaves 17 to 19 zero. That is why the same
    // four bytes can be expected as ProtocolType 9 in one form and as RecState 9 in the other.
    putU32(shortForm, 16, 9); // short form: ProtocolType; long form: RecState..RecEnable
    bool send = false;
    Json::Value v = reportForPage(kReportChannelAlarm, shortForm, false, kDevTypeNvr, 4, send);
    EXPECT_TRUE(send);
    EXPECT_EQ(v["Data"]["AlarmTime"].asString(), "2024-03-05-07-08-09");
    EXPECT_EQ(v["Data"]["ProtocolType"].asUInt(), 9u);
    // The reply is null but send stays true: for this device the page still gets an answer, only
    // one without content. A caller must look at send, not at the value, to decide whether to pass
    // it on.
    v = reportForPage(kReportChannelAlarm, shortForm, false, kDevTypeHybrid, 4, send);
    EXPECT_TRUE(send);
    EXPECT_TRUE(v.isNull()); // short form for a device that is not an NVR
    // "GetAlarmChns": the 36 bytes read as the long form, zeros from 36 on.
    v = reportForPage(kReportChannelAlarm, shortForm, true, kDevTypeNvr, 4, send);
    EXPECT_EQ(v["Channel"].asUInt(), 3u);
    EXPECT_EQ(v["RecState"].asInt(), 9);
    EXPECT_EQ(v["AbilitiesEx"].asUInt(), 0u);
    EXPECT_EQ(v["AbilitiesArr"].size(), 8u);
    // Just the flag counts here, so the returned value is dropped. The same variable was true
    // after the second call above; the function has to write false itself and not merely leave
    // send alone.
    reportForPage(213, shortForm, true, kDevTypeNvr, 4, send);
    EXPECT_FALSE(send);
}

TEST(WebReports, all_status_report_for_a_hybrid_recorder_carries_the_version_marks)
{
    QByteArray report(kAllStatusBytes, '\0');
    report[332] = 7;
    report[768] = 1;
    // Marks the last of the 128 extension bytes read from offset 1993, which is byte 2120. An
    // offset wrong by one would move the 2 away from index 127.
    report[1993 + 127] = 2;
    bool send = false;
    const Json::Value hybrid = reportForPage(kReportAllStatus, report, false, kDevTypeHybrid, 0, send);
    EXPECT_TRUE(hybrid["OldVer"].asBool());
    EXPECT_EQ(hybrid["VersFlag"].asUInt(), 7u);
    EXPECT_EQ(hybrid["PageIntelligentChn"].size(), 256u);
    EXPECT_EQ(hybrid["PageIntelligentChn"][0].asUInt(), 1u);
    EXPECT_EQ(hybrid["PageIntelligentChnExt"][127].asUInt(), 2u);
    // Holds whether element 128 is a stored zero or absent: jsoncpp gives null for a missing index
    // of a const value, and null converts to 0.
    EXPECT_EQ(hybrid["PageIntelligentChnExt"][128].asUInt(), 0u);
    EXPECT_EQ(hybrid["RecordAllStatusExt"].size(), 8u);
    // Ten bytes end long before the version fields. The report is still answered, with zeros for
    // what was cut off, and the OldVer mark stays out because the device is an NVR.
    const Json::Value nvr = reportForPage(kReportAllStatus, report.left(10), false, kDevTypeNvr, 0, send);
    EXPECT_FALSE(nvr.isMember("OldVer"));
    EXPECT_EQ(nvr["FtpNewVersFlag"].asUInt(), 0u); // cut report: zeros
}

// ---- client types ----------------------------------------------------------------------------------

TEST(WebClientTypes, lookups)
{
    const KvWebClientDef *t = KvWebClientDef::instance();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t, KvWebClientDef::instance());
    EXPECT_EQ(t->clients().size(), 319);
    EXPECT_EQ(t->languages().size(), 33);
    EXPECT_EQ(t->languages().at(23), QStringLiteral("VIE"));
    // The lookup ignores case, and an empty or unknown name falls back to position 23 instead of
    // failing. The positions are the client types themselves, so a name inserted in the middle of
    // the table would shift those after it and break these pairs.
    const std::pair<QString, int> cases[] = {{QStringLiteral("NORMAL"), 23},     {QStringLiteral("normal"), 23},
                                             {QString(), 23},                    {QStringLiteral("unknown"), 23},
                                             {QStringLiteral("MAX_CUSTOM"), 318}, {t->clients().at(5), 5},
                                             // Names that occur twice give their lower position.
                                             {t->clients().at(134), 99},           {t->clients().at(315), 208}};
    for (const auto &c : cases)
        EXPECT_EQ(t->getClientType(c.first), c.second) << c.first.toStdString();
    // Proves that positions 134 and 99 really hold the same text, so the 99 expected above comes
    // from taking the first match. The next check makes sure that 99 is not just part of a run of
    // equal names.
    EXPECT_EQ(t->clients().at(134), t->clients().at(99));
    EXPECT_NE(t->clients().at(100), t->clients().at(99));
}

// The edition that the pages know by a fixed key: the key the client passes
// is in the table, once, at the edition's own position (not the neutral one).
TEST(WebClientTypes, the_fixed_edition_key_is_the_pages_name_of_its_edition)
{
    const KvWebClientDef *t = KvWebClientDef::instance();
    ASSERT_NE(t, nullptr);
    const QString key = KvWebClientDef::fixedEditionKey();
    ASSERT_FALSE(key.isEmpty());
    // A second copy at a lower position would win the lookup, so the key has to occur once for the
    // next check to mean its own place.
    EXPECT_EQ(t->clients().count(key), 1);
    EXPECT_EQ(t->getClientType(key), KvWebClientDef::kFixedKeyType);
    // A lookup that misses still returns a position. If the edition's type were the neutral one, a
    // key that is not found could look like a hit.
    EXPECT_NE(KvWebClientDef::kFixedKeyType, KvWebClientDef::kNeutralType);
    EXPECT_EQ(t->clients().size(), 319);
    EXPECT_EQ(t->clients().last(), QStringLiteral("MAX_CUSTOM"));
}

// ---- mail tests --------------------------------------------------------------------------------------

QJsonObject mailTest(const QString &smtp, const QString &user, const QString &pw, const QString &sender)
{
    return QJsonObject{{QStringLiteral("SMTP"), smtp},
                       {QStringLiteral("username"), user},
                       {QStringLiteral("SendEmailPW"), pw},
                       {QStringLiteral("SendEmail"), sender}};
}

// Edition and cloud have no server, user or password in common, so one field of the result is
// enough to tell which account was put in. The braces fill server, user and password in that
// order.
AlertAccounts accounts()
{
    AlertAccounts a;
    a.edition = {QStringLiteral("mail.edition.test"), QStringLiteral("alert@edition.test"), QStringLiteral("e-pw")};
    a.cloud = {QStringLiteral("relay.cloud.test"), QStringLiteral("KEYID"), QStringLiteral("SECRET")};
    a.editionSender = QStringLiteral("alert@edition.test");
    return a;
}

TEST(WebMailTest, auto_takes_the_configured_account_of_the_edition)
{
    // Server, user and password must each be "Auto" for the substitution; the sender is free text.
    // Here it is a plain name, which is kept as the display name in front of the edition's
    // address.
    QJsonObject t = mailTest("Auto", "Auto", "Auto", "Front desk");
    EXPECT_EQ(substituteAlertAccount(t, kMailTestNew, true, accounts()), MailSubstitution::Substituted);
    EXPECT_EQ(t.value("SMTP").toString(), "mail.edition.test");
    EXPECT_EQ(t.value("SendEmail").toString(), "Front desk<alert@edition.test>");
    // A long name is completed whole: never cut inside a letter nor before
    // its closing '>' (whether it fits the test is the test record's check).
    const QString wide = QStringLiteral("\u540d").repeated(90); // 270 bytes
    // The request is built anew because the call replaces the values in place: a second run on the
    // same object would find no "Auto" left and return Unchanged.
    t = mailTest("Auto", "Auto", "Auto", wide);
    EXPECT_EQ(substituteAlertAccount(t, kMailTestNew, true, accounts()), MailSubstitution::Substituted);
    EXPECT_EQ(t.value("SendEmail").toString(), wide + QStringLiteral("<alert@edition.test>"));
    // With these arguments the cloud account is used. The sender is already a full address and
    // goes through as typed, without an added "<...>".
    t = mailTest("Auto", "Auto", "Auto", "me@site.test");
    EXPECT_EQ(substituteAlertAccount(t, kMailTestNewer, false, accounts()), MailSubstitution::Substituted);
    EXPECT_EQ(t.value("username").toString(), "KEYID");
    EXPECT_EQ(t.value("SendEmailPW").toString(), "SECRET");
    EXPECT_EQ(t.value("SendEmail").toString(), "me@site.test");
}

TEST(WebMailTest, other_tests_and_partial_auto_pass_unchanged_and_no_account_is_reported)
{
    struct Case {
        QJsonObject data;
        int kind;
        MailSubstitution expected;
    };
    // The three rows each miss one condition: "auto" in lower case is not the keyword, a typed
    // password makes the request partial, and kind 301 is not a test that takes a substitute
    // account.
    const Case cases[] = {
        {mailTest("auto", "Auto", "Auto", ""), kMailTestNew, MailSubstitution::Unchanged},
        {mailTest("Auto", "Auto", "pw", ""), kMailTestNew, MailSubstitution::Unchanged},
        {mailTest("Auto", "Auto", "Auto", ""), 301, MailSubstitution::Unchanged},
    };
    for (const Case &c : cases) {
        // The call edits its argument, so it gets a copy and the original stays available for the
        // comparison that shows nothing was changed.
        QJsonObject t = c.data;
        EXPECT_EQ(substituteAlertAccount(t, c.kind, false, accounts()), c.expected);
        EXPECT_EQ(t, c.data);
    }
    // Nothing configured (the default): no built-in secret is ever sent.
    QJsonObject t = mailTest("Auto", "Auto", "Auto", "x");
    // Without accounts the result is NoAccount, distinct from Unchanged, so the caller can tell a
    // missing configuration from a request that needs no help. The placeholder texts stay in the
    // object.
    EXPECT_EQ(substituteAlertAccount(t, kMailTestStop, false, AlertAccounts()), MailSubstitution::NoAccount);
    EXPECT_EQ(t.value("SendEmailPW").toString(), "Auto");
}

TEST(WebMailTest, accounts_are_empty_until_the_settings_give_them)
{
    QTemporaryDir dir;
    // Declared after the directory, so it is destroyed first and lets go of the file before the
    // directory is removed. The test then starts from settings without an entry.
    ScopedSettingsFile settings(dir.filePath(QStringLiteral("client.ini")));
    // No key, password or user is built into the client: a secret shipped
    // with every copy is no secret, and would be sent to any server set.
    const AlertAccounts none = AlertAccounts::fromSettings();
    for (const QString &v : {none.edition.server, none.edition.user, none.edition.password, none.editionSender,
                             none.cloud.server, none.cloud.user, none.cloud.password})
        EXPECT_TRUE(v.isEmpty()) << v.toStdString();
    EXPECT_FALSE(none.cloud.complete());
    EXPECT_FALSE(none.edition.complete());
    QSettings *s = KvAppSettingItemBase::settings();
    ASSERT_NE(s, nullptr);
    s->setValue(QStringLiteral("alertmail/cloud_server"), QStringLiteral("relay"));
    s->setValue(QStringLiteral("alertmail/cloud_user"), QStringLiteral("u"));
    s->setValue(QStringLiteral("alertmail/cloud_password"), QStringLiteral("p"));
    // The settings are read again on this call; the object fetched earlier does not change with
    // them. Server, user and password together make an account complete.
    EXPECT_TRUE(AlertAccounts::fromSettings().cloud.complete());
}

// ---- upgrade ------------------------------------------------------------------------------------------

TEST(WebUpgrade, channel_lists_file_types_sleep_and_filters)
{
    // A lambda that returns a value cannot use ASSERT_TRUE, which returns nothing on failure, so a
    // parse error is recorded with EXPECT_TRUE and the list is still built.
    auto channels = [](const char *json) {
        Json::Value v;
        EXPECT_TRUE(parseJson(json, v));
        return upgradeChannelList(v).toStdString();
    };
    // Each set bit is a channel counted from 0, so 5 (binary 101) gives "0 2". In the extended
    // array the element index counts blocks of 32: bit 0 of element 1 is channel 32.
    EXPECT_EQ(channels(R"({"Channelmask":5})"), "0 2");
    EXPECT_EQ(channels(R"({"Channelmask":0,"Channelmask_EX":[0,1,0,0,0,0,0,0]})"), "32");
    EXPECT_EQ(channels(R"({"Channelmask":0,"Channelmask_EX":[255]})"), "0");
    // -2147483648 has only the top bit set, so a signed mask must still give channel 31. In
    // element 7 the same bit is 7 * 32 + 31 = 255, the highest number eight masks can hold.
    EXPECT_EQ(channels(R"({"Channelmask":-2147483648,"Channelmask_EX":[0,0,0,0,0,0,0,-2147483648]})"), "31 255");
    EXPECT_EQ(upgradeFileType(5), QStringLiteral("lumivest ipc"));
    EXPECT_EQ(upgradeFileType(3), QStringLiteral("normal"));
    EXPECT_EQ(upgradeFileType(8), QStringLiteral("normal"));
    EXPECT_EQ(upgradeSleepTime(0, 18), 0);
    EXPECT_EQ(upgradeSleepTime(3, 18), 10);
    EXPECT_EQ(upgradeSleepTime(3, 14), 20);
    EXPECT_EQ(upgradeFileFilter(QString(), 0), QStringLiteral("*.sw *.bin"));
    EXPECT_EQ(upgradeFileFilter(QString(), 23), QStringLiteral("*.sw"));
    // An extension asked for by the page takes precedence over the filter chosen by client type:
    // 23 alone gives "*.sw", but with "csv" it gives "*.csv".
    EXPECT_EQ(upgradeFileFilter(QStringLiteral("csv"), 23), QStringLiteral("*.csv"));
}

TEST(WebUpgrade, page_numbers_of_any_kind_never_throw)
{
    // jsoncpp's own asInt throws on text, arrays and numbers out of range; toInt gives 0 or the
    // nearest limit instead. 4294967297 is 2^32 + 1, which a plain cast would wrap to 1, and 2.9
    // loses its fraction.
    const std::pair<const char *, int> numbers[] = {{"7", 7},       {"-7", -7},          {"\"7\"", 0},
                                                    {"1e20", INT_MAX}, {"-1e20", INT_MIN}, {"18446744073709551615", INT_MAX},
                                                    {"4294967297", INT_MAX}, {"2.9", 2}, {"null", 0}, {"[1]", 0}};
    for (const auto &n : numbers) {
        Json::Value v;
        ASSERT_TRUE(parseJson(n.first, v)) << n.first;
        EXPECT_EQ(toInt(v), n.second) << n.first;
    }
    Json::Value odd;
    ASSERT_TRUE(parseJson(R"({"Channelmask":"5","Channelmask_EX":"x"})", odd));
    EXPECT_EQ(upgradeChannelList(odd), QStringLiteral("0"));
    EXPECT_EQ(upgradeChannelList(Json::Value("text")), QStringLiteral("0"));
    EXPECT_EQ(cloudCertificateRecord(Json::Value(3)).size(), kCloudRecordBytes);
}

// Each text of the cloud certificate record, of 名 and 😀, of one byte less
// than its field and of the whole field, is kept whole without terminator;
// one byte more gives no record at all and names the field: a certificate
// or key cut is no certificate, a thing name cut names another thing.
TEST(WebUpgrade, cloud_record_fields_keep_what_fits_and_a_longer_text_gives_no_record)
{
    // The fields lie back to back: 16 + 64 = 80, 80 + 4096 = 4176, 4176 + 4096 = 8272, and 8272 +
    // 32 = 8304, the length expected at the start of the record. Widening one field moves those
    // behind it and the total.
    const struct {
        const char *key;
        int offset;
        int width;
    } fields[] = {{"EndPoint", 16, 64}, {"CertPem", 80, 4096}, {"PrivateKey", 4176, 4096}, {"ThingName", 8272, 32}};
    for (const auto &f : fields) {
        for (const std::string &letter : kvtest::wideLetters()) {
            for (const std::size_t bytes : {std::size_t(f.width) - 1, std::size_t(f.width), std::size_t(f.width) + 1}) {
                SCOPED_TRACE(std::string(f.key) + " " + std::to_string(bytes) + " bytes of " +
                             std::to_string(letter.size()) + "-byte letters");
                Json::Value data;
                data["EndPoint"] = "ep";
                // When the field under test is EndPoint, this overwrites the short "ep" set just
                // before; for the others "ep" stays beside the tested text.
                data[f.key] = kvtest::lettersOf(bytes, letter);
                QString misfit;
                const QByteArray r = cloudCertificateRecord(data, &misfit);
                if (bytes > std::size_t(f.width)) {
                    EXPECT_TRUE(r.isEmpty());
                    EXPECT_EQ(misfit, QLatin1String(f.key));
                    continue;
                }
                ASSERT_EQ(r.size(), kCloudRecordBytes);
                EXPECT_TRUE(misfit.isEmpty());
                // The record begins with its length, low byte first: 8304 is 0x2070, so 70 and
                // then 20. The casts keep a byte above 0x7f from being sign-extended into the sum.
                EXPECT_EQ(quint8(r[0]) | quint8(r[1]) << 8, 8304);
                QByteArray expected = QByteArray::fromStdString(kvtest::lettersOf(bytes, letter));
                // Adds the one zero of the shorter text and none when the field is full. Comparing
                // the full width also proves that a full field carries no terminator.
                expected.append(QByteArray(f.width - expected.size(), '\0'));
                EXPECT_EQ(r.mid(f.offset, f.width), expected);
            }
        }
    }
}

// The remote tests' records hold texts of fixed widths (the FTP login 36
// bytes, the long mail form 128): a text that does not fit is named with its
// bytes and the field's, so the page can say why the test did not start.
TEST(WebRemoteTest, a_text_longer_than_its_field_of_the_request_is_named)
{
    const QString name = QStringLiteral("\u540d");
    // The letter takes 3 bytes in UTF-8, so 12 of them fill the 36 bytes exactly and fit; an "a"
    // in front makes 37. For the mail form 42 letters are 126 bytes of 128, and 43 are 129.
    EXPECT_TRUE(remoteTestMisfit(323, QJsonObject{{"FtpLoginName", name.repeated(12)}}).isEmpty());
    EXPECT_EQ(remoteTestMisfit(323, QJsonObject{{"FtpLoginPwd", QStringLiteral("a") + name.repeated(12)}}),
              QStringLiteral("FtpLoginPwd holds 37 bytes of UTF-8; the device's test takes at most 36, so the test is not sent"));
    EXPECT_TRUE(remoteTestMisfit(427, QJsonObject{{"SendEmail", name.repeated(42)}}).isEmpty());
    EXPECT_TRUE(remoteTestMisfit(427, QJsonObject{{"SendEmail", name.repeated(43)}}).startsWith(QLatin1String("SendEmail holds 129")));
    // An empty answer means there is nothing to object to. For a request number without known
    // widths that is the answer at 600 letters too.
    EXPECT_TRUE(remoteTestMisfit(999, QJsonObject{{"anything", QString(600, QLatin1Char('x'))}}).isEmpty());
}

TEST(WebUpgrade, cloud_key_file_values)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keys.csv"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("AWSAccessKeyId=AKID\nAWSSecretKey=sec=ret\n");
    // QFile buffers what is written, so the file must be closed before it is read under its path.
    f.close();
    QString access;
    QString secret;
    ASSERT_TRUE(readCloudKeyFile(path, access, secret));
    EXPECT_EQ(access, QStringLiteral("AKID"));
    // The value ends at the next '=': of "sec=ret" only "sec" is kept.
    EXPECT_EQ(secret, QStringLiteral("sec"));
    EXPECT_FALSE(readCloudKeyFile(dir.filePath(QStringLiteral("none")), access, secret));
}

// ---- names and links -----------------------------------------------------------------------------------

TEST(WebFiles, page_names_become_base_names)
{
    // Both '/' and '\' separate folders here, on whatever system the client runs. What remains is
    // a bare name, or an empty text for "..", for a trailing slash and for empty input, so callers
    // must be ready for an empty name.
    const std::pair<const char *, const char *> names[] = {
        {"report.csv", "report.csv"}, {"../../.bashrc", ".bashrc"}, {"/etc/passwd", "passwd"},
        {"a\\..\\b.bin", "b.bin"},    {"..", ""},                   {"dir/", ""}, {"", ""}};
    for (const auto &n : names)
        EXPECT_EQ(baseFileName(QString::fromUtf8(n.first)), QString::fromUtf8(n.second)) << n.first;
    // The name is cut at its first dot, not its last, so "report.2024.log" loses ".2024" as well.
    EXPECT_EQ(workbookFileName(QStringLiteral("report.2024.log")), QStringLiteral("report.xlsx"));
    EXPECT_EQ(workbookFileName(QStringLiteral("../x/log")), QStringLiteral("log.xlsx"));
    EXPECT_EQ(downloadTarget(QStringLiteral("/a/b/"), QStringLiteral("/tmp/fw.bin")), QStringLiteral("/a/b/fw.bin"));
    EXPECT_EQ(downloadTarget(QStringLiteral("/a/b"), QStringLiteral("fw.bin")), QStringLiteral("/a/b/fw.bin"));
}

TEST(WebLinks, only_web_addresses_reach_the_desktop)
{
    QList<QUrl> opened;
    // The opener holds a reference to the local list and has to be taken out again before the test
    // ends. The checks in between are EXPECTs, which do not leave the function, so the reset is
    // reached even after a failure.
    setUrlOpener([&opened](const QUrl &u) {
        opened << u;
        return true;
    });
    const std::pair<const char *, bool> links[] = {{"http://192.0.2.1/help", true},
                                                   {"https://vendor.test/manual", true},
                                                   {"file:///etc/passwd", false},
                                                   {"smb://share/x", false},
                                                   {"javascript:alert(1)", false},
                                                   {"/usr/bin/xterm", false},
                                                   {"http://", false}};
    for (const auto &l : links)
        EXPECT_EQ(openExternalUrl(QUrl(QString::fromLatin1(l.first))), l.second) << l.first;
    EXPECT_EQ(opened.size(), 2);
    setUrlOpener(nullptr);
}

TEST(WebPageSettings, language_and_stream_requests)
{
    // Only the exact "VIE" is replaced by "ENU"; the lower-case form goes through as it came,
    // unlike client names, which ignore case.
    EXPECT_EQ(pageLanguage(QStringLiteral("VIE")), QStringLiteral("ENU"));
    EXPECT_EQ(pageLanguage(QStringLiteral("vie")), QStringLiteral("vie"));
    EXPECT_EQ(pageLanguage(QStringLiteral("DEU")), QStringLiteral("DEU"));
    const QJsonObject r = QJsonDocument::fromJson(streamRequest(3, 5).toUtf8()).object();
    EXPECT_EQ(r.value("stream type").toString(), QStringLiteral("sub stream"));
    EXPECT_EQ(r.value("channel").toInt(), 3);
    EXPECT_TRUE(r.value("auto connect").toBool());
    EXPECT_EQ(QJsonDocument::fromJson(streamRequest(0, 2).toUtf8()).object().value("stream type").toString(),
              QStringLiteral("mobile stream"));
}

// ---- workbooks (openpyxl reads them back) -----------------------------------------------------------------

QString readBack(const QString &path)
{
    QProcess p;
    p.start(kvtest::systemPython(),
            {QStringLiteral("-c"),
             QStringLiteral("import openpyxl,sys,json\n"
                            "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                            "print(json.dumps([[c.value for c in r] for r in ws.iter_rows()]))"),
             path});
    // waitForFinished comes first because an exit code means something only once the process has
    // ended. A failure is added by ADD_FAILURE, since ASSERT macros cannot be used in a function
    // that returns a string.
    if (!p.waitForFinished(kvtest::deadlineMs(60000)) || p.exitCode() != 0) {
        ADD_FAILURE() << p.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

TEST(WebWorkbook, layouts_as_openpyxl_reads_them)
{
    QTemporaryDir dir;
    struct Case {
        const char *request;
        const char *rows;
    };
    // Numbers and booleans are written as text ("12", "true") and a missing key leaves its cell
    // empty, which openpyxl reads as None and JSON prints as null. Type 3 puts the numbered
    // columns between the end time and the summary.
    const Case cases[] = {
        {R"({"ExcelType":1,"FileRow":3,"FileData":[{"time":"T","oper":"O","info":"I"},{"time":12,"oper":true},{"info":"x"}]})",
         R"([["T", "O", "I"], ["12", "true", null], [null, null, "x"]])"},
        {R"({"ExcelType":3,"FileRow":3,"FileCol":6,"FileData":[{"starttime":"s","endtime":"e","0":"a","1":"b","summary":"S"},{"starttime":"s2"}]})",
         R"([["s", "e", "a", "b", "S"], ["s2", null, null, null, null]])"},
        {R"({"ExcelType":5,"FileRow":1,"FileData":[{"time":"t","num":7}]})", R"([["t", "7"]])"},
        {R"({"ExcelType":1,"FileRow":0,"FileData":[]})", R"([])"},
    };
    int n = 0;
    for (const Case &c : cases) {
        Json::Value request;
        ASSERT_TRUE(parseJson(c.request, request));
        const QString path = dir.filePath(QStringLiteral("book%1.xlsx").arg(++n));
        ASSERT_TRUE(writeWorkbook(request, path)) << c.request;
        EXPECT_EQ(readBack(path), QString::fromUtf8(c.rows)) << c.request;
    }
    Json::Value request;
    ASSERT_TRUE(parseJson(R"({"FileRow":1,"FileData":[]})", request));
    // The folder is not created on the way: a path that cannot be written makes the function
    // return false, which the caller has to check.
    EXPECT_FALSE(writeWorkbook(request, dir.filePath(QStringLiteral("missing/folder/book.xlsx"))));
}

// A page's numbers with a fraction go into the workbook with their '.' when
// the client runs in a language with a decimal comma (the JSON reader and the
// cell text follow no locale), and the workbook is one a spreadsheet program
// opens: its own numbers (page margins) keep their '.' as well.
TEST(WebWorkbook, a_fraction_keeps_its_point_under_a_comma_locale)
{
    // The locale stays in force until the end of the test, so parsing, writing and the final check
    // all run under it. 2.5 and -0.125 are exact in binary, which allows comparing them without a
    // tolerance.
    kvtest::CommaDecimalLocale de;
    ASSERT_TRUE(de.active()) << kvtest::commaLocaleName() << " is not installed: run scripts/setup.sh";
    QTemporaryDir dir;
    Json::Value request;
    ASSERT_TRUE(parseJson(R"({"ExcelType":5,"FileRow":2,"FileData":[{"time":"t","num":2.5},{"time":"u","num":-0.125}]})",
                          request));
    EXPECT_EQ(request["FileData"][0]["num"].asDouble(), 2.5);
    // jsoncpp keeps the members of an object sorted by name, so "num" comes before "time" although
    // the page sent them the other way round.
    EXPECT_EQ(compactJson(request["FileData"][1]), "{\"num\":-0.125,\"time\":\"u\"}\n");
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    ASSERT_TRUE(writeWorkbook(request, path));
    EXPECT_EQ(readBack(path), QStringLiteral(R"([["t", "2.5"], ["u", "-0.125"]])"));
    // The C library's numbers are the process's again after the write.
    EXPECT_EQ(std::localeconv()->decimal_point[0], ',');
}

} // namespace

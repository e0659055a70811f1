// The face library rules without windows: request bodies, reply codes, the
// CSV face list in GB2312, picture names, batches, alarm bytes and the
// export names.
#include "FacesTestAids.h"
#include "KvTestSupport.h"
#include "Model_MsgHelper.h"

using namespace facestest;
namespace kf = kvfaces;

namespace {

class FaceRulesTest : public FacesTest {};

// Writes text in GB2312 through Python's codec (a referee we did not write).
bool writeGb2312(const QString &path, const QString &text)
{
    const QString utf8 = path + QStringLiteral(".utf8");
    if (!writeFile(utf8, text.toUtf8()))
        return false;
    QProcess p;
    p.start(kvtest::systemPython(),
            {QStringLiteral("-c"),
             QStringLiteral("import sys; open(sys.argv[2],'wb').write(open(sys.argv[1],encoding='utf-8').read()"
                            ".encode('gb2312'))"),
             utf8, path});
    return p.waitForFinished(kvtest::deadlineMs(20000)) && p.exitCode() == 0;
}

QString csvLine(const QString &name, const QString &sex, const QString &picture, const QString &remark = "r")
{
    return QStringList{name, sex, "31", picture, "CN", "Han", "Town", "110", "Clerk", "555", "a@b", "Home", remark}
        .join(',');
}

} // namespace

TEST_F(FaceRulesTest, requests_carry_their_members)
{
    EXPECT_EQ(kf::searchGroupRequest(7),
              (QJsonObject{{"data", QJsonObject{{"FaceInfo", QJsonArray{QJsonObject{{"GrpId", 7}}}}}}, {"version", "1.0"}}));
    struct Page {
        int page, total, start, count;
    };
    for (const Page &c : {Page{0, 28, 0, 28}, Page{1, 29, 28, 1}, Page{0, 29, 0, 28}, Page{357, 10000, 9996, 4}}) {
        const QJsonObject d = kf::pageIdsRequest(c.page, c.total).value("data").toObject();
        EXPECT_EQ(d.value("StartIndex").toInt(), c.start) << c.total;
        EXPECT_EQ(d.value("Count").toInt(), c.count) << c.total;
        EXPECT_EQ(d.value("SimpleInfo").toInt(), 1);
    }
    EXPECT_EQ(kf::facesByIdRequest({5, 9}).value("data").toObject().value("FacesId").toArray(), (QJsonArray{5, 9}));
    const QJsonObject del = kf::deleteOnDevicesRequest({});
    EXPECT_EQ(del.value("msgType").toString(), QStringLiteral("AI_deleteFaces"));
    EXPECT_EQ(del.value("data").toObject().value("Count").toInt(), 0);
    EXPECT_EQ(del.value("data").toObject().value("MsgId").toString(), QStringLiteral("FaceConfigDeviceDialog_Config_VMS"));
    const QJsonObject group = kf::addGroupRequest("VIP", false).value("data").toObject();
    EXPECT_EQ(group.value("MsgId").toString(), QStringLiteral("FaceConfigAddFaceDialog_addGroup_VMS"));
    EXPECT_EQ(group.value("Group").toArray().first().toObject().value("Id").toInt(), -1);
    const QJsonObject modify = kf::faceRequest({{"Id", 3}}, true, true);
    EXPECT_EQ(modify.value("msgType").toString(), QStringLiteral("AI_modifyFaces"));
    EXPECT_EQ(modify.value("data").toObject().value("MsgId").toString(), QStringLiteral("FaceConfigImage_modifyFaces_VMS"));
    EXPECT_FALSE(modify.contains("version"));
    EXPECT_EQ(kf::moveFaceRequest({{"Id", 3}}, 9).value("data").toObject().value("Group").toInt(), 9);
    const QJsonObject defaults = kf::bulkAddInit();
    EXPECT_EQ(defaults.value("VoicePromptsTm").toArray().size(), 12);
    EXPECT_EQ(defaults.value("VoicePromptsChn").toArray().at(11).toInt(), 255);
    EXPECT_EQ(defaults.value("VoicePromptsSel").toArray(), (QJsonArray{1, 0, 0, 0}));
}

TEST_F(FaceRulesTest, replies_succeed_only_with_a_zero_result)
{
    struct Case {
        QJsonObject data;
        int first;
        bool allZero;
    };
    const Case cases[] = {
        {{}, -1, false},                                 // no "Result": no success
        {{{"Result", QJsonArray()}}, -1, false},         // empty: no success
        {{{"Result", QJsonArray{0}}}, 0, true},
        {{{"Result", QJsonArray{0, 3}}}, 0, false},
        {{{"Result", QJsonArray{-12}}}, -12, false},
        {{{"Result", QJsonArray{"0"}}}, -1, false},      // a text is not a code
        {{{"Result", 0}}, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QJsonDocument(c.data).toJson(QJsonDocument::Compact).toStdString());
        EXPECT_EQ(kf::firstResult(c.data, -1), c.first);
        EXPECT_EQ(kf::allResultsZero(c.data), c.allZero);
    }
    struct Notice {
        int code, text;
        bool success;
    };
    for (const Notice &n : {Notice{0, 222, true}, Notice{-3, 2290, false}, Notice{-14, 2290, false},
                            Notice{-12, 1420, false}, Notice{-26, 3096, false}, Notice{5, 226, false},
                            Notice{-1, 226, false}}) {
        EXPECT_EQ(kf::addResultNotice(n.code).textId, n.text) << n.code;
        EXPECT_EQ(kf::addResultNotice(n.code).success, n.success) << n.code;
    }
    EXPECT_FALSE(kf::groupCreated({}));
    EXPECT_TRUE(kf::groupCreated({{"Result", QJsonArray{0}}}));
}

TEST_F(FaceRulesTest, groups_are_matched_by_their_exact_name)
{
    const QMap<qint64, QJsonObject> groups{{2, group(2, "Staff")}, {3, group(3, "Staff B")}, {4, group(4, "Four")},
                                           {5, group(5, "Stranger")}, {6, group(6, "stranger")}, {7, group(7, "Staff")}};
    EXPECT_EQ(kf::groupIdByName(groups, "Staff"), 2);   // the lower of two ids
    EXPECT_EQ(kf::groupIdByName(groups, "Staff B"), 3); // not the group whose name contains it
    EXPECT_EQ(kf::groupIdByName(groups, "Sta"), -1);
    EXPECT_EQ(kf::groupIdByName(groups, "Four"), -1);
    EXPECT_EQ(kf::groupIdByName(groups, "Stranger"), -1);
    EXPECT_EQ(kf::listedGroupNames(groups), (QStringList{"Staff", "Staff B", "stranger", "Staff"}));
}

TEST_F(FaceRulesTest, picture_names_give_name_age_and_sex)
{
    struct Case {
        const char *path;
        bool set;
        const char *name;
        int age, sex;
    };
    const Case cases[] = {
        {"/p/Tom!@30!@1.jpg", true, "Tom", 30, 1},  {"/p/Tom.jpg", true, "Tom", 0, 0},
        {"/p/Tom.jpeg", true, "Tom.", 0, 0},        {"/p/Tom!@30.jpg", false, "", 0, 0},
        {"/p/Tom!@30!@1!@.png", true, "Tom", 30, 1}, {"Tom!@30!@1.jpg", false, "", 0, 0},
    };
    for (const Case &c : cases) {
        QJsonObject f;
        EXPECT_EQ(kf::applyFileNameRule(QLatin1String(c.path), f), c.set) << c.path;
        if (!c.set) {
            EXPECT_FALSE(f.contains("Name")) << c.path;
            continue;
        }
        EXPECT_EQ(f.value("Name").toString(), QLatin1String(c.name)) << c.path;
        EXPECT_EQ(f.value("Age").toInt(), c.age) << c.path;
        EXPECT_EQ(f.value("Sex").toInt(), c.sex) << c.path;
    }
    // The suffix decides, not letters anywhere in the path.
    EXPECT_FALSE(kf::isPicturePath("/home/png/faces.csv"));
    EXPECT_FALSE(kf::isPicturePath("/home/x/jpgnotes"));
    EXPECT_TRUE(kf::isPicturePath("/home/x/TOM.JPG"));
    EXPECT_TRUE(kf::isPicturePath("/home/x/a.bmp"));
}

TEST_F(FaceRulesTest, csv_rows_become_faces_with_pictures_beside_the_list)
{
    const QString folder = dir.filePath("png-list");
    ASSERT_TRUE(QDir().mkpath(folder + "/pics"));
    ASSERT_TRUE(writeFile(folder + "/pics/zhang.jpg", jpeg(1)));
    ASSERT_TRUE(writeFile(dir.filePath("abs.jpg"), jpeg(2)));
    ASSERT_TRUE(writeFile(folder + "/secret.key", "-----BEGIN PRIVATE KEY-----"));
    ASSERT_TRUE(writeFile(folder + "/fake.jpg", "not a picture at all"));
    const QString csv = folder + "/faces.csv";
    const QStringList lines{
        "Name,Sex,Age,Picture,Country,Nation,Native,IdCode,Job,Phone,Email,Domicile,Remark",
        csvLine(QStringLiteral("张三"), "male", "pics/zhang.jpg"),
        csvLine("Abs", "Male", dir.filePath("abs.jpg")),
        csvLine("Quoted", "female", "pics/zhang.jpg", "") + "\"left, right\"",
        csvLine("Key", "male", "secret.key"),
        csvLine("Fake", "male", "fake.jpg"),
        csvLine("Gone", "male", "missing.jpg"),
        "Short,male,30,pics/zhang.jpg",
        csvLine("Long", "male", "pics/zhang.jpg") + ",extra",
        "",
    };
    ASSERT_TRUE(writeGb2312(csv, lines.join('\n') + '\n'));
    const QList<QStringList> rows = kf::readCsvRows(csv);
    ASSERT_EQ(rows.size(), lines.size()); // the empty line is an empty row
    EXPECT_EQ(rows.at(3).size(), 13);
    EXPECT_EQ(rows.at(3).last(), QStringLiteral("left, right"));
    const QJsonArray faces = kf::csvFaces(rows, csv, 6);
    ASSERT_EQ(faces.size(), 3);
    const QJsonObject zhang = faces.at(0).toObject();
    EXPECT_EQ(zhang.value("Name").toString(), QStringLiteral("张三"));
    EXPECT_EQ(zhang.value("Sex").toInt(), 0);
    EXPECT_EQ(zhang.value("Age").toInt(), 31);
    EXPECT_EQ(zhang.value("GrpId").toInt(), 6);
    EXPECT_EQ(zhang.value("Remark").toString(), QStringLiteral("r"));
    EXPECT_EQ(QByteArray::fromBase64(zhang.value("Image1").toString().toLatin1()), jpeg(1));
    EXPECT_EQ(zhang.value("VoicePromptsSel").toArray(), (QJsonArray{1, 0, 0, 0}));
    EXPECT_EQ(faces.at(1).toObject().value("Sex").toInt(), 1); // "Male" is not "male"
    EXPECT_EQ(QByteArray::fromBase64(faces.at(1).toObject().value("Image1").toString().toLatin1()), jpeg(2));
    EXPECT_EQ(faces.at(2).toObject().value("Remark").toString(), QStringLiteral("left, right"));
    // A header alone gives nothing.
    EXPECT_TRUE(kf::csvFaces(rows.mid(0, 1), csv, 6).isEmpty());
    // A file that is not there gives no rows.
    EXPECT_TRUE(kf::readCsvRows(folder + "/none.csv").isEmpty());
}

// A "Count" past the array would add empty pictures, without end for a huge
// one; every entry the array holds is taken.
TEST_F(FaceRulesTest, extra_faces_stop_at_the_array_end)
{
    QJsonArray hundred;
    for (int i = 0; i < 100; ++i)
        hundred.append(QJsonObject{{"Id", i}});
    EXPECT_EQ(kf::extraFaces({{"Count", 100}, {"ExtFaceInfo", hundred}}).size(), 100);
    const QJsonArray two{QJsonObject{{"Id", 1}}, QJsonObject{{"Id", 2}}};
    EXPECT_EQ(kf::extraFaces({{"Count", 3}, {"ExtFaceInfo", two}}).size(), 2);
    EXPECT_EQ(kf::extraFaces({{"Count", 1}, {"ExtFaceInfo", two}}).size(), 1);
    EXPECT_EQ(kf::extraFaces({{"Count", 2000000000}, {"ExtFaceInfo", two}}).size(), 2);
    EXPECT_TRUE(kf::extraFaces({{"Count", -4}, {"ExtFaceInfo", two}}).isEmpty());
    EXPECT_TRUE(kf::extraFaces({}).isEmpty());
}

TEST_F(FaceRulesTest, batches_hold_at_most_28_pictures)
{
    QStringList pending;
    for (int i = 0; i < 57; ++i)
        pending << QStringLiteral("/f/%1.jpg").arg(i);
    QList<int> sizes;
    while (!pending.isEmpty())
        sizes << kf::takeBatch(pending).size();
    EXPECT_EQ(sizes, (QList<int>{28, 28, 1}));
    EXPECT_EQ(kf::pageCount(10000), 358);
    EXPECT_EQ(kf::pageLabel(0), QStringLiteral("/1"));
    EXPECT_EQ(kf::pageLabel(358), QStringLiteral("/358"));
}

TEST_F(FaceRulesTest, alarm_bytes_follow_the_channels)
{
    EXPECT_EQ(kf::alarmChannels(QJsonArray{1, 2}), (QList<int>{0, 9}));
    EXPECT_EQ(kf::mergeAlarmBytes({}, {1, 2}, 12), (QJsonArray{1, 2}));
    EXPECT_EQ(kf::mergeAlarmBytes(QJsonArray{0, 0, 7}, {1}, 12), (QJsonArray{1, 0, 7}));
    EXPECT_EQ(kf::foldIntoGroup(QJsonArray{3, 0}, QJsonArray{3, 0}), QJsonArray());
    EXPECT_EQ(kf::foldIntoGroup(QJsonArray{3, 1}, QJsonArray{3}), (QJsonArray{3, 1}));
}

// Persons' ID codes never stand in the log in the clear.
TEST_F(FaceRulesTest, the_log_gets_type_and_size_of_a_reply_only)
{
    const QJsonObject reply{{"data", QJsonObject{{"FaceInfo", QJsonArray{QJsonObject{
                                                     {"Name", "Alice Doe"}, {"IdCode", "110105199001011234"}}}}}}};
    const QString summary = kf::replySummary(82, reply);
    EXPECT_TRUE(summary.contains("82"));
    EXPECT_FALSE(summary.contains("Alice"));
    EXPECT_FALSE(summary.contains("1101051990"));
}

TEST_F(FaceRulesTest, the_clients_file_notice_is_a_file_message_linking_the_path)
{
    kf::setEnv(nullptr);
    Model_MsgHelper helper;
    Model_MsgHelper::setInstance(&helper);
    const QString path = dir.filePath(QStringLiteral("NVR_2026-01-02 03-04-05.db"));
    kf::fileNotice(path);
    ASSERT_NE(helper.popup(), nullptr);
    EXPECT_EQ(helper.popup()->kind(), 3);
    EXPECT_EQ(helper.popup()->getUrlText(), path);
    Model_MsgHelper::setInstance(nullptr);
    kf::setEnv(&env);
}

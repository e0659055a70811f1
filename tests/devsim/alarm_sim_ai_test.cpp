// The simulated device's AI answers on its parameter channel against the
// HTTP device of http_ai_peer.py: the same catalogue and the same requests
// give the same answers (the HTTP peer is the referee), searches are kept per
// link, and texts that are no AI request get no answer.
#include "AlarmSim.h"
#include "DeviceSim.h"
#include "KvTestSupport.h"

#include <json/json.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Turns a text that is no JSON into a string value, so one comparison serves JSON and plain
// answers alike.
Json::Value parse(const std::string &text)
{
    Json::Value v;
    std::istringstream in(text);
    std::string errors;
    if (!Json::parseFromStream(Json::CharReaderBuilder(), in, &v, &errors))
        return Json::Value(text); // not JSON: compared as text
    return v;
}

// One line without indentation. Both sides build their requests through this, so they get the same
// text.
std::string compact(const Json::Value &v)
{
    Json::StreamWriterBuilder w;
    w["indentation"] = "";
    return Json::writeString(w, v);
}

// Chosen for edge cases. Group id 4294967298 is 2^32 + 2, which cut to 32 bits would become 2, the
// GrpId of other entries. Face u3 has no Person, and u4 comes after the time range of the first
// face search in kAsks, while u1 lies exactly on its start. The knobs are keyed by path, and kAsks
// asks all three of those paths.
const char kCatalogue[] = R"({
  "groups": [{"Id": 1, "Name": "staff"}, {"Id": 4294967298, "Name": "guests"}],
  "faces": [
    {"UUId": "u0", "Chn": 0, "GrpId": 1, "StartTime": "2024-03-05 08:00:00", "Person": "p0", "FtId": 10},
    {"UUId": "u1", "Chn": 1, "GrpId": 1, "StartTime": "2024-03-05 08:01:00", "Person": "p0", "FtId": 11},
    {"UUId": "u2", "Chn": 1, "GrpId": 2, "StartTime": "2024-03-05 08:02:00", "Person": "p1", "FtId": 12},
    {"UUId": "u3", "Chn": 1, "GrpId": 2, "StartTime": "2024-03-05 08:03:00", "FtId": 13},
    {"UUId": "u4", "Chn": 1, "GrpId": 1, "StartTime": "2024-03-05 08:10:00", "Person": "p0", "FtId": 14}],
  "objects": [{"UUId": "o1", "Chn": 0, "GrpId": 2, "Type": 3}, {"UUId": "o2", "Chn": 0, "GrpId": 3, "Type": 4}],
  "added": [{"Id": 7, "Name": "Ann", "Person": "p0", "GrpId": 1}, {"Id": 8, "Name": "Bob", "GrpId": 2}],
  "face_store": {"extra": {"7": [{"Id": 3, "Image1": "aGk="}, {"Id": 4, "Image1": "aGk="}]}},
  "knobs": {
    "/API/AI/SnapedFaces/GetById": {"Result": 5},
    "/API/AI/SnapedObjects/GetByIndex": {"duplicate": true, "count_over": 3},
    "/API/AI/AddedFaces/GetById": {"raw": "no json here"}
  }
})";

// One request for both sides. msgType and data form its text; path goes to the HTTP peer only, so
// the simulator has to tell the request from msgType and data. data is JSON text, parsed before
// use.
struct Ask {
    const char *msgType;
    const char *path;
    const char *data;
};

// The order is part of the test: a search comes before the asks that page through its result, as
// FaceID_o does before FaceID_op, and all run on one session. A row put in between can change
// later answers. StartIndex -4 asks for a page before the first entry, and face 8 has no extra
// pictures where face 7 has two.
const Ask kAsks[] = {
    {"AI_getGroupConfig", "/API/AI/FDGroup/Get", R"({"MsgId": "FDGroup_getInitGroupConfig_VMS"})"},
    {"AI_searchSnapedFaces", "/API/AI/SnapedFaces/Search",
     R"({"MsgId": "FaceID_s_VMS", "Chn": [1], "StartTime": "2024-03-05 08:01:00", "EndTime": "2024-03-05 08:09:00"})"},
    {"AI_getSnapedFaces", "/API/AI/SnapedFaces/GetByIndex", R"({"MsgId": "FaceID_p_VMS", "StartIndex": 1, "Count": 5})"},
    {"AI_getSnapedFaces", "/API/AI/SnapedFaces/GetByIndex",
     R"({"MsgId": "EmapTracking_m_VMS", "MatchedFaces": 1, "StartIndex": -4, "Count": 2})"},
    {"AI_getSnapedFacesById", "/API/AI/SnapedFaces/GetById", R"({"MsgId": "FaceID_i_VMS", "UUIds": ["u2", "u4"]})"},
    {"AI_searchSnapedObjects", "/API/AI/SnapedObjects/Search", R"({"MsgId": "FaceID_o_VMS", "AlarmGroup": [2]})"},
    {"AI_getSnapedObjects", "/API/AI/SnapedObjects/GetByIndex", R"({"MsgId": "FaceID_op_VMS", "StartIndex": 0, "Count": 9})"},
    {"AI_getSnapedObjectsById", "/API/AI/SnapedObjects/GetById", R"({"MsgId": "FaceID_oi_VMS", "UUIds": ["o2"]})"},
    {"AI_searchSnapedObjects", "/API/AI/SnapedObjects/Search", R"({"MsgId": "FaceID_ot_VMS", "Type": [4, 11]})"},
    {"AI_getSnapedObjects", "/API/AI/SnapedObjects/GetByIndex", R"({"MsgId": "FaceID_otp_VMS", "StartIndex": 0, "Count": 9})"},
    {"AI_searchAddedFaces", "/API/AI/AddedFaces/Search", R"({"MsgId": "DataBase_a_VMS", "FaceInfo": [8, {"Id": 7}]})"},
    {"AI_getAddedFaces", "/API/AI/AddedFaces/GetByIndex", R"({"MsgId": "DataBase_ap_VMS", "StartIndex": 0, "Count": 3})"},
    {"AI_getAddedFacesById", "/API/AI/AddedFaces/GetById", R"({"MsgId": "DataBase_ai_VMS", "FacesId": [7]})"},
    {"AI_addCompareFaces", "/API/AI/CompareFaces/Add",
     R"({"MsgId": "EmapTracking_Add_VMS", "FaceInfo": [{"Id": -1, "GrpId": 1, "Image1": "AAAA"}, {"Id": -1}]})"},
    {"AI_addCompareFaces", "/API/AI/CompareFaces/Add", R"({"MsgId": "FaceID_c_VMS", "Faces": [1, 2, 3]})"},
    // Repeat visitors: face ids of groups, feature ids of the last search,
    // one filter step and the library match.
    {"AI_getAddedFacesId", "/API/AI/AddedFaces/GetId", R"({"MsgId": "Repeat_g_VMS#1", "GrpId": [1]})"},
    {"AI_getSnapedFeaturesId", "/API/AI/SnapedFeaturesId/Get", R"({"MsgId": "Repeat_f_VMS#1", "StartIndex": 0, "Count": 9})"},
    {"AI_filterSnapedFaces", "/API/AI/FilterSnapedFaces/Get",
     R"({"MsgId": "Repeat_x_VMS#1", "MinInterval": 60, "Filter": {"UUId": "u1"}, "FtIdSet": {"UUIds": ["u0", "u1", "u2", "u4"]}})"},
    {"AI_matchAddedFaces", "/API/AI/MatchAddedFaces/Get", R"({"MsgId": "Repeat_m_VMS#1", "UUIds": ["u0", "u2", "u3"]})"},
    {"AI_getExtraFaces", "/API/AI/ExtraFaces/Get", R"({"MsgId": "FaceItemInfo_getExtraFaces_1_VMS", "FaceId": 7})"},
    {"AI_getExtraFaces", "/API/AI/ExtraFaces/Get", R"({"MsgId": "FaceItemInfo_getExtraFaces_2_VMS", "FaceId": 8})"},
};

// The HTTP peer's answers to the same requests, in order, on one session
// (extra face pictures from its face store).
std::vector<std::string> referee(const QString &catalogue, const QTemporaryDir &dir)
{
    // Becomes a list of [path, body] pairs with the body as text, since the peer's answer function
    // takes the body unparsed.
    Json::Value asks(Json::arrayValue);
    for (const Ask &a : kAsks) {
        Json::Value req(Json::objectValue);
        req["msgType"] = a.msgType;
        req["data"] = parse(a.data);
        Json::Value pair(Json::arrayValue);
        pair.append(a.path);
        pair.append(compact(req));
        asks.append(pair);
    }
    const QString asksPath = dir.filePath(QStringLiteral("asks.json"));
    QFile f(asksPath);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(QByteArray::fromStdString(compact(asks)));
    // Closing flushes the file, which the Python process reads by name.
    f.close();
    // Calls the peer's answer functions directly, without a server. Handler offers just a Cookie
    // header and a reply that keeps the body; the constant cookie makes all asks one session, and
    // the single process keeps the modules' state between them. With -c, argv[1] is the module
    // folder and argv[2] the file of asks. An ask left without a reply raises an error at h.body
    // and so fails the run.
    const char *driver = R"(
import json, sys
sys.path.insert(0, sys.argv[1])
import http_ai_faces_peer, http_ai_peer
class Handler:
    headers = {"Cookie": "one"}
    def reply(self, status, body, headers=None):
        self.body = body
out = []
for path, body in json.load(open(sys.argv[2])):
    h = Handler()
    if path.startswith("/API/AI/ExtraFaces/"):
        http_ai_faces_peer.answer(h, path, body, lambda entry: None)
    else:
        http_ai_peer.answer(h, path, body, lambda entry: None)
    out.append(h.body)
print(json.dumps(out))
)";
    QProcess py;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KV_AI_CATALOGUE"), catalogue);
    py.setProcessEnvironment(env);
    py.start(kvtest::systemPython(), {QStringLiteral("-c"), QLatin1String(driver),
                                      kvtest::sourceDir() + QStringLiteral("/devsim"), asksPath});
    // A driver that fails to start, hangs or raises gives an empty list, which the caller's size
    // check reports.
    if (!py.waitForFinished(60000) || py.exitCode() != 0)
        return {};
    std::vector<std::string> out;
    for (const Json::Value &v : parse(py.readAllStandardOutput().toStdString()))
        out.push_back(v.asString());
    return out;
}

// The catalogue above in the folder; empty when it could not be written.
QString writeCatalogue(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("ai.json"));
    QFile f(path);
    if (!dir.isValid() || !f.open(QIODevice::WriteOnly) || f.write(kCatalogue) < 0)
        return QString();
    // The file is closed as f goes out of scope, so its content is complete before a caller hands
    // the path on. The folder goes away with dir, which therefore has to outlive the path's use.
    return path;
}

// Asks the Python peer first, then puts the same requests to the simulator and compares answer by
// answer. A difference means the two devices have drifted apart, not which of them is wrong.
TEST(AlarmSimAi, answers_as_the_http_device_does_from_the_same_catalogue)
{
    QTemporaryDir dir;
    const QString catalogue = writeCatalogue(dir);
    ASSERT_FALSE(catalogue.isEmpty());
    const std::vector<std::string> expected = referee(catalogue, dir);
    // Must stop the test here: it catches a failed driver and keeps expected[i] within range
    // below.
    ASSERT_EQ(expected.size(), std::size(kAsks));

    devsim::DeviceSim sim;
    devsim::AlarmDevice device(sim);
    device.set_ai_catalogue(catalogue.toStdString());
    for (std::size_t i = 0; i < std::size(kAsks); ++i) {
        Json::Value req(Json::objectValue);
        req["msgType"] = kAsks[i].msgType;
        req["data"] = parse(kAsks[i].data);
        // Link 0 throughout, matching the peer's single cookie, so that paging finds the search
        // made before it.
        const std::string answer = device.answer_ai(0, compact(req));
        // Both sides are read back from text, so numbers compare alike.
        EXPECT_EQ(parse(compact(parse(answer))), parse(expected[i])) << kAsks[i].msgType << " " << kAsks[i].data
                                                                    << "\n  sim: " << answer
                                                                    << "\n  http: " << expected[i];
    }
    EXPECT_EQ(device.ai_requests().size(), std::size(kAsks));
}

// Channel 1 holds u1 to u4, so the search on link 3 counts 4 and its page lists 4. The same page
// request on link 4 lists none, which a search result shared by all links would not give.
TEST(AlarmSimAi, searches_are_kept_per_link_and_other_texts_get_no_answer)
{
    QTemporaryDir dir;
    const QString catalogue = writeCatalogue(dir);
    ASSERT_FALSE(catalogue.isEmpty());
    devsim::DeviceSim sim;
    devsim::AlarmDevice device(sim);
    device.set_ai_catalogue(catalogue.toStdString());

    const std::string search = R"({"msgType":"AI_searchSnapedFaces","data":{"MsgId":"FaceID_s_VMS","Chn":[1]}})";
    EXPECT_EQ(parse(device.answer_ai(3, search))["data"]["Count"].asInt(), 4);
    const std::string page = R"({"msgType":"AI_getSnapedFaces","data":{"MsgId":"FaceID_p_VMS","StartIndex":0,"Count":9}})";
    EXPECT_EQ(parse(device.answer_ai(3, page))["data"]["FaceInfo"].size(), 4u);
    EXPECT_EQ(parse(device.answer_ai(4, page))["data"]["FaceInfo"].size(), 0u) << "another link searched nothing";

    // Four ways to be no AI request: no JSON, JSON but no object, a msgType of another kind, and
    // no msgType at all.
    for (const char *other : {"not json", "[1]", R"({"msgType":"PIC_getPicture","data":{"MsgId":"PicPlayBack"}})",
                              R"({"data":{"MsgId":"FaceID_s_VMS"}})"})
        EXPECT_EQ(device.answer_ai(3, other), std::string()) << other;
    // The search and the page on link 3 plus the page on link 4; the four other texts are not
    // recorded.
    EXPECT_EQ(device.ai_requests().size(), 2u + 1u);
}

} // namespace

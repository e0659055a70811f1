// The AI requests of the alarm parameter channel: the same answers as the
// /API/AI/ paths of http_ai_peer.py, from the same catalogue, chosen by the
// request's "msgType" instead of a path. The catalogue's knobs are keyed by
// the HTTP path of the request; "Result", "raw", "duplicate" and
// "count_over" apply here ("status" and "delay" belong to HTTP).
#include "AlarmSim.h"

#include "media_pack.h"

#include <json/json.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace devsim {

namespace {

// "msgType" -> the HTTP path the same request takes.
const std::map<std::string, std::string> &ai_paths()
{
    static const std::map<std::string, std::string> paths{
        {"AI_getGroupConfig", "/API/AI/FDGroup/Get"},
        {"AI_searchSnapedFaces", "/API/AI/SnapedFaces/Search"},
        {"AI_getSnapedFaces", "/API/AI/SnapedFaces/GetByIndex"},
        {"AI_getSnapedFacesById", "/API/AI/SnapedFaces/GetById"},
        {"AI_searchSnapedObjects", "/API/AI/SnapedObjects/Search"},
        {"AI_getSnapedObjects", "/API/AI/SnapedObjects/GetByIndex"},
        {"AI_getSnapedObjectsById", "/API/AI/SnapedObjects/GetById"},
        {"AI_searchAddedFaces", "/API/AI/AddedFaces/Search"},
        {"AI_getAddedFaces", "/API/AI/AddedFaces/GetByIndex"},
        {"AI_getAddedFacesById", "/API/AI/AddedFaces/GetById"},
        {"AI_getAddedFacesId", "/API/AI/AddedFaces/GetId"},
        {"AI_addCompareFaces", "/API/AI/CompareFaces/Add"},
        {"AI_stopSearchSnapedFaces", "/API/AI/SnapedFaces/StopSearch"},
        {"AI_getAddedFacesId", "/API/AI/AddedFaces/GetId"},
        {"AI_getSnapedFeaturesId", "/API/AI/SnapedFeaturesId/Get"},
        {"AI_filterSnapedFaces", "/API/AI/FilterSnapedFaces/Get"},
        {"AI_matchAddedFaces", "/API/AI/MatchAddedFaces/Get"},
        {"AI_stopSearchSnapedObjects", "/API/AI/SnapedObjects/StopSearch"},
        {"AI_getExtraFaces", "/API/AI/ExtraFaces/Get"},
    };
    return paths;
}

bool parse(const std::string &text, Json::Value &out)
{
    std::istringstream in(text);
    std::string errors;
    return Json::parseFromStream(Json::CharReaderBuilder(), in, &out, &errors);
}

std::string compact(const Json::Value &v)
{
    Json::StreamWriterBuilder w;
    w["indentation"] = "";
    return Json::writeString(w, v);
}

bool same(const Json::Value &a, const Json::Value &b)
{
    if (a.isNumeric() && b.isNumeric())
        return a.asDouble() == b.asDouble();
    return a == b;
}

bool contains(const Json::Value &list, const Json::Value &v)
{
    for (const Json::Value &e : list)
        if (same(e, v))
            return true;
    return false;
}

Json::Value ident(const Json::Value &record) { return record.isMember("UUId") ? record["UUId"] : record["Id"]; }

// The filters of a search, as the HTTP device applies them.
bool matches(const Json::Value &record, const Json::Value &query)
{
    const Json::Value when = record["StartTime"];
    const Json::Value start = query["StartTime"];
    const Json::Value end = query["EndTime"];
    if (when.isString() && start.isString() && !start.asString().empty() && when.asString() < start.asString())
        return false;
    if (when.isString() && end.isString() && !end.asString().empty() && when.asString() > end.asString())
        return false;
    const Json::Value chns = query["Chn"];
    if (chns.isArray() && !chns.empty() && !contains(chns, record["Chn"]))
        return false;
    const Json::Value groups = query["AlarmGroup"];
    if (groups.isArray() && !groups.empty() && !contains(groups, record["GrpId"]))
        return false;
    // Snapped objects carrying a "Type" code answer only a search for it.
    const Json::Value types = query["Type"];
    if (types.isArray() && !types.empty() && record.isMember("Type") && !contains(types, record["Type"]))
        return false;
    Json::Value ids(Json::arrayValue);
    for (const Json::Value &f : query["FaceInfo"])
        if (!f.isObject())
            ids.append(f);
    return ids.empty() || contains(ids, ident(record));
}

Json::Value list(const Json::Value &v) { return v.isArray() ? v : Json::Value(Json::arrayValue); }

// The snapped face of a UUId in the catalogue, null when there is none.
Json::Value face_of(const Json::Value &cat, const Json::Value &uuid)
{
    for (const Json::Value &r : list(cat["faces"]))
        if (r.isObject() && same(r["UUId"], uuid))
            return r;
    return Json::Value();
}

double seconds_of(const Json::Value &record)
{
    return record.isObject() && record["StartTime"].isNumeric() ? record["StartTime"].asDouble() : 0;
}

// One repeat-visitor filter step, as http_ai_peer.py answers it: the pending
// captures of the reference's person in time order, "Counting" 0 within
// "MinInterval" seconds of the last counted one.
Json::Value filter_faces(const Json::Value &cat, const Json::Value &data)
{
    const Json::Value pending = list(data["FtIdSet"].isObject() ? data["FtIdSet"]["UUIds"] : Json::Value());
    const Json::Value ref = data["Filter"].isObject() ? data["Filter"]["UUId"] : Json::Value();
    const Json::Value person = face_of(cat, ref)["Person"];
    std::vector<Json::Value> matched;
    for (const Json::Value &u : pending)
        if (same(u, ref) || (!person.isNull() && same(face_of(cat, u)["Person"], person)))
            matched.push_back(u);
    std::stable_sort(matched.begin(), matched.end(), [&](const Json::Value &a, const Json::Value &b) {
        return seconds_of(face_of(cat, a)) < seconds_of(face_of(cat, b));
    });
    const double gap = data["MinInterval"].isNumeric() ? data["MinInterval"].asDouble() : 0;
    Json::Value out(Json::objectValue);
    out["MatchedIds"] = Json::Value(Json::arrayValue);
    out["Counting"] = Json::Value(Json::arrayValue);
    bool first = true;
    double last = 0;
    for (const Json::Value &u : matched) {
        const double t = seconds_of(face_of(cat, u));
        const bool counts = first || t - last >= gap;
        out["MatchedIds"].append(u);
        out["Counting"].append(counts ? 1 : 0);
        if (counts)
            last = t;
        first = false;
    }
    out["Count"] = Json::UInt(matched.size());
    return out;
}

Json::Value match_added(const Json::Value &cat, const Json::Value &data)
{
    Json::Value ids(Json::arrayValue);
    for (const Json::Value &u : list(data["UUIds"])) {
        const Json::Value person = face_of(cat, u)["Person"];
        Json::Value id(-1);
        for (const Json::Value &a : list(cat["added"]))
            if (!person.isNull() && a.isObject() && same(a["Person"], person))
                id = a["Id"];
        ids.append(id);
    }
    Json::Value out(Json::objectValue);
    out["FaceIds"] = ids;
    return out;
}

} // namespace

void AlarmDevice::set_ai_catalogue(const std::string &path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    ai_catalogue_ = path;
}

std::vector<std::string> AlarmDevice::ai_requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return ai_requests_;
}

std::string AlarmDevice::answer_ai(int link, const std::string &request)
{
    Json::Value req;
    if (!parse(request, req) || !req.isObject())
        return std::string();
    const auto route = ai_paths().find(req["msgType"].asString());
    if (route == ai_paths().end())
        return std::string();
    const std::string &path = route->second;
    const Json::Value data = req["data"].isObject() ? req["data"] : Json::Value(Json::objectValue);

    std::string file;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ai_requests_.push_back(request);
        file = ai_catalogue_;
    }
    if (file.empty()) {
        const char *env = std::getenv("KV_AI_CATALOGUE");
        file = env ? env : "";
    }
    Json::Value cat(Json::objectValue);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    if (!parse(text.str(), cat) || !cat.isObject())
        cat = Json::Value(Json::objectValue);

    auto search = [&](const std::string &kind) {
        std::vector<std::string> found;
        for (const Json::Value &r : list(cat[kind]))
            if (r.isObject() && matches(r, data))
                found.push_back(compact(r));
        Json::Value out(Json::objectValue);
        out["Count"] = Json::UInt(found.size());
        std::lock_guard<std::mutex> lock(mutex_);
        ai_searches_[{link, kind}] = found;
        return out;
    };
    auto page = [&](const std::string &kind, const char *key) {
        std::vector<std::string> found;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            found = ai_searches_[{link, kind}];
        }
        const int start = data["StartIndex"].isInt() && data["StartIndex"].asInt() >= 0 ? data["StartIndex"].asInt() : 0;
        const int count = data["Count"].isInt() && data["Count"].asInt() >= 0 ? data["Count"].asInt() : 0;
        Json::Value records(Json::arrayValue);
        for (int i = start; i < start + count && i < int(found.size()); ++i) {
            Json::Value r;
            parse(found[std::size_t(i)], r);
            records.append(r);
        }
        Json::Value out(Json::objectValue);
        out[key] = records;
        return out;
    };
    auto by_id = [&](const std::string &kind, const char *key, const char *ids_key) {
        Json::Value records(Json::arrayValue);
        for (const Json::Value &r : list(cat[kind]))
            if (r.isObject() && contains(list(data[ids_key]), ident(r)))
                records.append(r);
        Json::Value out(Json::objectValue);
        out[key] = records;
        return out;
    };

    // Snapped faces travel under "SnapedFaceInfo", as the device sends them;
    // "FaceInfo" keeps the same records for the readers of the first form.
    auto snapped = [](Json::Value &out) {
        if (!out.isMember("SnapedFaceInfo"))
            out["SnapedFaceInfo"] = out["FaceInfo"];
    };
    Json::Value out(Json::objectValue);
    if (path == "/API/AI/FDGroup/Get") {
        out["Group"] = list(cat["groups"]);
        out["Count"] = Json::UInt(out["Group"].size());
    } else if (path == "/API/AI/SnapedFaces/Search") {
        out = search("faces");
    } else if (path == "/API/AI/SnapedFaces/GetByIndex") {
        out = page("faces", data["MatchedFaces"].isInt() && data["MatchedFaces"].asInt() == 1 ? "SnapedFaceInfo"
                                                                                              : "FaceInfo");
        snapped(out);
    } else if (path == "/API/AI/SnapedFaces/GetById") {
        out = by_id("faces", "FaceInfo", "UUIds");
        snapped(out);
    } else if (path == "/API/AI/SnapedObjects/Search") {
        out = search("objects");
    } else if (path == "/API/AI/SnapedObjects/GetByIndex") {
        out = page("objects", "SnapedObjInfo");
    } else if (path == "/API/AI/SnapedObjects/GetById") {
        out = by_id("objects", "SnapedObjInfo", "UUIds");
    } else if (path == "/API/AI/AddedFaces/Search") {
        out = search("added");
    } else if (path == "/API/AI/AddedFaces/GetByIndex") {
        out = page("added", "FaceInfo");
    } else if (path == "/API/AI/AddedFaces/GetById") {
        out = by_id("added", "FaceInfo", "FacesId");
    } else if (path == "/API/AI/AddedFaces/GetId") {
        Json::Value ids(Json::arrayValue);
        for (const Json::Value &r : list(cat["added"]))
            if (r.isObject() && (list(data["GrpId"]).empty() || contains(list(data["GrpId"]), r["GrpId"])))
                ids.append(ident(r));
        out["FaceIds"] = ids;
        out["FacesId"] = ids;
    } else if (path == "/API/AI/SnapedFeaturesId/Get") {
        const Json::Value page_out = page("faces", "F");
        out["UUIds"] = Json::Value(Json::arrayValue);
        Json::Value fts(Json::arrayValue);
        bool all_features = !page_out["F"].empty();
        for (const Json::Value &r : page_out["F"]) {
            out["UUIds"].append(r["UUId"]);
            all_features = all_features && r.isMember("FtId");
            fts.append(r["FtId"]);
        }
        if (all_features)
            out["FtIds"] = fts;
    } else if (path == "/API/AI/FilterSnapedFaces/Get") {
        out = filter_faces(cat, data);
    } else if (path == "/API/AI/MatchAddedFaces/Get") {
        out = match_added(cat, data);
    } else if (path == "/API/AI/ExtraFaces/Get") {
        // The face store's "extra": face id (as text) -> its extra pictures.
        const Json::Value &extra = cat["face_store"].isObject() ? cat["face_store"]["extra"] : Json::Value();
        const std::string face = data["FaceId"].isNumeric() ? std::to_string(data["FaceId"].asInt64()) : std::string();
        out["ExtFaceInfo"] = extra.isObject() ? list(extra[face]) : Json::Value(Json::arrayValue);
        out["Count"] = Json::UInt(out["ExtFaceInfo"].size());
        out["Result"] = 0;
    } else if (path.size() > 11 && path.compare(path.size() - 11, 11, "/StopSearch") == 0) {
        // Nothing to answer but the message id.
    } else {
        // Compare faces: a request with "FaceInfo" gets its faces back, each
        // with the device's own "Id" from 1.
        Json::Value faces(Json::arrayValue);
        for (const Json::Value &f : list(data["FaceInfo"]))
            if (f.isObject()) {
                Json::Value face = f;
                face["Id"] = Json::UInt(faces.size() + 1);
                faces.append(face);
            }
        out["Count"] = Json::UInt(faces.empty() ? list(data["Faces"]).size() : faces.size());
        if (!faces.empty())
            out["FaceInfo"] = faces;
    }

    const Json::Value knob = cat["knobs"].isObject() ? cat["knobs"][path] : Json::Value();
    if (knob.isObject() && knob["raw"].isString())
        return knob["raw"].asString();
    const bool duplicate = knob.isObject() && knob["duplicate"].asBool();
    const int over = knob.isObject() && knob["count_over"].isInt() ? knob["count_over"].asInt() : 0;
    for (const char *key : {"FaceInfo", "SnapedFaceInfo", "SnapedObjInfo"}) {
        if (!out.isMember(key) || !out[key].isArray())
            continue;
        if (duplicate)
            for (const Json::Value &r : Json::Value(out[key]))
                out[key].append(r);
        if (!out.isMember("Count"))
            out["Count"] = Json::Int(out[key].size()) + over;
    }
    Json::Value reply_data(Json::objectValue);
    reply_data["MsgId"] = data["MsgId"];
    for (const std::string &name : out.getMemberNames())
        reply_data[name] = out[name];
    if (knob.isObject() && knob.isMember("Result"))
        reply_data["Result"] = knob["Result"];
    Json::Value reply(Json::objectValue);
    reply["data"] = reply_data;
    reply["msgType"] = req["msgType"];
    return compact(reply);
}

std::vector<std::uint8_t> AlarmDevice::face_block(const std::vector<std::uint32_t> &channels, std::uint32_t first_snap)
{
    constexpr std::size_t block_head = 16;
    constexpr std::size_t record_head = 112;
    constexpr std::uint16_t version = 2;
    std::vector<std::uint8_t> b(block_head + record_head * channels.size(), 0);
    kvnet::put_u32(b.data(), block_head);
    kvnet::put_u32(b.data() + 4, std::uint32_t(channels.size()));
    b[8] = std::uint8_t(version);
    for (std::size_t i = 0; i < channels.size(); ++i) {
        std::uint8_t *r = b.data() + block_head + record_head * i;
        kvnet::put_u32(r, record_head);
        kvnet::put_u32(r + 4, channels[i]);
        kvnet::put_u32(r + 16, first_snap + std::uint32_t(i));
        // Start time: year 2000+24, January 15 (record kind 0, a face).
        r[36] = 24;
        r[38] = 1;
        r[39] = 15;
    }
    return b;
}

} // namespace devsim

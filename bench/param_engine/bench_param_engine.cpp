// The parameter field engine against a hand-written jsoncpp loop: both render
// the same 256 motion alarm records (440 bytes each) to the page's answer
// text, parse that text back and save it into the records, as a page does
// between a query and a save (the device calls left out). The two answers
// and the two saved record sets must be identical; the figure is the ratio of
// the engine's time to the loop's, the median of the rounds' own ratios. Both
// use the pages' one writer and reader, so the figure is that of the fields.
//
// With --scale S there are S times 256 records (scripts/bench.sh adds a run
// at 16 times); the engine's time per record is a work line.
//
//   bench_param_engine [--rounds R] [--scale S]
#include "BenchFrames.h"
#include "pages/AlarmMotion.h"
#include "param_fields.h"

#include <json/json.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// 256 records, times the scale of the run.
int records = 256;
constexpr std::size_t record_size = AlarmMotion::record_size;
// Both sides must use the same count: the loop reads it directly and the engine gets it through
// its context. A difference would change the length of the AlarmOutManager array and so the answer
// text.
constexpr int alarm_outputs = 4;
constexpr double goal = 2.0;

using Bytes = std::vector<uint8_t>;

// Reads the low byte first. Each byte is widened to unsigned before the shift, so a top byte of
// 128 or more does not run into the sign bit of an int.
uint32_t rd32(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

void wr32(uint8_t *p, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        p[k] = uint8_t(v >> (8 * k));
}

// The two bytes are joined as an int and then narrowed, which brings the sign back: FF FF gives
// 65535 and then -1.
int16_t rd16s(const uint8_t *p) { return int16_t(p[0] | p[1] << 8); }

// The fixed seed gives the same bytes on each run, so runs of the same scale work on the same
// data. Random filling also puts values in bytes that have no key, so a stray write there shows up
// when the saved records are compared.
Bytes make_records()
{
    std::mt19937 rng(7);
    Bytes all(records * record_size);
    for (auto &b : all)
        b = uint8_t(rng());
    // The random bytes are overwritten in two places: the leading size word, which both save paths
    // write again, and byte 52, which selects the branch in hand_save. Odd records get 201 and
    // take the rectangle branch; even ones get 18 and take the block branch, so both are
    // exercised.
    for (int i = 0; i < records; ++i) {
        uint8_t *r = &all[std::size_t(i) * record_size];
        wr32(r, record_size);
        r[52] = i % 2 ? 201 : 18; // half the records in the rectangle view
    }
    return all;
}

// ---- the hand-written loop: one line per key, as pages were written ----

const char *const byte_keys_a[] = {"Sensitivity", "ChnSwitch", "SendEmail", "BuzzerMooTime"};
const char *const byte_keys_b[] = {"RecordDelayTime", "Record", "ShowMessage", "FullScreen"};
const char *const byte_keys_c[] = {"FtpLink", "PushSwitch", "WirelessAlarmSensor", "LlluminationRing",
                                   "AudioAlert", "AudioSelect", "AlarmDurationTime", "CloudNotify",
                                   "Pirflag", "SensitivityExNight", "onlySDexit", "sendToFTP",
                                   "LightLinkage", "LoudSpeaker", "Distance", "PageBit",
                                   "FtpVideoLink", "CloudPicUpload", "CloudVideoUpload", "FTPUpload"};
// Saved or not, in the order of byte_keys_c (272 onward).
const bool saved_c[] = {true, true, true, true, true, true, true, true, false, true,
                        false, true, true, true, true, false, true, true, true, true};

// Builds one record's answer from fixed byte offsets. Key names and array lengths must match the
// page's field table, or the text comparison in main fails.
Json::Value hand_record(const uint8_t *r, int i)
{
    Json::Value o(Json::objectValue);
    o["ch"] = i;
    for (int k = 0; k < 4; ++k)
        o[byte_keys_a[k]] = Json::Int(r[8 + k]);
    o["RecordChannel"] = Json::UInt(rd32(r + 12));
    for (int k = 0; k < 4; ++k)
        o[byte_keys_b[k]] = Json::Int(r[16 + k]);
    Json::Value region(Json::arrayValue);
    for (int k = 0; k < 32; ++k)
        region.append(Json::Int(r[20 + k]));
    o["RegionSetting"] = region;
    o["MbRow"] = Json::Int(r[52]);
    o["MbCol"] = Json::Int(r[53]);
    o["AlarmOut"] = Json::Int(r[54]);
    o["AlarmOutTime"] = Json::Int(r[55]);
    Json::Value out(Json::arrayValue);
    for (int k = 0; k < alarm_outputs; ++k)
        out.append(Json::Int(r[56 + k]));
    o["AlarmOutManager"] = out;
    // Bytes 72 to 271 are rendered here as a flat list, and the first 40 of them again below as
    // rectangles. Both forms are written whatever byte 52 says; only saving chooses between them.
    Json::Value block(Json::arrayValue);
    for (int k = 0; k < 200; ++k)
        block.append(Json::Int(r[72 + k]));
    o["BlockRegion"] = block;
    Json::Value rect(Json::objectValue);
    Json::Value num(Json::arrayValue);
    Json::Value sens(Json::arrayValue);
    Json::Value boxes(Json::arrayValue);
    // A box takes 8 bytes from 76 on, as four signed 16-bit values. Box 3 starts at 100 and ends
    // at 107, just before the sensitivities at 108.
    for (int k = 0; k < 4; ++k) {
        num.append(Json::Int(r[72 + k]));
        sens.append(Json::Int(r[108 + k]));
        Json::Value b(Json::objectValue);
        b["x"] = rd16s(r + 76 + 8 * k);
        b["y"] = rd16s(r + 78 + 8 * k);
        b["w"] = rd16s(r + 80 + 8 * k);
        b["h"] = rd16s(r + 82 + 8 * k);
        boxes.append(b);
    }
    rect["MotionNum"] = num;
    rect["Rect"] = boxes;
    rect["Sensitivities"] = sens;
    o["RectRegion"] = rect;
    for (int k = 0; k < 20; ++k)
        o[byte_keys_c[k]] = Json::Int(r[272 + k]);
    o["Snapshot"] = Json::Int(r[294]);
    o["HumanDetect"] = Json::Int(r[295]);
    Json::Value ex(Json::arrayValue);
    for (int k = 0; k < 8; ++k)
        ex.append(Json::UInt(rd32(r + 312 + 4 * k)));
    o["RecordChannel_EX"] = ex;
    Json::Value mgr(Json::arrayValue);
    // Three rows of 32 bytes start at 344, right after the eight words from 312, and end at 439,
    // the last byte of the record.
    for (int a = 0; a < 3; ++a) {
        Json::Value row(Json::arrayValue);
        for (int k = 0; k < 32; ++k)
            row.append(Json::Int(r[344 + 32 * a + k]));
        mgr.append(row);
    }
    o["AlarmOutManagerEx"] = mgr;
    return o;
}

// Writes a parsed answer over a record that must already hold its old contents: byte 52 is read
// from it, and bytes that are not saved, such as MbRow and MbCol at 52 and 53, keep their values.
void hand_save(const Json::Value &e, uint8_t *r)
{
    for (int k = 0; k < 4; ++k)
        r[8 + k] = uint8_t(e[byte_keys_a[k]].asInt());
    // The value may use all 32 bits. asInt would reject anything above 2147483647, while a double
    // holds every 32-bit integer exactly.
    wr32(r + 12, uint32_t(uint64_t(e["RecordChannel"].asDouble())));
    for (int k = 0; k < 4; ++k)
        r[16 + k] = uint8_t(e[byte_keys_b[k]].asInt());
    const Json::Value &region = e["RegionSetting"];
    for (Json::ArrayIndex k = 0; k < region.size() && k < 32; ++k)
        r[20 + k] = uint8_t(region[k].asUInt());
    r[54] = uint8_t(e["AlarmOut"].asInt());
    r[55] = uint8_t(e["AlarmOutTime"].asInt());
    for (int k = 0; k < alarm_outputs; ++k)
        r[56 + k] = uint8_t(e["AlarmOutManager"][k].asInt());
    // The stored view byte decides, not the answer, because both lists cover the same bytes and
    // writing both would let the later one win. In the rectangle view bytes 112 to 271 stay as
    // they were.
    if (r[52] >= 200 && r[52] <= 202) {
        const Json::Value &rect = e["RectRegion"];
        for (int k = 0; k < 4; ++k) {
            r[72 + k] = uint8_t(rect["MotionNum"][k].asInt());
            r[108 + k] = uint8_t(rect["Sensitivities"][k].asInt());
            const Json::Value &b = rect["Rect"][k];
            const char *xywh[] = {"x", "y", "w", "h"};
            for (int m = 0; m < 4; ++m) {
                // A negative coordinate wraps to its two's complement form, so -1 becomes 65535
                // and is stored as FF FF, which rd16s reads back as -1.
                const auto v = uint16_t(b[xywh[m]].asInt());
                r[76 + 8 * k + 2 * m] = uint8_t(v);
                r[77 + 8 * k + 2 * m] = uint8_t(v >> 8);
            }
        }
    } else {
        const Json::Value &block = e["BlockRegion"];
        for (Json::ArrayIndex k = 0; k < block.size() && k < 200; ++k)
            r[72 + k] = uint8_t(block[k].asInt());
    }
    // Entries 8, 10 and 15 are rendered but not saved, so bytes 280, 282 and 287 keep what the
    // record held.
    for (int k = 0; k < 20; ++k)
        if (saved_c[k])
            r[272 + k] = uint8_t(e[byte_keys_c[k]].asInt());
    // A missing key reads as null, and null converts to 0. Without this test an answer lacking the
    // key would clear the byte.
    if (!e["Snapshot"].isNull())
        r[294] = uint8_t(e["Snapshot"].asInt());
    if (!e["HumanDetect"].isNull())
        r[295] = uint8_t(e["HumanDetect"].asInt());
    for (int k = 0; k < 8; ++k)
        wr32(r + 312 + 4 * k, uint32_t(uint64_t(e["RecordChannel_EX"][k].asDouble())));
    for (int a = 0; a < 3; ++a)
        for (int k = 0; k < 32; ++k)
            r[344 + 32 * a + k] = uint8_t(e["AlarmOutManagerEx"][a][k].asUInt());
    wr32(r, record_size);
}

// What one full pass produces; main compares both members between the two ways.
struct Result {
    std::string text;
    Bytes saved;
};

Result hand_run(const Bytes &in)
{
    Json::Value list(Json::arrayValue);
    for (int i = 0; i < records; ++i)
        list.append(hand_record(&in[std::size_t(i) * record_size], i));
    Result res;
    res.text = kvparam::write(list); // the one writer of the pages
    Json::Value back;
    kvparam::parse(res.text, back);
    // Saving starts from a copy of the input, so bytes without a saved key compare equal and the
    // input stays unchanged for the next round.
    res.saved = in;
    for (int i = 0; i < records; ++i)
        hand_save(back[i], &res.saved[std::size_t(i) * record_size]);
    return res;
}

// Takes the same steps in the same order as hand_run, with the field table of the page replacing
// the per-key lines, so the time difference comes from rendering and storing the fields.
Result engine_run(const Bytes &in, const kvparam::page_spec &spec)
{
    kvparam::context ctx;
    ctx.alarm_out_count = alarm_outputs;
    Json::Value list(Json::arrayValue);
    for (int i = 0; i < records; ++i) {
        Json::Value o(Json::objectValue);
        // The index is not part of the record's bytes, so it is set here, as hand_record does.
        o["ch"] = i;
        kvparam::render(spec.fields, spec.field_count, &in[std::size_t(i) * record_size], record_size, ctx, o);
        list.append(std::move(o));
    }
    Result res;
    res.text = kvparam::write(list);
    Json::Value back;
    kvparam::parse(res.text, back);
    res.saved = in;
    for (int i = 0; i < records; ++i) {
        uint8_t *r = &res.saved[std::size_t(i) * record_size];
        kvparam::store(spec.fields, spec.field_count, back[i], r, record_size, ctx);
        kvparam::put_u32(r, record_size);
    }
    return res;
}

} // namespace

// Returns 0 when the goal is met, 1 when the two ways disagree and 3 when the ratio misses the
// goal.
int main(int argc, char **argv)
{
    int rounds = 15;
    // Stopping one short of argc ensures the option has a value after it. At least one round is
    // kept, since the median below needs an element.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[++i]));
    kvbench::warnIfUnoptimised("bench_param_engine");
    const int scale = kvbench::workScale(argc, argv);
    // Must come before make_records: the buffer size and the loops of both runs all read this
    // count.
    records *= scale;

    const Bytes in = make_records();
    AlarmMotion page;
    const kvparam::page_spec &spec = page.spec();

    // An untimed pass of each way comes first, so timing starts only once their results are known
    // to agree.
    const Result h = hand_run(in);
    const Result e = engine_run(in, spec);
    if (h.text != e.text || h.saved != e.saved) {
        std::fprintf(stderr, "the engine and the hand-written loop disagree (text %s, records %s)\n",
                     h.text == e.text ? "same" : "differs", h.saved == e.saved ? "same" : "differ");
        return 1;
    }

    std::vector<double> ratios, engineTimes;
    double best_hand = 1e9;
    double best_engine = 1e9;
    for (int r = 0; r < rounds; ++r) {
        auto t0 = kvbench::Clock::now();
        const Result a = hand_run(in);
        auto t1 = kvbench::Clock::now();
        // Processor time of the engine is taken inside the wall-clock span t1 to t2: the ratio
        // uses wall time, the work line processor time.
        const kvbench::ThreadClock cpu;
        const Result b = engine_run(in, spec);
        const double engineCpu = cpu.seconds();
        auto t2 = kvbench::Clock::now();
        if (a.saved.size() != b.saved.size())
            return 1;
        const double th = kvbench::seconds(t0, t1);
        const double te = kvbench::seconds(t1, t2);
        best_hand = std::min(best_hand, th);
        best_engine = std::min(best_engine, te);
        // Each ratio pairs two runs made back to back, so a slow spell of the machine tends to
        // affect both sides.
        ratios.push_back(te / th);
        engineTimes.push_back(engineCpu);
    }
    std::sort(ratios.begin(), ratios.end());
    // With 15 rounds this is element 7, the middle one; with an even number it is the upper of the
    // two middle ones, such as element 2 of 4.
    const double ratio = ratios[ratios.size() / 2];
    std::printf("%d motion records rendered, parsed and saved: engine %.2f ms, hand-written loop %.2f ms (best of %d); "
                "answer %zu bytes\n",
                records, best_engine * 1e3, best_hand * 1e3, rounds, e.text.size());
    kvbench::printWork("param_engine render, parse and save, per record", scale, records, kvbench::medianOf(engineTimes));
    char figure[96];
    std::snprintf(figure, sizeof figure, "engine %.2f ms / loop %.2f ms", best_engine * 1e3, best_hand * 1e3);
    char ratio_text[32];
    std::snprintf(ratio_text, sizeof ratio_text, "%.2f", ratio);
    // The comparison is strict and uses the unrounded ratio: 1.996 prints as 2.00 and still
    // passes, while exactly 2 misses. The goal text is a literal, so a change to the constant must
    // be repeated here.
    kvbench::printResult(kvbench::format("param engine %d x AlarmMotion", records), figure, ratio_text, "< 2", ratio < goal ? "yes" : "NO");
    return ratio < goal ? 0 : 3;
}

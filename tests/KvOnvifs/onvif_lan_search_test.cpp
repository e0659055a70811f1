// LAN search of the ONVIF adapter: the order and de-duplication of the
// results, and a search over two local addresses inside a private network
// namespace (nothing leaves the machine) where one camera answers both probes.
#include "KvWideLetters.h"
#include "NetNamespace.h"
#include "OnvifSim.h"

#include "KvOnvif.h"
#include "onvif/adapter/onvif_lan_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

// Tells the two runs of a LanSearch test apart. While it is unset or empty, the test starts itself
// again inside a namespace and judges the output; with a non-empty value, the same test body goes
// on to do the search.
const char *const kInsideVar = "KV_ONVIF_LAN_SEARCH_NETNS";

nvc_probe_item_s probeItem(const char *mac, const char *ip, int port = 8080)
{
    nvc_probe_item_s i{};
    // The item starts zeroed and the copy stops one byte short of the field, so the last byte
    // stays a terminator even when the text is too long.
    std::strncpy(i.mac, mac, sizeof i.mac - 1);
    std::strncpy(i.ipv4Address, ip, sizeof i.ipv4Address - 1);
    i.port = port;
    std::strcpy(i.name, "Cam");
    std::strcpy(i.hardware, "HW");
    std::strcpy(i.manufacturer, "Acme");
    return i;
}

// Calls the result builder directly, without a network. Of the six items, "00-aa-01" leads because
// it has eight characters; the five-character addresses follow from "00-cc" down to "00-aa", and
// the four-character "0-dd" ends the list. Plain descending text order would have put "00-aa-01"
// behind "00-bb".
TEST(LanSearchResults, longer_then_greater_mac_first_and_one_record_per_mac)
{
    const std::vector<nvc_probe_item_s> found{probeItem("00-aa", "10.0.0.1"), probeItem("00-cc", "10.0.0.2"),
                                              probeItem("00-bb", "10.0.0.3", 0), probeItem("00-cc", "10.0.0.4"),
                                              probeItem("0-dd", "10.0.0.5"), probeItem("00-aa-01", "10.0.0.6")};
    const std::vector<SearchDevRsp> r = kv_onvifs::search_done::records(found);
    std::vector<std::string> macs;
    for (const SearchDevRsp &x : r)
        macs.emplace_back(x.mac_addr);
    EXPECT_EQ(macs, (std::vector<std::string>{"00-aa-01", "00-cc", "00-bb", "00-aa", "0-dd"}));
    EXPECT_STREQ(r[1].ip, "10.0.0.2"); // the first of two with the same MAC stays
    EXPECT_EQ(r[2].web_port, 80u);     // no port: 80
    EXPECT_EQ(r[1].web_port, 8080u);
    EXPECT_STREQ(r[1].device_type, "Cam");
    EXPECT_STREQ(r[1].device_name, "HW");
    EXPECT_STREQ(r[1].manufacturer, "Acme");
    EXPECT_EQ(r[1].channel_num, 1u);
    EXPECT_EQ(r[1].net_mode, 0u);
    EXPECT_EQ(r[1].netmask[0], 0);
}

// What a search reported. The mutex covers both the records and the count of end marks, since the
// callback writes them and the test body reads them.
struct Found {
    std::mutex m;
    std::vector<SearchDevRsp> records;
    int ends = 0;
};

// Search callback; user is the test's Found, which must outlive the search. A null record is the
// end mark and is counted, not stored. Records are copied, so nothing here depends on the pointer
// after the return.
int collect(const SearchDevRsp *rsp, void *user)
{
    auto *f = static_cast<Found *>(user);
    std::lock_guard<std::mutex> lock(f->m);
    if (rsp)
        f->records.push_back(*rsp);
    else
        ++f->ends;
    return 0;
}

TEST(LanSearch, two_local_addresses_one_camera_give_one_record_and_the_end_mark)
{
    if (qEnvironmentVariableIsEmpty(kInsideVar)) {
        QString output;
        int code = -1;
        const std::string name = "LanSearch.two_local_addresses_one_camera_give_one_record_and_the_end_mark";
        // The extra shell command gives loopback a second address before the test runs, so the
        // inner run has two addresses to probe from.
        if (!kvtest::runInsideNamespace(name, kInsideVar, output, code,
                                        QStringLiteral("ip addr add 127.0.0.3/8 dev lo && ")))
            GTEST_SKIP() << "no private network namespace here: " << output.toStdString();
        EXPECT_EQ(code, 0) << output.toStdString();
        // An exit code of 0 is not enough: googletest also returns it when the test was skipped or
        // the filter matched nothing. The summary line proves that one test really ran and passed.
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        return;
    }

    QJsonArray devices;
    // The last twelve digits of the endpoint, 001a2b3c4d5e, are where the expected MAC
    // 00-1a-2b-3c-4d-5e comes from.
    devices.append(QJsonObject{{"xaddrs", "http://127.0.0.2:8080/onvif/device_service"},
                               {"scopes", "onvif://www.onvif.org/name/Cam1 onvif://www.onvif.org/hardware/HW2 "
                                          "onvif://www.onvif.org/manufacturer/Acme"},
                               {"endpoint", "urn:uuid:2419d68a-2dd2-21b2-a205-001a2b3c4d5e"}});
    OnvifSim responder(QJsonObject{{"devices", devices}},
                       {QStringLiteral("--discovery"), QStringLiteral("--answer-from"), QStringLiteral("127.0.0.2")});
    // WS-Discovery probes go to UDP port 3702, so with the simulator on another port the search
    // would find nothing.
    ASSERT_EQ(responder.port(), 3702);
    ASSERT_EQ(kv_onvifs::search::local_addresses().size(), 2u);

    Found f;
    EXPECT_TRUE(KvOnvifSetSearchTimeout(1, 0, 2));
    KvNetSearchDevParam p{};
    p.callback = collect;
    p.user = &f;
    void *search = KvOnvifSearchDevStart(&p);
    ASSERT_NE(search, nullptr);
    KvOnvifSearchDevStop(&search); // waits for the probes; the results are reported by then
    EXPECT_EQ(search, nullptr);
    // The timeouts are set without naming a search, so they are put back for whatever runs later
    // in this process.
    KvOnvifSetSearchTimeout(5, 5, 5);

    // A set, because the test asks which addresses probed and not how many probes each one sent.
    std::set<std::string> senders;
    for (const QJsonObject &o : responder.requests(QStringLiteral("Probe")))
        senders.insert(o.value("from").toString().toStdString());
    EXPECT_EQ(senders, (std::set<std::string>{"127.0.0.1", "127.0.0.3"}));
    std::lock_guard<std::mutex> lock(f.m);
    EXPECT_EQ(f.ends, 1);
    ASSERT_EQ(f.records.size(), 1u);
    EXPECT_STREQ(f.records[0].ip, "127.0.0.2");
    EXPECT_EQ(f.records[0].web_port, 8080u);
    EXPECT_STREQ(f.records[0].device_type, "Cam1");
    EXPECT_STREQ(f.records[0].device_name, "HW2");
    EXPECT_STREQ(f.records[0].manufacturer, "Acme");
    EXPECT_STREQ(f.records[0].mac_addr, "00-1a-2b-3c-4d-5e");
}

// A camera may write its name, hardware and maker in its scopes unescaped:
// each reaches the search record whole while it fits the record's field
// (27 bytes of the type, 35 of the name, 31 of the maker), and one byte more
// keeps the letters that fit whole, never half a letter. Six cameras, 名 and
// 😀 at N - 1, N and N + 1 bytes of each field, answer one search.
TEST(LanSearch, a_found_cameras_long_texts_keep_whole_letters)
{
    if (qEnvironmentVariableIsEmpty(kInsideVar)) {
        QString output;
        int code = -1;
        if (!kvtest::runInsideNamespace("LanSearch.a_found_cameras_long_texts_keep_whole_letters", kInsideVar,
                                        output, code))
            GTEST_SKIP() << "no private network namespace here: " << output.toStdString();
        EXPECT_EQ(code, 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        return;
    }
    constexpr std::size_t kType = 27;  // device_type, from the name
    constexpr std::size_t kName = 35;  // device_name, from the hardware
    constexpr std::size_t kMaker = 31; // manufacturer
    // What is needed to rebuild the expected texts of one camera once its record is found again by
    // MAC.
    struct Camera {
        std::string letter;
        int offset;
        std::string mac;
    };
    std::vector<Camera> cameras;
    QJsonArray devices;
    for (const std::string &letter : kvtest::wideLetters()) {
        for (int offset : {-1, 0, 1}) {
            const int n = int(cameras.size());
            char mac[18];
            // The MAC and the endpoint end in the same number, so n = 3 gives 00-1a-2b-3c-4d-03 on
            // both sides. They must differ between cameras, because records with an equal MAC are
            // merged into one.
            std::snprintf(mac, sizeof mac, "00-1a-2b-3c-4d-%02x", n);
            char uuid[64];
            std::snprintf(uuid, sizeof uuid, "urn:uuid:2419d68a-2dd2-21b2-a205-001a2b3c4d%02x", n);
            cameras.push_back({letter, offset, mac});
            // An offset of -1 becomes a huge unsigned value, but the sum wraps back to the wanted
            // length: 27 - 1 gives 26.
            const std::string scopes = "onvif://www.onvif.org/name/" + kvtest::lettersOf(kType + offset, letter) +
                                       " onvif://www.onvif.org/hardware/" + kvtest::lettersOf(kName + offset, letter) +
                                       " onvif://www.onvif.org/manufacturer/" +
                                       kvtest::lettersOf(kMaker + offset, letter);
            devices.append(QJsonObject{{"xaddrs", QStringLiteral("http://127.0.0.%1:8080/onvif/device_service").arg(n + 2)},
                                       {"scopes", QString::fromStdString(scopes)},
                                       {"endpoint", QString::fromLatin1(uuid)}});
        }
    }
    OnvifSim responder(QJsonObject{{"devices", devices}}, {QStringLiteral("--discovery")});
    ASSERT_EQ(responder.port(), 3702);
    Found f;
    EXPECT_TRUE(KvOnvifSetSearchTimeout(1, 0, 2));
    KvNetSearchDevParam p{};
    p.callback = collect;
    p.user = &f;
    void *search = KvOnvifSearchDevStart(&p);
    ASSERT_NE(search, nullptr);
    KvOnvifSearchDevStop(&search);
    KvOnvifSetSearchTimeout(5, 5, 5);
    std::lock_guard<std::mutex> lock(f.m);
    ASSERT_EQ(f.records.size(), cameras.size());
    for (const Camera &c : cameras) {
        SCOPED_TRACE(std::to_string(c.letter.size()) + "-byte letters, " + std::to_string(c.offset) + " byte(s) past each field");
        // Records come sorted by MAC and not in the order of the cameras, so each is looked up by
        // its MAC.
        const auto r = std::find_if(f.records.begin(), f.records.end(),
                                    [&](const SearchDevRsp &x) { return c.mac == x.mac_addr; });
        ASSERT_NE(r, f.records.end()) << c.mac;
        EXPECT_EQ(std::string(r->device_type), kvtest::keptOf(kType + c.offset, c.letter, kType));
        EXPECT_EQ(std::string(r->device_name), kvtest::keptOf(kName + c.offset, c.letter, kName));
        EXPECT_EQ(std::string(r->manufacturer), kvtest::keptOf(kMaker + c.offset, c.letter, kMaker));
    }
}

} // namespace

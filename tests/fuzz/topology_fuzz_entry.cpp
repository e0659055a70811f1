/*
 * Hands the topology page up to five switch replies per input, has it rebuild its tree from
 * another root, and empties it again. The switches and the page are built once on first use and
 * shared by all inputs, so the scene is cleared both before and after each one. A reply first goes
 * through the record converters, whose results are checked, and then to the page's own analysis.
 * Its position in the array decides which switch it speaks for.
 */
#include "topology_fuzz_entry.h"

#include "DeviceIteminfo.h"
#include "KvNetTopology.h"
#include "kvGraphicsView.h"
#include "kvRectItem.h"
#include "kvTopologyRecords.h"
#include "kv_fuzz_check.h"

#include <QApplication>
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace {

constexpr int kTopologySwitches = 5;
constexpr uint kTopologyPorts = 8;
constexpr int kTopologySwitchClass = 7;
constexpr quint64 kTopologySwitchCode = 0x4B760700012F0901ULL;

// Five configured switches, online over HTTPS, and the page they feed.
struct TopologySurroundings {
    TopologySurroundings()
    {
        // QApplication takes argc by reference and keeps using argv, so both must outlive this
        // constructor; as statics they last as long as the application object.
        static int argc = 1;
        static char name[] = "kv_topology_fuzzer";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) {
            // The platform plugin is picked while QApplication is constructed, so the variable has
            // to be set first. A value from the environment is left alone.
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            new QApplication(argc, argv);
        }
        for (int i = 1; i <= kTopologySwitches; ++i) {
            auto dev = std::make_unique<DeviceIteminfo>(nullptr);
            dev->m_id = i;
            dev->m_macAddr = QStringLiteral("00-1a-2b-00-00-%1").arg(i, 2, 10, QLatin1Char('0'));
            dev->m_name = QStringLiteral("Switch %1").arg(i);
            dev->m_address = QStringLiteral("192.168.1.%1").arg(i);
            dev->m_channelNum = kTopologyPorts;
            dev->m_devType = kTopologySwitchClass;
            dev->m_devSubType = kTopologySwitchCode;
            dev->m_connectStatus = 1;
            dev->m_realProtocol = 1;
            // The raw pointer has to be taken before the move on the next line, which leaves dev
            // null.
            list << dev.get();
            switches.push_back(std::move(dev));
        }
        // The device source captures its own copy of the list, so it does not depend on this
        // object's member; the devices it points to are still owned by switches.
        const QList<DeviceIteminfo *> configured = list;
        kvtopology::setDeviceSource([configured] { return configured; });
        page = std::make_unique<KvNetTopology>();
        page->collectionTimer()->stop();
    }
    std::vector<std::unique_ptr<DeviceIteminfo>> switches;
    QList<DeviceIteminfo *> list;
    std::unique_ptr<KvNetTopology> page;
};

// Each element is converted here apart from the page's analysis. A missing or mistyped "data"
// reads as an empty object, so both loops run zero times; an element that is no object is still
// converted, as an empty one.
void checkElements(const QJsonObject &reply)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    for (const QJsonValue &v : data.value(QStringLiteral("port_dev")).toArray()) {
        const _PortdevInfo info = kvtopology::portDevFromJson(v.toObject());
        kvfuzz::require(!info.strMac.contains(QLatin1Char(':')), "a MAC is kept with dashes");
        kvfuzz::require(info.nDevType >= kvtopology::kKindSwitch && info.nDevType <= kvtopology::kKindOther,
                        "a device kind is known");
        // The results of these two calls are dropped: they run so that the comparison sees the raw
        // MAC text and the second conversion sees whatever the first produced.
        kvtopology::sameMac(info.strMac, v.toObject().value(QStringLiteral("dev_mac")).toString());
        kvtopology::otherDevOf(info);
    }
    for (const QJsonValue &v : data.value(QStringLiteral("other_dev")).toArray())
        kvtopology::otherDevFromJson(v.toObject());
}

TopologySurroundings *surroundings()
{
    static TopologySurroundings *s = new TopologySurroundings; // lives to the end of the process
    return s;
}

} // namespace

void kvfuzz_topology_init() { surroundings(); }

int kvfuzz_topology(const std::uint8_t *data, std::size_t size)
{
    TopologySurroundings *s = surroundings();
    // Malformed JSON, or a top level that is not an array, gives an empty array; the page is then
    // cleared and started without a single reply.
    const QJsonArray replies
        = QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(data), int(size))).array();
    KvNetTopology &page = *s->page;
    page.OnclearSceneRes();
    page.view()->startCollection(s->list);
    // Keeps the index within the five switches: seven replies give n = 5, and the last two are
    // ignored.
    const int n = std::min(int(replies.size()), kTopologySwitches);
    for (int i = 0; i < n; ++i) {
        const QJsonObject reply = replies.at(i).toObject();
        checkElements(reply);
        page.OnAnalyseSwitchRes(reply, s->switches.at(size_t(i)).get(), 0);
    }
    const QList<kvRectItem *> placed = page.levelItems().values();
    // A root picked by a later click builds again from the same records.
    if (page.rootSwitchItem() && n > 1) {
        for (kvRectItem *node : placed) {
            if (node != page.rootSwitchItem() && node->m_nDevType == kvtopology::kKindSwitch) {
                // Leaves the loop straight after the rebuild, so no pointer in placed, which was
                // gathered before it, is used again.
                page.ResettoMap(node);
                break;
            }
        }
    }
    page.OnclearSceneRes();
    // What the input posted (the scene's update notices) is delivered as the
    // event loop would: left queued, it grew with every input, and libFuzzer
    // took each input for a possible leak and scanned the whole heap for it.
    kvfuzz::deliverPosted();
    return 0;
}

// A free repeat-visitor search (no face groups) of 20,000 captures in 4,000
// clusters of five, through the device role of http_peers.py over loopback:
// feature pages, one filter step per cluster with the whole pending set,
// the key captures, the library match and the first page's pictures.
// Figures: filter requests, bytes sent, and the client's own time (processor
// time of the GUI thread from the search click to the first page shown,
// the simulator's own time excluded) beside a reference measured in the same
// run: serialising the same requests alone. Goal: within 2× the reference.
// The exchange fixes the requests: one search, one feature page per 5,000
// captures, one filter step per visitor carrying the whole pending set and
// one record request per visitor, the match, one picture per visitor of
// page 1 and its library lookup. A search that sends any other number, or
// forms any other number of visitors, reads as a miss: the reference
// counts only the requests the exchange requires.
// Each request is written out when it leaves, alone, and dropped: that time
// is the reference and is taken off the client's. Holding the requests
// instead would make every filter step copy the pending set the request
// still shares, work the client never does.
// Growth: the same search of a sixteenth of the captures (1,250) runs first;
// the client's time per byte the exchange requires is judged at the full
// search against it (work lines of scales 1 and 16: the exchange itself
// grows faster than the captures, each filter step carrying the pending set).
//
//   bench_repeat_visitors_free [--captures N]
#include "BenchFrames.h"
#include "DeviceIteminfo.h"
#include "FaceOperateObj.h"
#include "FaceOperateServices.h"
#include "KvDateTimeEdit.h"
#include "KvNetworkSerial.h"
#include "KvRepeatVisitors.h"
#include "KvRepeatVisitorsRules.h"
#include "KvRepeatVisitorsTableModel.h"
#include "KvSearchPicWidget.h"
#include "httpObj.h"
#include "kvBaseLineEdit.h"
#include "kvChannelData.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kClusterSize = 5;
constexpr double kGoal = 2.0;
constexpr int kTimeoutMs = 30 * 60 * 1000;
const QDateTime kFirst(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC);

// Captures of one day; cluster k is person k, seen five times an hour apart.
QJsonObject catalogue(int captures)
{
    QJsonArray faces;
    const int clusters = captures / kClusterSize;
    for (int i = 0; i < captures; ++i) {
        const int person = i % clusters;
        const qint64 start = kFirst.toSecsSinceEpoch() + (i / clusters) * 3600 + person % 3000;
        faces.append(QJsonObject{{"UUId", QStringLiteral("c%1").arg(i)},
                                 {"Person", person},
                                 {"FtId", i},
                                 {"Chn", 0},
                                 {"StartTime", double(start)},
                                 {"EndTime", double(start + 2)},
                                 {"SnapId", i}});
    }
    return {{"faces", faces}};
}

int startPeer(QProcess &peer, const QString &catalogueFile)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KV_AI_CATALOGUE", catalogueFile);
    env.insert("KV_AI_CATALOGUE_STATIC", "1");
    peer.setProcessEnvironment(env);
    peer.setProgram("/usr/bin/python3");
    peer.setArguments({KV_BENCH_DEVICE_PEER, "device"});
    peer.start();
    if (!peer.waitForReadyRead(10000))
        return 0;
    return int(peer.readLine().trimmed().toUInt());
}

} // namespace

struct Outcome {
    bool started = false;
    bool shown = false;
    bool kept = false;
    double client = 0;
    double reference = 0;
    qint64 bytes = 0;
};

// One free search of the catalogue of that many captures.
Outcome measure(int captures)
{
    Outcome out;
    QTemporaryDir dir;
    const QString file = dir.filePath("ai.json");
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return out;
    f.write(QJsonDocument(catalogue(captures)).toJson(QJsonDocument::Compact));
    f.close();
    QProcess peer;
    const int port = startPeer(peer, file);
    if (port <= 0) {
        std::fprintf(stderr, "the device simulator did not start\n");
        return out;
    }
    if (const int apart = kvbench::moveOffOwnProcessors(int(peer.processId())))
        std::printf("the device simulator runs apart, on %d processors this benchmark does not use\n", apart);

    QNetworkAccessManager manager;
    kvhttp::setSharedManager(&manager);
    DeviceIteminfo dev(nullptr);
    dev.m_id = 1;
    dev.m_name = "Recorder";
    dev.m_connectStatus = 1;
    dev.m_logined = true;
    dev.m_realProtocol = 0;
    dev.m_realIp = dev.m_address = "127.0.0.1";
    dev.m_realPort = dev.m_port = port;
    dev.m_cookie = "session=5f2c1e9d";
    dev.m_token = "tok-81af";
    dev.m_httpObj = new httpObj(&dev, &dev);
    dev.m_networkSerial = new KvNetworkSerial(&dev);
    QObject::connect(dev.m_httpObj, &httpObj::HttpResp, &dev, &DeviceIteminfo::recHttpResp);
    dev.m_faceOperate = new FaceOperateObj(&dev);
    kvChannelData channel;
    channel.setDeviceID(dev.deviceId());
    channel.setNO(0);

    // The roads are the client's own; sends are counted on the way.
    double reference = 0; // processor time spent writing the requests out
    qint64 bytes = 0;
    int requests = 0;
    int filters = 0;
    bool ended = false;
    KvRepeatVisitors::Env &e = KvRepeatVisitors::env();
    const auto send = e.send;
    e.send = [&](DeviceIteminfo *d, const QJsonObject &request, const QString &path, bool queued) {
        const double t0 = kvbench::threadCpuSeconds();
        bytes += QJsonDocument(request).toJson(QJsonDocument::Compact).size();
        reference += kvbench::threadCpuSeconds() - t0;
        ++requests;
        filters += request.value("msgType").toString() == QLatin1String("AI_filterSnapedFaces") ? 1 : 0;
        return send(d, request, path, queued);
    };
    e.message = [&](int id, bool) {
        std::fprintf(stderr, "message %d\n", id);
        ended = true;
    };
    e.startWait = [](QWidget *, int) {};
    e.stopWait = [] {};
    e.checkedChannels = [&] { return QList<kvChannelData *>{&channel}; };

    KvRepeatVisitors page;
    page.resize(1100, 800);
    page.m_PicWidget->setFixedSize(1000, 700);
    page.onDeviceChosen(&dev);
    page.m_pDateStart->setDateTime(QDateTime(kFirst.date(), QTime(0, 0)));
    page.m_pDateEnd->setDateTime(QDateTime(kFirst.date(), QTime(23, 59, 59)));
    QObject::connect(page.m_pWidPic, &KvSearchPicWidget::addPicFinish, [&] { ended = true; });

    QElapsedTimer wall;
    wall.start();
    const double cpu0 = kvbench::threadCpuSeconds();
    page.OnSearchClick();
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (ended || wall.elapsed() > kTimeoutMs)
            loop.quit();
    });
    check.start(50);
    loop.exec();
    const double client = kvbench::threadCpuSeconds() - cpu0 - reference;
    const double wallSeconds = wall.elapsed() / 1000.0;
    // The least the exchange asks for this catalogue (see the head of the file).
    const int clusters = captures / kClusterSize;
    const int pageSize = kvvisitors::pageSizeFor(page.m_PicWidget->width(), page.m_PicWidget->height());
    const int required = 1 + (captures + kvvisitors::kFeatureSlice - 1) / kvvisitors::kFeatureSlice + 2 * clusters +
                         1 + std::min(clusters, pageSize) + 1;
    const bool exchangeKept = requests == required && filters == clusters && page.visitors().size() == clusters;

    std::printf("repeat visitors, free search of %d captures: %s, %d visitors, %d filter requests, "
                "%d requests (the exchange requires %d), %.1f MB sent\n",
                captures, page.m_pWidPic->faceTiles().isEmpty() ? "no page" : "page 1 shown",
                int(page.visitors().size()), filters, requests, required, bytes / 1e6);
    std::printf("client %.2f s processor time (wall %.1f s with the simulator), reference %.2f s: %.2f× "
                "(goal within %.1f×)\n",
                client, wallSeconds, reference, reference > 0 ? client / reference : 0.0, kGoal);
    peer.kill();
    peer.waitForFinished(5000);
    kvhttp::setSharedManager(nullptr);
    // A search that never showed its first page measured nothing.
    out.started = true;
    out.shown = !page.m_pWidPic->faceTiles().isEmpty();
    out.kept = exchangeKept;
    out.client = client;
    out.reference = reference;
    out.bytes = bytes;
    e.send = send;
    return out;
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kvbench::warnIfUnoptimised("bench_repeat_visitors_free");
    QLoggingCategory::setFilterRules("*.debug=false");
    int captures = 20000;
    for (int i = 1; i + 1 < argc; ++i)
        if (!std::strcmp(argv[i], "--captures"))
            captures = std::max(kClusterSize * 2, std::atoi(argv[++i]));

    kvfaceops::installServices();
    KvRepeatVisitorsTableModel::installInRegistry();
    // The growth's 1x: a sixteenth of the captures, in clusters of the same size.
    const int small = std::max(kClusterSize * 2, captures / 16 / kClusterSize * kClusterSize);
    const Outcome few = measure(small);
    if (!few.started)
        return 1;
    kvbench::printWork("repeat_visitors_free client time, per byte the exchange requires", 1, double(few.bytes),
                       few.client);
    const Outcome all = measure(captures);
    if (!all.started)
        return 1;
    kvbench::printWork("repeat_visitors_free client time, per byte the exchange requires", 16, double(all.bytes),
                       all.client);
    const double client = all.client, reference = all.reference;
    const bool shown = all.shown, exchangeKept = all.kept;
    const bool met = kvbench::printJudged(
        kvbench::format("repeat_visitors_free %d captures vs serialising its requests", captures),
        kvbench::format("%.2f s processor (reference %.2f)", client, reference),
        shown && exchangeKept && reference > 0 ? client / reference : -1, kvbench::format("<= %.0f", kGoal));
    return met ? 0 : 3;
}

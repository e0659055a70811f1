// The face search page over one recorder holding 200,000 snapped faces of
// one day, through the device role of http_peers.py over loopback: the
// count, the listing in slices, page 1 shown, then 50 flips to the next page.
// Figures: the client's own time (processor time of the GUI thread, the
// simulator's own time excluded) from the count reply to page 1 shown and
// per flip, beside a reference measured in the same run: decoding the same
// replies with QJsonDocument alone; peak and resident memory across the
// flips. Goals: page 1 within 2x the reference, memory flat across flips.
#include "AiPeerAids.h"
#include "BenchFrames.h"
#include "FaceIdPageAids.h"
#include "FaceOperateServices.h"
#include "KvDateTimeEdit.h"
#include "KvFaceImageWidget.h"
#include "KvFaceSearchRecords.h"
#include "KvSearchPicWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double kPageGoal = 2.0;
constexpr int kFlips = 50;
constexpr int kTimeoutMs = 3 * 60 * 1000;
const QDateTime kDay(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC);

QByteArray catalogue(int faces)
{
    QJsonArray list;
    for (int i = 0; i < faces; ++i) {
        const qint64 at = kDay.toSecsSinceEpoch() + i * 86000LL / faces;
        list.append(QJsonObject{{"UUId", QStringLiteral("f%1").arg(i)},
                                {"Chn", i % 4},
                                {"StartTime", double(at)},
                                {"EndTime", double(at + 2)},
                                {"FaceImage", "aGVsbG8="}});
    }
    // The listing carries no pictures, as a device answers it: page 1 asks
    // for its faces by UUId.
    const QJsonObject knobs{{kvfacesearch::kPathFaceListing,
                             QJsonObject{{"drop", QJsonArray{"FaceImage"}}}}};
    return QJsonDocument(QJsonObject{{"faces", list}, {"knobs", knobs}}).toJson(QJsonDocument::Compact);
}

// Resident and peak resident memory of this process, in MB.
QPair<double, double> memoryMb()
{
    QFile f("/proc/self/status");
    double rss = 0;
    double hwm = 0;
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                rss = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
            else if (line.startsWith("VmHWM:"))
                hwm = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
    return {rss, hwm};
}

// Decoding the replies alone, serialised as they arrived.
double referenceSeconds(const QList<QJsonObject> &replies)
{
    QList<QByteArray> bytes;
    for (const QJsonObject &r : replies)
        bytes << QJsonDocument(r).toJson(QJsonDocument::Compact);
    const double t0 = kvbench::threadCpuSeconds();
    qint64 keys = 0;
    for (const QByteArray &b : bytes)
        keys += QJsonDocument::fromJson(b).object().size();
    const double t = kvbench::threadCpuSeconds() - t0;
    return keys >= 0 ? t : 0.0;
}

// Waits in an event loop, polled every 20 ms, so that the wait spends no
// processor time of its own on the GUI thread.
bool waitUntil(const std::function<bool()> &done)
{
    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done() || wall.elapsed() > kTimeoutMs)
            loop.quit();
    });
    check.start(20);
    if (!done())
        loop.exec();
    return done();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("KV_TEST_SOURCE_DIR"))
        qputenv("KV_TEST_SOURCE_DIR", KV_BENCH_TEST_SOURCES);
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules("*.debug=false");
    if (qEnvironmentVariableIsEmpty("KV_PROGRAM_DIR"))
        qputenv("KV_PROGRAM_DIR", QCoreApplication::applicationDirPath().toUtf8());
    qRegisterMetaType<QJsonObject>();
    kvfaceops::installServices();
    pickertest::loadLanguage();
    kvbench::warnIfUnoptimised("bench_face_search_pages");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int faces = 200000;
    int flips = kFlips;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--faces"))
            faces = std::max(100, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--flips"))
            flips = std::max(0, std::atoi(argv[++i]));
    }

    QTemporaryDir dir;
    QFile f(dir.filePath("faces.json"));
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    f.write(catalogue(faces));
    f.close();
    // The catalogue never changes during the run: the simulator reads it once.
    qputenv("KV_AI_CATALOGUE_STATIC", "1");
    QProcess peer;
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const int port = aitest::startAiDevicePeer(peer, f.fileName(), qEnvironmentVariable("KV_BENCH_PEER_LOG"));
    if (port <= 0) {
        std::fprintf(stderr, "the device simulator did not start\n");
        return 1;
    }
    QNetworkAccessManager manager;
    kvhttp::setSharedManager(&manager);

    int status = 0;
    bool missed = false; // the goal; status says whether the search worked at all
    {
        faceidtest::TwoDeviceTree tree;
        faceidtest::WaitCloser waits;
        aitest::openHttpSession(tree.gate, port);
        QList<QJsonObject> replies;
        QElapsedTimer wall;
        double cpu0 = 0;
        KvFaceID::setReplyParser([&](KvFaceID *, DeviceIteminfo *, const QJsonObject &data) {
            if (replies.isEmpty()) {
                wall.start();
                cpu0 = kvbench::threadCpuSeconds();
            }
            replies << data; // shared, not copied
            if (qEnvironmentVariableIsSet("KV_BENCH_TRACE"))
                std::fprintf(stderr, "reply %s\n", qPrintable(data.value("MsgId").toString()));
        });
        KvFaceID page(true, nullptr);
        page.resize(1280, 800);
        page.show();
        if (!tree.check(101, true) || !tree.check(102, true) || !tree.check(103, true) || !tree.check(104, true)) {
            std::fprintf(stderr, "the channel could not be ticked\n");
            status = 1;
        }
        QApplication::processEvents();
        page.form().m_pDateStart->setDateTime(QDateTime(kDay.date(), QTime(0, 0)));
        page.form().m_pDateEnd->setDateTime(QDateTime(kDay.date(), QTime(23, 59, 59)));
        auto firstShown = [&] {
            const QList<KvFaceImageWidget *> tiles = page.form().m_pSearchPic->faceTiles();
            return tiles.isEmpty() ? QString() : page.form().m_pSearchPic->recordOf(tiles.first()).value("UUId").toString();
        };
        page.form().m_pBtnSearch->click();
        if (status == 0 && !waitUntil([&] { return !firstShown().isEmpty(); })) {
            std::fprintf(stderr, "page 1 was not shown: %s\n", qPrintable(pickertest::lastNotice()));
            status = 1;
        }
        const double client = kvbench::threadCpuSeconds() - cpu0;
        const double wallSeconds = wall.elapsed() / 1000.0;
        const double reference = referenceSeconds(replies);
        const int firstReplies = replies.size();
        const QPair<double, double> afterPage1 = memoryMb();
        std::printf("face search pages, %d faces: page 1 after %d replies: client %.3f s processor time "
                    "(wall %.2f s with the simulator), reference %.3f s: %.2fx (goal within %.1fx)\n",
                    faces, firstReplies, client, wallSeconds, reference, reference > 0 ? client / reference : 0.0,
                    kPageGoal);
        const bool pageMet = kvbench::printJudged(
            "face_search_pages page 1 vs decoding the replies alone",
            kvbench::format("%.3f s processor (reference %.3f)", client, reference),
            reference > 0 ? client / reference : -1, kvbench::format("<= %.0f", kPageGoal));
        missed = !pageMet;

        double flipClient = 0;
        double flipWall = 0;
        QList<QJsonObject> flipReplies;
        QList<QPair<double, double>> memory;
        for (int i = 0; i < flips && status == 0; ++i) {
            const QString before = firstShown();
            replies.clear();
            const double c0 = kvbench::threadCpuSeconds();
            QElapsedTimer w;
            w.start();
            page.form().m_pBtnNext->click();
            if (!waitUntil([&] { const QString now = firstShown(); return !now.isEmpty() && now != before; })) {
                std::fprintf(stderr, "flip %d did not show its page\n", i + 1);
                status = 1;
            }
            flipClient += kvbench::threadCpuSeconds() - c0;
            flipWall += w.elapsed() / 1000.0;
            flipReplies << replies;
            memory << memoryMb();
        }
        const double flipReference = referenceSeconds(flipReplies);
        std::printf("%d flips: client %.3f s processor time (wall %.2f s), %d replies decoded alone %.3f s\n",
                    memory.size(), flipClient, flipWall, int(flipReplies.size()), flipReference);
        std::printf("memory MB after page 1: resident %.1f, peak %.1f\n", afterPage1.first, afterPage1.second);
        for (int i : {0, 9, 24, flips - 1})
            if (i >= 0 && i < memory.size())
                std::printf("memory MB after flip %d: resident %.1f, peak %.1f\n", i + 1, memory[i].first,
                            memory[i].second);
        if (memory.size() > 1) {
            const double growth = memory.last().first - memory.first().first;
            std::printf("resident growth from flip 1 to %d: %.1f MB (goal flat)\n", memory.size(), growth);
        }
        KvFaceID::setReplyParser(nullptr);
    }
    peer.kill();
    peer.waitForFinished(5000);
    kvhttp::setSharedManager(nullptr);
    return status != 0 ? status : missed ? 3 : 0;
}

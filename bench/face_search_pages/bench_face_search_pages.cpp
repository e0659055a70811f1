// The face search page over one recorder holding 200,000 snapped faces of
// one day, each with a JPEG face picture, through the device role of
// http_peers.py over loopback: the count, the listing in slices, page 1
// shown, then 50 flips to the next page.
// Figures: the client's own time (processor time of the GUI thread, the
// simulator's own time excluded) from the count reply to page 1 shown, the
// best of several searches, and for the flips, each beside a reference
// measured in the same run: decoding the same replies alone (QJsonDocument,
// then the Base64 and the JPEG of every picture they carry), the best of
// several passes; peak and resident memory across the flips. Goals: page 1 and the flips each within 2x their
// reference, memory flat across flips. A flip that does not show a full new
// page from exactly the page's requests (one per picture) reads as a miss.
// Printed beside the flips, without a goal: the same 28 requests' transport
// alone, which the flips' reference leaves out, plus their decoding.
// Growth: page 1 is also shown over a sixteenth of the faces (12,500), in a
// run of this program of its own (--growth-child); the client's time for
// page 1 per face the recorder holds is judged at the full count against it
// (work lines of scales 1 and 16).
//
//   bench_face_search_pages [--faces N] [--flips F]
#include "AiPeerAids.h"
#include "BenchFrames.h"
#include "DeviceIteminfo.h"
#include "FaceIdPageAids.h"
#include "FaceOperateServices.h"
#include "KvDateTimeEdit.h"
#include "KvFaceImageWidget.h"
#include "KvFaceSearchRecords.h"
#include "KvSearchPicWidget.h"
#include "httpObj.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>
#include <string>

namespace {

constexpr double kPageGoal = 2.0;
constexpr int kFlips = 50;
constexpr int kPerPage = 28;
constexpr int kReferencePasses = 7;
// Page 1 is searched this many times and the best taken, as its reference
// is: one search moves with whatever else the machine does.
constexpr int kPageSearches = 5;
// Passes of page 1's paced reference (each lasts as long as the search).
constexpr int kPacedPasses = 3;
// Passes of the flips' transport alone (each lasts as long as a flip).
constexpr int kTransportPasses = 3;
constexpr int kTimeoutMs = 3 * 60 * 1000;
const QDateTime kDay(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC);

// A face crop as a recorder stores it: 200 x 250 pixels, JPEG, some 10 kB.
QString facePicture()
{
    QImage image(200, 250, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient shade(0, 0, 200, 250);
    shade.setColorAt(0, QColor(182, 140, 116));
    shade.setColorAt(1, QColor(64, 52, 48));
    painter.fillRect(image.rect(), shade);
    painter.setBrush(QColor(224, 186, 160));
    painter.drawEllipse(40, 30, 120, 160);
    for (int i = 0; i < 400; ++i) // texture, so the picture does not compress to nothing
        painter.fillRect((i * 37) % 200, (i * 53) % 250, 3, 3, QColor((i * 7) % 256, (i * 11) % 256, (i * 13) % 256));
    painter.end();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return QString::fromLatin1(jpeg.toBase64());
}

// The pages shown lie at either end of the day (oldest or newest first):
// the faces there carry their picture, the rest (never asked for) a stub,
// which keeps the simulator's copy of 200,000 faces within memory.
QByteArray catalogue(int faces, int shownPages)
{
    const QString picture = facePicture();
    const int pictured = (shownPages + 1) * kPerPage;
    QJsonArray list;
    for (int i = 0; i < faces; ++i) {
        const qint64 at = kDay.toSecsSinceEpoch() + i * 86000LL / faces;
        const bool shown = i < pictured || i >= faces - pictured;
        list.append(QJsonObject{{"UUId", QStringLiteral("f%1").arg(i)},
                                {"Chn", i % 4},
                                {"StartTime", double(at)},
                                {"EndTime", double(at + 2)},
                                {"FaceImage", shown ? picture : QStringLiteral("aGVsbG8=")}});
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

// Decoding the replies alone, serialised as they arrived: the JSON, then
// every picture they carry (Base64, then the JPEG). The best of several
// passes, as one pass moves with whatever else the machine does. Paced, each
// reply is decoded at the moment after the pass's start at which the client
// had it (arrivalsMs), idle in between as the client was: a processor that
// sleeps between replies decodes each one slower than back to back (here the
// same 780 kB listing took 0.14 s twenty times back to back and 0.21-0.27 s
// with 100 ms between).
double referenceSeconds(const QList<QJsonObject> &replies, const QList<qint64> &arrivalsMs = {},
                        int passes = kReferencePasses)
{
    QList<QByteArray> bytes;
    for (const QJsonObject &r : replies)
        bytes << QJsonDocument(r).toJson(QJsonDocument::Compact);
    const bool paced = arrivalsMs.size() == bytes.size();
    double best = 0;
    for (int pass = 0; pass < passes; ++pass) {
        QElapsedTimer since;
        since.start();
        const double t0 = kvbench::threadCpuSeconds();
        qint64 pixels = 0;
        for (int i = 0; i < bytes.size(); ++i) {
            if (paced) {
                const qint64 wait = arrivalsMs.at(i) - arrivalsMs.first() - since.elapsed();
                if (wait > 0)
                    QThread::msleep(quint64(wait));
            }
            const QJsonObject data = QJsonDocument::fromJson(bytes.at(i)).object();
            for (const QJsonValue &v : data.value("SnapedFaceInfo").toArray()) {
                const QString picture = v.toObject().value("FaceImage").toString();
                if (!picture.isEmpty())
                    pixels += QImage::fromData(QByteArray::fromBase64(picture.toLatin1())).width();
            }
        }
        const double t = kvbench::threadCpuSeconds() - t0;
        if (pixels >= 0 && (pass == 0 || t < best))
            best = t;
    }
    return best;
}

// The transport alone of a flip's requests: the same picture requests (one
// UUId each, the same body and session headers) posted one after the other
// to the same peer through a QNetworkAccessManager of its own, each reply
// read whole and nothing decoded. The GUI thread's processor time, the best
// of several passes; the thread sleeps between replies as in a flip.
double transportSeconds(DeviceIteminfo *dev, int port, const QStringList &uuids, int passes)
{
    QNetworkAccessManager manager;
    const QUrl url(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(kvfacesearch::kPathFaceById));
    QList<QByteArray> bodies;
    for (const QString &uuid : uuids) {
        const QByteArray json =
            QJsonDocument(kvfacesearch::facesByIdRequest(QJsonArray{uuid}, 0)).toJson(QJsonDocument::Compact);
        bodies << (dev->acceptsGzip() ? httpObj::GzipCompress(json) : json);
    }
    double best = -1;
    for (int pass = 0; pass < passes; ++pass) {
        const double t0 = kvbench::threadCpuSeconds();
        qint64 bytes = 0;
        for (const QByteArray &body : qAsConst(bodies)) {
            QNetworkRequest request(url);
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json;charset=UTF-8"));
            request.setRawHeader("X-csrftoken", dev->sessionToken().toLatin1());
            request.setRawHeader("Cookie", dev->sessionCookie().toLatin1());
            if (dev->acceptsGzip())
                request.setRawHeader("Content-Encoding", "gzip");
            QNetworkReply *reply = manager.post(request, body);
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            QTimer::singleShot(kTimeoutMs, &loop, &QEventLoop::quit);
            if (!reply->isFinished())
                loop.exec();
            if (!reply->isFinished() || reply->error() != QNetworkReply::NoError) {
                reply->deleteLater();
                return -1;
            }
            bytes += reply->readAll().size();
            reply->deleteLater();
        }
        const double t = kvbench::threadCpuSeconds() - t0;
        if (bytes > 0 && (best < 0 || t < best))
            best = t;
    }
    return best;
}

// For lining a trace up with a profiler's clock (perf record -k CLOCK_MONOTONIC).
double monotonicSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

int pictureCount(const QList<QJsonObject> &replies)
{
    int n = 0;
    for (const QJsonObject &r : replies)
        for (const QJsonValue &v : r.value("SnapedFaceInfo").toArray())
            n += v.toObject().contains("FaceImage") ? 1 : 0;
    return n;
}

// Waits in an event loop that looks again only when the grid was filled,
// so that the wait spends next to no processor time on the GUI thread.
bool waitUntil(KvSearchPicWidget *grid, const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    const QMetaObject::Connection filled = QObject::connect(grid, &KvSearchPicWidget::addPicFinish, &loop, [&] {
        if (done())
            loop.quit();
    });
    limit.start(kTimeoutMs);
    if (!done())
        loop.exec();
    QObject::disconnect(filled);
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
    bool growthChild = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--faces") && i + 1 < argc)
            faces = std::max(100, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--flips") && i + 1 < argc)
            flips = std::max(0, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--growth-child"))
            growthChild = true;
    }
    if (!growthChild) {
        // The growth's 1x: page 1 over a sixteenth of the faces, in a run of its own; its work line is ours.
        const std::string self = QCoreApplication::applicationFilePath().toStdString();
        const std::string child =
            kvbench::runCapture("'" + self + "' --growth-child --flips 0 --faces " + std::to_string(faces / 16));
        std::istringstream lines(child);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("@work\t", 0) == 0)
                std::printf("%s\n", line.c_str());
    }

    QTemporaryDir dir;
    QFile f(dir.filePath("faces.json"));
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    f.write(catalogue(faces, flips + 1));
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
    if (const int apart = kvbench::moveOffOwnProcessors(int(peer.processId())))
        std::printf("the device simulator runs apart, on %d processors this benchmark does not use\n", apart);
    QNetworkAccessManager manager;
    kvhttp::setSharedManager(&manager);

    int status = 0;
    bool missed = false; // the goal; status says whether the search worked at all
    {
        faceidtest::TwoDeviceTree tree;
        faceidtest::WaitCloser waits;
        aitest::openHttpSession(tree.gate, port);
        QList<QJsonObject> replies;
        QList<qint64> arrivalsMs; // of each reply, after the first
        QElapsedTimer wall;
        double cpu0 = 0;
        KvFaceID::setReplyParser([&](KvFaceID *, DeviceIteminfo *, const QJsonObject &data) {
            if (replies.isEmpty()) {
                wall.start();
                cpu0 = kvbench::threadCpuSeconds();
                arrivalsMs.clear();
            }
            replies << data; // shared, not copied
            arrivalsMs << wall.elapsed();
            if (qEnvironmentVariableIsSet("KV_BENCH_TRACE"))
                std::fprintf(stderr, "reply %s at %.6f\n", qPrintable(data.value("MsgId").toString()),
                             monotonicSeconds());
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
        KvSearchPicWidget *grid = page.form().m_pSearchPic;
        // Each search empties the grid at once and fills it with page 1 again.
        double client = -1;
        double wallSeconds = 0;
        double reference = -1;
        double backToBack = -1;
        int firstReplies = -1;
        for (int search = 0; search < kPageSearches && status == 0; ++search) {
            replies.clear();
            page.form().m_pBtnSearch->click();
            if (!waitUntil(grid, [&] { return !firstShown().isEmpty(); })) {
                std::fprintf(stderr, "page 1 was not shown: %s\n", qPrintable(pickertest::lastNotice()));
                status = 1;
                break;
            }
            const double searchClient = kvbench::threadCpuSeconds() - cpu0;
            const double searchWall = wall.elapsed() / 1000.0;
            if (qEnvironmentVariableIsSet("KV_BENCH_TRACE"))
                std::fprintf(stderr, "page 1 shown at %.6f\n", monotonicSeconds());
            const double searchReference = referenceSeconds(replies, arrivalsMs, kPacedPasses);
            const double searchBackToBack = referenceSeconds(replies);
            std::printf("page 1, search %d of %d: client %.3f s processor time (wall %.2f s), %d replies decoded "
                        "alone %.3f s as they came, %.3f s back to back\n",
                        search + 1, kPageSearches, searchClient, searchWall, int(replies.size()), searchReference,
                        searchBackToBack);
            if (firstReplies >= 0 && replies.size() != firstReplies) {
                std::fprintf(stderr, "search %d got %d replies, the first %d\n", search + 1, int(replies.size()),
                             firstReplies);
                status = 1;
            }
            firstReplies = replies.size();
            if (client < 0 || searchClient < client) {
                client = searchClient;
                wallSeconds = searchWall;
            }
            if (reference < 0 || searchReference < reference)
                reference = searchReference;
            if (backToBack < 0 || searchBackToBack < backToBack)
                backToBack = searchBackToBack;
        }
        const QPair<double, double> afterPage1 = memoryMb();
        std::printf("face search pages, %d faces: page 1 after %d replies, best of %d searches: client %.3f s "
                    "processor time (wall %.2f s with the simulator), reference %.3f s (decoded as they came; "
                    "%.3f s back to back, %.2fx): %.2fx (goal within %.1fx)\n",
                    faces, firstReplies, kPageSearches, client, wallSeconds, reference, backToBack,
                    backToBack > 0 ? client / backToBack : 0.0, reference > 0 ? client / reference : 0.0,
                    kPageGoal);
        const bool pageMet = kvbench::printJudged(
            "face_search_pages page 1 vs decoding the replies alone",
            kvbench::format("%.3f s processor (reference %.3f)", client, reference),
            status == 0 && reference > 0 ? client / reference : -1, kvbench::format("<= %.0f", kPageGoal));
        missed = !pageMet;
        if (status == 0)
            kvbench::printWork("face_search_pages page 1 shown, per face the recorder holds", growthChild ? 1 : 16,
                               faces, client);

        double flipClient = 0;
        double flipWall = 0;
        double flipReference = 0;
        int flipReplyCount = 0;
        double lastFlipPaced = -1;
        double lastFlipBackToBack = -1;
        QList<QPair<double, double>> memory;
        // Each flip shows a full new page of pictures, each asked for once.
        bool flipsWhole = flips > 0;
        for (int i = 0; i < flips && status == 0; ++i) {
            const QString before = firstShown();
            replies.clear();
            const double c0 = kvbench::threadCpuSeconds();
            QElapsedTimer w;
            w.start();
            page.form().m_pBtnNext->click();
            if (!waitUntil(grid, [&] { const QString now = firstShown(); return !now.isEmpty() && now != before; })) {
                std::fprintf(stderr, "flip %d did not show its page\n", i + 1);
                status = 1;
            }
            flipClient += kvbench::threadCpuSeconds() - c0;
            flipWall += w.elapsed() / 1000.0;
            const int tiles = grid->faceTiles().size();
            if (replies.size() != kPerPage || pictureCount(replies) != kPerPage || tiles != kPerPage) {
                std::fprintf(stderr, "flip %d: %d replies, %d pictures, %d tiles (want %d each)\n", i + 1,
                             int(replies.size()), pictureCount(replies), tiles, kPerPage);
                flipsWhole = false;
            }
            // Each flip's replies are decoded alone at once and let go, so
            // that memory shows what the page keeps.
            const double backToBackFlip = referenceSeconds(replies);
            flipReference += backToBackFlip;
            flipReplyCount += replies.size();
            // The last flip's replies also decoded at the moments they came,
            // as page 1's reference is: printed only.
            if (i == flips - 1 && arrivalsMs.size() == replies.size()) {
                lastFlipPaced = referenceSeconds(replies, arrivalsMs, kPacedPasses);
                lastFlipBackToBack = backToBackFlip;
            }
            replies.clear();
            memory << memoryMb();
        }
        const int flipCount = std::max(1, int(memory.size()));
        // What the flips' reference leaves out: every flip's 28 picture
        // requests over HTTP, one after the other, which the page must make.
        QStringList lastPage;
        for (KvFaceImageWidget *tile : grid->faceTiles())
            lastPage << grid->recordOf(tile).value("UUId").toString();
        const double transport =
            status == 0 && !lastPage.isEmpty() ? transportSeconds(tree.gate, port, lastPage, kTransportPasses) : -1;

        std::printf("%d flips: client %.3f s processor time (%.1f ms a flip; wall %.2f s, %.2f s a flip), "
                    "%d replies decoded alone %.3f s (%.1f ms a flip)\n",
                    int(memory.size()), flipClient, 1000 * flipClient / flipCount, flipWall, flipWall / flipCount,
                    flipReplyCount, flipReference, 1000 * flipReference / flipCount);
        const bool flipsMet = kvbench::printJudged(
            kvbench::format("face_search_pages %d flips vs decoding their replies alone", flips),
            kvbench::format("%.1f ms processor a flip (reference %.1f)", 1000 * flipClient / flipCount,
                            1000 * flipReference / flipCount),
            status == 0 && flipsWhole && flipReference > 0 ? flipClient / flipReference : -1,
            kvbench::format("<= %.0f", kPageGoal));
        missed = missed || !flipsMet;
        if (transport > 0) {
            const double perFlip = flipReference / flipCount;
            std::printf("a flip's %d requests' transport alone (Qt's HTTP client, the same requests to the same peer, "
                        "best of %d passes): %.1f ms; with decoding their replies %.1f ms a flip\n",
                        int(lastPage.size()), kTransportPasses, 1000 * transport, 1000 * (transport + perFlip));
            kvbench::printResult(
                kvbench::format("face_search_pages %d flips vs their requests' transport and decoding", flips),
                kvbench::format("%.1f ms processor a flip (transport %.1f, decoding %.1f)",
                                1000 * flipClient / flipCount, 1000 * transport, 1000 * perFlip),
                kvbench::format("%.2f", flipClient / flipCount / (transport + perFlip)), "-", "-");
        } else {
            std::printf("the requests' transport alone could not be measured\n");
        }
        if (lastFlipPaced > 0)
            std::printf("the last flip's replies decoded alone as they came: %.1f ms (back to back %.1f ms)\n",
                        1000 * lastFlipPaced, 1000 * lastFlipBackToBack);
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

// The built client shows the simulator's moving live pictures (each channel
// its own test pattern with its number and a running clock): in every cell
// of the restored live grid the picture keeps changing, no picture stays
// on screen longer than a second. A snapshot of a playing cell, taken with
// its control bar's first button, is a JPEG file named .jpg.
#include "ClientUnderX.h"
#include "KvTestSupport.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>

#include <algorithm>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

using namespace clientx;

constexpr qint64 kMaxStillMs = 1000;
constexpr qint64 kWatchMs = 6000;

class ClientLiveMotion : public ClientUnderX {
protected:
    void SetUp() override
    {
        ClientUnderX::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (std::uint32_t ch = 0; ch < 4; ++ch)
            for (std::uint8_t stream : {std::uint8_t(0), std::uint8_t(1)}) {
                const std::string path = std::string(KV_DEVSIM_LIVE_DIR) + "/ch" + std::to_string(ch + 1) +
                                         (stream == 0 ? "_main.h264" : "_sub.h264");
                std::vector<devsim::Frame> own = devsim::load_video_fixture(
                    path, false, uint16_t(stream == 0 ? KV_DEVSIM_LIVE_MAIN_WIDTH : KV_DEVSIM_LIVE_SUB_WIDTH),
                    uint16_t(stream == 0 ? KV_DEVSIM_LIVE_MAIN_HEIGHT : KV_DEVSIM_LIVE_SUB_HEIGHT));
                ASSERT_EQ(own.size(), 100u) << path; // ten seconds at ten a second
                media.set_live_channel_frames(ch, stream, std::move(own));
            }
    }

    // A digest of the pixels of a screen rectangle.
    QByteArray digest(const QRect &r)
    {
        XSync(m_x, False);
        XImage *img = XGetImage(m_x, DefaultRootWindow(m_x), r.x(), r.y(), unsigned(r.width()), unsigned(r.height()),
                                AllPlanes, ZPixmap);
        if (!img)
            return QByteArray();
        QCryptographicHash hash(QCryptographicHash::Sha1);
        for (int y = 0; y < r.height(); y += 2)
            for (int x = 0; x < r.width(); x += 2) {
                const unsigned long p = XGetPixel(img, x, y);
                hash.addData(reinterpret_cast<const char *>(&p), sizeof p);
            }
        XDestroyImage(img);
        return hash.result();
    }
    // The picture of a cell without its frame.
    static QRect inner(const QRect &cell) { return cell.adjusted(8, 8, -8, -8); }
};

TEST_F(ClientLiveMotion, every_cell_of_the_live_grid_moves_and_no_picture_stays_a_second)
{
    ASSERT_NO_FATAL_FAILURE(seedAndStart({}));
    QList<QRect> cells;
    ASSERT_TRUE(waitFor([&] { return (cells = gridWindows()).size() == 4; }, kStartMs))
        << cells.size() << " cells\n" << output().right(4000).constData();
    // The pictures arrive: the cell is no longer one flat colour.
    auto showsPicture = [&](const QRect &cell) {
        const pvscreen::Rgb a = pixel(cell.center());
        const pvscreen::Rgb b = pixel(cell.left() + cell.width() / 8, cell.top() + cell.height() / 2);
        const pvscreen::Rgb d = pixel(cell.right() - cell.width() / 8, cell.top() + cell.height() / 4);
        return !pvscreen::near(a, b) || !pvscreen::near(a, d);
    };
    ASSERT_TRUE(waitFor([&] { return std::all_of(cells.begin(), cells.end(), showsPicture); }, kStartMs))
        << output().right(4000).constData();
    saveScreen(QStringLiteral("client_live_motion.png"));

    // Watch all four: the longest time any cell's picture stays the same.
    QVector<QByteArray> last(cells.size());
    QVector<qint64> changedAt(cells.size(), 0);
    QVector<qint64> longestStill(cells.size(), 0);
    QVector<int> changes(cells.size(), 0);
    QElapsedTimer clock;
    clock.start();
    for (int c = 0; c < cells.size(); ++c)
        last[c] = digest(inner(cells[c]));
    while (clock.elapsed() < kWatchMs && running()) {
        for (int c = 0; c < cells.size(); ++c) {
            const QByteArray now = digest(inner(cells[c]));
            const qint64 t = clock.elapsed();
            if (now != last[c]) {
                longestStill[c] = std::max(longestStill[c], t - changedAt[c]);
                changedAt[c] = t;
                last[c] = now;
                ++changes[c];
            }
        }
    }
    for (int c = 0; c < cells.size(); ++c) {
        longestStill[c] = std::max(longestStill[c], clock.elapsed() - changedAt[c]);
        EXPECT_LE(longestStill[c], kMaxStillMs) << "cell " << c << " stood still, " << changes[c] << " changes";
        EXPECT_GE(changes[c], int(kWatchMs / kMaxStillMs)) << "cell " << c;
    }
    EXPECT_TRUE(running());
}

// The .jpg files below a folder.
QStringList jpegFiles(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, {QStringLiteral("*.jpg")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    return out;
}

TEST_F(ClientLiveMotion, a_snapshot_of_a_live_cell_is_a_jpeg_file)
{
    ASSERT_NO_FATAL_FAILURE(seed({}));
    {
        // The operator picked JPEG snapshots (the client's default is PNG).
        QSettings settings(install.appDir() + QLatin1Char('/') + kvtest::programName().toLower() +
                               QStringLiteral(".ini"),
                           QSettings::IniFormat);
        settings.setValue(QStringLiteral("file/CaptureType"), 0);
    }
    ASSERT_NO_FATAL_FAILURE(start());
    QList<QRect> cells;
    ASSERT_TRUE(waitFor([&] { return (cells = gridWindows()).size() == 4; }, kStartMs))
        << output().right(4000).constData();
    ASSERT_TRUE(waitFor([&] { return !pvscreen::near(pixel(cells[0].center()), pixel(cells[0].left() + 20, cells[0].center().y())); }));
    ASSERT_TRUE(jpegFiles(install.root()).isEmpty());
    constexpr int kBarHeight = 30;
    // A click the bar misses while it comes up is given again.
    QStringList files;
    QRect button;
    const bool written = waitFor([&] {
        moveTo(cells[0].center());
        if (!kvtest::waitUntil([&] { return snapshotButton(cells[0], &button); }, clientWaitMs(3000)) ||
            !click(button.center()))
            return false;
        return kvtest::waitUntil([&] { return !(files = jpegFiles(install.root())).isEmpty(); },
                                 clientWaitMs(3000));
    });
    saveScreen(QStringLiteral("client_snapshot_taken.png"), cells[0].left(), cells[0].bottom() - 3 * kBarHeight, cells[0].width(), 3 * kBarHeight);
    ASSERT_TRUE(written) << install.root().toStdString() << "\nlast button: " << button.x() << ',' << button.y()
                         << "\n" << output().right(4000).constData();
    // Whole once its size holds still; then read back.
    QFile file(files.first());
    ASSERT_TRUE(waitFor([&] {
        const qint64 before = QFileInfo(file).size();
        kvtest::waitUntil([] { return false; }, 200);
        return before > 0 && QFileInfo(file).size() == before;
    }));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(3);
    EXPECT_EQ(head, QByteArray("\xFF\xD8\xFF", 3)) << files.first().toStdString();
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                           QStringLiteral("stream=codec_name,width,height"), QStringLiteral("-of"),
                                           QStringLiteral("csv=p=0"), files.first()});
    ASSERT_TRUE(probe.waitForFinished(kvtest::deadlineMs(kStartMs)));
    const QString seen = QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
    EXPECT_TRUE(seen.startsWith(QLatin1String("mjpeg,"))) << seen.toStdString();
    // The picture of the stream the cell shows, not a thumbnail of it.
    const QStringList fields = seen.split(QLatin1Char(','));
    ASSERT_EQ(fields.size(), 3) << seen.toStdString();
    EXPECT_GE(fields[1].toInt(), KV_DEVSIM_LIVE_SUB_WIDTH) << seen.toStdString();
    EXPECT_GE(fields[2].toInt(), KV_DEVSIM_LIVE_SUB_HEIGHT) << seen.toStdString();
}

} // namespace

// The built client shows the simulator's moving live pictures (each channel
// its own test pattern with its number and a running clock): in every cell
// of the restored live grid the picture keeps changing, no picture stays
// on screen longer than a second.
#include "ClientUnderX.h"

#include <QCryptographicHash>
#include <QElapsedTimer>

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
                    path, false, uint16_t(stream == 0 ? 320 : 160), uint16_t(stream == 0 ? 240 : 120));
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

} // namespace

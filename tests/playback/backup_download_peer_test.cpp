// A clip cut from the cut dialog to an MP4 file on the workstation, through
// the backup page, the task model, the real device wrapper and the
// simulated recorder: one minute of 25 frames a second comes out as about
// 1500 frames with rising time stamps, as ffprobe reads them.
#include "DeviceIteminfo.h"
#include "DownloadRecordings.h"
#include "DownloadSim.h"
#include "KvTestSupport.h"
#include "MediaSim.h"
#include "WrapperTestDevice.h"
#include "Widget_Playback_DownloadRecord_Cut.h"
#include "devBase.h"
#include "kvChannelData.h"
#include "kvPBBackupRecordModel.h"
#include "kvPlayVideoBackupWidget.h"
#include "kvPlaybackBackup.h"
#include "kvTreeEnv.h"
#include "kv_sdk_wrapper.h"
#include "ops_test_util.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

constexpr quint64 kDevice = 31;
constexpr std::uint64_t kFrameUs = 40000; // 25 frames a second

class Env : public kvTreeEnv {
public:
    DeviceIteminfo *deviceById(quint64 id) override { return id == kDevice ? device : nullptr; }
    int loginMode() override { return 0; }
    DeviceIteminfo *device = nullptr;
};

std::uint64_t utcUs(int h, int m, int s)
{
    return std::uint64_t(QDateTime(QDate(2024, 3, 5), QTime(h, m, s), Qt::UTC).toSecsSinceEpoch()) * 1000000ull;
}

// The fixture's pictures repeated at 25 frames a second from `from` for `seconds`.
devsim::DownloadRecording minute(std::uint64_t from, int seconds)
{
    const auto base = devsim::load_video_fixture(devsim::fixture_path("media_live.h264"), false, 96, 64);
    devsim::DownloadRecording r;
    const std::uint32_t total = std::uint32_t(seconds) * 1000000u / kFrameUs;
    for (std::uint32_t n = 1; n <= total; ++n) {
        devsim::Frame c = base[(n - 1) % base.size()];
        std::memcpy(c.data() + 8, &n, 4);
        const std::uint64_t t = from + std::uint64_t(n - 1) * kFrameUs;
        std::memcpy(c.data() + 16, &t, 8);
        r.frames.push_back(c);
    }
    r.end = kvwraptest::record_time(from + std::uint64_t(seconds) * 1000000ull);
    return r;
}

// Presentation times of the video frames, in seconds.
std::vector<double> frameTimes(const std::string &path)
{
    const std::string cmd = "ffprobe -v error -select_streams v:0 -show_entries packet=pts_time -of csv=p=0 '" +
                            path + "' 2>/dev/null";
    std::vector<double> out;
    if (FILE *f = ::popen(cmd.c_str(), "r")) {
        char line[128];
        while (std::fgets(line, sizeof line, f))
            out.push_back(std::atof(line));
        ::pclose(f);
    }
    return out;
}

TEST(BackupDownloadPeer, cut_of_one_minute_downloads_to_mp4)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    kvwraptest::WrapperTestDevice sim;
    Env env;
    kvTreeEnv::install(&env);
    DeviceIteminfo device(nullptr);
    device.m_id = qlonglong(kDevice);
    device.m_conn = devBase::createDev(0);
    env.device = &device;
    kvChannelData channel;
    channel.m_deviceId = kDevice;
    channel.m_no = 1;
    channel.m_name = QStringLiteral("Gate");

    devsim::DownloadDevice dl(sim.sim());
    const devsim::DownloadRecording rec = minute(utcUs(9, 40, 0), 60);
    dl.script({rec});
    device.m_conn->m_devHandle = sim.login();
    ASSERT_NE(device.m_conn->m_devHandle, nullptr) << sim.status().joined();

    {
        // What the time line holds for the window: the recording 09:40-11:00.
        KvBackupRecordFile file;
        file.unionFlag = 2;
        file.recordType = 4;
        file.begin = kvplaybackbackup::fromDateTime(QDateTime(QDate(2024, 3, 5), QTime(9, 40, 0)));
        file.end = kvplaybackbackup::fromDateTime(QDateTime(QDate(2024, 3, 5), QTime(11, 0, 0)));
        file.size = 80 * 60 * 100000;
        KvDownload_Cut cut;
        cut.channel = &channel;
        cut.begin = kvplaybackbackup::fromDateTime(QDateTime(QDate(2024, 3, 5), QTime(9, 40, 0)));
        cut.end = kvplaybackbackup::fromDateTime(QDateTime(QDate(2024, 3, 5), QTime(9, 41, 0)));
        cut.files << file;

        Widget_Playback_DownloadRecord_Cut dialog(QTime(8, 0, 0), QTime(11, 0, 0));
        dialog.setDownloadPath(dir.path());
        dialog.mp4Radio()->setChecked(true);
        dialog.SetCutInfo(cut, 0);
        ASSERT_GT(dialog.InitDownloadWnd(true), 0.0);
        QSignalSpy done(&dialog, SIGNAL(doneRequest(ResultType, QObject *)));
        dialog.downloadFile();
        ASSERT_EQ(done.count(), 1);
        ASSERT_EQ(dialog.m_mapDownloadFile.size(), 1);
        const QString target = dialog.m_mapDownloadFile.firstKey();
        EXPECT_TRUE(target.endsWith(QStringLiteral(".mp4"))) << target.toStdString();

        kvPlayVideoBackupWidget backup;
        backup.addRemoteBackupByTime(dialog.m_mapDownloadFile, dialog.isNeedEncry());
        ASSERT_EQ(backup.model()->tasks().size(), 1);
        ASSERT_TRUE(kvtest::waitUntil([&] { return backup.model()->tasks().at(0)->status == Finished; }, 60000))
            << backup.model()->tasks().at(0)->status;
        dl.stop();

        const std::string probe = opstest::probe(target.toStdString());
        ASSERT_EQ(probe.rfind("h264,", 0), 0u) << probe;
        const int frames = std::atoi(probe.c_str() + 5);
        EXPECT_NEAR(frames, 1500, 25);
        const std::vector<double> times = frameTimes(target.toStdString());
        ASSERT_FALSE(times.empty());
        for (std::size_t i = 1; i < times.size(); ++i)
            ASSERT_GT(times[i], times[i - 1]) << "frame " << i;
        const auto requests = dl.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_TRUE(requests[0].by_time);
    }

    devBase *conn = device.m_conn;
    device.m_conn = nullptr;
    conn->m_devHandle = nullptr;
    devBase::destroyDev(&conn);
    kvTreeEnv::install(nullptr);
}

} // namespace

// The speaker manager over the real speaker library and GStreamer's RTSP
// server with a back-channel: the library's reports cross from its threads
// to the manager's and reach the window that opened the intercom.
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "IPSpeakerManager.h"
#include "KvIPsound.h"
#include "KvTestSupport.h"
#include "rtsp_test_util.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace kvspeaker;

constexpr int kPeerReportWaitMs = 60000;

// Runs the same intercom twice against one server that accepts admin/secret. Only the password
// differs, so the differing code and text come from the login result.
TEST(SpeakerManagerPeer, an_intercom_reports_its_connection_or_its_refused_login_to_the_window)
{
    const QString lang = kvtest::programDir() + QStringLiteral("/Language/ENU.xml");
    // Loads the language file only if text 1 is still empty, so strings already loaded in this
    // process are kept.
    if (QFile::exists(lang) && LoadStringFromID(1).isEmpty())
        InitXmlLanguage(lang);
    kvipsound::setCalls(kvipsound::Calls()); // the library itself
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    rtsptest::py_peer server;
    ASSERT_TRUE(server.start(QStringLiteral("rtsp_gst_backchannel_server.py"),
                             {dir.filePath(QStringLiteral("received.ulaw")), QStringLiteral("/MainStream"),
                              QStringLiteral("admin"), QStringLiteral("secret")}))
        << server.errors().toStdString();
    // The speaker below is given an address but no port, so connections to RTSP's default port 554
    // are sent to the port the test server got.
    KvIPsoundRedirectPort("554", server.port().c_str());

    const struct {
        const char *password;
        int code;
        int textId;
    } cases[] = {{"secret", 1, 2801}, {"wrong", 2, 2802}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.password);
        DeviceIteminfo speaker(nullptr);
        speaker.m_name = QStringLiteral("Hall");
        speaker.m_address = QStringLiteral("127.0.0.1");
        speaker.m_user = QStringLiteral("admin");
        speaker.m_password = QString::fromLatin1(c.password);
        // Declared before the window and got, so it is destroyed after them. The window's end has
        // cut the connection by then, and the lambda cannot touch a dead got.
        IPSpeakerManager manager(nullptr);
        QObject window;
        std::vector<std::pair<int, QString>> got;
        // With the window as context object, Qt runs the lambda in the window's thread, this one,
        // so got needs no lock.
        QObject::connect(&manager, &IPSpeakerManager::ipSpeakerStatusSig, &window,
                         [&](QObject *r, DeviceIteminfo *, int code, QString text, int, int) {
                             if (r == &window)
                                 got.emplace_back(code, text);
                         });
        QString error;
        ASSERT_TRUE(manager.startIntercom(&speaker, 7, error, &window)) << error.toStdString();
        ASSERT_TRUE(kvtest::waitUntil([&] { return !got.empty(); }, kPeerReportWaitMs)) << server.errors().toStdString();
        // Only the first report is judged; later ones may follow.
        EXPECT_EQ(got.front().first, c.code);
        EXPECT_EQ(got.front().second, LoadStringFromID(c.textId));
        manager.stopIntercom(&speaker);
        // Checked without waiting: the entry must be gone once stopIntercom returns.
        EXPECT_EQ(manager.entry(&speaker), nullptr);
    }
    KvIPsoundRedirectPort("554", nullptr);
}

} // namespace

#pragma once
// Aids of the face attendance page against the device role of http_peers.py:
// one face device in the tree (pickertest's tree) logged in over HTTP with
// its own AI request object, the page made on it with a channel ticked for
// attendance, the catalogue of persons and captures the device answers from,
// and the requests it logged.
#include "AiPeerAids.h"
#include "KvTestSupport.h"
#include "AttendancePageAids.h"
#include "FacePickerAids.h"
#include "FaceOption.h"
#include "KvAttendance.h"
#include "KvAttendanceTimeLine.h"
#include "KvFaceDevBtn.h"
#include "KvXPComboBox.h"
#include "kvBaseLineEdit.h"
#include "KvDateTimeEdit.h"
#include "kvAttendanceCompareWidget.h"
#include "kvAttendanceDelegates.h"
#include "kvChannelData.h"
#include "kvGroupData.h"
#include "kvWaitingDialog.h"

#include <QCheckBox>
#include <QTimer>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <optional>

namespace pagetest {

constexpr quint64 kDevId = 7;
constexpr qint64 kFirstFace = (qint64(1) << 32) + 100; // beyond 32 bits, as recorders give them

using Logged = aitest::LoggedRequest;

inline qint64 faceId(int n) { return kFirstFace + n; }

// Face records of persons 0..count-1 of the "Staff" group, ticked for the search.
inline QList<QJsonObject> staff(int count)
{
    QList<QJsonObject> out;
    for (int n = 0; n < count; ++n) {
        QJsonObject p = person(faceId(n), QStringLiteral("Person %1").arg(n + 1), pickertest::kStaffGroup);
        p.insert(QStringLiteral("bSelOnUi"), true);
        out << p;
    }
    return out;
}

// Each person's captures over the dates: arriving at 08:00 + n minutes and
// leaving at 17:40, and a midday capture, all with scene pictures; the
// captures of one person and date come in the order lunch, leave, arrive.
inline QJsonArray monthOfCaptures(int persons, const QList<QDate> &dates, int chn = 0)
{
    QJsonArray out;
    for (const QDate &d : dates) {
        for (int n = 0; n < persons; ++n) {
            const QString tag = QStringLiteral("%1-%2-").arg(d.toString(QStringLiteral("MMdd"))).arg(n);
            out.append(capture(faceId(n), d, QTime(12, 0), QTime(12, 1), tag + "lunch", chn, true));
            out.append(capture(faceId(n), d, QTime(17, 40), QTime(17, 45), tag + "leave", chn, true));
            out.append(capture(faceId(n), d, QTime(8, 0).addSecs(60 * n), QTime(8, 2).addSecs(60 * n), tag + "arrive",
                               chn, true));
        }
    }
    return out;
}

// The device tree of the page: pickertest's face device "Gate NVR" (group
// 10, channels "Gate 1".."Gate 4" as tree nodes 101..104, online, no face
// groups listed) under the device root, and the custom-group root, with the
// device's online icons and its face ability.
class AttendanceTree : public pickertest::FaceTree {
public:
    explicit AttendanceTree(quint64 deviceId = kDevId)
        : FaceTree(deviceId, pickertest::FaceTreeShape{false, true})
    {
        env.abil[deviceId].face = true; // the page's tree lists face devices only
        model->updateGrpIconStatusForDev(device);
    }
};

// The tree's row of a channel, found by its name as the operator finds it.
inline QModelIndex treeChannelRow(kvTreeModel *model, const QString &name, const QModelIndex &parent = QModelIndex())
{
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex i = model->index(r, 0, parent);
        if (i.data().toString() == name && !model->hasChildren(i))
            return i;
        const QModelIndex below = treeChannelRow(model, name, i);
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}

// Ticks channel number `no` ("Gate <no + 1>") for attendance, as the tree's box does.
inline void tickAttendanceChannel(kvTreeModel *model, int no = 0)
{
    const QModelIndex row = treeChannelRow(model, QStringLiteral("Gate %1").arg(no + 1));
    ASSERT_TRUE(row.isValid());
    ASSERT_TRUE(model->setData(row, 2, KvAttendanceDelegate::AttendanceCheckRole));
    ASSERT_FALSE(model->attendanceList().isEmpty());
}

class PagePeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pickertest::loadLanguage();
        qRegisterMetaType<QJsonObject>();
        ASSERT_TRUE(dir.isValid());
        tree = std::make_unique<AttendanceTree>();
        services = std::make_unique<pickertest::FaceServices>();
        manager = std::make_unique<QNetworkAccessManager>();
        kvhttp::setSharedManager(manager.get());
        catalogue = dir.filePath(QStringLiteral("ai.json"));
        logPath = dir.filePath(QStringLiteral("log.jsonl"));
        write({});
        const int port = aitest::startAiDevicePeer(peer, catalogue, logPath);
        ASSERT_GT(port, 0);
        dev = tree->device;
        aitest::openHttpSession(dev, port);
        own = new FaceOperateObj(dev);
        dev->m_faceOperate = own;
        dev->m_faceGroups.insert(pickertest::kStaffGroup,
                                 QJsonObject{{"Id", double(pickertest::kStaffGroup)}, {"Name", "Staff"}});
        model = freshAttendanceModel();
        page = std::make_unique<KvAttendance>();
        page->resize(1280, 900);
        pickertest::clearNotice();
    }
    void TearDown() override
    {
        page.reset();
        kvwidgets::setDialogRunner(nullptr);
        KvAttendance::setSaveChooser(nullptr);
        if (peer.state() != QProcess::NotRunning) {
            peer.kill();
            peer.waitForFinished(kvtest::deadlineMs(10000));
        }
        tree.reset();
        kvhttp::setSharedManager(nullptr);
        manager.reset();
        services.reset();
    }

    void write(const QJsonObject &content) { pickertest::writeJson(catalogue, content); }

    void tickChannel(int no = 0) { tickAttendanceChannel(tree->model, no); }
    void setRange(const QDate &start, const QDate &end)
    {
        page->m_faceOption->m_pDateStart->setDateTime(QDateTime(start, QTime(0, 0)));
        page->m_faceOption->m_pDateEnd->setDateTime(QDateTime(end, QTime(23, 59, 59)));
    }
    // The persons as ticked picture tiles, the channel ticked and the range set.
    void prepare(int persons, const QList<QDate> &dates)
    {
        tickChannel();
        page->m_pComparePic->AddPicWidget(staff(persons));
        setRange(dates.first(), dates.last());
    }

    QList<Logged> requests() const { return aitest::loggedRequests(logPath); }
    QList<Logged> requestsTo(const char *path) const { return aitest::loggedRequestsTo(logPath, QLatin1String(path)); }
    // ("StartIndex", "Count") of every page request.
    QList<QPair<int, int>> pagesAsked() const
    {
        QList<QPair<int, int>> out;
        for (const Logged &r : requestsTo("/API/AI/SnapedFaces/GetByIndex"))
            out << qMakePair(r.data.value("StartIndex").toInt(), r.data.value("Count").toInt());
        return out;
    }
    static bool busy()
    {
        kvWaitingDialog *wait = Model_ServiceLocator::getWaitingDialog();
        return wait && wait->window() && wait->window()->isVisible();
    }
    // Runs start, which opens the wait; once the wait is up the device loses
    // its web session (answers of requests already out still arrive). True
    // when the wait was up and ended long before its own time-out.
    bool waitEndsWithoutSession(const std::function<void()> &start)
    {
        std::optional<aitest::WebSessionTakenAway> away;
        bool waited = false;
        QTimer::singleShot(0, [&] {
            waited = busy();
            away.emplace(dev);
        });
        QElapsedTimer clock;
        clock.start();
        start();
        EXPECT_TRUE(waited);
        EXPECT_FALSE(busy());
        return waited && clock.elapsed() < kvWaitingDialog::kDefaultTimeoutMs - 5000;
    }

    QTemporaryDir dir;
    std::unique_ptr<AttendanceTree> tree;
    std::unique_ptr<pickertest::FaceServices> services;
    std::unique_ptr<QNetworkAccessManager> manager;
    QString catalogue;
    QString logPath;
    QProcess peer;
    DeviceIteminfo *dev = nullptr;
    FaceOperateObj *own = nullptr;
    KvAttendanceTableModel *model = nullptr;
    std::unique_ptr<KvAttendance> page;
};

} // namespace pagetest

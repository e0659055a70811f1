#pragma once
// Aids of the face-picture dialog tests: the device tree of the model tests
// with one face device (four channels, a face group, the face-capable login
// answer) installed as the registry's tree; snapped and group face records
// with pictures made here; the catalogue file of the simulated AI device;
// the picking run as a page runs it, played from inside the modal run.
#include "AiTestAids.h"
#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "FaceOperateObj.h"
#include "FaceOperateServices.h"
#include "KvClientSvgPushBtn.h"
#include "KvDevParamWrap.h"
#include "KvDialogRunner.h"
#include "KvFaceImageWidget.h"
#include "KvSearchPicWidget.h"
#include "KvTestSupport.h"
#include "KvTreeView.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "SelDevFacePicDialog.h"
#include "kvPicSelwidget.h"
#include "tree_fixture.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <functional>
#include <memory>

namespace pickertest {

constexpr int kChannels = 4;
constexpr qint64 kStaffGroup = 12;
constexpr int kWaitMs = 20000;
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// The English texts and the theme's pictures and style, as the client shows them.
inline void loadLanguage()
{
    const QString lang = kvtest::programDir() + QStringLiteral("/Language/ENU.xml");
    if (QFile::exists(lang) && LoadStringFromID(1).isEmpty())
        InitXmlLanguage(lang);
    kvInitThemeResources();
    ResFun::SetCurTheme(0);
    aitest::applyThemeStyle();
}

inline bool waitFor(const std::function<bool()> &condition) { return kvtest::waitUntil(condition, kWaitMs); }

inline QString picture(int n)
{
    QImage image(40, 50, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((n * 37) % 360, 160, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

inline QString uuid(int n) { return QStringLiteral("u%1").arg(n, 5, 10, QLatin1Char('0')); }

// Snapped faces as the device keeps them (times in seconds since 1970, which
// the device role does not filter by the search window), one a minute from
// `first`, on the channels in turn; only the first `pictured` carry a picture.
inline QJsonArray snappedFaces(int count, const QDateTime &first, int pictured = 200)
{
    QJsonArray out;
    for (int n = 0; n < count; ++n) {
        const QDateTime when = first.addSecs(60 * n);
        QJsonObject face{{"UUId", uuid(n)},
                         {"SnapId", n + 1},
                         {"Chn", n % kChannels},
                         {"StartTime", double(when.toSecsSinceEpoch())},
                         {"EndTime", double(when.addSecs(2).toSecsSinceEpoch())}};
        if (n < pictured)
            face.insert(QStringLiteral("FaceImage"), picture(n));
        out.append(face);
    }
    return out;
}

inline QJsonObject groupFace(int n)
{
    return {{"Id", 900 + n}, {"GrpId", kStaffGroup}, {"Name", QStringLiteral("Staff %1").arg(n)},
            {"Image1", picture(100 + n)}};
}

// Replaced in one step: a peer reads the catalogue again for every request
// and must never see it empty or half written.
inline void writeJson(const QString &path, const QJsonObject &content)
{
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(QJsonDocument(content).toJson(QJsonDocument::Compact));
        f.commit();
    }
}

// The model tests' environment with the client's own texts.
class FaceTreeEnv : public treetest::FakeEnv {
public:
    QString text(int id) override { return LoadStringFromID(id); }
};

// What the tree holds beside the face device.
struct FaceTreeShape {
    bool faceLibraries = true; // the device's face groups, as the pickers list them
    bool customRoot = false;   // the custom-group root (node 2), as the channel pages show it
};

// One face device in the tree: node 10 "Gate NVR" under the device root,
// channels "Gate 1".."Gate 4" as nodes 101..104, the face groups "Staff" (12)
// and the stranger library (not listed), installed as the registry's tree
// while it lives.
class FaceTree {
public:
    explicit FaceTree(quint64 deviceId, const FaceTreeShape &shape = FaceTreeShape())
    {
        qRegisterMetaType<DeviceIteminfo *>();
        kvTreeEnv::install(&env);
        device = env.addDevice(deviceId, 10, QStringLiteral("Gate NVR"), 5, kChannels);
        env.online << deviceId;
        wrap.m_bApiDev = true;
        wrap.m_LoginRsp.insert(QStringLiteral("support_face_config"), true);
        env.wraps.insert(device, &wrap);
        if (shape.faceLibraries) {
            QMap<int, QJsonObject> libs;
            libs.insert(1, QJsonObject{{"Id", 11}, {"Name", "Stranger"}});
            libs.insert(2, QJsonObject{{"Id", kStaffGroup}, {"Name", "Staff"}});
            env.libs.insert(deviceId, libs);
        }
        env.storedGroups = {treetest::groupRow(1, QStringLiteral("Devices"), 0)};
        if (shape.customRoot)
            env.storedGroups << treetest::groupRow(2, QStringLiteral("Custom"), 0, 10);
        env.storedGroups << treetest::groupRow(10, QStringLiteral("Gate NVR"), 1);
        for (quint64 i = 0; i < quint64(kChannels); ++i)
            env.storedChannels.append(treetest::channelRow(101 + i, QStringLiteral("Gate %1").arg(i + 1), 10,
                                                           deviceId, i));
        Model_ServiceLocator::setTreeModelMaker([](QObject *parent) {
            auto *m = new kvTreeModel(parent);
            return Model_ServiceLocator::TreeModelParts{m, m, m};
        });
        services = std::make_unique<Model_ServiceLocator>();
        services->createServices();
        model = Model_ServiceLocator::getGroupModel();
        model->InitData(nullptr);
        model->copyGroupData(true);
        model->copyChannelData();
        model->initModel();
    }
    virtual ~FaceTree()
    {
        services.reset();
        Model_ServiceLocator::setTreeModelMaker(nullptr);
        env.devs.clear();
        kvTreeEnv::install(nullptr);
    }

    FaceTreeEnv env;
    KvDevParamWrap wrap;
    std::unique_ptr<Model_ServiceLocator> services;
    kvTreeModel *model = nullptr;
    DeviceIteminfo *device = nullptr;
};

// What a picking run gave the page.
struct PickRun {
    bool accepted = false;
    QList<QJsonObject> picked;
    int engineDuringRun = -1;
};

// Picks as a page does (SelDevFacePicDialog::pickFacePictures); `play`
// drives the open dialog and returns; the run ends with what the dialog's
// buttons asked the frame for (closed when they asked nothing).
inline PickRun pick(DeviceIteminfo *dev, const std::function<void(SelDevFacePicDialog *, Dialog_Base *)> &play)
{
    PickRun run;
    kvwidgets::setDialogRunner([&run, &play](Dialog_Base *frame) {
        auto *dialog = qobject_cast<SelDevFacePicDialog *>(frame->contentWidget());
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return int(ResultCancelled);
        run.engineDuringRun = FaceOperateObj::s_EngineType;
        int result = ResultCancelled;
        const QMetaObject::Connection done = QObject::connect(
            dialog, &Widget_DialogBase::doneRequest, [&result](ResultType r, QObject *) { result = int(r); });
        frame->show();
        play(dialog, frame);
        QObject::disconnect(done);
        return result;
    });
    run.accepted = SelDevFacePicDialog::pickFacePictures(dev, nullptr, run.picked);
    kvwidgets::setDialogRunner(nullptr);
    return run;
}

// The frame's picture once the tree has laid out what the device's events
// changed (a grab paints without running the view's pending layout).
inline void savePicture(SelDevFacePicDialog *d, Dialog_Base *frame, const QString &name)
{
    d->form().faceTree->doItemsLayout();
    QApplication::processEvents();
    aitest::savePicture(frame, name);
}

inline QStringList gridIds(SelDevFacePicDialog *d)
{
    QStringList out;
    KvSearchPicWidget *grid = d->form().m_pSearchPic;
    for (KvFaceImageWidget *tile : grid->faceTiles()) {
        const QJsonObject r = grid->recordOf(tile);
        out << (r.contains(QStringLiteral("UUId")) ? r.value(QStringLiteral("UUId")).toString()
                                                   : QString::number(r.value(QStringLiteral("Id")).toInt()));
    }
    return out;
}

inline QStringList idsOf(const QList<QJsonObject> &records)
{
    QStringList out;
    for (const QJsonObject &r : records)
        out << (r.contains(QStringLiteral("UUId")) ? r.value(QStringLiteral("UUId")).toString()
                                                   : QString::number(r.value(QStringLiteral("Id")).toInt()));
    return out;
}

// Checks or unchecks the grid tile of a record id, as the operator's click does.
inline void checkTile(SelDevFacePicDialog *d, const QString &id, bool on)
{
    KvSearchPicWidget *grid = d->form().m_pSearchPic;
    for (KvFaceImageWidget *tile : grid->faceTiles()) {
        if (idsOf({grid->recordOf(tile)}).value(0) == id) {
            tile->setChkState(on);
            return;
        }
    }
    ADD_FAILURE() << "no tile " << id.toStdString();
}

inline QStringList stripIds(SelDevFacePicDialog *d)
{
    QList<QJsonObject> records;
    for (KvFaceImageWidget *tile : d->form().facePicWidget->tiles())
        records << d->form().facePicWidget->m_faceTiles.value(tile);
    return idsOf(records);
}

struct PageButtons {
    bool first;
    bool prev;
    bool next;
    bool last;
    bool operator==(const PageButtons &o) const
    {
        return first == o.first && prev == o.prev && next == o.next && last == o.last;
    }
};

inline PageButtons pageButtons(SelDevFacePicDialog *d)
{
    const SelDevFacePicDialogForm &f = d->form();
    return {f.m_pBtnFirst->isEnabled(), f.m_pBtnPrev->isEnabled(), f.m_pBtnNext->isEnabled(),
            f.m_pBtnLast->isEnabled()};
}

inline QString lastNotice()
{
    return Msg()->popup() ? Msg()->popup()->textLabel()->text() : QString();
}

inline void clearNotice()
{
    if (Msg()->popup())
        Msg()->popup()->textLabel()->clear();
}

// The AI device's request objects installed as the program installs them;
// undone by the destructor.
struct FaceServices {
    FaceServices()
    {
        kvfaceops::installServices();
        FaceOperateObj::env().notice = [this](const QString &text) { notices << text; };
    }
    ~FaceServices()
    {
        Model_ServiceLocator::setFaceReportSink(nullptr);
        Model_ServiceLocator::setFaceOperateMaker(nullptr);
        FaceOperateObj::resetEnv();
        FaceOperateObj::s_EngineType = 0;
    }
    QStringList notices;
};

} // namespace pickertest

// The picture strip's extra-face editing on a device with a session road:
// tiles per mode, local and snapped pictures collected into one addition,
// removals, the reply codes, and replies that reach only the strip whose
// message id they carry.
#include "AiTestAids.h"
#include "CaptureTestAids.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "FaceOperateObj.h"
#include "KvClientSvgPushBtn.h"
#include "KvDialogRunner.h"
#include "KvRepeatSelSnapedFacePicDialog.h"
#include "KvRepeatVisitorsFaceImage.h"
#include "Model_MsgHelper.h"
#include "Widget_Menu_OpenPicture.h"
#include "kvPicSelwidget.h"

#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

QJsonObject extraFace(int id) { return {{"Id", id}, {"Image", capturetest::base64Png(20, 24)}, {"Note", "kept"}}; }

class ExtraFaces : public capturetest::SessionTest {
protected:
    static void SetUpTestSuite()
    {
        aitest::loadNumberedTexts();
        aitest::applyThemeStyle();
    }
    void SetUp() override
    {
        // This is a reference to the hooks all strips use, so a change takes effect at once. The
        // lambdas hold this and must not outlive the fixture.
        auto &hooks = kvPicSelwidget::extraFaceHooks();
        hooks.waitStart = [this](QWidget *, QPoint, int seconds) { waits << seconds; };
        hooks.waitStop = [this] { ++stops; };
        // An empty list stands for a chooser the user cancelled.
        hooks.chooseFiles = [this](QWidget *) { return files; };
        // No dialog opens. The runner looks at what the dialog contains: an option dialog gets
        // option_ as its choice and is accepted, and a confirmation has its text noted in asked
        // and returns confirmAnswer.
        kvwidgets::setDialogRunner([this](Dialog_Base *d) {
            if (auto *option = d->findChild<AddOptionDialog *>()) {
                option->m_nType = option_;
                return int(ResultAccepted);
            }
            asked << d->findChild<Widget_ConfirmBox *>()->messageLabel()->text();
            return int(confirmAnswer);
        });
    }
    void TearDown() override
    {
        kvwidgets::setDialogRunner(nullptr);
        kvPicSelwidget::resetExtraFaceHooks();
    }
    // A reply as the device's face object hands it to the strips.
    void reply(const QString &msgId, const QJsonArray &result)
    {
        // The signal goes to all strips connected to the device; each has to compare MsgId with
        // its own. Result holds the reply codes.
        emit ops->RepeatVisitor_rsp(QJsonObject{{"data", QJsonObject{{"MsgId", msgId}, {"Result", result}}}});
    }
    // Local picture files made here.
    QStringList makeFiles(int n)
    {
        QStringList out;
        for (int i = 0; i < n; ++i) {
            const QString path = dir.filePath(QStringLiteral("f%1.png").arg(i));
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            // The file is closed at the end of each pass, so the bytes are on disk before a strip
            // reads them.
            f.write(capturetest::png(6, 6));
            out << path;
        }
        return out;
    }

    QStringList files;
    QStringList asked;
    // 0 leads to the local file chooser and 1 to the picker of snapped faces.
    int option_ = 0;
    ResultType confirmAnswer = ResultConfirmed;
    QTemporaryDir dir;
};

TEST_F(ExtraFaces, edit_mode_ends_with_the_add_tile_and_view_mode_only_shows)
{
    kvPicSelwidget edit;
    // The second argument is the mode: 2 edits and 1 only shows. Even without faces an edit strip
    // has one tile, the add tile, known by the id -1.
    edit.RepeatAddPicWidget({}, 2, &device, nullptr);
    ASSERT_EQ(edit.repeatTiles().size(), 1);
    EXPECT_EQ(edit.repeatTiles().first()->m_picId, -1);
    EXPECT_TRUE(edit.repeatTiles().first()->m_clickEnabled);
    EXPECT_FALSE(edit.forwardButton()->isEnabled());
    EXPECT_FALSE(edit.backwardButton()->isEnabled());

    kvPicSelwidget view;
    view.RepeatAddPicWidget({extraFace(7), extraFace(8)}, 1, &device, nullptr);
    const QList<KvRepeatVisitorsFaceImage *> tiles = view.repeatTiles();
    ASSERT_EQ(tiles.size(), 2);
    EXPECT_EQ(tiles.at(0)->m_picId, 7);
    EXPECT_EQ(tiles.at(1)->m_picId, 8);
    for (KvRepeatVisitorsFaceImage *t : tiles) {
        EXPECT_FALSE(t->m_clickEnabled);
        EXPECT_TRUE(t->m_pBtnDel->isHidden());
    }
    EXPECT_TRUE(view.forwardButton()->isEnabled());
    // A rebuild replaces the tiles.
    view.RepeatAddPicWidget({extraFace(9)}, 2, &device, nullptr);
    // One face and the add tile make two; had the earlier tiles stayed, there would be four.
    ASSERT_EQ(view.repeatTiles().size(), 2);
    EXPECT_EQ(view.repeatTiles().at(0)->m_picId, 9);
    EXPECT_EQ(view.repeatTiles().at(1)->m_picId, -1);
}

TEST_F(ExtraFaces, thirty_local_files_go_in_one_addition_thirty_one_are_refused)
{
    kvPicSelwidget strip;
    // The Id given here is the face the pictures belong to, and it is sent as FaceId with each new
    // picture.
    strip.FaceConfigAddEtrFace({}, &device, QJsonObject{{"Id", 42}});
    // 31 is one over the limit. The whole choice is refused, not cut to 30.
    files = makeFiles(31);
    strip.OnPicIsClickReq(-1);
    EXPECT_EQ(capturetest::lastMessage(), aitest::T(1709));
    EXPECT_TRUE(sent.isEmpty());
    files.clear(); // cancelled
    strip.OnPicIsClickReq(-1);
    EXPECT_TRUE(sent.isEmpty());

    files = makeFiles(30);
    strip.OnPicIsClickReq(-1);
    ASSERT_EQ(sent.size(), 1);
    // One question in all: neither the refused choice nor the cancelled one got as far as the
    // confirmation.
    EXPECT_EQ(asked, (QStringList{aitest::T(1270)}));
    const QJsonObject request = sent.first();
    EXPECT_EQ(request.value("msgType").toString(), QStringLiteral("AI_addExtraFaces"));
    const QJsonObject data = request.value("data").toObject();
    EXPECT_EQ(data.value("Count").toInt(), 30);
    // The reply is matched by this id, so the request has to carry the same one the strip listens
    // for.
    EXPECT_EQ(data.value("MsgId").toString(), strip.addMsgId());
    const QJsonObject first = data.value("ExtFaceInfo").toArray().first().toObject();
    // A new picture has no id of its own yet and goes out with -1.
    EXPECT_EQ(first.value("Id").toInt(), -1);
    EXPECT_EQ(first.value("FaceId").toInt(), 42);
    // The bytes of the file are sent as they are, in base64, without being encoded anew.
    EXPECT_EQ(QByteArray::fromBase64(first.value("Image").toString().toLatin1()), capturetest::png(6, 6));
    // The faces are held before any reply has come; the reply codes then decide which of them
    // stay.
    EXPECT_EQ(strip.m_addedFaces.size(), 30);
}

TEST_F(ExtraFaces, declined_confirmation_sends_nothing)
{
    kvPicSelwidget strip;
    strip.RepeatAddPicWidget({extraFace(3)}, 2, &device, nullptr);
    confirmAnswer = ResultCancelled;
    files = makeFiles(1);
    strip.OnPicIsClickReq(-1);
    // Emits what the tile sends when its removal is asked for. The declined question must leave
    // the tile as well as send nothing, so two tiles remain.
    emit strip.repeatTiles().first()->DelPicReq(strip.repeatTiles().first());
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(strip.repeatTiles().size(), 2);
}

// One reply case: how many pictures are sent, the codes that come back, the message expected, how
// many faces stay in m_addedFaces, and whether AddPicFinish is emitted.
struct AddCase {
    const char *name;
    int sentCount;
    QJsonArray codes;
    const char *message; // "T<n>"
    int kept;
    bool finished;
};

TEST_F(ExtraFaces, addition_reply_codes)
{
    // Code 0 means added and -12 already known. {0, -12} keeps the first picture and finishes with
    // a message of its own. Any other code, as in {0, 5}, fails the whole addition and keeps
    // nothing, although the first code was 0; so does a reply of -12 alone. When the numbers of
    // codes and pictures differ, only pairs count: one code for two pictures keeps one, and two
    // codes for one picture keep one.
    const AddCase cases[] = {
        {"known one", 2, {0, -12}, "T2424", 1, true},
        {"one refused", 2, {0, 5}, "T1309", 0, false},
        {"only known", 1, {-12}, "T1309", 0, false},
        {"all added", 2, {0, 0}, "T1308", 2, true},
        {"fewer codes", 2, {0}, "T1308", 1, true},
        {"more codes", 1, {0, 0}, "T1308", 1, true},
    };
    for (const AddCase &c : cases) {
        kvPicSelwidget strip;
        strip.RepeatAddPicWidget({}, 2, &device, nullptr);
        QList<QJsonObject> faces;
        for (int i = 0; i < c.sentCount; ++i)
            faces << QJsonObject{{"Id", -1}, {"Image", QStringLiteral("p%1").arg(i)}};
        // Hands the pictures over directly instead of starting from a click on the add tile.
        strip.OnAddExtrPicJson(faces);
        QSignalSpy finished(&strip, &kvPicSelwidget::AddPicFinish);
        reply(strip.addMsgId(), c.codes);
        // The loaded texts read "T" and their number, so the table can name them directly.
        EXPECT_EQ(capturetest::lastMessage(), QLatin1String(c.message)) << c.name;
        EXPECT_EQ(strip.m_addedFaces.size(), c.kept) << c.name;
        EXPECT_EQ(finished.count(), c.finished ? 1 : 0) << c.name;
        if (c.kept)
            EXPECT_EQ(strip.m_addedFaces.first().value("Image").toString(), QStringLiteral("p0")) << c.name;
        // After an addition the add tile waits for the owner's rebuild.
        EXPECT_EQ(strip.repeatTiles().last()->m_clickEnabled, !c.finished) << c.name;
    }
}

TEST_F(ExtraFaces, a_reply_reaches_only_the_strip_that_sent_it)
{
    kvPicSelwidget a;
    kvPicSelwidget b;
    a.RepeatAddPicWidget({}, 2, &device, nullptr);
    b.RepeatAddPicWidget({}, 2, &device, nullptr);
    // Both strips listen to the same device, so a shared id would let one strip's reply finish the
    // other.
    EXPECT_NE(a.addMsgId(), b.addMsgId());
    EXPECT_TRUE(a.addMsgId().contains("Repeat")); // still routed to the strips
    a.OnAddExtrPicJson({QJsonObject{{"Id", -1}, {"Image", "x"}}});
    QSignalSpy aDone(&a, &kvPicSelwidget::AddPicFinish);
    QSignalSpy bDone(&b, &kvPicSelwidget::AddPicFinish);
    // The id is taken from the request itself, as a device would answer it, and not from the
    // strip.
    reply(sent.last().value("data").toObject().value("MsgId").toString(), {0});
    EXPECT_EQ(aDone.count(), 1);
    EXPECT_EQ(bDone.count(), 0);
    // The old shared id is nobody's.
    reply(QStringLiteral("RepeatDetail_AddExtraFaces_VMS"), {0});
    EXPECT_EQ(aDone.count() + bDone.count(), 1);
}

TEST_F(ExtraFaces, removal_sends_the_tile_object_and_waits_for_the_reply)
{
    kvPicSelwidget strip;
    strip.RepeatAddPicWidget({extraFace(5), extraFace(6)}, 2, &device, nullptr);
    KvRepeatVisitorsFaceImage *tile = strip.repeatTiles().first();
    QSignalSpy done(&strip, &kvPicSelwidget::DelPicFinish);
    emit tile->DelPicReq(tile);
    EXPECT_EQ(asked, (QStringList{aitest::T(1269)}));
    ASSERT_EQ(strip.repeatTiles().size(), 2); // tile 6 and the add tile
    // The tile goes as soon as the request is sent; only the message and DelPicFinish wait for the
    // reply.
    EXPECT_EQ(strip.repeatTiles().first()->m_picId, 6);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().value("msgType").toString(), QStringLiteral("AI_deleteExtraFaces"));
    const QJsonArray removed = sent.first().value("data").toObject().value("ExtFaceInfo").toArray();
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.first().toObject().value("Id").toInt(), 5);
    // The object goes out whole, with fields the strip itself has no use for.
    EXPECT_EQ(removed.first().toObject().value("Note").toString(), QStringLiteral("kept"));
    EXPECT_EQ(waits, (QList<int>{35}));
    reply(strip.deleteMsgId(), {0});
    EXPECT_EQ(capturetest::lastMessage(), aitest::T(1307));
    EXPECT_EQ(done.count(), 1);
    // The removed face stays available after the reply, so that a receiver of DelPicFinish can
    // tell which one it was.
    EXPECT_EQ(strip.m_delFace.value("Id").toInt(), 5);

    // A code other than 0 gives the failure text. Over both replies the wait display was stopped
    // once.
    reply(strip.deleteMsgId(), {4});
    EXPECT_EQ(capturetest::lastMessage(), aitest::T(1306));
    EXPECT_EQ(stops, 1);
    // A request that fails brings no reply codes, so this signal has to end the wait by itself.
    emit ops->Req_Failed(101);
    EXPECT_EQ(stops, 2);
}

TEST_F(ExtraFaces, snapped_faces_give_their_pictures_and_the_engine_flag_returns_to_zero)
{
    kvPicSelwidget strip;
    strip.FaceConfigAddEtrFace({}, &device, QJsonObject{{"Id", 9}});
    option_ = 1;
    QList<QJsonObject> offered;
    int engineSeen = -1;
    // Stands in for the picker: it returns true as if accepted and gives the chosen faces through
    // out. It refers to locals of this test, which is fine because the strip calls it only within
    // OnPicIsClickReq.
    kvPicSelwidget::extraFaceHooks().pickSnapped = [&](QWidget *, DeviceIteminfo *dev, const QJsonObject &face,
                                                       QList<QJsonObject> &out) {
        // The flag is read while the picker is open, the only time it should be 1. Other code
        // reads the same static value, so it has to be 0 again on every way out.
        engineSeen = FaceOperateObj::s_EngineType;
        EXPECT_EQ(dev, &device);
        EXPECT_EQ(face.value("Id").toInt(), 9);
        out = offered;
        return true;
    };
    // offered is still empty, so this is a picker accepted with nothing chosen: a message and no
    // request.
    strip.OnPicIsClickReq(-1);
    EXPECT_EQ(engineSeen, 1);
    EXPECT_EQ(FaceOperateObj::s_EngineType, 0);
    // The picker takes several faces: "exactly one" would mislead.
    EXPECT_EQ(capturetest::lastMessage(), aitest::T(4021));
    EXPECT_TRUE(sent.isEmpty());

    // The first face has no bFaceImage and gives its FaceImage; the second sets it to false and
    // gives Image1 instead.
    offered = {QJsonObject{{"FaceImage", "face"}, {"Image1", "lib"}},
               QJsonObject{{"bFaceImage", false}, {"FaceImage", "face"}, {"Image1", "lib"}}};
    strip.OnPicIsClickReq(-1);
    EXPECT_EQ(FaceOperateObj::s_EngineType, 0);
    ASSERT_EQ(sent.size(), 1);
    const QJsonArray added = sent.first().value("data").toObject().value("ExtFaceInfo").toArray();
    ASSERT_EQ(added.size(), 2);
    EXPECT_EQ(added.at(0).toObject().value("Image").toString(), QStringLiteral("face"));
    EXPECT_EQ(added.at(1).toObject().value("Image").toString(), QStringLiteral("lib"));
    EXPECT_EQ(added.at(1).toObject().value("FaceId").toInt(), 9);
}

TEST_F(ExtraFaces, the_snapped_face_picker_opens_over_the_strip_in_the_middle_of_the_primary_screen)
{
    // The picker the client installs at start-up, not a stand-in.
    KvRepeatSelSnapedFacePicDialog::installAsStripPicker();
    kvPicSelwidget strip;
    strip.FaceConfigAddEtrFace({}, &device, QJsonObject{{"Id", 9}});
    // Keeps the strip away from the middle of the screen, so a dialog centred on its parent
    // instead of the screen would show in the distance below.
    strip.move(0, 0);
    strip.show();
    option_ = 1;
    QString title;
    QWidget *parent = nullptr;
    QPoint centre;
    int selMode = -1;
    bool allBoxShown = false;
    // Replaces the fixture's runner, because the real picker has to be looked at while its dialog
    // exists; the values are copied out and checked afterwards.
    kvwidgets::setDialogRunner([&](Dialog_Base *d) {
        if (auto *option = d->findChild<AddOptionDialog *>()) {
            option->m_nType = option_;
            return int(ResultAccepted);
        }
        auto *picker = d->findChild<KvRepeatSelSnapedFacePicDialog *>();
        EXPECT_NE(picker, nullptr);
        // EXPECT_NE does not end the test, so the pointer is checked again before use.
        if (picker) {
            title = d->getDialogTitle()->title();
            parent = d->parentWidget();
            centre = d->geometry().center();
            selMode = picker->m_nSelMode;
            // isVisibleTo asks whether the box would show along with the picker; the dialog itself
            // is never shown here, so isVisible would be false in any case.
            allBoxShown = picker->selectAllBox()->isVisibleTo(picker);
        }
        return int(ResultCancelled);
    });
    strip.OnPicIsClickReq(-1);
    EXPECT_EQ(title, aitest::T(610));
    EXPECT_EQ(parent, &strip);
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // Allows for rounding when a width or height is halved: one pixel off in each direction adds
    // up to 2.
    EXPECT_LE((centre - screenCentre).manhattanLength(), 2) << centre.x() << "," << centre.y();
    EXPECT_EQ(selMode, 2);
    EXPECT_TRUE(allBoxShown);
    EXPECT_EQ(FaceOperateObj::s_EngineType, 0);
    // The picker may send requests of its own when it opens, so the test looks only for an
    // addition, which a cancelled picker must not cause.
    for (const QJsonObject &request : sent)
        EXPECT_NE(request.value("msgType").toString(), QStringLiteral("AI_addExtraFaces"));
}

TEST_F(ExtraFaces, picture_of_an_editable_strip)
{
    kvPicSelwidget strip;
    strip.RepeatAddPicWidget({extraFace(1), extraFace(2)}, 2, &device, nullptr);
    strip.resize(582, 210);
    strip.show();
    aitest::savePicture(&strip, QStringLiteral("capture_extra_faces_strip"));
    // Two faces and the add tile. The saved picture is for looking at; this count is what the test
    // itself checks.
    EXPECT_EQ(strip.list()->count(), 3);
}

} // namespace

// Deleting and adding faces on several recorders at once, over two device
// roles with face stores: each row shows its own device's outcome.
#include "AiPeerAids.h"
#include "AiTestAids.h"
#include "FacesTestAids.h"
#include "KvAppSettings.h"
#include "KvFaceConfigAddFaceDialog.h"
#include "KvFaceConfigDeviceDialog.h"
#include "KvClock.h"
#include "KvFileDialog.h"
#include "Widget_Menu_OpenPicture.h"
#include "kvChangeGroupFace.h"

#include "KvXPComboBox.h"

#include <QCheckBox>
#include <QScreen>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QStyleOptionViewItem>
#include <QLineEdit>
#include <QValidator>
#include <QPushButton>
#include <QTableView>

using namespace facestest;

namespace {

class FaceDevicesTest : public FacesTest {
protected:
    QJsonObject storeWith(const QJsonArray &groups, const QJsonArray &faces)
    {
        return {{"groups", groups}, {"faces", faces}};
    }
    // A listed device that could not do face operations at the last login.
    DeviceIteminfo *addOffline(quint64 id, const QString &name)
    {
        auto dev = std::make_unique<DeviceIteminfo>(nullptr);
        dev->m_id = qint64(id);
        dev->m_name = name;
        dev->m_loginResult = 0;
        dev->m_supportFaceOp = true;
        dev->m_logined = false;
        extraDevices.push_back(std::move(dev));
        return extraDevices.back().get();
    }
    QStringList statuses() const
    {
        QStringList out;
        for (ApplyToDevice *row : kvfaces::applyModel()->m_devList)
            out << row->statusText;
        return out;
    }
    void checkAll() { kvfaces::applyModel()->headerViewStateToTable(2); }
};

} // namespace

TEST_F(FaceDevicesTest, delete_dialog_writes_each_rows_own_result)
{
    const QJsonArray groups{group(1, "Staff")};
    DeviceIteminfo *a = addRecorder(1, "NVR-A", storeWith(groups, {face(11, 1, "Ann"), face(12, 1, "Bob")}));
    ASSERT_TRUE(a);
    ASSERT_TRUE(addRecorder(2, "NVR-B", storeWith(groups, {face(11, 1, "Ann")}), {{"/API/AI/Faces/Remove",
                                                                                    QJsonObject{{"no_result", true}}}}));
    addOffline(3, "NVR-C");
    KvFaceConfigDeviceDialog dialog(nullptr, a);
    dialog.m_faceList = {face(11, 1, "Ann")};
    ASSERT_EQ(kvfaces::applyModel()->rowCount(), 3);
    EXPECT_EQ(dialog.headerBox()->checkState(), Qt::PartiallyChecked); // the opener's device only
    checkAll();
    EXPECT_EQ(dialog.headerBox()->checkState(), Qt::Checked);
    dialog.resize(700, 260);
    dialog.show();
    dialog.okButton()->click();
    dialog.okButton()->click(); // while the first requests run: ignored
    EXPECT_EQ(statuses(), (QStringList{T(1696), T(1696), QStringLiteral("Device not supported")}));
    EXPECT_EQ(waitSeconds, QList<int>{35});
    ASSERT_TRUE(waitFor([&] { return dialog.pendingCount() == 0; }));
    // A reply without a result code is no success.
    EXPECT_EQ(statuses(), (QStringList{T(1307), T(1306), QStringLiteral("Device not supported")}));
    EXPECT_FALSE(waiting);
    EXPECT_EQ(paths(0).count("/API/AI/Faces/Remove"), 1);
    EXPECT_EQ(paths(1).count("/API/AI/Faces/Remove"), 1);
    EXPECT_EQ(storeFaces(0, 1).size(), 1);
    const QJsonObject sent = requests(0).last().second;
    EXPECT_EQ(sent.value("Count").toInt(), 1);
    EXPECT_EQ(sent.value("FaceInfo").toArray().first().toObject().value("Name").toString(), QStringLiteral("Ann"));
    savePicture(&dialog, "faces_delete_dialog");
    // The online icon stands on the row's own ground: no black box round it.
    auto *view = dialog.findChild<QTableView *>();
    ASSERT_NE(view, nullptr);
    const QImage shot = view->viewport()->grab().toImage();
    const QRect cell = view->visualRect(view->model()->index(0, 2));
    const QRect icon(cell.x() + (cell.width() - 25) / 2, cell.y() + (cell.height() - 25) / 2, 25, 25);
    EXPECT_EQ(shot.pixelColor(icon.topLeft() + QPoint(1, 1)), shot.pixelColor(cell.topLeft() + QPoint(3, 3)));
}

// The row's outcome by the delete reply's first result code: only 0 is a
// success. No code, an empty array or one that is not a number is no
// success either: read as deleted, a face still on the device would show
// as removed.
TEST_F(FaceDevicesTest, delete_rows_read_the_first_result_code_and_fail_without_one)
{
    const QJsonObject store = storeWith({group(1, "Staff")}, {face(11, 1, "Ann")});
    DeviceIteminfo *a = addRecorder(1, "NVR-A", store);
    ASSERT_TRUE(a);
    const struct {
        const char *name;
        QJsonObject knob;
        int text;
    } cases[] = {
        {"[0]", {{"Result", QJsonArray{0}}}, 1307},
        {"[1]", {{"Result", QJsonArray{1}}}, 1306},
        {"[-1, 0]", {{"Result", QJsonArray{-1, 0}}}, 1306},
        {"no code", {{"no_result", true}}, 1306},
        {"an empty array", {{"Result", QJsonArray{}}}, 1306},
        {"not a number", {{"Result", QJsonArray{"0"}}}, 1306},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setKnobs(0, store, {{"/API/AI/Faces/Remove", c.knob}});
        KvFaceConfigDeviceDialog dialog(nullptr, a);
        dialog.m_faceList = {face(11, 1, "Ann")};
        dialog.okButton()->click();
        ASSERT_TRUE(waitFor([&] { return dialog.pendingCount() == 0; }));
        EXPECT_EQ(statuses(), QStringList{T(c.text)});
    }
}

// The busy indicator closes itself after its limit; a device that never
// answered keeps its row in progress but holds back no later press.
TEST_F(FaceDevicesTest, a_device_that_never_answers_leaves_the_next_press_free)
{
    constexpr int kScale = 10; // the 35 s limit in 3.5 s; the 20 s request limit in 2.1 s
    kv::setTimeScale(kScale);
    struct ScaleBack {
        ~ScaleBack() { kv::setTimeScale(1); }
    } scaleBack;
    const QJsonObject store = storeWith({group(1, "Staff")}, {face(11, 1, "Ann")});
    DeviceIteminfo *a = addRecorder(1, "NVR-A", store, {{"/API/AI/Faces/Remove", QJsonObject{{"delay", 60}}}});
    ASSERT_TRUE(a);
    KvFaceConfigDeviceDialog dialog(nullptr, a);
    dialog.m_faceList = {face(11, 1, "Ann")};
    dialog.okButton()->click();
    ASSERT_TRUE(waitFor([&] { return paths(0).count("/API/AI/Faces/Remove") == 1; }));
    EXPECT_EQ(statuses(), QStringList{T(1696)});
    EXPECT_EQ(waitSeconds, QList<int>{35});
    ASSERT_TRUE(waitFor([&] { return dialog.pendingCount() == 0; })) << "the wait's limit passes";
    EXPECT_EQ(statuses(), QStringList{T(1696)}) << "no answer is no result";

    setKnobs(0, store, {}); // the device answers again
    dialog.okButton()->click();
    EXPECT_EQ(waitSeconds, (QList<int>{35, 35}));
    ASSERT_TRUE(waitFor([&] { return statuses() == QStringList{T(1307)}; }));
    EXPECT_EQ(paths(0).count("/API/AI/Faces/Remove"), 2);
    EXPECT_EQ(dialog.pendingCount(), 0);
    EXPECT_FALSE(waiting);
    EXPECT_TRUE(storeFaces(0, 1).isEmpty());
}

// Matching rows to devices by name would delete the faces of the unticked
// recorder of the same name as well: each row stands for its own device.
TEST_F(FaceDevicesTest, same_named_devices_get_only_the_checked_rows_request)
{
    const QJsonObject store = storeWith({group(1, "Staff")}, {face(11, 1, "Ann")});
    DeviceIteminfo *first = addRecorder(1, "gate", store);
    ASSERT_TRUE(first);
    ASSERT_TRUE(addRecorder(2, "gate", store));
    KvFaceConfigDeviceDialog dialog(nullptr, nullptr);
    dialog.m_faceList = {face(11, 1, "Ann")};
    KvApplyToDeviceModel *model = kvfaces::applyModel();
    model->setData(model->index(0, 0), 2, KvApplyToDeviceModel::kCheckRole);
    QList<DeviceIteminfo *> targets;
    dialog.getSelDeviceInfoByTable(targets);
    EXPECT_EQ(targets, QList<DeviceIteminfo *>{first});
    dialog.OnBtnOkClick();
    ASSERT_TRUE(waitFor([&] { return dialog.pendingCount() == 0; }));
    EXPECT_EQ(paths(0).count("/API/AI/Faces/Remove"), 1);
    EXPECT_EQ(paths(1).count("/API/AI/Faces/Remove"), 0);
    EXPECT_EQ(statuses(), (QStringList{T(1307), QString()}));
}

namespace {

// The colours of the row number that the delegate paints right of the check
// box of row 0 on a white cell.
QSet<QRgb> rowNumberColours(KvApplyToDeviceModel *model)
{
    KvApplyToDeviceDelegate delegate;
    QImage image(120, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.state = QStyle::State_Enabled;
    option.palette.setColor(QPalette::Text, Qt::white); // the base delegate draws no text of its own here
    {
        QPainter painter(&image);
        delegate.paint(&painter, option, model->index(0, 0));
    }
    const QRect box = KvApplyToDeviceDelegate::getCheckBoxRect(option);
    QSet<QRgb> colours;
    for (int x = box.right() + 6; x < qMin(image.width(), box.right() + 56); ++x)
        for (int y = qMax(0, box.top() - 2); y < qMin(image.height(), box.bottom() + 3); ++y)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                colours.insert(image.pixel(x, y));
    return colours;
}

} // namespace

TEST_F(FaceDevicesTest, row_numbers_are_light_in_the_dark_grey_edition)
{
    addOffline(4, "Gate");
    KvApplyToDeviceModel *model = kvfaces::applyModel();
    model->init();
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_TRUE(rowNumberColours(model).contains(qRgb(0, 0, 0)));
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    settings->isRuskel = true; // the graphite edition
    const QSet<QRgb> dark = rowNumberColours(model);
    settings->isRuskel = false;
    EXPECT_TRUE(dark.contains(qRgb(221, 221, 221)));
    EXPECT_FALSE(dark.contains(qRgb(0, 0, 0)));
}

TEST_F(FaceDevicesTest, model_lists_face_devices_by_id_and_keeps_checks_by_device)
{
    KvApplyToDeviceModel *model = kvfaces::applyModel();
    model->init();
    EXPECT_EQ(model->rowCount(), 0);
    QList<int> states;
    QObject listener;
    QObject::connect(model, &KvApplyToDeviceModel::checkStateToHeaderView, &listener, [&](int s) { states << s; });
    DeviceIteminfo *b = addOffline(9, "B-first-by-name");
    addOffline(4, "Z-last-by-name");
    auto out = std::make_unique<DeviceIteminfo>(nullptr);
    out->m_id = 5;
    out->m_loginResult = 1; // logged out: not listed
    out->m_supportFaceOp = true;
    extraDevices.push_back(std::move(out));
    auto noFace = std::make_unique<DeviceIteminfo>(nullptr);
    noFace->m_id = 6;
    noFace->m_loginResult = 0; // no face operations: not listed
    extraDevices.push_back(std::move(noFace));
    model->m_curDevName = QStringLiteral("B-first-by-name");
    model->init();
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("Z-last-by-name"));
    EXPECT_EQ(model->index(1, 0).data(KvApplyToDeviceModel::kCheckRole).toBool(), true);
    EXPECT_EQ(model->index(1, 2).data(KvApplyToDeviceModel::kOnlineRole).toBool(), false);
    EXPECT_EQ(model->index(1, 3).data(Qt::TextAlignmentRole).toInt(), 132);
    model->setData(model->index(0, 0), 2, KvApplyToDeviceModel::kCheckRole);
    EXPECT_EQ(states.last(), 2);
    model->m_curDevName.clear();
    model->setData(model->index(1, 0), 0, KvApplyToDeviceModel::kCheckRole);
    model->init(); // the device of row 0 keeps its check mark
    EXPECT_EQ(model->getChkLs().size(), 1);
    EXPECT_EQ(states.last(), 1);
    model->headerViewStateToTable(1);
    EXPECT_EQ(states.last(), 0);
    EXPECT_TRUE(model->getChkLs().isEmpty());
    Q_UNUSED(b);
}

TEST_F(FaceDevicesTest, add_dialog_makes_missing_groups_and_shows_each_devices_result)
{
    DeviceIteminfo *a = addRecorder(1, "NVR-A", storeWith({group(1, "Default"), group(2, "VIP")}, {}));
    ASSERT_TRUE(a);
    DeviceIteminfo *b = addRecorder(2, "NVR-B", storeWith({group(1, "Default")}, {}),
                                    {{"/API/AI/Faces/Add", QJsonObject{{"Result", QJsonArray{-12}}}}});
    ASSERT_TRUE(b);
    addOffline(3, "NVR-C");
    KvFaceConfigAddFaceDialog dialog(nullptr, a);
    dialog.m_nEditMode = 0;
    checkAll();
    dialog.groupCombo()->setCurrentIndex(dialog.groupCombo()->findText("VIP"));
    dialog.takePicture(base64Jpeg(7));
    dialog.nameEdit()->setText("Carol");
    dialog.ageEdit()->setText("41");
    dialog.resize(780, 800);
    dialog.show();
    dialog.saveButton()->click();
    EXPECT_EQ(statuses().at(0), QStringLiteral("Adding face"));
    EXPECT_EQ(statuses().at(2), QStringLiteral("Device unsupport"));
    ASSERT_TRUE(waitFor([&] { return statuses().at(0) == T(1695) && statuses().at(1) == "Failed to add"; }))
        << statuses().join('|').toStdString();
    // NVR-B lacked the group: it was made there first, and the face went to its own id.
    EXPECT_EQ(paths(1).mid(0, 2), (QStringList{"/API/AI/FDGroup/Add", "/API/AI/Faces/Add"}));
    EXPECT_EQ(requests(1).at(1).second.value("FaceInfo").toArray().first().toObject().value("GrpId").toInt(), 2);
    EXPECT_TRUE(b->m_faceGroups.contains(2));
    const QJsonArray added = storeFaces(0, 2);
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added.first().toObject().value("Name").toString(), QStringLiteral("Carol"));
    EXPECT_EQ(added.first().toObject().value("Age").toInt(), 41);
    EXPECT_EQ(QByteArray::fromBase64(added.first().toObject().value("Image1").toString().toLatin1()), jpeg(7));
    EXPECT_EQ(dialog.getFaceObject().value("Name").toString(), QStringLiteral("Carol"));
    savePicture(&dialog, "faces_add_dialog");
}

// The row's outcome by the face reply's result code: only 0 is a success.
// A reply without a code (no code, an empty array, one that is not a
// number) is no success: read as saved, a face the device never stored
// would show as added.
TEST_F(FaceDevicesTest, add_dialog_rows_read_a_face_reply_without_a_code_as_failed)
{
    const QJsonObject store = storeWith({group(1, "Default")}, {});
    DeviceIteminfo *a = addRecorder(1, "NVR-A", store);
    ASSERT_TRUE(a);
    const struct {
        const char *name;
        QJsonObject knob;
        QString status;
    } cases[] = {
        {"[0]", {{"Result", QJsonArray{0}}}, T(1695)},
        {"[-12]", {{"Result", QJsonArray{-12}}}, QStringLiteral("Failed to add")},
        {"no code", {{"no_result", true}}, QStringLiteral("Failed to add")},
        {"an empty array", {{"Result", QJsonArray{}}}, QStringLiteral("Failed to add")},
        {"not a number", {{"Result", QJsonArray{"1"}}}, QStringLiteral("Failed to add")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setKnobs(0, store, {{"/API/AI/Faces/Add", c.knob}});
        KvFaceConfigAddFaceDialog dialog(nullptr, a);
        dialog.m_nEditMode = 0;
        dialog.takePicture(base64Jpeg(3));
        dialog.nameEdit()->setText("Dora");
        dialog.ageEdit()->setText("52");
        dialog.saveButton()->click();
        ASSERT_EQ(statuses(), QStringList{QStringLiteral("Adding face")});
        ASSERT_TRUE(waitFor([&] { return statuses().first() != QLatin1String("Adding face"); }))
            << statuses().join('|').toStdString();
        EXPECT_EQ(statuses(), QStringList{c.status});
    }
}

TEST_F(FaceDevicesTest, add_dialog_refuses_without_picture_or_age)
{
    DeviceIteminfo *a = addRecorder(1, "NVR-A", storeWith({group(1, "Default")}, {}));
    ASSERT_TRUE(a);
    KvFaceConfigAddFaceDialog dialog(nullptr, a);
    dialog.m_nEditMode = 0;
    dialog.nameEdit()->setText("Dan");
    dialog.ageEdit()->setText("20");
    dialog.OnBtnSaveClick();
    EXPECT_EQ(messages.last(), T(1204));
    dialog.takePicture(base64Jpeg(1));
    dialog.ageEdit()->clear();
    dialog.OnBtnSaveClick();
    EXPECT_EQ(messages.last(), T(1205));
    EXPECT_TRUE(waitSeconds.isEmpty());
    // The age field takes two digits or 000 to 255 only.
    QString text = QStringLiteral("256");
    int pos = 0;
    EXPECT_EQ(dialog.ageEdit()->validator()->validate(text, pos), QValidator::Invalid);
    text = QStringLiteral("255");
    EXPECT_EQ(dialog.ageEdit()->validator()->validate(text, pos), QValidator::Acceptable);
    text = QStringLiteral("12a");
    EXPECT_NE(dialog.phoneEdit()->validator()->validate(text, pos), QValidator::Acceptable);
}

// The snapped-face picker opens over the dialog as its other openers open
// it: one pick at a time, activated in the middle of the primary screen.
TEST_F(FaceDevicesTest, the_snapped_face_picker_opens_in_the_middle_of_the_primary_screen)
{
    DeviceIteminfo *a = addRecorder(1, "NVR-A", storeWith({group(1, "Default")}, {}));
    ASSERT_TRUE(a);
    KvFaceConfigAddFaceDialog dialog(nullptr, a);
    dialog.m_nEditMode = 0;
    QString title;
    QWidget *parent = nullptr;
    QPoint centre;
    int selMode = -1;
    int engine = -1;
    bool allBoxShown = true;
    player = [&](Dialog_Base *frame) {
        if (auto *option = qobject_cast<AddOptionDialog *>(frame->contentWidget())) {
            option->m_nType = 1;
            emit option->doneRequest(ResultAccepted, nullptr);
            return int(ResultAccepted);
        }
        if (auto *picker = qobject_cast<KvRepeatSelSnapedFacePicDialog *>(frame->contentWidget())) {
            title = frame->getDialogTitle()->title();
            parent = frame->parentWidget();
            centre = frame->geometry().center();
            selMode = picker->m_nSelMode;
            engine = FaceOperateObj::s_EngineType;
            allBoxShown = picker->selectAllBox()->isVisibleTo(picker);
        }
        return int(ResultCancelled);
    };
    dialog.OnBtnChangeHeadClick();
    EXPECT_EQ(title, T(610));
    EXPECT_EQ(parent, &dialog);
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE((centre - screenCentre).manhattanLength(), 2) << centre.x() << "," << centre.y();
    EXPECT_EQ(selMode, 1);
    EXPECT_EQ(engine, 1);
    EXPECT_FALSE(allBoxShown);
    EXPECT_EQ(FaceOperateObj::s_EngineType, 0);
}

// The picture-source choice of the face picture button opens raised over
// the dialog (a frame left below the dialog would wait unseen for an answer).
TEST_F(FaceDevicesTest, the_picture_source_choice_opens_raised_over_the_dialog)
{
    DeviceIteminfo *a = addRecorder(1, "NVR-A", storeWith({group(1, "Default")}, {}));
    ASSERT_TRUE(a);
    KvFaceConfigAddFaceDialog dialog(nullptr, a);
    dialog.m_nEditMode = 0;
    QPushButton *change = nullptr;
    for (QPushButton *b : dialog.findChildren<QPushButton *>()) {
        if (b->text() == T(2112))
            change = b;
    }
    ASSERT_NE(change, nullptr);
    // Counts the raises of frames holding the choice.
    struct RaiseCounter : QObject {
        int raised = 0;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::ZOrderChange) {
                auto *frame = qobject_cast<Dialog_Base *>(o);
                if (frame && qobject_cast<AddOptionDialog *>(frame->contentWidget()))
                    ++raised;
            }
            return false;
        }
    } counter;
    qApp->installEventFilter(&counter);
    int raisedBeforeRun = -1;
    QString title;
    QWidget *parent = nullptr;
    int runs = 0;
    player = [&](Dialog_Base *frame) {
        if (qobject_cast<AddOptionDialog *>(frame->contentWidget())) {
            ++runs;
            raisedBeforeRun = counter.raised;
            title = frame->getDialogTitle()->title();
            parent = frame->parentWidget();
        }
        return int(ResultCancelled);
    };
    QTest::mouseClick(change, Qt::LeftButton);
    qApp->removeEventFilter(&counter);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(title, T(607));
    EXPECT_EQ(parent, &dialog);
    EXPECT_GE(raisedBeforeRun, 1) << "raised before its modal run";
}

TEST_F(FaceDevicesTest, add_dialog_takes_exactly_one_picture)
{
    DeviceIteminfo *a = addRecorder(1, "NVR-A", storeWith({group(1, "Default"), group(4, "Four"),
                                                           group(5, "Stranger"), group(6, "stranger")}, {}));
    ASSERT_TRUE(a);
    KvFaceConfigAddFaceDialog dialog(nullptr, a);
    dialog.m_nEditMode = 0;
    QStringList offered;
    for (int i = 0; i < dialog.groupCombo()->count(); ++i)
        offered << dialog.groupCombo()->itemText(i);
    EXPECT_EQ(offered, (QStringList{"Default", "stranger"}));
    writeFile(dir.filePath("one.jpg"), jpeg(1));
    writeFile(dir.filePath("two.jpg"), jpeg(2));
    int source = 0;
    QList<QJsonObject> snaps;
    player = [&](Dialog_Base *frame) {
        if (auto *option = qobject_cast<AddOptionDialog *>(frame->contentWidget())) {
            option->m_nType = source;
            emit option->doneRequest(ResultAccepted, nullptr);
            return int(ResultAccepted);
        }
        if (auto *picker = qobject_cast<KvRepeatSelSnapedFacePicDialog *>(frame->contentWidget())) {
            pickInPicker(picker, snaps);
            return int(ResultAccepted);
        }
        return int(ResultCancelled);
    };
    // Two local files: 1170 and no picture.
    KvFileDialog::setDialogRunner([&](KvMacFileDialog *d) {
        d->setFileMode(QFileDialog::ExistingFiles);
        d->selectFile(QStringLiteral("\"one.jpg\" \"two.jpg\""));
        d->setDirectory(dir.path());
        return int(QDialog::Accepted);
    });
    dialog.OnBtnChangeHeadClick();
    EXPECT_TRUE(dialog.newPicture().isEmpty());
    EXPECT_EQ(messages.last(), T(1170));
    // A capture with "bFaceImage" false takes "Image1".
    source = 1;
    snaps = {QJsonObject{{"FaceImage", "face"}, {"Image1", base64Jpeg(3)}, {"bFaceImage", false}}};
    dialog.OnBtnChangeHeadClick();
    EXPECT_EQ(dialog.newPicture().value("Image1").toString(), base64Jpeg(3));
    EXPECT_EQ(dialog.editedFace().value("Image1").toString(), base64Jpeg(3));
    snaps = {QJsonObject{{"FaceImage", base64Jpeg(4)}}};
    dialog.OnBtnChangeHeadClick();
    EXPECT_EQ(dialog.newPicture().value("Image1").toString(), base64Jpeg(4));
    EXPECT_EQ(FaceOperateObj::s_EngineType, 0);
    KvFileDialog::setDialogRunner(nullptr);
}

// The device table of the delete dialog, the add dialog and the group editor:
// columns of 100, 100, 300 and 300, the last taking the rest of the view;
// in English every title and every status a row can show fits its column.
TEST_F(FaceDevicesTest, the_device_tables_have_columns_of_100_100_300_and_300_with_the_last_stretching)
{
    DeviceIteminfo *a = addRecorder(1, "NVR-A", storeWith({group(1, "Staff")}, {face(11, 1, "Ann")}));
    ASSERT_TRUE(a);
    addOffline(2, "NVR-B");
    const aitest::EnglishThemeLook english;
    const QStringList statusTexts{kvfaces::statusAdding(),        kvfaces::statusEditing(),
                                  kvfaces::statusAddFailed(),     kvfaces::statusEditFailed(),
                                  kvfaces::statusUnsupported(),   LoadStringFromID(1695),
                                  LoadStringFromID(1696),         LoadStringFromID(1306),
                                  LoadStringFromID(1307),         QStringLiteral("Device not supported")};
    auto check = [&](QWidget *form, QTableView *view, const char *name) {
        SCOPED_TRACE(name);
        form->show();
        QApplication::processEvents();
        KvApplyToDeviceModel *model = kvfaces::applyModel();
        ASSERT_EQ(model->rowCount(), 2);
        QHeaderView *header = view->horizontalHeader();
        ASSERT_EQ(header->count(), 4);
        const int widths[] = {100, 100, 300};
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(view->columnWidth(c), widths[c]) << "column " << c;
        EXPECT_TRUE(header->stretchLastSection());
        EXPECT_GE(view->columnWidth(3), 300);
        EXPECT_GE(header->length(), view->viewport()->width());
        const int headerMargins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int c = 1; c < 4; ++c) {
            const QString title = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            EXPECT_LE(header->fontMetrics().horizontalAdvance(title) + headerMargins, header->sectionSize(c))
                << title.toStdString();
        }
        for (const QString &text : statusTexts)
            EXPECT_LE(view->fontMetrics().horizontalAdvance(text) + 8, view->columnWidth(3)) << text.toStdString();
        model->m_devList.first()->statusText = kvfaces::statusEditFailed();
        model->m_devList.last()->statusText = kvfaces::statusUnsupported();
        view->viewport()->update();
        // The status column scrolled into sight where the form is narrower than the table.
        view->scrollTo(model->index(0, 3));
        savePicture(form, name);
    };
    {
        KvFaceConfigDeviceDialog dialog(nullptr, a);
        dialog.resize(700, 260);
        check(&dialog, dialog.table(), "faces_device_table_delete");
    }
    {
        KvFaceConfigAddFaceDialog dialog(nullptr, a);
        dialog.m_nEditMode = 0;
        dialog.resize(780, 800);
        check(&dialog, dialog.deviceTable(), "faces_device_table_add");
    }
    {
        kvChangeGroupFace editor(nullptr, a);
        check(&editor, editor.deviceTable(), "faces_device_table_group_editor");
    }
}

// The group is made on the second recorder, but the face that should follow
// it cannot leave (its web session is gone): no answer will come, so the
// save's wait stays up for its own time-out and the row keeps its mark.
TEST_F(FaceDevicesTest, add_dialog_leaves_the_wait_to_its_time_out_when_the_face_cannot_follow_its_group)
{
    DeviceIteminfo *a = addRecorder(1, "NVR-A", storeWith({group(1, "Default"), group(2, "VIP")}, {}));
    ASSERT_TRUE(a);
    DeviceIteminfo *b = addRecorder(2, "NVR-B", storeWith({group(1, "Default")}, {}));
    ASSERT_TRUE(b);
    KvFaceConfigAddFaceDialog dialog(nullptr, a);
    dialog.m_nEditMode = 0;
    KvApplyToDeviceModel *rows = kvfaces::applyModel();
    rows->headerViewStateToTable(0);
    ASSERT_TRUE(rows->setData(rows->index(1, 0), 2, 1280)); // NVR-B only
    dialog.groupCombo()->setCurrentIndex(dialog.groupCombo()->findText("VIP"));
    dialog.takePicture(base64Jpeg(7));
    dialog.nameEdit()->setText("Carol");
    dialog.ageEdit()->setText("41");
    dialog.saveButton()->click();
    ASSERT_EQ(waitSeconds, QList<int>{35});
    ASSERT_TRUE(waiting);
    const int groupsBefore = b->m_faceGroups.size();
    const aitest::WebSessionTakenAway away(b);
    ASSERT_TRUE(waitFor([&] { return b->m_faceGroups.size() > groupsBefore; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(waiting);
    EXPECT_EQ(waitSeconds, QList<int>{35});
    EXPECT_EQ(paths(1), QStringList{"/API/AI/FDGroup/Add"});
    EXPECT_EQ(statuses().at(1), QStringLiteral("Adding face"));
}

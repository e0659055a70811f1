// The device users page without devices on the network (password check,
// rights boxes, devices that cannot take part), the camera-password dialog
// with its device table, the recovery set-up's password check and the
// recovery error phrases. Each dialog saves a picture.
#include "PasswordTestAids.h"
#include "CXmlLanguage.h"
#include "FakeDeviceServer.h"
#include "Dialog_Base.h"
#include "DeviceIteminfo.h"
#include "KvDialogRunner.h"
#include "KvEquipment.h"
#include "KvFileDialog.h"
#include "KvSmallDisk.h"
#include "KvWriteFolder.h"
#include "KvRecoverErrors.h"
#include "KvShownMessage.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "KvXPComboBox.h"
#include "ResFun.h"
#include "httpObj.h"
#include "kvLineEdit.h"
#include "Model_MsgHelper.h"
#include "kvModifyRecoverPwdPge.h"
#include "kvSyncIPCPasswordModel.h"
#include "recoverPswInitPage.h"
#include "recoverPswUsePage.h"
#include "widget_device_setuser.h"
#include "widget_syncIpc_password.h"
#include "widget_syncipc_warning.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

class PasswordUsers : public PasswordPages {
protected:
    static QString cell(const widget_device_setuser &page, int row, int column)
    {
        const QTableWidgetItem *item = page.m_pResultWidget->item(row, column);
        return item ? item->text() : QString();
    }
};

} // namespace

TEST_F(PasswordUsers, new_user_password_check_follows_its_order)
{
    struct Case {
        const char *user;
        const char *password;
        const char *confirm;
        int text; // 0: passes
    };
    const Case cases[] = {
        {"bob", "", "", 3038},
        {"bob", "Ab1de", "Ab1de", 2961},                      // five characters
        {"bob", "Abcdef1", "Abcdef1", 0},                     // six to fifteen, although the hint says 8
        {"bob", "Ab1def", "Ab1def", 0},                       // exactly six
        {"bob", "Abcdefghijklmn1", "Abcdefghijklmn1", 0},     // fifteen
        {"bob", "Abcdefghijklmno1", "Abcdefghijklmno1", 2961}, // sixteen
        {"Bob12345", "Bob12345", "Bob12345", 3040},
        {"bob", "abcdefgh", "abcdefgh", 2962},                // one class
        {"bob", "12345678", "12345678", 2962},
        {"bob", "abcdefgh", "abcdefgX", 3039},                // one class but not confirmed
        {"bob", "abcdef!!", "abcdef!!", 0},                   // other characters are a class
        {"bob", "Abcdefg1", "Abcdefg2", 3039},
    };
    for (const Case &c : cases) {
        const QString reason = widget_device_setuser::checkNewPassword(
            QString::fromLatin1(c.user), QString::fromLatin1(c.password), QString::fromLatin1(c.confirm));
        EXPECT_EQ(reason, c.text ? LoadStringFromID(c.text) : QString()) << c.password << " / " << c.confirm;
    }
}

TEST_F(PasswordUsers, refused_password_shows_its_reason_and_sends_nothing)
{
    DeviceIteminfo device;
    device.m_name = QStringLiteral("nvr");
    widget_device_setuser page;
    page.setDeviceList({&device});
    page.m_pEdtUsername->setText(QStringLiteral("sub1"));
    page.m_pEdtNewPassword->setText(QStringLiteral("abcdefgh"));
    page.m_pEdtConfirmPwd->setText(QStringLiteral("abcdefgh"));
    page.m_pBtnOK->click();
    EXPECT_EQ(page.m_pLabTip->text(), LoadStringFromID(2962));
    EXPECT_TRUE(page.m_pBtnOK->isEnabled());
    EXPECT_TRUE(page.m_tabWidget->isEnabled());
    EXPECT_TRUE(cell(page, 0, widget_device_setuser::kColResult).isEmpty());
}

TEST_F(PasswordUsers, devices_that_cannot_take_part_fail_at_once)
{
    DeviceIteminfo offline;
    offline.m_name = QStringLiteral("offline");
    DeviceIteminfo camera;
    camera.m_name = QStringLiteral("camera");
    camera.m_connectStatus = 1;
    camera.m_devType = 4;
    DeviceIteminfo mediaPort;
    mediaPort.m_name = QStringLiteral("media port");
    mediaPort.m_connectStatus = 1;
    mediaPort.m_realProtocol = 2;
    auto *page = new widget_device_setuser;
    page->setDeviceList({&offline, &camera, &mediaPort});
    EXPECT_EQ(cell(*page, 1, widget_device_setuser::kColNumber), QStringLiteral("2"));
    EXPECT_EQ(cell(*page, 2, widget_device_setuser::kColName), QStringLiteral("media port"));
    page->m_tabWidget->setCurrentIndex(widget_device_setuser::kDeleteTab);
    page->m_pEdtDelUsername_2->setText(QStringLiteral("sub1"));
    page->m_pBtnOK->click();
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(cell(*page, row, widget_device_setuser::kColResult), LoadStringFromID(2267)) << row;
        EXPECT_EQ(cell(*page, row, widget_device_setuser::kColReason), LoadStringFromID(3247)) << row;
    }
    // All three lines are final: the batch is over.
    EXPECT_TRUE(page->m_pBtnOK->isEnabled());
    EXPECT_FALSE(page->batchRunning());
    // A late answer for a line that is final changes nothing.
    page->recHttpResp(&camera, widget_device_setuser::kGetUsers,
                      QJsonObject{{"result", "success"}, {"data", QJsonObject{{"user_info", QJsonObject()}}}}, 0);
    page->recHttpResp(&camera, widget_device_setuser::kSetUser, QJsonObject{{"result", "success"}}, 0);
    EXPECT_EQ(cell(*page, 1, widget_device_setuser::kColResult), LoadStringFromID(2267));
    EXPECT_EQ(cell(*page, 1, widget_device_setuser::kColReason), LoadStringFromID(3247));
    EXPECT_FALSE(page->batchRunning());
    picture(page, LoadStringFromID(3246), QStringLiteral("device_users_refused.png"), QSize(720, 560));
    page->m_tabWidget->setCurrentIndex(widget_device_setuser::kAddTab);
    EXPECT_TRUE(cell(*page, 0, widget_device_setuser::kColReason).isEmpty());
    delete page;
}

TEST_F(PasswordUsers, device_deleted_during_a_batch_still_ends_its_line)
{
    auto *device = new DeviceIteminfo;
    device->m_name = QStringLiteral("going");
    device->m_connectStatus = 1;
    device->m_realProtocol = 0;
    device->m_address = QStringLiteral("127.0.0.1");
    device->m_port = kvtest::freeLoopbackPort();
    device->m_httpObj = new httpObj(device, device);
    widget_device_setuser page;
    page.setDeviceList({device});
    page.m_tabWidget->setCurrentIndex(widget_device_setuser::kDeleteTab);
    page.m_pBtnOK->click();
    ASSERT_TRUE(page.batchRunning()); // the user list was asked for
    delete device;
    EXPECT_FALSE(page.batchRunning());
    EXPECT_TRUE(page.m_pBtnOK->isEnabled());
    EXPECT_EQ(cell(page, 0, widget_device_setuser::kColReason), LoadStringFromID(3247));
    QCoreApplication::processEvents();
    EXPECT_EQ(cell(page, 0, widget_device_setuser::kColResult), LoadStringFromID(2267));
}

TEST_F(PasswordUsers, rights_boxes_and_select_all)
{
    DeviceIteminfo device;
    device.m_channelNum = 3;
    widget_device_setuser page;
    ASSERT_EQ(page.m_rights.size(), 16);
    QJsonObject rights = page.rightsObject(&device);
    // Every channel of the device, by its label.
    const QJsonArray channels = QJsonArray::fromStringList(device.getChannelListString());
    ASSERT_EQ(channels.size(), 3);
    EXPECT_EQ(rights.size(), 20);
    for (const QString &key : widget_device_setuser::rightKeys())
        EXPECT_EQ(rights.value(key), QJsonValue(false)) << key.toStdString();
    for (const char *key : {"backup_channel", "live_channel", "playback_channel", "ptz_channel"})
        EXPECT_EQ(QJsonDocument(rights.value(QLatin1String(key)).toArray()).toJson(), QJsonDocument(channels).toJson())
            << key;

    EXPECT_EQ(page.m_pChkSelectALL->checkState(), Qt::Unchecked);
    page.m_rights.at(0)->click();
    EXPECT_EQ(page.m_pChkSelectALL->checkState(), Qt::PartiallyChecked);
    page.m_pChkSelectALL->setCheckState(Qt::Unchecked);
    page.m_pChkSelectALL->click();
    EXPECT_EQ(page.m_pChkSelectALL->checkState(), Qt::Checked);
    rights = page.rightsObject(&device);
    for (const QString &key : widget_device_setuser::rightKeys())
        EXPECT_EQ(rights.value(key), QJsonValue(true)) << key.toStdString();
    page.m_rights.at(15)->click();
    EXPECT_EQ(page.m_pChkSelectALL->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(page.rightsObject(&device).value(QStringLiteral("ptz_enable")), QJsonValue(false));
    page.m_pChkSelectALL->setCheckState(Qt::Checked);
    page.m_pChkSelectALL->click();
    EXPECT_EQ(page.m_pChkSelectALL->checkState(), Qt::Unchecked);

    page.show();
    page.m_tabWidget->setCurrentIndex(widget_device_setuser::kDeleteTab);
    EXPECT_FALSE(page.m_PolicyWidget->isVisible());
    page.m_tabWidget->setCurrentIndex(widget_device_setuser::kAddTab);
    EXPECT_TRUE(page.m_PolicyWidget->isVisible());
}

TEST_F(PasswordUsers, camera_password_box_asks_once_and_keeps_the_choice)
{
    int warnings = 0;
    int answer = ResultAccepted;
    kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
        if (qobject_cast<widget_syncipc_warning *>(dialog->contentWidget()))
            ++warnings;
        return answer;
    });
    KvEquipment nvr;
    nvr.deviceName = QStringLiteral("NVR-8");
    nvr.ipAddress = QStringLiteral("192.168.1.20");
    nvr.macAddress = QStringLiteral("00-11-22-33-44-55");
    nvr.deviceVersion = QStringLiteral("V5.2.0");
    nvr.manufacturer = QStringLiteral("Lumivest");
    auto *page = new widget_syncIpc_password;
    page->setDeviceInfoList({&nvr});
    page->m_pLineActivationPwd->setText(QStringLiteral("typed"));
    EXPECT_EQ(page->getActivationPwd(), QStringLiteral("typed"));

    page->m_pChkActivation->click(); // ticked, warning confirmed
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(page->getEnableActivation());
    EXPECT_TRUE(page->getActivationPwd().isEmpty());
    EXPECT_FALSE(page->m_pLineActivationPwd->isEnabled());
    EXPECT_FALSE(page->m_pLabActivationPwd->isEnabled());

    page->m_pChkActivation->click(); // unticked: no dialog
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(page->m_pLineActivationPwd->isEnabled());

    answer = ResultCancelled;
    page->m_pChkActivation->click(); // ticked, warning refused: one warning only
    EXPECT_EQ(warnings, 2);
    EXPECT_FALSE(page->getEnableActivation());
    EXPECT_TRUE(page->m_pLineActivationPwd->isEnabled());
    EXPECT_TRUE(page->getActivationPwd().isEmpty());

    int result = 0;
    QObject::connect(page, &Widget_DialogBase::doneRequest, [&result](ResultType r, QObject *) { result = r; });
    page->m_pBtnCancel->click();
    EXPECT_EQ(result, ResultCancelled);
    page->m_pBtnOK->click();
    EXPECT_EQ(result, ResultAccepted);
    EXPECT_EQ(page->m_ptableView->model()->index(0, 1).data().toString(), QStringLiteral("NVR-8"));
    picture(page, LoadStringFromID(2826), QStringLiteral("camera_password_sync.png"), QSize(760, 360));
    delete page;
}

TEST_F(PasswordUsers, camera_password_model_shows_the_found_devices)
{
    kvSyncIPCPasswordModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 0);
    ASSERT_EQ(model.columnCount(), 6);
    const int titles[] = {106, 717, 736, 710, 832, 2338};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(model.headerData(c, Qt::Horizontal).toString(), LoadStringFromID(titles[c])) << c;
        EXPECT_EQ(model.headerData(c, Qt::Vertical, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    }
    EXPECT_FALSE(model.headerData(6, Qt::Horizontal).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());

    KvEquipment a;
    a.deviceName = QStringLiteral("first");
    a.ipAddress = QStringLiteral("10.0.0.1");
    a.macAddress = QStringLiteral("AA-BB");
    a.deviceVersion = QStringLiteral("V1");
    a.manufacturer = QStringLiteral("maker");
    KvEquipment b;
    b.deviceName = QStringLiteral("second");
    model.InitData({&a, &b});
    ASSERT_EQ(model.rowCount(), 2);
    const QStringList first{QStringLiteral("1"), QStringLiteral("first"), QStringLiteral("10.0.0.1"),
                            QStringLiteral("AA-BB"), QStringLiteral("V1"), QStringLiteral("maker")};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(model.index(0, c).data().toString(), first.at(c)) << c;
        EXPECT_EQ(model.index(0, c).internalPointer(), &a);
        EXPECT_EQ(model.index(1, c).internalPointer(), &b);
        EXPECT_EQ(model.index(1, c).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        EXPECT_FALSE(model.index(1, c).data(Qt::ToolTipRole).isValid());
    }
    EXPECT_EQ(model.index(1, 0).data().toInt(), 2);
    EXPECT_FALSE(model.index(2, 0).isValid());
    EXPECT_FALSE(model.index(0, 6).isValid());
    EXPECT_FALSE(model.index(0, 0, model.index(0, 0)).isValid());
    const Qt::ItemFlags flags = model.flags(model.index(0, 0));
    EXPECT_TRUE(flags.testFlag(Qt::ItemIsSelectable) && flags.testFlag(Qt::ItemIsEnabled));
    EXPECT_FALSE(flags.testFlag(Qt::ItemIsEditable));
    model.InitData({});
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(PasswordUsers, recovery_set_up_from_the_row_needs_the_device_password)
{
    DeviceIteminfo device;
    device.m_password = QStringLiteral("Secret12");
    auto *page = new kvModifyRecoverPwdPge(&device);
    EXPECT_EQ(page->size(), QSize(kvModifyRecoverPwdPge::kWidth, kvModifyRecoverPwdPge::kHeight));
    page->m_pPasswordEdit->setText(QStringLiteral("secret12"));
    page->m_pVerifyButton->click();
    EXPECT_FALSE(page->getvalidatestate());
    EXPECT_EQ(page->m_pStack->currentIndex(), kvModifyRecoverPwdPge::kCheckPage);
    picture(page, LoadStringFromID(1759), QStringLiteral("recovery_password_check.png"));
    // The set-up page's own end ends the content too.
    int result = 0;
    QObject::connect(page, &Widget_DialogBase::doneRequest, [&result](ResultType r, QObject *) { result = r; });
    emit page->m_pInitPage->doneRequest(ResultCancelled, nullptr);
    EXPECT_EQ(result, ResultCancelled);
    page->SwitchPage();
    EXPECT_TRUE(page->getvalidatestate());
    delete page;
}

// A device that wants sealed answers but gives out no key: the answers
// cannot be sealed, so the set-up hands nothing over and stays open, with
// the reason, for another OK or Cancel.
TEST_F(PasswordUsers, recovery_set_up_keeps_answers_that_cannot_be_sealed_and_says_so)
{
    Model_MsgHelper helper;
    Model_MsgHelper::setInstance(&helper);
    QNetworkAccessManager manager;
    kvhttp::setSharedManager(&manager);
    FakeDeviceServer server;
    server.handler = [](const FakeRequest &) {
        return FakeReply::json(R"({"result":"success","data":{"Key_lists":[]}})");
    };
    ASSERT_TRUE(server.start());
    DeviceIteminfo device;
    device.m_realProtocol = 0;
    device.m_realIp = QStringLiteral("127.0.0.1");
    device.m_realPort = server.serverPort();
    device.m_passwordEnc = 1;
    // The device's HTTP client and its reply dispatch, as a login makes them.
    device.m_httpObj = new httpObj(&device, &device);
    QObject::connect(device.m_httpObj, &httpObj::HttpResp, &device, &DeviceIteminfo::recHttpResp);

    auto *page = new recoverPswInitPage(&device);
    page->setRinfo(QJsonDocument::fromJson(R"({"answer_flag":true,"answers":{"items":[{"min_len":1,"max_len":64}]},
        "questions":{"items":[{"items":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15]}]}})").object());
    Dialog_Base dialog(page, LoadStringFromID(1759));
    QList<int> results;
    QObject::connect(page, &Widget_DialogBase::doneRequest, [&results](ResultType r, QObject *) { results << r; });
    page->m_pQuestionChk->click();
    const char *answers[] = {"red", "Lyon", "Rex"};
    for (int q = 0; q < 3; ++q)
        page->m_pAnswerEdit[q]->setText(QString::fromLatin1(answers[q]));
    page->m_pOkButton->click();
    EXPECT_FALSE(page->m_pQuestionChk->isEnabled()); // while the key is asked for
    QString shown;
    ASSERT_TRUE(kvtest::waitUntil([&] { return !(shown = kvtest::takeShownMessage(helper)).isEmpty(); }, 20000));
    EXPECT_EQ(shown, LoadStringFromID(3635));
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests.first().path, QByteArray("/API/Login/TransKey/Get"));
    EXPECT_TRUE(results.isEmpty()) << "the set-up stays open";
    EXPECT_TRUE(page->m_jsonResult.isEmpty());
    EXPECT_TRUE(page->m_pQuestionChk->isEnabled());
    EXPECT_TRUE(page->m_pQuestionChk->isChecked());
    EXPECT_EQ(page->m_pAnswerEdit[0]->text(), QStringLiteral("red"));
    // OK asks for a key again; Cancel ends the set-up.
    page->m_pOkButton->click();
    ASSERT_TRUE(kvtest::waitUntil([&] { return server.requests.size() == 2; }, 20000));
    ASSERT_TRUE(kvtest::waitUntil([&] { return !kvtest::takeShownMessage(helper).isEmpty(); }, 20000));
    EXPECT_TRUE(results.isEmpty());
    page->m_pCancelButton->click();
    EXPECT_EQ(results, QList<int>({ResultCancelled}));
    kvhttp::setSharedManager(nullptr);
    Model_MsgHelper::setInstance(nullptr);
}

// The recovery certificate exported over an earlier one onto a disk that
// cannot take it whole (no room left: it fails at its close): the disk is
// told full, the certificate is not counted as saved, and the earlier one
// stays as it was with no part of the new one beside it.
TEST_F(PasswordUsers, a_certificate_the_disk_cannot_take_whole_is_told_and_keeps_the_one_before)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    Model_MsgHelper helper;
    Model_MsgHelper::setInstance(&helper);
    QNetworkAccessManager manager;
    kvhttp::setSharedManager(&manager);
    FakeDeviceServer server;
    QString certificate;
    // Two pages of text: more than the earlier one's page gives back.
    for (int i = 0; i < 130; ++i)
        certificate += QStringLiteral("MIIC-recovery-certificate-line-%1\n").arg(i);
    server.handler = [certificate](const FakeRequest &) {
        return FakeReply::json(QJsonDocument(QJsonObject{{"result", "success"},
                                                         {"data", QJsonObject{{"certificate", certificate}}}})
                                   .toJson(QJsonDocument::Compact));
    };
    ASSERT_TRUE(server.start());
    DeviceIteminfo device;
    device.m_realProtocol = 0;
    device.m_realIp = QStringLiteral("127.0.0.1");
    device.m_realPort = server.serverPort();
    device.m_httpObj = new httpObj(&device, &device);
    QObject::connect(device.m_httpObj, &httpObj::HttpResp, &device, &DeviceIteminfo::recHttpResp);
    QTemporaryDir dir;
    const QString disk = dir.filePath(QStringLiteral("small"));
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(disk, 1LL << 20, &error)) << error.toStdString();
    const QString path = disk + QStringLiteral("/recovery.txt");
    const QByteArray before = "the certificate of last year";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(before) == before.size());
    }
    ASSERT_TRUE(kvtest::fillDisk(disk, 0));
    KvFileDialog::setDialogRunner([path](KvMacFileDialog *d) {
        d->selectFile(path);
        return int(QDialog::Accepted);
    });
    auto *page = new recoverPswInitPage(&device);
    Dialog_Base dialog(page, LoadStringFromID(1759));
    page->m_pAuthChkBox->click();
    page->m_pExportButton->click();
    QString shown;
    ASSERT_TRUE(kvtest::waitUntil([&] { return !(shown = kvtest::takeShownMessage(helper)).isEmpty(); }, 20000));
    EXPECT_EQ(shown, kvwritefolder::diskFullText(disk));
    EXPECT_FALSE(page->certificateSaved());
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), before);
    EXPECT_EQ(QDir(disk).entryList(QDir::Files), QStringList{QStringLiteral("recovery.txt")}); // the filler is hidden
    KvFileDialog::setDialogRunner(nullptr);
    kvhttp::setSharedManager(nullptr);
    Model_MsgHelper::setInstance(nullptr);
}

TEST_F(PasswordUsers, recovery_error_phrases_give_their_texts)
{
    struct Case {
        const char *code;
        int withParamError;
        int withoutParamError;
    };
    const Case cases[] = {
        {"The request data error", 2959, 2959},
        {"Not support", 2514, 2514},
        {"Authentication failed", 2513, 2513},
        {"The password is empty", 2960, 2960},
        {"The password length error", 2961, 2961},
        {"The password is not conform to rules", 2962, 2962},
        {"Save parameter failed", 2963, 2963},
        {"param_error", 2509, 0},
        {"error: Authentication failed (3 tries)", 2513, 2513},     // inside a longer text
        {"Not support; The request data error", 2959, 2959},        // the earlier row wins
        {"param_error: Save parameter failed", 2963, 2963},
        {"authentication failed", 0, 0},                             // case-sensitive
        {"", 0, 0},
        {"verify_failed", 0, 0},
    };
    for (const Case &c : cases) {
        const QString code = QString::fromLatin1(c.code);
        EXPECT_EQ(kvrecover::errorTextId(code), c.withParamError) << c.code;
        EXPECT_EQ(kvrecover::errorTextId(code, false), c.withoutParamError) << c.code;
    }
}

// The recovery page laid out for a device offering all three ways: the
// device's three questions in their boxes, the time and MAC line on the
// super-code page; each page is seen.
TEST_F(PasswordUsers, recovery_page_shows_the_devices_questions_and_ways)
{
    useRecoverPwdInfo info;
    info.m_modes = QStringList{QStringLiteral("Answer"), QStringLiteral("Certificate"), QStringLiteral("SuperPwd")};
    info.m_questionIds = QList<int>{1, 5, 15};
    info.m_mac = QStringLiteral("00-11-22-33-44-55");
    info.m_systemTime = QStringLiteral("2024-05-06 07:08:09");
    auto *page = new recoverPswUsePage;
    page->setUinfo(info);
    ASSERT_EQ(page->m_pModeCombo->count(), 3);
    EXPECT_EQ(page->stackedWidget->currentWidget(), page->m_pQuesPage);
    const int questionIds[] = {1, 5, 15};
    for (int q = 0; q < 3; ++q) {
        ASSERT_EQ(page->m_pQuesCombo[q]->count(), 1);
        EXPECT_EQ(page->m_pQuesCombo[q]->currentText(), LoadStringFromID(1759 + questionIds[q]));
        EXPECT_FALSE(page->m_pQuesCombo[q]->isEnabled());
    }
    picture(page, LoadStringFromID(1759), QStringLiteral("recovery_use_questions.png"));
    page->m_pModeCombo->setCurrentIndex(2);
    EXPECT_EQ(page->stackedWidget->currentWidget(), page->m_pSuperCodePage);
    EXPECT_EQ(page->m_pTimeMacLabel->text(), QStringLiteral("2024-05-06 07:08:09 MAC Address: 00-11-22-33-44-55"));
    picture(page, LoadStringFromID(1759), QStringLiteral("recovery_use_super_code.png"));
    delete page;
}

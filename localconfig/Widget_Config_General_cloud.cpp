// The general page's cloud share of the base database: upload of the live
// database and download into the staging file that the restart swaps in.
#include "Widget_Config_General.h"

#include "KvCurUserRight.h"
#include "KvDbExportFile.h"
#include "Model_ServiceLocator.h"
#include "kvAuth.h"
#include "kvWaitingDialog.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

namespace {

constexpr int kTextNoPermission = 180;
constexpr int kTextUploadFailed = 2037;
constexpr int kTextInstallUnsettled = 4470;
// The token request (60 s) and the transfer (180 s) with a margin: the
// share itself ends the wait, this only bounds it.
constexpr int kCloudWaitSeconds = 250;

} // namespace

// The share's messages and the end of the wait, through the message pop-up
// and the shared waiting dialog.
class Widget_Config_General::CloudShareUi : public kvAuthUi {
public:
    void showMessage(int stringId, bool style) override { showText(stringId, style); }
    void stopWaiting() override
    {
        ended = true;
        Model_ServiceLocator::getWaitingDialog()->stopWaitForDialg();
    }
    bool ended = true;
};

void Widget_Config_General::CloudShareUiDeleter::operator()(CloudShareUi *ui) const { delete ui; }

Widget_Config_General::~Widget_Config_General() = default;

void Widget_Config_General::initCloudShare()
{
    m_cloudUi.reset(new CloudShareUi);
    m_pAuth = new kvAuth(this);
    m_pAuth->setUi(m_cloudUi.get());
    connect(m_pAuth, &kvAuth::rebootVMS, this, &Widget_Config_General::rebootVMS);
}

QString Widget_Config_General::cloudObjectName() const
{
    return m_pLineCloudFolder->text() + QStringLiteral("/base.db");
}

void Widget_Config_General::runCloudTransfer(const std::function<void()> &request)
{
    m_cloudUi->ended = false;
    request();
    if (!m_cloudUi->ended)
        Model_ServiceLocator::getWaitingDialog()->startWaitForDialg(this, kCloudWaitSeconds);
}

void Widget_Config_General::UpLoadQuarnDB()
{
    const KvCurUserRight *rights = Model_ServiceLocator::getCurUserRight();
    if (!rights || !rights->isPermissionUploadCloudOP()) {
        showText(kTextNoPermission, false);
        return;
    }
    const QString path = kvdbexport::Installation(settingsFolder()).basePath();
    if (!QFileInfo(path).isFile()) {
        qWarning() << "cloud upload: no base database at" << path;
        showText(kTextUploadFailed, false);
        return;
    }
    m_pAuth->readFile(path);
    const QString object = cloudObjectName();
    runCloudTransfer([this, object] { m_pAuth->post_httpFile(object); });
}

void Widget_Config_General::DownLoadQuarnDB()
{
    // Written beside the live database, which the client holds open; the
    // restart puts it in place, as it does after a local import.
    const kvdbexport::Installation inst(settingsFolder());
    // newbase.db may be what an unsettled install still needs.
    if (kvdbexport::installUnsettled(inst)) {
        showText(kTextInstallUnsettled, false);
        return;
    }
    QDir().mkpath(inst.databaseFolder());
    m_pAuth->readFile(inst.stagedBasePath());
    const QString object = cloudObjectName();
    runCloudTransfer([this, object] { m_pAuth->get_httpFile(object); });
}

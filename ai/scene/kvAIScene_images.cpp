// The scene pictures of the AI scene window: list and download one by one,
// upload file by file, delete by name.
#include "kvAIScene.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "httpObj.h"
#include "kvAISceneEnv.h"
#include "kvAISceneIds.h"
#include "kvSceneGroupChannel.h"
#include "kvSceneImageWidget.h"

#include <QFile>
#include <QJsonArray>

namespace {
using namespace kvaiscene;
constexpr int kFirstCopyNumber = 2;

const QString kImagePath = QStringLiteral("/API/AI/Scenario/CC/Config/ImageManage");
const QString kSuccess = QStringLiteral("success");
const QString kImageNotExist = QStringLiteral("Image not exist!");
const QString kDeleteSuccess = QStringLiteral("Delete success!");
const QString kFileNotExist = QStringLiteral("File not exist!");
const QString kRequestDataError = QStringLiteral("The request data error!");

bool succeeded(const QJsonObject &reply) { return reply.value(QStringLiteral("result")).toString() == kSuccess; }
} // namespace

// Each try starts from the original name, so suffixes do not pile up: if "gate.jpg" is taken the
// result is "gate(2).jpg", and if that is taken too, "gate(3).jpg". The number goes before the
// last dot, or at the end when there is none: "gate" becomes "gate(2)".
QString kvAIScene::uniqueImageName(const QString &name, const QMap<QString, QByteArray> &taken)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    QString candidate = name;
    for (int n = kFirstCopyNumber; taken.contains(candidate); ++n) {
        const QString suffix = QStringLiteral("(%1)").arg(n);
        candidate = dot < 0 ? name + suffix : name.left(dot) + suffix + name.mid(dot);
    }
    return candidate;
}

void kvAIScene::giveImageWidgetMap()
{
    // The cast gives null for a dialog that has gone or a widget of another class, and then
    // nothing is handed over.
    if (auto *w = qobject_cast<kvSceneImageWidget *>(m_pImageWidget.data()))
        w->getImageMap(m_imageMap);
}

// The widget may be null: the pictures are then fetched without a busy indicator, and the finished
// map goes to the group and channel page instead of a dialog. The old map is dropped first, so the
// download rebuilds it from nothing.
void kvAIScene::getImageSlot(QWidget *widget)
{
    if (!usableDevice()) {
        kvaiscene::message(LoadStringFromID(kTextNotUsable), false);
        return;
    }
    m_pImageWidget = widget;
    m_imageMap.clear();
    const bool sent = post(kImagePath, versioned({{QStringLiteral("operate"), QStringLiteral("GetImageList")}}),
                           kImageList, kImageTimeoutSec);
    if (widget && sent)
        kvaiscene::startBusy(widget, kBusySeconds);
}

void kvAIScene::analysisGetNameList(const QJsonObject &reply)
{
    if (!succeeded(reply)) {
        kvaiscene::stopBusy();
        return;
    }
    // m_imageNames is the queue of names still to be downloaded; entries that are not strings are
    // left out.
    m_imageNames.clear();
    const QJsonArray names = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("image_list")).toArray();
    for (const QJsonValue &n : names)
        if (n.isString())
            m_imageNames << n.toString();
    // A device without pictures counts as a completed download, hence the success message.
    if (m_imageNames.isEmpty()) {
        kvaiscene::stopBusy();
        kvaiscene::message(LoadStringFromID(kTextImagesDone), true);
        return;
    }
    getSingleImage();
}

void kvAIScene::getSingleImage()
{
    if (!usableDevice()) {
        kvaiscene::message(LoadStringFromID(kTextNotUsable), false);
        kvaiscene::stopBusy();
        return;
    }
    if (m_imageNames.isEmpty())
        return;
    // The name leaves the queue before its reply arrives, so a picture that fails is not asked for
    // again. One request is sent per call, and analysisGetImage calls back here for the next. With
    // A and B listed, B is requested once A's reply has been handled.
    const QString name = m_imageNames.takeFirst();
    post(kImagePath,
         versioned({{QStringLiteral("operate"), QStringLiteral("GetImageData")}, {QStringLiteral("image_name"), name}}),
         kImageData, kImageTimeoutSec);
}

void kvAIScene::analysisGetImage(const QJsonObject &reply)
{
    if (!succeeded(reply)) {
        // A listed picture that the device no longer has is passed over and the download goes on.
        // Other failures end it.
        const bool missing = reply.value(QStringLiteral("result")).toString() == QLatin1String("failed")
                             && reply.value(QStringLiteral("reason")).toString() == kImageNotExist;
        if (!missing) {
            kvaiscene::stopBusy();
            return;
        }
        if (!m_imageNames.isEmpty()) {
            getSingleImage();
            return;
        }
        kvaiscene::stopBusy();
        kvaiscene::message(LoadStringFromID(kTextImagesDone), true);
        return;
    }
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    // The picture is kept as the text received, not decoded; uploads are likewise stored in base64
    // form.
    m_imageMap.insert(data.value(QStringLiteral("image_name")).toString(),
                      data.value(QStringLiteral("image_data")).toString().toUtf8());
    // Handing the map over after each picture lets an open dialog receive them while the rest are
    // still loading.
    giveImageWidgetMap();
    if (!m_imageNames.isEmpty()) {
        getSingleImage();
        return;
    }
    if (m_pImageWidget)
        kvaiscene::message(LoadStringFromID(kTextImagesDone), true);
    else
        m_pGroupChanelScene->setImageMaplist(m_imageMap);
    kvaiscene::stopBusy();
}

// Sends one file per call, the first in the list. analysisAddImage calls it again with the
// remaining files after each success, so the uploads run one after another.
void kvAIScene::addImagesSlot(QStringList imageList, QWidget *imageWidget)
{
    if (!imageWidget)
        return;
    m_pendingFiles = imageList;
    if (m_pendingFiles.isEmpty())
        return;
    QFile file(m_pendingFiles.first());
    if (!file.open(QIODevice::ReadOnly)) {
        kvaiscene::stopBusy();
        kvaiscene::message(LoadStringFromID(kTextFileUnreadable), false);
        return;
    }
    // The picture travels inside a JSON string, so its bytes are sent as base64 text.
    const QByteArray data = file.readAll().toBase64();
    file.close();
    if (data.isEmpty()) {
        kvaiscene::stopBusy();
        return;
    }
    if (!usableDevice()) {
        kvaiscene::stopBusy();
        kvaiscene::message(LoadStringFromID(kTextNotUsable), false);
        return;
    }
    const QString path = m_pendingFiles.first();
    // The name is what follows the last slash: "/pics/gate.jpg" gives "gate.jpg". Since each
    // successful upload is entered in m_imageMap before the next file is sent, two files of the
    // same name from different folders get different names, the second becoming "gate(2).jpg".
    m_curImageName = uniqueImageName(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1), m_imageMap);
    // Name and data are held until the reply, because analysisAddImage enters them in the map from
    // these members.
    m_curImageData = data;
    m_pImageWidget = imageWidget;
    if (!m_pCurDevice->m_httpObj)
        return;
    // Removed before sending, so that the reply handler finds only the files still to come.
    m_pendingFiles.removeFirst();
    const bool sent = post(kImagePath,
                           versioned({{QStringLiteral("operate"), QStringLiteral("AddImage")},
                                      {QStringLiteral("image_name"), m_curImageName},
                                      {QStringLiteral("image_data"), QString::fromLatin1(m_curImageData)}}),
                           kImageAdd, kImageTimeoutSec);
    if (m_pImageWidget && sent)
        kvaiscene::startBusy(m_pImageWidget.data(), kBusySeconds);
}

void kvAIScene::analysisAddImage(const QJsonObject &reply)
{
    if (!succeeded(reply)) {
        kvaiscene::stopBusy();
        kvaiscene::message(LoadStringFromID(kTextUploadFailed), false);
        return;
    }
    // The map gains the picture only now that the device has confirmed it.
    m_imageMap.insert(m_curImageName, m_curImageData);
    giveImageWidgetMap();
    if (!m_pendingFiles.isEmpty()) {
        // Without the dialog (it went away) the remaining files are not sent.
        if (!m_pImageWidget)
            kvaiscene::stopBusy();
        addImagesSlot(m_pendingFiles, m_pImageWidget.data());
        return;
    }
    kvaiscene::stopBusy();
    kvaiscene::message(LoadStringFromID(kTextUploadDone), true);
}

void kvAIScene::deleteImageSlot(QStringList imageName, QWidget *imageWidget)
{
    if (imageName.isEmpty() || !imageWidget)
        return;
    if (!usableDevice()) {
        kvaiscene::message(LoadStringFromID(kTextNotUsable), false);
        return;
    }
    // Kept so that analysisDeleteImage can look up the outcome of each requested name in the
    // reply.
    m_imageNames = imageName;
    const bool sent = post(kImagePath,
                           versioned({{QStringLiteral("operate"), QStringLiteral("DeleteImage")},
                                      {QStringLiteral("image_list"), QJsonArray::fromStringList(imageName)}}),
                           kImageDelete, kImageTimeoutSec);
    if (m_pImageWidget && sent)
        kvaiscene::startBusy(m_pImageWidget.data(), kBusySeconds);
}

// An overall success still carries a separate status for each name, so the message has one line
// per picture and names deleted ones next to those that failed.
void kvAIScene::analysisDeleteImage(const QJsonObject &reply)
{
    kvaiscene::stopBusy();
    if (!succeeded(reply)) {
        kvaiscene::message(LoadStringFromID(kTextDeleteFailed), false);
        return;
    }
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    QStringList lines;
    for (const QString &name : qAsConst(m_imageNames)) {
        // The three known statuses are replaced by translated texts; another status is shown as
        // the device sent it.
        const QString status = data.value(name).toString();
        QString shown = status;
        if (status == kDeleteSuccess)
            shown = LoadStringFromID(kTextDeleted) + QLatin1Char('!');
        else if (status == kFileNotExist)
            shown = LoadStringFromID(kTextFileNotExist);
        else if (status == kRequestDataError)
            shown = LoadStringFromID(kTextRequestDataError);
        // A file the device does not have is dropped from the map just like a deleted one, since
        // neither exists there any more. With other statuses the picture stays.
        if (status == kDeleteSuccess || status == kFileNotExist)
            m_imageMap.remove(name);
        lines << name + QLatin1Char(':') + shown;
    }
    kvaiscene::message(lines.join(QLatin1Char('\n')), true);
    giveImageWidgetMap();
}

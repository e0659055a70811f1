// The group editor's imports (a picture, a CSV face list, device snapshots,
// a folder in paced batches), the export of the checked faces and the copy
// of the import template.
#include "kvChangeGroupFace.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "FaceOperateObj.h"
#include "KvExportFacePicDlg.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvFileDialog.h"
#include "KvReplaceQuestion.h"
#include "KvWriteFolder.h"
#include "Widget_DialogBase.h"
#include "httpObj.h"
#include "kvBatchImportPic.h"
#include "kvFaceConfigWidget.h"
#include "kvFaceRules.h"
#include "kvFaceSideDialogs.h"
#include "kvFacesEnv.h"
#include "kvImportDeviceImageInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>

namespace {

constexpr int kMediaLogin = 2;
const char *const kTemplateName = "import_template_enu.zip";

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

QJsonObject kvChangeGroupFace::BulkAddInit() { return kvfaces::bulkAddInit(); }

void kvChangeGroupFace::OnImportBtnClick()
{
    auto *choice = new kvBatchImportPic(nullptr);
    QPointer<kvBatchImportPic> guard(choice);
    int chosen = kvBatchImportPic::ChoiceNone;
    connect(choice, &Widget_DialogBase::doneRequest, this, [&chosen, guard](ResultType, QObject *) {
        if (guard)
            chosen = guard->choice();
    });
    if (kvfaces::runFramed(choice, LoadStringFromID(758), this) != ResultAccepted)
        return;
    if (chosen == kvBatchImportPic::ChoiceFolder)
        OnImportLocalDir();
    else if (chosen == kvBatchImportPic::ChoicePicture)
        OnImportLocalPic();
    else if (chosen == kvBatchImportPic::ChoiceRemote)
        getRemotePicSLOT();
}

void kvChangeGroupFace::importPicture(const QByteArray &bytes, const QString &name, const QString &age, int sex,
                                      bool simple)
{
    auto *form = new kvImportDeviceImageInfo(bytes, nullptr);
    form->setDevice(m_pDev);
    form->setImageGroup(m_nGroupId);
    if (simple)
        form->setSimpleInfo(name, age, sex);
    QPointer<kvImportDeviceImageInfo> guard(form);
    QJsonObject request;
    connect(form, &Widget_DialogBase::doneRequest, this, [&request, guard](ResultType r, QObject *) {
        if (r == ResultAccepted && guard)
            request = guard->m_JsonFaceInfo;
    });
    if (kvfaces::runFramed(form, QString(), this) == ResultAccepted && !request.isEmpty())
        addImportObj(request);
}

void kvChangeGroupFace::OnImportLocalPic()
{
    KvFileDialog dialog;
    dialog.m_fileMode = QFileDialog::ExistingFile;
    dialog.m_strDir = kvfaces::lastFolder();
    dialog.m_filterList = QStringList{QStringLiteral("*.csv"), QStringLiteral("*.png"), QStringLiteral("*.jpg"),
                                      QStringLiteral("*jpeg"), QStringLiteral("*bmp")};
    dialog.showDialog();
    const QString path = dialog.m_strFile;
    if (path.isEmpty())
        return;
    kvfaces::setLastFolder(QFileInfo(path).path());
    m_lastImportPath = path;
    // The suffix decides: a folder named "png" does not make a CSV list a picture.
    if (kvfaces::isPicturePath(path)) {
        if (!QFileInfo::exists(path))
            return;
        const QString fileName = path.section(QLatin1Char('/'), -1);
        const QString base = path.contains(QLatin1Char('/')) ? fileName.left(qMax(0, fileName.size() - 4)) : QString();
        const QStringList parts = base.split(QStringLiteral("!@"));
        const bool simple = base.contains(QLatin1String("!@")) && parts.size() >= 3;
        importPicture(readAll(path), simple ? parts.at(0) : QString(), simple ? parts.at(1) : QString(),
                      simple ? parts.at(2).toInt() : 0, simple);
        return;
    }
    addImportDev(kvfaces::readCsvRows(path));
}

void kvChangeGroupFace::addImportDev(const QList<QStringList> &rows)
{
    const QJsonArray faces = kvfaces::csvFaces(rows, m_lastImportPath, m_nGroupId);
    if (!faces.isEmpty())
        addImportObj(kvfaces::importRequest(faces));
}

void kvChangeGroupFace::addImportObj(const QJsonObject &request)
{
    if (m_pDev && m_pDev->m_httpObj && m_pDev->m_realProtocol != kMediaLogin)
        m_pDev->m_httpObj->postAPI(QStringLiteral("/API/AI/Faces/Add"), request, kvfaces::MsgGroupEditor,
                                   kvfaces::kRequestTimeoutSec, -1);
    // Shown also when nothing could leave: it then ends at its time-out, as
    // for a device that never answers.
    kvfaces::startWait(this, kvfaces::kWaitSec);
}

void kvChangeGroupFace::getRemotePicSLOT()
{
    QList<QJsonObject> chosen;
    const int result = kvfaces::runSnapshotPicker(this, m_pDev, false, chosen);
    if (result != ResultAccepted)
        return;
    if (chosen.isEmpty()) {
        kvfaces::notice(kvfaces::TextChooseAtLeastOnePicture);
        return;
    }
    QList<QString> pictures;
    for (const QJsonObject &snap : chosen)
        pictures << kvfaces::snapshotPicture(snap);
    if (pictures.size() == 1) {
        importPicture(QByteArray::fromBase64(pictures.first().toLatin1()), QString(), QString(), 0, false);
        return;
    }
    QJsonArray faces;
    const QJsonObject prompts = kvfaces::bulkAddInit();
    for (int i = 0; i < chosen.size(); ++i) {
        const QJsonObject &snap = chosen.at(i);
        QJsonObject face = prompts;
        face.insert(QStringLiteral("Name"), QString::number(snap.value(QStringLiteral("EndTime")).toVariant().toLongLong()));
        face.insert(QStringLiteral("Age"), snap.value(QStringLiteral("fAttrAge")).toInt());
        face.insert(QStringLiteral("Image1"), pictures.at(i));
        face.insert(QStringLiteral("Sex"), snap.value(QStringLiteral("Gender")).toInt());
        face.insert(QStringLiteral("GrpId"), m_nGroupId);
        faces.append(face);
    }
    addImportObj(kvfaces::importRequest(faces));
}

void kvChangeGroupFace::getLocalPicSLOT()
{
    KvFileDialog dialog;
    dialog.m_fileMode = QFileDialog::ExistingFiles;
    dialog.m_strDir = kvfaces::lastFolder();
    dialog.m_strFilter = QStringLiteral("*.jpg *.jpeg *.png ");
    dialog.showDialog();
    if (dialog.m_fileList.size() != 1) {
        kvfaces::notice(kvfaces::TextChooseOnePicture);
        return;
    }
    const QString path = dialog.m_fileList.first();
    kvfaces::setLastFolder(QFileInfo(path).path());
    const QByteArray bytes = readAll(path);
    m_curFace.insert(QStringLiteral("Image1"), QString::fromLatin1(bytes.toBase64()));
    m_PicWidEditPage->setPicName(bytes);
}

void kvChangeGroupFace::OnImportLocalDir()
{
    const QString folder = kvfaces::env().chooseFolder(kvfaces::lastFolder());
    if (folder.isEmpty())
        return;
    kvfaces::setLastFolder(folder);
    if (!QFileInfo(folder).isDir())
        return;
    // Pictures still waiting for their batch (a run whose reply is late)
    // stay and leave first.
    m_pendingPics += kvfaces::folderPictures(folder);
    batchAddPic();
}

void kvChangeGroupFace::batchAddPic()
{
    if (m_pendingPics.isEmpty()) {
        kvfaces::stopWait();
        return;
    }
    const QStringList batch = kvfaces::takeBatch(m_pendingPics);
    QJsonArray faces;
    for (const QString &path : batch) {
        QJsonObject face;
        if (!kvfaces::folderFace(path, m_nGroupId, face)) {
            // The run breaks here: this batch is dropped, the pictures after
            // it stay pending and leave with the next import or save.
            kvfaces::stopWait();
            return;
        }
        faces.append(face);
    }
    if (m_pDev && m_pDev->m_httpObj && m_pDev->m_realProtocol != kMediaLogin)
        m_pDev->m_httpObj->postAPI(QStringLiteral("/API/AI/Faces/Add"), kvfaces::importRequest(faces),
                                   kvfaces::MsgGroupEditor, kvfaces::kBatchTimeoutSec, -1);
    // Shown also when the batch could not leave: no reply then drives the
    // run on, the indicator ends at its time-out and the rest stays pending.
    kvfaces::startWait(this, kvfaces::kBatchTimeoutSec);
}

void kvChangeGroupFace::OnExportBtnClick()
{
    if (m_selFaces.isEmpty()) {
        kvfaces::notice(kvfaces::TextNoSnapshot);
        return;
    }
    auto *dialog = new KvExportFacePicDlg(m_selFaces, nullptr);
    dialog->setFaceSearch(3);
    kvfaces::runFramed(dialog, LoadStringFromID(2276), this);
}

void kvChangeGroupFace::OnDownTempBtnClick()
{
    const QString source = kvfaces::env().programFolder() + QLatin1Char('/') + QLatin1String(kTemplateName);
    const QString folder = kvfaces::env().chooseFolder(kvfaces::lastFolder());
    if (folder.isEmpty())
        return;
    kvfaces::setLastFolder(folder);
    const QString target = folder + QLatin1Char('/') + QLatin1String(kTemplateName);
    if (!QFileInfo::exists(source))
        return;
    // A file already there (perhaps the operator's filled-in copy) is
    // replaced only when the operator says so, and only once the new copy is
    // whole: removed first, it was lost to a full disk.
    if (QFileInfo::exists(target) && !kvwidgets::askReplaceFile(target))
        return;
    const kvwritefolder::WholeFile outcome =
        kvwritefolder::copyWhole(source, target, kvwritefolder::Existing::Replace);
    if (outcome == kvwritefolder::WholeFile::Saved)
        kvfaces::notice(kvfaces::TextTemplateCopied, true);
    else if (outcome == kvwritefolder::WholeFile::DiskFull)
        kvfaces::env().message(kvwritefolder::diskFullText(folder), false);
    else
        kvfaces::notice(kvfaces::TextTemplateFailed);
}

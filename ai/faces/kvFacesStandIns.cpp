#include "kvFacesStandIns.h"

#include "kvFaceRules.h"

#include <QImage>

KvExportFacePicDlgStandIn::KvExportFacePicDlgStandIn(const QList<QJsonObject> &faces, QWidget *parent)
    : Widget_DialogBase(parent), m_faces(faces)
{
}

int KvExportFacePicDlgStandIn::exportTo(const QString &folder)
{
    int written = 0;
    for (const QJsonObject &face : m_faces) {
        const QImage image = QImage::fromData(
            QByteArray::fromBase64(face.value(QStringLiteral("Image1")).toString().toLatin1()));
        if (!image.isNull() && image.save(kvfaces::exportFilePath(folder, face), "PNG"))
            ++written;
    }
    return written;
}

KvRepeatSelSnapedFacePicDialogStandIn::KvRepeatSelSnapedFacePicDialogStandIn(DeviceIteminfo *device,
                                                                             QWidget *parent)
    : Widget_DialogBase(parent), m_device(device)
{
}

kvPicSelwidgetExtraStandIn::kvPicSelwidgetExtraStandIn(QWidget *parent) : kvPicSelwidget(parent) {}

void kvPicSelwidgetExtraStandIn::FaceConfigAddEtrFace(const QList<QJsonObject> &images, DeviceIteminfo *,
                                                      const QJsonObject &)
{
    m_images = images;
    AddPicWidget(images, true);
}

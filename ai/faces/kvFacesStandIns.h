#pragma once
// Stand-ins of the captured-face pieces the face library pages call while
// those pieces are built elsewhere: the face picture export dialog, the
// picker of the device's snapped faces and the additional-face editing of
// the picture strip. Each offers the same calls as the real class; the
// aliases at the end are what the pages use, so swapping is one line each.
#include "Widget_DialogBase.h"
#include "kvPicSelwidget.h"

#include <QJsonObject>
#include <QList>

class DeviceIteminfo;

// Export of face pictures: each face's "Image1" as PNG named
// "Name!@Age!@Sex!@.png" inside the chosen folder.
class KvExportFacePicDlgStandIn : public Widget_DialogBase {
    Q_OBJECT
public:
    KvExportFacePicDlgStandIn(const QList<QJsonObject> &faces, QWidget *parent = nullptr);
    void setFaceSearch(int mode) { m_mode = mode; }
    int faceSearch() const { return m_mode; }
    // The start button with a folder chosen; the number of files written.
    int exportTo(const QString &folder);
    const QList<QJsonObject> &faces() const { return m_faces; }

private:
    QList<QJsonObject> m_faces;
    int m_mode = 0;
};

// The picker of the device's snapped faces.
class KvRepeatSelSnapedFacePicDialogStandIn : public Widget_DialogBase {
    Q_OBJECT
public:
    KvRepeatSelSnapedFacePicDialogStandIn(DeviceIteminfo *device, QWidget *parent = nullptr);
    void hideChk(bool show) { m_selectAllShown = show; }
    void getSelPic(QList<QJsonObject> &out) const { out = m_selected; }
    // What the operator checked (the real picker fills it from its tiles).
    void setSelection(const QList<QJsonObject> &selected) { m_selected = selected; }
    DeviceIteminfo *device() const { return m_device; }

    int m_nSelMode = 0;

private:
    DeviceIteminfo *m_device = nullptr;
    QList<QJsonObject> m_selected;
    bool m_selectAllShown = true;
};

// The strip of additional face images bound to a device and a face.
class kvPicSelwidgetExtraStandIn : public kvPicSelwidget {
    Q_OBJECT
public:
    explicit kvPicSelwidgetExtraStandIn(QWidget *parent = nullptr);
    void FaceConfigAddEtrFace(const QList<QJsonObject> &images, DeviceIteminfo *device, const QJsonObject &face);
    QList<QJsonObject> shownImages() const { return m_images; }

    QList<QJsonObject> m_lstAddPic;
    QJsonObject m_delPicObj;

signals:
    void AddPicFinish();
    void DelPicFinish();

private:
    QList<QJsonObject> m_images;
};

using KvFaceExportDialog = KvExportFacePicDlgStandIn;
using KvSnapedFacePicker = KvRepeatSelSnapedFacePicDialogStandIn;
using KvExtraFaceStrip = kvPicSelwidgetExtraStandIn;

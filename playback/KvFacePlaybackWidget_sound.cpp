// Sound of the face player: the volume pop-up above the sound button, and
// the play reset the player asks for through the session's draw callback.
#include "KvFacePlaybackWidget.h"

#include "KvClientSvgPushBtn.h"
#include "KvVolumeWidget.h"
#include "ResFun.h"
#include "devBase.h"
#include "kvPlaybackPopups.h"

#include <QFrame>
#include <QMutexLocker>

namespace kvpb_facesound {
constexpr unsigned char kPlayResetCode = 2;
} // namespace kvpb_facesound

void KvFacePlaybackWidget::buildVolumePopup()
{
    m_pVolumePop = new KvVolumeWidget(this);
    m_pVolumePop->init(KvVolumeWidget::kSound);
    m_pVolumePop->hide();
    connect(m_pVolumePop, &KvVolumeWidget::setVolumeReq, this, &KvFacePlaybackWidget::setVolumeResp);
    connect(m_pVolumePop, &KvVolumeWidget::SoundControlReq, this, &KvFacePlaybackWidget::setSoundResp);
    connect(this, &KvFacePlaybackWidget::openOrCloseSoundSig, m_pVolumePop, &KvVolumeWidget::openOrCloseSound);
    connect(m_pVolumePop, &KvVolumeWidget::volumepageclose, this,
            [this] { kvpbpop::volumeClosed(m_pVolumePop, m_pBtnSound); });
    // Emitted on a player thread: delivered on the widget's own.
    connect(this, &KvFacePlaybackWidget::sendfacevideomsg, this, &KvFacePlaybackWidget::recvfacevideomsg,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
}

void KvFacePlaybackWidget::OnSoundBtnClick()
{
    kvpbpop::toggleVolume(m_pVolumePop, m_pBtnSound, m_bPlaying);
    m_pFrameCtrFacePB->update();
}

void KvFacePlaybackWidget::setSoundButtonImage(bool open)
{
    m_pBtnSound->LoadImagePath(ResFun::GetPngResUrlByName(open ? QStringLiteral("playback/Controlbar_volume")
                                                               : QStringLiteral("playback/Controlbar_mute"),
                                                          true),
                               QString(), 4, 2);
}

void KvFacePlaybackWidget::faceDrawCallback(void *info, void *user)
{
    auto *record = static_cast<kvSessionRecord *>(user);
    if (!record || !info)
        return;
    QMutexLocker lock(&devBase::m_mutex);
    // A session stopped meanwhile has left the registry (and its record is
    // gone): its fields are read only once it is known to be registered.
    if (!devBase::m_previews.contains(record) || !record->devHandle || !record->user)
        return;
    emit static_cast<KvFacePlaybackWidget *>(record->user)->sendfacevideomsg(*static_cast<unsigned char *>(info));
}

void KvFacePlaybackWidget::recvfacevideomsg(unsigned char msg)
{
    if (msg != kvpb_facesound::kPlayResetCode || !m_pDev || !m_pSession)
        return;
    const int r = m_pDev->playreset(m_pSession, nullptr);
    qInfo() << "KvFacePlaybackWidget playreset res:" << r;
}

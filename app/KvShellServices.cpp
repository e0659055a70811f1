#include "KvShellServices.h"

#include "Model_MsgHelper.h"

#include <QMap>

KvUserRights KvUserRights::superUser()
{
    KvUserRights r;
    r.alarmConfig = r.log = r.aiSearch = r.aiScene = r.dataAnalyze = r.topology = r.attendance = r.aiConfig =
        r.emap = r.device = true;
    return r;
}

KvShellServices *KvShellServices::instance()
{
    static KvShellServices services;
    return &services;
}

void KvShellServices::setRightsSource(std::function<KvUserRights()> source)
{
    m_rights = std::move(source);
    emit curUserChangeSingal();
}

KvUserRights KvShellServices::rights() const { return m_rights ? m_rights() : KvUserRights::superUser(); }

void KvShellServices::setPasswordChecker(std::function<bool(const QString &)> checker)
{
    m_checker = std::move(checker);
}

void KvShellServices::registerPage(int kind, PageCreator creator) { m_pages[kind] = std::move(creator); }

KvShellServices::PageCreator KvShellServices::pageCreator(int kind) const { return m_pages.value(kind); }

void KvShellServices::message(const QString &text, int durationMs)
{
    if (Model_MsgHelper *m = Msg())
        m->setMsg(text, durationMs);
}

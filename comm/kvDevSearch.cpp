#include "kvDevSearch.h"

#include "KvCustomEvent.h"
#include "kvVendorDispatch.h"

#include <QCoreApplication>
#include <QMutexLocker>

QMap<searchBase *, int> searchBase::s_searchMaps;
QMutex searchBase::s_searchMutex;

searchBase::searchBase(const _Search_Params_ &param, QObject *parent) : QObject(parent), m_param(param)
{
    // The request text is read only while the search starts.
    m_param.json = nullptr;
}

void searchBase::searchDevs(const char *reply)
{
    if (m_param.receiver)
        QCoreApplication::postEvent(m_param.receiver, new QDevDataEvent(kvevent::LanSearchResult, reply, m_param.user));
}

kvDevSearch::kvDevSearch(const _Search_Params_ &param, QObject *parent) : searchBase(param, parent) {}

int kvDevSearch::searchStart(const char *json)
{
    return qt_search_device(int(m_param.vendorType), json, &kvDevSearch::SearchDevCallback, this);
}

int kvDevSearch::modefyDev(const char *json) { return qt_modify_device(int(m_param.vendorType), json); }

int kvDevSearch::searchStop() { return qt_search_device_stop(int(m_param.vendorType)); }

void kvDevSearch::SearchDevCallback(const char *reply, void *user)
{
    QMutexLocker lock(&s_searchMutex);
    auto *search = static_cast<searchBase *>(user);
    if (s_searchMaps.value(search, 0) == 1)
        search->searchDevs(reply);
}

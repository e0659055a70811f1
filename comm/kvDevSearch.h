#pragma once
// LAN device search through a vendor's back end. Replies arrive on library
// threads and are posted to the requester as event 1001 while the search
// object is registered; a reply after the stop is dropped.
#include "devBase.h"

#include <QMap>
#include <QMutex>
#include <QObject>

class searchBase : public QObject {
    Q_OBJECT
public:
    explicit searchBase(const _Search_Params_ &param, QObject *parent = nullptr);

    virtual int searchStart(const char *json) = 0;
    virtual int modefyDev(const char *json) = 0;
    virtual int searchStop() = 0;
    // Posts one reply to the receiver (nothing without a receiver).
    virtual void searchDevs(const char *reply);

    static QMap<searchBase *, int> s_searchMaps;
    static QMutex s_searchMutex;

protected:
    _Search_Params_ m_param;
};

class kvDevSearch : public searchBase {
    Q_OBJECT
public:
    explicit kvDevSearch(const _Search_Params_ &param, QObject *parent = nullptr);

    int searchStart(const char *json) override;
    int modefyDev(const char *json) override;
    int searchStop() override;

    static void SearchDevCallback(const char *reply, void *user);
};

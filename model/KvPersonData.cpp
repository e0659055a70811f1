#include "KvPersonData.h"

KvPersonData::~KvPersonData()
{
    qDeleteAll(fillChecks);
}

KvPersonData *KvPersonData::clone() const
{
    const KvPersonData *p = this;
    auto *c = new KvPersonData;
    c->id = p->id;
    c->faceName = p->faceName;
    c->grpId = p->grpId;
    c->sex = p->sex;
    c->age = p->age;
    c->idCode = p->idCode;
    c->phone = p->phone;
    c->feature = p->feature;
    c->ftVersion = p->ftVersion;
    c->deviceId = p->deviceId;
    c->faceId = p->faceId;
    c->country = p->country;
    c->nation = p->nation;
    c->job = p->job;
    c->domicile = p->domicile;
    c->nativePlace = p->nativePlace;
    c->email = p->email;
    c->remark = p->remark;
    for (const FillCheckInfo *f : p->fillChecks)
        if (f)
            c->fillChecks.append(new FillCheckInfo(*f));
    return c;
}

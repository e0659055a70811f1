#include "KvPersonData.h"

KvPersonData::~KvPersonData()
{
    qDeleteAll(fillChecks);
}

#include "KvLog.h"

// The log tables are not built yet; there is nothing to purge.
void KvLog::delLogsAndSetLogTimer() {}
void KvRemoteLogObj::initOpert() {}

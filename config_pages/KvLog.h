#pragma once

// Operation, system and alarm logs kept in the database with retention.
class KvLog {
public:
    // Purges logs past their retention and arms the midnight purge.
    static void delLogsAndSetLogTimer();
};

// Names of the operations in remote device logs.
class KvRemoteLogObj {
public:
    static void initOpert();
};

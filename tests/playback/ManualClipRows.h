#pragma once
// The client's manual record table over fresh databases, with the span
// reader start-up installs: the row of an own-format clip takes the span
// its file holds. Both are undone at the end of the test.
#include "DbTestSupport.h"
#include "KvLocalManualRecordFileInfoTable.h"
#include "Model_ServiceLocator.h"
#include "repairRecFile.h"

namespace pbtest {

struct ManualClipRows {
    dbtest::Databases dbs;
    KvLocalManualRecordFileInfoTable manual;
    ManualClipRows()
    {
        Model_ServiceLocator::setManualRecordFile(&manual);
        KvLocalManualRecordFileInfoTable::setSpanReader([](const QString &path, QDateTime &begin, QDateTime &end) {
            return repairRecFile::isOwnFormat(path) && repairRecFile::readSpan(path, begin, end);
        });
    }
    ~ManualClipRows()
    {
        KvLocalManualRecordFileInfoTable::setSpanReader(nullptr);
        Model_ServiceLocator::setManualRecordFile(nullptr);
    }
};

} // namespace pbtest

#pragma once
// The client's manual record table over fresh databases, with the span
// reader start-up installs: the row of an own-format clip takes the span
// its file holds. Both are undone at the end of the test.
#include "DbTestSupport.h"
#include "KvLocalManualRecordFileInfoTable.h"
#include "Model_ServiceLocator.h"
#include "repairRecFile.h"

#include <gtest/gtest.h>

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

// The rows hold one entry, the clip's, whose span is the one its file keeps
// (given back in `begin` and `end`).
inline void expectTheClipsRowWithItsFileSpan(const QList<KvLocalRecordFileInfo> &rows, const QString &clip,
                                             QDateTime *begin, QDateTime *end)
{
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].path, clip);
    ASSERT_TRUE(repairRecFile::readSpan(clip, *begin, *end)) << clip.toStdString();
    EXPECT_EQ(rows[0].start, *begin);
    EXPECT_EQ(rows[0].end, *end);
}

} // namespace pbtest

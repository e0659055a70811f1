#pragma once
// Aids of the attendance tests: the English texts and the theme, the rules
// store on a temporary base.db installed as the process's store, capture
// objects as a device sends them, and saved pictures.
#include "CXmlLanguage.h"
#include "DbTestSupport.h"
#include "KvDbSchema.h"
#include "KvSlotLease.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "kvAttendanceConfigTable.h"

#include <QDateTime>
#include <QFile>
#include <QJsonObject>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace attendancetest {

// Face ids beyond 32 bits, as recorders hand them out.
constexpr qint64 kBigFace = (qint64(1) << 32) + 7;
// A Monday.
inline const QDate kMonday(2023, 3, 6);

inline void loadLanguage()
{
    const QString lang = kvtest::programDir() + QStringLiteral("/Language/ENU.xml");
    if (QFile::exists(lang) && LoadStringFromID(1).isEmpty())
        InitXmlLanguage(lang);
    kvInitThemeResources();
    ResFun::SetCurTheme(0);
}

inline qint64 utcSecs(const QDate &d, const QTime &t) { return QDateTime(d, t, Qt::UTC).toSecsSinceEpoch(); }

// A matched capture from start to end (UTC) on date d.
inline QJsonObject capture(qint64 face, const QDate &d, const QTime &start, const QTime &end, int chn = 1,
                           const QString &uuid = QStringLiteral("u"))
{
    return QJsonObject{{"MatchedFaceId", double(face)},
                       {"StartTime", double(utcSecs(d, start))},
                       {"EndTime", double(utcSecs(d, end))},
                       {"Chn", chn},
                       {"UUId", uuid}};
}

// A capture of a moment (three seconds long).
inline QJsonObject seen(qint64 face, const QDate &d, const QTime &at) { return capture(face, d, at, at.addSecs(3)); }

inline void savePicture(QWidget *widget, const char *name)
{
    widget->grab().save(kvtest::pictureDir() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// The rules store of issue-75 shape on a temporary base.db, installed as the
// process's store while the fixture lives.
class RulesFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        loadLanguage();
        ASSERT_TRUE(m_dbs.ok());
        ASSERT_TRUE(KvDbSchema::repairBaseDB());
        m_store = std::make_unique<kvAttendanceConfigTable>();
        m_storeLease.lend(Model_ServiceLocator::attendanceConfig, m_store.get());
    }
    void TearDown() override
    {
        m_storeLease.giveBack();
        m_store.reset();
    }
    // Sign-in 07:00-09:00, sign-out 17:30-18:30, Late 10, no rest periods,
    // Saturday and Sunday off.
    static basic officeRules()
    {
        basic r;
        r.Weekend_settings = (1 << 5) | (1 << 6);
        r.Late = 10;
        r.Leave_early = 10;
        r.In_effective_time[0] = QTime(7, 0);
        r.In_effective_time[1] = QTime(9, 0);
        r.Out_effective_time[0] = QTime(17, 30);
        r.Out_effective_time[1] = QTime(18, 30);
        r.On_duty_time = QTime(8, 30);
        r.Off_duty_time = QTime(17, 30);
        return r;
    }
    void setRules(const basic &r) { m_store->insertBasicRulesData(r); }

    dbtest::Databases m_dbs;
    std::unique_ptr<kvAttendanceConfigTable> m_store;
    kvtest::SlotLease<kvAttendanceConfigTable> m_storeLease;
};

} // namespace attendancetest

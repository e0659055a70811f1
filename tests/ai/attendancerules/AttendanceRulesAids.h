#pragma once
// Aids of the attendance settings and analysis tests: a language table with
// chosen texts, the English table for pictures, saved pictures, and a fake
// recorder's request log.
#include "CXmlLanguage.h"
#include "KvSlotLease.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "Model_MsgHelper.h"
#include "kvAttendanceConfigTable.h"
#include "ResFun.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QMap>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWidget>
#include <gtest/gtest.h>

namespace rulestest {

// Past the last id of the text table, so that every id has a stand-in.
constexpr int kLastTextId = 3699;

// Text n reads "T<n>" unless overridden.
inline void useTexts(const QMap<int, QString> &overrides = {})
{
    static QTemporaryDir dir;
    static int generation = 0;
    const QString path = dir.path() + QStringLiteral("/texts%1.xml").arg(++generation);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    QTextStream out(&file);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<language>\n";
    for (int id = 0; id <= kLastTextId; ++id)
        out << "<string>" << overrides.value(id, QStringLiteral("T%1").arg(id)).toHtmlEscaped() << "</string>\n";
    out << "</language>\n";
    file.close();
    InitXmlLanguage(path);
}

// The day shift of these tests: on duty from 9:00 to 17:00, check-ins counted
// from `inFrom` to 9:00 and check-outs from 17:00 to `outTo`.
inline basic dayShift(QTime inFrom, QTime outTo)
{
    basic rules;
    rules.In_effective_time[0] = inFrom;
    rules.In_effective_time[1] = QTime(9, 0);
    rules.On_duty_time = QTime(9, 0);
    rules.Off_duty_time = QTime(17, 0);
    rules.Out_effective_time[0] = QTime(17, 0);
    rules.Out_effective_time[1] = outTo;
    return rules;
}

inline void useEnglish()
{
    InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
}

inline void prepareLook()
{
    kvInitThemeResources();
    ResFun::SetCurTheme(0);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(12);
    QApplication::setFont(f);
}

inline QString lastNotice()
{
    return Msg()->popup() ? Msg()->popup()->textLabel()->text() : QString();
}

inline void clearNotice()
{
    if (Msg()->popup())
        Msg()->popup()->textLabel()->setText(QString());
}

inline void savePicture(QWidget *widget, const char *name)
{
    widget->grab().save(kvtest::pictureDir() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// The cells of a workbook's active sheet as openpyxl reads them, one array
// per row (numbers as JSON numbers, texts as strings).
inline QJsonArray sheetCells(const QString &path)
{
    QProcess p;
    p.start(kvtest::systemPython(), {QStringLiteral("-c"),
                                     QStringLiteral("import json, sys, openpyxl\n"
                                                    "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                                    "print(json.dumps([list(r) for r in ws.iter_rows(values_only=True)]))\n"),
                                     path});
    if (!p.waitForFinished(kvtest::deadlineMs(30000)) || p.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

} // namespace rulestest

#pragma once
// The exports of the client as the tools others use read them: Python's csv
// module for a ".csv" file, openpyxl for a workbook (export_referee.py).
#include "KvTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

namespace kvtest {

struct ExportRead {
    bool ran = false;
    QJsonObject sheets;  // title -> rows of cells ("csv" for a CSV file)
    QStringList problems; // what the tool met that it should not
    QString error;        // the referee's own failure
    // Every text cell of every sheet.
    QStringList texts() const
    {
        QStringList out;
        for (const QString &title : sheets.keys())
            for (const QJsonValue &row : sheets.value(title).toArray())
                for (const QJsonValue &cell : row.toArray())
                    if (cell.isString())
                        out << cell.toString();
        return out;
    }
};

// How the referee takes a file besides its name.
enum ExportForm : unsigned {
    kByName = 0,
    kByContent = 1, // a workbook opened from its bytes, whatever its name says
    kSections = 2,  // a CSV report of sections, each line its own fields
};

// Reads `path` as the tools do.
inline ExportRead readExport(const QString &path, unsigned form = kByName)
{
    ExportRead read;
    QProcess p;
    QStringList args{sourceDir() + QStringLiteral("/exports/export_referee.py"), path};
    if (form & kByContent)
        args << QStringLiteral("--by-content");
    if (form & kSections)
        args << QStringLiteral("--sections");
    p.start(systemPython(), args);
    if (!p.waitForFinished(deadlineMs(60000)) || p.exitCode() != 0) {
        read.error = QString::fromUtf8(p.readAllStandardError());
        return read;
    }
    const QJsonObject answer = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    read.ran = true;
    read.sheets = answer.value(QStringLiteral("sheets")).toObject();
    for (const QJsonValue &v : answer.value(QStringLiteral("problems")).toArray())
        read.problems << v.toString();
    return read;
}

} // namespace kvtest

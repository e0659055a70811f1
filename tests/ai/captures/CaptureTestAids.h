#pragma once
// Aids of the snapshot export tests: pictures made here, plate records, the
// Python referees (openpyxl, csv) run on files the export wrote.
#include "DeviceIteminfo.h"
#include "FaceOperateObj.h"
#include "KvDialogsSupport.h"
#include "KvPictureRecords.h"
#include "PictureTestAids.h"
#include "KvTestSupport.h"
#include "Model_MsgHelper.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPair>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <functional>

namespace capturetest {

inline QByteArray png(int w, int h, const QColor &colour = Qt::darkCyan) { return pictest::png(colour, w, h); }

// A device on the session road whose AI requests are recorded, with its
// own AI object for the replies.
struct SessionDevice {
    SessionDevice()
    {
        device.m_realProtocol = 2;
        ops = new FaceOperateObj(&device);
        device.m_faceOperate = ops;
        FaceOperateObj::env().send = [this](DeviceIteminfo *, const QByteArray &text) {
            sent << QJsonDocument::fromJson(text).object();
            return true;
        };
    }
    ~SessionDevice()
    {
        FaceOperateObj::resetEnv();
        device.m_faceOperate = nullptr;
        delete ops;
    }
    DeviceIteminfo device;
    FaceOperateObj *ops = nullptr;
    QList<QJsonObject> sent;
};

// Tests on a session-road device, counting the waiting window's starts and stops.
class SessionTest : public ::testing::Test {
protected:
    SessionDevice session;
    DeviceIteminfo &device = session.device;
    FaceOperateObj *ops = session.ops;
    QList<QJsonObject> &sent = session.sent;
    QList<int> waits; // seconds of each start
    int stops = 0;
};

// The text of the last outcome message.
inline QString lastMessage()
{
    return Msg()->popup() ? Msg()->popup()->textLabel()->text() : QString();
}

inline QString base64Png(int w, int h) { return QString::fromLatin1(png(w, h).toBase64()); }

inline PlatesImage plate(const QString &snapped, const QString &matched, int w = 40, int h = 30)
{
    PlatesImage p;
    p.strChn = QStringLiteral("Gate");
    p.plate = snapped;
    p.matchedPlate = matched;
    p.grpId = 1;
    p.direction = 1;
    p.objectImage = png(w, h);
    return p;
}

// Runs a Python script with the arguments; its standard output read as one
// JSON object (empty on any failure, with the error in `error`).
inline QJsonObject referee(const QString &script, const QStringList &args, QString *error = nullptr)
{
    QProcess py;
    py.start(kvtest::systemPython(), QStringList{QStringLiteral("-c"), script} + args);
    if (!py.waitForFinished(kvtest::deadlineMs(60000)) || py.exitCode() != 0) {
        if (error)
            *error = QString::fromUtf8(py.readAllStandardError());
        return {};
    }
    return QJsonDocument::fromJson(py.readAllStandardOutput()).object();
}

// The rows of a CSV file as Python's csv module reads them.
inline QJsonObject csvRows(const QString &path, QString *error = nullptr)
{
    return referee(QStringLiteral("import csv, json, sys\n"
                                  "raw = open(sys.argv[1], 'rb').read()\n"
                                  "rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))\n"
                                  "print(json.dumps({'rows': rows, 'bom': raw[:3] == b'\\xef\\xbb\\xbf'}))\n"),
                   {path}, error);
}

// A workbook as openpyxl reads it: cell values, column widths, row heights
// and the anchored pictures (zero-based row and column, size in pixels).
inline QJsonObject workbook(const QString &path, QString *error = nullptr)
{
    return referee(
        QStringLiteral(
            "import json, sys, openpyxl\n"
            "wb = openpyxl.load_workbook(sys.argv[1])\n"
            "ws = wb.worksheets[0]\n"
            "cells = [[('' if c.value is None else str(c.value)) for c in row] for row in ws.iter_rows()]\n"
            "aligned = [ws.cell(1, 1).alignment.horizontal, ws.cell(1, 1).alignment.vertical]\n"
            "widths = {k: v.width for k, v in ws.column_dimensions.items() if v.customWidth}\n"
            "heights = {str(k): v.height for k, v in ws.row_dimensions.items() if v.height is not None}\n"
            "images = [[i.anchor._from.row, i.anchor._from.col, i.anchor.ext.cx // 9525,\n"
            "           i.anchor.ext.cy // 9525] for i in ws._images]\n"
            "print(json.dumps({'cells': cells, 'widths': widths, 'heights': heights, 'images': images,\n"
            "                  'aligned': aligned}))\n"),
        {path}, error);
}

// A dialog made by make() asks the main window to keep it above itself while
// it lives: registered once when made, unregistered when deleted.
inline void expectKeptAboveMainWindow(const std::function<QWidget *()> &make)
{
    QList<QPair<QWidget *, bool>> calls;
    kvdialogs::setTopWidgetRegistrar([&calls](QWidget *w, bool add) { calls << qMakePair(w, add); });
    QWidget *dialog = make();
    const QList<QPair<QWidget *, bool>> made = calls;
    delete dialog;
    kvdialogs::setTopWidgetRegistrar(nullptr);
    EXPECT_EQ(made, (QList<QPair<QWidget *, bool>>{qMakePair(dialog, true)}));
    EXPECT_EQ(calls, (QList<QPair<QWidget *, bool>>{qMakePair(dialog, true), qMakePair(dialog, false)}));
}

} // namespace capturetest

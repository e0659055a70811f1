#pragma once
// Records shared by the playback page, its windows and its time line: one
// found record file and the time line's record of one playback window.
#include "KvDevParamWrap.h"

#include <QColor>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QTime>

#include <cstdint>

// The 56-byte detail of one found record file.
struct RecordDetailRsp {
    quint32 size = 56;
    DateTime begin;
    DateTime end;
    quint32 type = 0;
    quint32 fileSize = 0;
    quint32 newType[4] = {0, 0, 0, 0};
};

// One record file of a channel as the day search found it.
struct _recfile_info_t {
    int rowState = 0;            // download state of the download-by-file list
    int progress = 0;            // download progress in percent
    quint8 beginDst = 0;         // daylight-saving mark of the begin (0 none, 1, 2)
    quint32 index = 0;
    quint64 value = 0;
    int unionFlag = 1;
    int recordType = 0;          // record-type mask of the search
    QJsonArray recordTypeEx;     // extended record types of the search
    QString recordTypeNames;     // record-type-name text of the search
    QByteArray unionDetail;      // fields kept from the device's detail (flags 2 and 3)
    QColor fillColor;
    RecordDetailRsp detail;
    QString beginText;
    QString endText;
};

// The time line's record of one playback window.
struct _WndInfo {
    bool showPointer = false;
    QTime pointer{0, 0, 0};
    QColor fillColor;
    quint32 recordType = 0;
    quint32 recordTypeEx[4] = {0, 0, 0, 0};
    QList<_recfile_info_t> files;
};

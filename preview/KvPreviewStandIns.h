#pragma once
// Small stand-ins for the live view's neighbours that later parts of the
// client bring in full: the saved-view tree.
// Each offers the calls and signals the page and the grid use, and nothing
// more.
#include "KvFaceAlarmReport.h"

#include <QDateTime>
#include <QFrame>
#include <QList>
#include <QPair>
#include <QMenu>
#include <QObject>
#include <QWidget>

class DeviceIteminfo;
class KvVideoScreen;
class PreviewVideoFrame;
class kvChannelData;
class kvTreeItem;

// The sound, light and siren pop-ups of the tool bar.
#include "KvVolumeWidget.h"

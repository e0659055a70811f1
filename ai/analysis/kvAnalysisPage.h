#pragma once
// What the statistics pages with one ticked channel share: the channel tree
// with its filter field, and the bar chart with its two axes.
#include "DeviceIteminfo.h"
#include "kvChannelData.h"

#include <QColor>
#include <QPointer>
#include <QList>
#include <QString>

#include <functional>
#include <QStringList>

class KvTreeView;
class QAbstractItemDelegate;
class QAction;
class QModelIndex;
class QwtPlot;
class kvBaseLineEdit;
class kvTreeModel;
class kvTreeModelProxy;
class selfMultiBarChart;

namespace kvstats {
struct ValueAxis;
}

class QLabel;
class QWidget;

namespace kvanalysis {

// Texts and sizes the pages share.
constexpr int kTextSearch = 475;
constexpr int kTextExport = 1156;
constexpr int kTextReportType = 1374;
constexpr int kTextDetectionType = 1422;
constexpr int kTextTime = 1375;
constexpr int kTextNoChannel = 605;
constexpr int kTextNoData = 1421;
constexpr int kTextMediaProtocol = 1500;
constexpr int kTextNumber = 154;
// The device's connection protocol value of the media protocol.
constexpr int kMediaProtocol = 2;
constexpr int kControlHeight = 35;
constexpr int kControlWidth = 180;
// The report types of the day/week/month/year combos, by index.
constexpr int kReportTypeCount = 4;
int reportTextId(int index);
// "Daily report" ... "Annual report", empty for another index.
QString reportWord(int index);
QLabel *makeLabel(QWidget *parent, const char *name, int textId);

// Placeholder string 475, clear button and the search icon at the end.
void setUpFilterField(kvBaseLineEdit *edit, QAction *action);
// The view shows tree through proxy with the filter kind; no focus, no
// header, channel dragging allowed, the delegate draws the ticks.
void setUpChannelTree(KvTreeView *view, kvTreeModelProxy *proxy, kvTreeModel *tree, int filterKind,
                      QAbstractItemDelegate *delegate);
// The field's text as a fixed, case-insensitive filter; the tree expanded.
void applyTreeFilter(const kvBaseLineEdit *edit, kvTreeModelProxy *proxy, KvTreeView *view);
// A double click folds or unfolds a group; channels have no rows below them.
void toggleGroupRow(KvTreeView *view, const QModelIndex &index);
// A device's connection status change re-evaluates the proxy: which devices
// the page lists follows their online state. A burst of changes (a whole
// site back on line) re-evaluates it a few times, not once per device.
void followConnectionStatus(kvTreeModelProxy *proxy);

// Moves the pop-up to the right of the button, bottom edges level.
void placeBeside(QWidget *popup, const QWidget *button);

// The pages' bar chart: automatic layout, spacing 20, margin 5, one colour.
selfMultiBarChart *makeBarChart(bool theme, const QColor &colour);
// One bar per value in bar set 0, each drawn with its count above it.
void setBars(selfMultiBarChart *chart, const QList<int> &values, bool theme);
// Left axis 0..top labelled with its values, bottom axis over the period
// labels, canvas margin 5; replots.
void finishAxes(QwtPlot *plot, const kvstats::ValueAxis &axis, const QStringList &labels, bool theme);

// Moves the page's reply connection from the device it follows to next
// (none when null).
template <class Page>
void followDevice(Page *page, QPointer<DeviceIteminfo> &device, DeviceIteminfo *next)
{
    if (device)
        QObject::disconnect(device, &DeviceIteminfo::sendHttpObjSigConfig, page, &Page::recHttpResp);
    device = next;
    if (device)
        QObject::connect(device, &DeviceIteminfo::sendHttpObjSigConfig, page, &Page::recHttpResp,
                         Qt::UniqueConnection);
}

// One ticked channel per page: the tree's tick of channel (ticked or not)
// replaces the page's current channel, unticking the previous one with
// untick, and moves the reply connection to the new channel's device. An
// untick forgets the channel, and the device too when forgetDevice is set.
template <class Page>
void chooseOneChannel(Page *page, QPointer<kvChannelData> &current, QPointer<DeviceIteminfo> &device,
                      kvChannelData *channel, bool ticked, const std::function<void(kvChannelData *)> &untick,
                      bool forgetDevice)
{
    if (current && current != channel)
        untick(current);
    if (!ticked || !channel) {
        current = nullptr;
        if (forgetDevice)
            followDevice(page, device, nullptr);
        return;
    }
    if (channel == current)
        return;
    current = channel;
    followDevice(page, device, channel->getDevice());
}

} // namespace kvanalysis

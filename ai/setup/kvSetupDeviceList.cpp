#include "kvSetupDeviceList.h"

#include "KvFaceDevBtn.h"

#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "KvEquipmentModel.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "kvWaitingDialog.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QJsonObject>
#include <QListWidget>
#include <QWidget>

#include <algorithm>

namespace kvaisetup {

QList<DeviceIteminfo *> sortedDevices()
{
    QList<DeviceIteminfo *> out;
    if (KvEquipmentModel *model = Model_ServiceLocator::getDevicesModel())
        out = model->devices();
    std::stable_sort(out.begin(), out.end(),
                     [](DeviceIteminfo *a, DeviceIteminfo *b) { return a->deviceId() < b->deviceId(); });
    return out;
}

DeviceIteminfo *deviceById(quint64 id)
{
    KvEquipmentModel *model = Model_ServiceLocator::getDevicesModel();
    return model ? model->getDevItemByID(id) : nullptr;
}

QJsonArray menuPages(const QJsonArray &aiMenu, const QString &title)
{
    for (const QJsonValue &entry : aiMenu) {
        const QJsonObject o = entry.toObject();
        if (o.value(QStringLiteral("title")).toString() == title)
            return o.value(QStringLiteral("pages")).toArray();
    }
    return QJsonArray();
}

void MenuLayout::laidOutFor(quint64 deviceId)
{
    m_deviceId = deviceId;
    m_laidOut = true;
}

MenuLayout::Arrival MenuLayout::arrival(quint64 deviceId, bool copying, bool busy) const
{
    // A menu already laid out stays as the operator works it.
    if (copying || (m_laidOut && m_deviceId == deviceId))
        return Ignore;
    return busy ? PlaceButtons : PlaceAndLoad;
}

void MenuLayout::arrived(const DeviceIteminfo &device, const QString &title, bool copying, bool busy,
                         const std::function<void()> &placeAndLoad,
                         const std::function<void(const QJsonArray &)> &placeButtons) const
{
    switch (arrival(device.deviceId(), copying, busy)) {
    case Ignore:
        return;
    case PlaceAndLoad:
        placeAndLoad();
        return;
    case PlaceButtons:
        break;
    }
    const QJsonArray pages = menuPages(device.m_devicePage, title);
    if (!pages.isEmpty())
        placeButtons(pages);
}

bool copySourceAndNames(QListWidget *list, QString &source, QStringList &names)
{
    if (list->count() < 2)
        return false;
    QListWidgetItem *current = list->currentItem() ? list->currentItem() : list->item(0);
    source = current->text();
    if (source.isEmpty())
        return false;
    names.clear();
    for (int row = 0; row < list->count(); ++row)
        names << list->item(row)->text();
    return true;
}

void keepCaptionWhole(KvFaceDevBtn *button, int minWidth)
{
    // A caption longer than the room the row leaves it goes on to a second
    // line; the button stays as wide as its widest word.
    const QFontMetrics fm = button->fontMetrics();
    const int frame = button->sizeHint().width() - fm.horizontalAdvance(button->caption());
    int word = 0;
    for (const QString &w : button->caption().split(QLatin1Char(' '), QString::SkipEmptyParts))
        word = qMax(word, fm.horizontalAdvance(w));
    button->setWordWrap(true);
    button->setMinimumWidth(qMax(minWidth, word + qMax(frame, 0)));
}

QPoint gridCell(QGridLayout *grid, QWidget *widget)
{
    if (!grid || !widget || widget->isHidden())
        return QPoint(-1, -1);
    const int index = grid->indexOf(widget);
    int row = -1;
    int column = -1;
    int rowSpan = 0;
    int columnSpan = 0;
    if (index >= 0)
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    return QPoint(column, row);
}

void showMessage(const QString &text, bool success)
{
    if (Model_MsgHelper *msg = Msg())
        msg->setMsg(text, success, 0, false, 3000, true);
}

void startWait(QWidget *over, int seconds)
{
    if (kvWaitingDialog *wait = Model_ServiceLocator::getWaitingDialog())
        wait->startWaitForDialg(over, seconds);
}

void stopWait()
{
    if (kvWaitingDialog *wait = Model_ServiceLocator::getWaitingDialog())
        wait->stopWaitForDialg();
}

uint currentLanguage()
{
    const KvAppSettings *settings = Model_ServiceLocator::getSettings();
    return settings ? settings->function_customize_LanguageCurrent.value() : 1u;
}

} // namespace kvaisetup

#pragma once
// Picking a recorder in the device list of an AI window, as a user's click would.
#include <QListWidget>

#include <gtest/gtest.h>

namespace aitest {

// Selects the row of the device with this id and sends the list's click.
inline void clickDeviceRow(QListWidget *list, quint64 id)
{
    for (int row = 0; row < list->count(); ++row) {
        if (quint64(list->item(row)->type()) == id) {
            list->setCurrentRow(row);
            emit list->itemClicked(list->item(row));
            return;
        }
    }
    ADD_FAILURE() << "no row for device " << id;
}

} // namespace aitest

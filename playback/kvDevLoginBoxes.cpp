/*
 * Builds the check boxes that stand for a device's channels and turns their state back into
 * channels. A box is tied to its channel only by position: box i belongs to
 * getDevRemoteChannel(i). So the vector given to buildChannelBoxes must be empty beforehand, and
 * its order must stay as built for checkedBoxChannels and applyBoxCheck to find the right channel.
 */
#include "kvDevLoginBoxes.h"

#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "kvChannelData.h"
#include "kvItemData.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kvpb {

// The returned scroll area has no parent, so the caller must place or delete it. It owns the frame
// and the boxes, so the pointers in `boxes` dangle once it is gone.
QScrollArea *buildChannelBoxes(DeviceIteminfo *device, QVector<QCheckBox *> &boxes,
                               const std::function<void(QCheckBox *)> &onClick)
{
    constexpr int kBoxesPerRow = 2;
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("m_devLoginChannels"));
    // The grey and dark scheme editions give the boxes the panel colour of
    // their scheme.
    if (const KvAppSettings *s = KvAppSettings::instance()) {
        if (s->greySchemeEdition)
            frame->setStyleSheet(QStringLiteral("background-color:#777777"));
        else if (s->darkSchemeEdition)
            frame->setStyleSheet(QStringLiteral("background-color:#282828"));
    }
    auto *column = new QVBoxLayout(frame);
    column->setSpacing(0);
    column->setContentsMargins(5, 3, 0, 0);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    const int count = device ? device->m_channels.size() : 0;
    for (int i = 0; i < count; ++i) {
        kvItemData *entry = device->getDevRemoteChannel(i);
        auto *box = new QCheckBox(entry ? entry->itemName() : QString(), frame);
        box->setAttribute(Qt::WA_LayoutUsesWidgetRect);
        // The lambda holds its own copy of onClick, so the caller's function object may go away;
        // with the box as context, the connection ends with it.
        QObject::connect(box, &QCheckBox::clicked, box, [onClick, box] { onClick(box); });
        // Box 3 goes to row 1, column 1 (3 / 2 and 3 % 2).
        grid->addWidget(box, i / kBoxesPerRow, i % kBoxesPerRow);
        boxes.push_back(box);
    }
    column->addLayout(grid);
    column->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    scroll->setWidget(frame);
    return scroll;
}

QList<kvChannelData *> checkedBoxChannels(DeviceIteminfo *device, const QVector<QCheckBox *> &boxes)
{
    QList<kvChannelData *> out;
    if (!device)
        return out;
    for (int i = 0; i < boxes.size(); ++i)
        if (boxes[i]->isChecked())
            if (auto *c = dynamic_cast<kvChannelData *>(device->getDevRemoteChannel(i)))
                out << c;
    return out;
}

bool applyBoxCheck(DeviceIteminfo *device, const QVector<QCheckBox *> &boxes, QCheckBox *box, int limit, int role)
{
    const int index = boxes.indexOf(box);
    if (index < 0 || !device)
        return true;
    // The clicked box already has its new state here, so it is part of the count.
    int checked = 0;
    for (QCheckBox *b : boxes)
        checked += b->isChecked() ? 1 : 0;
    if (checked > limit) {
        // setChecked does not emit clicked, so the click handler is not entered again; the channel
        // keeps its former check state.
        box->setChecked(false);
        return false;
    }
    constexpr int kBoxChecked = 2;
    if (auto *c = dynamic_cast<kvChannelData *>(device->getDevRemoteChannel(index)))
        c->setCheckState(role, box->isChecked() ? kBoxChecked : 0);
    return true;
}

} // namespace kvpb

#pragma once
// The colours of the playback time control (window rows, ruler head, hover
// time) in the editions with colour schemes of their own; they are the
// schemes of the live view page.
#include "KvAppSettings.h"
#include "KvEditionLook.h"

#include <QColor>

namespace kvpb {
namespace look {

inline const KvAppSettings *settings() { return KvAppSettings::instance(); }

// The time control's background: the live view page's.
inline QColor timeControlBackground() { return kvSchemeBackground(); }

// The dark scheme draws the window labels and the hover time in light grey.
inline bool lightLabels()
{
    const KvAppSettings *s = settings();
    return s && s->darkSchemeEdition;
}
inline QColor lightLabel() { return QColor(221, 221, 221); }

// Labels and ticks of the ruler head.
inline QColor rulerColor()
{
    const KvAppSettings *s = settings();
    if (s && s->greySchemeEdition)
        return QColor(177, 177, 177);
    if (s && s->darkSchemeEdition)
        return QColor(221, 221, 221);
    return QColor(129, 120, 171);
}

// The grey scheme packs the head's three right-hand buttons closer.
inline bool narrowHeadButtons()
{
    const KvAppSettings *s = settings();
    return s && s->greySchemeEdition;
}

// The record bar of a window row, behind its recordings.
inline QColor recordBarBackground()
{
    const KvAppSettings *s = settings();
    if (s && s->greySchemeEdition)
        return QColor(65, 67, 69);
    if (s && s->darkSchemeEdition)
        return QColor(40, 40, 40);
    if (s && s->lilacSchemeEdition)
        return QColor(216, 202, 226);
    if (s && s->sandSchemeEdition)
        return QColor(216, 157, 131);
    return QColor(199, 214, 222);
}

} // namespace look
} // namespace kvpb

#include "KvFilePageLook.h"

#include "KvAppSettings.h"

namespace {

// The first edition of the list that is set decides; the Taskel shade differs.
QColor background(const QColor &taskel)
{
    const KvAppSettings *s = KvAppSettings::instance();
    if (s && s->isTaskelEdition)
        return taskel;
    if (s && s->isGristanEdition)
        return QColor(185, 185, 185);
    if (s && s->isPellarEdition)
        return QColor(73, 73, 73);
    if (s && s->isOrlinEdition)
        return QColor(83, 83, 83);
    return QColor(245, 247, 248);
}

} // namespace

namespace kvfilelook {

QColor pageBackground() { return background(QColor(119, 119, 119)); }

QColor formBackground() { return background(QColor(129, 130, 132)); }

QString showButtonStyle()
{
    const KvAppSettings *s = KvAppSettings::instance();
    const char *colour = "166, 191, 205";
    if (s && (s->isWendakEdition || s->isQuillanEdition))
        colour = "161, 196, 174";
    else if (s && s->isTaskelEdition)
        colour = "65, 67, 69";
    else if (s && s->isBruviaEdition)
        colour = "135,135,135";
    else if (s && s->isOrlinEdition)
        colour = "107, 107, 107";
    else if (s && s->isZemoraEdition)
        colour = "187, 165, 202";
    else if (s && s->isFendralEdition)
        colour = "235, 189, 159";
    return QStringLiteral("background-color: rgb(%1); border:0px;").arg(QLatin1String(colour));
}

} // namespace kvfilelook

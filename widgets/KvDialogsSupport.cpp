#include "KvDialogsSupport.h"

#include "KvEditionLook.h"

#include <QApplication>
#include <QWidget>

#include <utility>

namespace {
std::function<void(QWidget *, bool)> &dialogTopWidgetRegistrar()
{
    static std::function<void(QWidget *, bool)> registrar;
    return registrar;
}
} // namespace

KvDialogEdition kvdialogs::edition()
{
    if (const auto &o = kvEditionOverrideSlot<KvDialogEdition>())
        return *o;
    const KvEditionFlags f = kvEditionFlags();
    // In the order of the edition table: the first set flag wins.
    const std::pair<bool, KvDialogEdition> order[] = {
        {f.tolva, KvDialogEdition::Tolva},     {f.mirad, KvDialogEdition::Mirad},
        {f.sorvik, KvDialogEdition::Sorvik},   {f.kemro, KvDialogEdition::Kemro},
        {f.denvar, KvDialogEdition::Denvar},   {f.quarn, KvDialogEdition::Quarn},
        {f.bretta, KvDialogEdition::Bretta},   {f.halcor, KvDialogEdition::Halcor},
        {f.jorvane, KvDialogEdition::Jorvane}, {f.trevik, KvDialogEdition::Trevik},
        {f.pallum, KvDialogEdition::Pallum},   {f.ruskel, KvDialogEdition::Ruskel},
        {f.darvo, KvDialogEdition::Darvo},     {f.lissen, KvDialogEdition::Lissen},
        {f.gavrow, KvDialogEdition::Gavrow},   {f.ketrim, KvDialogEdition::Ketrim},
        {f.wumbra, KvDialogEdition::Wumbra},   {f.tavrel, KvDialogEdition::Tavrel},
        {f.briggan, KvDialogEdition::Briggan}, {f.zandor, KvDialogEdition::Zandor},
        {f.oskary, KvDialogEdition::Oskary},   {f.cendrix, KvDialogEdition::Cendrix},
        {f.pentrow, KvDialogEdition::Pentrow},
    };
    for (const auto &entry : order)
        if (entry.first)
            return entry.second;
    return KvDialogEdition::Other;
}

void kvdialogs::setEditionOverride(KvDialogEdition e) { kvEditionOverrideSlot<KvDialogEdition>() = e; }
void kvdialogs::clearEditionOverride() { kvEditionOverrideSlot<KvDialogEdition>().reset(); }

void kvdialogs::registerTopWidget(QWidget *widget, bool add)
{
    if (dialogTopWidgetRegistrar())
        dialogTopWidgetRegistrar()(widget, add);
}

QWidget *kvdialogs::chooserParent(QWidget *near)
{
    if (near)
        return near->window();
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

void kvdialogs::setTopWidgetRegistrar(std::function<void(QWidget *, bool)> registrar)
{
    dialogTopWidgetRegistrar() = std::move(registrar);
}

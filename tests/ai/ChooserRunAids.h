#pragma once
// Plays the operator in a check-list chooser (kvAlarmOutWidget framed by a
// Dialog_Base): records what it offered and had ticked, ticks each named
// item once (of two items with one name, the first), runs `whileOpen` as
// if something happened during the modal run, and returns `code`.
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "kvAlarmOutWidget.h"

#include <QCheckBox>
#include <QPoint>
#include <QStringList>
#include <functional>

namespace choosertest {

struct ChooserRun {
    QStringList offered;
    QStringList preticked;
    QPoint position;
};

inline void chooseOnRun(ChooserRun *run, const QStringList &names, int code,
                        const std::function<void()> &whileOpen = {})
{
    kvwidgets::setDialogRunner([=](Dialog_Base *d) {
        auto *chooser = qobject_cast<kvAlarmOutWidget *>(d->contentWidget());
        if (!chooser)
            return -1;
        run->offered.clear();
        run->preticked.clear();
        for (QCheckBox *box : chooser->itemBoxes()) {
            if (box->isChecked())
                run->preticked << box->text();
            box->setChecked(names.contains(box->text()) && !run->offered.contains(box->text()));
            run->offered << box->text();
        }
        run->position = d->pos();
        if (whileOpen)
            whileOpen();
        return code;
    });
}

} // namespace choosertest

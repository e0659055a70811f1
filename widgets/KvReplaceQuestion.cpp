#include "KvReplaceQuestion.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "Widget_DialogBase.h"

#include <QFileInfo>
#include <QLabel>

bool kvwidgets::askReplaceFile(const QString &path)
{
    constexpr int kReplaceFileQuestion = 3580;
    constexpr int kPromptTitle = 45;
    constexpr int kNameWidth = 240;
    auto *box = new Widget_ConfirmBox(QString(), nullptr, false, QString(), Widget_ConfirmBox::kNoCountDown);
    const QString name =
        box->messageLabel()->fontMetrics().elidedText(QFileInfo(path).fileName(), Qt::ElideMiddle, kNameWidth);
    box->messageLabel()->setText(LoadStringFromID(kReplaceFileQuestion).arg(name));
    Dialog_Base dialog(box, LoadStringFromID(kPromptTitle));
    return runDialog(&dialog) == ResultConfirmed;
}

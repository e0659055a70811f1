#include "kvSwitchPageLook.h"

#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "Model_MsgHelper.h"
#include "kvSwitchPortTables.h"
#include "kvVerifyPassWord.h"

#include <QFrame>
#include <QPointer>
#include <QString>

namespace {
constexpr int kDividerWidth = 4;
constexpr int kIdConfirmTitle = 1664;
} // namespace

QFrame *kvswitchlook::dividerLine(QWidget *parent, const char *name)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Raised);
    line->setLineWidth(kDividerWidth);
    line->setMidLineWidth(kDividerWidth);
    line->setMinimumHeight(kDividerWidth);
    colourDivider(line);
    return line;
}

QString kvswitchlook::accentColour(const char *teal, const char *orange)
{
    const KvAppSettings *s = KvAppSettings::instance();
    const char *colour = "#336ed3";
    if (s && s->isQuarn)
        colour = "#16272f";
    else if (s && s->isTan)
        colour = "#c99580";
    else if (s && s->isGrey)
        colour = "#dddddd";
    else if (s && s->isViolet)
        colour = "#8f32d2";
    else if (s && s->isOrange && orange)
        colour = orange;
    else if (s && s->isTeal)
        colour = teal;
    return QLatin1String(colour);
}

QString kvswitchlook::dividerSheet(const char *teal)
{
    return QStringLiteral("border-top: 4px solid %1; background-color: %1;").arg(accentColour(teal, nullptr));
}

void kvswitchlook::colourDivider(QFrame *line) { line->setStyleSheet(dividerSheet("#23a4a4")); }

void kvswitchlook::noticeText(const QString &text, bool success)
{
    if (Model_MsgHelper *msg = Msg())
        msg->setMsg(text, success, 0, false, kvswitchports::kNoticeMs, true);
}

void kvswitchlook::notice(int textId, bool success) { noticeText(LoadStringFromID(textId), success); }

QString kvswitchlook::savePath(const QString &chosen, const QString &suffix)
{
    QString path = chosen;
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot > slash)
        path.truncate(dot);
    return path + suffix;
}

bool kvswitchlook::confirmPassword(QWidget *parent, const QString &password)
{
    auto *content = new kvVerifyPassWord(nullptr, 0);
    content->setPassword(password);
    QPointer<kvVerifyPassWord> guard(content);
    Dialog_Base frame(content, LoadStringFromID(kIdConfirmTitle), parent, true, 0);
    frame.activateWindow();
    frame.raise();
    kvwidgets::runDialog(&frame);
    return guard && guard->m_bAccepted;
}

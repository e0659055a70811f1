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

void kvswitchlook::colourDivider(QFrame *line)
{
    const KvAppSettings *s = KvAppSettings::instance();
    line->setStyleSheet(s && s->isQuarn ? QStringLiteral("border-top: 4px solid #16272f; background-color: #16272f;")
                                        : QStringLiteral("border-top: 4px solid #336ed3; background-color: #336ed3;"));
}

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

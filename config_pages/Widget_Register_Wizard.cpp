#include "Widget_Register_Wizard.h"

#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "ResFun.h"

#include <QPainter>
#include <QPixmap>

namespace {
constexpr int kFirstNameText = 858;
constexpr int kSecondNameText = 859;
constexpr int kRunStartX = 4;
constexpr int kRunAfterIcon = 48;
constexpr int kPenWidth = 2;
constexpr int kBoldWeight = 75;
} // namespace

Widget_Register_Wizard::Widget_Register_Wizard(QWidget *parent) : QWidget(parent) {}

void Widget_Register_Wizard::setStep(int step)
{
    m_step = step;
    update();
}

Widget_Register_Wizard::Colours Widget_Register_Wizard::editionColours()
{
    const KvAppSettings *s = KvAppSettings::instance();
    auto rgb = [](int r, int g, int b) { return QColor(r, g, b); };
    if (s) {
        if (s->isVarnel || s->isLumbrey)
            return {rgb(0, 180, 80), rgb(211, 229, 218), rgb(0, 180, 80), rgb(122, 153, 135)};
        if (s->isDostrel)
            return {rgb(0, 180, 80), rgb(129, 130, 132), rgb(59, 146, 201), rgb(159, 195, 214)};
        if (s->isKestrin)
            return {QColor(QStringLiteral("#951a32")), QColor(QStringLiteral("#4d4d4d")),
                    QColor(QStringLiteral("#951a32")), rgb(221, 221, 221)};
        if (s->isGarrow)
            return {rgb(94, 165, 210), rgb(193, 193, 193), rgb(59, 146, 201), rgb(159, 195, 214)};
        if (s->isTillet)
            return {rgb(240, 90, 36), rgb(246, 244, 244), rgb(240, 90, 36), rgb(240, 90, 36)};
        if (s->isOrsand)
            return {rgb(35, 163, 164), rgb(52, 76, 97), rgb(35, 163, 164), rgb(35, 163, 164)};
        if (s->isWyndle)
            return {rgb(147, 41, 0), rgb(234, 234, 234), rgb(147, 41, 0), rgb(205, 104, 57)};
        if (s->isPellum)
            return {rgb(107, 3, 179), rgb(227, 210, 238), rgb(107, 3, 179), rgb(148, 60, 211)};
        if (s->isRastov)
            return {rgb(243, 108, 33), rgb(242, 225, 207), rgb(243, 108, 33), rgb(149, 165, 185)};
        if (s->isQuarn)
            return {rgb(94, 165, 210), rgb(213, 230, 239), rgb(0, 0, 0), rgb(0, 0, 0)};
    }
    return {rgb(94, 165, 210), rgb(213, 230, 239), rgb(59, 146, 201), rgb(159, 195, 214)};
}

Widget_Register_Wizard::Geometry Widget_Register_Wizard::geometry(int w, int h)
{
    Geometry g;
    g.shortRun = (140 * w - 12320) / 3312;
    g.longRun = (272 * w - 23936) / 3312;
    g.icon1X = 140 * w / 640;
    g.icon2X = 460 * w / 640;
    g.iconY = 28 * h / 100;
    g.lineY = 0.44 * h;
    return g;
}

void Widget_Register_Wizard::paintEvent(QPaintEvent *)
{
    const int w = width();
    const int h = height();
    const Colours c = editionColours();
    const Geometry g = geometry(w, h);
    QPainter p(this);
    p.setPen(Qt::NoPen);
    p.fillRect(rect(), c.background);

    QPen pen(c.accent, kPenWidth);
    p.setPen(pen);
    auto run = [&](int x, int count) {
        for (int i = 0; i < count; ++i)
            p.drawPoint(QPointF(x + i * kDotSpacing, g.lineY));
    };
    auto icon = [&](int x, const char *name) {
        const QPixmap pm(ResFun::GetPngResUrlByName(QLatin1String(name)));
        if (!pm.isNull())
            p.drawPixmap(QRect(x, g.iconY, kIconWidth, kIconHeight), pm);
    };
    auto pending = [&] {
        pen.setColor(pendingColour());
        p.setPen(pen);
    };
    const bool second = m_step == 1;
    run(kRunStartX, g.shortRun);
    icon(g.icon1X, second ? "login/finished" : "login/ongoing");
    if (!second)
        pending();
    run(g.icon1X + kRunAfterIcon, g.longRun);
    icon(g.icon2X, second ? "login/ongoing" : "login/unfinished");
    if (second)
        pending();
    run(g.icon2X + kRunAfterIcon, g.shortRun);

    QFont font;
    font.setWeight(kBoldWeight);
    p.setFont(font);
    const int top = 60 * h / 100;
    const int bottom = top + 40 * h / 100 - 1;
    p.setPen(c.names);
    p.drawText(QRect(QPoint(0, top), QPoint(w / 2 - 1, bottom)), Qt::AlignCenter, LoadStringFromID(kFirstNameText));
    p.setPen(second ? c.names : c.dimmedName);
    p.drawText(QRect(QPoint(w / 2 + 1, top), QPoint(2 * (w / 2), bottom)), Qt::AlignCenter,
               LoadStringFromID(kSecondNameText));
}

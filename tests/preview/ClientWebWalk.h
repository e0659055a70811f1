#pragma once
// The built client's web pages worked as an operator works them: the
// client runs with the web engine's remote debugging on a port of the
// test's, through which the test reads a page (where its controls are,
// which one has the focus, what a field holds) while the mouse and the
// keyboard go in as X input. On a slow machine the page loads late, the
// window takes the focus late and keys can go astray, so every step waits
// for what the operator would see before the next: the page loaded, the
// field holding the focus before a key goes in, and the field showing what
// was typed (typed again once when it did not).
#include "ClientMenuWalk.h"
#include "DevToolsPage.h"

#include <QJsonObject>

#include <memory>

namespace clientx {

class ClientWebWalk : public ClientMenuWalk {
protected:
    void SetUp() override
    {
        debugPort = DevToolsPage::freePort();
        ASSERT_NE(debugPort, 0);
        // The client's web engine lets the test read its pages.
        qputenv("QTWEBENGINE_REMOTE_DEBUGGING", QByteArray("127.0.0.1:") + QByteArray::number(debugPort));
        ClientMenuWalk::SetUp();
    }

    // Attaches to the client's page whose address holds `urlPart` (one not
    // attached to before: a window closed may still be listed), once it has
    // loaded.
    bool attachPage(const QString &urlPart)
    {
        page = std::make_unique<DevToolsPage>(debugPort);
        if (!page->attach(urlPart, kvtest::programWaitMs(kStartMs), attachedTargets))
            return false;
        attachedTargets << page->targetId();
        return jsUntil(QStringLiteral("document.readyState === 'complete'"), kStartMs);
    }
    void detachPage()
    {
        if (page)
            page->detach();
        page.reset();
    }

    // The page's value of a JavaScript expression; undefined when the page
    // gave none (not attached, an exception, no answer in time).
    QJsonValue js(const QString &expression)
    {
        return page ? page->evaluate(expression) : QJsonValue(QJsonValue::Undefined);
    }
    // Polls `expression` until it is true.
    bool jsUntil(const QString &expression, int ms = kPictureMs)
    {
        return waitFor([&] { return js(expression).toBool(); }, ms);
    }
    // The value of `expression` once the page gives one (it may be between
    // two drawings of itself, or slow to answer).
    QJsonValue jsAnswer(const QString &expression, int ms = kPictureMs)
    {
        QJsonValue v(QJsonValue::Undefined);
        waitFor(
            [&] {
                v = js(expression);
                return !v.isUndefined();
            },
            ms);
        return v;
    }

    // The page's element `id` as a JavaScript expression (null when absent).
    static QString element(const QString &id) { return QStringLiteral("document.getElementById('%1')").arg(id); }
    // Where the page's element `id` shows on the screen: its box brought
    // into view, moved by the browser view's place in `window`. Invalid when
    // the element or the view does not show.
    QRect elementRect(const QString &id, const QString &window)
    {
        QRect out;
        waitFor([&] {
            const QJsonObject r =
                js(QStringLiteral("(function () { var e = %1; if (!e) return null;"
                                  " e.scrollIntoView({block: 'nearest', inline: 'nearest'});"
                                  " var b = e.getBoundingClientRect();"
                                  " return {x: b.left, y: b.top, w: b.width, h: b.height}; })()")
                       .arg(element(id)))
                    .toObject();
            const QList<Item> views = items([&](const Item &i) {
                return i.window == window && i.kind == QLatin1String("widget") && i.cls == QLatin1String("KvWebEngineView");
            });
            if (r.isEmpty() || views.isEmpty() || r.value("w").toDouble() < 1 || r.value("h").toDouble() < 1)
                return false;
            const QRect view = views.first().rect;
            out = QRect(view.x() + int(r.value("x").toDouble()), view.y() + int(r.value("y").toDouble()),
                        int(r.value("w").toDouble()), int(r.value("h").toDouble()));
            return view.contains(out.center());
        });
        return out;
    }
    bool clickElement(const QString &id, const QString &window)
    {
        const QRect r = elementRect(id, window);
        return r.isValid() && click(r.center());
    }

    // The window holds the keyboard and the element `id` its focus.
    QString focusedOn(const QString &id) const
    {
        return QStringLiteral("document.hasFocus() && !!document.activeElement && document.activeElement.id === '%1'").arg(id);
    }
    // Whether the page holds the keyboard and where its focus is, for a
    // failure's message.
    QString focusText()
    {
        return js(QStringLiteral("document.hasFocus() + ' on ' + (document.activeElement ? document.activeElement.id : '')")).toString();
    }
    // Gives the field `id` the focus as the operator does, clicking it
    // (which also makes its window the active one) until it has the focus.
    bool focusField(const QString &id, const QString &window)
    {
        for (int tries = 0; tries < kFocusTries; ++tries) {
            if (js(focusedOn(id)).toBool())
                return true;
            if (clickElement(id, window) && jsUntil(focusedOn(id), kCloseMs))
                return true;
        }
        return false;
    }
    // What the field `id` holds.
    QString fieldValue(const QString &id)
    {
        return js(QStringLiteral("(function () { var e = %1; return e ? e.value : ''; })()").arg(element(id))).toString();
    }
    // Types `text` over what the field `id` holds: the field is given the
    // focus, all of it is selected and the text typed, until the field
    // shows the text. The focus stays in the field.
    bool typeInto(const QString &id, const QString &window, const QString &text)
    {
        for (int tries = 0; tries < kTypeTries; ++tries) {
            if (!focusField(id, window))
                return false;
            if (!xdo({QStringLiteral("key"), QStringLiteral("ctrl+a")}) || !type(text))
                return false;
            if (waitFor([&] { return fieldValue(id) == text; }, kCloseMs))
                return true;
        }
        return false;
    }
    // Leaves the field `id` with Tab, as the operator ends an entry (the
    // page takes the value then), until the focus has gone on.
    bool leaveField(const QString &id)
    {
        const QString away = QStringLiteral("document.hasFocus() && !(%1)").arg(focusedOn(id));
        for (int tries = 0; tries < kFocusTries; ++tries)
            if (xdo({QStringLiteral("key"), QStringLiteral("Tab")}) && jsUntil(away, kCloseMs))
                return true;
        return false;
    }

    quint16 debugPort = 0;
    std::unique_ptr<DevToolsPage> page;
    // The pages attached to so far, by target.
    QStringList attachedTargets;
};

} // namespace clientx

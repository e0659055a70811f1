// The built client under a window manager (openbox) against the demo's
// recorder: its remote configuration, opened from the live tree, offers
// every page of the recorder; each opens filled with the recorder's
// values, with no text cut and nothing beyond the window; one value of
// each page that may be changed is changed with the mouse and keyboard and
// saved; after the window is closed and opened again every page shows the
// value saved, and the recorder holds it.
#include "ClientSettingsWalk.h"
#include "KvTestSupport.h"

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

using namespace clientx;

constexpr std::uint32_t kSchedule = 520;

class RemoteSettingsWalk : public ClientSettingsWalk {
protected:
    struct Page {
        QString id;
        QString title;
        int message = 0;
        bool readOnly = false;
    };
    // What was changed on a page: the control and the value it shows now.
    struct Change {
        Page page;
        QString control;
        QString value;
    };

    QList<Page> pages()
    {
        QList<Page> out;
        for (const QJsonValue &v :
             jsAnswer(QStringLiteral("window.devicePage.sections.map(function (s) {"
                                     " return {id: s.id, title: s.title, message: s.message, readOnly: !!s.readOnly}; })"))
                 .toArray()) {
            const QJsonObject o = v.toObject();
            out << Page{o.value("id").toString(), o.value("title").toString(), o.value("message").toInt(),
                        o.value("readOnly").toBool()};
        }
        return out;
    }
    // The page shows the recorder's answer to its last query: its values,
    // or its week grids.
    QString filled(const Page &p) const
    {
        return QStringLiteral("(function () { var a = window.devicePage.answers[%1];"
                              " if (!a || typeof a !== 'object' || window.devicePage.asked[%1]) return false;"
                              " var t = document.getElementById('section-%2');"
                              " return (!!t && t.querySelectorAll('tr').length > 0) ||"
                              " document.querySelectorAll('#content .week .slot').length > 0; })()")
            .arg(p.message)
            .arg(p.id);
    }
    // Texts of the page that do not fit their boxes, and a page wider than
    // its window.
    QStringList cutTexts()
    {
        QStringList out;
        for (const QJsonValue &v :
             jsAnswer(QStringLiteral(
                    "(function () { var out = [];"
                    " document.querySelectorAll('#nav button, #nav .group, #content th, #content label,"
                    " #content td, #content button, #content h2, #content .weektitle, header h1, #state')"
                    ".forEach(function (e) { if (e.scrollWidth > e.clientWidth + 1) out.push(e.tagName + ' ' + e.textContent); });"
                    " var m = document.getElementById('content');"
                    " if (m.scrollWidth > m.clientWidth + 1) out.push('the page is wider than its window');"
                    " return out; })()"))
                 .toArray())
            out << v.toString();
        return out;
    }
    // The control of the page to change: a check box, else a number, else
    // a text, else a half hour of a week.
    QJsonObject control()
    {
        return jsAnswer(QStringLiteral(
                      "(function () { var all = Array.prototype.slice.call(document.querySelectorAll('#content input'))"
                      ".filter(function (e) { return !e.disabled; });"
                      " var pick = function (t) { return all.filter(function (e) { return e.type === t; })[0]; };"
                      " var e = pick('checkbox') || pick('number') || pick('text');"
                      " if (e) return {id: e.id, kind: e.type, value: e.type === 'checkbox' ? String(e.checked) : e.value,"
                      " min: e.min, max: e.max};"
                      " var c = document.querySelector('#content .slot');"
                      " return c ? {id: c.id, kind: 'slot', value: c.className} : null; })()"))
            .toObject();
    }
    // What the control shows.
    QString shows(const QString &id)
    {
        return js(QStringLiteral("(function () { var e = document.getElementById('%1'); if (!e) return '';"
                                 " return e.tagName === 'INPUT' ? (e.type === 'checkbox' ? String(e.checked) : e.value)"
                                 " : e.className; })()")
                      .arg(id))
            .toString();
    }
    // Marks the control (a property of its element that the page never
    // sets): the page draws its controls anew only for a new answer of the
    // recorder, so the mark stays while the control is changed, and goes
    // when the page redraws over what was typed.
    bool mark(const QString &id)
    {
        return js(QStringLiteral("(function () { var e = document.getElementById('%1'); if (!e) return false;"
                                 " e.walkMark = true; return true; })()")
                      .arg(id))
            .toBool();
    }
    bool marked(const QString &id)
    {
        return js(QStringLiteral("(function () { var e = document.getElementById('%1'); return !!e && e.walkMark === true; })()")
                      .arg(id))
            .toBool();
    }
    QString state() { return js(QStringLiteral("document.getElementById('state').textContent")).toString(); }
    // Where the page stands, for a failure's message, with a picture of the
    // screen.
    std::string where(const QString &picture)
    {
        saveWholeScreen(QStringLiteral("%1_remote_failed_%2_%3.png").arg(picturePrefix, picture, sizeText()));
        return QStringLiteral("state %1, the window %2 the keyboard, focus %3; the page shows: %4")
            .arg(state(), holdsKeyboard(webWindow.window) ? QStringLiteral("holds") : QStringLiteral("does not hold"),
                 focusText(),
                 js(QStringLiteral("document.getElementById('content').innerText")).toString().left(600))
            .toStdString();
    }
    // Opens the page from its button (pressed again when the press went
    // astray) and waits until it shows the recorder's answer.
    bool openPage(const Page &p)
    {
        const QString shown =
            QStringLiteral("document.getElementById('nav-%1').className === 'current' && document.readyState === 'complete'")
                .arg(p.id);
        for (int tries = 0; tries < kFocusTries; ++tries)
            if (clickElement(QStringLiteral("nav-") + p.id) && jsUntil(shown, kCloseMs))
                return jsUntil(filled(p));
        return false;
    }
    // Clicks the control, once more when the click did not change it; true
    // when it shows `value` then.
    bool clickTo(const QString &id, const QString &old, const QString &value)
    {
        for (int tries = 0; tries < kTypeTries; ++tries) {
            if (shows(id) != old)
                break;
            if (!clickElement(id))
                return false;
            if (waitFor([&] { return shows(id) != old; }, kCloseMs))
                break;
        }
        return waitFor([&] { return shows(id) == value; }, kCloseMs);
    }
    // Changes the control with X input; `*value` gets the value it is to
    // show. True when it shows that value.
    bool change(const QJsonObject &c, int n, QString *value)
    {
        const QString id = c.value("id").toString();
        const QString kind = c.value("kind").toString();
        const QString old = c.value("value").toString();
        if (kind == QLatin1String("checkbox") || kind == QLatin1String("slot")) {
            *value = kind == QLatin1String("checkbox")
                         ? (old == QLatin1String("true") ? QStringLiteral("false") : QStringLiteral("true"))
                         : (old.contains(QLatin1String("on")) ? QStringLiteral("slot") : QStringLiteral("slot on"));
            return clickTo(id, old, *value);
        }
        if (kind == QLatin1String("number")) {
            const int now = old.toInt();
            const QString max = c.value("max").toString();
            *value = QString::number(!max.isEmpty() && now + 1 > max.toInt() ? now - 1 : now + 1);
        } else {
            *value = QStringLiteral("Walk %1").arg(n);
        }
        // Tab ends the entry: the page takes the value when the field is left.
        return typeInto(id, webWindow.window, *value) && leaveField(id) && shows(id) == *value;
    }
    // Presses Save (again when the press went astray) and waits until the
    // recorder was asked for the page anew and the page shows the answer.
    bool save(const Page &p)
    {
        const int read = pagesim::queries(*recorder, std::uint32_t(p.message));
        const auto saving = [&] {
            const QString now = state();
            return now == QLatin1String("Saving") || now == QLatin1String("Saved") ||
                   now == QLatin1String("The device refused the setting");
        };
        bool pressed = false;
        for (int tries = 0; tries < kTypeTries && !pressed; ++tries)
            pressed = clickElement(QStringLiteral("save")) && waitFor(saving, kCloseMs);
        return pressed && waitFor([&] {
                   return pagesim::queries(*recorder, std::uint32_t(p.message)) > read && js(filled(p)).toBool() &&
                          state() == QLatin1String("Saved");
               });
    }
};

TEST_F(RemoteSettingsWalk, every_page_of_the_recorder_opens_filled_and_keeps_a_changed_value)
{
    ASSERT_NO_FATAL_FAILURE(leaveFullScreen());
    ASSERT_NO_FATAL_FAILURE(openRemoteConfiguration());
    const QList<Page> all = pages();
    ASSERT_GE(all.size(), 20);
    QList<Change> changes;
    int n = 0;
    for (const Page &p : all) {
        SCOPED_TRACE(p.title.toStdString());
        ASSERT_TRUE(openPage(p)) << where(p.id);
        look(QStringLiteral("remote_") + p.id, webWindow.window);
        const QStringList cut = cutTexts();
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral(" | ")).toStdString();
        if (p.readOnly) {
            EXPECT_FALSE(jsAnswer(QStringLiteral("!!document.getElementById('save')")).toBool());
            continue;
        }
        const QJsonObject c = control();
        ASSERT_FALSE(c.isEmpty()) << "nothing to change";
        QString value;
        const QString id = c.value("id").toString();
        ASSERT_TRUE(mark(id));
        const bool changed = change(c, ++n, &value);
        EXPECT_TRUE(marked(id)) << id.toStdString() << " was drawn anew while it was changed";
        ASSERT_TRUE(changed) << id.toStdString() << " shows " << shows(id).toStdString() << " for " << value.toStdString()
                             << "; " << where(p.id);
        // Saved, and read again from the recorder.
        EXPECT_TRUE(save(p)) << where(p.id);
        EXPECT_EQ(shows(id), value) << id.toStdString();
        changes << Change{p, id, value};
    }
    // The schedule's half hour is in the recorder's record of the channel.
    const auto schedule = std::find_if(changes.begin(), changes.end(), [](const Change &c) { return c.page.message == int(kSchedule); });
    ASSERT_NE(schedule, changes.end());
    {
        // "field-schedule-<type>-<day>-<slot>": the record's slot bytes
        // start at 348, one per half hour, the day's 48 after another.
        const QStringList part = schedule->control.split(QLatin1Char('-'));
        ASSERT_EQ(part.size(), 5);
        const std::vector<std::uint8_t> plan = pagesim::record(*recorder, kSchedule, 0);
        ASSERT_EQ(plan.size(), 2268u);
        const int bit = part[2] == QLatin1String("Normal") ? 0 : part[2] == QLatin1String("Motion") ? 1 : 2;
        const bool on = (plan[std::size_t(348 + 48 * part[3].toInt() + part[4].toInt())] >> bit) & 1;
        EXPECT_EQ(on, schedule->value.contains(QLatin1String("on")));
    }

    // Opened again: every change is what the recorder gives.
    closeRemoteConfiguration();
    ASSERT_NO_FATAL_FAILURE(openRemoteConfiguration());
    for (const Change &c : changes) {
        SCOPED_TRACE(c.page.title.toStdString());
        ASSERT_TRUE(openPage(c.page)) << where(QStringLiteral("reopened_") + c.page.id);
        EXPECT_EQ(shows(c.control), c.value) << c.control.toStdString();
    }
    saveWholeScreen(QStringLiteral("%1_remote_reopened_%2.png").arg(picturePrefix, sizeText()));
    closeRemoteConfiguration();
    EXPECT_TRUE(aliveAfter(0));
}

} // namespace

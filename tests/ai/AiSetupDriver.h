#pragma once
// Aids of the AI setup page tests: the replies under tests/devsim/ai_setup/,
// the window's order of calls on a load, Set bodies as compact JSON (keys
// sorted), a language table whose text n reads "T<n>", and mouse events on
// the page's picture.
#include "KvTestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>

#include "CXmlLanguage.h"

namespace aisetuptest {

inline QString T(int id) { return QStringLiteral("T%1").arg(id); }

// Text n reads "T<n>", except that 1484 reads like 1483: two device values
// whose translations agree, as they may in a real language file.
inline QString textsPath()
{
    static QTemporaryDir dir;
    return dir.path() + QStringLiteral("/texts.xml");
}
// Writes that table up to text lastId; false when the file cannot be written.
inline bool writeTexts(const QString &path, int lastId)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<language>\n";
    for (int id = 0; id <= lastId; ++id)
        out << "<string>T" << (id == 1484 ? 1483 : id) << "</string>\n";
    out << "</language>\n";
    out.flush();
    return true;
}
inline void loadTexts()
{
    static bool loaded = false;
    if (loaded)
        return;
    const QString path = textsPath();
    if (!writeTexts(path, 3200))
        return;
    InitXmlLanguage(path);
    loaded = true;
}
// The "T<n>" table again, after a test of the program loaded another.
inline void reloadTexts()
{
    loadTexts();
    InitXmlLanguage(textsPath());
}

inline QJsonObject fixture(const QString &name)
{
    QFile f(kvtest::sourceDir() + QStringLiteral("/devsim/ai_setup/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(f.readAll()).object();
}

// A Get reply with some values of one channel's "channel_info" entry replaced.
inline QJsonObject withChannelValues(QJsonObject get, const QString &channel, const QJsonObject &changes)
{
    QJsonObject data = get["data"].toObject();
    QJsonObject channels = data["channel_info"].toObject();
    QJsonObject values = channels[channel].toObject();
    for (auto it = changes.begin(); it != changes.end(); ++it)
        values[it.key()] = it.value();
    channels[channel] = values;
    data["channel_info"] = channels;
    get["data"] = data;
    return get;
}

inline std::string compact(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(); }

// The AI setup window's load: empty the page, Range, Get, show with "".
template <class Page, class Range, class Get, class Show>
void load(Page &page, Range range, Get get, Show show, const QJsonObject &rangeReply, const QJsonObject &getReply)
{
    page.clearData();
    (page.*range)(rangeReply);
    (page.*get)(getReply);
    (page.*show)(QString());
}

// A rule geometry object from its values in order: x1, y1, x2, y2, ...
inline QJsonObject points(std::initializer_list<int> v)
{
    QJsonObject o;
    int i = 0;
    for (int x : v) {
        o.insert(QStringLiteral("%1%2").arg(i % 2 ? 'y' : 'x').arg(i / 2 + 1), x);
        ++i;
    }
    return o;
}

// The operator opens the list of box and clicks its item index.
inline void pickItem(QComboBox *box, int index)
{
    box->showPopup();
    QAbstractItemView *view = box->view();
    ASSERT_TRUE(kvtest::waitUntil([&] { return view->isVisible(); }, 5000));
    const QRect r = view->visualRect(box->model()->index(index, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    ASSERT_TRUE(kvtest::waitUntil([&] { return !view->isVisible(); }, 5000));
    ASSERT_EQ(box->currentIndex(), index);
}

inline void savePicture(QWidget &w, const QString &name)
{
    // Pending layout requests first, as the event loop runs them before a screen update.
    QApplication::sendPostedEvents();
    w.grab().save(kvtest::pictureDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Mouse events at picture coordinates (the page's picture origin added).
struct PictureMouse {
    QWidget *page;
    QPoint origin;
    void press(QPoint p) const { QTest::mousePress(page, Qt::LeftButton, Qt::NoModifier, origin + p); }
    void release(QPoint p) const { QTest::mouseRelease(page, Qt::LeftButton, Qt::NoModifier, origin + p); }
    void move(QPoint p, Qt::MouseButtons held = Qt::LeftButton) const
    {
        // QTest::mouseMove cannot carry a held button to a widget; send the event itself.
        QMouseEvent e(QEvent::MouseMove, origin + p, page->mapToGlobal(origin + p), Qt::NoButton, held,
                      Qt::NoModifier);
        QApplication::sendEvent(page, &e);
    }
    void click(QPoint p) const
    {
        press(p);
        release(p);
    }
    void drag(QPoint from, QPoint to) const
    {
        press(from);
        move(to);
        release(to);
    }
};

} // namespace aisetuptest

#pragma once
// Aids of the data analysis tests: the fake device tree of the model tests,
// its two recorders reached over loopback HTTP at the device role of
// http_peers.py (with a statistics catalogue and a request log), and a page
// environment that records messages, waits and export choices instead of
// opening modal windows.
#include "KvAppSettings.h"
#include "KvNumberedTexts.h"
#include "KvTestSupport.h"
#include "KvWorkbook.h"
#include "httpObj.h"
#include "kvAnalysisEnv.h"
#include "kvStatisticsLook.h"
#include "tree_fixture.h"

#include <QApplication>
#include <QWidget>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QPair>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>

namespace analysistest {

// The client's workbook writer (the start-up installs the same one).
inline bool writeWorkbook(const QString &path, const QStringList &headers, const QList<QVariantList> &rows)
{
    KvWorkbook book;
    book.addSheet(QStringLiteral("Sheet1"));
    for (int c = 0; c < headers.size(); ++c) {
        if (!headers.at(c).isEmpty())
            book.write(1, c + 1, headers.at(c));
    }
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c) {
            if (rows.at(r).at(c).isValid())
                book.write(r + 2, c + 1, rows.at(r).at(c));
        }
    return book.saveAs(path);
}

// Saves the widget's picture into the build folder's picture folder.
inline void savePicture(QWidget *widget, const char *name)
{
    widget->grab().save(kvtest::pictureDir() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// Runs a program to its end; its standard output, empty on failure.
inline QString runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(kvtest::deadlineMs(30000)) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The cells of a workbook's active sheet as openpyxl reads them: one JSON
// array per row, None as null.
inline QJsonArray readXlsx(const QString &path)
{
    const QString script = QStringLiteral("import json, sys, openpyxl\n"
                                          "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                          "print(json.dumps([list(r) for r in ws.iter_rows(values_only=True)]))\n");
    return QJsonDocument::fromJson(runTool(kvtest::systemPython(), {QStringLiteral("-c"), script, path}).toUtf8())
        .array();
}

// One row of a bar colour table: the edition flags and what the chart shows.
struct BarColourRow {
    const char *name;
    bool tolva;
    bool violet;
    bool orange;
    bool dark;
    QColor bar;
    QColor canvas; // the colour most of the canvas shows
};

inline std::string barColourRowName(const ::testing::TestParamInfo<BarColourRow> &info) { return info.param.name; }

// The rows every bar chart of the pages follows: Tolva first, then violet,
// then orange, else blue; the dark edition's canvas.
inline std::vector<BarColourRow> barColourRows()
{
    return {BarColourRow{"plain", false, false, false, false, QColor(0, 155, 255), QColor(245, 246, 247)},
        BarColourRow{"tolva_first", true, true, true, false, QColor(248, 48, 0), QColor(245, 246, 247)},
        BarColourRow{"violet_before_orange", false, true, true, false, QColor(143, 0, 245), QColor(245, 246, 247)},
        BarColourRow{"orange", false, false, true, false, QColor(243, 108, 33), QColor(245, 246, 247)},
        BarColourRow{"dark_canvas_and_title", false, false, false, true, QColor(0, 155, 255), QColor(83, 83, 83)}};
}

// Sets the row's edition flags for the pages made after it; undone on
// destruction.
class BarColourEditions {
public:
    explicit BarColourEditions(const BarColourRow &row)
    {
        if (KvAppSettings *s = KvAppSettings::instance())
            s->isTolva = row.tolva;
        m_editions.violet = row.violet;
        m_editions.orange = row.orange;
        m_editions.dark = row.dark;
        kvstats::setEditionsOverride(&m_editions);
    }
    ~BarColourEditions()
    {
        kvstats::setEditionsOverride(nullptr);
        if (KvAppSettings *s = KvAppSettings::instance())
            s->isTolva = false;
    }

private:
    kvstats::Editions m_editions;
};

// The canvas pixels of the plot in the bar colour, and those in any other of
// the editions' bar colours.
struct BarPixels {
    int bar = 0;
    int otherBars = 0;
};
inline BarPixels countBarPixels(QwtPlot *plot, const QColor &bar)
{
    const QImage image = plot->canvas()->grab().toImage();
    const QColor all[] = {QColor(248, 48, 0), QColor(143, 0, 245), QColor(243, 108, 33), QColor(0, 155, 255)};
    BarPixels n;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y) | 0xff000000u;
            if (p == bar.rgb())
                ++n.bar;
            else
                for (const QColor &o : all)
                    if (p == o.rgb())
                        ++n.otherBars;
        }
    }
    return n;
}

// Checks a drawn bar chart of 24 equal bars against the row: thousands of
// pixels in the row's bar colour, none in another edition's, the canvas in
// its colour above the bars; saves the page's picture.
inline void expectEditionBars(QwtPlot *plot, const BarColourRow &row, QWidget *page, const char *picturePrefix)
{
    ASSERT_TRUE(plot->isVisible());
    const BarPixels pixels = countBarPixels(plot, row.bar);
    EXPECT_GT(pixels.bar, 24 * 20);
    EXPECT_EQ(pixels.otherBars, 0);
    const QImage image = plot->canvas()->grab().toImage();
    EXPECT_EQ(QColor(image.pixel(image.width() / 2, 3)), row.canvas);
    savePicture(page, QByteArray(picturePrefix).append(row.name).constData());
}

// One row of a reply status table: a reply of a message type with a
// transport status, and the message it must give (empty: ignored).
struct StatusRow {
    const char *name;
    int msgType;
    QJsonObject reply;
    int status;
    QString message;
};

inline std::string statusRowName(const ::testing::TestParamInfo<StatusRow> &info) { return info.param.name; }

class Fixture : public treetest::TreeFixture {
protected:
    void SetUp() override
    {
        kvtest::loadNumberedTexts();
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(12);
        QApplication::setFont(f);
        qRegisterMetaType<QJsonObject>();
        treetest::TreeFixture::SetUp();
        load();
        pageEnv.message = [this](const QString &text, bool success, int kind) {
            messages << (success ? QStringLiteral("+%1:%2").arg(kind).arg(text) : text);
        };
        pageEnv.startWait = [this](QWidget *, int seconds) {
            waitSeconds = seconds;
            waiting = true;
        };
        pageEnv.stopWait = [this] { waiting = false; };
        pageEnv.saveFileName = [this](QWidget *, const QString &filter) {
            exportFilter = filter;
            return saveName;
        };
        kvanalysis::setEnv(&pageEnv);
        kvanalysis::setWorkbookWriter(writeWorkbook);
        manager = std::make_unique<QNetworkAccessManager>();
        kvhttp::setSharedManager(manager.get());
    }
    void TearDown() override
    {
        for (auto &d : env.devs) {
            delete d.second->m_httpObj;
            d.second->m_httpObj = nullptr;
        }
        kvhttp::setSharedManager(nullptr);
        manager.reset();
        if (peer.state() != QProcess::NotRunning) {
            peer.kill();
            peer.waitForFinished(kvtest::deadlineMs(10000));
        }
        kvanalysis::setWorkbookWriter(nullptr);
        kvanalysis::setEnv(nullptr);
        treetest::TreeFixture::TearDown();
    }

    // Starts the device role with the "stats" catalogue member; false when
    // it did not start.
    bool startPeer(const QJsonObject &stats)
    {
        catalogue = dir.filePath(QStringLiteral("ai.json"));
        logPath = dir.filePath(QStringLiteral("log.jsonl"));
        writeStats(stats);
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("KV_AI_CATALOGUE"), catalogue);
        peer.setProcessEnvironment(e);
        peer.setProgram(kvtest::systemPython());
        peer.setArguments({kvtest::sourceDir() + QStringLiteral("/devsim/http_peers.py"), QStringLiteral("device"),
                           QStringLiteral("--log"), logPath});
        peer.start();
        port = int(kvtest::readFirstLine(peer, 10000).toUInt());
        if (port <= 0) {
            ADD_FAILURE() << "the device peer did not start: " << peer.readAllStandardError().toStdString();
            return false;
        }
        return true;
    }
    void writeStats(const QJsonObject &stats) const
    {
        QFile f(catalogue);
        if (f.open(QIODevice::WriteOnly))
            f.write(QJsonDocument(QJsonObject{{QStringLiteral("stats"), stats}}).toJson(QJsonDocument::Compact));
    }

    // A logged-in recorder of the tree that talks to the peer and counts
    // crossings on every channel.
    DeviceIteminfo *connectDevice(quint64 id)
    {
        DeviceIteminfo *dev = env.deviceById(id);
        dev->m_connectStatus = 1;
        dev->m_logined = true;
        dev->m_realProtocol = 0;
        dev->m_realIp = dev->m_address = QStringLiteral("127.0.0.1");
        dev->m_realPort = dev->m_port = port;
        dev->m_cookie = QStringLiteral("session=5f2c1e9d");
        dev->m_token = QStringLiteral("tok-81af");
        dev->m_httpObj = new httpObj(dev, dev);
        QObject::connect(dev->m_httpObj, &httpObj::HttpResp, dev, &DeviceIteminfo::recHttpResp);
        if (!dev->m_paramWrap)
            dev->m_paramWrap = new KvDevParamWrap(dev); // a child of the device, as at login
        for (int i = 0; i < 4; ++i) {
            auto *ability = new ChnIntelAbility();
            ability->crossCount = true;
            dev->m_paramWrap->m_intelList.append(ability);
        }
        return dev;
    }

    // The device role's logged requests: (path without query, body).
    QList<QPair<QString, QJsonObject>> requests() const
    {
        QList<QPair<QString, QJsonObject>> out;
        QFile f(logPath);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.value(QStringLiteral("role")).toString() != QLatin1String("device"))
                continue;
            const QString path = o.value(QStringLiteral("path")).toString().section(QLatin1Char('?'), 0, 0);
            out << qMakePair(path, QJsonDocument::fromJson(o.value(QStringLiteral("body")).toString().toUtf8()).object());
        }
        return out;
    }

    // Device 1 is deleted from the tree (while offline: no offline notice
    // comes first) with channel 101, the page's ticked channel: the page
    // lets go of the deleted node.
    template <class Page>
    void expectDeletedChannelLetGo(const Page &page)
    {
        ASSERT_EQ(page.currentChannel(), ch(101));
        QList<quint64> ids;
        model->delChnByDevID(1, ids);
        ASSERT_EQ(ch(101), nullptr);
        EXPECT_EQ(page.currentChannel(), nullptr);
    }

    // Sends the row's reply through the device's signal while a search
    // waits: a failure of the page's own types ends the wait with its
    // message; anything else leaves both alone.
    void expectStatusHandling(DeviceIteminfo *device, const StatusRow &row)
    {
        messages.clear();
        waiting = true;
        emit device->sendHttpObjSigConfig(row.msgType, row.reply, row.status);
        EXPECT_EQ(messages, row.message.isEmpty() ? QStringList() : QStringList{row.message});
        EXPECT_EQ(waiting, row.message.isEmpty());
    }

    static bool waitUntil(const std::function<bool()> &pred) { return kvtest::waitUntil(pred, 30000); }

    kvanalysis::Env pageEnv;
    QStringList messages;
    bool waiting = false;
    int waitSeconds = 0;
    QString saveName;
    QString exportFilter;
    QTemporaryDir dir;
    QString catalogue;
    QString logPath;
    QProcess peer;
    int port = 0;
    std::unique_ptr<QNetworkAccessManager> manager;
};

} // namespace analysistest

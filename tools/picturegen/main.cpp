// kv_picturegen: draws the theme's pictures from a manifest at build time and
// writes them with a .qrc that rcc compiles into the client.
//
//   kv_picturegen --out <folder> --qrc <file.qrc> [--prefix <resource prefix>]
//                 [--icon-root <Adwaita scalable folder>] <manifest>
//
// Exit status: 0 done, 1 bad manifest or failed write, 2 bad command line.
#include "PictureManifest.h"
#include "PictureOutput.h"
#include "PictureRenderer.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

namespace {

constexpr qint64 kMaxManifestBytes = 4 * 1024 * 1024;

int fail(const QString &message, int status)
{
    QTextStream(stderr) << "kv_picturegen: " << message << '\n';
    return status;
}

// The offscreen platform remarks on the missing runtime folder of a build
// machine; that says nothing about the pictures, everything else passes.
void messageFilter(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (message.startsWith(QLatin1String("QStandardPaths:")))
        return;
    const char *tag = "warning";
    switch (type) {
    case QtDebugMsg: tag = "debug"; break;
    case QtInfoMsg: tag = "info"; break;
    case QtWarningMsg: tag = "warning"; break;
    case QtCriticalMsg: tag = "critical"; break;
    case QtFatalMsg: tag = "fatal"; break;
    }
    QTextStream(stderr) << "kv_picturegen: " << tag << ": " << message << '\n';
}

} // namespace

int main(int argc, char **argv)
{
    // A build step has no display; fonts and SVG rendering still need a
    // QGuiApplication.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(messageFilter);
    QGuiApplication app(argc, argv);

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Draws the theme pictures listed in a manifest."));
    cli.addHelpOption();
    const QCommandLineOption outOpt(QStringLiteral("out"), QStringLiteral("output folder"),
                                    QStringLiteral("folder"));
    const QCommandLineOption qrcOpt(QStringLiteral("qrc"), QStringLiteral("resource file to write"),
                                    QStringLiteral("file"));
    const QCommandLineOption prefixOpt(QStringLiteral("prefix"), QStringLiteral("resource prefix"),
                                       QStringLiteral("prefix"), kvpic::defaultResourcePrefix());
    const QCommandLineOption iconOpt(QStringLiteral("icon-root"),
                                     QStringLiteral("folder of the Adwaita scalable icons"),
                                     QStringLiteral("folder"), kvpic::defaultIconRoot());
    cli.addOptions({outOpt, qrcOpt, prefixOpt, iconOpt});
    cli.addPositionalArgument(QStringLiteral("manifest"), QStringLiteral("the picture manifest"));
    if (!cli.parse(app.arguments()))
        return fail(cli.errorText(), 2);
    if (cli.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << cli.helpText();
        return 0;
    }
    if (cli.positionalArguments().size() != 1 || !cli.isSet(outOpt) || !cli.isSet(qrcOpt))
        return fail(QStringLiteral("usage: kv_picturegen --out <folder> --qrc <file> <manifest>"), 2);

    const QDir out(cli.value(outOpt));
    const QString qrcPath = cli.value(qrcOpt);
    // The .qrc names files relative to itself: it must sit in the output folder.
    if (QDir::cleanPath(QFileInfo(qrcPath).absolutePath()) != QDir::cleanPath(out.absolutePath()))
        return fail(QStringLiteral("the .qrc must be written into the output folder"), 2);

    const QString manifestPath = cli.positionalArguments().first();
    QFile manifest(manifestPath);
    if (!manifest.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(manifestPath, manifest.errorString()), 1);
    if (manifest.size() > kMaxManifestBytes)
        return fail(QStringLiteral("%1 is larger than %2 bytes").arg(manifestPath).arg(kMaxManifestBytes), 1);
    const QString text = QString::fromUtf8(manifest.readAll());

    QList<kvpic::PictureEntry> entries;
    QStringList errors;
    kvpic::parseManifest(text, &entries, &errors);
    const kvpic::PictureRenderer renderer(cli.value(iconOpt));
    if (renderer.iconCount() == 0)
        fail(QStringLiteral("no icons under %1 (is adwaita-icon-theme installed?)").arg(cli.value(iconOpt)), 1);
    for (const kvpic::PictureEntry &e : entries) {
        QString error;
        if (!renderer.validate(e, &error))
            errors << QStringLiteral("%1: %2: %3").arg(e.line).arg(e.fileName(), error);
    }
    if (!errors.isEmpty()) {
        for (const QString &err : errors)
            fail(manifestPath + QLatin1Char(':') + err, 1);
        return fail(QStringLiteral("%1 error(s) in %2, nothing written").arg(errors.size()).arg(manifestPath), 1);
    }

    for (const kvpic::PictureEntry &e : entries) {
        const QByteArray bytes = kvpic::pictureBytes(renderer, e);
        if (bytes.isEmpty())
            return fail(QStringLiteral("%1:%2: could not encode %3").arg(manifestPath).arg(e.line).arg(e.fileName()), 1);
        QString error;
        if (!kvpic::writeIfChanged(out.filePath(e.fileName()), bytes, &error))
            return fail(error, 1);
    }
    QString error;
    if (!kvpic::writeIfChanged(qrcPath, kvpic::qrcBytes(entries, cli.value(prefixOpt)), &error))
        return fail(error, 1);
    return 0;
}

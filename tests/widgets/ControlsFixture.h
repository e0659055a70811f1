#pragma once
// Common set-up of the shared-control and dialog tests: the English texts, no
// edition override, and a helper that saves a control's picture.
#include "CXmlLanguage.h"
#include "KvControlEditions.h"
#include "WidgetsFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QWidget>

// A throw-away installation that shows the English texts, so that pictures
// show real captions.
class EnglishWidgetsFixture : public WidgetsFixture {
protected:
    void SetUp() override
    {
        WidgetsFixture::SetUp();
        const QString lang = kvtest::programDir() + QStringLiteral("/Language/ENU.xml");
        if (QFile::exists(lang) && LoadStringFromID(1).isEmpty())
            InitXmlLanguage(lang);
    }
    // Saves the widget's picture in the theme's look; `settle` lets pending
    // events (layout, polish) run before the picture is taken.
    static QImage savePicture(QWidget &w, const char *name, bool settle)
    {
        applyThemeStyle();
        w.show();
        if (settle)
            QCoreApplication::processEvents();
        const QImage img = w.grab().toImage();
        img.save(kvtest::pictureDir() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
        qApp->setStyleSheet(QString());
        return img;
    }
};

class ControlsFixture : public EnglishWidgetsFixture {
protected:
    void TearDown() override
    {
        kvSetControlEditionsOverride(nullptr);
        EnglishWidgetsFixture::TearDown();
    }
    static void useEditions(const KvControlEditions &e) { kvSetControlEditionsOverride(&e); }
    static QImage save(QWidget &w, const char *name) { return savePicture(w, name, true); }
};

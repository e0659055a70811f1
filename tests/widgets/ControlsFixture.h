#pragma once
// Common set-up of the shared-control tests: the English texts, no edition
// override, and a helper that saves a control's picture.
#include "CXmlLanguage.h"
#include "KvControlEditions.h"
#include "WidgetsFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QWidget>

class ControlsFixture : public WidgetsFixture {
protected:
    void SetUp() override
    {
        WidgetsFixture::SetUp();
        const QString lang = kvtest::programDir() + QStringLiteral("/Language/ENU.xml");
        if (QFile::exists(lang) && LoadStringFromID(1).isEmpty())
            InitXmlLanguage(lang);
    }
    void TearDown() override
    {
        kvSetControlEditionsOverride(nullptr);
        WidgetsFixture::TearDown();
    }
    static void useEditions(const KvControlEditions &e) { kvSetControlEditionsOverride(&e); }
    static QImage save(QWidget &w, const char *name)
    {
        applyThemeStyle();
        w.show();
        QCoreApplication::processEvents();
        const QImage img = w.grab().toImage();
        img.save(kvtest::pictureDir() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
        qApp->setStyleSheet(QString());
        return img;
    }
};

#pragma once
// The fixture of the password dialog tests: language and theme loaded, the
// dialog runner restored, and a picture of a dialog in its frame.
#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "ResFun.h"

#include <gtest/gtest.h>

namespace {

class PasswordPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (LoadStringFromID(715).isEmpty())
            InitXmlLanguage(kvtest::programDir() + "/Language/ENU.xml");
        kvInitThemeResources();
        ResFun::SetCurTheme(0);
    }
    void TearDown() override { kvwidgets::setDialogRunner(nullptr); }
    // Saves content framed with title as name; size resizes the frame first.
    // The content goes back to its parent after (a dialog under test owns it).
    static void picture(QWidget *content, const QString &title, const QString &name, QSize size = QSize())
    {
        QWidget *const owner = content->parentWidget();
        Dialog_Base frame(content, title);
        if (size.isValid())
            frame.resize(size);
        frame.show();
        frame.grab().save(kvtest::pictureDir() + "/" + name);
        content->setParent(owner);
    }
};

} // namespace

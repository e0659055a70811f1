#pragma once
// Aids of the plate and voice prompt tests: numbered texts ("T<n>"), the last
// outcome message, a device without session, and a modal runner that hands
// each framed dialog to the step registered for its content type.
#include "AiTestAids.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvNumberedTexts.h"
#include "Model_MsgHelper.h"
#include "TextFitAids.h"

#include <QLabel>
#include <functional>
#include <map>
#include <gtest/gtest.h>
#include <memory>

namespace platetest {

inline QString lastMessage()
{
    return Msg()->popup() ? Msg()->popup()->textLabel()->text() : QString();
}

// Marks the message window so that a test sees whether a new message came.
inline void clearMessage()
{
    if (Msg()->popup())
        Msg()->popup()->textLabel()->setText(QString());
}

inline std::unique_ptr<DeviceIteminfo> device(int channels, int devType = 0)
{
    auto dev = std::make_unique<DeviceIteminfo>();
    KvDeviceRecord r = dev->stored();
    r.m_channelNum = uint(channels);
    r.m_devType = devType;
    dev->setStored(r);
    return dev;
}

// Steps for framed dialogs by the class name of their content; a dialog
// without a step is cancelled (-1). Every framed dialog is recorded.
class Runner {
public:
    using Step = std::function<int(Dialog_Base *, QWidget *content)>;
    Runner()
    {
        kvwidgets::setDialogRunner([this](Dialog_Base *d) {
            QWidget *content = d->getMainWidget();
            const QString name = content ? QString::fromLatin1(content->metaObject()->className()) : QString();
            titles << d->getDialogTitle()->title();
            classes << name;
            auto it = steps.find(name);
            return it == steps.end() ? -1 : it->second(d, content);
        });
    }
    ~Runner() { kvwidgets::setDialogRunner(nullptr); }
    void on(const char *className, Step step) { steps[QString::fromLatin1(className)] = std::move(step); }

    std::map<QString, Step> steps;
    QStringList titles;
    QStringList classes;
};

class Fixture : public ::testing::Test {
protected:
    void SetUp() override { aitest::loadNumberedTexts(); }
};

// The client's English texts while it lives, the numbered ones again after,
// for pictures in which a cut text would show.
struct EnglishTexts {
    EnglishTexts() { textfit::loadEnglish(); }
    ~EnglishTexts() { kvtest::reloadNumberedTexts(); }
};

// Saves the picture of a shown widget whose English texts read whole.
inline void saveEnglishPicture(QWidget *w, const QString &name)
{
    QApplication::processEvents();
    EXPECT_EQ(textfit::cutTexts(*w).toStdString(), std::string()) << name.toStdString();
    aitest::savePicture(w, name);
}

} // namespace platetest

#pragma once
// Aids of the line-crossing and perimeter page tests: one fixture for both
// pages (their form and Set body work alike), driven with the mouse only.
#include "AiSetupDriver.h"
#include "KvTestSupport.h"
#include "kvSetupLcdWidget.h"
#include "kvSetupPidWidget.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QJsonArray>
#include <gtest/gtest.h>
#include <memory>

namespace rulepagetest {

template <class Page>
struct Traits;
template <>
struct Traits<kvSetupLcdWidget> {
    static constexpr const char *prefix = "lcd";
    static constexpr const char *geometry = "rule_line";
    static constexpr int points = 2;
};
template <>
struct Traits<kvSetupPidWidget> {
    static constexpr const char *prefix = "pid";
    static constexpr const char *geometry = "rule_rect";
    static constexpr int points = 4;
};

template <class Page>
class RulePageTest : public ::testing::Test {
protected:
    using Tr = Traits<Page>;

    void SetUp() override
    {
        aisetuptest::loadTexts();
        page = std::make_unique<Page>();
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), kvtest::deadlineMs(5000)));
    }

    static QJsonObject fx(const char *kind)
    {
        return aisetuptest::fixture(QStringLiteral("%1_%2.json").arg(QLatin1String(Tr::prefix), QLatin1String(kind)));
    }
    // The window's load: clearData, Range, Get, show with "".
    void load(const QJsonObject &get = fx("get"), const QJsonObject &range = fx("range"))
    {
        aisetuptest::load(*page, &Page::analysisRange, &Page::analysisValue, &Page::updateInterface, range, get);
    }
    // The Get reply with CH1's rules replaced.
    static QJsonObject getWithRules(const QJsonObject &ch1Rules)
    {
        return aisetuptest::withChannelValues(fx("get"), "CH1", {{"rule_info", ch1Rules}});
    }
    template <class W = QWidget>
    W *child(const char *name)
    {
        W *w = page->template findChild<W *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QComboBox *box(const char *name) { return child<QComboBox>(name); }
    static QStringList texts(const QComboBox *c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
    // The operator opens the list and clicks the item with this text.
    void pick(const char *name, const QString &text)
    {
        QComboBox *c = box(name);
        const int index = c->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        aisetuptest::pickItem(c, index);
    }
    void click(const char *name) { QTest::mouseClick(child(name), Qt::LeftButton); }
    void save() { click("m_BtnSave"); }
    QJsonObject sent(const QString &channel)
    {
        return page->getHttpObject()["data"].toObject()["channel_info"].toObject()[channel].toObject();
    }
    QJsonObject sentRule(const QString &channel, int n)
    {
        return sent(channel)["rule_info"].toObject()[QStringLiteral("rule_number%1").arg(n)].toObject();
    }
    // Paints once so that the picture origin is known.
    aisetuptest::PictureMouse mouse()
    {
        page->grab();
        return {page.get(), page->pictureOrigin()};
    }
    static QJsonObject zeros()
    {
        QJsonObject o;
        for (int k = 1; k <= Tr::points; ++k) {
            o.insert(QStringLiteral("x%1").arg(k), 0);
            o.insert(QStringLiteral("y%1").arg(k), 0);
        }
        return o;
    }

    std::unique_ptr<Page> page;
};

} // namespace rulepagetest

#pragma once
// Attaches Qt's model tester to a model and counts what it reports, so that a
// test fails on any broken model invariant instead of only printing it.
#include <QAbstractItemModelTester>
#include <QStringList>
#include <QtGlobal>

#include <memory>
#include <string>

class ModelTesterGuard {
public:
    explicit ModelTesterGuard(QAbstractItemModel *model)
    {
        s_failures().clear();
        m_previous = qInstallMessageHandler(&ModelTesterGuard::handler);
        m_tester = std::make_unique<QAbstractItemModelTester>(model,
                                                              QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    ~ModelTesterGuard()
    {
        m_tester.reset();
        qInstallMessageHandler(m_previous);
    }
    ModelTesterGuard(const ModelTesterGuard &) = delete;
    ModelTesterGuard &operator=(const ModelTesterGuard &) = delete;

    static QStringList failures() { return s_failures(); }
    // All reports in one text, for a test's failure message.
    static std::string report() { return s_failures().join(QLatin1Char('\n')).toStdString(); }

private:
    static QStringList &s_failures()
    {
        static QStringList list;
        return list;
    }
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (type != QtDebugMsg && context.category && qstrcmp(context.category, "qt.modeltest") == 0)
            s_failures() << text;
    }

    QtMessageHandler m_previous = nullptr;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

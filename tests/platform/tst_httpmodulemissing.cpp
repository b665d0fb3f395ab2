// SPDX-License-Identifier: MIT
#include "platform/fake/manualscheduler.h"
#include "platform/httpmodule.h"

#include <QTest>

class TestHttpModuleMissing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Without its network module the app says so in words, every time it tries, and does not
    // crash.
    void aMissingModuleIsReportedInWords() {
        ManualScheduler scheduler;
        for (int attempt = 0; attempt < 2; ++attempt) {
            QString error;
            QVERIFY(!HttpModule::makeTransport(scheduler, error));
            QVERIFY2(error.startsWith(QStringLiteral("Tamsel's network module could not be "
                                                     "loaded")),
                     qPrintable(error));
            QVERIFY2(error.contains(QLatin1String(HttpModule::fileName)), qPrintable(error));
        }
    }
};

QTEST_GUILESS_MAIN(TestHttpModuleMissing)
#include "tst_httpmodulemissing.moc"

// SPDX-License-Identifier: MIT
// Renders the assistant panel to PNG files: empty, with memories and a pending card, the
// rehearsal of "open Firefox" against this machine's applications, with what Quib said
// lately, the question before forgetting everything, and with perception on but refused.
// Usage: panelgallery DIR
#include "assistant/asksectionview.h"
#include "assistant/asksession.h"
#include "assistant/localactionrunner.h"
#include "assistant/localidentity.h"
#include "assistant/nibbetpanelview.h"
#include "assistant/rulebasedassistantruntime.h"
#include "backend/backendclient.h"
#include "backend/backendsettingsholder.h"
#include "memory/memorysectionview.h"
#include "memory/memorystore.h"
#include "memory/rituals.h"
#include "memory/saidlog.h"
#include "memory/screenperception.h"
#include "platform/fake/fakeplatform.h"
#include "platform/fake/fakescreencapture.h"
#include "platform/fake/fakewindowstack.h"
#include "platform/fake/manualscheduler.h"
#include "platform/fake/memorysettings.h"
#include "platform/linux/workspaceactionexecutor.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QWindow>

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

class NoPermissions : public LocalPermissionChecking {
public:
    bool isGranted(const QString&) override { return false; }
};

// Finds applications among this machine's desktop entries, as the app does, and opens
// nothing.
class LookOnlyDesktop : public LocalActionExecuting {
public:
    bool openURL(const QUrl&) override { return false; }
    std::optional<QString> findApplication(const QString& words) override {
        return m_real.findApplication(words);
    }
    std::optional<QString> applicationNamed(const QString& name) override {
        return m_real.applicationNamed(name);
    }
    QString applicationTitle(const QString& location) override {
        return m_real.applicationTitle(location);
    }
    int applicationsAnswering(const QString& words) override {
        return m_real.applicationsAnswering(words);
    }
    void openApplication(const QString&) override {}

private:
    WorkspaceActionExecutor m_real;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    QTemporaryDir folder;
    ManualScheduler clock;
    MemorySettings settings;
    FakeWorkspace workspace;
    workspace.front = RunningApplication{QStringLiteral("code"), QStringLiteral("Code"), 1};
    FakeScreenCapture capture;
    BackendSettingsHolder backend;
    BackendClient client(backend, clock);
    MemoryStore memory(folder.path(), clock);
    FakeWindowStack windows;
    FakeBrowserTabs browsers;
    ScreenPerception perception(clock, settings, workspace, capture, windows, browsers, client,
                                memory);
    Rituals rituals(clock, settings, client, memory);
    NoPermissions permissions;
    LookOnlyDesktop desktop;
    LocalActionRunner runner(permissions, desktop, clock);
    LocalIdentity identity(settings);
    SaidLog said;
    const NibbetPanelView::Services services{perception,
                                             rituals,
                                             memory,
                                             runner,
                                             identity,
                                             clock,
                                             workspace,
                                             said,
                                             [&clock] { return std::make_shared<RuleBasedAssistantRuntime>(clock); }};

    auto shoot = [&](const QString& name, const std::function<void(NibbetPanelView&)>& setUp) {
        NibbetPanelView panel(std::nullopt, services, [] {});
        panel.show();
        setUp(panel);
        QApplication::processEvents();
        panel.grab().save(out + QLatin1Char('/') + name + QStringLiteral(".png"));
    };

    // How long a panel takes from the command to its first picture on screen.
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer clockOnTheWall;
        clockOnTheWall.start();
        NibbetPanelView panel(std::nullopt, services, [] {});
        panel.show();
        while (!panel.windowHandle() || !panel.windowHandle()->isExposed())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QApplication::processEvents();
        std::printf("panel shown and painted after %.1f ms\n", clockOnTheWall.nsecsElapsed() / 1e6);
    }

    shoot(QStringLiteral("panel-empty"), [](NibbetPanelView&) {});
    // Notes from a day "Remember my day" was on.
    memory.setRecording(true);
    for (const char* note : {"Reading the release notes in Firefox", "Editing tamsel's README",
                             "You asked: open Firefox"}) {
        memory.record(QStringLiteral("observation"), QStringLiteral("Code"),
                      QString::fromUtf8(note));
        clock.advance(600);
    }
    shoot(QStringLiteral("panel-card"), [](NibbetPanelView& panel) {
        panel.askSection()->session().setPrompt(QStringLiteral("open Firefox"));
        panel.askSection()->session().plan();
        QApplication::processEvents();
    });
    // The card and the rehearsal for "open Firefox" on this machine's applications.
    shoot(QStringLiteral("panel-rehearsal"), [](NibbetPanelView& panel) {
        AskSession& session = panel.askSection()->session();
        session.setPrompt(QStringLiteral("open Firefox"));
        session.plan();
        while (session.busy() || !session.hasPendingCard())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        session.runPending(true);
        while (session.running())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QApplication::processEvents();
    });
    said.add(QStringLiteral("good morning! you read release notes yesterday \U0001F431"),
             clock.wallTime().addSecs(-3600));
    said.add(QStringLiteral("want me to open the changelog?"), clock.wallTime());
    shoot(QStringLiteral("panel-history"), [](NibbetPanelView&) {});
    shoot(QStringLiteral("panel-after-cancel"), [&out](NibbetPanelView& panel) {
        QTimer::singleShot(200, &panel, [&out] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            box->grab().save(out + QStringLiteral("/forget-confirm.png"));
            box->button(QMessageBox::Cancel)->click();
        });
        panel.memorySection()->forgetButton()->click();
    });
    capture.granted = false;
    perception.addExclusion(QStringLiteral("Slack"));
    perception.setEnabled(true);
    shoot(QStringLiteral("panel-perception"), [](NibbetPanelView& panel) {
        panel.memorySection()->exclusionField()->setText(QStringLiteral("spot"));
    });
    return 0;
}

// SPDX-License-Identifier: MIT
// The real binary on a wlroots compositor (headless sway with XWayland), which centres a
// managed XWayland window and ignores its moves, and whose native windows XWayland cannot see.
#include "appprocess.h"
#include "platform/qsettingsstore.h"
#include "waylandsession.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// The app id of the focused window in sway's tree, empty when none has focus.
QString focusedAppId(const QJsonObject& node) {
    if (node.value(QStringLiteral("focused")).toBool() && node.contains(QStringLiteral("app_id")))
        return node.value(QStringLiteral("app_id")).toString(QStringLiteral("(xwayland)"));
    for (const auto& key : {QStringLiteral("nodes"), QStringLiteral("floating_nodes")}) {
        for (const QJsonValue& child : node.value(key).toArray()) {
            const QString found = focusedAppId(child.toObject());
            if (!found.isEmpty())
                return found;
        }
    }
    return {};
}

} // namespace

class TestSway : public QObject {
    Q_OBJECT

    std::unique_ptr<WaylandSession> m_session;

    QString focused() const {
        return focusedAppId(
            QJsonDocument::fromJson(
                m_session->swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")}).toUtf8())
                .object());
    }

private Q_SLOTS:
    void initTestCase() {
        QString whyNot;
        m_session = WaylandSession::start(WaylandSession::Compositor::sway, &whyNot);
        if (!m_session)
            QSKIP(qPrintable(whyNot));
        m_session->useForX11Tools();
    }

    void petPlacesItselfFollowsANativeWindowAndRoams() {
        QSettingsStore().setValue(QStringLiteral("quib.keepRoaming"), true);
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUIB_FAST"), QStringLiteral("1"));
        AppProcess app(m_session->appEnvironment(env));
        app.start();
        QVERIFY2(app.waitForLine(QRegularExpression(QStringLiteral("^Platform.idle = wayland$")))
                     .hasMatch(),
                 qPrintable(app.lines().join(QLatin1Char('\n'))));
        QVERIFY(app.waitForLine(QRegularExpression(QStringLiteral("^Platform.frontApp = wlroots$")))
                    .hasMatch());
        // Which windows are open, not where: Remember my day looks only while none is private.
        QVERIFY(
            app.waitForLine(QRegularExpression(QStringLiteral("^Platform.windows = wlroots-list$")))
                .hasMatch());
        QVERIFY(app.waitForLine(QRegularExpression(QStringLiteral("^PetPanel.firstFrame$")))
                    .hasMatch());

        // Where it asked, not at the output's centre (895,494), and without taking focus.
        std::optional<QPoint> start;
        QTRY_VERIFY_WITH_TIMEOUT((start = petWindowPosition()).has_value(), 5000);
        QCOMPARE(*start, QPoint(1920 - 130 - 20, 8));
        QCOMPARE(focused(), QString());

        // A native Wayland window: XWayland names nothing, the toplevel list names it.
        QVERIFY(m_session->openNativeWindow(QStringLiteral("code-wl")));
        QVERIFY2(
            app.waitForLine(QRegularExpression(QStringLiteral("^PetState.mood = coding$")), 15000)
                .hasMatch(),
            qPrintable(app.lines().join(QLatin1Char('\n')) +
                       m_session->swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")})));
        QCOMPARE(focused(), QStringLiteral("code-wl"));

        // The pet moves itself, and the window keeps its focus meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(petWindowPosition().value_or(*start) != *start, 30000);
        QCOMPARE(focused(), QStringLiteral("code-wl"));
    }
};

QTEST_GUILESS_MAIN(TestSway)
#include "tst_sway.moc"

// SPDX-License-Identifier: MIT
#include "platform/desktop/desktopfamily.h"

#include <QTest>

class TestDesktopFamily : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void detect_data();
    void detect();
};

void TestDesktopFamily::detect_data() {
    QTest::addColumn<QByteArrayList>("globals");
    QTest::addColumn<QString>("currentDesktop");
    QTest::addColumn<QString>("family");

    // Parts of what each compositor offers a client.
    const QByteArrayList mutter{"wl_compositor", "xdg_wm_base", "gtk_shell1", "wl_seat"};
    const QByteArrayList kwin{"wl_compositor",       "xdg_wm_base",       "org_kde_plasma_shell",
                              "zwlr_layer_shell_v1", "org_kde_kwin_idle", "ext_idle_notifier_v1"};
    const QByteArrayList sway{"wl_compositor",       "xdg_wm_base",
                              "org_kde_kwin_idle",   "org_kde_kwin_server_decoration_manager",
                              "zwlr_layer_shell_v1", "zwlr_foreign_toplevel_manager_v1"};
    const QByteArrayList bare{"wl_compositor", "xdg_wm_base", "wl_seat"};

    QTest::newRow("no Wayland: X11, whatever the variable says") << QByteArrayList{} << "GNOME"
                                                                 << "x11";
    QTest::newRow("mutter") << mutter << ""
                            << "gnome";
    QTest::newRow("KWin also offers wlroots' layer shell") << kwin << ""
                                                           << "kde";
    QTest::newRow("sway also offers KDE-named globals") << sway << ""
                                                        << "wlroots";
    QTest::newRow("the compositor wins over the variable") << sway << "GNOME"
                                                           << "wlroots";
    QTest::newRow("unknown compositor, a list of desktops") << bare << "ubuntu:GNOME"
                                                            << "gnome";
    QTest::newRow("unknown compositor on Plasma") << bare << "KDE"
                                                  << "kde";
    QTest::newRow("unknown compositor, nothing said") << bare << ""
                                                      << "wayland";
}

void TestDesktopFamily::detect() {
    QFETCH(QByteArrayList, globals);
    QFETCH(QString, currentDesktop);
    QFETCH(QString, family);
    QCOMPARE(DesktopFamilies::name(DesktopFamilies::detect(globals, currentDesktop)), family);
}

QTEST_GUILESS_MAIN(TestDesktopFamily)
#include "tst_desktopfamily.moc"

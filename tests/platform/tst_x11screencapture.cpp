// SPDX-License-Identifier: MIT
#include "platform/x11/x11screencapture.h"
#include "x11testwindow.h"

#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <memory>

namespace {

QImage decoded(const std::optional<QByteArray>& base64) {
    if (!base64)
        return {};
    return QImage::fromData(QByteArray::fromBase64(*base64), "JPEG");
}

bool xset(const QStringList& arguments) {
    return QProcess::execute(QStringLiteral("xset"), arguments) == 0;
}

} // namespace

class TestX11ScreenCapture : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<X11ScreenCapture> m_capture;

private Q_SLOTS:
    void init() {
        m_capture = X11ScreenCapture::create();
        QVERIFY(m_capture);
    }

    void picturesThePrimaryMonitorAtTheAskedSize() {
        const QSize display = *m_capture->mainDisplaySize();
        QCOMPARE(display, QGuiApplication::primaryScreen()->geometry().size());
        // A red window in the top-left quarter, on whatever the desktop shows.
        auto window = showX11Window(QStringLiteral("capture target"), "target\0Target\0");
        window->setStyleSheet(QStringLiteral("background: #ff0000;"));
        window->setGeometry(0, 0, display.width() / 2, display.height() / 2);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        const QSize half = display / 2;
        const auto redInside = [&] {
            const QImage picture = decoded(QCoro::waitFor(m_capture->captureJpegBase64(half, 0.5)));
            if (picture.size() != half)
                return false;
            const QColor inside = picture.pixelColor(half.width() / 4, half.height() / 4);
            return inside.red() > 200 && inside.green() < 60 && inside.blue() < 60;
        };
        // Until the window manager and the compositor have drawn it.
        QTRY_VERIFY_WITH_TIMEOUT(redInside(), 5000);
    }

    void nothingFromAnotherDisplay() {
        QCOMPARE(X11ScreenCapture::grabJpegBase64(":4242", QRect(0, 0, 10, 10), QSize(5, 5), 0.5),
                 std::nullopt);
    }

    void theScreensaverCountsAsLocked() {
        QVERIFY(!QCoro::waitFor(m_capture->isScreenLocked()));
        QVERIFY(xset({QStringLiteral("s"), QStringLiteral("activate")}));
        const bool locked = QCoro::waitFor(m_capture->isScreenLocked());
        QVERIFY(xset({QStringLiteral("s"), QStringLiteral("reset")}));
        QVERIFY(locked);
    }
};

QTEST_MAIN(TestX11ScreenCapture)
#include "tst_x11screencapture.moc"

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
        const QList<QRect> displays = m_capture->displays();
        QVERIFY(!displays.isEmpty());
        QCOMPARE(displays.first(), QGuiApplication::primaryScreen()->geometry());
        const QSize display = displays.first().size();
        // A red window in the top-left quarter, on whatever the desktop shows.
        auto window = showX11Window(QStringLiteral("capture target"), "target\0Target\0");
        window->setStyleSheet(QStringLiteral("background: #ff0000;"));
        window->setGeometry(0, 0, display.width() / 2, display.height() / 2);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        const QSize half = display / 2;
        const auto redInside = [&] {
            const QImage picture = decoded(
                QCoro::waitFor(m_capture->captureJpegBase64(displays.first(), {}, half, 0.5)));
            if (picture.size() != half)
                return false;
            const QColor inside = picture.pixelColor(half.width() / 4, half.height() / 4);
            return inside.red() > 200 && inside.green() < 60 && inside.blue() < 60;
        };
        // Until the window manager and the compositor have drawn it.
        QTRY_VERIFY_WITH_TIMEOUT(redInside(), 5000);
    }

    // The block is painted into the grabbed pixels: nothing of the red window is left, the
    // desktop around it is untouched.
    void masksPaintOverTheGrabbedPixels() {
        const QRect primary = m_capture->displays().first();
        auto window = showX11Window(QStringLiteral("private target"), "target\0Target\0");
        window->setStyleSheet(QStringLiteral("background: #ff0000;"));
        window->setGeometry(primary.x() + 100, primary.y() + 100, 400, 300);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QRect covered(primary.x() + 50, primary.y() + 50, 500, 400);
        const auto colorAt = [&](const QImage& picture, QPoint at) {
            return picture.pixelColor(at - primary.topLeft());
        };
        const auto redAt = [&](QPoint at) {
            const QImage picture = decoded(
                QCoro::waitFor(m_capture->captureJpegBase64(primary, {}, primary.size(), 0.9)));
            return colorAt(picture, at).red() > 200 && colorAt(picture, at).green() < 60;
        };
        QTRY_VERIFY_WITH_TIMEOUT(redAt(primary.topLeft() + QPoint(300, 250)), 5000);
        const QImage masked = decoded(
            QCoro::waitFor(m_capture->captureJpegBase64(primary, {covered}, primary.size(), 0.9)));
        QCOMPARE(masked.size(), primary.size());
        for (const QPoint at : {QPoint(60, 60), QPoint(300, 250), QPoint(540, 440)}) {
            const QColor c = colorAt(masked, primary.topLeft() + at);
            QVERIFY2(std::abs(c.red() - 48) < 10 && std::abs(c.green() - 48) < 10 &&
                         std::abs(c.blue() - 48) < 10,
                     qPrintable(c.name()));
        }
    }

    void nothingFromAnotherDisplay() {
        QCOMPARE(
            X11ScreenCapture::grabJpegBase64(":4242", QRect(0, 0, 10, 10), {}, QSize(5, 5), 0.5),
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

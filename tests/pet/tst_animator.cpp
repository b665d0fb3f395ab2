// SPDX-License-Identifier: MIT
#include "pet/animator.h"
#include "platform/fake/manualscheduler.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QTest>

class TestAnimator : public QObject {
    Q_OBJECT

private:
    QList<QImage> frames(int n) {
        QList<QImage> out;
        for (int i = 0; i < n; ++i)
            out << solidImage(QColor::fromHsv(i * 40, 200, 200));
        return out;
    }
    int shownIndex(const Animator& a, const QList<QImage>& fs) {
        for (int i = 0; i < fs.size(); ++i)
            if (a.frame().cacheKey() == fs[i].cacheKey())
                return i;
        return -1;
    }

private Q_SLOTS:
    void frameRateClipPlaysOnceThenFinishes() {
        ManualScheduler s;
        Animator a(s);
        const auto fs = frames(3);
        int finished = 0;
        a.play(PetAnimationClip{QStringLiteral("c:x"), fs, std::nullopt, 4, false}, std::nullopt,
               false, [&] { ++finished; });
        QCOMPARE(shownIndex(a, fs), 0);
        s.advance(0.25);
        QCOMPARE(shownIndex(a, fs), 1);
        s.advance(0.25);
        QCOMPARE(shownIndex(a, fs), 2);
        QCOMPARE(finished, 0);
        s.advance(0.25);
        QCOMPARE(finished, 1);
        QCOMPARE(shownIndex(a, fs), 2);
        QCOMPARE(s.pendingCount(), 0);
    }

    void zeroFpsPlaysAtOneFramePerSecond() {
        ManualScheduler s;
        Animator a(s);
        const auto fs = frames(2);
        a.play(PetAnimationClip{QStringLiteral("c:x"), fs, std::nullopt, 0, true});
        s.advance(0.99);
        QCOMPARE(shownIndex(a, fs), 0);
        s.advance(0.01);
        QCOMPARE(shownIndex(a, fs), 1);
    }

    void durationsAreFlooredAtThirtyMilliseconds() {
        ManualScheduler s;
        Animator a(s);
        const auto fs = frames(3);
        a.play(PetAnimationClip{QStringLiteral("c:x"), fs, QList<double>{0.1, 0.01, 0.2}, 6, true});
        s.advance(0.1);
        QCOMPARE(shownIndex(a, fs), 1);
        s.advance(0.029);
        QCOMPARE(shownIndex(a, fs), 1);
        s.advance(0.001);
        QCOMPARE(shownIndex(a, fs), 2);
        s.advance(0.2);
        QCOMPARE(shownIndex(a, fs), 0);
    }

    void sameLoopingClipDoesNotRestart_data() {
        QTest::addColumn<bool>("loop");
        QTest::addColumn<bool>("flip");
        QTest::addColumn<bool>("restarts");
        QTest::newRow("same looping clip") << true << false << false;
        QTest::newRow("other mirror flag") << true << true << true;
        QTest::newRow("not looping") << false << false << true;
    }
    void sameLoopingClipDoesNotRestart() {
        QFETCH(bool, loop);
        QFETCH(bool, flip);
        QFETCH(bool, restarts);
        ManualScheduler s;
        Animator a(s);
        const auto fs = frames(3);
        const PetAnimationClip clip{QStringLiteral("cat:idle"), fs, std::nullopt, 10, true};
        a.play(clip);
        s.advance(0.1);
        QCOMPARE(shownIndex(a, fs), 1);
        a.play(clip, loop, flip);
        QCOMPARE(shownIndex(a, fs), restarts ? 0 : 1);
    }

    void singleFrameOnceFinishesInsidePlay() {
        ManualScheduler s;
        Animator a(s);
        bool finished = false;
        a.play(PetAnimationClip{QStringLiteral("c:pat"), frames(1), std::nullopt, 6, false},
               std::nullopt, false, [&] { finished = true; });
        QVERIFY(finished);
        QCOMPARE(s.pendingCount(), 0);
    }

    void replacingDropsTheEarlierCompletion() {
        ManualScheduler s;
        Animator a(s);
        int first = 0;
        a.play(QStringLiteral("swap"), frames(2), 9, false, false, [&] { ++first; });
        a.play(QStringLiteral("blink"), frames(2), 8, false);
        s.advance(2);
        QCOMPARE(first, 0);
    }
};

QTEST_GUILESS_MAIN(TestAnimator)
#include "tst_animator.moc"

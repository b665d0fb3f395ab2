// SPDX-License-Identifier: MIT
#include "pet/petanimationresolver.h"

#include <QJsonDocument>
#include <QTest>

class TestPetAnimationResolver : public QObject {
    Q_OBJECT

private:
    static QString joined(const QList<PetAnimationState>& states) {
        QStringList names;
        for (const auto& s : states)
            names << s.rawValue;
        return names.join(QLatin1Char(','));
    }

private Q_SLOTS:
    void statesForEvent_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("states");
        QTest::newRow("explicit state")
            << "user.pat" << QByteArray(R"({"animation_state":"jumping"})") << "jumping,idle";
        QTest::newRow("explicit idle, not deduplicated")
            << "user.pat" << QByteArray(R"({"animation_state":"idle"})") << "idle,idle";
        QTest::newRow("explicit list skips non-strings")
            << "user.pat" << QByteArray(R"({"animation_states":["waving",3,"failed"]})")
            << "waving,failed";
        QTest::newRow("empty explicit list falls back to the kind")
            << "user.pat" << QByteArray(R"({"animation_states":[]})") << "pat,jumping,waving,idle";
        QTest::newRow("explicit state that is not a string")
            << "movement.jump" << QByteArray(R"({"animation_state":4})") << "jumping,idle";
        QTest::newRow("greeting") << "user.greeting" << QByteArray("{}") << "waving,idle";
        QTest::newRow("approval") << "approval.waiting" << QByteArray("{}") << "waiting,idle";
        QTest::newRow("running") << "assistant.running" << QByteArray("{}")
                                 << "running,review,idle";
        QTest::newRow("reviewing") << "assistant.reviewing" << QByteArray("{}") << "review,idle";
        QTest::newRow("failed") << "command.failed" << QByteArray("{}") << "failed,idle";
        QTest::newRow("right") << "movement.right" << QByteArray("{}") << "running-right,idle";
        QTest::newRow("left") << "movement.left" << QByteArray("{}") << "running-left,idle";
        QTest::newRow("unknown kind") << "user.wave" << QByteArray("{}") << "user.wave,idle";
        QTest::newRow("mood") << "app.mood" << QByteArray(R"({"mood":"coding"})")
                              << "coding,running,review,idle";
        QTest::newRow("no such mood") << "app.mood" << QByteArray(R"({"mood":"sleepy"})") << "idle";
        QTest::newRow("mood not a string") << "app.mood" << QByteArray(R"({"mood":1})") << "idle";
        QTest::newRow("mood missing") << "app.mood" << QByteArray("{}") << "idle";
    }
    void statesForEvent() {
        QFETCH(QString, kind);
        QFETCH(QByteArray, payload);
        QFETCH(QString, states);
        const PetAnimationEvent event{PetEventKind(kind), QJsonDocument::fromJson(payload).object(),
                                      QDateTime()};
        QCOMPARE(joined(PetAnimationResolver::states(event)), states);
    }

    void statesForMood_data() {
        QTest::addColumn<Mood>("mood");
        QTest::addColumn<QString>("states");
        QTest::newRow("coding") << Mood::coding << "coding,running,review,idle";
        QTest::newRow("thinking") << Mood::thinking << "thinking,review,waiting,idle";
        QTest::newRow("meeting") << Mood::meeting << "meeting,waiting,idle";
        QTest::newRow("communicating")
            << Mood::communicating << "communicating,waving,waiting,idle";
        QTest::newRow("browsing") << Mood::browsing << "browsing,review,idle";
        QTest::newRow("creating") << Mood::creating << "creating,running,review,idle";
        QTest::newRow("vibing") << Mood::vibing << "vibing,idle";
        QTest::newRow("idle once") << Mood::idle << "idle";
        QTest::newRow("neutral") << Mood::neutral << "neutral,idle";
    }
    void statesForMood() {
        QFETCH(Mood, mood);
        QFETCH(QString, states);
        QCOMPARE(joined(PetAnimationResolver::states(mood)), states);
        const auto event = PetAnimationResolver::event(mood, QDateTime());
        QCOMPARE(event.kind.rawValue, QStringLiteral("app.mood"));
        QCOMPARE(joined(PetAnimationResolver::states(event)), states);
    }
};

QTEST_GUILESS_MAIN(TestPetAnimationResolver)
#include "tst_petanimationresolver.moc"

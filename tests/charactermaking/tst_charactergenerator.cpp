// SPDX-License-Identifier: MIT
#include "backend/backendsettings.h"
#include "generatorfixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace GeneratorFixtures;

Q_DECLARE_METATYPE(TestBackend::Response)

namespace {

// What each of the 17 calls of a complete run draws, in the order they are made.
const QStringList callFiles = {
    QStringLiteral("neutral"),
    QStringLiteral("coding"),
    QStringLiteral("coding-blink"),
    QStringLiteral("thinking"),
    QStringLiteral("thinking-blink"),
    QStringLiteral("meeting"),
    QStringLiteral("meeting-blink"),
    QStringLiteral("communicating"),
    QStringLiteral("communicating-blink"),
    QStringLiteral("browsing"),
    QStringLiteral("browsing-blink"),
    QStringLiteral("creating"),
    QStringLiteral("creating-blink"),
    QStringLiteral("vibing"),
    QStringLiteral("idle"),
    QStringLiteral("pat"),
    QStringLiteral("blink"),
};

// A colour of its own for each call, on the grid that pixelation keeps.
QColor callColor(int call) {
    return QColor(51 * (call % 6), 51 * (call / 6 % 6), 204);
}

QJsonObject bodyOf(const TestBackend::Request& request) {
    return QJsonDocument::fromJson(request.body).object();
}

QByteArray sentImage(const TestBackend::Request& request) {
    return QByteArray::fromBase64(
        bodyOf(request).value(QStringLiteral("image")).toString().toLatin1());
}

QStringList pngsIn(const QString& folder) {
    QStringList names = QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files);
    for (QString& name : names)
        name.chop(4);
    names.sort();
    return names;
}

} // namespace

class TestCharacterGenerator : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<GeneratorRig> m_rig;

    std::unique_ptr<CharacterGenerator> generator() { return m_rig->generator(); }

    QString userFolder(const QString& id) const { return Characters::userDir(id); }

    static QImage photo() {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(QColor(200, 150, 120));
        return image;
    }

    void answerEveryCallWithItsOwnColour() {
        for (int call = 0; call < CharacterGenerator::maxSteps; ++call)
            m_rig->server.respond(imageAnswer(pictureBytes(callColor(call))));
    }

private Q_SLOTS:
    void init() {
        m_rig = std::make_unique<GeneratorRig>();
        QVERIFY(m_rig->server.isListening());
    }

    void slug_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("slug");
        QTest::newRow("plain") << "Bo"
                               << "bo";
        QTest::newRow("two dashes stay two") << "Mom & Dad"
                                             << "mom--dad";
        QTest::newRow("three dashes become two") << "Mom   Dad"
                                                 << "mom--dad";
        QTest::newRow("dashes trimmed") << "  -Mom!- "
                                        << "mom";
        QTest::newRow("nothing left") << "!!!"
                                      << "character";
        QTest::newRow("only emoji") << "🐱🐱"
                                    << "character";
        QTest::newRow("an emoji family is one grapheme") << "A👨‍👩‍👧B"
                                                         << "a-b";
        QTest::newRow("accents and digits stay") << "Zoë 2"
                                                 << "zoë-2";
        QTest::newRow("a combining accent is composed") << "Zoe\u0308"
                                                        << "zoë";
        QTest::newRow("other scripts") << "Мама"
                                       << "мама";
        QTest::newRow("full lower-casing") << "ÆSIR"
                                           << "æsir";
        QTest::newRow("other digits") << "R٣"
                                      << "r٣";
    }

    void slug() {
        QFETCH(QString, name);
        QFETCH(QString, slug);
        QCOMPARE(CharacterGenerator::slug(name), slug);
    }

    void completeRunDrawsEveryPose() {
        answerEveryCallWithItsOwnColour();
        // Looked up and found absent before the folder exists: the run must still see it.
        QCOMPARE(m_rig->characters.dir(QStringLiteral("mom")), std::nullopt);
        auto gen = generator();
        QStringList progress;
        connect(gen.get(), &CharacterGenerator::progressChanged, this,
                [&] { progress << gen->progress(); });
        QSignalSpy busy(gen.get(), &CharacterGenerator::busyChanged);

        const auto id = QCoro::waitFor(gen->generate(QStringLiteral("Mom"), photo()));

        QCOMPARE(id, std::optional(QStringLiteral("mom")));
        QCOMPARE(gen->error(), QString());
        QCOMPARE(progress, (QStringList{
                               "drawing Mom…",
                               "coding… (1/11)",
                               "coding blink…",
                               "thinking… (2/11)",
                               "thinking blink…",
                               "meeting… (3/11)",
                               "meeting blink…",
                               "communicating… (4/11)",
                               "communicating blink…",
                               "browsing… (5/11)",
                               "browsing blink…",
                               "creating… (6/11)",
                               "creating blink…",
                               "vibing… (7/11)",
                               "idle… (8/11)",
                               "pat… (9/11)",
                               "blink… (10/11)",
                               "done!",
                           }));
        QCOMPARE(busy.count(), 2);
        QVERIFY(!gen->busy());
        QCOMPARE(gen->stepsDone(), 17);
        QCOMPARE(m_rig->cleared, QStringList{QStringLiteral("mom")});
        QCOMPARE(m_rig->characters.dir(QStringLiteral("mom")), std::optional(userFolder("mom")));

        // Each file holds the pixelated answer to its own call.
        QStringList expectedFiles = callFiles;
        expectedFiles.sort();
        QCOMPARE(pngsIn(userFolder("mom")), expectedFiles);
        for (int call = 0; call < callFiles.size(); ++call) {
            const QImage stored(userFolder("mom") + QLatin1Char('/') + callFiles[call] + ".png");
            QCOMPARE(stored.size(), QSize(512, 512));
            QCOMPARE(stored.pixelColor(256, 256), callColor(call));
            QCOMPARE(stored.pixelColor(2, 2).alpha(), 0);
        }

        // What went out: the photo first, then every pose from the backend's own neutral
        // picture, and every blink from that pose's own picture.
        const auto& requests = m_rig->server.requests();
        QCOMPARE(requests.size(), 17);
        QCOMPARE(sentImage(requests[0]), *CharacterGenerator::png(photo()));
        QCOMPARE(bodyOf(requests[0]).value("prompt").toString(), CharacterGenerator::basePrompt);
        int pose = 0;
        for (int call = 1; call < requests.size(); ++call) {
            const QJsonObject body = bodyOf(requests[call]);
            QCOMPARE(body.size(), 5);
            QCOMPARE(body.value("size").toString(), QStringLiteral("1024x1024"));
            QCOMPARE(body.value("quality").toString(), QStringLiteral("medium"));
            QCOMPARE(body.value("background").toString(), QStringLiteral("transparent"));
            QCOMPARE(requests[call].path, QByteArray("/functions/v1/generate-image"));
            if (callFiles[call].endsWith("-blink")) {
                QCOMPARE(body.value("prompt").toString(), CharacterGenerator::blinkPrompt);
                QCOMPARE(sentImage(requests[call]), pictureBytes(callColor(call - 1)));
            } else {
                const auto& mood = CharacterGenerator::moods().at(pose++);
                QCOMPARE(mood.name, callFiles[call]);
                QCOMPARE(body.value("prompt").toString(),
                         CharacterGenerator::posePromptPrefix + mood.change);
                QCOMPARE(sentImage(requests[call]), pictureBytes(callColor(0)));
            }
        }
    }

    void takenIdsGetANumber_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("id");
        QTest::newRow("built-in cat") << "Cat" << QStringList{} << "cat-2";
        QTest::newRow("built-in bo") << "bo" << QStringList{} << "bo-2";
        QTest::newRow("second Mom") << "Mom" << QStringList{"mom"} << "mom-2";
        QTest::newRow("third Mom") << "Mom" << QStringList{"mom", "mom-2"} << "mom-3";
        QTest::newRow("a folder without neutral is free") << "Mom" << QStringList{"mom/"} << "mom";
    }

    void takenIdsGetANumber() {
        QFETCH(QString, name);
        QFETCH(QStringList, existing);
        QFETCH(QString, id);
        for (const QString& entry : existing) {
            const QString folder = userFolder(entry.chopped(entry.endsWith('/') ? 1 : 0));
            QVERIFY(QDir().mkpath(folder));
            QFile neutral(folder + "/neutral.png");
            if (!entry.endsWith('/'))
                QVERIFY(neutral.open(QIODevice::WriteOnly) &&
                        neutral.write(pictureBytes(Qt::gray)) > 0);
        }
        auto gen = generator();
        QCOMPARE(QCoro::waitFor(gen->generate(name, photo())), std::optional(id));
        QVERIFY(QFileInfo::exists(userFolder(id) + "/pat.png"));
    }

    void runsUnderWayNeverShareAnId() {
        auto first = generator();
        auto second = generator();
        auto one = first->generate(QStringLiteral("Mom"), photo());
        auto two = second->generate(QStringLiteral("Mom"), photo());
        QCOMPARE(QCoro::waitFor(std::move(one)), std::optional(QStringLiteral("mom")));
        QCOMPARE(QCoro::waitFor(std::move(two)), std::optional(QStringLiteral("mom-2")));
        QCOMPARE(pngsIn(userFolder("mom")).size(), 17);
        QCOMPARE(pngsIn(userFolder("mom-2")).size(), 17);
    }

    void unreadablePhotoEndsBeforeAnyCall() {
        auto gen = generator();
        QCOMPARE(QCoro::waitFor(gen->generate(QStringLiteral("Mom"), QImage())), std::nullopt);
        QCOMPARE(gen->error(), QStringLiteral("Couldn't read that image."));
        QCOMPARE(gen->progress(), QString());
        QVERIFY(!gen->busy());
        QVERIFY(m_rig->server.requests().isEmpty());
    }

    void firstCallFailures_data() {
        QTest::addColumn<TestBackend::Response>("response");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("whole"); // false: how the text begins
        QTest::addColumn<bool>("folderMade");
        const QString page = QString(150, 'x') + QStringLiteral("éééééééééé") + QString(40, 'y');
        QTest::newRow("500: the body's first 160 characters")
            << answer(page.toUtf8(), 500) << QStringLiteral("Server error: ") + page.left(160)
            << true << false;
        QTest::newRow("500 with a body that is not UTF-8")
            << answer("\xff\xfe oops", 500) << "Server error: " << true << false;
        QTest::newRow("201 is not success") << answer(imageAnswer(pictureBytes(Qt::red)).body, 201)
                                            << "Server error: {\"b64_json\":\"" << false << false;
        QTest::newRow("200 without b64_json")
            << answer("{\"data\":[]}") << "Unexpected response." << true << false;
        QTest::newRow("b64_json not Base64")
            << answer("{\"b64_json\":\"%%%\"}") << "Unexpected response." << true << false;
        QTest::newRow("b64_json not a string")
            << answer("{\"b64_json\":42}") << "Unexpected response." << true << false;
        QTest::newRow("200 that is not JSON")
            << answer("<html>busy</html>") << "Network error: " << false << false;
        TestBackend::Response hangUp;
        hangUp.hangUp = true;
        QTest::newRow("connection dropped") << hangUp << "Network error: " << false << false;
        QTest::newRow("a picture that does not decode")
            << imageAnswer("not a png") << "Couldn't process the image." << true << true;
    }

    void firstCallFailures() {
        QFETCH(TestBackend::Response, response);
        QFETCH(QString, error);
        QFETCH(bool, whole);
        QFETCH(bool, folderMade);
        m_rig->server.respond(response);
        // Qt sends a request again when its connection closed before any answer.
        if (response.hangUp)
            m_rig->server.setFallback(response);
        auto gen = generator();
        QCOMPARE(QCoro::waitFor(gen->generate(QStringLiteral("Mom"), photo())), std::nullopt);
        if (whole)
            QCOMPARE(gen->error(), error);
        else
            QVERIFY2(gen->error().startsWith(error), qPrintable(gen->error()));
        QCOMPARE(gen->progress(), QStringLiteral("drawing Mom…"));
        QVERIFY(!gen->busy());
        QCOMPARE(gen->stepsDone(), 1);
        QVERIFY(!m_rig->server.requests().isEmpty());
        QVERIFY(response.hangUp || m_rig->server.requests().size() == 1);
        QCOMPARE(QFileInfo::exists(userFolder("mom")), folderMade);
        QVERIFY(!Characters(m_rig->settings).availableIds().contains(QStringLiteral("mom")));
    }

    void noBackendConfigured() {
        const QString secret = m_rig->backendSettings.settings().sharedSecret();
        m_rig->backendSettings.set(BackendSettings());
        auto gen = generator();
        QCOMPARE(QCoro::waitFor(gen->generate(QStringLiteral("Mom"), photo())), std::nullopt);
        // Not a network error, and no environment variables: what to do.
        QCOMPARE(gen->error(), CharacterGenerator::noBackendError());
        QVERIFY(!gen->error().contains(QStringLiteral("Network error")));
        QVERIFY(!gen->error().contains(QStringLiteral("TAMSEL_")));
        QVERIFY(gen->error().contains(QStringLiteral("Settings…")));
        QVERIFY(!gen->error().contains(secret));
    }

    // New settings given while a run is under way (a settings window) are used from the very
    // next call on; the generator keeps none of its own.
    void aSettingsChangeReachesTheNextCall() {
        TestBackend other;
        QVERIFY(other.isListening());
        other.setFallback(imageAnswer(pictureBytes(Qt::blue)));
        const BackendSettings moved(other.baseUrl(), QStringLiteral("eyJh.eyJy.bmV3"),
                                    QStringLiteral("fedcba9876543210fedcba9876543210"));
        connect(&m_rig->server, &TestBackend::requestReceived, this,
                [&] { m_rig->backendSettings.set(moved); });
        auto gen = generator();
        QCOMPARE(QCoro::waitFor(gen->generate(QStringLiteral("Mom"), photo())),
                 std::optional(QStringLiteral("mom")));
        QCOMPARE(m_rig->server.requests().size(), 1);
        QCOMPARE(other.requests().size(), CharacterGenerator::maxSteps - 1);
        for (const TestBackend::Request& request : other.requests()) {
            QCOMPARE(request.path, QByteArray("/functions/v1/generate-image"));
            QCOMPARE(request.header("apikey"), moved.apiKey().toUtf8());
            QCOMPARE(request.header("x-quib-secret"), moved.sharedSecret().toUtf8());
        }
    }

    // A generator made before any backend was set up draws once one is.
    void settingsGivenLaterAreUsed() {
        const BackendSettings configured = m_rig->backendSettings.settings();
        m_rig->backendSettings.set(BackendSettings());
        auto gen = generator();
        QCOMPARE(QCoro::waitFor(gen->generate(QStringLiteral("Mom"), photo())), std::nullopt);
        QCOMPARE(gen->error(), CharacterGenerator::noBackendError());
        m_rig->backendSettings.set(configured);
        QCOMPARE(QCoro::waitFor(gen->generate(QStringLiteral("Mom"), photo())),
                 std::optional(QStringLiteral("mom")));
        QCOMPARE(m_rig->server.requests().size(), CharacterGenerator::maxSteps);
    }

    void missingPoses_data() {
        // Calls answered with a server error, by their place in the run.
        QTest::addColumn<QList<int>>("failing");
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QString>("progress");
        QTest::addColumn<QString>("error");
        QTest::newRow("two poses")
            << QList<int>{3, 13} << QStringList{"thinking", "thinking-blink", "vibing"} << ""
            << "Saved, but some poses couldn't be drawn (2 missing) — you may have hit today's "
               "limit. Try Regenerate later.";
        QTest::newRow("only a blink") << QList<int>{2} << QStringList{"coding-blink"} << "done!"
                                      << "Server error: quota";
    }

    void missingPoses() {
        QFETCH(QList<int>, failing);
        QFETCH(QStringList, missing);
        QFETCH(QString, progress);
        QFETCH(QString, error);
        int answered = 0;
        for (int call = 0; call < callFiles.size(); ++call) {
            if (callFiles[call].endsWith("-blink") && failing.contains(call - 1))
                continue; // a pose that failed asks for no blink
            m_rig->server.respond(failing.contains(call)
                                      ? answer("quota", 500)
                                      : imageAnswer(pictureBytes(callColor(call))));
            ++answered;
        }
        auto gen = generator();
        const auto id = QCoro::waitFor(gen->generate(QStringLiteral("Mom"), photo()));

        QCOMPARE(id, std::optional(QStringLiteral("mom")));
        QCOMPARE(gen->progress(), progress);
        QCOMPARE(gen->error(), error);
        QCOMPARE(m_rig->server.requests().size(), answered);
        QCOMPARE(gen->stepsDone(), 17);
        for (const QString& name : callFiles)
            QCOMPARE(QFileInfo::exists(userFolder("mom") + '/' + name + ".png"),
                     !missing.contains(name));
    }

    void savingFailures_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("calls");
        QTest::newRow("the data folder is a file") << "data"
                                                   << "Couldn't process the image." << 1;
        QTest::newRow("the new folder is removed during the run")
            << "removed"
            << "Couldn't save the new character." << 17;
    }

    void savingFailures() {
        QFETCH(QString, damage);
        QFETCH(QString, error);
        QFETCH(int, calls);
        if (damage == "data") {
            QFile file(m_rig->tmp.filePath("data"));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        connect(&m_rig->server, &TestBackend::requestReceived, this, [&] {
            if (damage == "removed" && m_rig->server.requests().size() == 2)
                QDir(userFolder("mom")).removeRecursively();
        });
        auto gen = generator();
        QCOMPARE(QCoro::waitFor(gen->generate(QStringLiteral("Mom"), photo())), std::nullopt);
        QCOMPARE(gen->error(), error);
        QVERIFY(!gen->busy());
        QCOMPARE(m_rig->server.requests().size(), calls);
    }

    void bigPhotosAreShrunkBeforeSending() {
        QImage big(4000, 3000, QImage::Format_RGB32);
        big.fill(Qt::darkCyan);
        m_rig->server.respond(answer("{}", 500));
        auto gen = generator();
        QCoro::waitFor(gen->generate(QStringLiteral("Mom"), big));
        const QImage sent = QImage::fromData(sentImage(m_rig->server.requests().value(0)));
        QCOMPARE(sent.size(), QSize(2048, 1536));

        // Even a photo of pure noise at the largest side stays below the answer cap.
        QImage noise(CharacterGenerator::maxPhotoSide, CharacterGenerator::maxPhotoSide,
                     QImage::Format_ARGB32);
        quint32 seed = 1;
        for (int y = 0; y < noise.height(); ++y) {
            auto* line = reinterpret_cast<quint32*>(noise.scanLine(y));
            for (int x = 0; x < noise.width(); ++x)
                line[x] = seed = seed * 1664525u + 1013904223u;
        }
        const QByteArray body = CharacterGenerator::requestBody(CharacterGenerator::basePrompt,
                                                                *CharacterGenerator::png(noise));
        QVERIFY2(body.size() < 32 * 1024 * 1024, QByteArray::number(body.size()));
    }
};

QTEST_GUILESS_MAIN(TestCharacterGenerator)
#include "tst_charactergenerator.moc"

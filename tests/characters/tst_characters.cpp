// SPDX-License-Identifier: MIT
#include "characters/characters.h"
#include "petfixtures.h"
#include "platform/fake/memorysettings.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace PetFixtures;

// Every test gets its own resources, user data, home and CODEX_HOME folders.
class TestCharacters : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_tmp;
    MemorySettings m_settings;

    QString path(const QString& rel) const { return m_tmp->filePath(rel); }
    QString builtIn(const QString& id) const {
        return path(QStringLiteral("res/Characters/") + id);
    }
    QString user(const QString& id) const {
        return path(QStringLiteral("data/Tamsel/Characters/") + id);
    }
    QString homePets() const { return path(QStringLiteral("home/.codex/pets")); }
    QString codexPets() const { return path(QStringLiteral("codex/pets")); }

    static void character(const QString& folder) {
        QVERIFY(writeCharacter(folder, {{QStringLiteral("neutral"), Qt::gray}}));
    }

private Q_SLOTS:
    void init() {
        m_tmp = std::make_unique<QTemporaryDir>();
        QDir().mkpath(path(QStringLiteral("res")));
        qputenv("TAMSEL_RESOURCES", path(QStringLiteral("res")).toUtf8());
        qputenv("XDG_DATA_HOME", path(QStringLiteral("data")).toUtf8());
        qputenv("HOME", path(QStringLiteral("home")).toUtf8());
        qputenv("CODEX_HOME", path(QStringLiteral("codex")).toUtf8());
        m_settings.remove(Characters::key);
    }

    void currentIdComesFromSettings() {
        QCOMPARE(Characters(m_settings).currentId(), QStringLiteral("cat"));
        m_settings.setValue(Characters::key, QStringLiteral("gone-away"));
        QCOMPARE(Characters(m_settings).currentId(), QStringLiteral("gone-away"));
    }

    void setCurrentStoresAndAnnouncesOnlyChanges() {
        Characters characters(m_settings);
        QSignalSpy changed(&characters, &Characters::quibCharacterChanged);
        characters.setCurrent(QStringLiteral("cat"));
        QCOMPARE(changed.count(), 0);
        QVERIFY(!m_settings.contains(Characters::key));
        characters.setCurrent(QStringLiteral("bo"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(characters.currentId(), QStringLiteral("bo"));
        QCOMPARE(m_settings.value(Characters::key).toString(), QStringLiteral("bo"));
    }

    void nothingAnywhereListsCat() {
        qputenv("TAMSEL_RESOURCES", path(QStringLiteral("missing")).toUtf8());
        QCOMPARE(Characters(m_settings).availableIds(), QStringList{QStringLiteral("cat")});
    }

    void listingOrderAndScanRules() {
        character(user(QStringLiteral("zed")));
        character(builtIn(QStringLiteral("bo")));
        QVERIFY(
            writePackage(homePets() + QStringLiteral("/alpha-folder"), QStringLiteral("alpha")));
        character(builtIn(QStringLiteral("cat")));
        character(user(QStringLiteral("cat")));
        character(user(QStringLiteral("mom")));
        QVERIFY(writeCharacter(user(QStringLiteral("no-neutral")),
                               {{QStringLiteral("coding"), Qt::red}}));
        QVERIFY(writeFile(user(QStringLiteral("plain-file")), "x"));
        QVERIFY(writePackage(homePets() + QStringLiteral("/climbs"), QStringLiteral("climbs"),
                             QStringLiteral("../sheet.png")));
        QVERIFY(writePackage(homePets() + QStringLiteral("/small"), QStringLiteral("small"),
                             QStringLiteral("sheet.png"),
                             encoded(atlasSheet(QSize(1536, 1871)), "png")));
        QVERIFY(writeFile(homePets() + QStringLiteral("/broken/pet.json"), "{\"id\":\"broken\"}"));
        QCOMPARE(
            Characters(m_settings).availableIds(),
            (QStringList{QStringLiteral("cat"), QStringLiteral("bo"), QStringLiteral("codex:alpha"),
                         QStringLiteral("mom"), QStringLiteral("zed")}));
    }

    void userFolderWins() {
        character(builtIn(QStringLiteral("cat")));
        character(builtIn(QStringLiteral("bo")));
        character(user(QStringLiteral("cat")));
        Characters characters(m_settings);
        QCOMPARE(characters.dir(QStringLiteral("cat")), std::optional(user(QStringLiteral("cat"))));
        QCOMPARE(characters.source(QStringLiteral("bo")),
                 std::optional(CharacterSource::legacy(builtIn(QStringLiteral("bo")))));
    }

    void absenceIsCachedUntilForgotten() {
        Characters characters(m_settings);
        QCOMPARE(characters.dir(QStringLiteral("newbie")), std::nullopt);
        character(user(QStringLiteral("newbie")));
        QCOMPARE(characters.dir(QStringLiteral("newbie")), std::nullopt);
        characters.forgetDir(QStringLiteral("newbie"));
        QCOMPARE(characters.dir(QStringLiteral("newbie")),
                 std::optional(user(QStringLiteral("newbie"))));
    }

    void idsOfTheOtherKindAreNone() {
        character(user(QStringLiteral("codex:odd")));
        QVERIFY(writePackage(homePets() + QStringLiteral("/cat"), QStringLiteral("cat")));
        Characters characters(m_settings);
        QCOMPARE(characters.dir(QStringLiteral("codex:odd")), std::nullopt);
        QCOMPARE(characters.codexPackage(QStringLiteral("cat")), std::nullopt);
        QCOMPARE(characters.codexPackage(QStringLiteral("codex:")), std::nullopt);
    }

    void idsCannotClimbOutOfTheirFolders() {
        character(path(QStringLiteral("data/Tamsel/outside")));
        QVERIFY(writePackage(path(QStringLiteral("home/.codex/outside")),
                             QStringLiteral("../outside")));
        Characters characters(m_settings);
        QCOMPARE(characters.dir(QStringLiteral("../outside")), std::nullopt);
        QCOMPARE(characters.codexPackage(QStringLiteral("codex:../outside")), std::nullopt);
    }

    void packageLookupWantsTheFolderNamedLikeItsId() {
        QVERIFY(writePackage(homePets() + QStringLiteral("/misnamed"), QStringLiteral("puff")));
        QVERIFY(writePackage(homePets() + QStringLiteral("/tidy"), QStringLiteral("tidy")));
        Characters characters(m_settings);
        QCOMPARE(characters.codexPackage(QStringLiteral("codex:tidy"))->root,
                 homePets() + QStringLiteral("/tidy"));
        QCOMPARE(characters.codexPackage(QStringLiteral("codex:puff")), std::nullopt);
        // The absence stays cached until a listing refills the cache with what it found.
        characters.availableIds();
        const auto puff = characters.codexPackage(QStringLiteral("codex:puff"));
        QVERIFY(puff);
        QCOMPARE(puff->root, homePets() + QStringLiteral("/misnamed"));
        QCOMPARE(puff->manifest.displayName, QStringLiteral("puff pet"));
        QCOMPARE(characters.source(QStringLiteral("codex:puff")),
                 std::optional(CharacterSource::codex(*puff)));
    }

    void duplicatePackageIdsListOnceFromTheFirstFolder() {
        QVERIFY(writePackage(homePets() + QStringLiteral("/twin"), QStringLiteral("twin")));
        QVERIFY(writePackage(codexPets() + QStringLiteral("/b-twin"), QStringLiteral("twin")));
        QVERIFY(writePackage(codexPets() + QStringLiteral("/a-twin"), QStringLiteral("twin")));
        Characters characters(m_settings);
        QCOMPARE(characters.availableIds(), (QStringList{QStringLiteral("codex:twin")}));
        QCOMPARE(characters.codexPackage(QStringLiteral("codex:twin"))->root,
                 codexPets() + QStringLiteral("/a-twin"));
    }

    void codexHomeRootComesFirst() {
        QVERIFY(writePackage(homePets() + QStringLiteral("/twin"), QStringLiteral("twin")));
        QVERIFY(writePackage(codexPets() + QStringLiteral("/twin"), QStringLiteral("twin")));
        Characters characters(m_settings);
        QCOMPARE(characters.codexPackage(QStringLiteral("codex:twin"))->root,
                 codexPets() + QStringLiteral("/twin"));
    }

    void codexPetsRoots_data() {
        QTest::addColumn<QByteArray>("codexHome");
        QTest::addColumn<QStringList>("roots");
        QTest::newRow("unset") << QByteArray() << QStringList{QStringLiteral("home/.codex/pets")};
        QTest::newRow("empty") << QByteArray("") << QStringList{QStringLiteral("home/.codex/pets")};
        QTest::newRow("the home one")
            << QByteArray("home/.codex") << QStringList{QStringLiteral("home/.codex/pets")};
        QTest::newRow("another") << QByteArray("codex")
                                 << QStringList{QStringLiteral("codex/pets"),
                                                QStringLiteral("home/.codex/pets")};
    }
    void codexPetsRoots() {
        QFETCH(QByteArray, codexHome);
        QFETCH(QStringList, roots);
        if (codexHome.isNull())
            qunsetenv("CODEX_HOME");
        else if (codexHome.isEmpty())
            qputenv("CODEX_HOME", "");
        else
            qputenv("CODEX_HOME", path(QString::fromUtf8(codexHome)).toUtf8());
        QStringList expected;
        for (const QString& r : roots)
            expected << path(r);
        QCOMPARE(Characters::codexPetsRoots(), expected);
    }

    void relativeCodexHomeIsTakenFromTheWorkingFolder() {
        const QString before = QDir::currentPath();
        QDir::setCurrent(path(QString()));
        qputenv("CODEX_HOME", "rel");
        const QStringList roots = Characters::codexPetsRoots();
        QDir::setCurrent(before);
        QCOMPARE(roots.value(0), path(QStringLiteral("rel/pets")));
    }
};

QTEST_MAIN(TestCharacters)
#include "tst_characters.moc"

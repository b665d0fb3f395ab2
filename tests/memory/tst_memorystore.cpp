// SPDX-License-Identifier: MIT
#include "memory/memorystore.h"
#include "platform/fake/manualscheduler.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Thursday 8 May 2025, noon; the tests run with TZ=UTC.
const QDateTime noon(QDate(2025, 5, 8), QTime(12, 0), QTimeZone::utc());

QByteArray lineAt(const QDateTime& ts, const QString& content,
                  const std::optional<QString>& app = std::nullopt) {
    return MemoryEntry{QUuid::createUuid(), ts, QStringLiteral("observation"), app, content}
        .encode();
}

QList<QByteArray> fileLines(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

// Qt's "user" bits repeat the owner's for our own files; owner, group and other count.
const QFile::Permissions ownerGroupOther(0x7077);

// While it lives, this process may not grow a file past `bytes`, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limit = m_saved;
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_saved); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved = {};
};

QStringList contents(const QList<MemoryEntry>& entries) {
    QStringList out;
    for (const MemoryEntry& e : entries)
        out << e.content;
    return out;
}

} // namespace

class TestMemoryStore : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ManualScheduler> m_clock;

    QString fileName() const { return m_dir->path() + QStringLiteral("/memory.jsonl"); }
    void writeFile(const QByteArray& bytes) {
        QFile file(fileName());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    std::unique_ptr<MemoryStore> open() {
        return std::make_unique<MemoryStore>(m_dir->path(), *m_clock);
    }

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_clock = std::make_unique<ManualScheduler>(noon);
    }

    void loadKeepsTheLinesThatDecode_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("loaded");
        const QByteArray a = lineAt(noon, QStringLiteral("a"));
        const QByteArray b = lineAt(noon, QStringLiteral("b"));
        QTest::newRow("empty") << QByteArray() << QStringList();
        QTest::newRow("blank, garbage, valid")
            << "\n\n" + QByteArray("not json at all\n") + a << QStringList{"a"};
        QTest::newRow("no final line feed") << a + b.chopped(1) << QStringList{"a", "b"};
        QTest::newRow("torn last line") << a + b.left(30) << QStringList{"a"};
        QTest::newRow("torn line in the middle") << b.left(30) + "\n" + a << QStringList{"a"};
        QTest::newRow("crlf") << a.chopped(1) + "\r\n" + b << QStringList{"a", "b"};
    }

    void loadKeepsTheLinesThatDecode() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, loaded);
        writeFile(file);
        QCOMPARE(contents(open()->entries()), loaded);
        QCOMPARE(QFile(fileName()).size(), file.size()); // loading never rewrites
    }

    void nextRecordStartsOnItsOwnLine_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("afterReload");
        const QByteArray a = lineAt(noon, QStringLiteral("a"));
        const QByteArray b = lineAt(noon, QStringLiteral("b"));
        QTest::newRow("torn last line") << a + b.left(30) << QStringList{"a", "new"};
        QTest::newRow("complete line, no line feed")
            << a + b.chopped(1) << QStringList{"a", "b", "new"};
        QTest::newRow("clean") << a + b << QStringList{"a", "b", "new"};
    }

    void nextRecordStartsOnItsOwnLine() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, afterReload);
        writeFile(file);
        open()->record(QStringLiteral("observation"), std::nullopt, QStringLiteral("new"));
        QCOMPARE(contents(open()->entries()), afterReload);
        QVERIFY(fileLines(fileName()).constLast().endsWith("\"content\":\"new\"}"));
    }

    // The file may run a tenth over 4000 lines; past that it is rewritten with the newest
    // 4000 on a worker thread, and what is recorded meanwhile follows the rewrite.
    void theFileIsTrimmedOnceItIsATenthOver() {
        QByteArray bytes;
        for (int i = 0; i < 4100; ++i)
            bytes += lineAt(noon.addSecs(i - 5000), QStringLiteral("m%1").arg(i));
        writeFile(bytes);

        auto store = open();
        QCOMPARE(store->entries().size(), 4000);
        QCOMPARE(store->entries().constFirst().content, QStringLiteral("m100"));
        QCOMPARE(fileLines(fileName()).size(), 4100);

        const int untilTheMargin = MemoryStore::maxEntries + MemoryStore::trimMargin - 4100;
        for (int i = 0; i < untilTheMargin; ++i)
            store->record(QStringLiteral("observation"), std::nullopt,
                          QStringLiteral("a%1").arg(i));
        QVERIFY(!store->isTrimming());
        QCOMPARE(fileLines(fileName()).size(), 4400);
        QCOMPARE(store->entries().size(), 4000);

        QSignalSpy trimming(store.get(), &MemoryStore::trimmingChanged);
        store->record(QStringLiteral("observation"), QStringLiteral("Mail"),
                      QStringLiteral("over"));
        QVERIFY(store->isTrimming());
        store->record(QStringLiteral("observation"), std::nullopt, QStringLiteral("during"));
        QTRY_VERIFY_WITH_TIMEOUT(!store->isTrimming(), 5000);
        QCOMPARE(trimming.size(), 2);
        QCOMPARE(store->unwrittenCount(), 0);

        const QList<QByteArray> lines = fileLines(fileName());
        QCOMPARE(lines.size(), 4001);
        QVERIFY(lines.constFirst().endsWith("\"content\":\"m401\"}"));
        QVERIFY(lines.constLast().endsWith("\"content\":\"during\"}"));
        QCOMPARE(contents(open()->entries()), contents(store->entries()));
    }

    // Quitting during a trim neither loses the trim nor what came after it.
    void quittingSeesATrimThrough() {
        QByteArray bytes;
        for (int i = 0; i < MemoryStore::maxEntries + MemoryStore::trimMargin; ++i)
            bytes += lineAt(noon, QStringLiteral("m%1").arg(i));
        writeFile(bytes);
        {
            auto store = open();
            store->record(QStringLiteral("observation"), std::nullopt, QStringLiteral("over"));
            QVERIFY(store->isTrimming());
            store->record(QStringLiteral("observation"), std::nullopt, QStringLiteral("last"));
        }
        QCOMPARE(fileLines(fileName()).size(), MemoryStore::maxEntries + 1);
        QCOMPARE(open()->entries().constLast().content, QStringLiteral("last"));
    }

    void recordTrimsAndKeeps500Characters_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("stored"); // empty: nothing recorded
        const QString family = QStringLiteral("👨‍👩‍👧");
        const QString flag = QStringLiteral("🇫🇷");
        const QString accent = QStringLiteral("e\u0301");
        QTest::newRow("600 letters") << QString(600, u'x') << QString(500, u'x');
        QTest::newRow("padding") << QStringLiteral(" Writing a reply\n")
                                 << QStringLiteral("Writing a reply");
        QTest::newRow("inner line break kept")
            << QStringLiteral("one\ntwo") << QStringLiteral("one\ntwo");
        QTest::newRow("family emoji") << family.repeated(600) << family.repeated(500);
        QTest::newRow("flags") << flag.repeated(501) << flag.repeated(500);
        QTest::newRow("combining accents") << accent.repeated(600) << accent.repeated(500);
        QTest::newRow("exactly 500") << QString(500, u'y') << QString(500, u'y');
        QTest::newRow("blank") << QStringLiteral(" \n\t \r\n") << QString();
    }

    void recordTrimsAndKeeps500Characters() {
        QFETCH(QString, content);
        QFETCH(QString, stored);

        auto store = open();
        QSignalSpy changed(store.get(), &MemoryStore::entriesChanged);
        store->record(QStringLiteral("interaction"), std::nullopt, content);
        if (stored.isEmpty()) {
            QVERIFY(store->entries().isEmpty());
            QCOMPARE(changed.size(), 0);
            QVERIFY(!QFile::exists(fileName()));
            return;
        }
        QCOMPARE(changed.size(), 1);
        QCOMPARE(store->entries().size(), 1);
        QCOMPARE(store->entries().constFirst().content, stored);
        QCOMPARE(open()->entries(), store->entries());
    }

    void recordWritesOneCompactLine() {
        auto store = open();
        store->record(QStringLiteral("observation"), QStringLiteral("Mail"),
                      QStringLiteral("Sorting the inbox"));
        m_clock->advance(61);
        store->record(QStringLiteral("action"), std::nullopt, QStringLiteral("Ran open_url"));

        const QList<QByteArray> lines = fileLines(fileName());
        QCOMPARE(lines.size(), 2);
        const QString id =
            store->entries().constFirst().id.toString(QUuid::WithoutBraces).toUpper();
        QCOMPARE(lines[0],
                 QStringLiteral(R"({"id":"%1","ts":"2025-05-08T12:00:00Z","kind":)"
                                R"("observation","app":"Mail","content":"Sorting the inbox"})")
                     .arg(id)
                     .toUtf8());
        QVERIFY(lines[1].contains(R"("ts":"2025-05-08T12:01:01Z","kind":"action","content")"));
        QVERIFY(!lines[1].contains("\"app\""));
    }

    void recordsWithinOneSecondKeepTheirOrder() {
        auto store = open();
        for (int i = 0; i < 5; ++i) {
            store->record(QStringLiteral("observation"), std::nullopt,
                          QStringLiteral("n%1").arg(i));
            m_clock->advance(0.1);
        }
        const QList<MemoryEntry> reloaded = open()->entries();
        QCOMPARE(contents(reloaded), (QStringList{"n0", "n1", "n2", "n3", "n4"}));
        for (const MemoryEntry& e : reloaded)
            QCOMPARE(e.ts, noon);
    }

    void clearThenRecord() {
        auto store = open();
        store->record(QStringLiteral("observation"), std::nullopt, QStringLiteral("old"));
        store->record(QStringLiteral("observation"), std::nullopt, QStringLiteral("older"));
        QSignalSpy changed(store.get(), &MemoryStore::entriesChanged);
        store->clear();
        QCOMPARE(changed.size(), 1);
        QVERIFY(store->entries().isEmpty());
        QVERIFY(!QFile::exists(fileName()));
        QVERIFY(QDir(m_dir->path()).exists());

        store->record(QStringLiteral("observation"), std::nullopt, QStringLiteral("fresh"));
        QCOMPARE(fileLines(fileName()).size(), 1);
        QCOMPARE(contents(open()->entries()), QStringList{"fresh"});
    }

    void fileErrorsKeepTheMemories() {
        QVERIFY(QDir().mkpath(fileName())); // a folder where the file should be
        auto store = open();
        QSignalSpy failed(store.get(), &MemoryStore::writeFailed);
        QVERIFY(store->entries().isEmpty());
        store->record(QStringLiteral("observation"), std::nullopt, QStringLiteral("kept"));
        store->record(QStringLiteral("observation"), std::nullopt, QStringLiteral("also"));
        QCOMPARE(contents(store->entries()), (QStringList{"kept", "also"}));
        QCOMPARE(store->unwrittenCount(), 2);
        QCOMPARE(failed.size(), 1);
        store->clear();
        QVERIFY(store->entries().isEmpty());
        QCOMPARE(store->unwrittenCount(), 0);
    }

    // A full disk (here: the process may not grow a file past a size) takes no part of a
    // line; the memories wait in order and are written once there is room, and the user is
    // told once.
    void aFullDiskLeavesTheFileWholeAndWritesLater() {
        const QByteArray before = lineAt(noon, QStringLiteral("before"));
        writeFile(before);
        auto store = open();
        QSignalSpy failed(store.get(), &MemoryStore::writeFailed);
        {
            const FileSizeLimit full(before.size() + 2); // room for `{"` and no more
            for (int i = 0; i < 10; ++i)
                store->record(QStringLiteral("observation"), std::nullopt,
                              QStringLiteral("n%1").arg(i));
            QCOMPARE(QFile(fileName()).size(), before.size());
            QCOMPARE(store->unwrittenCount(), 10);
            QCOMPARE(failed.size(), 1);
            m_clock->advance(MemoryStore::retrySeconds);
            QCOMPARE(QFile(fileName()).size(), before.size());
            QCOMPARE(failed.size(), 1);
        }
        QCOMPARE(contents(open()->entries()), QStringList{"before"});

        m_clock->advance(MemoryStore::retrySeconds);
        QCOMPARE(store->unwrittenCount(), 0);
        const QStringList all{"before", "n0", "n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "n9"};
        QCOMPARE(contents(open()->entries()), all);

        // A new failure is a new episode, told again.
        {
            const FileSizeLimit full(QFile(fileName()).size());
            store->record(QStringLiteral("observation"), std::nullopt, QStringLiteral("again"));
        }
        QCOMPARE(failed.size(), 2);
        store->record(QStringLiteral("observation"), std::nullopt, QStringLiteral("room"));
        QCOMPARE(store->unwrittenCount(), 0);
        QCOMPARE(contents(open()->entries()).mid(11), (QStringList{"again", "room"}));
    }

    // A trim that cannot be written (here: the folder takes no new file) leaves the file as
    // it was and loses nothing.
    void aTrimThatFailsLeavesTheFileAsItWas() {
        if (::geteuid() == 0)
            QSKIP("root writes into a read-only folder");
        QByteArray bytes;
        for (int i = 0; i < MemoryStore::maxEntries + MemoryStore::trimMargin; ++i)
            bytes += lineAt(noon, QStringLiteral("m%1").arg(i));
        writeFile(bytes);
        auto store = open();
        const auto folderPermissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner));
        store->record(QStringLiteral("observation"), std::nullopt, QStringLiteral("over"));
        QTRY_VERIFY_WITH_TIMEOUT(!store->isTrimming(), 5000);
        QVERIFY(QFile::setPermissions(m_dir->path(), folderPermissions));

        QCOMPARE(store->unwrittenCount(), 0);
        QCOMPARE(fileLines(fileName()).size(),
                 MemoryStore::maxEntries + MemoryStore::trimMargin + 1);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"memory.jsonl"});
        store->record(QStringLiteral("observation"), std::nullopt, QStringLiteral("next"));
        QTRY_VERIFY_WITH_TIMEOUT(!store->isTrimming(), 5000);
        QCOMPARE(fileLines(fileName()).size(), MemoryStore::maxEntries);
        QCOMPARE(open()->entries().constLast().content, QStringLiteral("next"));
    }

    void diaryIsPrivate() {
        const QString folder = m_dir->path() + QStringLiteral("/deeper/Tamsel");
        auto store = std::make_unique<MemoryStore>(folder, *m_clock);
        store->record(QStringLiteral("observation"), std::nullopt, QStringLiteral("secret day"));
        const auto owner = QFile::ReadOwner | QFile::WriteOwner;
        QCOMPARE(QFileInfo(folder).permissions() & ownerGroupOther, owner | QFile::ExeOwner);
        const QString file = folder + QStringLiteral("/memory.jsonl");
        QCOMPARE(QFile(file).permissions() & ownerGroupOther, owner);

        for (int i = 0; i < MemoryStore::maxEntries + MemoryStore::trimMargin; ++i)
            store->record(QStringLiteral("observation"), std::nullopt, QStringLiteral("x"));
        QTRY_VERIFY_WITH_TIMEOUT(!store->isTrimming(), 5000);
        QCOMPARE(fileLines(file).size(), MemoryStore::maxEntries); // rewritten
        QCOMPARE(QFile(file).permissions() & ownerGroupOther, owner);

        // A diary left readable by others is made private again when it is opened.
        store.reset();
        QVERIFY(QFile::setPermissions(file, owner | QFile::ReadGroup | QFile::ReadOther));
        store = std::make_unique<MemoryStore>(folder, *m_clock);
        QCOMPARE(QFile(file).permissions() & ownerGroupOther, owner);
    }

    // A link at the diary's place is replaced by a private file of its own; what it points
    // to is never written.
    void theDiaryIsNeverWrittenThroughALink() {
        const QString target = m_dir->path() + QStringLiteral("/elsewhere");
        const QByteArray old = lineAt(noon, QStringLiteral("old"));
        {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(old);
        }
        QVERIFY(QFile::link(target, fileName()));
        auto store = open();
        store->record(QStringLiteral("observation"), std::nullopt, QStringLiteral("new"));
        QTRY_VERIFY_WITH_TIMEOUT(!store->isTrimming(), 5000);
        store->record(QStringLiteral("observation"), std::nullopt, QStringLiteral("newer"));

        QVERIFY(!QFileInfo(fileName()).isSymLink());
        QCOMPARE(contents(open()->entries()), (QStringList{"old", "new", "newer"}));
        QCOMPARE(QFile(fileName()).permissions() & ownerGroupOther,
                 QFile::ReadOwner | QFile::WriteOwner);
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
    }

    void digestUsesTodayOrTheLast36Hours_data() {
        QTest::addColumn<int>("today");
        QTest::addColumn<int>("expectedMemories");
        QTest::addColumn<QString>("firstHeader");
        // 20 memories yesterday evening from 19:00 and one just outside the 36 hours.
        QTest::newRow("9 today: 36 hours") << 9 << 29 << "— Wed May 7 —";
        QTest::newRow("10 today: today only") << 10 << 10 << "— Thu May 8 —";
    }

    void digestUsesTodayOrTheLast36Hours() {
        QFETCH(int, today);
        QFETCH(int, expectedMemories);
        QFETCH(QString, firstHeader);

        QByteArray bytes;
        const QDateTime windowStart = noon.addSecs(-129600);
        bytes += lineAt(windowStart.addSecs(-1), QStringLiteral("too old"));
        for (int i = 0; i < 20; ++i)
            bytes += lineAt(QDateTime(QDate(2025, 5, 7), QTime(19, i), QTimeZone::utc()),
                            QStringLiteral("evening %1").arg(i), QStringLiteral("Mail"));
        for (int i = 0; i < today; ++i)
            bytes += lineAt(QDateTime(QDate(2025, 5, 8), QTime(8, i), QTimeZone::utc()),
                            QStringLiteral("morning %1").arg(i));
        writeFile(bytes);

        const QStringList lines = open()->promptContext(60);
        QCOMPARE(lines.constFirst(), firstHeader);
        QCOMPARE(lines.size(), expectedMemories + (expectedMemories > today ? 2 : 1));
        QVERIFY(!lines.join(u'\n').contains(QStringLiteral("too old")));
        QCOMPARE(lines.constLast(), QStringLiteral("08:%1 morning %2")
                                        .arg(today - 1, 2, 10, QLatin1Char('0'))
                                        .arg(today - 1));
        if (expectedMemories > today)
            QCOMPARE(lines[1], QStringLiteral("19:00 [Mail] evening 0"));
    }

    void digestKeepsTheNewestMemoriesAndAddsHeaders() {
        QByteArray bytes;
        for (int i = 0; i < 40; ++i)
            bytes += lineAt(noon.addSecs(-3600 * 30 + i * 1800), QStringLiteral("n%1").arg(i));
        writeFile(bytes);
        const QStringList lines = open()->promptContext(30);
        QCOMPARE(lines.size(), 32); // 30 memories under two day headers
        QCOMPARE(lines[0], QStringLiteral("— Wed May 7 —"));
        QCOMPARE(lines[1], QStringLiteral("11:00 n10"));
        QCOMPARE(lines.constLast(), QStringLiteral("01:30 n39"));
    }

    void contextLinesExample() {
        const auto at = [](int day, int hour, int minute) {
            return QDateTime(QDate(2024, 5, day), QTime(hour, minute), QTimeZone::utc());
        };
        const QList<MemoryEntry> entries = {
            {QUuid::createUuid(), at(7, 9, 12), QStringLiteral("observation"),
             QStringLiteral("Safari"), QStringLiteral("Reading the release notes")},
            {QUuid::createUuid(), at(7, 9, 16), QStringLiteral("interaction"), std::nullopt,
             QStringLiteral("Writing a reply")},
            {QUuid::createUuid(), at(8, 8, 2), QStringLiteral("observation"),
             QStringLiteral("Mail"), QStringLiteral("Sorting the inbox")},
        };
        QCOMPARE(MemoryStore::contextLines(entries, 60),
                 (QStringList{"— Tue May 7 —", "09:12 [Safari] Reading the release notes",
                              "09:16 Writing a reply", "— Wed May 8 —",
                              "08:02 [Mail] Sorting the inbox"}));
        QVERIFY(MemoryStore::contextLines({}, 60).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestMemoryStore)
#include "tst_memorystore.moc"

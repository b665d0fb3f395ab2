// SPDX-License-Identifier: MIT
#include "historyfixtures.h"
#include "platform/browsers/chromiumhistory.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

struct Visit {
    QString url;
    QString title;
};
using Visits = QList<Visit>; // oldest first

// A second apart, in the browser's microseconds.
constexpr qint64 start = 13'400'000'000'000'000;
constexpr qint64 second = 1'000'000;

QByteArray digest(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

Q_DECLARE_METATYPE(Visits)

class TestChromiumHistory : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(QStringLiteral("History")); }
    void write(const Visits& visits) {
        QFile::remove(path());
        browse(visits, start);
    }
    // Visits a second apart after `from`, in one transaction of the browser's.
    void browse(const Visits& visits, qint64 from) {
        fixtures::History history(path());
        history.exec("BEGIN");
        qint64 t = from;
        for (const Visit& v : visits)
            history.visit(v.url, v.title, t += second);
        history.exec("COMMIT");
    }
    // More visits than the newest ones searched first, to pages of their own.
    static Visits filler(const QString& site) {
        Visits visits;
        for (int i = 0; i <= ChromiumHistory::recentVisits; ++i)
            visits << Visit{QStringLiteral("https://%1.example/%2").arg(site).arg(i),
                            QStringLiteral("Filler %1").arg(i)};
        return visits;
    }
    std::optional<QString> lookUp(const QString& windowTitle) {
        const auto pages = ChromiumHistory().pages(path(), windowTitle);
        return pages ? ChromiumHistory::address(windowTitle, *pages) : std::nullopt;
    }

private Q_SLOTS:
    void address_data();
    void address();
    void pageLastLoadedLongAgo();
    void filedTitlesFollowChanges_data();
    void filedTitlesFollowChanges();
    void unreadable_data();
    void unreadable();
    void readsBesideTheBrowser();
    void followsChanges();
};

void TestChromiumHistory::address_data() {
    QTest::addColumn<Visits>("visits");
    QTest::addColumn<QString>("windowTitle");
    QTest::addColumn<std::optional<QString>>("address");
    const auto none = std::optional<QString>();
    const Visit test{"http://127.0.0.1:8080/", "Quib test page"};

    QTest::newRow("the page of the window")
        << Visits{{"https://a.example/", "Other"}, test} << "Quib test page - Chromium"
        << std::optional(test.url);
    QTest::newRow("never recorded: incognito or guest")
        << Visits{{"https://a.example/", "Other"}} << "Quib test page - Chromium" << none;
    QTest::newRow("the most recent of the pages with that title")
        << Visits{{"https://gitlab.com/login", "Sign in"}, {"https://github.com/login", "Sign in"}}
        << "Sign in - Chromium" << std::optional<QString>("https://github.com/login");
    QTest::newRow("a revisit makes the older page the most recent")
        << Visits{{"https://gitlab.com/login", "Sign in"},
                  {"https://github.com/login", "Sign in"},
                  {"https://gitlab.com/login", "Sign in"}}
        << "Sign in - Chromium" << std::optional<QString>("https://gitlab.com/login");
    QTest::newRow("longest title wins over a newer shorter one")
        << Visits{{"https://www.youtube.com/watch", "Lo-fi beats - YouTube"},
                  {"https://lofi.example/", "Lo-fi beats"}}
        << "Lo-fi beats - YouTube - Chromium"
        << std::optional<QString>("https://www.youtube.com/watch");
    QTest::newRow("a title that only begins the page title")
        << Visits{{"https://git.example/", "Git"}} << "GitHub - Chromium" << none;
    QTest::newRow("unread count in the window only")
        << Visits{{"https://mail.example/", "Inbox"}} << "(3) Inbox - Chromium"
        << std::optional<QString>("https://mail.example/");
    QTest::newRow("unread count in both")
        << Visits{{"https://mail.example/", "(3) Inbox"}} << "(3) Inbox - Chromium"
        << std::optional<QString>("https://mail.example/");
    QTest::newRow("profile after the product")
        << Visits{test} << "Quib test page - Chromium - Work" << std::optional(test.url);
    QTest::newRow("untitled pages never match")
        << Visits{{"https://blank.example/", ""}} << " - Chromium" << none;
    // Titles are the pages' own text: quotes, wildcards and statements stay plain text.
    const Visit quoted{"https://q.example/", "It's 100% \"done\"; DROP TABLE urls; --"};
    QTest::newRow("quotes and statements in a title")
        << Visits{quoted} << quoted.title + " - Chromium" << std::optional(quoted.url);
    QTest::newRow("wildcards are not patterns")
        << Visits{{"https://w.example/", "100% _done_"}} << "1000 xdonex - Chromium" << none;
    QTest::newRow("non-Latin title")
        << Visits{{"https://jp.example/", "\u30c6\u30b9\u30c8 \U0001F431"}}
        << "\u30c6\u30b9\u30c8 \U0001F431 - Chromium"
        << std::optional<QString>("https://jp.example/");
}

void TestChromiumHistory::address() {
    QFETCH(Visits, visits);
    QFETCH(QString, windowTitle);
    QFETCH(std::optional<QString>, address);
    write(visits);
    QCOMPARE(lookUp(windowTitle), address);
    // The same pages last loaded long ago, found through their filed titles.
    write(visits + filler(QStringLiteral("later")));
    QCOMPARE(lookUp(windowTitle), address);
}

void TestChromiumHistory::pageLastLoadedLongAgo() {
    // Found beyond the newest visits; a newer page of the same title still wins.
    Visits visits{{"https://old.example/", "Pinned"}};
    for (int i = 0; i <= ChromiumHistory::recentVisits; ++i)
        visits << Visit{QStringLiteral("https://n.example/%1").arg(i % 50), QStringLiteral("News")};
    write(visits);
    QCOMPARE(lookUp(QStringLiteral("Pinned - Chromium")),
             std::optional<QString>("https://old.example/"));
    fixtures::History(path()).visit("https://new.example/", "Pinned", start * 2);
    QCOMPARE(lookUp(QStringLiteral("Pinned - Chromium")),
             std::optional<QString>("https://new.example/"));
}

void TestChromiumHistory::filedTitlesFollowChanges_data() {
    QTest::addColumn<std::function<void(TestChromiumHistory&)>>("change");
    QTest::addColumn<QString>("windowTitle");
    QTest::addColumn<std::optional<QString>>("address");
    using Change = std::function<void(TestChromiumHistory&)>;
    const auto none = std::optional<QString>();
    const qint64 later = start + 10'000 * second;

    const Change added = [=](TestChromiumHistory& t) {
        t.browse(Visits{{"https://added.example/", "Added"}} + filler("m"), later);
    };
    QTest::newRow("a page added since")
        << added << "Added - Chromium" << std::optional<QString>("https://added.example/");
    const Change renamed = [=](TestChromiumHistory& t) {
        t.browse(Visits{{"https://old.example/", "Renamed"}} + filler("m"), later);
    };
    QTest::newRow("a page visited again under a new title")
        << renamed << "Renamed - Chromium" << std::optional<QString>("https://old.example/");
    QTest::newRow("its old title no longer finds it") << renamed << "Pinned - Chromium" << none;
    // Its visit was filed before the browser had its title.
    QTest::newRow("a title recorded a little after the visit")
        << Change([](TestChromiumHistory& t) {
               fixtures::History(t.path()).exec(
                   "UPDATE urls SET title = 'Late title' WHERE url = 'https://late.example/'");
           })
        << "Late title - Chromium" << std::optional<QString>("https://late.example/");
    QTest::newRow("a page deleted") << Change([](TestChromiumHistory& t) {
        fixtures::History(t.path()).exec(
            "DELETE FROM visits WHERE url = (SELECT id FROM urls WHERE url = "
            "'https://old.example/'); DELETE FROM urls WHERE url = 'https://old.example/'");
    }) << "Pinned - Chromium" << none;
    // Another file, whose row ids start again: what was filed from the old one is dropped.
    QTest::newRow("the file replaced by a new database") << Change([](TestChromiumHistory& t) {
        t.write(Visits{{"https://fresh.example/", "Fresh"}} + filler("m"));
    }) << "Fresh - Chromium" << std::optional<QString>("https://fresh.example/");
}

void TestChromiumHistory::filedTitlesFollowChanges() {
    QFETCH(std::function<void(TestChromiumHistory&)>, change);
    QFETCH(QString, windowTitle);
    QFETCH(std::optional<QString>, address);
    // Two pages last loaded before the newest visits, the second five minutes before them.
    write(filler(QStringLiteral("a")) +
          Visits{{"https://old.example/", "Pinned"}, {"https://late.example/", "Loading"}} +
          filler(QStringLiteral("n")));
    ChromiumHistory history;
    QCOMPARE(history.lookUp(path(), QStringLiteral("Pinned - Chromium")),
             std::optional<QString>("https://old.example/"));
    change(*this);
    QCOMPARE(history.lookUp(path(), windowTitle), address);
}

void TestChromiumHistory::unreadable_data() {
    QTest::addColumn<std::function<void(const QString&)>>("spoil");
    QTest::newRow("missing") << std::function([](const QString& p) { QFile::remove(p); });
    QTest::newRow("not a database") << std::function([](const QString& p) {
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(8192, 'x'));
    });
    QTest::newRow("cut short") << std::function([](const QString& p) {
        QFile f(p);
        f.open(QIODevice::ReadWrite);
        f.resize(f.size() / 3);
    });
    QTest::newRow("another schema") << std::function([](const QString& p) {
        QFile::remove(p);
        sqlite3* db = nullptr;
        sqlite3_open(p.toUtf8().constData(), &db);
        sqlite3_exec(db, "CREATE TABLE urls(url, title)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    });
    QTest::newRow("a directory") << std::function([](const QString& p) {
        QFile::remove(p);
        QDir().mkpath(p);
    });
    // The browser is inside a transaction: the journal still holds the pages it replaces.
    QTest::newRow("write in progress") << std::function([](const QString& p) {
        QFile journal(p + QStringLiteral("-journal"));
        journal.open(QIODevice::WriteOnly);
        journal.write(QByteArray("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8) + QByteArray(504, '\0'));
    });
}

void TestChromiumHistory::unreadable() {
    QFETCH(std::function<void(const QString&)>, spoil);
    Visits visits;
    for (int i = 0; i < 300; ++i)
        visits << Visit{QStringLiteral("https://p%1.example/").arg(i),
                        QStringLiteral("Page %1").arg(i)};
    write(visits);
    spoil(path());
    const auto pages = ChromiumHistory().pages(path(), QStringLiteral("Page 299 - Chromium"));
    // A cut file may still hold the row; what it must never do is crash or answer wrongly.
    if (QTest::currentDataTag() == QLatin1String("cut short") && pages)
        QVERIFY(pages->isEmpty() ||
                (pages->first() == ChromiumHistory::Page{"https://p299.example/", "Page 299"}));
    else
        QCOMPARE(pages, std::nullopt);
    QDir(path()).removeRecursively();
    QFile::remove(path() + QStringLiteral("-journal"));
}

void TestChromiumHistory::readsBesideTheBrowser() {
    write({{"https://a.example/", "A"}});
    // The browser holds its database locked and keeps an emptied journal beside it.
    fixtures::History browser(path());
    QVERIFY(browser.exec("PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=TRUNCATE;"));
    browser.visit("https://b.example/", "B", start * 2);
    QVERIFY(QFileInfo::exists(path() + QStringLiteral("-journal")));
    const QByteArray before = digest(path());
    QCOMPARE(lookUp(QStringLiteral("B - Chromium")), std::optional<QString>("https://b.example/"));
    // Nothing written, nothing left behind, and the browser goes on writing.
    QCOMPARE(digest(path()), before);
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files),
             QStringList({"History", "History-journal"}));
    browser.visit("https://c.example/", "C", start * 3);
    QCOMPARE(lookUp(QStringLiteral("C - Chromium")), std::optional<QString>("https://c.example/"));
}

void TestChromiumHistory::followsChanges() {
    write({{"https://a.example/", "A"}});
    ChromiumHistory history;
    QCOMPARE(history.lookUp(path(), QStringLiteral("A - Chromium")),
             std::optional<QString>("https://a.example/"));
    QCOMPARE(history.lookUp(path(), QStringLiteral("B - Chromium")), std::nullopt);
    // The browser records the page a while after it loaded (at once here, within the same
    // file time and size): the next lookup sees it.
    fixtures::History(path()).visit("https://b.example/", "B", start * 2);
    QCOMPARE(history.lookUp(path(), QStringLiteral("B - Chromium")),
             std::optional<QString>("https://b.example/"));
    QFile::remove(path());
    QCOMPARE(history.lookUp(path(), QStringLiteral("B - Chromium")), std::nullopt);
}

QTEST_GUILESS_MAIN(TestChromiumHistory)
#include "tst_chromiumhistory.moc"

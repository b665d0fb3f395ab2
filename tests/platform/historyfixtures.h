// SPDX-License-Identifier: MIT
#pragma once

// Builds Chromium History databases with the tables and indexes the browser creates.

#include <QString>
#include <QVariant>

#include <sqlite3.h>

namespace fixtures {

class History {
public:
    // Creates (or opens) the database at `path`, with the browser's tables.
    explicit History(const QString& path) {
        sqlite3_open(path.toUtf8().constData(), &m_db);
        exec("PRAGMA synchronous=OFF");
        exec("CREATE TABLE IF NOT EXISTS urls(id INTEGER PRIMARY KEY AUTOINCREMENT,"
             "url LONGVARCHAR,title LONGVARCHAR,visit_count INTEGER DEFAULT 0 NOT NULL,"
             "typed_count INTEGER DEFAULT 0 NOT NULL,last_visit_time INTEGER NOT NULL,"
             "hidden INTEGER DEFAULT 0 NOT NULL);"
             "CREATE INDEX IF NOT EXISTS urls_url_index ON urls (url);"
             "CREATE TABLE IF NOT EXISTS visits(id INTEGER PRIMARY KEY AUTOINCREMENT,"
             "url INTEGER NOT NULL,visit_time INTEGER NOT NULL,from_visit INTEGER,"
             "transition INTEGER DEFAULT 0 NOT NULL,segment_id INTEGER,"
             "visit_duration INTEGER DEFAULT 0 NOT NULL);"
             "CREATE INDEX IF NOT EXISTS visits_url_index ON visits (url);"
             "CREATE INDEX IF NOT EXISTS visits_time_index ON visits (visit_time);");
    }
    ~History() { sqlite3_close(m_db); }
    History(const History&) = delete;
    History& operator=(const History&) = delete;

    // A visit at `time` (microseconds) of the page at `url`, whose title is now `title`.
    History& visit(const QString& url, const QString& title, qint64 time) {
        const QVariant id = run("SELECT id FROM urls WHERE url = ?1", {url});
        if (id.isValid())
            run("UPDATE urls SET title = ?2, last_visit_time = max(last_visit_time, ?3), "
                "visit_count = visit_count + 1 WHERE id = ?1",
                {id, title, time});
        else
            run("INSERT INTO urls(url, title, visit_count, last_visit_time) VALUES(?1, ?2, 1, ?3)",
                {url, title, time});
        run("INSERT INTO visits(url, visit_time) VALUES((SELECT id FROM urls WHERE url = ?1), ?2)",
            {url, time});
        return *this;
    }

    bool exec(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == 0; }

private:
    // Runs `sql` with `args` bound in order; the first column of the first row, if any.
    QVariant run(const char* sql, const QVariantList& args) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr);
        for (int i = 0; i < args.size(); ++i) {
            if (args[i].typeId() == QMetaType::QString) {
                const QByteArray text = args[i].toString().toUtf8();
                sqlite3_bind_text(s, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_int64(s, i + 1, args[i].toLongLong());
            }
        }
        QVariant out;
        if (sqlite3_step(s) == SQLITE_ROW)
            out = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
        return out;
    }
    sqlite3* m_db = nullptr;
};

} // namespace fixtures

// SPDX-License-Identifier: MIT
#pragma once

#include <sqlite3.h>

// SQLite, loaded by the first look into a Chromium-family History file: a run with another
// browser in front, or none, never maps it. Only the calls the History reader makes.
class SqliteLibrary {
public:
    static constexpr const char* fileName = "libsqlite3.so.0";

    // The library, loaded once; null when it cannot be.
    static const SqliteLibrary* get();

    decltype(&sqlite3_open_v2) openV2 = nullptr;
    decltype(&sqlite3_close_v2) closeV2 = nullptr;
    decltype(&sqlite3_prepare_v2) prepareV2 = nullptr;
    decltype(&sqlite3_finalize) finalize = nullptr;
    decltype(&sqlite3_step) step = nullptr;
    decltype(&sqlite3_bind_text) bindText = nullptr;
    decltype(&sqlite3_bind_int) bindInt = nullptr;
    decltype(&sqlite3_bind_int64) bindInt64 = nullptr;
    decltype(&sqlite3_column_text) columnText = nullptr;
    decltype(&sqlite3_column_bytes) columnBytes = nullptr;
    decltype(&sqlite3_column_int64) columnInt64 = nullptr;
    decltype(&sqlite3_progress_handler) progressHandler = nullptr;
};

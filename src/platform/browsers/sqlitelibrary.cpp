// SPDX-License-Identifier: MIT
#include "platform/browsers/sqlitelibrary.h"

#include <dlfcn.h>

namespace {

template <typename Function>
bool resolve(void* handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    return function != nullptr;
}

} // namespace

const SqliteLibrary* SqliteLibrary::get() {
    static const SqliteLibrary* const loaded = []() -> const SqliteLibrary* {
        // Kept for the whole run, as a linked library would be.
        void* handle = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return nullptr;
        static SqliteLibrary library;
        const bool complete = resolve(handle, "sqlite3_open_v2", library.openV2) &&
                              resolve(handle, "sqlite3_close_v2", library.closeV2) &&
                              resolve(handle, "sqlite3_prepare_v2", library.prepareV2) &&
                              resolve(handle, "sqlite3_finalize", library.finalize) &&
                              resolve(handle, "sqlite3_step", library.step) &&
                              resolve(handle, "sqlite3_bind_text", library.bindText) &&
                              resolve(handle, "sqlite3_bind_int", library.bindInt) &&
                              resolve(handle, "sqlite3_bind_int64", library.bindInt64) &&
                              resolve(handle, "sqlite3_column_text", library.columnText) &&
                              resolve(handle, "sqlite3_column_bytes", library.columnBytes) &&
                              resolve(handle, "sqlite3_column_int64", library.columnInt64) &&
                              resolve(handle, "sqlite3_progress_handler", library.progressHandler);
        return complete ? &library : nullptr;
    }();
    return loaded;
}

// SPDX-License-Identifier: MIT
#include "platform/httpmodule.h"

#include <dlfcn.h>

namespace {

struct Loaded {
    HttpModule::Factory factory = nullptr;
    QString error;
};

// Loaded once and kept: the transports it made and their coroutines run its code.
const Loaded& loaded() {
    static const Loaded module = [] {
        Loaded result;
        void* handle = dlopen(HttpModule::fileName, RTLD_NOW | RTLD_LOCAL);
        void* symbol = handle ? dlsym(handle, HttpModule::factoryName) : nullptr;
        if (symbol)
            result.factory = reinterpret_cast<HttpModule::Factory>(symbol);
        else
            result.error = QStringLiteral("Tamsel's network module could not be loaded (%1). "
                                          "Reinstalling Tamsel should bring it back.")
                               .arg(QString::fromLocal8Bit(dlerror()));
        return result;
    }();
    return module;
}

} // namespace

std::unique_ptr<HttpTransport> HttpModule::makeTransport(Scheduler& scheduler, QString& error) {
    const Loaded& module = loaded();
    if (!module.factory) {
        error = module.error;
        return nullptr;
    }
    return std::unique_ptr<HttpTransport>(module.factory(&scheduler));
}

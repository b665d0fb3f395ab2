// SPDX-License-Identifier: MIT
#pragma once

#include "platform/httptransport.h"

#include <QString>

#include <memory>

class Scheduler;

// Qt's network code and what it links (Kerberos, the proxy resolver) take over a megabyte of
// every run's memory, and a resting pet sends nothing. It lives in a module that the first
// exchange loads: from beside the installed binary, or the build tree's through its run path.
class HttpModule {
public:
    static constexpr const char* fileName = "libtamsel-http.so";
    // The module's factory, by this name, takes the scheduler its deadlines run on.
    static constexpr const char* factoryName = "tamselMakeHttpTransport";
    using Factory = HttpTransport* (*)(Scheduler*);

    // A transport on `scheduler`, or none with the reason in `error`.
    static std::unique_ptr<HttpTransport> makeTransport(Scheduler& scheduler, QString& error);
};

// SPDX-License-Identifier: MIT
#include "server/serverconfig.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace {

constexpr const char* listenName = "TAMSEL_BACKEND_LISTEN";
constexpr const char* keyName = "TAMSEL_BACKEND_KEY";
constexpr const char* secretName = "TAMSEL_BACKEND_SECRET";
constexpr const char* upstreamUrlName = "TAMSEL_UPSTREAM_URL";
constexpr const char* upstreamKeyName = "TAMSEL_UPSTREAM_KEY";
constexpr const char* modelPlanName = "TAMSEL_MODEL_PLAN";
constexpr const char* modelVisionName = "TAMSEL_MODEL_VISION";
constexpr const char* modelCheckinName = "TAMSEL_MODEL_CHECKIN";
constexpr const char* modelImageName = "TAMSEL_MODEL_IMAGE";
constexpr const char* maxBodyName = "TAMSEL_BACKEND_MAX_BODY";
constexpr const char* maxConcurrentName = "TAMSEL_BACKEND_MAX_CONCURRENT";
// The app's own setting, welcome in a file that serves both.
constexpr const char* appUrlName = "TAMSEL_BACKEND_URL";

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// A value that goes into a header line must not break it.
bool isHeaderSafe(const std::string& value) {
    return std::all_of(value.begin(), value.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x20 && u < 0x7f;
    });
}

template <typename Number>
bool parseNumber(const std::string& text, Number* out) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return false;
    *out = value;
    return true;
}

bool isLoopbackHost(const std::string& host) {
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

// Scheme, host and nothing that would leak the key into a log line.
std::optional<std::string> upstreamUrlProblem(const std::string& url) {
    const bool http = url.rfind("http://", 0) == 0;
    const bool https = url.rfind("https://", 0) == 0;
    if (!http && !https)
        return std::string(upstreamUrlName) + " must start with http:// or https://";
    const std::string rest = url.substr(http ? 7 : 8);
    const std::string authority = rest.substr(0, rest.find('/'));
    if (authority.empty())
        return std::string(upstreamUrlName) + " has no host";
    if (authority.find('@') != std::string::npos || url.find_first_of("?#") != std::string::npos)
        return std::string(upstreamUrlName) +
               " must not carry credentials, a query or a fragment; put the key in " +
               upstreamKeyName;
    if (!isHeaderSafe(url) || url.find(' ') != std::string::npos)
        return std::string(upstreamUrlName) + " contains spaces or control characters";
    return std::nullopt;
}

} // namespace

std::map<std::string, std::string> ServerConfig::parseFile(const std::string& text,
                                                           std::vector<std::string>* problems) {
    std::map<std::string, std::string> values;
    std::size_t start = 0;
    int lineNumber = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string line = trimmed(text.substr(start, end - start));
        start = end + 1;
        ++lineNumber;
        if (line.empty() || line.front() == '#')
            continue;
        if (line.rfind("export ", 0) == 0)
            line = trimmed(line.substr(7));
        const auto equals = line.find('=');
        if (equals == std::string::npos || equals == 0) {
            if (problems)
                problems->push_back("config line " + std::to_string(lineNumber) +
                                    " is not KEY=VALUE");
            continue;
        }
        std::string value = trimmed(line.substr(equals + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        values[trimmed(line.substr(0, equals))] = value;
    }
    return values;
}

bool ServerConfig::parseListen(const std::string& text, std::string* host, int* port) {
    std::string hostPart;
    std::string portPart;
    if (!text.empty() && text.front() == '[') {
        const auto close = text.find("]:");
        if (close == std::string::npos)
            return false;
        hostPart = text.substr(1, close - 1);
        portPart = text.substr(close + 2);
    } else {
        const auto colon = text.rfind(':');
        if (colon == std::string::npos || text.find(':') != colon)
            return false;
        hostPart = text.substr(0, colon);
        portPart = text.substr(colon + 1);
    }
    int number = 0;
    if (hostPart.empty() || !parseNumber(portPart, &number) || number < 1 || number > 65535)
        return false;
    *host = hostPart;
    *port = number;
    return true;
}

bool ServerConfig::listensOnLoopback() const {
    return isLoopbackHost(listenHost);
}

ServerConfig::Loaded ServerConfig::load(const Environment& environment,
                                        const std::string& fileText) {
    Loaded loaded;
    const auto file = parseFile(fileText, &loaded.problems);
    static const std::set<std::string> known = {listenName,      keyName,           secretName,
                                                upstreamUrlName, upstreamKeyName,   modelPlanName,
                                                modelVisionName, modelCheckinName,  modelImageName,
                                                maxBodyName,     maxConcurrentName, appUrlName};
    for (const auto& [name, value] : file)
        if (!known.count(name))
            loaded.warnings.push_back("ignoring unknown setting " + name + " in the config file");

    const auto setting = [&](const char* name) -> std::string {
        if (const auto fromEnvironment = environment(name)) {
            const std::string value = trimmed(*fromEnvironment);
            if (!value.empty())
                return value;
        }
        const auto it = file.find(name);
        return it == file.end() ? std::string() : it->second;
    };

    ServerConfig& config = loaded.config;
    if (const std::string listen = setting(listenName);
        !listen.empty() && !parseListen(listen, &config.listenHost, &config.listenPort))
        loaded.problems.push_back(std::string(listenName) + " must be host:port, e.g. " +
                                  "127.0.0.1:8787");

    config.backendKey = setting(keyName);
    config.backendSecret = setting(secretName);
    for (const auto& [name, value] :
         {std::pair{keyName, &config.backendKey}, std::pair{secretName, &config.backendSecret}}) {
        if (value->empty())
            loaded.problems.push_back(std::string(name) + " is not set: the server will not " +
                                      "start without it (use the same value as the app)");
        else if (!isHeaderSafe(*value))
            loaded.problems.push_back(std::string(name) +
                                      " contains characters that cannot travel in a header");
    }

    config.upstreamUrl = setting(upstreamUrlName);
    while (!config.upstreamUrl.empty() && config.upstreamUrl.back() == '/')
        config.upstreamUrl.pop_back();
    config.upstreamKey = setting(upstreamKeyName);
    if (config.upstreamUrl.empty()) {
        loaded.warnings.push_back(std::string(upstreamUrlName) +
                                  " is not set: every function will answer 501");
    } else if (const auto problem = upstreamUrlProblem(config.upstreamUrl)) {
        loaded.problems.push_back(*problem);
    } else if (config.upstreamUrl.rfind("http://", 0) == 0 && !config.upstreamKey.empty()) {
        std::string host = config.upstreamUrl.substr(7);
        host = host.substr(0, host.find_first_of(":/"));
        if (!isLoopbackHost(host))
            loaded.warnings.push_back(std::string(upstreamKeyName) +
                                      " goes to the model server over plain http");
    }
    if (!isHeaderSafe(config.upstreamKey))
        loaded.problems.push_back(std::string(upstreamKeyName) +
                                  " contains characters that cannot travel in a header");

    config.modelPlan = setting(modelPlanName);
    config.modelVision = setting(modelVisionName);
    config.modelCheckin = setting(modelCheckinName);
    config.modelImage = setting(modelImageName);
    for (const auto& [name, value] : {std::pair{modelPlanName, &config.modelPlan},
                                      std::pair{modelVisionName, &config.modelVision},
                                      std::pair{modelCheckinName, &config.modelCheckin},
                                      std::pair{modelImageName, &config.modelImage}})
        if (value->empty())
            loaded.warnings.push_back(std::string(name) +
                                      " is not set: its function will answer 501");

    if (const std::string maxBody = setting(maxBodyName); !maxBody.empty()) {
        std::size_t bytes = 0;
        if (!parseNumber(maxBody, &bytes) || bytes < 1024)
            loaded.problems.push_back(std::string(maxBodyName) +
                                      " must be a number of bytes, at least 1024");
        else
            config.maxBody = bytes;
    }
    if (const std::string maxConcurrent = setting(maxConcurrentName); !maxConcurrent.empty()) {
        int count = 0;
        if (!parseNumber(maxConcurrent, &count) || count < 1 || count > 1024)
            loaded.problems.push_back(std::string(maxConcurrentName) +
                                      " must be a whole number from 1 to 1024");
        else
            config.maxConcurrent = count;
    }
    return loaded;
}

// SPDX-License-Identifier: MIT
// Measures tamsel-backend as a separate process against a model server stand-in on
// 127.0.0.1: how fast good requests are answered while 2000 idle and 50 slowly sending
// connections are open, the latency it adds per request with an instant model server, and
// how it holds up when 200 requests meet a slow one.
//   bench_tamsel_backend [requests [server-log-file]]   (default 2000, log dropped)
#include "server/base64.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

const std::string key = "bench-key";
const std::string secret = "0123456789abcdef0123456789abcdef0123456789abcdef";

std::string completion(const std::string& content) {
    return json{{"choices",
                 {{{"index", 0},
                   {"finish_reason", "stop"},
                   {"message", {{"role", "assistant"}, {"content", content}}}}}}}
        .dump();
}

std::string base64(const std::string& bytes) {
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                           static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        for (int shift : {18, 12, 6, 0})
            out += alphabet[(v >> shift) & 63];
    }
    if (i < bytes.size()) {
        const unsigned v =
            static_cast<unsigned char>(bytes[i]) << 16 |
            (i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0u);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

int freePort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

pid_t serverPid = 0;

[[noreturn]] void quit(const std::string& why) {
    std::cerr << why << '\n';
    if (serverPid > 0)
        ::kill(serverPid, SIGTERM);
    std::exit(1);
}

struct Percentiles {
    double p50;
    double p99;
};

Percentiles percentiles(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double q) {
        return samples[std::min(samples.size() - 1,
                                static_cast<std::size_t>(q * static_cast<double>(samples.size())))];
    };
    return {at(0.50), at(0.99)};
}

// A client that keeps its connection to 127.0.0.1:`port`.
std::unique_ptr<httplib::Client> keptClient(int port) {
    auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
    client->set_keep_alive(true);
    client->set_tcp_nodelay(true);
    client->set_read_timeout(std::chrono::seconds(30));
    return client;
}

// Milliseconds of one POST.
double timePost(httplib::Client& client, const std::string& path, const std::string& body,
                const httplib::Headers& headers) {
    const auto start = Clock::now();
    const auto result = client.Post(path.c_str(), headers, body, "application/json");
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!result || result->status != 200) {
        std::cerr << "request failed: " << (result ? std::to_string(result->status) : "no answer")
                  << '\n';
        std::exit(1);
    }
    return ms;
}

// A memory figure of the process from /proc: "VmHWM:" (its peak) or "VmRSS:" (now).
long memoryKiB(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(field.size()));
    return -1;
}

long peakRssKiB(pid_t pid) {
    return memoryKiB(pid, "VmHWM:");
}

// User plus system CPU time the process has used, in milliseconds.
double cpuMs(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15)
            ticks += std::stod(field);
    return ticks * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Wall-clock latency through tamsel-backend and straight to the model server, their
// difference, and the CPU time tamsel-backend spent per request, which a busy machine does
// not inflate. The two paths take turns, request by request, so a busy spell of the machine
// falls on both alike.
void measure(const char* what, pid_t pid, int port, int upstreamPort, const std::string& path,
             const std::string& body, const std::string& directBody, int count,
             const httplib::Headers& headers) {
    const auto throughClient = keptClient(port);
    const auto directClient = keptClient(upstreamPort);
    std::vector<double> throughSamples, directSamples;
    const double cpuBefore = cpuMs(pid);
    for (int i = 0; i < count; ++i) {
        throughSamples.push_back(timePost(*throughClient, path, body, headers));
        directSamples.push_back(timePost(*directClient, "/v1/chat/completions", directBody, {}));
    }
    const double cpu = cpuMs(pid) - cpuBefore;
    // A request through the backend crosses the loopback twice with its body: what two
    // direct requests in a row take is what a backend that did no work at all would show.
    std::vector<double> twoHopSamples;
    for (std::size_t i = 0; i < directSamples.size(); ++i)
        twoHopSamples.push_back(directSamples[i] + directSamples[(i + 1) % directSamples.size()]);
    const Percentiles through = percentiles(throughSamples);
    const Percentiles direct = percentiles(directSamples);
    const Percentiles twoHops = percentiles(twoHopSamples);
    std::printf("%s (%d requests)\n  through %.3f / %.3f ms, direct %.3f / %.3f ms, added "
                "%.3f / %.3f ms (p50 / p99); tamsel-backend CPU %.3f ms per request\n"
                "  two direct requests %.3f / %.3f ms: through adds %.3f / %.3f ms to them\n",
                what, count, through.p50, through.p99, direct.p50, direct.p99,
                through.p50 - direct.p50, through.p99 - direct.p99, cpu / count, twoHops.p50,
                twoHops.p99, through.p50 - twoHops.p50, through.p99 - twoHops.p99);
}

// A connection to 127.0.0.1:`port` that the caller writes to as it likes; -1 on failure.
int rawConnection(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

// Good requests while a crowd of connections that send nothing and a few that send their
// heads a byte a second are open, then how long the server lets the crowd wait.
bool crowd(pid_t pid, int port, const std::string& planBody, const httplib::Headers& headers) {
    constexpr int idleCount = 2000;
    constexpr int slowCount = 50;
    constexpr int count = 200;
    std::vector<int> idle, slow;
    for (int i = 0; i < idleCount; ++i)
        if (const int fd = rawConnection(port); fd >= 0)
            idle.push_back(fd);
    for (int i = 0; i < slowCount; ++i)
        if (const int fd = rawConnection(port); fd >= 0)
            slow.push_back(fd);
    const auto opened = Clock::now();
    std::atomic<bool> trickling{true};
    std::thread trickler([&] {
        const std::string head = "POST /functions/v1/assistant-plan HTTP/1.1\r\nHost: x\r\n";
        for (std::size_t i = 0; trickling; ++i) {
            for (const int fd : slow)
                ::send(fd, &head[i % head.size()], 1, MSG_NOSIGNAL);
            for (int tick = 0; tick < 10 && trickling; ++tick)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));

    const auto client = keptClient(port);
    std::vector<double> samples;
    const double cpuBefore = cpuMs(pid);
    for (int i = 0; i < count; ++i)
        samples.push_back(timePost(*client, "/functions/v1/assistant-plan", planBody, headers));
    const double cpu = (cpuMs(pid) - cpuBefore) / count;
    const Percentiles latency = percentiles(samples);
    const double rss = static_cast<double>(memoryKiB(pid, "VmRSS:")) / 1024.0;
    const double peak = static_cast<double>(peakRssKiB(pid)) / 1024.0;
    std::printf("assistant-plan with %zu idle and %zu slowly sending connections open (%d "
                "requests)\n  %.3f / %.3f ms, slowest %.3f ms (p50 / p99; target p99 <= 50 ms); "
                "tamsel-backend CPU %.3f ms per request; RSS %.1f MiB, peak %.1f MiB (target <= "
                "64)\n",
                idle.size(), slow.size(), count, latency.p50, latency.p99,
                *std::max_element(samples.begin(), samples.end()), cpu, rss, peak);

    // The server closes every connection of the crowd once its head is late.
    std::vector<pollfd> waiting;
    for (const int fd : idle)
        waiting.push_back({fd, POLLIN, 0});
    for (const int fd : slow)
        waiting.push_back({fd, POLLIN, 0});
    std::size_t closed = 0;
    double lastClosed = 0;
    while (closed < waiting.size() && Clock::now() - opened < std::chrono::seconds(15)) {
        ::poll(waiting.data(), waiting.size(), 200);
        for (pollfd& entry : waiting) {
            if (entry.fd < 0 || !(entry.revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char byte;
            if (::recv(entry.fd, &byte, 1, MSG_DONTWAIT) > 0)
                continue;
            ::close(entry.fd);
            entry.fd = -1;
            ++closed;
            lastClosed = std::chrono::duration<double>(Clock::now() - opened).count();
        }
    }
    trickling = false;
    trickler.join();
    for (const pollfd& entry : waiting)
        if (entry.fd >= 0)
            ::close(entry.fd);
    std::printf("  the server closed %zu of the %zu waiting connections, the last %.1f s after "
                "they opened (their heads' deadline: 10 s)\n",
                closed, waiting.size(), lastClosed);
    return latency.p99 <= 50 && peak <= 64;
}

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::max(100, std::atoi(argv[1])) : 2000;
    // A connection is a file, on both sides; the usual soft limit of 1024 holds too few.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }

    std::atomic<int> upstreamDelayMs{0};
    const std::string planAnswer = completion(
        R"({"kind":"localAction","action":"open_url","args":{"url":"https://example.org","app":null,"recipient":null,"body":null},"text":null})");
    const std::string observeAnswer = completion(
        R"({"observation":"Reading the news","shouldNudge":false,"nudgeText":null,"mood":"browsing","suggestedAction":null})");
    httplib::Server upstream;
    upstream.new_task_queue = [] { return new httplib::ThreadPool(32); };
    upstream.set_tcp_nodelay(true);
    upstream.Post(
        "/v1/chat/completions", [&](const httplib::Request& request, httplib::Response& response) {
            if (const int delay = upstreamDelayMs.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            const bool observe = request.body.find("image_url") != std::string::npos;
            response.set_content(observe ? observeAnswer : planAnswer, "application/json");
        });
    const int upstreamPort = upstream.bind_to_any_port("127.0.0.1");
    std::thread upstreamThread([&] { upstream.listen_after_bind(); });

    const int port = freePort();
    std::map<std::string, std::string> settings = {
        {"TAMSEL_BACKEND_LISTEN", "127.0.0.1:" + std::to_string(port)},
        {"TAMSEL_BACKEND_KEY", key},
        {"TAMSEL_BACKEND_SECRET", secret},
        {"TAMSEL_UPSTREAM_URL", "http://127.0.0.1:" + std::to_string(upstreamPort) + "/v1"},
        {"TAMSEL_MODEL_PLAN", "bench"},
        {"TAMSEL_MODEL_VISION", "bench"},
        {"TAMSEL_MODEL_CHECKIN", "bench"},
        {"TAMSEL_BACKEND_MAX_CONCURRENT", "8"}};
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        if (std::string(*entry).rfind("TAMSEL_", 0) != 0)
            environment.emplace_back(*entry);
    for (const auto& [name, value] : settings)
        environment.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    // The server's one log line per request would drown the report.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, argc > 2 ? argv[2] : "/dev/null",
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    char binary[] = TAMSEL_BACKEND_BINARY;
    char* serverArgv[] = {binary, nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, binary, &actions, nullptr, serverArgv, envp.data()) != 0) {
        std::cerr << "cannot start " << binary << '\n';
        return 1;
    }
    httplib::Client probe("127.0.0.1", port);
    bool up = false;
    for (int i = 0; i < 100 && !up; ++i) {
        up = static_cast<bool>(probe.Get("/"));
        if (!up)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    serverPid = pid;
    if (!up)
        quit("tamsel-backend did not come up");

    const httplib::Headers headers = {{"apikey", key}, {"x-quib-secret", secret}};
    const std::string planBody = json{
        {"utterance", "open example.org"},
        {"memory", {"09:00 observation: reading mail"}},
        {"hour", 10},
        {"schema_version", 2}}.dump();
    std::string image(250 * 1024, '\0');
    std::mt19937 random(7);
    for (char& byte : image)
        byte = static_cast<char>(random());
    const std::string observeBody = json{
        {"image", base64(image)},
        {"mediaType", "image/jpeg"},
        {"context", {{"app", "Firefox"}, {"secondsInApp", 42}, {"hour", 10}, {"lastNudge", ""}}},
        {"memory", json::array()}}.dump();
    const std::string directObserve =
        json{{"messages",
              {{{"content",
                 {{{"type", "image_url"},
                   {"image_url", {{"url", "data:image/jpeg;base64," + base64(image)}}}}}}}}}}
            .dump();

    const auto warmUp = keptClient(port);
    for (int i = 0; i < 50; ++i)
        timePost(*warmUp, "/functions/v1/assistant-plan", planBody, headers);
    const bool crowdHeld = crowd(pid, port, planBody, headers);
    measure("assistant-plan", pid, port, upstreamPort, "/functions/v1/assistant-plan", planBody,
            planBody, count, headers);
    measure("observe-screen, 250 KB image", pid, port, upstreamPort, "/functions/v1/observe-screen",
            observeBody, directObserve, count / 4, headers);

    upstreamDelayMs = 2000;
    constexpr int burst = 200;
    std::map<int, int> statuses;
    std::mutex statusMutex;
    std::atomic<int> ready{0};
    std::vector<std::thread> callers;
    const auto burstStart = Clock::now();
    for (int i = 0; i < burst; ++i)
        callers.emplace_back([&] {
            httplib::Client client("127.0.0.1", port);
            client.set_tcp_nodelay(true);
            client.set_read_timeout(std::chrono::seconds(30));
            ++ready;
            while (ready.load() < burst)
                std::this_thread::yield();
            const auto result =
                client.Post("/functions/v1/assistant-plan", headers, planBody, "application/json");
            const std::lock_guard<std::mutex> lock(statusMutex);
            // A failed exchange counts under the negative of its error code.
            ++statuses[result ? result->status : -static_cast<int>(result.error())];
        });
    for (std::thread& caller : callers)
        caller.join();
    const double burstSeconds = std::chrono::duration<double>(Clock::now() - burstStart).count();
    int answered = 0;
    std::printf("%d concurrent assistant-plan, model server 2 s, bound 8: in %.2f s:", burst,
                burstSeconds);
    for (const auto& [status, n] : statuses) {
        std::printf(" %d x %d", n, status);
        if (status == 200 || status == 503)
            answered += n;
    }
    const bool alive = ::kill(pid, 0) == 0;
    std::printf("\n  every request answered 200 or 503: %s; server alive: %s; peak RSS %.1f MiB\n",
                answered == burst ? "yes" : "NO", alive ? "yes" : "NO",
                static_cast<double>(peakRssKiB(pid)) / 1024.0);

    // Many large bodies at once: the server holds two at the cap and turns the rest away,
    // and gives the memory back afterwards.
    upstreamDelayMs = 0;
    constexpr int large = 16;
    std::string photo(10 * 1024 * 1024, '\0');
    for (char& byte : photo)
        byte = static_cast<char>(random());
    const std::string largeBody = json{
        {"image", base64(photo)},
        {"mediaType", "image/jpeg"},
        {"context", {{"app", "Firefox"}, {"secondsInApp", 42}, {"hour", 10}, {"lastNudge", ""}}},
        {"memory", json::array()}}.dump();
    std::string().swap(photo);
    std::map<int, int> largeStatuses;
    ready = 0;
    callers.clear();
    for (int i = 0; i < large; ++i)
        callers.emplace_back([&] {
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(std::chrono::seconds(60));
            ++ready;
            while (ready.load() < large)
                std::this_thread::yield();
            const auto result =
                client.Post("/functions/v1/observe-screen", headers, largeBody, "application/json");
            const std::lock_guard<std::mutex> lock(statusMutex);
            ++largeStatuses[result ? result->status : -static_cast<int>(result.error())];
        });
    for (std::thread& caller : callers)
        caller.join();
    const auto settled = Clock::now();
    long rssAfter = memoryKiB(pid, "VmRSS:");
    while (rssAfter > 64 * 1024 && Clock::now() - settled < std::chrono::seconds(5)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        rssAfter = memoryKiB(pid, "VmRSS:");
    }
    const double settleSeconds = std::chrono::duration<double>(Clock::now() - settled).count();
    std::printf("%d concurrent observe-screen of %.1f MB:", large,
                static_cast<double>(largeBody.size()) / 1e6);
    for (const auto& [status, n] : largeStatuses)
        std::printf(" %d x %d", n, status);
    std::printf("\n  peak RSS %.1f MiB (target <= 256), %.1f MiB %.1f s later (target < 64 "
                "within 5 s)\n",
                static_cast<double>(peakRssKiB(pid)) / 1024.0,
                static_cast<double>(rssAfter) / 1024.0, settleSeconds);

    ::kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    upstream.stop();
    upstreamThread.join();
    return answered == burst && alive && crowdHeld ? 0 : 1;
}

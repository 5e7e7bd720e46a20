// A second engine in its own process: the demo's numbers and the tests' remote
// party. It registers with a registrar, answers every incoming call, and prints
// each event on a line of its own until it is terminated.
//   engine_peer ENGINE_DIR SIP_PORT USER PASSWORD REGISTRAR_PORT [options]
//     --play WAV             send this sound, looped, instead of silence
//     --hang-up-after S      end each call S seconds after it connects
//     --call-back-after S    end an answered call at once and call the caller back S seconds later
#include "platform/EngineLibrary.h"

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

std::mutex mutex;
std::condition_variable wake;
std::deque<std::pair<int, std::string>> toAnswer; // call id, caller
std::map<int, Clock::time_point> toRelease;       // call id, when
std::deque<std::pair<Clock::time_point, std::string>> toCall;
volatile std::sig_atomic_t stop = 0;

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// "alice" from "sip:alice@127.0.0.1:5060;transport=udp"; empty when there is no user.
std::string userOf(const std::string& uri) {
    const auto start = uri.find("sip:");
    const auto at = uri.find('@', start);
    if (start == std::string::npos || at == std::string::npos)
        return {};
    return uri.substr(start + 4, at - start - 4);
}

int seconds(const char* text) {
    return std::max(0, std::atoi(text));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 6 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: engine_peer ENGINE_DIR SIP_PORT USER PASSWORD REGISTRAR_PORT "
                             "[--play WAV] [--hang-up-after S] [--call-back-after S]\n");
        return 2;
    }
    int hangUpAfter = 0, callBackAfter = 0;
    for (int i = 6; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--play") == 0)
            ::setenv("RINGLARK_ENGINE_PLAY_FILE", argv[i + 1], 1);
        else if (std::strcmp(argv[i], "--hang-up-after") == 0)
            hangUpAfter = seconds(argv[i + 1]);
        else if (std::strcmp(argv[i], "--call-back-after") == 0)
            callBackAfter = seconds(argv[i + 1]);
        else {
            std::fprintf(stderr, "engine_peer: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    std::signal(SIGTERM, [](int) { stop = 1; });
    std::signal(SIGINT, [](int) { stop = 1; });
    EngineLibrary engine(argv[1]);
    if (!engine.load())
        return 1;
    engine.onRegState(
        [](int account, int code) { say("reg " + std::to_string(account) + " " + std::to_string(code)); });
    engine.onCallState([=](int call, int state) {
        say("call " + std::to_string(call) + " " + std::to_string(state));
        std::lock_guard lock(mutex);
        if (state == 5 && hangUpAfter > 0 && !toRelease.contains(call))
            toRelease[call] = Clock::now() + std::chrono::seconds(hangUpAfter);
        else if (state == 6)
            toRelease.erase(call);
    });
    engine.onCallIncoming([](int call, const std::string& uri) {
        say("incoming " + std::to_string(call) + " " + uri);
        std::lock_guard lock(mutex);
        toAnswer.emplace_back(call, uri);
        wake.notify_one();
    });
    engine.onDtmfDigit([](int digit) { say("dtmf " + std::to_string(digit)); });
    if (engine.init(0, std::stoi(argv[2])) != 0)
        return 1;
    // G.729 too: a dialer with its default codec file offers nothing else.
    for (const char* codec : {"PCMU/8000/1", "PCMA/8000/1", "G729/8000/1"})
        engine.setCodecPriority(codec, 255);
    const std::string registrar = std::string("@127.0.0.1:") + argv[5];
    const std::string aor = std::string("sip:") + argv[3] + registrar;
    const int account = engine.registerAccount(aor, aor, "*", argv[3], argv[4], nullptr, 1, 300, 0, 0);
    while (!stop) {
        std::unique_lock lock(mutex);
        wake.wait_for(lock, std::chrono::milliseconds(50), [] { return !toAnswer.empty(); });
        // Engine calls may report events inside them: never hold the lock across one.
        while (!toAnswer.empty()) {
            const auto [call, caller] = toAnswer.front();
            toAnswer.pop_front();
            if (callBackAfter > 0) {
                toRelease[call] = Clock::now() + std::chrono::seconds(1);
                if (const std::string user = userOf(caller); !user.empty())
                    toCall.emplace_back(Clock::now() + std::chrono::seconds(callBackAfter),
                                        "sip:" + user + registrar);
            }
            lock.unlock();
            engine.answerCall(call, 200);
            lock.lock();
        }
        const auto now = Clock::now();
        for (auto it = toRelease.begin(); it != toRelease.end();) {
            if (it->second > now) {
                ++it;
                continue;
            }
            const int call = it->first;
            it = toRelease.erase(it);
            lock.unlock();
            engine.releaseCall(call);
            lock.lock();
            it = toRelease.upper_bound(call);
        }
        while (!toCall.empty() && toCall.front().first <= now) {
            const std::string uri = toCall.front().second;
            toCall.pop_front();
            lock.unlock();
            say("calling back " + uri + " as call " + std::to_string(engine.makeCall(account, uri)));
            lock.lock();
        }
    }
    engine.shutdown();
    say("stopped");
    return 0;
}

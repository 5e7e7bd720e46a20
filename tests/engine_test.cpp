// The engine library against real SIP peers on 127.0.0.1: sipp scenarios and
// a kamailio registrar. The engine is bound the way the dialer binds it.
#include "platform/EngineLibrary.h"
#include "support/Fakes.h"
#include "support/Peers.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <future>
#include <iostream>
#include <map>
#include <netinet/in.h>
#include <regex>
#include <set>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Folder of sipp scenario files, fixed at build time; each Sipp peer below gets it together with a
// scenario name or a full path.
const fs::path Scenarios = SIP_SCENARIOS;

std::string uriAt(int port, const std::string& user = "service") {
    return "sip:" + user + "@127.0.0.1:" + std::to_string(port);
}

// Call states of one call id, in the order reported.
std::vector<int> statesOf(const std::vector<std::string>& events, int callId) {
    std::vector<int> states;
    // The prefix ends in a space so that id 1 matches "call 1 5" but not "call 12 5"; rfind from
    // position 0 is a starts-with test, and stoi reads the state number after the prefix.
    const std::string prefix = "call " + std::to_string(callId) + " ";
    for (const auto& event : events)
        if (event.rfind(prefix, 0) == 0)
            states.push_back(std::stoi(event.substr(prefix.size())));
    return states;
}

// Reads the number after the first word of an event such as "incoming 3 sip:..." or "call 3 5";
// the id stays -1 when the second word is not a number.
int idIn(const std::string& event) {
    std::istringstream in(event);
    std::string kind;
    int id = -1;
    in >> kind >> id;
    return id;
}

// Fixture with a temporary folder, the engine library, a log of callback events and a free UDP
// port for the engine's SIP side; SetUp starts the engine on that port and TearDown expects its
// shutdown to return 0.
struct EnginePeers : testing::Test {
    TempDir temp;
    EngineLibrary engine{ENGINE_DIR};
    EventLog events;
    // Chosen when the fixture is built, before SetUp, so sipp callers can be aimed at the engine
    // through this port.
    int sipPort = freeUdpPort();

    // Environment variables are set before load and init, and the runtime folder is made first.
    // Each callback becomes one text event that tests wait for by exact text or by prefix: "reg
    // <account> <code>", "call <id> <state>", "incoming <id> <uri>", "dtmf <digit>" and "held
    // <id>".
    void SetUp() override {
        ::setenv("XDG_DATA_HOME", (temp.path() / "data").c_str(), 1);
        fs::create_directories(runtime());
        // Owner-only permissions on the runtime folder;
        // PrivateStateStaysInTheRuntimeFolderAndNotAfterACrash expects the engine's own folder
        // inside it to carry the same.
        fs::permissions(runtime(), fs::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", runtime().c_str(), 1);
        ::setenv("RINGLARK_ENGINE_BIND", "127.0.0.1", 1);
        ASSERT_TRUE(engine.load());
        engine.onRegState([this](int account, int code) {
            events.add("reg " + std::to_string(account) + " " + std::to_string(code));
        });
        engine.onCallState([this](int call, int state) {
            events.add("call " + std::to_string(call) + " " + std::to_string(state));
        });
        engine.onCallIncoming([this](int call, const std::string& uri) {
            events.add("incoming " + std::to_string(call) + " " + uri);
        });
        engine.onDtmfDigit([this](int digit) { events.add("dtmf " + std::to_string(digit)); });
        engine.onCallHoldConfirm([this](int call) { events.add("held " + std::to_string(call)); });
        // Tests that restart the engine either reuse this port or take a fresh one from
        // freeUdpPort.
        ASSERT_EQ(engine.init(0, sipPort), 0);
        enableCodecs();
    }

    // The dialer names its codecs after every start; the peers here speak G.711.
    void enableCodecs() {
        // G729 comes first, then PCMU and PCMA, so the G.711 pair stays in the offer the peers
        // accept.
        for (const auto& [codec, priority] :
             {std::pair{"G729/8000/1", 255}, {"PCMU/8000/1", 254}, {"PCMA/8000/1", 253}})
            ASSERT_EQ(engine.setCodecPriority(codec, priority), 0) << codec;
    }

    // A test that shut the engine down must start it again before it ends, since this expects 0
    // from the last shutdown.
    void TearDown() override { EXPECT_EQ(engine.shutdown(), 0); }

    // Handed to the engine as XDG_RUNTIME_DIR; privateFolders looks for the engine's folders here.
    fs::path runtime() const { return temp.path() / "run"; }

    int registerWith(int registrarPort, const std::string& user, const std::string& password) {
        const std::string aor = uriAt(registrarPort, user);
        // The same URI fills the first two arguments; as NumbersOutOfRangeAreRefusedOrBounded
        // shows by its arguments, 300 is the re-registration period and the two zeros are the RTP
        // port and the keep-alive period.
        return engine.registerAccount(aor, aor, "*", user, password, nullptr, 1, 300, 0, 0);
    }

    // Places a call and waits until it is established; returns its id.
    int establishedCallTo(const Sipp& peer) {
        // Account -1 places the call without any registered account.
        const int id = engine.makeCall(-1, uriAt(peer.port()));
        EXPECT_GE(id, 0);
        // State 5 is what this helper takes as established; on a time-out the whole event log is
        // printed.
        EXPECT_TRUE(events.waitFor("call " + std::to_string(id) + " 5", 10s))
            << testing::PrintToString(events.all());
        // The id is returned even when the wait failed, so later checks still report on that call.
        return id;
    }
};

} // namespace

// sipp checks response codes before it substitutes keywords, so the plain
// registrar gets its reply written into a copy of the scenario.
fs::path registrarAnswering(const fs::path& folder, const std::string& reply) {
    // The template holds "[reply]", 7 characters, and only its first occurrence is replaced, for
    // example by "403 Forbidden".
    std::string scenario = readText(Scenarios / "registrar.xml");
    scenario.replace(scenario.find("[reply]"), 7, reply);
    // Named after the first three characters of the reply, so "503 Service Unavailable" is written
    // to registrar-503.xml; two replies with the same code share one file.
    const fs::path path = folder / ("registrar-" + reply.substr(0, 3) + ".xml");
    // The stream is a temporary, so it is flushed and closed before the path is returned.
    std::ofstream(path) << scenario;
    return path;
}

TEST_F(EnginePeers, RegistrarAnswersReachTheDialerAsCodes) {
    // Extra sipp arguments setting the user and password keywords that the digest scenario checks
    // against.
    const std::vector<std::string> digest{"-key", "user", "alice", "-key", "password", "secret"};
    struct Case {
        fs::path scenario;
        std::vector<std::string> keys;
        std::string password;
        int code;
    };
    // Each case pairs a registrar scenario with the password the engine sends and the code the
    // dialer must see; the same digest scenario gives 200 for the right password and 401 for a
    // wrong one.
    const Case cases[] = {
        {registrarAnswering(temp.path(), "200 OK"), {}, "secret", 200},
        {Scenarios / "registrar-digest.xml", digest, "secret", 200},
        {Scenarios / "registrar-digest.xml", digest, "wrong", 401},
        {registrarAnswering(temp.path(), "403 Forbidden"), {}, "secret", 403},
        {registrarAnswering(temp.path(), "404 Not Found"), {}, "secret", 404},
        {registrarAnswering(temp.path(), "503 Service Unavailable"), {}, "secret", 503},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario.filename().string() + " " + std::to_string(c.code));
        // A new sipp registrar on its own port per case; it is destroyed at the end of the
        // iteration.
        Sipp registrar(Scenarios, c.scenario, freeUdpPort(), c.keys);
        const int account = registerWith(registrar.port(), "alice", c.password);
        ASSERT_GE(account, 0);
        const std::string expected = "reg " + std::to_string(account) + " " + std::to_string(c.code);
        EXPECT_TRUE(events.waitFor(expected, 15s)) << testing::PrintToString(events.all());
        if (c.code == 200) {
            // Only successful registrations are checked for the REGISTER request in sipp's trace.
            EXPECT_TRUE(registrar.messages().find("REGISTER sip:127.0.0.1:") != std::string::npos);
        }
        // Start over for the next registrar.
        ASSERT_EQ(engine.shutdown(), 0);
        // Each restart takes a fresh port; codecs are not set again because these cases place no
        // calls.
        ASSERT_EQ(engine.init(0, freeUdpPort()), 0);
    }
}

TEST_F(EnginePeers, UnreachableRegistrarReportsATimeout) {
    // Nothing is bound to a fresh free port, so REGISTER gets no answer and 408 must come within
    // 60 s.
    const int account = registerWith(freeUdpPort(), "alice", "secret"); // nothing listens there
    EXPECT_TRUE(events.waitFor("reg " + std::to_string(account) + " 408", 60s))
        << testing::PrintToString(events.all());
}

TEST_F(EnginePeers, OutgoingCallGoesThroughItsStatesOnce) {
    Sipp peer(Scenarios, "uas", freeUdpPort());
    const int id = establishedCallTo(peer);
    EXPECT_EQ(engine.releaseCall(id), 0);
    // State 6 follows releaseCall here and in every other test that hangs up.
    EXPECT_TRUE(events.waitFor("call " + std::to_string(id) + " 6", 10s));
    EXPECT_EQ(peer.wait(10s), 0) << peer.messages();
    // The pause lets any late callback arrive, so a repeated state would show up in the exact
    // sequence below.
    std::this_thread::sleep_for(200ms);
    // The list must match exactly; a state reported twice fails the test.
    EXPECT_EQ(statesOf(events.all(), id), (std::vector<int>{1, 3, 4, 5, 6}));
}

TEST_F(EnginePeers, CodecPrioritiesOrderTheOffer) {
    // PCMA and PCMU take the top two priorities; G729 at 0 is expected to drop out of the offer,
    // as OfferHoldsOnlyTheCodecsGivenAPriority also shows.
    EXPECT_EQ(engine.setCodecPriority("PCMA/8000/1", 255), 0);
    EXPECT_EQ(engine.setCodecPriority("pcmu/8000/1", 254), 0) << "names are case-insensitive";
    EXPECT_EQ(engine.setCodecPriority("G729/8000/1", 0), 0);
    // G723 is refused here, while the dialer's defaults in OfferHoldsOnlyTheCodecsGivenAPriority
    // still pass it and ignore the result.
    EXPECT_EQ(engine.setCodecPriority("G723/8000/1", 0), -1) << "a codec the engine lacks";
    EXPECT_EQ(engine.setCodecPriority("garbage", 10), -1);

    // The codec list, read from this thread, starts with the codecs given priorities.
    void* library = dlopen((std::string(ENGINE_DIR) + "/libRinglark.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    auto count = reinterpret_cast<int (*)()>(dlsym(library, "dll_getNumOfCodecs"));
    auto codec = reinterpret_cast<const char* (*)(int)>(dlsym(library, "dll_getCodec"));
    // More than three codecs exist; the two given the highest priorities come first, in priority
    // order.
    EXPECT_GT(count(), 3);
    ASSERT_NE(codec(0), nullptr);
    EXPECT_EQ(std::string(codec(0)), "PCMA/8000/1");
    EXPECT_EQ(std::string(codec(1)), "PCMU/8000/1");
    // An index equal to the count, or a negative one, gives null.
    EXPECT_EQ(codec(count()), nullptr);
    EXPECT_EQ(codec(-1), nullptr);

    Sipp peer(Scenarios, "uas", freeUdpPort());
    const int id = establishedCallTo(peer);
    engine.releaseCall(id);
    peer.wait(10s);
    std::smatch offer;
    const std::string messages = peer.messages();
    ASSERT_TRUE(std::regex_search(messages, offer, std::regex("m=audio [0-9]+ RTP/AVP ([0-9 ]+)")))
        << messages;
    // Payload numbers of the first m=audio line; by the map in offeredCodecs 8 is PCMA and 0 is
    // PCMU, so "8 0" at the start means PCMA then PCMU.
    const std::string payloads = offer[1];
    EXPECT_EQ(payloads.rfind("8 0", 0), 0u) << payloads;
    // Padding with spaces lets " 18 " find G729 as a whole token even at either end, and never
    // inside a number such as 118.
    EXPECT_EQ((" " + payloads + " ").find(" 18 "), std::string::npos) << payloads;
}

// The audio codecs of the first SDP offer in a peer's trace, by name, in offer order.
std::vector<std::string> offeredCodecs(const std::string& messages) {
    // The search runs over the whole trace, so only the first m=audio line found counts.
    std::smatch offer;
    if (!std::regex_search(messages, offer, std::regex("m=audio [0-9]+ RTP/AVP ([0-9 ]+)")))
        return {};
    // Static payload types whose names need no rtpmap line; a payload with neither an rtpmap line
    // nor an entry here is kept as its number.
    const std::map<std::string, std::string> fixed{{"0", "PCMU"}, {"8", "PCMA"}, {"18", "G729"}};
    std::vector<std::string> names;
    std::istringstream payloads(offer[1].str());
    for (std::string payload; payloads >> payload;) {
        std::smatch map;
        // Takes the name from the first "a=rtpmap:<payload> " line in the trace, so "a=rtpmap:101
        // telephone-event/8000" gives "telephone-event"; the space after the number keeps payload
        // 1 from matching 101.
        if (std::regex_search(messages, map, std::regex("a=rtpmap:" + payload + " ([^/\\r\\n]+)")))
            names.push_back(map[1]);
        else
            names.push_back(fixed.count(payload) ? fixed.at(payload) : payload);
    }
    return names;
}

TEST_F(EnginePeers, OfferHoldsOnlyTheCodecsGivenAPriority) {
    using Priorities = std::vector<std::pair<std::string, int>>;
    // What the dialer always sets first after a start.
    const Priorities defaults{
        {"G729/8000/1", 255}, {"G723/8000/1", 0}, {"PCMU/8000/1", 0}, {"PCMA/8000/1", 0}};
    struct Case {
        std::string name;
        Priorities priorities;
        std::vector<std::string> offer;
    };
    // With the defaults alone only G729 has a non-zero priority, so the offer is G729 plus
    // telephone-event; the other cases show that codecs left at 0 stay out and the order follows
    // the priorities.
    const Case cases[] = {
        {"defaults", {}, {"G729", "telephone-event"}},
        {"file with PCMU then G729 enabled",
         {{"PCMU/8000/1", 255}, {"G729/8000/1", 254}, {"G723/8000/1", 0}, {"PCMA/8000/1", 0}},
         {"PCMU", "G729", "telephone-event"}},
        {"PCMA preferred, PCMU last",
         {{"PCMA/8000/1", 255}, {"G729/8000/1", 254}, {"PCMU/8000/1", 1}},
         {"PCMA", "G729", "PCMU", "telephone-event"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a freshly started engine so no setting carries over from the case
        // before.
        ASSERT_EQ(engine.shutdown(), 0);
        ASSERT_EQ(engine.init(0, freeUdpPort()), 0);
        // Defaults first, then the case's own list, so a later priority for the same codec
        // replaces the default; results go unchecked because the G723 setting returns -1.
        for (const auto& list : {defaults, c.priorities})
            for (const auto& [codec, priority] : list)
                engine.setCodecPriority(codec, priority);
        // The peer answers PCMU whatever is offered; only the offer counts here.
        Sipp peer(Scenarios, "uas", freeUdpPort());
        const int id = engine.makeCall(-1, uriAt(peer.port()));
        ASSERT_GE(id, 0);
        // Up to 100 polls of 100 ms, about 10 s, for the INVITE's SDP to reach the peer's trace.
        for (int tries = 0; tries < 100 && peer.messages().find("m=audio") == std::string::npos; ++tries)
            std::this_thread::sleep_for(100ms);
        EXPECT_EQ(offeredCodecs(peer.messages()), c.offer) << peer.messages();
        engine.releaseCall(id);
        // The call must have ended before the next case shuts the engine down.
        EXPECT_TRUE(events.waitFor("call " + std::to_string(id) + " 6", 10s));
    }
}

TEST_F(EnginePeers, MediaEncryptionMakesSrtpRequired) {
    EXPECT_EQ(engine.setSipEncryption2(1, "key text"), 0) << "signalling settings are only recorded";
    // With RTP encryption on, the peer's plain-RTP answer leaves no usable media, so the call must
    // end in state 6 instead of becoming established.
    EXPECT_EQ(engine.setRtpEncryption(1, 202, 101, 1, 45, 78, 12), 0);
    Sipp peer(Scenarios, "uas", freeUdpPort()); // answers with plain RTP
    const int id = engine.makeCall(-1, uriAt(peer.port()));
    ASSERT_GE(id, 0);
    EXPECT_TRUE(events.waitFor("call " + std::to_string(id) + " 6", 15s)) << "no call without SRTP";
    const std::string messages = peer.messages();
    // The INVITE offered SRTP, with crypto attributes.
    EXPECT_NE(messages.find("RTP/SAVP"), std::string::npos) << messages;
    EXPECT_NE(messages.find("a=crypto:"), std::string::npos);

    // All zeros turn media encryption off again within the same running engine, and the next call
    // goes out as plain RTP.
    EXPECT_EQ(engine.setRtpEncryption(0, 0, 0, 0, 0, 0, 0), 0);
    Sipp plain(Scenarios, "uas", freeUdpPort());
    const int second = establishedCallTo(plain);
    engine.releaseCall(second);
    EXPECT_EQ(plain.messages().find("RTP/SAVP"), std::string::npos);
}

TEST_F(EnginePeers, IncomingCallAnsweredWithDtmfBothWays) {
    // sipp acts as the caller, sending to the engine's SIP port with the request user given by -s.
    Sipp caller(Scenarios, "uac-call.xml", freeUdpPort(),
                {"-s", "ringlark", "127.0.0.1:" + std::to_string(sipPort)});
    // waitForPrefix returns the whole first matching event, or an empty string on time-out.
    const std::string incoming = events.waitForPrefix("incoming ", 10s);
    ASSERT_FALSE(incoming.empty()) << testing::PrintToString(events.all());
    const int id = idIn(incoming);
    // The caller's URI from the scenario is what the incoming callback reports.
    EXPECT_NE(incoming.find("sip:5551234@127.0.0.1"), std::string::npos) << incoming;
    EXPECT_EQ(engine.answerCall(id, 200), 0);
    ASSERT_TRUE(events.waitFor("call " + std::to_string(id) + " 5", 10s));
    // The digit callback passes a character code, so the expected text is std::to_string('5'),
    // that is "dtmf 53".
    EXPECT_TRUE(events.waitFor("dtmf " + std::to_string('5'), 10s)) << testing::PrintToString(events.all());
    EXPECT_EQ(engine.dialDtmf(id, "7", 0), 0); // SIP INFO, which the peer checks
    EXPECT_EQ(caller.wait(20s), 0) << caller.messages();
    EXPECT_TRUE(events.waitFor("call " + std::to_string(id) + " 6", 10s));
    // An incoming call starts at state 2, where an outgoing one goes through 1 and 3.
    EXPECT_EQ(statesOf(events.all(), id), (std::vector<int>{2, 4, 5, 6}));
}

// Two lines at once: a call placed while another one rings, and a second
// incoming call while one is up.
TEST_F(EnginePeers, ASecondCallWhileOneRingsOrIsUp) {
    // This caller keeps ringing until the engine answers.
    Sipp caller(Scenarios, "uac-answered.xml", freeUdpPort(),
                {"-s", "ringlark", "127.0.0.1:" + std::to_string(sipPort)});
    const std::string incoming = events.waitForPrefix("incoming ", 10s);
    ASSERT_FALSE(incoming.empty()) << testing::PrintToString(events.all());
    const int ringing = idIn(incoming);

    Sipp peer(Scenarios, "uas", freeUdpPort());
    // Placed while the first call only rings, so two calls exist at once.
    const int placed = engine.makeCall(-1, uriAt(peer.port()));
    ASSERT_GE(placed, 0) << "placed while the first call rings";
    EXPECT_TRUE(events.waitFor("call " + std::to_string(placed) + " 5", 10s))
        << testing::PrintToString(events.all());

    // The ringing call is answered while the placed one is up.
    EXPECT_EQ(engine.answerCall(ringing, 200), 0);
    EXPECT_TRUE(events.waitFor("call " + std::to_string(ringing) + " 5", 10s))
        << testing::PrintToString(events.all());
    // Both calls are ended from the engine side, after which each sipp scenario must finish with
    // 0.
    EXPECT_EQ(engine.releaseCall(ringing), 0);
    EXPECT_EQ(engine.releaseCall(placed), 0);
    EXPECT_EQ(caller.wait(15s), 0) << caller.messages();
    EXPECT_EQ(peer.wait(15s), 0) << peer.messages();
}

TEST_F(EnginePeers, HoldAndRetrieveAreReInvites) {
    // uas-hold.xml is expected to accept the re-INVITEs for hold and for retrieve.
    Sipp peer(Scenarios, "uas-hold.xml", freeUdpPort());
    const int id = establishedCallTo(peer);
    EXPECT_EQ(engine.holdCall(id), 0);
    // "held <id>" comes from the onCallHoldConfirm callback.
    EXPECT_TRUE(events.waitFor("held " + std::to_string(id), 10s)) << testing::PrintToString(events.all());
    EXPECT_EQ(engine.retrieveCall(id), 0);
    // Retrieve has no event of its own to wait for, so a fixed second passes before the hang-up.
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(engine.releaseCall(id), 0);
    EXPECT_EQ(peer.wait(15s), 0) << peer.messages();
    // Hold and retrieve add no entries to the call's state sequence.
    EXPECT_EQ(statesOf(events.all(), id), (std::vector<int>{1, 3, 4, 5, 6}))
        << "resuming reports nothing twice";
}

TEST_F(EnginePeers, BlindTransferSendsReferAndHangsUp) {
    Sipp peer(Scenarios, "uas-refer.xml", freeUdpPort());
    const int id = establishedCallTo(peer);
    // A free port with nothing listening; only the REFER's content is checked, not whether the
    // target can be reached.
    const std::string target = uriAt(freeUdpPort(), "2001");
    EXPECT_EQ(engine.xferCall(id, target), 0);
    EXPECT_EQ(peer.wait(20s), 0) << peer.messages();
    EXPECT_TRUE(events.waitFor("call " + std::to_string(id) + " 6", 10s));
    // Refer-To may carry the URI with or without an opening angle bracket.
    EXPECT_TRUE(std::regex_search(peer.messages(), std::regex("Refer-To: <?" + target))) << peer.messages();
}

TEST_F(EnginePeers, BeingTransferredCallsTheTargetAsANewCall) {
    Sipp target(Scenarios, "uas", freeUdpPort());
    // The transferor calls the engine and then refers it to the target peer, whose URI is passed
    // as the target keyword.
    Sipp transferor(
        Scenarios, "uac-transferor.xml", freeUdpPort(),
        {"-s", "ringlark", "-key", "target", uriAt(target.port()), "127.0.0.1:" + std::to_string(sipPort)});
    const std::string incoming = events.waitForPrefix("incoming ", 10s);
    ASSERT_FALSE(incoming.empty());
    const int first = idIn(incoming);
    engine.answerCall(first, 200);
    // The new call to the target is reported under an id of its own.
    const int second = first + 1;
    // The new call is taken to have the id right after the answered one.
    EXPECT_TRUE(events.waitFor("call " + std::to_string(second) + " 5", 20s))
        << testing::PrintToString(events.all());
    EXPECT_EQ(transferor.wait(20s), 0) << transferor.messages();
    // The new call starts at state 1, as an outgoing call does.
    EXPECT_EQ(statesOf(events.all(), second).front(), 1);
    engine.releaseCall(second);
    EXPECT_TRUE(events.waitFor("call " + std::to_string(second) + " 6", 10s));
}

TEST_F(EnginePeers, RecordingHoldsTheRemoteAudio) {
    Sipp peer(Scenarios, "uas-record.xml", freeUdpPort());
    const int id = establishedCallTo(peer);
    const fs::path wav = temp.path() / "call recording.wav";
    EXPECT_EQ(engine.callRecordingStart(id, wav.string()), 0);
    // Three seconds of the peer's audio from uas-record.xml go into the file.
    std::this_thread::sleep_for(3s);
    EXPECT_EQ(engine.callRecordingStop(), 0);
    engine.releaseCall(id);
    peer.wait(15s);

    const std::string data = readText(wav);
    // More than 44 bytes means data beyond a standard WAV header; the RIFF and WAVE tags sit at
    // offsets 0 and 8.
    ASSERT_GT(data.size(), 44u) << "no recording at " << wav;
    EXPECT_EQ(data.substr(0, 4), "RIFF");
    EXPECT_EQ(data.substr(8, 4), "WAVE");
    // loudSamples counts samples in the file data; more than 1000 means the remote side's audio
    // was written.
    EXPECT_GT(loudSamples(data), 1000) << data.size() << " bytes of the peer's speech";
}

TEST_F(EnginePeers, ConferenceWithoutRegisteredAccountIsRefused) {
    Sipp peer(Scenarios, "uas", freeUdpPort());
    const int id = establishedCallTo(peer);
    // Without a registered account the conference request returns -1, and the call itself stays up
    // and is released normally.
    EXPECT_EQ(engine.callConference(id), -1);
    EXPECT_EQ(engine.releaseCall(id), 0);
    EXPECT_EQ(peer.wait(10s), 0);
}

TEST_F(EnginePeers, UnknownIdsAndOddTextsDoNothing) {
    // Negative, zero, a small and a very large id; no call exists in this test, so every action
    // returns -1.
    for (int id : {-1, 0, 7, 1 << 30}) {
        EXPECT_EQ(engine.releaseCall(id), -1);
        EXPECT_EQ(engine.answerCall(id, 200), -1);
        EXPECT_EQ(engine.holdCall(id), -1);
        EXPECT_EQ(engine.retrieveCall(id), -1);
        EXPECT_EQ(engine.xferCall(id, "sip:1@127.0.0.1"), -1);
        EXPECT_EQ(engine.callConference(id), -1);
        EXPECT_EQ(engine.dialDtmf(id, "1", 1), -1);
        EXPECT_EQ(engine.callRecordingStart(id, (temp.path() / "x.wav").string()), -1);
    }
    // No recording has been started, so stopping one fails.
    EXPECT_EQ(engine.callRecordingStop(), -1);
    EXPECT_EQ(engine.makeCall(-1, ""), -1);
    // Text that is no URI, control bytes included, is refused.
    EXPECT_EQ(engine.makeCall(-1, "not a uri at all \x01\x02"), -1);
    const std::string longUri =
        "sip:" + std::string(20000, '7') + "@127.0.0.1:" + std::to_string(freeUdpPort());
    // A user part of 20000 digits may be accepted or refused; only a crash or a hang fails the
    // test, and a started call is ended.
    const int id = engine.makeCall(-1, longUri);
    if (id >= 0)
        engine.releaseCall(id);
    // A user part holding bytes outside ASCII; whether accepted or refused, the engine must keep
    // running.
    const int accented = engine.makeCall(-1, "sip:Jos\xc3\xa9@127.0.0.1:" + std::to_string(freeUdpPort()));
    if (accented >= 0)
        engine.releaseCall(accented);
    // Empty URIs and credentials are refused.
    EXPECT_EQ(engine.registerAccount("", "", "*", "", "", nullptr, 1, 0, 0, 0), -1);
    // init on a running engine returns a non-negative value and keeps it running, so TearDown's
    // shutdown still expects 0.
    EXPECT_GE(engine.init(0, 0), 0) << "a second start keeps the running engine";
}

TEST(SippPeer, LeavesNoFilesBehind) {
    // sipp's trace files are named after the peer's port, in the system temp folder.
    const int port = freeUdpPort();
    const auto leftovers = [port] {
        std::vector<fs::path> found;
        for (const char* kind : {".log", ".out"}) {
            const fs::path path =
                fs::temp_directory_path() / ("ringlark-sipp-" + std::to_string(port) + kind);
            if (fs::exists(path))
                found.push_back(path);
        }
        return found;
    };
    {
        Sipp peer(Scenarios, "uas", port);
        // At least one file exists while the peer lives, so the check after its end does not pass
        // by default.
        EXPECT_FALSE(leftovers().empty()) << "sipp writes its trace there";
    }
    // Destroying the Sipp object removes both files.
    EXPECT_EQ(leftovers(), std::vector<fs::path>{});
}

TEST(EngineLifecycle, CallsBeforeStartAndAfterShutdownDoNothing) {
    // Without the fixture: the engine is loaded but not started, with its own data folder.
    TempDir temp;
    ::setenv("XDG_DATA_HOME", (temp.path() / "data").c_str(), 1);
    EngineLibrary engine{ENGINE_DIR};
    ASSERT_TRUE(engine.load());
    // Before init, calls, shutdown and codec priorities all return -1.
    EXPECT_EQ(engine.makeCall(0, "sip:1@127.0.0.1"), -1);
    EXPECT_EQ(engine.shutdown(), -1);
    EXPECT_EQ(engine.setCodecPriority("PCMU/8000/1", 255), -1);
    // RTP encryption can be set before a start and returns 0, being recorded for the next init.
    EXPECT_EQ(engine.setRtpEncryption(1, 1, 2, 1, 3, 4, 5), 0) << "recorded for the next start";
    ASSERT_EQ(engine.init(0, 0), 0);
    EXPECT_EQ(engine.shutdown(), 0);
    // After shutdown, call actions are refused and a second shutdown returns -1.
    EXPECT_EQ(engine.releaseCall(0), -1);
    EXPECT_EQ(engine.shutdown(), -1);
    ASSERT_EQ(engine.init(0, 0), 0) << "starts anew after a shutdown";
    EXPECT_EQ(engine.shutdown(), 0);
    // The engine's log lands under XDG_DATA_HOME.
    EXPECT_TRUE(fs::exists(temp.path() / "data" / "Ringlark" / "engine.log"));
}

TEST_F(EnginePeers, SurvivesHostileMessages) {
    // A plain UDP socket sends hand-made datagrams straight to the engine's SIP port on loopback.
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(sipPort));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const std::string port = std::to_string(sipPort);
    // Builds an INVITE with a given From, extra header lines and Content-Length text; rand gives
    // each a different branch and Call-ID, so no two share a transaction or dialog.
    auto invite = [&](const std::string& from, const std::string& extra, const std::string& length) {
        return "INVITE sip:ringlark@127.0.0.1:" + port +
               " SIP/2.0\r\n"
               "Via: SIP/2.0/UDP 127.0.0.1:9;branch=z9hG4bK" +
               std::to_string(std::rand()) +
               "\r\n"
               "From: " +
               from + ";tag=1\r\nTo: <sip:ringlark@127.0.0.1>\r\nCall-ID: " + std::to_string(std::rand()) +
               "\r\nCSeq: 1 INVITE\r\nContact: <sip:x@127.0.0.1:9>\r\nMax-Forwards: 70\r\n" + extra +
               "Content-Length: " + length + "\r\n\r\n";
    };
    // From values with quotes and angle brackets inside, a 60000-byte header, a negative length, a
    // body far shorter than its 400-byte Content-Length, a request line alone, and binary bytes;
    // the last string has an explicit length of 12 so its leading zero byte is kept.
    const std::string messages[] = {
        invite("\"</\" <sip:</@127.0.0.1>", "", "0"),
        invite("\"\\\"</\" <sip:a@127.0.0.1>", "", "0"),
        invite("<sip:a@127.0.0.1>", "X-Long: " + std::string(60000, 'A') + "\r\n", "0"),
        invite("<sip:a@127.0.0.1>", "", "-5"),
        invite("<sip:a@127.0.0.1>", "Content-Type: application/sdp\r\n", "400") +
            "v=0\r\nm=audio 0 RTP/AVP 999999",
        "INVITE\r\n\r\n",
        std::string("\x00\xff\x13\x37 garbage", 12),
    };
    // sendto results are ignored; a datagram that does not arrive simply adds nothing to check.
    for (const auto& message : messages)
        ::sendto(fd, message.data(), message.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ::close(fd);
    // Whatever the stack took for a call is declined and gone before the next call
    // (a ringing call holds the sound devices). Slow builds take a while to parse.
    std::set<int> declined;
    // Runs until two whole seconds pass with no new incoming event; each new one is released and
    // its end awaited, which sets the count back to zero.
    for (int quietSeconds = 0; quietSeconds < 2;) {
        std::this_thread::sleep_for(1s);
        ++quietSeconds;
        for (const auto& event : events.all())
            if (event.rfind("incoming ", 0) == 0 && declined.insert(idIn(event)).second) {
                engine.releaseCall(idIn(event));
                EXPECT_TRUE(events.waitFor("call " + std::to_string(idIn(event)) + " 6", 10s));
                quietSeconds = 0;
            }
    }

    // Still a working engine.
    Sipp peer(Scenarios, "uas", freeUdpPort());
    // A normal call afterwards must still become established.
    const int id = establishedCallTo(peer);
    engine.releaseCall(id);
    EXPECT_EQ(peer.wait(10s), 0);
}

// Resident memory of this process, engine included, in kB.
long residentKb() {
    // Linux process status file; VmRSS is the resident set size.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    // -1 when no VmRSS line is found.
    return -1;
}

TEST_F(EnginePeers, WhileRegisteredOnlyTheRegistrarMayCall) {
    Sipp registrar(Scenarios, registrarAnswering(temp.path(), "200 OK"), freeUdpPort());
    // Once registered, the engine lets calls ring only when they come from the registrar's
    // address.
    const int account = registerWith(registrar.port(), "alice", "secret");
    ASSERT_TRUE(events.waitFor("reg " + std::to_string(account) + " 200", 15s))
        << testing::PrintToString(events.all());
    const std::string engineAddress = "127.0.0.1:" + std::to_string(sipPort);

    struct Stranger {
        std::string name, viaHost;
    };
    const Stranger strangers[] = {
        {"says where it is", "127.0.0.2"},
        {"claims the registrar's address in its Via", "127.0.0.1"},
        {"names a host in its Via", "localhost"},
    };
    for (const auto& s : strangers) {
        SCOPED_TRACE(s.name);
        // -i and -mi set sipp's local signalling and media addresses; via_host fills the
        // scenario's Via host.
        Sipp stranger(Scenarios, "uac-refused.xml", freeUdpPort(),
                      {"-i", "127.0.0.2", "-mi", "127.0.0.2", "-key", "via_host", s.viaHost, "-s", "ringlark",
                       engineAddress});
        // Each stranger's scenario must end with 0.
        EXPECT_EQ(stranger.wait(20s), 0) << stranger.messages();
    }
    std::this_thread::sleep_for(500ms);
    for (const auto& event : events.all())
        EXPECT_NE(event.rfind("incoming ", 0), 0u) << "a stranger's call rang: " << event;
    // The only event so far is the registration's "reg <account> 200".
    EXPECT_EQ(events.all().size(), 1u) << testing::PrintToString(events.all());

    // The same kind of call through the registrar's address rings and is answered.
    Sipp caller(Scenarios, "uac-answered.xml", freeUdpPort(), {"-s", "ringlark", engineAddress});
    const std::string incoming = events.waitForPrefix("incoming ", 10s);
    ASSERT_FALSE(incoming.empty()) << testing::PrintToString(events.all()) << caller.messages();
    const int id = idIn(incoming);
    EXPECT_EQ(engine.answerCall(id, 200), 0);
    ASSERT_TRUE(events.waitFor("call " + std::to_string(id) + " 5", 10s));
    EXPECT_EQ(engine.releaseCall(id), 0);
    EXPECT_EQ(caller.wait(20s), 0) << caller.messages();
    EXPECT_TRUE(events.waitFor("call " + std::to_string(id) + " 6", 10s));
}

// The engine's private folders in the runtime folder, by the process id in their names.
std::map<std::string, fs::path> privateFolders(const fs::path& runtime) {
    std::map<std::string, fs::path> found;
    for (const auto& entry : fs::directory_iterator(runtime)) {
        const std::string name = entry.path().filename().string();
        // The prefix is 16 characters, and the key is the text up to the next dash:
        // "<prefix>4242-keep" gives "4242", while "<prefix>notapid" has no further dash, so find
        // returns npos and the key is the rest, "notapid".
        if (name.rfind("ringlark-engine-", 0) == 0)
            found[name.substr(16, name.find('-', 16) - 16)] = entry.path();
    }
    return found;
}

// Callers that never cancel: their calls ring until the ring time-out ends them,
// and then a real caller gets through.
TEST_F(EnginePeers, FloodOfUnansweredCallsEndsAndFreesTheLines) {
    // Memory is sampled before the flood, after it and after the calls end, only to be printed.
    const long before = residentKb();
    const std::string engineAddress = "127.0.0.1:" + std::to_string(sipPort);
    {
        // The flood's callers never cancel; -r 500 and -m 5000 are sipp's call rate and total call
        // limit.
        Sipp flood(Scenarios, "uac-flood.xml", freeUdpPort(),
                   {"-nr", "-r", "500", "-m", "5000", "-s", "ringlark", engineAddress});
        // Leaving the scope ends the flood peer before the ringing calls are counted.
        EXPECT_EQ(flood.wait(60s), 0);
    }
    const long flooded = residentKb();
    // Ids of every call that rang during the flood.
    std::set<int> ringing;
    for (const auto& event : events.all())
        if (event.rfind("incoming ", 0) == 0)
            ringing.insert(idIn(event));
    EXPECT_FALSE(ringing.empty());
    // One generous wait for them all: the ring time-out plus the time to work through the flood.
    const auto deadline = std::chrono::steady_clock::now() + 150s;
    for (int id : ringing) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        EXPECT_TRUE(events.waitFor("call " + std::to_string(id) + " 6", std::max(left, 0ms)))
            << "call " << id << " rings on";
    }
    const long settled = residentKb();
    // The stack keeps no call history of its own, neither in a database nor in its configuration.
    const fs::path folder = privateFolders(runtime()).at(std::to_string(::getpid()));
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find("linphone.db"), std::string::npos) << entry.path();
    EXPECT_EQ(readText(folder / "linphonerc").find("[call_log_"), std::string::npos)
        << readText(folder / "linphonerc");
    // Informational only; no check compares these figures.
    std::cout << "resident kB: before " << before << ", after the flood " << flooded << ", calls ended "
              << settled << " (" << ringing.size() << " calls rang)\n";

    Sipp caller(Scenarios, "uac-answered.xml", freeUdpPort(), {"-s", "ringlark", engineAddress});
    std::string incoming;
    // Polls up to 100 times 100 ms for an incoming event whose id is none of the flood's.
    for (int tries = 0; tries < 100 && incoming.empty(); ++tries) {
        for (const auto& event : events.all())
            if (event.rfind("incoming ", 0) == 0 && !ringing.count(idIn(event)))
                incoming = event;
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_FALSE(incoming.empty()) << caller.messages();
    const int id = idIn(incoming);
    EXPECT_EQ(engine.answerCall(id, 200), 0);
    ASSERT_TRUE(events.waitFor("call " + std::to_string(id) + " 5", 10s));
    EXPECT_EQ(engine.releaseCall(id), 0);
    EXPECT_EQ(caller.wait(20s), 0) << caller.messages();
}

// Datagrams that would stall the SIP stack (a long token costs its parser time
// quadratic in the length) or make it wait for a body that never comes, which
// deafens it to their sender. A caller sends them from its own address first.
TEST_F(EnginePeers, HostileDatagramsNeitherStallNorDeafenTheEngine) {
    const std::string port = std::to_string(sipPort);
    // Builds an INVITE with a given Via host, From user, Content-Length text and body.
    auto request = [&](const std::string& viaHost, const std::string& user, const std::string& length,
                       const std::string& body) {
        return "INVITE sip:ringlark@127.0.0.1:" + port + " SIP/2.0\r\nVia: SIP/2.0/UDP " + viaHost +
               ";branch=z9hG4bK" + std::to_string(std::rand()) + "\r\nFrom: <sip:" + user +
               "@127.0.0.1>;tag=1\r\nTo: <sip:ringlark@127.0.0.1>\r\nCall-ID: " +
               std::to_string(std::rand()) +
               "\r\nCSeq: 1 INVITE\r\nMax-Forwards: 70\r\nContact: <sip:x@127.0.0.1:9>\r\nContent-Length: " +
               length + "\r\n\r\n" + body;
    };
    struct Case {
        std::string name, datagram;
    };
    // Very long Via hosts and user name, a body far shorter than its Content-Length, a compact l
    // header claiming a length on OPTIONS, and headers cut off without the blank line.
    const Case cases[] = {
        {"a Via host of 6 kB", request(std::string(6000, 'a'), "a", "0", "")},
        {"a Via host of 16 kB", request(std::string(16000, 'a'), "a", "0", "")},
        {"a user name of 3 kB", request("127.0.0.1", std::string(3000, '7'), "0", "")},
        {"a body far shorter than its Content-Length", request("127.0.0.1", "a", "65000", "v=0\r\n")},
        {"a compact l: header claiming too much", "OPTIONS sip:ringlark@127.0.0.1 SIP/2.0\r\nl: 900\r\n\r\n"},
        {"headers that never end", "INVITE sip:ringlark@127.0.0.1 SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The caller's port is chosen first so the datagram and the real call share one source
        // address.
        const int callerPort = freeUdpPort();
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in from{}, to{};
        from.sin_family = to.sin_family = AF_INET;
        from.sin_addr.s_addr = to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        from.sin_port = htons(static_cast<std::uint16_t>(callerPort));
        to.sin_port = htons(static_cast<std::uint16_t>(sipPort));
        // Binding to the caller's port makes the datagram come from it; sendto must send the whole
        // datagram at once.
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from), 0);
        ASSERT_EQ(::sendto(fd, c.datagram.data(), c.datagram.size(), 0, reinterpret_cast<sockaddr*>(&to),
                           sizeof to),
                  static_cast<ssize_t>(c.datagram.size()));
        ::close(fd);

        // A real call from the same address rings and goes through.
        Sipp caller(Scenarios, "uac-answered.xml", callerPort, {"-s", "ringlark", "127.0.0.1:" + port});
        // A real call from that same address must ring within 10 s; otherwise the engine stalled
        // or stopped hearing that sender.
        const std::string incoming = events.waitForPrefix("incoming ", 10s);
        ASSERT_FALSE(incoming.empty()) << caller.messages();
        const int id = idIn(incoming);
        EXPECT_NE(incoming.find("sip:5551234@"), std::string::npos) << incoming;
        EXPECT_EQ(engine.answerCall(id, 200), 0);
        ASSERT_TRUE(events.waitFor("call " + std::to_string(id) + " 5", 10s));
        EXPECT_EQ(engine.releaseCall(id), 0);
        EXPECT_EQ(caller.wait(20s), 0) << caller.messages();
        EXPECT_TRUE(events.waitFor("call " + std::to_string(id) + " 6", 10s));
        // Restarted on the same port with codecs set again as after every start, and the log
        // cleared so the next case's waitForPrefix sees only its own incoming event.
        engine.shutdown(); // a clean event log and engine for the next case
        events.clear();
        ASSERT_EQ(engine.init(0, sipPort), 0);
        enableCodecs();
    }
}

TEST_F(EnginePeers, PrivateStateStaysInTheRuntimeFolderAndNotAfterACrash) {
    const std::string self = std::to_string(::getpid());
    auto folders = privateFolders(runtime());
    // Exactly one private folder carries this process's id; it is owner-only and holds the stack's
    // configuration file.
    ASSERT_EQ(folders.count(self), 1u);
    EXPECT_EQ(fs::status(folders[self]).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(fs::exists(folders[self] / "linphonerc"));

    // A second engine that registers, then dies without cleaning up.
    Sipp registrar(Scenarios, registrarAnswering(temp.path(), "200 OK"), freeUdpPort());
    const fs::path output = temp.path() / "crashed.out";
    // A second engine process shares the runtime folder but has its own data folder; it prints
    // events to output, such as "reg 0 200" once registered.
    Process crashed(
        {ENGINE_PEER, ENGINE_DIR, std::to_string(freeUdpPort()), "bob", "secret",
         std::to_string(registrar.port())},
        output, {"XDG_RUNTIME_DIR=" + runtime().string(), "XDG_DATA_HOME=" + (temp.path() / "bob").string()});
    ASSERT_TRUE(waitForLine(output, "reg 0 200", 15s)) << readText(output);
    const std::string dead = std::to_string(crashed.pid());
    ASSERT_EQ(privateFolders(runtime()).count(dead), 1u);
    ::kill(crashed.pid(), SIGKILL);
    crashed.wait(10s);
    ASSERT_EQ(privateFolders(runtime()).count(dead), 1u) << "left behind";

    // Folders of live processes and folders not named by the engine stay.
    const std::string live = std::to_string(::getppid());
    fs::create_directory(runtime() / ("ringlark-engine-" + live + "-keep"));
    fs::create_directory(runtime() / "ringlark-engine-notapid");

    // Shutdown removes only this engine's folder; the next init removes the killed process's
    // folder and makes a new one for this process.
    ASSERT_EQ(engine.shutdown(), 0);
    EXPECT_EQ(privateFolders(runtime()).count(self), 0u) << "a clean stop removes its own";
    ASSERT_EQ(engine.init(0, sipPort), 0);
    folders = privateFolders(runtime());
    EXPECT_EQ(folders.count(dead), 0u) << "the next start removes the dead engine's folder";
    EXPECT_EQ(folders.count(live), 1u);
    EXPECT_EQ(folders.count("notapid"), 1u);
    EXPECT_EQ(folders.count(self), 1u);
}

TEST_F(EnginePeers, NumbersOutOfRangeAreRefusedOrBounded) {
    // Ports outside 0 to 65535 are refused both as the SIP port for init and as the RTP port, the
    // ninth argument of registerAccount.
    for (int port : {-1, 65536, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(port);
        EXPECT_EQ(engine.init(0, port), -1) << "SIP port";
        EXPECT_EQ(engine.registerAccount(uriAt(5060, "alice"), "", "*", "alice", "secret", nullptr, 1, 300,
                                         port, 0),
                  -1)
            << "RTP port";
    }
    // Keep-alive and re-registration periods: none, negative or absurd still register,
    // for a period a registrar can take.
    struct Case {
        int reregister, keepAlive;
    };
    // Extreme, negative, zero and just-over-limit values for re-registration and keep-alive; each
    // must still register and send an Expires between 1 and 86400.
    const Case cases[] = {{INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}, {-1, -1}, {0, 0}, {86401, 3601}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.reregister) + " " + std::to_string(c.keepAlive));
        Sipp registrar(Scenarios, registrarAnswering(temp.path(), "200 OK"), freeUdpPort());
        const std::string aor = uriAt(registrar.port(), "alice");
        const int account = engine.registerAccount(aor, aor, "*", "alice", "secret", nullptr, 1, c.reregister,
                                                   0, c.keepAlive);
        ASSERT_GE(account, 0);
        EXPECT_TRUE(events.waitFor("reg " + std::to_string(account) + " 200", 15s));
        std::smatch expires;
        const std::string messages = registrar.messages();
        // Matches an Expires header or an expires= parameter, with a sign allowed so a negative
        // value would be caught.
        ASSERT_TRUE(std::regex_search(messages, expires, std::regex("[Ee]xpires[:=] *(-?[0-9]+)")))
            << messages;
        EXPECT_GT(std::stol(expires[1]), 0);
        EXPECT_LE(std::stol(expires[1]), 86400);
        // Each case starts from a restarted engine with no account.
        ASSERT_EQ(engine.shutdown(), 0);
        ASSERT_EQ(engine.init(0, sipPort), 0);
    }
    // Every code listed returns -1 for call 0.
    for (int code : {INT_MIN, -1, 0, 100, 180, 199, 201, 700, INT_MAX})
        EXPECT_EQ(engine.answerCall(0, code), -1) << code;
    // An INT_MAX priority is accepted, while a codec name with an overlong clock rate is refused.
    EXPECT_EQ(engine.setCodecPriority("PCMU/8000/1", INT_MAX), 0);
    EXPECT_EQ(engine.setCodecPriority("PCMU/99999999999999999999/1", INT_MIN), -1);
}

TEST_F(EnginePeers, OverlongTextsAreRefused) {
    const std::string aor = uriAt(freeUdpPort(), "alice");
    const std::string huge(100000, '7');
    const std::string longUri = "sip:" + std::string(600, '7') + "@127.0.0.1";
    // A 70000-character user name and a 65-character password are refused; 40 characters of each
    // are accepted at the end.
    EXPECT_EQ(engine.registerAccount(aor, aor, "*", std::string(70000, 'u'), "secret", nullptr, 1, 300, 0, 0),
              -1);
    EXPECT_EQ(engine.registerAccount(aor, aor, "*", "alice", std::string(65, 'p'), nullptr, 1, 300, 0, 0),
              -1);
    // A 600-digit user part in either URI, a 100000-character third argument or a long URI through
    // the pointer argument are refused as well.
    EXPECT_EQ(engine.registerAccount(longUri, aor, "*", "alice", "secret", nullptr, 1, 300, 0, 0), -1);
    EXPECT_EQ(engine.registerAccount(aor, longUri, "*", "alice", "secret", nullptr, 1, 300, 0, 0), -1);
    EXPECT_EQ(engine.registerAccount(aor, aor, huge, "alice", "secret", nullptr, 1, 300, 0, 0), -1);
    EXPECT_EQ(engine.registerAccount(aor, aor, "*", "alice", "secret", &longUri, 1, 300, 0, 0), -1);
    EXPECT_EQ(engine.makeCall(-1, huge), -1);
    EXPECT_EQ(engine.makeCall(-1, longUri), -1);
    EXPECT_EQ(engine.setCodecPriority(huge, 255), -1);
    // Signalling key text of 12000 characters is refused, 100 characters are accepted.
    EXPECT_EQ(engine.setSipEncryption2(1, std::string(12000, 'k')), -1);
    EXPECT_EQ(engine.setRtpEncryption2(1, huge), -1);
    // The longest a real value takes is still fine.
    EXPECT_GE(engine.registerAccount(aor, aor, "*", std::string(40, 'u'), std::string(40, 'p'), nullptr, 1,
                                     300, 0, 0),
              0);
    EXPECT_EQ(engine.setSipEncryption2(1, std::string(100, 'k')), 0);
}

// A dialer's callback that does not return keeps the engine thread; the dialer's
// other threads get -1 after a while instead of hanging, and what they asked
// for does not happen later behind their back.
TEST_F(EnginePeers, ExportsGiveUpOnABusyEngine) {
    // The replaced incoming callback still logs the event, then holds the engine thread until
    // release or for 60 s.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The shared future is captured by value as a copy, while events is reached through the
    // captured fixture.
    engine.onCallIncoming([&, released](int call, const std::string& uri) {
        events.add("incoming " + std::to_string(call) + " " + uri);
        released.wait_for(60s);
    });
    Sipp peer(Scenarios, "uas", freeUdpPort());
    Sipp caller(Scenarios, "uac-answered.xml", freeUdpPort(),
                {"-s", "ringlark", "127.0.0.1:" + std::to_string(sipPort)});
    const std::string incoming = events.waitForPrefix("incoming ", 10s);
    ASSERT_FALSE(incoming.empty()) << caller.messages();

    // Called from the test thread while the engine thread is held, so it must give up with -1.
    EXPECT_EQ(engine.makeCall(-1, uriAt(peer.port())), -1) << "the engine thread is held";
    EXPECT_EQ(engine.setCodecPriority("PCMA/8000/1", 0), -1);
    // Releasing the callback lets the engine thread run again.
    release.set_value();
    EXPECT_EQ(engine.releaseCall(idIn(incoming)), 0);
    EXPECT_TRUE(events.waitFor("call " + std::to_string(idIn(incoming)) + " 6", 10s));

    const int id = establishedCallTo(peer);
    // The refused makeCall used no id, so the next call gets the id right after the incoming one.
    EXPECT_EQ(id, idIn(incoming) + 1) << "the call asked for while the engine was held never started";
    engine.releaseCall(id);
    EXPECT_EQ(peer.wait(10s), 0);
    const auto offer = offeredCodecs(peer.messages());
    // The refused change of PCMA to priority 0 never took effect later, so PCMA is still offered.
    EXPECT_NE(std::find(offer.begin(), offer.end(), "PCMA"), offer.end()) << "PCMA stays on";
}

// A stop gives up waiting on a held engine thread; the stack goes down once
// the thread is free, and no new start comes before that.
TEST_F(EnginePeers, ShutdownGivesUpOnAHeldEngine) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    engine.onCallIncoming([&, released](int call, const std::string& uri) {
        events.add("incoming " + std::to_string(call) + " " + uri);
        released.wait_for(60s);
    });
    Sipp caller(Scenarios, "uac-answered.xml", freeUdpPort(),
                {"-s", "ringlark", "127.0.0.1:" + std::to_string(sipPort)});
    ASSERT_FALSE(events.waitForPrefix("incoming ", 10s).empty()) << caller.messages();

    // Shutdown returns 0 without waiting for the held thread, while a new init is refused as long
    // as that thread still holds the old stack.
    EXPECT_EQ(engine.shutdown(), 0) << "returned although the engine thread is held";
    EXPECT_EQ(engine.init(0, freeUdpPort()), -1) << "no second engine beside the held one";
    release.set_value();
    int started = -1;
    // Retries init for up to about 10 s after release, until the old stack is down.
    for (int attempt = 0; attempt < 100 && started != 0; ++attempt) {
        std::this_thread::sleep_for(100ms);
        started = engine.init(0, freeUdpPort());
    }
    ASSERT_EQ(started, 0) << "starts again once the held thread has stopped its stack";
    // Codecs set again after the new start.
    enableCodecs();
    Sipp peer(Scenarios, "uas", freeUdpPort());
    const int id = establishedCallTo(peer);
    engine.releaseCall(id);
    EXPECT_EQ(peer.wait(10s), 0) << peer.messages();
}

TEST_F(EnginePeers, TwoEnginesCallEachOtherThroughKamailio) {
    const int proxyPort = freeUdpPort();
    // startKamailio runs the registrar and proxy on loopback, with "secret" as the password it
    // accepts.
    auto kamailio = startKamailio(temp.path(), proxyPort, "secret");
    ASSERT_TRUE(kamailio->running()) << readText(temp.path() / "kamailio.out");

    const fs::path bobOutput = temp.path() / "bob.out";
    // A second engine process registers through the proxy; its output uses the same event format,
    // with ids counted from 0.
    Process bob(
        {ENGINE_PEER, ENGINE_DIR, std::to_string(freeUdpPort()), "bob", "secret", std::to_string(proxyPort)},
        bobOutput, {"XDG_DATA_HOME=" + (temp.path() / "bob").string()});
    ASSERT_TRUE(waitForLine(bobOutput, "reg 0 200", 15s)) << readText(bobOutput);

    const int alice = registerWith(proxyPort, "alice", "secret");
    ASSERT_TRUE(events.waitFor("reg " + std::to_string(alice) + " 200", 15s))
        << testing::PrintToString(events.all());
    const int mallory = registerWith(proxyPort, "mallory", "guess");
    // A wrong password gets 401 from the proxy.
    EXPECT_TRUE(events.waitFor("reg " + std::to_string(mallory) + " 401", 15s))
        << "the proxy checks passwords";

    // The call goes through the proxy using the registered account's id in place of -1.
    const int call = engine.makeCall(alice, uriAt(proxyPort, "bob"));
    ASSERT_GE(call, 0);
    EXPECT_TRUE(events.waitFor("call " + std::to_string(call) + " 5", 15s))
        << testing::PrintToString(events.all());
    EXPECT_TRUE(waitForLine(bobOutput, "call 0 5", 10s)) << readText(bobOutput);
    // The far side sees the caller's address of record in its incoming event.
    EXPECT_NE(readText(bobOutput).find("incoming 0 sip:alice@127.0.0.1"), std::string::npos)
        << readText(bobOutput);

    EXPECT_EQ(engine.releaseCall(call), 0);
    EXPECT_TRUE(events.waitFor("call " + std::to_string(call) + " 6", 10s));
    EXPECT_TRUE(waitForLine(bobOutput, "call 0 6", 10s)) << readText(bobOutput);
    // The peer process must exit with 0 after terminate.
    bob.terminate();
    EXPECT_EQ(bob.wait(10s), 0);
}

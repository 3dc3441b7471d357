#pragma once
// Test helper: a Countly server on 127.0.0.1 over TLS (a CA made at run time), answering
// the /i endpoint as a Countly server does (200, {"result":"Success"}), recording every
// request, and failing or stalling on demand. Thread safe.
//
//     auto receiver = CountlyReceiver::Start();
//     HttpClient::SetCaFile(receiver->CaFile());
//     Settings::Set("analytics-host", receiver->Host());
//     ...
//     ASSERT_TRUE(receiver->WaitForReceived(3));
//     EXPECT_EQ(receiver->Received()[0].Param("begin_session"), "1");

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/result.h"

namespace vistel::devserver {
class DevServer;
}

namespace vistel::test {

class CountlyReceiver {
public:
    struct Request {
        std::string target;  // path and query as sent
        int status = 0;      // what the receiver answered
        // The query's parameters in order, decoded as a Countly server decodes them
        // (percent escapes, "+" as a blank).
        std::vector<std::pair<std::string, std::string>> params;

        bool Has(std::string_view name) const;
        // The first value of that name; "" when absent.
        std::string Param(std::string_view name) const;
        // The request's purpose: "begin_session", "events", "end_session" or
        // "session_duration" (a heartbeat), else "".
        std::string Kind() const;
    };

    static Result<std::unique_ptr<CountlyReceiver>> Start();
    ~CountlyReceiver();
    CountlyReceiver(const CountlyReceiver&) = delete;
    CountlyReceiver& operator=(const CountlyReceiver&) = delete;

    // "127.0.0.1:PORT": the analytics host setting that reaches this receiver.
    std::string Host() const;
    const std::string& CaFile() const;

    // Every request to /i, in the order they were answered.
    std::vector<Request> Requests() const;
    // Those answered with 200 (what a server has taken in).
    std::vector<Request> Received() const;
    std::vector<std::string> ReceivedKinds() const;
    bool WaitForRequests(size_t count, std::chrono::milliseconds deadline = std::chrono::seconds(20)) const;
    bool WaitForReceived(size_t count, std::chrono::milliseconds deadline = std::chrono::seconds(20)) const;

    // Every later request is answered with this status until Recover.
    void FailWith(int status);
    // Every later reply waits this long before its status line, until Recover.
    void Stall(int delayMs);
    void Recover();

    // Unreachable: nothing listens on the port any more (a connection is refused). The port
    // stays taken, so that no other program on the machine gets it before Restart.
    void Stop();
    // Listens again, on the same port with the same certificate; the record is kept.
    Result<void> Restart();

private:
    CountlyReceiver() = default;
    Result<void> Listen(int port);
    void HoldPort();
    void ReleasePort();

    struct State;
    std::shared_ptr<State> m_state;
    std::unique_ptr<devserver::DevServer> m_server;
    std::string m_tlsDir;
    std::string m_caFile;
    int m_port = 0;
    int m_portHold = -1;  // a socket bound to the port, not listening, while stopped
};

}  // namespace vistel::test

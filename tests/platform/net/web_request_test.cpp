// Main-thread requests awaited by routines, against the development server and local files.
#include "platform/net/web_request.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "devserver/dev_server.h"
#include "platform/core/object.h"
#include "platform/device/network.h"
#include "platform/media/image_decode.h"
#include "platform/net/net_workers.h"
#include "platform/store/files.h"
#include "support/engine_fixture.h"

namespace vistel {
namespace {

using devserver::DevServer;
using devserver::Reply;
using namespace std::chrono_literals;

// Awaits one request in a routine and records what it saw when it resumed.
class Fetcher : public Component {
    VISTEL_COMPONENT(Fetcher)
public:
    // Must be set before Await starts, because the routine waits on it straight away.
    std::shared_ptr<WebRequest> request;
    bool resumed = false;
    bool doneWhenResumed = false;
    int64_t frameResumed = -1;

    // The fields are written only after the wait ends, so resumed staying false shows that the
    // routine is still suspended. The frame number is taken at that same moment, and -1 means it
    // never got there.
    Routine Await() {
        co_await request;
        resumed = true;
        doneWhenResumed = request->isDone();
        frameResumed = Time::frameCount();
    }
};

// Builds a gradient in which red follows the column and green the row, so a shifted, flipped or
// transposed image would differ. In a 6 × 3 image the pixel at (5, 2) is (50, 20, 7, 255). Sides
// up to 26 keep x * 10 and y * 10 within a byte; beyond that the values wrap.
DecodedImage Checker(int w, int h) {
    DecodedImage img;
    img.width = w;
    img.height = h;
    img.rgba.resize(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &img.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = uint8_t(x * 10), p[1] = uint8_t(y * 10), p[2] = 7, p[3] = 255;
        }
    return img;
}

std::string AsString(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

class WebRequestTest : public test::EngineTest {
protected:
    // The client gets the server's CA file before any test sends a request. The process id in the
    // directory name keeps test processes that run at the same time out of each other's files.
    void SetUp() override {
        auto s = DevServer::Start({});
        ASSERT_TRUE(s) << s.error();
        server = std::move(*s);
        HttpClient::SetCaFile(server->CaFile());
        dir = std::filesystem::temp_directory_path() / ("vistel-webreq-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    // The workers stop first, while the server they talk to still exists. Resetting the network
    // statics then drops a reachability pinned by a test, which would otherwise leak into the next
    // one.
    void TearDown() override {
        NetWorkers::Shutdown();
        server.reset();
        HttpClient::ResetStatics();
        Network::ResetStatics();
        std::filesystem::remove_all(dir);
    }
    // Steps frames until the request is done; the work happens on other threads.
    bool StepUntilDone(WebRequest& r, std::chrono::milliseconds deadline = 20s) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        // Each pass runs one frame and then sleeps briefly to give the worker threads time. A
        // request that is already done returns true without stepping, and passing the deadline
        // returns false, so callers assert on the result.
        while (!r.isDone()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Step();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    std::unique_ptr<DevServer> server;
    std::filesystem::path dir;
};

TEST_F(WebRequestTest, ARoutineResumesOnceTheRequestIsDone) {
    server->Put("/2/AR_media_uploads.json", "{\"assets\":[]}");
    Reply slow;
    // The delay keeps the request pending while the checks below read its empty state. The body
    // still comes from the Put above, as the text compared at the end shows.
    slow.delayMs = 200;
    server->Script("/2/AR_media_uploads.json", {slow});
    auto* f = Object::Create("fetcher")->AddComponent<Fetcher>();
    f->request = WebRequest::Get(server->Url("/2/AR_media_uploads.json"), {{"AUTHORIZATION", "Basic dTpw"}});
    // Before it is done every result reads as empty.
    EXPECT_FALSE(f->request->isDone());
    EXPECT_EQ(f->request->status(), 0);
    EXPECT_EQ(f->request->text(), "");
    EXPECT_FALSE(f->request->success());
    f->StartCoroutine(f->Await());
    EXPECT_FALSE(f->resumed);

    const auto end = std::chrono::steady_clock::now() + 20s;
    // This waits for the routine rather than for the request, because isDone alone would not show
    // that the routine has run on. The time limit turns a routine that never resumes into a
    // failure instead of a hang.
    while (!f->resumed && std::chrono::steady_clock::now() < end) {
        Step();
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(f->resumed);
    EXPECT_TRUE(f->doneWhenResumed);
    EXPECT_GT(f->frameResumed, 0);
    WebRequest& r = *f->request;
    EXPECT_TRUE(r.success());
    EXPECT_EQ(r.status(), 200);
    EXPECT_EQ(r.text(), "{\"assets\":[]}");
    EXPECT_EQ(r.error(), "");
    EXPECT_FLOAT_EQ(r.progress(), 1.0f);
    auto records = server->Requests();
    // Exactly one record shows that waiting on the request did not send it again.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].hadAuthorization);
}

TEST_F(WebRequestTest, FailuresKeepTheStatusAndTheErrorText) {
    server->Always("/2/missing", Reply::Status(404));
    auto notFound = WebRequest::Get(server->Url("/2/missing"));
    ASSERT_TRUE(StepUntilDone(*notFound));
    EXPECT_FALSE(notFound->success());
    EXPECT_EQ(notFound->status(), 404);
    EXPECT_EQ(notFound->error(), "HTTP error (404) Not Found");

    server->Always("/2/quota", Reply::XError(400, "12 quota"));
    auto quota = WebRequest::Get(server->Url("/2/quota"));
    ASSERT_TRUE(StepUntilDone(*quota));
    EXPECT_EQ(quota->status(), 400);
    bool sawHeader = false;
    // Collects over all headers with |=, so a match is kept whatever follows it. The name is
    // compared in lower case.
    for (auto& [n, v] : quota->responseHeaders()) sawHeader |= (n == "x-error" && v == "12 quota");
    EXPECT_TRUE(sawHeader);

    // With the network pinned offline the request must fail by itself: status 0 because no
    // response came, but still with an error text. The count of 1 below belongs to the 404 request
    // above, so this one never reached the server.
    Network::SetReachability(NetworkReachability::NotReachable);
    auto offline = WebRequest::Get(server->Url("/2/missing"));
    ASSERT_TRUE(StepUntilDone(*offline));
    EXPECT_FALSE(offline->success());
    EXPECT_EQ(offline->status(), 0);
    EXPECT_FALSE(offline->error().empty());
    EXPECT_EQ(server->RequestCount("/2/missing"), 1);

    // Too long a body fails instead of filling the memory.
    Network::ResetStatics();
    server->Put("/2/big", std::string(5000, 'x'));
    // The body of 5000 bytes passes the limit of 4096. The status line arrived before that, so the
    // status stays 200 while success is false; callers can't judge a request by its status alone.
    auto big = WebRequest::Get(server->Url("/2/big"), {}, {.maxBodyBytes = 4096});
    ASSERT_TRUE(StepUntilDone(*big));
    EXPECT_FALSE(big->success());
    EXPECT_EQ(big->status(), 200);
    EXPECT_NE(big->error().find("longer than 4096"), std::string::npos);
}

TEST_F(WebRequestTest, TexturesFromFilesAndFromTheServer) {
    const auto png = EncodePng(Checker(6, 3));
    ASSERT_TRUE(png);
    const auto jpeg = EncodeJpeg(Checker(8, 8));
    ASSERT_TRUE(jpeg);
    // The space in the name checks that a file URL takes the plain path without percent-encoding.
    const std::string pngPath = (dir / "thumb a.png").string();
    ASSERT_TRUE(Files::WriteAtomic(pngPath, AsString(*png)));
    ASSERT_TRUE(Files::WriteAtomic((dir / "bad.png").string(), "not an image"));
    server->Put("/2/p/photo.jpg", AsString(*jpeg));

    auto local = WebRequest::GetTexture("file://" + pngPath, /*readable=*/false);
    auto remote = WebRequest::GetTexture(server->Url("/2/p/photo.jpg"), /*readable=*/true);
    auto bad = WebRequest::GetTexture("file://" + (dir / "bad.png").string(), false);
    auto missing = WebRequest::GetTexture("file://" + (dir / "none.png").string(), false);
    // All four requests are started before the first wait, so they may overlap. Each wait has its
    // own deadline, and the URL in the message tells which one ran out.
    for (auto* r : {local.get(), remote.get(), bad.get(), missing.get()}) ASSERT_TRUE(StepUntilDone(*r)) << r->url();

    ASSERT_TRUE(local->success()) << local->error();
    auto tex = local->texture();
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width(), 6);
    EXPECT_EQ(tex->height(), 3);
    EXPECT_FALSE(tex->readable);
    // A local file has no HTTP status, so 0 goes together with success here.
    EXPECT_EQ(local->status(), 0);
    EXPECT_EQ(local->texture(), tex);  // made once
    const DecodedImage expected = Checker(6, 3);
    // PNG is lossless, so every byte must match, including the order of the rows. The JPEG below
    // is lossy, and only its size and readable flag are checked.
    EXPECT_TRUE(std::equal(expected.rgba.begin(), expected.rgba.end(), tex->pixels().begin(), tex->pixels().end()));

    ASSERT_TRUE(remote->success()) << remote->error();
    EXPECT_EQ(remote->status(), 200);
    ASSERT_TRUE(remote->texture());
    EXPECT_EQ(remote->texture()->width(), 8);
    EXPECT_TRUE(remote->texture()->readable);

    EXPECT_FALSE(bad->success());
    EXPECT_EQ(bad->error(), "not a PNG or JPEG image");
    EXPECT_FALSE(bad->texture());
    EXPECT_FALSE(missing->success());
    EXPECT_FALSE(missing->error().empty());
}

TEST_F(WebRequestTest, DisposingEndsTheWorkAndDropsTheResults) {
    server->Put("/2/stall", std::string(200000, 's'));
    Reply stall;
    // The server sends part of the 200000 bytes and then hangs. Waiting for that stall makes sure
    // that Dispose hits a transfer in progress, not one still queued.
    stall.stallAfter = 1000;
    server->Always("/2/stall", stall);
    auto r = WebRequest::Get(server->Url("/2/stall"));
    ASSERT_TRUE(server->WaitForStalls(1, 20s));
    EXPECT_FALSE(r->isDone());
    r->Dispose();
    // No frame is stepped in between, so Dispose itself must mark the request as done.
    EXPECT_TRUE(r->isDone());
    EXPECT_FALSE(r->success());
    EXPECT_EQ(r->text(), "");
    // The worker gave up the stalled read: a new request is served by the pool at once.
    server->Put("/2/next", "next");
    auto next = WebRequest::Get(server->Url("/2/next"));
    // r is still in scope, so Dispose and not the destructor has to free its worker. One request
    // more than there are threads must finish after it: next, plus one for each pass.
    for (int i = 0; i < NetWorkers::kThreads; ++i) {
        auto more = WebRequest::Get(server->Url("/2/next"));
        ASSERT_TRUE(StepUntilDone(*more));
    }
    ASSERT_TRUE(StepUntilDone(*next));
    EXPECT_EQ(next->text(), "next");
}

}  // namespace
}  // namespace vistel

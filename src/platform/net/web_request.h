#pragma once
// Requests made on the main thread and awaited by routines:
//
//     auto req = WebRequest::Get(VistelAssetLoader::ApiEndpoint() + "AR_media_uploads.json",
//                                {{"AUTHORIZATION", VistelPasswordModal::UserInfoString()}});
//     co_await req;                                  // resumes once req->isDone()
//     if (req->success()) Parse(req->text()); else Log::Warning(req->error());
//
//     auto tex = WebRequest::GetTexture("file://" + file->LocalFilename(), /*readable=*/false);
//     co_await tex;
//     if (tex->success()) image->texture = tex->texture();
//
// The work (HTTP through HttpClient, file reads, PNG/JPEG decoding) runs on NetWorkers
// threads. A request is a main-thread object: isDone() turns true on the main thread, at the
// first call that finds the work finished, and stays true; the results are read only on the
// main thread, and before isDone() they read as empty (status 0, no text, no texture).
//
// Outcome: success() means a response with a status below 400 (and, for a texture, an image
// that decoded). status() is the HTTP status, 0 without a response (and for file loads).
// error() is the failure's text (an error status gives "HTTP error (404) Not Found").
// "file://" + an absolute path reads that file (the path is taken as it is, without
// percent-decoding); other addresses go through HttpClient with its rules.
// Dispose() (and dropping the last reference) ends the work early and frees the results.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/media/texture.h"
#include "platform/net/http_client.h"
#include "platform/routine/routine.h"

namespace vistel {

struct WebRequestOptions {
    int responseTimeoutMs = 30000;
    int readTimeoutMs = 30000;
    // Longer bodies fail instead of filling the memory.
    size_t maxBodyBytes = size_t(256) * 1024 * 1024;
};

class WebRequest final : public AsyncOperation {
public:
    static std::shared_ptr<WebRequest> Get(std::string url, HttpHeaders headers = {}, WebRequestOptions options = {});
    static std::shared_ptr<WebRequest> GetTexture(std::string url, bool readable, WebRequestOptions options = {});

    ~WebRequest() override;

    bool isDone() const override;
    // Bytes received over the announced length; 1 once done.
    float progress() const override;
    bool success() const;
    int64_t status() const;
    const std::string& text() const;
    // The body, moved out (text() is empty afterwards): for a long one that is kept.
    std::string TakeText();
    const std::string& error() const;
    // What the failure came from (HttpClient's classes; Other for file and decoding
    // failures); None before isDone() and on success.
    [[nodiscard]] HttpCause cause() const;
    const HttpHeaders& responseHeaders() const;
    // The decoded image as a texture, made on the first call; null unless a texture request
    // succeeded or after Dispose.
    std::shared_ptr<Texture2D> texture();
    const std::string& url() const { return m_url; }

    void Dispose();

    struct State;
    WebRequest(std::string url, bool readable, std::shared_ptr<State> state);

private:
    std::string m_url;
    bool m_readable;
    std::shared_ptr<State> m_state;
    mutable bool m_done = false;
    bool m_disposed = false;
    std::shared_ptr<Texture2D> m_texture;
};

}  // namespace vistel

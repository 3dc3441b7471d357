/*
 * Runs the playing cameras and draws the simulated ones. A camera that starts playing enters a
 * shared list, takes its first picture at once and makes sure a frame system is installed; that
 * system then polls the list each frame, and a camera captures when its interval has passed. The
 * source, the list and the installation mark are shared statics without locks, so the code must
 * stay on one thread.
 */
#include "platform/media/webcam.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/media/texture.h"

namespace vistel {

namespace {

struct WebCams {
    std::shared_ptr<WebCamSource> source;
    // Plain pointers that own nothing: a camera has to leave the list before it is destroyed,
    // which its destructor does through Stop.
    std::vector<WebCamTexture*> playing;
    // Held by the frame system: it expires with the engine that runs the system.
    std::weak_ptr<int> installed;
};

WebCams& Cams() {
    static WebCams c;
    return c;
}

std::shared_ptr<WebCamSource> Source() {
    WebCams& c = Cams();
    if (!c.source) c.source = std::make_shared<SimulatedWebCamSource>();
    return c.source;
}

void PollAll() {
    // A camera may stop (and leave the list) while the others are polled.
    std::vector<WebCamTexture*> cams = Cams().playing;
    // Walks a copy but looks each pointer up in the live list before using it, since an earlier
    // poll may have stopped or destroyed that camera.
    for (WebCamTexture* cam : cams)
        if (std::find(Cams().playing.begin(), Cams().playing.end(), cam) != Cams().playing.end()) cam->Poll();
}

void InstallFrameSystem() {
    WebCams& c = Cams();
    Engine* e = Engine::TryGet();
    // While the token lives the system is already in place, so further cameras do not add a second
    // one that would poll everything twice.
    if (!e || !c.installed.expired()) return;
    auto token = std::make_shared<int>(0);
    c.installed = token;
    // The lambda keeps the token alive. When the engine drops the system the weak pointer expires,
    // and the next Play installs it in the new engine.
    e->AddSystem(FramePhase::Scene, [token] { PollAll(); });
}

}  // namespace

std::vector<WebCamDevice> SimulatedWebCamSource::Devices() {
    const std::vector<WebCamResolution> sizes{{320, 240, 30}, {640, 480, 30}, {1280, 720, 30}};
    return {{"Simulated Back Camera", false, sizes}, {"Simulated Front Camera", true, sizes}};
}

bool SimulatedWebCamSource::Capture(const std::string& device, double seconds, Texture2D& frame) {
    const bool front = device == "Simulated Front Camera";
    if (!front && device != "Simulated Back Camera") return false;
    // Colour bars under a light band that sweeps across once every two seconds.
    const int w = frame.width(), h = frame.height();
    // Position of the band from 0 to 1 across the picture: at 3 seconds it is 0.5, the middle.
    const float sweep = float(std::fmod(seconds * 0.5, 1.0));
    auto px = frame.mutablePixels();
    static constexpr uint8_t bars[7][3] = {{235, 235, 235}, {235, 235, 16}, {16, 235, 235}, {16, 235, 16},
                                           {235, 16, 235},  {235, 16, 16},  {16, 16, 235}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Splits the width into seven bars: at 640 wide, x = 91 is still bar 0 and x = 92 is
            // bar 1.
            const int bar = std::min(6, x * 7 / std::max(w, 1));
            const float u = (float(x) + 0.5f) / float(w);
            // Full strength at the sweep position, falling to 0 an eighth of the width away.
            const float band = std::max(0.0f, 1 - std::abs(u - sweep) * 8);
            uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            for (int k = 0; k < 3; ++k) {
                // The front camera shows the bars in reverse order, so the two are easy to tell
                // apart. Brightness rises from 0.6 at the bottom row towards 1 at the top.
                float v = bars[front ? 6 - bar : bar][k] * (0.6f + 0.4f * float(y) / float(std::max(h, 1)));
                // Capped because the band can exceed a byte: 235 + 80 is 315.
                p[k] = uint8_t(std::min(255.0f, v + band * 80));
            }
            p[3] = 255;
        }
    return true;
}

WebCamTexture::WebCamTexture(std::string deviceName, int requestedWidth, int requestedHeight, int requestedFPS)
    : m_device(std::move(deviceName)),
      m_width(std::max(requestedWidth, 1)),
      m_height(std::max(requestedHeight, 1)),
      m_fps(std::max(requestedFPS, 1)),
      m_texture(Texture2D::Create(m_width, m_height)) {
    if (m_device.empty()) {
        auto list = devices();
        if (!list.empty()) m_device = list.front().name;
    }
}

WebCamTexture::~WebCamTexture() { Stop(); }

std::vector<WebCamDevice> WebCamTexture::devices() { return Source()->Devices(); }

// A camera that is already playing keeps the source it took in Play; the new one applies from its
// next Play.
void WebCamTexture::SetSource(std::shared_ptr<WebCamSource> source) { Cams().source = std::move(source); }

void WebCamTexture::ResetStatics() {
    WebCams& c = Cams();
    c.source.reset();
    c.playing.clear();
}

void WebCamTexture::Play() {
    if (m_playing) return;
    m_playing = true;
    // Held by the camera itself, so replacing the shared source does not pull it away during
    // playback.
    m_source = Source();
    Cams().playing.push_back(this);
    InstallFrameSystem();
    m_startedAt = Time::realtimeSinceStartup();
    Capture();
}

void WebCamTexture::Stop() {
    if (!m_playing) return;
    m_playing = false;
    std::erase(Cams().playing, this);
}

void WebCamTexture::Poll() {
    if (!m_playing) return;
    if (Time::realtimeSinceStartup() - m_lastAt + Time::kTolerance >= 1.0 / m_fps) Capture();
}

void WebCamTexture::Capture() {
    // Set before the attempt, so a source that gives no picture is asked again after a full
    // interval, not on every frame.
    m_lastAt = Time::realtimeSinceStartup();
    if (!m_source->Capture(m_device, m_lastAt - m_startedAt, *m_texture)) return;
    m_texture->Apply();
    ++m_frames;
}

}  // namespace vistel

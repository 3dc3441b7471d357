#pragma once
// Live cameras of the device: the list of cameras with the picture sizes each offers,
// and a camera opened at a size and frame rate, whose pictures arrive in a texture.
//
// Cameras come from a WebCamSource, the seam a host fills (a phone's camera service).
// Without one, the machine has the simulated cameras of SimulatedWebCamSource: one
// facing away from the user and one facing the user, each showing a moving test
// pattern, so that what shows a camera picture can be seen and tested anywhere.
//
// A playing camera takes a picture from its source at most `requestedFPS` times a
// second of real time, in the scene phase of each frame, and writes it into its
// texture (which keeps its last picture when the camera stops). Main thread only.

#include <memory>
#include <string>
#include <vector>

namespace vistel {

class Texture2D;

struct WebCamResolution {
    int width = 0, height = 0;
    int refreshRate = 30;
};

struct WebCamDevice {
    std::string name;
    bool isFrontFacing = false;
    std::vector<WebCamResolution> availableResolutions;
};

class WebCamSource {
public:
    virtual ~WebCamSource() = default;
    virtual std::vector<WebCamDevice> Devices() = 0;
    // Writes the camera's picture at `seconds` since it started into `frame` (whose size is
    // the one it was opened with); false when that camera gives no picture.
    virtual bool Capture(const std::string& device, double seconds, Texture2D& frame) = 0;
};

// Two cameras with a test pattern that moves with time.
class SimulatedWebCamSource final : public WebCamSource {
public:
    std::vector<WebCamDevice> Devices() override;
    bool Capture(const std::string& device, double seconds, Texture2D& frame) override;
};

class WebCamTexture {
public:
    // A camera of that name (the first camera when empty), pictures of that size.
    WebCamTexture(std::string deviceName, int requestedWidth, int requestedHeight, int requestedFPS);
    ~WebCamTexture();
    WebCamTexture(const WebCamTexture&) = delete;
    WebCamTexture& operator=(const WebCamTexture&) = delete;

    static std::vector<WebCamDevice> devices();
    // Replaces the machine's cameras (a host; tests). Null brings the simulated ones back.
    static void SetSource(std::shared_ptr<WebCamSource> source);
    static void ResetStatics();

    const std::string& deviceName() const { return m_device; }
    int requestedWidth() const { return m_width; }
    int requestedHeight() const { return m_height; }
    int requestedFPS() const { return m_fps; }
    // What the pictures are written into.
    const std::shared_ptr<Texture2D>& texture() const { return m_texture; }

    // Play takes the first picture at once.
    void Play();
    void Stop();
    bool isPlaying() const { return m_playing; }
    // Pictures taken since Play.
    int frameCount() const { return m_frames; }

    // Takes a picture when one is due; the frame loop calls it for every playing camera.
    void Poll();

private:
    void Capture();

    std::string m_device;
    int m_width, m_height, m_fps;
    std::shared_ptr<Texture2D> m_texture;
    std::shared_ptr<WebCamSource> m_source;
    bool m_playing = false;
    double m_startedAt = 0, m_lastAt = 0;
    int m_frames = 0;
};

}  // namespace vistel

#pragma once
// A video player that streams from an address into a texture, with prepare, a
// prepare-completed event, play, stop, pause and a volume per audio track.
//
// Decoding is not part of this build yet: Prepare and Play say so in the log and the
// player never starts playing, so Playing() stays false and no frame arrives. The
// control state (address, target, volumes) is real and kept as set, so callers that
// only steer the player (stop it, fade its sound) work against it unchanged. Main
// thread only.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"

namespace vistel {

class Texture;

class VideoPlayer : public Component {
    VISTEL_COMPONENT(VideoPlayer)
public:
    std::string url;
    std::shared_ptr<Texture> targetTexture;
    // Whether the player sets its audio volume itself (rather than through an audio source).
    bool directAudio = true;

    void Fields(FieldVisitor& v) override;

    void Prepare();
    void Play();
    void Stop();
    void Pause();
    bool isPlaying() const { return m_playing; }
    bool isPrepared() const { return m_prepared; }
    bool canSetDirectAudioVolume() const { return directAudio; }
    // Volume of an audio track, 0..1; 1 until set.
    float GetDirectAudioVolume(int track) const;
    void SetDirectAudioVolume(int track, float volume);

    Event<VideoPlayer&> prepareCompleted;

private:
    bool m_playing = false;
    bool m_prepared = false;
    std::vector<float> m_volumes;
};

}  // namespace vistel

/*
 * Keeps the control state of a video player: stopping and pausing clear flags, volumes are stored
 * per track, and preparing or playing just logs a warning.
 */
#include "platform/media/video_player.h"

#include <algorithm>

#include "platform/core/fields.h"
#include "platform/log/log.h"
#include "platform/media/texture.h"

namespace vistel {

void VideoPlayer::Fields(FieldVisitor& v) {
    v("url", url);
    v("targetTexture", targetTexture);
    v("directAudio", directAudio);
}

void VideoPlayer::Prepare() { Log::Warning("VideoPlayer.Prepare {0}: video decoding is not there yet", url); }

void VideoPlayer::Play() { Log::Warning("VideoPlayer.Play {0}: video decoding is not there yet", url); }

void VideoPlayer::Stop() {
    m_playing = false;
    m_prepared = false;
}

void VideoPlayer::Pause() { m_playing = false; }

float VideoPlayer::GetDirectAudioVolume(int track) const {
    // Unset tracks and negative numbers read as full volume.
    if (track < 0 || size_t(track) >= m_volumes.size()) return 1;
    return m_volumes[size_t(track)];
}

void VideoPlayer::SetDirectAudioVolume(int track, float volume) {
    if (track < 0) return;
    // Fills the gap with full volume: setting track 2 first creates tracks 0 and 1 at 1.
    if (size_t(track) >= m_volumes.size()) m_volumes.resize(size_t(track) + 1, 1.0f);
    m_volumes[size_t(track)] = std::clamp(volume, 0.0f, 1.0f);
}

}  // namespace vistel

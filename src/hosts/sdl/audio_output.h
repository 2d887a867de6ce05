// Sound output through one SDL audio device in queue mode.
#pragma once

#include <cstdint>
#include <string>

class SdlHost;

// Starts SDL's audio and opens the device with the exact format (48 kHz, S16LSB, mono) while
// sound is on (else when the player turns it on); a failure is reported (once per problem in a
// box) and the game runs on without sound.
void open_audio(SdlHost& host);
// Pauses the device once its queue has run dry (the game paused, a menu or a box open); the next
// queued frame starts it again.
void rest_audio_device(SdlHost& host);
// Before a modal box or window: the sound stops at once and the device waits until the game goes on.
void silence_for_modal(SdlHost& host);
// Queues the board's samples of the last frame, resampled to keep the queue near its target depth;
// a backlog well above the target (after a stall) is dropped first and the queue primed again.
void queue_frame_audio(SdlHost& host);
// Drops whatever sound is queued on the open device; the next frame primes the queue again.
void drop_queued_audio(SdlHost& host);
// Writes the queue depth statistics of the session to standard error ("[audio] ..." line).
void report_audio_statistics(const SdlHost& host);
// The message for an obtained format that differs from the requested one.
std::string unexpected_audio_format_text(int frequency, int format, int channels);

/*
 * Keeps each signal as a constant table of tones that its play function hands over whole to the
 * platform's player.
 */
#include "screens/sounds.h"

#include "platform/console.h"

namespace screens {

namespace {
constexpr platform::Tone kAlarm[] = {{1100, 50}, {550, 100}, {1350, 150}, {750, 50}, {1900, 25}};
constexpr platform::Tone kCall[] = {{2000, 50}, {550, 100}, {440, 150}, {1200, 50}};
}  // namespace

void playAlarm() {
  platform::playTones(kAlarm);
}
void playCall() {
  platform::playTones(kCall);
}

}  // namespace screens

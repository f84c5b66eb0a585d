// Named values the window keeps and stores: the play mode (the settings' circle), what the
// play button offers, and the pictures of the bitmap list by index.
#pragma once
#include <cstdint>
#include <optional>

// The stored play mode.
enum class PlayMode : int32_t { ListLoop = 1001, Random = 1002, SingleLoop = 1003 };

constexpr int32_t Stored(PlayMode m) { return static_cast<int32_t>(m); }

// The mode a stored value names, or none for any other value.
constexpr std::optional<PlayMode> PlayModeOf(int32_t stored) {
  if (stored < Stored(PlayMode::ListLoop) || stored > Stored(PlayMode::SingleLoop)) return std::nullopt;
  return static_cast<PlayMode>(stored);
}

// What the play button (and the thumbnail's) offers: PSTATUS.
enum class PlayButtonState : int32_t { Unset = 0, Play = 1, Pause = 2 };

// The pictures of the bitmap list, by their index.
enum class TPicture : int {
  Close = 0,
  Minimise = 1,
  Settings = 2,
  SingleLoop = 3,
  InOrder = 4,
  ListLoop = 5,
  Random = 6,
  Play = 7,
  Pause = 8,
  Next = 9,
  Volume = 10,
  Back = 11,
  MenuClose = 12,
  MenuSettings = 13,
  MenuMinimise = 14,
  Muted = 15,
  Delete = 16,
  DefaultAlbum = 17,
  Add = 18,
  PlayingMark = 19,
  Search = 20,
  Suggest = 21,
};
constexpr int kPictureCount = 22;

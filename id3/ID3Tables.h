// The engine's two constant tables: the ID3v1 genre texts and the readable frame descriptions.
#pragma once

#include <cstddef>
#include <string>

constexpr std::size_t GenreCount = 80;
// Entry n is the text for ID3v1 genre byte n: "(n) Name".
extern const char* const GenreList[GenreCount];

constexpr std::size_t FrameDescriptionCount = 75;
// Entries "ID=Description", in alphabetical order of their IDs.
extern const char* const FrameDescriptions[FrameDescriptionCount];

// The description of the first entry whose ID equals the given one without regard to letter
// case; False when there is none.
bool FindFrameDescription(const std::string& frameID, std::string& description);

// The four-character ID3v2.3/2.4 equivalent of a three-character ID3v2.2 frame ID; nullptr when
// there is none (or the frame's body changed its layout between the versions).
const char* FrameIDFromVersion2(const char* id3);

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

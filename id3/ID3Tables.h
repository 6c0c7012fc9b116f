// The engine's two constant tables: the ID3v1 genre texts and the readable frame descriptions.
#pragma once

#include <cstddef>
#include <string>

#include "Streams.h"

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
// there is none.
const char* FrameIDFromVersion2(const char* id3);
// Turns the body of a version 2.2 frame into that of its later equivalent where the layout
// changed: PIC's image format into APIC's MIME type ("image/jpeg", "image/png", else "image/" and
// the format in lower case), LNK's linked three-character ID into LINK's four. False when the
// body cannot be carried over (too short, or linking to a frame without an equivalent).
bool ConvertVersion2Body(const char* id3, TMemoryStream& body);

/*
 * Maps ID3 genre numbers and frame IDs to readable text and carries version 2.2 frames over to
 * their later form. The arrays are constant and are searched from front to back, so the functions
 * share no changing state. Carrying a frame over takes two separate steps, FrameIDFromVersion2 for
 * the ID and ConvertVersion2Body for the body, and both expect the old three-character ID. The
 * second calls the first again for the ID stored inside a LNK body.
 */
#include "ID3Tables.h"

#include <cctype>
#include <cstdint>
#include <cstring>

// The position in the array is the genre number, so entries cannot be reordered: GenreList[17] is
// "(17) Rock".
const char* const GenreList[GenreCount] = {
    "(0) Blues",
    "(1) Classic Rock",
    "(2) Country",
    "(3) Dance",
    "(4) Disco",
    "(5) Funk",
    "(6) Grunge",
    "(7) Hip - Hop",
    "(8) Jazz",
    "(9) Metal",
    "(10) New Age",
    "(11) Oldies",
    "(12) Other",
    "(13) Pop",
    "(14) R&B",
    "(15) Rap",
    "(16) Reggae",
    "(17) Rock",
    "(18) Techno",
    "(19) Industrial",
    "(20) Alternative",
    "(21) Ska",
    "(22) Death Metal",
    "(23) Pranks",
    "(24) Soundtrack",
    "(25) Euro - Techno",
    "(26) Ambient",
    "(27) Trip - Hop",
    "(28) Vocal",
    "(29) Jazz + Funk",
    "(30) Fusion",
    "(31) Trance",
    "(32) Classical",
    "(33) Instrumental",
    "(34) Acid",
    "(35) House",
    "(36) Game",
    "(37) Sound Clip",
    "(38) Gospel",
    "(39) Noise",
    "(40) AlternRock",
    "(41) Bass",
    "(42) Soul",
    "(43) Punk",
    "(44) Space",
    "(45) Meditative",
    "(46) Instrumental Pop",
    "(47) Instrumental Rock",
    "(48) Ethnic",
    "(49) Gothic",
    "(50) Darkwave",
    "(51) Techno - Industrial",
    "(52) Electronic",
    "(53) Pop - Folk",
    "(54) Eurodance",
    "(55) Dream",
    "(56) Southern Rock",
    "(57) Comedy",
    "(58) Cult",
    "(59) Gangsta",
    "(60) Top 40",
    "(61) Christian Rap",
    "(62) Pop / Funk",
    "(63) Jungle",
    "(64) Native American",
    "(65) Cabaret",
    "(66) New Wave",
    "(67) Psychadelic",
    "(68) Rave",
    "(69) Showtunes",
    "(70) Trailer",
    "(71) Lo - Fi",
    "(72) Tribal",
    "(73) Acid Punk",
    "(74) Acid Jazz",
    "(75) Polka",
    "(76) Retro",
    "(77) Musical",
    "(78) Rock & Roll",
    "(79) Hard Rock",
};

// FindFrameDescription measures the ID by the first "=" of an entry, so no entry may lack one.
// FrameDescriptionCount has to match the list: a larger count would leave null pointers at the
// end, which the search would hand to strchr.
const char* const FrameDescriptions[FrameDescriptionCount] = {
    "COMM=Comments",
    "EQU2=Equalisation (2)",
    "ETCO=Event timing codes",
    "GEOB=General encapsulated object",
    "LINK=Linked information",
    "MCDI=Music CD identifier",
    "MLLT=MPEG location lookup table",
    "PCNT=Play counter",
    "POPM=Popularimeter",
    "PRIV=Private frame",
    "RBUF=Recommended buffer size",
    "RVA2=Relative volume adjustment (2)",
    "RVRB=Reverb",
    "SIGN=Signature frame",
    "SYLT=Synchronised lyric/text",
    "SYTC=Synchronised tempo codes",
    "TALB=Album",
    "TBPM=BPM (beats per minute)",
    "TCOM=Composer",
    "TCON=Content type",
    "TCOP=Copyright message",
    "TDEN=Encoding time",
    "TDLY=Playlist delay",
    "TDOR=Original release time",
    "TDRC=Recording time",
    "TDRL=Release time",
    "TDTG=Tagging time",
    "TENC=Encoded by",
    "TEXT=Lyricist/Text writer",
    "TFLT=File type",
    "TIPL=Involved people list",
    "TIT1=Content group description",
    "TIT2=Title",
    "TIT3=Subtitle",
    "TKEY=Initial key",
    "TLAN=Language(s)",
    "TLEN=Length",
    "TMCL=Musician credits list",
    "TMED=Media type",
    "TMOO=Mood",
    "TOAL=Original album",
    "TOFN=Original filename",
    "TOLY=Original lyricist(s)/text writer(s)",
    "TOPE=Original artist(s)/performer(s)",
    "TOWN=File owner/licensee",
    "TPE1=Lead performer(s)/Soloist(s)",
    "TPE2=Band",
    "TPE3=Conductor/performer refinement",
    "TPE4=Interpreted, remixed, or otherwise modified by",
    "TPOS=Part of a set",
    "TPRO=Produced notice",
    "TPUB=Publisher",
    "TRCK=Track number/Position in set",
    "TRSN=Internet radio station name",
    "TRSO=Internet radio station owner",
    "TSOA=Album sort order",
    "TSOP=Performer sort order",
    "TSOT=Title sort order",
    "TSRC=ISRC (international standard recording code)",
    "TSSE=Software/Hardware and settings used for encoding",
    "TSST=Set subtitle",
    "TXXX=User defined text information frame",
    "TYER=Year",
    "UFID=Unique file identifier",
    "USER=Terms of use",
    "USLT=Unsynchronised lyric/text transcription",
    "WCOM=Commercial information",
    "WCOP=Copyright/Legal information",
    "WOAF=Official audio file webpage",
    "WOAR=Official artist/performer webpage",
    "WOAS=Official audio source webpage",
    "WORS=Official Internet radio station homepage",
    "WPAY=Payment",
    "WPUB=Publishers official webpage",
    "WXXX=User defined URL link frame",
};

namespace
{
// Compares aLength characters of a, which need no terminator after them, with the whole of b. Only
// the letters a to z are folded, so the result does not depend on the locale and other bytes have
// to match exactly.
bool SameTextAscii(const char* a, std::size_t aLength, const std::string& b)
{
    // Settling the length first keeps b[i] within range in the loop.
    if (aLength != b.size())
        return false;
    for (std::size_t i = 0; i < aLength; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}
} // namespace

// For "tit2" the entry "TIT2=Title" has its "=" at offset 4, the four characters match after
// folding, and description becomes "Title". Without a match description keeps its earlier value.
bool FindFrameDescription(const std::string& frameID, std::string& description)
{
    for (const char* entry : FrameDescriptions) {
        const char* equals = std::strchr(entry, '=');
        if (SameTextAscii(entry, static_cast<std::size_t>(equals - entry), frameID)) {
            description = equals + 1;
            return true;
        }
    }
    return false;
}

namespace
{
// version2 has to hold three characters and later four, since exactly that many bytes are compared
// and copied without a look for a terminator.
struct FrameIDPair {
    const char* version2;
    const char* later;
};

// Every ID3v2.2 frame with a later equivalent. PIC and LNK changed their bodies (see
// ConvertVersion2Body); the others kept them. TCP, TS2, TSA, TSC, TSP and TST are not in the
// version 2.2 list but common in files (compilation flag and sort orders).
constexpr FrameIDPair kVersion2FrameIDs[] = {
    {"BUF", "RBUF"}, {"CNT", "PCNT"}, {"COM", "COMM"}, {"CRA", "AENC"}, {"ETC", "ETCO"}, {"EQU", "EQUA"},
    {"GEO", "GEOB"}, {"IPL", "IPLS"}, {"LNK", "LINK"}, {"MCI", "MCDI"}, {"MLL", "MLLT"}, {"PIC", "APIC"},
    {"POP", "POPM"}, {"REV", "RVRB"}, {"RVA", "RVAD"}, {"SLT", "SYLT"}, {"STC", "SYTC"}, {"TAL", "TALB"},
    {"TBP", "TBPM"}, {"TCM", "TCOM"}, {"TCO", "TCON"}, {"TCP", "TCMP"}, {"TCR", "TCOP"}, {"TDA", "TDAT"},
    {"TDY", "TDLY"}, {"TEN", "TENC"}, {"TFT", "TFLT"}, {"TIM", "TIME"}, {"TKE", "TKEY"}, {"TLA", "TLAN"},
    {"TLE", "TLEN"}, {"TMT", "TMED"}, {"TOA", "TOPE"}, {"TOF", "TOFN"}, {"TOL", "TOLY"}, {"TOR", "TORY"},
    {"TOT", "TOAL"}, {"TP1", "TPE1"}, {"TP2", "TPE2"}, {"TP3", "TPE3"}, {"TP4", "TPE4"}, {"TPA", "TPOS"},
    {"TPB", "TPUB"}, {"TRC", "TSRC"}, {"TRD", "TRDA"}, {"TRK", "TRCK"}, {"TS2", "TSO2"}, {"TSA", "TSOA"},
    {"TSC", "TSOC"}, {"TSI", "TSIZ"}, {"TSP", "TSOP"}, {"TSS", "TSSE"}, {"TST", "TSOT"}, {"TT1", "TIT1"},
    {"TT2", "TIT2"}, {"TT3", "TIT3"}, {"TXT", "TEXT"}, {"TXX", "TXXX"}, {"TYE", "TYER"}, {"UFI", "UFID"},
    {"ULT", "USLT"}, {"WAF", "WOAF"}, {"WAR", "WOAR"}, {"WAS", "WOAS"}, {"WCM", "WCOM"}, {"WCP", "WCOP"},
    {"WPB", "WPUB"}, {"WXX", "WXXX"},
};
} // namespace

// Reads three bytes of id3, which needs no terminator but must not be shorter. Unlike
// FindFrameDescription it respects letter case. The result points into constant data, so the
// caller never frees it.
const char* FrameIDFromVersion2(const char* id3)
{
    for (const FrameIDPair& pair : kVersion2FrameIDs) {
        if (std::memcmp(pair.version2, id3, 3) == 0)
            return pair.later;
    }
    return nullptr;
}

namespace
{
// The MIME type of a version 2.2 picture's three-letter image format.
std::string PictureMimeType(const std::uint8_t* format)
{
    // The format ends after three bytes or at an earlier zero byte: "PNG" gives "png" and so
    // "image/png".
    std::string lower;
    for (int i = 0; i < 3 && format[i] != 0; ++i)
        lower += static_cast<char>(std::tolower(format[i]));
    // The MIME type spells this format with four letters, so the general rule below would give the
    // wrong name.
    if (lower == "jpg")
        return "image/jpeg";
    return "image/" + lower;
}
} // namespace

// The new body is complete in converted before the stream is touched, so False leaves the body as
// it was. True for a frame other than PIC and LNK does not mean that its ID has a later
// equivalent; FrameIDFromVersion2 tells that.
bool ConvertVersion2Body(const char* id3, TMemoryStream& body)
{
    const std::string bytes(reinterpret_cast<const char*>(body.Memory()),
                            static_cast<std::size_t>(body.GetSize()));
    std::string converted;
    if (std::memcmp(id3, "PIC", 3) == 0) {
        // Encoding, three-letter image format, picture type, description, data: the format becomes
        // a MIME type ended by a zero byte.
        if (bytes.size() < 5)
            return false;
        // The body 00 "JPG" 03 and so on becomes 00 "image/jpeg" 00 03 and so on: bytes 1 to 3 are
        // replaced, and everything from the picture type at offset 4 follows unchanged. The zero
        // byte is built with an explicit length because the literal "\0" would append nothing.
        converted = bytes.substr(0, 1) +
                    PictureMimeType(reinterpret_cast<const std::uint8_t*>(bytes.data()) + 1) +
                    std::string(1, '\0') + bytes.substr(4);
    } else if (std::memcmp(id3, "LNK", 3) == 0) {
        // The linked frame's ID grows to four characters; a link to a frame without a later
        // equivalent has nothing to point at.
        const char* linked = bytes.size() >= 3 ? FrameIDFromVersion2(bytes.data()) : nullptr;
        // Null covers both a body too short to hold an ID and an ID that the table lacks.
        if (linked == nullptr)
            return false;
        // A body starting with "TT2" now starts with "TIT2" and is one byte longer.
        converted = std::string(linked, 4) + bytes.substr(3);
    } else {
        return true;
    }
    body.SetSize(0);
    body.WriteBuffer(converted.data(), static_cast<std::int32_t>(converted.size()));
    // Writing leaves the position at the end; the next reader is to start at the first byte.
    body.SetPosition(0);
    return true;
}

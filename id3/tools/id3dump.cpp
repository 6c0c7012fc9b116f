// id3dump: prints what the tag engine reads from each file named on the command line, one block
// of "Name=value" lines per file followed by a blank line. "-s" searches the whole file for a
// tag that does not start at offset 0. "-w ARTIST TITLE" first sets the artist and the title and
// writes the tag back ("-1" with it writes the ID3v1 record too), "-e" first erases the tag; the
// block then shows the file as read again. Exit code 1 when any file gave an error, 2 on bad
// usage.
#include <cstdio>
#include <exception>
#include <string>

#include "ID3Engine.h"

namespace
{

void Line(const char* name, const std::string& value)
{
    std::printf("%s=%s\n", name, value.c_str());
}

std::string FrameIDs(const TID3Frames& frames)
{
    std::string ids;
    for (int i = 0; i < frames.Count(); ++i) {
        if (i > 0)
            ids += ',';
        ids += frames.GetItem(i)->Name();
    }
    return ids;
}

void Dump(TID3Engine& engine)
{
    const TID3Header& header = engine.Header();
    Line("Active", engine.Active() ? "1" : "0");
    // A header that was read leaves a tag size of 0 or more; -1 (or an inactive engine) means none.
    const bool headerFound = engine.Active() && header.FSize >= 0;
    Line("Version", headerFound
                        ? std::to_string(header.VersionNumber) + "." + std::to_string(header.VersionRevision)
                        : std::string("none"));
    Line("TagStart", std::to_string(engine.TagStart()));
    Line("TagLength", std::to_string(engine.TagLength()));
    Line("Padding", std::to_string(engine.Padding()));
    Line("Artist", engine.Artist());
    Line("Title", engine.Title());
    Line("Album", engine.Album());
    Line("Year", engine.Year());
    Line("Track", engine.Track());
    Line("Genre", engine.Genre());
    Line("Frames", FrameIDs(engine.Frames()));
}

} // namespace

int main(int argc, char** argv)
{
    bool fullSeek = false;
    bool erase = false;
    bool write = false;
    bool withID3v1 = false;
    std::string artist, title;
    int first = 1;
    for (; first < argc && argv[first][0] == '-'; ++first) {
        const std::string option = argv[first];
        if (option == "-s") {
            fullSeek = true;
        } else if (option == "-e") {
            erase = true;
        } else if (option == "-1") {
            withID3v1 = true;
        } else if (option == "-w" && first + 2 < argc) {
            write = true;
            artist = argv[++first];
            title = argv[++first];
        } else {
            break;
        }
    }
    if (first >= argc || (erase && write)) {
        std::fprintf(stderr, "usage: id3dump [-s] [-w ARTIST TITLE [-1] | -e] file...\n");
        return 2;
    }
    int status = 0;
    for (int i = first; i < argc; ++i) {
        Line("File", argv[i]);
        try {
            TID3Engine engine(nullptr);
            engine.FullID3TagSeek = fullSeek;
            engine.SetFileName(argv[i]);
            engine.SetActive(true);
            if (write) {
                engine.SetArtist(artist);
                engine.SetTitle(title);
                engine.WriteID3V1 = withID3v1;
                engine.WriteTag();
            } else if (erase) {
                engine.EraseTag();
            }
            if (write || erase)
                engine.ReadTag();
            Dump(engine);
        } catch (const std::exception& e) {
            Line("Error", e.what());
            status = 1;
        }
        std::printf("\n");
    }
    return status;
}

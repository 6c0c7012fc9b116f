#!/usr/bin/python3
"""Reads the files that id3dump wrote or erased (CheckWithMutagen.cmake) with mutagen and compares:
a written tag gives mutagen and the engine the artist and title that were written and the same
frame list, and the audio after it is the original's; an erased file holds no ID3v2 tag and exactly
the original's bytes after its tag; a file only read gives both the same artist and title.
Usage: check_with_mutagen.py WORK FIXTURES ARTIST TITLE"""
import os
import sys

from mutagen.id3 import ID3, ID3NoHeaderError


def listing(path):
    """The blocks of id3dump's output, keyed by file name."""
    blocks = {}
    with open(path, encoding="latin-1") as f:
        for block in f.read().split("\n\n"):
            fields = dict(line.split("=", 1) for line in block.splitlines() if "=" in line)
            if "File" in fields:
                blocks[fields["File"]] = fields
    return blocks


def tag_length(data):
    """Bytes the ID3v2 tag at the start takes (0 without one): its declared size, and a footer only
    where a version 2.4 header announces one and "3DI" with its version and size stands."""
    if data[:3] != b"ID3":
        return 0
    size = (data[6] << 21) | (data[7] << 14) | (data[8] << 7) | data[9]
    footer = data[10 + size:20 + size]
    has_footer = (data[3] == 4 and data[5] & 0x10 and footer[:4] == b"3DI" + data[3:4]
                  and footer[6:10] == data[6:10])
    return 10 + size + (10 if has_footer else 0)


def main():
    work, fixtures, artist, title = sys.argv[1:5]
    failures = []
    for mode in ("write", "erase", "read"):
        for name, fields in listing(os.path.join(work, mode + ".txt")).items():
            path = os.path.join(work, mode, name)
            with open(path, "rb") as f:
                data = f.read()
            with open(os.path.join(fixtures, name), "rb") as f:
                original = f.read()
            audio = original[tag_length(original):]
            if "Error" in fields:
                failures.append("%s: the engine failed: %s" % (name, fields["Error"]))
                continue
            if mode == "read":
                tags = ID3(path, load_v1=False)
                got = (str(tags.get("TPE1", "")), str(tags.get("TIT2", "")))
                if got != (fields["Artist"], fields["Title"]):
                    failures.append("%s: mutagen reads %r, the engine %r" %
                                    (name, got, (fields["Artist"], fields["Title"])))
                continue
            if mode == "erase":
                try:
                    ID3(path, load_v1=False)
                    failures.append("%s: mutagen still finds an ID3v2 tag" % name)
                except ID3NoHeaderError:
                    pass
                if data != audio:
                    failures.append("%s: the bytes after the erased tag changed" % name)
                continue
            tags = ID3(path, translate=False, load_v1=False)
            got = (str(tags.get("TPE1", "")), str(tags.get("TIT2", "")), ",".join(f.FrameID for f in tags.values()))
            expected = (fields["Artist"], fields["Title"], fields["Frames"])
            if got != expected:
                failures.append("%s: mutagen reads %r, the engine %r" % (name, got, expected))
            if expected[:2] != (artist, title):
                failures.append("%s: read back as %r, not as written" % (name, expected[:2]))
            written = data[int(fields["TagLength"]):]
            # The ID3v1 record at the end is rewritten, or added after the audio.
            if audio[-128:-125] == b"TAG":
                audio = audio[:-128]
            if written[:-128] != audio or written[-128:-125] != b"TAG":
                failures.append("%s: the audio after the written tag changed" % name)
    for failure in failures:
        print(failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Writes the tag engine's fixture files with mutagen, an independent tagger.

Layouts mutagen cannot write (ID3v2.2, a compressed frame, a picture frame ahead of the artist,
a bare ID3v1 record) are put together here byte by byte and then read back with mutagen, so that
every fixture is checked by a second reader. Run it again only to change the fixtures; the
files are kept in the repository, so the tests need no Python.
"""
import os
import struct
import sys
import zlib

from mutagen.id3 import (ID3, APIC, COMM, TALB, TCON, TIT2, TPE1, TRCK, TYER, TDRC, TENC, TIT3,
                         Encoding, ID3NoHeaderError)
from mutagen.id3._tags import save_frame
from mutagen.id3._util import ID3SaveConfig, unsynch

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "fixtures")

ARTIST = "Sigur R\u00f3s"
TITLE = "Hopp\u00edpolla"
ALBUM = "Takk..."


def audio(frames=4):
    """A few MPEG-1 layer III frame headers with silence, enough to look like audio."""
    frame = b"\xff\xfb\x90\x64" + bytes(413)
    return frame * frames


def path(name):
    return os.path.join(OUT, name)


def write_audio(name):
    with open(path(name), "wb") as f:
        f.write(audio())


def tag_with_mutagen(name, frames, version, padding=0, v1=0):
    write_audio(name)
    tags = ID3()
    for frame in frames:
        tags.add(frame)
    tags.save(path(name), v2_version=version, v1=v1, padding=lambda info: padding)


def common_frames(encoding):
    return [TIT2(encoding=encoding, text=TITLE), TPE1(encoding=encoding, text=ARTIST),
            TALB(encoding=encoding, text=ALBUM), TRCK(encoding=encoding, text="2/11"),
            TCON(encoding=encoding, text="(17)Rock")]


def synchsafe(value):
    return bytes([(value >> 21) & 0x7F, (value >> 14) & 0x7F, (value >> 7) & 0x7F, value & 0x7F])


def v22_frame(frame_id, body):
    return frame_id + struct.pack(">I", len(body))[1:] + body


def v23_frame(frame_id, body, flags=0, extra=b""):
    return frame_id + struct.pack(">IH", len(extra) + len(body), flags) + extra + body


def v24_frame(frame_id, body):
    return frame_id + synchsafe(len(body)) + b"\0\0" + body


def long_title(body_bytes):
    """A text body of the given size: "Long Title x x ...", Latin-1."""
    return b"\0" + (b"Long Title" + b" x" * body_bytes)[:body_bytes - 1]


def write_tag(name, version, frames, padding, tail=b"", flags=0, footer=False):
    size = synchsafe(len(frames) + padding)
    with open(path(name), "wb") as f:
        f.write(b"ID3" + bytes([version, 0, flags]) + size + frames + bytes(padding))
        if footer:
            f.write(b"3DI" + bytes([version, 0, flags]) + size)
        f.write(audio() + tail)


def id3v1(title, artist, album, year, comment, track, genre):
    def field(text, size):
        return text.encode("latin-1")[:size].ljust(size, b"\0")
    return (b"TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + field(year, 4) +
            field(comment, 28) + b"\0" + bytes([track, genre]))


def latin(text):
    return text.encode("latin-1")


def rendered(frames, version):
    """The frames as mutagen lays them out for the given version, one byte string each."""
    config = ID3SaveConfig(version, "/" if version == 3 else None)
    return [save_frame(frame, config=config) for frame in frames]


def v24_flagged(frame, flags, body):
    """A rendered ID3v2.4 frame with other format flags and body (the size counts all of it)."""
    return frame[:4] + synchsafe(len(body)) + frame[8:9] + bytes([flags]) + body


def cover(size=2000):
    """A picture frame whose JPEG data is full of bytes FF, as unsynchronisation meets them."""
    return APIC(encoding=0, mime="image/jpeg", type=3, desc="cover",
                data=(b"\xff\xd8\xff\xe0\x00\x10" + b"\xff\x00\xff\xe1" * (size // 4)))


def check(name, artist, title):
    """Reads a fixture back with mutagen and insists on its artist and title."""
    try:
        tags = ID3(path(name))
    except ID3NoHeaderError:
        tags = None
    got = (str(tags.get("TPE1", "")) if tags else "", str(tags.get("TIT2", "")) if tags else "")
    if got != (artist, title):
        sys.exit("%s: mutagen reads %r, expected %r" % (name, got, (artist, title)))


def malformed():
    """Tags as damaged files and older taggers leave them. Each tag ends where its header's size
    says; everything after that is the file's audio, which no reading, writing or removal of the
    tag may touch (ID3WriteTest.cpp, CheckWithMutagen.cmake)."""
    title, artist = v23_frame(b"TIT2", b"\0" + latin(TITLE)), v23_frame(b"TPE1", b"\0" + latin(ARTIST))
    title24, artist24 = rendered([TIT2(encoding=0, text=TITLE), TPE1(encoding=0, text=ARTIST)], 4)
    # A picture whose data holds neither zero bytes nor a frame ID anywhere.
    picture = b"\0image/jpeg\0\x03\0" + b"\xa5\x5a\xc3\x3c" * 1500

    # An ID3v2.3 extended header claiming 2000 bytes in a 70-byte tag, within the file and past it.
    v23_extended = b"\0\0\x07\xd0" + bytes(6) + title + artist
    write_tag("malformed_v23_extended_header_beyond_tag.mp3", 3, v23_extended, 60 - len(v23_extended),
              flags=0x40, tail=audio(8))
    write_tag("malformed_v23_extended_header_beyond_file.mp3", 3, b"\0\x10\0\0" + v23_extended[4:],
              60 - len(v23_extended), flags=0x40)
    # The extended-header flag set while a frame follows the header directly.
    write_tag("malformed_v24_extended_flag_without_header.mp3", 4, title24 + artist24, 30, flags=0x40)
    write_tag("malformed_v23_extended_flag_without_header.mp3", 3, title + artist, 30, flags=0x40)
    # Flag 0x10 where no footer follows: versions 2.2 and 2.3 know none, and a 2.4 footer must be
    # "3DI" with the tag's version and size.
    write_tag("malformed_v22_footer_flag.mp3", 2, v22_frame(b"TT2", b"\0" + latin(TITLE)) +
              v22_frame(b"TP1", b"\0" + latin(ARTIST)), 20, flags=0x10)
    write_tag("malformed_v23_footer_flag.mp3", 3, title + artist, 20, flags=0x10)
    write_tag("malformed_v24_footer_flag.mp3", 4, title24 + artist24, 20, flags=0x10)
    frames24 = title24 + artist24
    write_tag("malformed_v24_footer_of_another_size.mp3", 4, frames24, 0, flags=0x10)
    with open(path("malformed_v24_footer_of_another_size.mp3"), "r+b") as f:
        f.seek(10 + len(frames24))
        f.write(b"3DI\x04\0\x10" + synchsafe(len(frames24) + 1) + audio())
    # ID3v2.4 frames whose sizes are plain integers, a picture ahead of the artist: one size
    # without a byte whose top bit is set (the synchsafe reading is shorter), one with.
    for name, size in (("malformed_v24_plain_frame_sizes.mp3", 0x1234),
                       ("malformed_v24_plain_frame_sizes_top_bit.mp3", 0x1388)):
        plain = b"APIC" + struct.pack(">I", size) + b"\0\0" + picture[:size]
        write_tag(name, 4, plain + title24 + artist24, 40)
    # An ID3v2.4 frame of size 1 flagged with a data-length indicator, and an ID3v2.3 one flagged
    # compressed, ahead of the title and the artist.
    write_tag("malformed_v24_length_indicator_beyond_size.mp3", 4,
              b"TCMP" + synchsafe(1) + b"\0\x01" + b"1" + title24 + artist24, 20)
    write_tag("malformed_v23_compression_beyond_size.mp3", 3,
              v23_frame(b"TCMP", b"1", flags=0x0080) + title + artist, 20)
    # Version 4 frame sizes read one way for the whole tag. Leftover text between the last frame
    # and the padding (what another tagger's shrink in place leaves), and a frame whose ID is lower
    # case: the plain reading of the long title's size ends in the padding, the synchsafe one holds.
    some_artist = v24_frame(b"TPE1", b"\0Some Artist")
    comment = v24_frame(b"COMM", b"\0eng\0" + b"c" * 200)
    for leftover in (10, 60, 120):
        write_tag("malformed_v24_leftover_%d_bytes.mp3" % leftover, 4,
                  some_artist + comment + v24_frame(b"TIT2", long_title(151)) + (b" x" * 60)[:leftover], 300)
    write_tag("malformed_v24_lowercase_id_after_long_frame.mp3", 4,
              v24_frame(b"TIT2", long_title(155)) + v24_frame(b"tpe1", b"\0Some Artist"), 300)
    # Plain sizes throughout, a private frame first whose synchsafe end meets four zero bytes of
    # its data: only the plain reading finds the frames after it.
    private = b"example.com\0" + b"\xa5" * 288
    private = private[:172] + bytes(4) + private[176:]
    plain = (b"PRIV" + struct.pack(">I", len(private)) + b"\0\0" + private +
             b"TIT2" + struct.pack(">I", 261) + b"\0\0" + long_title(261) +
             b"TPE1" + struct.pack(">I", 12) + b"\0\0" + b"\0Some Artist")
    write_tag("malformed_v24_plain_sizes_after_zeros.mp3", 4, plain, 100)
    # A compressed title whose zlib data lacks its closing check value (the rest is whole), then
    # leftover text. The synchsafe sizes hold (the comment before it says so); the title's plain
    # size would run its body into the text, which zlib takes for the check value and refuses.
    # Letters that hardly compress, so that the size reads otherwise as a plain integer.
    state, letters = 12345, bytearray()
    for _ in range(600):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        letters.append(ord("a") + state % 26)
    title_body = b"\0" + bytes(letters)
    packed_title = synchsafe(len(title_body)) + zlib.compress(title_body, 9)[:-4]
    write_tag("malformed_truncated_compressed_v24_title.mp3", 4,
              some_artist + comment + b"TIT2" + synchsafe(len(packed_title)) + b"\0\x09" + packed_title +
              (b" x" * 30), 500)

    # A declared size that ends inside the artist's frame header.
    cut = title24 + artist24[:4]
    with open(path("malformed_v24_size_ends_in_frame_header.mp3"), "wb") as f:
        f.write(b"ID3\x04\0\0" + synchsafe(len(cut)) + title24 + artist24 + audio())


def main():
    os.makedirs(OUT, exist_ok=True)

    # ID3v2.3 and ID3v2.4 in every encoding each version knows, written by mutagen.
    tag_with_mutagen("v23_latin1.mp3", common_frames(Encoding.LATIN1) + [TYER(encoding=0, text="2005")], 3)
    tag_with_mutagen("v23_utf16.mp3", common_frames(Encoding.UTF16) + [TYER(encoding=1, text="2005")], 3)
    tag_with_mutagen("v24_latin1.mp3", common_frames(Encoding.LATIN1) + [TDRC(encoding=0, text="2005")], 4)
    tag_with_mutagen("v24_utf16.mp3", common_frames(Encoding.UTF16), 4)
    tag_with_mutagen("v24_utf16be.mp3", common_frames(Encoding.UTF16BE), 4)
    tag_with_mutagen("v24_utf8.mp3", common_frames(Encoding.UTF8), 4)
    # Characters the code page lacks come out as "?".
    tag_with_mutagen("v24_utf8_cyrillic.mp3",
                     [TPE1(encoding=3, text="\u041a\u0438\u043d\u043e"), TIT2(encoding=3, text="Gruppa krovi")], 4)
    # Padding after the frames, and a comment, an encoder and a subtitle.
    tag_with_mutagen("v24_padding.mp3", common_frames(Encoding.LATIN1) +
                     [COMM(encoding=0, lang="eng", desc="", text="fixture"), TENC(encoding=0, text="mutagen"),
                      TIT3(encoding=0, text="Live")], 4, padding=700)
    # An ID3v2 tag and an ID3v1 record together.
    tag_with_mutagen("v24_and_id3v1.mp3", common_frames(Encoding.UTF8), 4, v1=2)

    # A picture frame ahead of the artist: mutagen writes the artist first, so the frames of its
    # tag are put in that order here.
    picture = APIC(encoding=0, mime="image/jpeg", type=3, desc="cover", data=b"\xff\xd8\xff\xe0" + bytes(2000))
    tag_with_mutagen("v23_picture_before_artist.mp3", [picture] + common_frames(Encoding.UTF16), 3)
    with open(path("v23_picture_before_artist.mp3"), "rb") as f:
        data = f.read()
    size = ((data[6] << 21) | (data[7] << 14) | (data[8] << 7) | data[9])
    frames, pos = [], 10
    while pos < 10 + size and data[pos:pos + 1] not in (b"\0", b""):
        length = struct.unpack(">I", data[pos + 4:pos + 8])[0]
        frames.append(data[pos:pos + 10 + length])
        pos += 10 + length
    frames.sort(key=lambda frame: frame[:4] != b"APIC")
    write_tag("v23_picture_before_artist.mp3", 3, b"".join(frames), 100)

    # ID3v2.2, which mutagen reads but does not write.
    v22 = (v22_frame(b"TT2", b"\0" + latin(TITLE)) + v22_frame(b"TP1", b"\0" + latin(ARTIST)) +
           v22_frame(b"PIC", b"\0JPG\x03\0" + bytes(300)) + v22_frame(b"TAL", b"\0" + latin(ALBUM)) +
           v22_frame(b"TYE", b"\x002005") + v22_frame(b"TRK", b"\x002/11") + v22_frame(b"TCO", b"\0(17)"))
    write_tag("v22_latin1.mp3", 2, v22, 64)
    v22u = (v22_frame(b"TT2", b"\x01" + TITLE.encode("utf-16")) +
            v22_frame(b"TP1", b"\x01" + ARTIST.encode("utf-16") + b"\0\0"))
    write_tag("v22_utf16.mp3", 2, v22u, 32)

    # A compressed artist frame in the ID3v2.3 layout: decompressed size ahead of the zlib data.
    body = b"\0" + latin(ARTIST)
    packed = zlib.compress(body, 9)
    v23c = (v23_frame(b"TIT2", b"\0" + latin(TITLE)) +
            v23_frame(b"TPE1", packed, flags=0x0080, extra=struct.pack(">I", len(body))) +
            v23_frame(b"TALB", b"\0" + latin(ALBUM)))
    write_tag("v23_compressed_artist.mp3", 3, v23c, 50)

    # Unsynchronisation: a picture full of bytes FF ahead of UTF-16 texts, whose byte-order marks
    # begin with FF too. Versions 2.2 and 2.3 unsynchronise the whole tag after the header...
    frames23 = b"".join(rendered([cover()] + common_frames(Encoding.UTF16), 3))
    write_tag("v23_unsynchronised.mp3", 3, unsynch.encode(frames23), 40, flags=0x80)
    v22s = (v22_frame(b"PIC", b"\0JPG\x03\0" + b"\xff\x00\xff\xe0" * 100) +
            v22_frame(b"TP1", b"\x01" + ARTIST.encode("utf-16") + b"\0\0") +
            v22_frame(b"TT2", b"\x01" + TITLE.encode("utf-16") + b"\0\0"))
    write_tag("v22_unsynchronised.mp3", 2, unsynch.encode(v22s), 20, flags=0x80)
    # ...version 2.4 frame by frame (format flag 0x02, with the data length ahead of the body).
    frames24 = []
    for frame in rendered([cover()] + common_frames(Encoding.UTF16), 4):
        body = frame[10:]
        frames24.append(v24_flagged(frame, 0x03, synchsafe(len(body)) + unsynch.encode(body)))
    write_tag("v24_unsynchronised_frames.mp3", 4, b"".join(frames24), 30)

    # The standard ID3v2.4 extended header (size, one flag byte, the CRC after its length byte),
    # with padding and audio after the tag.
    frames = b"".join(rendered(common_frames(Encoding.LATIN1), 4))
    crc = zlib.crc32(frames + bytes(100))
    extended = synchsafe(12) + b"\x01\x20\x05" + bytes([(crc >> 28) & 0x7F]) + synchsafe(crc & 0x0FFFFFFF)
    write_tag("v24_extended_header_crc.mp3", 4, extended + frames, 100, flags=0x40)

    # Data-length indicators inside the frame size: a plain artist and a compressed album.
    plain, title, album = rendered([TPE1(encoding=0, text=ARTIST), TIT2(encoding=0, text=TITLE),
                                    TALB(encoding=0, text=ALBUM)], 4)
    packed_album = zlib.compress(album[10:], 9)
    dli = (v24_flagged(plain, 0x01, synchsafe(len(plain) - 10) + plain[10:]) + title +
           v24_flagged(album, 0x09, synchsafe(len(album) - 10) + packed_album))
    write_tag("v24_data_length_indicator.mp3", 4, dli, 20)

    # A footer after zero bytes of padding: the tag still ends after the footer.
    footer_frames = b"".join(rendered(common_frames(Encoding.LATIN1), 4))
    write_tag("v24_footer_after_padding.mp3", 4, footer_frames, 60, flags=0x10,
              footer=True)

    # Version 2.2: the compression flag (no layout defined: nothing can be read) and a frame larger
    # than 64 KiB ahead of the artist.
    write_tag("v22_compressed_flag.mp3", 2, v22, 64, flags=0x40)
    big = (v22_frame(b"PIC", b"\0JPG\x03\0" + bytes(70000)) + v22_frame(b"TP1", b"\0" + latin(ARTIST)) +
           v22_frame(b"TT2", b"\0" + latin(TITLE)))
    write_tag("v22_large_frame.mp3", 2, big, 10)

    # A tag further into the file, found only by the whole-file search.
    with open(path("v24_latin1.mp3"), "rb") as f:
        tagged = f.read()
    with open(path("v24_after_audio.mp3"), "wb") as f:
        f.write(audio(12) + tagged)

    # A bare ID3v1.1 record, and a file without any tag.
    with open(path("id3v1_only.mp3"), "wb") as f:
        f.write(audio() + id3v1(TITLE, ARTIST, ALBUM, "2005", "fixture", 2, 17))
    write_audio("no_tag.mp3")

    malformed()

    for name in ["v22_latin1.mp3", "v22_utf16.mp3", "v23_latin1.mp3", "v23_utf16.mp3", "v24_latin1.mp3",
                 "v24_utf16.mp3", "v24_utf16be.mp3", "v24_utf8.mp3", "v24_padding.mp3", "v24_and_id3v1.mp3",
                 "v23_picture_before_artist.mp3", "v23_compressed_artist.mp3", "id3v1_only.mp3",
                 "v23_unsynchronised.mp3", "v22_unsynchronised.mp3", "v24_unsynchronised_frames.mp3",
                 "v24_extended_header_crc.mp3", "v24_data_length_indicator.mp3", "v24_footer_after_padding.mp3",
                 "v22_large_frame.mp3"]:
        check(name, ARTIST, TITLE)
    long_title_text = long_title(151)[1:].decode("latin-1")
    for leftover in (10, 60, 120):
        check("malformed_v24_leftover_%d_bytes.mp3" % leftover, "Some Artist", long_title_text)
    check("malformed_v24_lowercase_id_after_long_frame.mp3", "", long_title(155)[1:].decode("latin-1"))
    check("malformed_v24_plain_sizes_after_zeros.mp3", "Some Artist", long_title(261)[1:].decode("latin-1"))
    check("v24_utf8_cyrillic.mp3", "\u041a\u0438\u043d\u043e", "Gruppa krovi")
    check("no_tag.mp3", "", "")


if __name__ == "__main__":
    main()

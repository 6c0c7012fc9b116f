#!/usr/bin/python3
"""Writes the tag engine's fixture files with mutagen, an independent tagger.

Layouts mutagen cannot write (ID3v2.2, a compressed frame, a picture frame ahead of the artist,
a bare ID3v1 record) are put together here byte by byte and then read back with mutagen, so that
every fixture is checked by a second reader: its artist and title, mutagen's refusal of a damaged
tag it cannot parse, or, for tags whose frames hold frames (which mutagen takes for the tag's own),
the frame list. The script fails when a fixture was not read back. Run it again only to change the
fixtures; the files are kept in the repository, so the tests need no Python.
"""
import io
import os
import struct
import sys
import zlib

from mutagen.id3 import (ID3, APIC, CHAP, COMM, CTOC, CTOCFlags, GEOB, TALB, TCON, TIT2, TPE1, TRCK, TYER, TDRC,
                         TENC, TIT3, WXXX, Encoding, ID3NoHeaderError)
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


def plain_frame(frame_id, body):
    """A version 4 frame whose size is a plain integer, as some taggers wrote them."""
    return frame_id + struct.pack(">I", len(body)) + b"\0\0" + body


def synchsafe_reading(plain_size):
    """Where a plain size of 16 bits points when it is read as synchsafe."""
    assert plain_size < 0x8000
    return (plain_size >> 8) << 7 | (plain_size & 0x7F)


def drawn_bytes(count, seed):
    """Bytes from 1 to 255 that never form a frame ID, drawn from a fixed seed."""
    state, out = seed, bytearray()
    while len(out) < count:
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        byte = 1 + (state >> 16) % 255
        if not (0x30 <= byte <= 0x39 or 0x41 <= byte <= 0x5A):
            out.append(byte)
    return bytes(out)


# The standard Huffman tables that many encoders put in every JPEG: class and table, the 16 counts
# of codes, the values. The AC tables hold long runs of ASCII capitals and digits.
JPEG_TABLES = [
    (0x00, [0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0], "000102030405060708090a0b"),
    (0x10, [0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 125],
     "01020300041105122131410613516107227114328191a1082342b1c11552d1f02433627282090a161718191a25262728292a"
     "3435363738393a434445464748494a535455565758595a636465666768696a737475767778797a838485868788898a9293949596"
     "9798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae1e2e3e4e5e6e7e8e9eaf1f2"
     "f3f4f5f6f7f8f9fa"),
    (0x01, [0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0], "000102030405060708090a0b"),
    (0x11, [0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 119],
     "000102031104052131061241510761711322328108144291a1b1c109233352f0156272d10a162434e125f11718191a26272829"
     "2a35363738393a434445464748494a535455565758595a636465666768696a737475767778797a82838485868788898a92939495"
     "969798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae2e3e4e5e6e7e8e9eaf2f3"
     "f4f5f6f7f8f9fa"),
]


def jpeg_head(comment):
    """A baseline JPEG up to its scan: JFIF, a comment, one quantisation table, a 64 x 64 grey
    frame, the standard Huffman tables."""
    def segment(marker, body):
        return bytes([0xFF, marker]) + struct.pack(">H", len(body) + 2) + body
    tables = b"".join(bytes([kind]) + bytes(bits) + bytes.fromhex(values) for kind, bits, values in JPEG_TABLES)
    return (b"\xff\xd8" + segment(0xE0, b"JFIF\0\x01\x01\0\0\x01\0\x01\0\0") + segment(0xFE, comment) +
            segment(0xDB, b"\0" + bytes(range(1, 65))) + segment(0xC0, b"\x08\0\x40\0\x40\x01\x01\x11\0") +
            segment(0xC4, tables) + segment(0xDA, b"\x01\x01\0\0\x3f\0"))


def png_icon():
    """A 16 x 16 PNG icon, whose frame takes between 128 and 256 bytes."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    rows = b"".join(b"\0" + (b"\x20\x60\xc0" if 4 <= y < 12 else b"\xf0\xf0\xf0") * 16 for y in range(16))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 16, 16, 8, 2, 0, 0, 0)) +
            chunk(b"tEXt", b"Description\0Station logo for the morning show, 16 by 16") +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def synchsafe_value(field):
    return (field[0] << 21) | (field[1] << 14) | (field[2] << 7) | field[3]


def tag_frames(name, plain=False):
    """A fixture's bytes and the frames of its tag as (start, ID, size), walked by synchsafe sizes
    or by plain ones."""
    with open(path(name), "rb") as f:
        data = f.read()
    end = 10 + synchsafe_value(data[6:10])
    frames, at = [], 10
    while at + 10 <= end and data[at:at + 4] != bytes(4):
        size = struct.unpack(">I", data[at + 4:at + 8])[0] if plain else synchsafe_value(data[at + 4:at + 8])
        frames.append((at, data[at:at + 4].decode("latin-1"), size))
        at += 10 + frames[-1][2]
    return data, frames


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


# The fixtures read back so far; every fixture written must be among them at the end.
CHECKED = set()


def check(name, artist, title, tag_at=0):
    """Reads a fixture back with mutagen (its tag from the given offset) and insists on its artist
    and title."""
    with open(path(name), "rb") as f:
        f.seek(tag_at)
        data = f.read()
    try:
        tags = ID3(io.BytesIO(data))
    except ID3NoHeaderError:
        tags = None
    got = (str(tags.get("TPE1", "")) if tags else "", str(tags.get("TIT2", "")) if tags else "")
    if got != (artist, title):
        sys.exit("%s: mutagen reads %r, expected %r" % (name, got, (artist, title)))
    CHECKED.add(name)


def check_refused(name):
    """Insists that mutagen refuses a fixture's damaged tag."""
    try:
        ID3(path(name))
    except ID3NoHeaderError:
        sys.exit("%s: mutagen finds no tag at all" % name)
    except Exception:  # mutagen's own error for a tag it cannot parse
        CHECKED.add(name)
        return
    sys.exit("%s: mutagen reads its damaged tag" % name)


def check_frames(name, frames, plain=False):
    """Insists on a fixture's frame list as its sizes give it, for tags whose frames hold frames
    of their own, which mutagen takes for the tag's."""
    ids = ",".join(frame_id for _, frame_id, _ in tag_frames(name, plain)[1])
    if ids != frames:
        sys.exit("%s: frames %s, expected %s" % (name, ids, frames))
    CHECKED.add(name)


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

    # Plain sizes throughout, as iTunes-era taggers wrote them: a short title and artist, then one
    # long frame last, whose size read as synchsafe ends inside it. There the frame's data holds
    # four capitals or digits (hex text, whose header there would carry the compression flag; a
    # word in capitals; the ASCII run of a JPEG's standard tables, "VWXY") or four zero bytes, which
    # no reading may take for a frame or for the padding. Each with and without padding.
    short_frames = plain_frame(b"TIT2", b"\0" + latin(TITLE)) + plain_frame(b"TPE1", b"\0" + latin(ARTIST))
    comment_head = b"\0eng\0"
    # The hex words take 9 bytes each: the synchsafe end meets the first digits of one.
    size = next(n for n in range(400, 1000)
                if n & 0x80 == 0 and (synchsafe_reading(n) - len(comment_head)) % 9 == 1)
    hex_text = bytearray(b"".join(b" %08X" % ((i * 2654435761) & 0xFFFFFFFF) for i in range(size // 9 + 1)))
    hex_text = hex_text[:size - len(comment_head)]
    junk = synchsafe_reading(size) - len(comment_head)
    hex_text[junk + 9:junk + 10] = b"8"
    words = b" ".join([b"LOVE", b"WILL", b"TEAR", b"US", b"APART", b"AGAIN"] * 40)
    size = next(n for n in range(400, 1000) if n & 0x80 == 0 and
                words[synchsafe_reading(n) - len(comment_head):][:4].isalpha() and
                not words[synchsafe_reading(n) - len(comment_head) + 9] & 0x08)
    capitals = words[:size - len(comment_head)]
    # The picture's comment is as long as it takes to put "VWXY" where the synchsafe reading ends.
    for comment in range(400):
        picture = b"\0image/jpeg\0\x03\0" + jpeg_head((b"Scanned from the sleeve. " * 20)[:comment])
        junk = picture.index(b"VWXY")
        size = (junk >> 7) << 8 | (junk & 0x7F)
        if size > len(picture) + 2:
            break
    picture += drawn_bytes(size - 2 - len(picture), 7).replace(b"\xff", b"\xfe") + b"\xff\xd9"
    private = b"example.com\0" + drawn_bytes(588, 11)
    at = synchsafe_reading(len(private))
    private = private[:at] + bytes(4) + private[at + 4:]
    last_frames = {"hex_comment": plain_frame(b"COMM", comment_head + bytes(hex_text)),
                   "capitals_comment": plain_frame(b"COMM", comment_head + capitals),
                   "picture": plain_frame(b"APIC", picture),
                   "private_zeros": plain_frame(b"PRIV", private)}

    # Plain sizes, the long frame last, whose data holds zero bytes where its synchsafe reading
    # ends: a run of ten or more (a flat stretch of a picture, a private frame), with data after
    # them, is no padding. A UTF-16 comment ends in its terminator: three zero bytes right before
    # the padding. Each with and without padding.
    flat = bytearray(b"\0image/jpeg\0\x03\0" + jpeg_head(b"Flat sleeve"))
    flat += drawn_bytes(2400 - 2 - len(flat), 5).replace(b"\xff", b"\xfe") + b"\xff\xd9"
    at = synchsafe_reading(len(flat))
    flat[at - 12:at + 28] = bytes(40)
    private = bytearray(b"example.com\0" + drawn_bytes(588, 13))
    at = synchsafe_reading(len(private))
    private[at:at + 10] = bytes(10)
    lyrics = " ".join(["Night ride across the summer city, no one home but you and me"] * 8) + " x"
    utf16 = b"\x01eng" + "\ufeff".encode("utf-16-le") + b"\0\0" + ("\ufeff" + lyrics).encode("utf-16-le") + b"\0\0"
    zeros_last_frames = {"flat_picture": plain_frame(b"APIC", bytes(flat)),
                         "private_ten_zeros": plain_frame(b"PRIV", bytes(private)),
                         "utf16_comment": plain_frame(b"COMM", utf16)}
    for kind, frame in {**last_frames, **zeros_last_frames}.items():
        for padding, suffix in ((0, ""), (200, "_padded")):
            write_tag("malformed_v24_plain_sizes_last_%s%s.mp3" % (kind, suffix), 4, short_frames + frame, padding)
    # Plain sizes, a picture last whose synchsafe reading ends at four zero bytes followed by a
    # size: a header with a zero ID, whose size leads into the padding.
    hop = bytearray(b"\0image/jpeg\0\x03\0" + jpeg_head(b"Scanned"))
    hop += drawn_bytes(1800 - 2 - len(hop), 9).replace(b"\xff", b"\xfe") + b"\xff\xd9"
    at = synchsafe_reading(len(hop))
    hop[at:at + 10] = bytes(4) + synchsafe(len(hop) - at - 10 + 150) + b"\0\0"
    write_tag("malformed_v24_plain_sizes_last_picture_zero_id.mp3", 4, short_frames + plain_frame(b"APIC", bytes(hop)),
              300)
    for name in ["malformed_v24_plain_sizes_last_%s%s.mp3" % (kind, suffix) for kind in zeros_last_frames
                 for suffix in ("", "_padded")] + ["malformed_v24_plain_sizes_last_picture_zero_id.mp3"]:
        tag = open(path(name), "rb").read()
        start = tag.index(b"TPE1") + 10 + len(b"\0" + latin(ARTIST))
        end = 10 + synchsafe_value(tag[6:10])
        landing = start + 10 + synchsafe_value(tag[start + 4:start + 8])
        if name.endswith("zero_id.mp3"):
            hop_end = landing + 10 + synchsafe_value(tag[landing + 4:landing + 8])
            zeros = tag[landing:landing + 4] == bytes(4) and not any(tag[hop_end - 4:end])
        elif "utf16" in name:
            zeros = tag[start + 10 + struct.unpack(">I", tag[start + 4:start + 8])[0] - 4:][:4] == b"x\0\0\0"
        else:
            zeros = tag[landing:landing + 10] == bytes(10) and any(tag[landing:end])
        if not zeros:
            sys.exit("%s: the synchsafe reading of its last frame does not end as intended" % name)

    # Well-formed tags that a tagger shrank in place: a long picture, comment or title first, short
    # frames after it, then bytes of the older, longer tag before the zero padding (the tail of an
    # old title, zero bytes then text or binary data, JPEG bytes, a torn frame header). The long
    # frame's size read as a plain integer ends deep inside that padding.
    picture = APIC(encoding=0, mime="image/jpeg", type=3, desc="",
                   data=jpeg_head(b"Front cover") + drawn_bytes(1900, 17).replace(b"\xff", b"\xfe") + b"\xff\xd9")
    comment = COMM(encoding=0, lang="eng", desc="", text=("Recorded live at the summer festival. " * 8)[:290])
    title_text = ("An Extremely Long Title, Recorded Live at the Summer Festival " * 4)[:200]
    short = [TIT2(encoding=0, text=TITLE), TPE1(encoding=0, text=ARTIST)]
    shrunk = {
        "picture_first_leftover_title_tail": ([picture] + short, b"\0\0\0ld title of the song, before it was renamed",
                                              4096),
        "comment_first_leftover_zeros_text": ([comment] + short, bytes(6) + b"remnant of an old title x x x x",
                                              1024),
        "title_first_leftover_zeros_binary": ([TIT2(encoding=0, text=title_text), short[1]],
                                              bytes(5) + drawn_bytes(30, 3), 512),
        "picture_first_leftover_jpeg": ([picture] + short, jpeg_head(b"Old cover")[24:150], 4096),
        "comment_first_leftover_torn_header": ([comment] + short, v24_frame(b"TALB", b"\0Old Album Name")[2:], 1024),
    }
    for kind, (frames, leftover, padding) in shrunk.items():
        name = "malformed_v24_%s.mp3" % kind
        rendered_frames = rendered(frames, 4)
        write_tag(name, 4, b"".join(rendered_frames) + leftover, padding)
        tag = open(path(name), "rb").read()
        first = rendered_frames[0]
        landing = 10 + 10 + struct.unpack(">I", first[4:8])[0]
        left_at = 10 + sum(len(frame) for frame in rendered_frames)
        end = 10 + synchsafe_value(tag[6:10])
        if (struct.unpack(">I", first[4:8])[0] == synchsafe_value(first[4:8]) or
                left_at + 10 + synchsafe_value(tag[left_at + 4:left_at + 8]) <= end or
                landing + 10 > end or any(tag[landing - 4:landing + 10])):
            sys.exit("%s: its readings do not end as intended" % name)
        check(name, ARTIST, title_text if kind.startswith("title") else TITLE)
    for kind in {**last_frames, **zeros_last_frames}:
        for suffix in ("", "_padded"):
            check("malformed_v24_plain_sizes_last_%s%s.mp3" % (kind, suffix), ARTIST, TITLE)
    check("malformed_v24_plain_sizes_last_picture_zero_id.mp3", ARTIST, TITLE)

    # A declared size that ends inside the artist's frame header.
    cut = title24 + artist24[:4]
    with open(path("malformed_v24_size_ends_in_frame_header.mp3"), "wb") as f:
        f.write(b"ID3\x04\0\0" + synchsafe(len(cut)) + title24 + artist24 + audio())

    # What a second reader makes of the damage: the frames around it, or a refusal.
    for name in ("malformed_v24_extended_flag_without_header.mp3", "malformed_v23_extended_flag_without_header.mp3",
                 "malformed_v22_footer_flag.mp3", "malformed_v24_footer_flag.mp3",
                 "malformed_v24_footer_of_another_size.mp3", "malformed_v24_plain_frame_sizes.mp3",
                 "malformed_v24_plain_frame_sizes_top_bit.mp3", "malformed_v24_length_indicator_beyond_size.mp3",
                 "malformed_v23_compression_beyond_size.mp3"):
        check(name, ARTIST, TITLE)
    check("malformed_v23_extended_header_beyond_tag.mp3", "", "")
    check("malformed_v24_size_ends_in_frame_header.mp3", "", TITLE)
    # The title's zlib data lacks its check value: mutagen drops the frame.
    check("malformed_truncated_compressed_v24_title.mp3", "Some Artist", "")
    for name in ("malformed_v23_extended_header_beyond_file.mp3", "malformed_v23_footer_flag.mp3"):
        check_refused(name)


def fitted(text, make, size):
    """The longest start of text whose rendered frame, make(start), has the given size."""
    for k in range(len(text), 0, -1):
        if len(make(text[:k])) == size:
            return text[:k]
    raise ValueError("no start of %r fits %d bytes" % (text, size))


def landing():
    """Well-formed version 4 tags whose first long frame's size, read as a plain integer, points
    exactly at the header of a frame held inside a later frame: the first sub-frame of a podcast's
    second chapter, the first frame of a tag held in a GEOB. Frames under 128 bytes read alike
    either way, so the first chapter, and the GEOB's names, are sized to put that header 128 bytes
    after the long frame's end."""
    def chapter(number, title, subtitle, url):
        subs = [TIT2(encoding=0, text=title), TIT3(encoding=0, text=subtitle), WXXX(encoding=0, desc="", url=url)]
        return CHAP(element_id="chp%d" % number, start_time=number * 300000, end_time=(number + 1) * 300000,
                    start_offset=0xFFFFFFFF, end_offset=0xFFFFFFFF, sub_frames=subs)
    intro = fitted("Intro: what this week's show is about, who is on it and where to find the notes",
                   lambda title: rendered([chapter(0, title, "Welcome", "https://example.org/0")], 4)[0],
                   128 - 10 - len(b"chp1\0") - 16)
    chapters = [chapter(0, intro, "Welcome", "https://example.org/0"),
                chapter(1, "Cold open and this week's news", "News", "https://example.org/1"),
                chapter(2, "Interview", "Guest", "https://example.org/2"),
                chapter(3, "Listener mail", "Mail", "https://example.org/3")]
    description = COMM(encoding=0, lang="eng", desc="", text=("A weekly show about ideas. " * 8)[:190])
    toc = CTOC(element_id="toc", flags=CTOCFlags.TOP_LEVEL | CTOCFlags.ORDERED,
               child_element_ids=["chp0", "chp1", "chp2", "chp3"], sub_frames=[])
    frames = rendered([TIT2(encoding=0, text=TITLE), TPE1(encoding=0, text=ARTIST), TALB(encoding=0, text=ALBUM),
                       description] + chapters + [toc], 4)
    write_tag("v24_podcast_chapters.mp3", 4, b"".join(frames), 100)

    # A small icon, then a jingle as a GEOB: an MP3 file with a tag of its own.
    inner = b"".join(rendered([TIT2(encoding=0, text="Jingle"), TPE1(encoding=0, text="Station"),
                               TALB(encoding=0, text="Idents")], 4))
    jingle = b"ID3\x04\0\0" + synchsafe(len(inner)) + inner + audio(1)
    icon = APIC(encoding=0, mime="image/png", type=1, desc="", data=png_icon())
    def jingle_frame(description, data=b""):
        return GEOB(encoding=0, mime="audio/mpeg", filename="Morning Show - Station Ident.mp3", desc=description,
                    data=data)
    description = fitted("Station ident, played at the top of every hour of the morning show",
                         lambda text: rendered([jingle_frame(text)], 4)[0], 128 - 10)
    frames = rendered([TIT2(encoding=0, text=TITLE), TPE1(encoding=0, text=ARTIST), icon,
                       jingle_frame(description, jingle)], 4)
    write_tag("v24_picture_then_tagged_file.mp3", 4, b"".join(frames), 0)

    for name in ("v24_podcast_chapters.mp3", "v24_picture_then_tagged_file.mp3"):
        data, frames = tag_frames(name)
        start = next(start for start, _, size in frames if size >= 128)
        plain_end = start + 10 + struct.unpack(">I", data[start + 4:start + 8])[0]
        if data[plain_end:plain_end + 4] != b"TIT2" or plain_end in [start for start, _, _ in frames]:
            sys.exit("%s: the plain reading of its long frame's size does not point inside a frame" % name)


def parting_size():
    """Version 4 tags whose two size readings part at a size field that holds a byte of 0x80 or
    more, which no synchsafe integer has. Plain sizes throughout, as iTunes-era taggers wrote them:
    a long frame last whose data ends in four or more zero bytes right before the padding (by its
    headers alone such a tag reads like a well-formed one followed by leftover bytes), and frames
    whose data holds bytes that read as frame headers where their synchsafe reading ends. Then
    well-formed tags that stay synchsafe: leftover text after a private frame ending in zero bytes,
    and leftover bytes that begin with an old frame header of a plain size with such a byte, met
    only after the readings have parted."""
    short_frames = plain_frame(b"TIT2", b"\0" + latin(TITLE)) + plain_frame(b"TPE1", b"\0" + latin(ARTIST))
    song = plain_frame(b"TIT2", b"\0Song")
    # The smallest: a comment of 400 bytes ending in four zero bytes, 300 bytes of padding; a
    # private frame of 128 bytes whose data reads as two empty frames, filling the tag.
    write_tag("malformed_v24_plain_sizes_last_comment_four_zeros.mp3", 4,
              song + plain_frame(b"COMM", b"\0eng\0" + b"\xa5" * 391 + bytes(4)), 300)
    write_tag("malformed_v24_plain_sizes_private_holding_frames.mp3", 4,
              plain_frame(b"PRIV", (b"ABCD" + bytes(6)) * 2 + b"x" * 108), 0)
    # A private frame and binary objects, the long frame last, ending in 4 to 12 zero bytes.
    zero_ended = {
        "private_zero_end": (b"PRIV", b"WM/Provider\0", 200, 8, 200),
        "object_zero_end_1000": (b"GEOB", b"\0application/octet-stream\0f.bin\0d\0", 1000, 4, 300),
        "object_zero_end_33000": (b"GEOB", b"\0application/octet-stream\0f.bin\0d\0", 33000, 12, 1024),
    }
    for seed, (kind, (frame_id, head, size, zeros, padding)) in enumerate(zero_ended.items()):
        body = head + drawn_bytes(size - len(head) - zeros, 21 + seed) + bytes(zeros)
        write_tag("malformed_v24_plain_sizes_last_%s.mp3" % kind, 4, short_frames + plain_frame(frame_id, body),
                  padding)
    # A UTF-16 comment ended twice, its text's terminator and another, of size 0x2A0.
    lyrics = " ".join(["Night ride across the summer city, no one home but you and me"] * 6)
    text = "\ufeff".encode("utf-16-le") + b"\0\0" + ("\ufeff" + lyrics).encode("utf-16-le")
    text = text[:0x2A0 - len(b"\x01eng") - 4]
    write_tag("malformed_v24_plain_sizes_last_utf16_comment_ended_twice.mp3", 4,
              short_frames + plain_frame(b"COMM", b"\x01eng" + text + bytes(4)), 200)

    # A podcast's chapters: the first chapter's size, 149, read as synchsafe (21) ends on its own
    # first sub-frame.
    def chapter(number, title, sub_title):
        subs = (plain_frame(b"TIT2", b"\0" + latin(title)) + plain_frame(b"TIT3", b"\0" + latin(sub_title)) +
                plain_frame(b"WXXX", b"\0\0https://example.org/%d" % number))
        return plain_frame(b"CHAP", b"chp%d\0" % number +
                           struct.pack(">IIII", number * 300000, (number + 1) * 300000, 0xFFFFFFFF, 0xFFFFFFFF) + subs)
    intro = fitted("Intro: what this week's show is about, who is on it and where to find the notes",
                   lambda title: chapter(0, title, "Welcome"), 10 + 149)
    toc = plain_frame(b"CTOC", b"toc\0\x03\x03chp0\0chp1\0chp2\0")
    description = plain_frame(b"COMM", b"\0eng\0" + latin(("A weekly show about ideas. " * 8)[:190]))
    chapters = (short_frames + plain_frame(b"TALB", b"\0" + latin(ALBUM)) + chapter(0, intro, "Welcome") +
                chapter(1, "Cold open and this week's news", "News") + chapter(2, "Interview", "Guest") + toc +
                description)
    write_tag("malformed_v24_plain_sizes_chapters.mp3", 4, chapters, 100)

    # Well-formed, synchsafe: a private frame ending in zero bytes, then leftover text.
    private = v24_frame(b"PRIV", b"WM/Provider\0" + drawn_bytes(280, 31) + bytes(8))
    title24, artist24 = rendered([TIT2(encoding=0, text=TITLE), TPE1(encoding=0, text=ARTIST)], 4)
    write_tag("malformed_v24_private_zero_end_leftover_text.mp3", 4,
              title24 + artist24 + private + b"remnant of an old title x x x x", 400)
    # Well-formed, synchsafe: a long comment first, then leftover bytes of an older plain-size tag
    # that begin with its album's header, of plain size 200, where the frames end.
    comment = rendered([COMM(encoding=0, lang="eng", desc="", text=("Recorded live at the summer festival. " *
                                                                   8)[:290])], 4)[0]
    old_album = b"TALB" + struct.pack(">I", 200) + b"\0\0" + (b"\0Old Album Name, Remastered Edition " * 6)[:100]
    write_tag("malformed_v24_leftover_old_header_plain_size.mp3", 4, comment + title24 + artist24 + old_album, 1024)

    # Each tag parts at the size field intended: one with a byte of 0x80 or more in the plain-size
    # tags, a synchsafe one in the guards. Its synchsafe reading ends on a frame header held in the
    # frame, or inside the frame's data (bytes that are neither zero bytes nor an ID); its plain
    # reading ends, where intended, in the padding right after four zero bytes or more.
    def readings(tag, start):
        size_field = tag[start + 4:start + 8]
        synchsafe_end = start + 10 + synchsafe_value(bytes(b & 0x7F for b in size_field))
        return size_field, synchsafe_end, start + 10 + struct.unpack(">I", size_field)[0]
    for name, plain, parting_id, lands_on, zero_end in (
            ("malformed_v24_plain_sizes_last_comment_four_zeros.mp3", True, b"COMM", None, True),
            ("malformed_v24_plain_sizes_private_holding_frames.mp3", True, b"PRIV", b"ABCD", False),
            ("malformed_v24_plain_sizes_last_private_zero_end.mp3", True, b"PRIV", None, True),
            ("malformed_v24_plain_sizes_last_object_zero_end_1000.mp3", True, b"GEOB", None, True),
            ("malformed_v24_plain_sizes_last_object_zero_end_33000.mp3", True, b"GEOB", None, True),
            ("malformed_v24_plain_sizes_last_utf16_comment_ended_twice.mp3", True, b"COMM", None, True),
            ("malformed_v24_plain_sizes_chapters.mp3", True, b"CHAP", b"TIT2", False),
            ("malformed_v24_private_zero_end_leftover_text.mp3", False, b"PRIV", b"remn", True),
            ("malformed_v24_leftover_old_header_plain_size.mp3", False, b"COMM", b"TIT2", True)):
        tag = open(path(name), "rb").read()
        size_field, synchsafe_end, plain_end = readings(tag, tag.index(parting_id))
        tag_end = 10 + synchsafe_value(tag[6:10])
        landing = tag[synchsafe_end:synchsafe_end + 4]
        ok = (max(size_field) >= 0x80) == plain
        if lands_on:
            ok = ok and landing == lands_on
        else:
            ok = ok and synchsafe_end < plain_end and landing != bytes(4) and not landing.isalnum()
        if zero_end:
            ok = ok and tag[plain_end - 4:plain_end] == bytes(4) and not any(tag[plain_end:tag_end])
        if not ok:
            sys.exit("%s: its readings do not part as intended" % name)
    # The old header is met where the frames end: its plain size holds a byte of 0x80 or more.
    tag, frames = tag_frames("malformed_v24_leftover_old_header_plain_size.mp3")
    if [frame_id for _, frame_id, _ in frames[:4]] != ["COMM", "TIT2", "TPE1", "TALB"] or \
            max(tag[frames[3][0] + 4:frames[3][0] + 8]) < 0x80:
        sys.exit("malformed_v24_leftover_old_header_plain_size.mp3: the old header is not where its frames end")

    check("malformed_v24_plain_sizes_last_comment_four_zeros.mp3", "", "Song")
    check("malformed_v24_plain_sizes_private_holding_frames.mp3", "", "")
    for kind in zero_ended:
        check("malformed_v24_plain_sizes_last_%s.mp3" % kind, ARTIST, TITLE)
    check("malformed_v24_plain_sizes_last_utf16_comment_ended_twice.mp3", ARTIST, TITLE)
    check_frames("malformed_v24_plain_sizes_chapters.mp3", "TIT2,TPE1,TALB,CHAP,CHAP,CHAP,CTOC,COMM", plain=True)
    check("malformed_v24_private_zero_end_leftover_text.mp3", ARTIST, TITLE)
    check("malformed_v24_leftover_old_header_plain_size.mp3", ARTIST, TITLE)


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
    landing()
    parting_size()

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
    # mutagen takes the frames inside these for the tag's own, so only their layout is checked.
    check_frames("v24_podcast_chapters.mp3", "TIT2,TPE1,TALB,COMM,CHAP,CHAP,CHAP,CHAP,CTOC")
    check_frames("v24_picture_then_tagged_file.mp3", "TIT2,TPE1,APIC,GEOB")
    check("v24_utf8_cyrillic.mp3", "\u041a\u0438\u043d\u043e", "Gruppa krovi")
    check("v24_after_audio.mp3", ARTIST, TITLE, tag_at=len(audio(12)))
    check_refused("v22_compressed_flag.mp3")
    check("no_tag.mp3", "", "")

    unchecked = sorted(set(os.listdir(OUT)) - CHECKED)
    if unchecked:
        sys.exit("not read back: %s" % ", ".join(unchecked))


if __name__ == "__main__":
    main()

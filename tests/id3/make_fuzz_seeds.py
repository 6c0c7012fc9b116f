#!/usr/bin/env python3
"""Writes seed files for the tag reader's fuzz run into the folder given: tags made to cost a
careless reader much memory or time (a frame claiming 4 GB, thousands of tiny frames, compressed
frames that inflate a thousandfold, thousands of tiny compressed frames), so that the fuzzer starts
from them."""
import os
import struct
import sys
import zlib


def synchsafe(value):
    return bytes([(value >> 21) & 0x7F, (value >> 14) & 0x7F, (value >> 7) & 0x7F, value & 0x7F])


def tag(version, frames, padding=0, flags=0):
    return b"ID3" + bytes([version, 0, flags]) + synchsafe(len(frames) + padding) + frames + bytes(padding)


def v24_frame(frame_id, body, flags=0):
    return frame_id + synchsafe(len(body)) + struct.pack(">H", flags) + body


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    audio = b"\xff\xfb\x90\x64" + bytes(413)
    seeds = {
        "claims_4gb.mp3": tag(3, b"TPE1" + struct.pack(">IH", 0xFFFFFFFF, 0) + b"\0Band", padding=900) + audio * 100,
        "many_frames.mp3": tag(4, v24_frame(b"PRIV", b"x") * 5000),
        "inflating_frames.mp3": tag(4, v24_frame(b"PRIV", synchsafe(2 << 20) + zlib.compress(bytes(2 << 20), 9),
                                                 flags=0x09) * 3),
        "tiny_compressed_frames.mp3": tag(4, v24_frame(b"PRIV", zlib.compress(b"\0x", 9), flags=0x08) * 5000),
        "unsynchronised.mp3": tag(3, b"TPE1" + struct.pack(">IH", 6, 0) + b"\x01\xff\x00\xfeB\x00", padding=20,
                                  flags=0x80),
    }
    for name, data in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()

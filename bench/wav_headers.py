#!/usr/bin/env python3
"""An independent reader of broadcast-wave headers, the yardstick of
media_bench: for every .wav file in the folders (or files) given it walks the
RIFF chunk list and reads fmt, the data size, bext (description lines,
originator, reference, date, time, time reference, coding history) and the
iXML text's project, scene, take, tape and track names, and prints one line
per file. Standard library only.

    wav_headers.py FOLDER_OR_FILE ...
"""
import os
import re
import struct
import sys

IXML_FIELDS = ("PROJECT", "SCENE", "TAKE", "TAPE", "NOTE")
TRACK_NAME = re.compile(r"<TRACK>.*?<NAME>(.*?)</NAME>", re.S)


def text(raw):
    return raw.split(b"\0", 1)[0].decode("latin-1").strip()


def read_wav(path):
    with open(path, "rb") as f:
        size = os.fstat(f.fileno()).st_size
        head = f.read(12)
        if len(head) < 12 or head[:4] not in (b"RIFF", b"RF64") or head[8:12] != b"WAVE":
            return None
        out = {"path": path}
        pos = 12
        while pos + 8 <= size:
            f.seek(pos)
            h = f.read(8)
            if len(h) < 8:
                break
            cid = h[:4]
            csize = struct.unpack("<I", h[4:])[0]
            if cid == b"fmt ":
                body = f.read(min(csize, 40))
                if len(body) >= 16:
                    tag, ch, rate, _, _, bits = struct.unpack("<HHIIHH", body[:16])
                    out.update(format=tag, channels=ch, rate=rate, bits=bits)
            elif cid == b"data":
                out["data"] = csize
            elif cid == b"bext":
                b = f.read(min(csize, 602 + 65536))
                if len(b) >= 346:
                    desc = text(b[:256])
                    for line in desc.replace("\r", "").split("\n"):
                        if "=" in line:
                            key, value = line.split("=", 1)
                            out["desc." + key.lstrip("s")] = value
                    out["originator"] = text(b[256:288])
                    out["reference"] = text(b[288:320])
                    out["date"] = text(b[320:330])
                    out["time"] = text(b[330:338])
                    out["timeref"] = struct.unpack("<Q", b[338:346])[0]
                    out["history"] = text(b[602:])
            elif cid == b"iXML":
                x = f.read(min(csize, 4 << 20)).decode("utf-8", "replace")
                for field in IXML_FIELDS:
                    m = re.search("<%s>(.*?)</%s>" % (field, field), x, re.S)
                    if m:
                        out["ixml." + field] = m.group(1)
                out["ixml.tracks"] = "~".join(TRACK_NAME.findall(x))
            pos += 8 + csize + (csize & 1)
        return out


def main(args):
    paths = []
    for a in args:
        if os.path.isdir(a):
            paths.extend(os.path.join(a, n) for n in sorted(os.listdir(a)) if n.lower().endswith(".wav"))
        else:
            paths.append(a)
    w = sys.stdout.write
    for p in paths:
        r = read_wav(p)
        if r is None:
            w(p + "\tno WAVE\n")
        else:
            w("\t".join("%s=%s" % kv for kv in r.items()) + "\n")


if __name__ == "__main__":
    main(sys.argv[1:])

#!/usr/bin/env python3
"""Damages a generated corpus (bench/gen_corpus.py) in the ways real code
bases are damaged, the same way for the same --seed: files cut short (in the
designer header too), missing member files, LF-only and CR-only line ends,
stray bytes that are not valid text, lines without a final break, empty files,
NUL bytes and very long lines.

  mess_corpus.py --dir DIR [--seed 1] [--share 0.2]
"""

import argparse
import os
import random


def mess(path, rng):
    with open(path, "rb") as f:
        data = f.read()
    how = rng.randrange(9)
    if how == 0:
        data = data[: rng.randrange(max(1, len(data)))]
    elif how == 1:
        os.remove(path)
        return
    elif how == 2:
        data = data.replace(b"\r\n", b"\n")
    elif how == 3:
        data = data.replace(b"\r\n", b"\r")
    elif how == 4:
        at = rng.randrange(max(1, len(data)))
        data = data[:at] + bytes([0x81, 0xFF, 0xC3, 0x28, 0xE9]) + data[at:]
    elif how == 5:
        data = data.rstrip(b"\r\n")
    elif how == 6:
        data = b""
    elif how == 7:
        at = rng.randrange(max(1, len(data)))
        data = data[:at] + b"\x00" + data[at:]
    else:
        data = data + b"' " + b"x" * 70000 + b"\r\n"
    with open(path, "wb") as f:
        f.write(data)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--dir", required=True)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--share", type=float, default=0.2)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    files = []
    for root, dirs, names in os.walk(args.dir):
        dirs.sort()
        files += [os.path.join(root, n) for n in sorted(names) if not n.endswith(".txt")]
    for path in files:
        if rng.random() < args.share:
            mess(path, rng)


if __name__ == "__main__":
    main()

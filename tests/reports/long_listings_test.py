#!/usr/bin/python3
"""The long listings (statements, account history, nominal ledger analysis,
transactions by reference, VAT analysis by invoice) over demo books of 70,000 postings, enough for several batches
of records each read by several threads, to standard output with REPTYPE 2:
each report's whole output, the "Date & Time" line left out, must hash to
what the listings printed when they walked their index record by record;
then the same over those books made awkward (deleted records, NULs, odd
texts, keys changed behind the indexes' backs). First, each listing (and
extrarep's VAT analysis by receipts and payments) on the screen with the
keys ending at its first page stop, while its threads still make the next
lines: the program must end as at any end of input, the books unchanged.

usage: long_listings_test.py LEDGER BOOKS EXTRAREP
"""
import hashlib
import os
import struct
import subprocess
import sys
import tempfile

POSTINGS = 70000

# (menu item, FROM_ACC, TO_ACC, FROM_PER, TO_PER): the SHA-256 of the output.
EXPECTED = {
    ("1", 0, 999, 1, 99): "10e84df45cbdded177e48f559f715c834145ff354e9f4f1130f960a7a2059f9e",
    ("1", 150, 320, 2, 3): "5aea62671258fb09c7dc5e8ac681be8dc7e3fdadc158c35aa74dbfea5520f80e",
    ("1", 1, 2, 2, 5): "6fec4c8f36945c9b8945838f820975174d50fab7662ad18a825c60ee7b9f003a",
    ("1", 999, 999, 1, 99): "3f8c300f829a6e0f41f7db9ca9efe3df3dbb4fcad96a1b9b0fe4e82ee9ba4236",
    ("2", 0, 999, 1, 99): "efe59f13ba7e90fcb9988f35eb2e6e2cbeb6badf1d20c7dfe7cbbe21257937ea",
    ("2", 150, 320, 2, 3): "71ca10d7d475c097f88bb4531296eff50a19d46ad4122a9f083e9c3f3fe18fcf",
    ("2", 1, 2, 2, 5): "846482e63293e508ed15334e222afbf96d006da063d5d3126f03a2fdf35d7da6",
    ("2", 999, 999, 1, 99): "ef2087c4fcc10bcb13fd2a91af9aa0c09181c2a869ca574097cf925fc987cc23",
    ("4", 0, 999, 1, 99): "dff898cdd57e3f8db987676b2d7622ee56bb42d1e9c8cde47d9901e4b39da141",
    ("4", 150, 320, 2, 3): "247eb1ff465287c93204cb2f41c5d8b220d186082c885dd2436996e93e633bff",
    ("4", 1, 2, 2, 5): "a6a4f9788cd6bd05d4e1a7eddc5b0f06501e0ce55bd684f964443879ca09f050",
    ("4", 500, 100, 1, 99): "bb41da5308e8d0c5542f563a79ae5f7edf30b7a65b0ecea26b3074e3c612b13c",
    ("4", 999, 999, 1, 99): "e680210f656d6ae785bd95c75a5fd071f0f5bf77365075f7e90c1987a787a214",
    ("6", 0, 999, 1, 99): "7ce2ee02c0aa37c794c3a344972bdfc118b1e2d9b237826a633ebb5dc1abe70c",
    ("6", 0, 999, 2, 3): "072b702a4b8898199f09bedd5c3b8f382a7177ef64fb009709d3f975c386920d",
    ("6", 0, 999, 5, 3): "5da3fa15265f5ed648d41aac455a3e0990e69c386ab78ac9829127d88dc4827d",
    ("7", 0, 999, 1, 99): "c17a0d60f76fb2588511421d2022c8a4d93354cd885bdadaf81616d514c48cc5",
    ("7", 150, 320, 2, 3): "805ea783451da1356a3f97deaa0f401df8373cc159c6cfd6e8c0442d36e80e21",
    ("7", 1, 2, 2, 5): "fae094cd8d269f6f164a643533dd96fd3deeb77c5cf43e5745a96f78029ec884",
    ("7", 500, 100, 1, 99): "3e37c5cafff6bda4696c24a0702dfccfb3784a9980285b822bbebe300cd9d4ef",
    ("7", 999, 999, 1, 99): "ce00bb91a98d9dad972af016249ed7a38ca193dfaf4d59c0a1abcef2dc248fa3",
}

# The same over the awkward books.
EXPECTED_AWKWARD = {
    ("1", 0, 999, 1, 99): "732ec5769700159fdc9cd42ecec596ab29a3f50d8699abf1979254fa080762ee",
    ("1", 150, 320, 2, 3): "3b8eee4f81e62e212284aa0c5994a12567f7a8ea36436ea5f7676fa4595ac662",
    ("2", 0, 999, 1, 99): "4b09235c3e46e1df79e0e820e859301c93eb1c5657002238a5a4346218544ef4",
    ("2", 150, 320, 2, 3): "1a2c6a7f67bb680fbb5edcfa7d308f02087f69221a73bfe9079a4bee12a8fb47",
    ("4", 0, 999, 1, 99): "0e209b60cb61f6870cd1c092739c7669ffc9814e82a4cc8b2c7ec7bdcb821dcb",
    ("4", 150, 320, 2, 3): "254277b8bc0d598e7902ebaa84c7b3b50c5c476422a81ebc10ff30aa767c5e3e",
    ("6", 0, 999, 1, 99): "d88c45f13821f293b3e307183f8950a29cad644453e0be204d79e69024ad9b58",
    ("6", 150, 320, 2, 3): "96d82be9fc9c9763fbdf5e48e555f662fe54345146265f1eacc0a38519a20433",
    ("7", 0, 999, 1, 99): "906718b41b6f9eea6adc92b9b88d861428b2f1945355f55c4ede12ec4a895344",
    ("7", 150, 320, 2, 3): "805ea783451da1356a3f97deaa0f401df8373cc159c6cfd6e8c0442d36e80e21",
}

def table_layout(data):
    """A .DBF file's record count, header and record lengths, and each
    field's offset in the record and width, by name."""
    count, header, length = struct.unpack("<IHH", data[4:12])
    fields, offset, p = {}, 1, 32
    while data[p] != 0x0D:
        name = data[p:p + 11].split(b"\0")[0].decode()
        fields[name] = (offset, data[p + 16])
        offset += data[p + 16]
        p += 32
    return count, header, length, fields


def make_awkward(directory):
    """Deleted records, NULs in texts, numbers and dates, odd amount texts,
    reconciliation marks that read oddly, and accounts and nominal codes
    changed behind the indexes' backs, in about one record in fifty."""
    path = directory + "/PLAXON3.DBF"
    with open(path, "rb") as f:
        d = bytearray(f.read())
    count, header, length, fields = table_layout(d)
    state = 12345

    def next_int(n):
        nonlocal state
        state = (state * 1103515245 + 12345) % 2147483648
        return (state >> 8) % n

    def put(r, name, text):
        at, width = fields[name]
        base = header + r * length + at
        d[base:base + width] = text[:width].ljust(width, b" ")

    amounts = [b"  1.2345", b"-.5", b"abc", b"1e3", b"", b"  -0.00", b" 12.3.4", b"99999999",
               b"\0\0\0\0\0\0\0\0", b"  12\0.50", b"  0.005 ", b" -0.005 "]
    dates = [b"2026130", b"20261399", b"2026\x00101", b"        ", b"abcdefgh", b"20260229"]
    for r in range(count):
        if next_int(50) != 0:
            continue
        kind = next_int(8)
        if kind == 0:
            d[header + r * length] = ord("*")
        elif kind == 1:
            put(r, "DETAILS", b"AB\0CD" + b"x" * 10)
        elif kind == 2:
            put(r, "CASHREF2", b"\0REF")
        elif kind == 3:
            put(r, ["NETRECD", "VATRECD", "NETPAID", "VATPAID"][next_int(4)],
                amounts[next_int(len(amounts))].rjust(8))
        elif kind == 4:
            put(r, "DATE", dates[next_int(len(dates))])
        elif kind == 5:
            put(r, "BANK_REC", [b" 1", b" 0", b"\0\0", b"x ", b"  "][next_int(5)])
        elif kind == 6:
            put(r, "ACC_NO", [b"  7", b"999", b"\0\0\0", b" -1"][next_int(4)])
        else:
            put(r, "NL_NO", [b" 12", b"\0 1", b"   "][next_int(3)])
    with open(path, "wb") as f:
        f.write(d)


def set_options(directory, values):
    """Sets fields of OPTION2's record 1 in place (numbers, right-aligned)."""
    path = os.path.join(directory, "OPTION2.DBF")
    with open(path, "rb") as f:
        data = bytearray(f.read())
    count, header, length, fields = table_layout(data)
    for r in range(count):
        base = header + r * length
        at, width = fields["OPTION"]
        if data[base + at:base + at + width].strip() != b"1":
            continue
        for name, value in values.items():
            at, width = fields[name]
            data[base + at:base + at + width] = str(value).rjust(width).encode()
    with open(path, "wb") as f:
        f.write(data)


def book_files(directory):
    """The SHA-256 of each table and index of the books."""
    return {name: hashlib.sha256(open(os.path.join(directory, name), "rb").read()).hexdigest()
            for name in sorted(os.listdir(directory)) if name.upper().endswith((".DBF", ".NDX"))}


def report_hash(ledger, directory, item):
    keys = os.path.join(directory, "keys")
    with open(keys, "w") as f:
        f.write("R\r" + item + "\rX\x1b\x1b")
    with open(keys) as stdin:
        done = subprocess.run([ledger], cwd=directory, stdin=stdin, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, timeout=300)
    lines = done.stdout.split(b"\n")
    kept = b"\n".join(line for line in lines if b"Date & Time" not in line)
    return hashlib.sha256(kept).hexdigest(), len(done.stdout)


def main():
    ledger, books, extrarep = sys.argv[1], sys.argv[2], sys.argv[3]
    faults = 0
    with tempfile.TemporaryDirectory() as work:
        directory = os.path.join(work, "books")
        subprocess.run([books, "demo", directory, "--postings", str(POSTINGS)], check=True,
                       stdout=subprocess.DEVNULL)
        # On the screen, with the keys ending at the first page stop while
        # the threads make the next batch's lines: the program ends as at any
        # end of input, the books left as they were.
        set_options(directory, {"REPTYPE": 0, "PAGE": 23, "FROM_ACC": 0, "TO_ACC": 999,
                                "FROM_PER": 1, "TO_PER": 99})
        # extrarep's VAT analysis by receipts and payments likewise, over the
        # demo's codes 1 to 999 and periods 1 to 6 (its threads still busy at
        # the stop).
        stops = [(ledger, "R\r" + item + "\rX", "item " + item, {}) for item in ("1", "2", "4", "6", "7")]
        stops.append((extrarep, "4\rX", "extrarep item 4", {"FROM_ACC": 1, "TO_PER": 6}))
        for program, typed, name, options in stops:
            set_options(directory, options)
            keys = os.path.join(directory, "keys")
            with open(keys, "w") as f:
                f.write(typed)
            before = book_files(directory)
            with open(keys) as stdin:
                done = subprocess.run([program], cwd=directory, stdin=stdin, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.PIPE, timeout=300)
            what = "%s, input ending at a page stop" % name
            unchanged = book_files(directory) == before
            if done.returncode != 2 or b"end of keyboard input" not in done.stderr or not unchanged:
                print("FAIL %s: status %d, %r; books unchanged: %s" % (what, done.returncode, done.stderr,
                                                                       unchanged))
                faults += 1
            else:
                print("ok   %s" % what)
        for books, expected in (("demo", EXPECTED), ("awkward", EXPECTED_AWKWARD)):
            if books == "awkward":
                make_awkward(directory)
            for (item, from_acc, to_acc, from_per, to_per), want in sorted(expected.items()):
                set_options(directory, {"REPTYPE": 2, "PAGE": 23, "PAUSE": 0, "FROM_ACC": from_acc,
                                        "TO_ACC": to_acc, "FROM_PER": from_per, "TO_PER": to_per})
                got, size = report_hash(ledger, directory, item)
                what = "%s books, item %s, accounts %d-%d, periods %d-%d" % (
                    books, item, from_acc, to_acc, from_per, to_per)
                if got != want:
                    print("FAIL %s: %s (%d bytes), expected %s" % (what, got, size, want))
                    faults += 1
                else:
                    print("ok   %s (%d bytes)" % (what, size))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Reads and alters books backups with Python's own tarfile and hashlib,
independently of libarchive.

usage: backup_tools.py verify ARCHIVE
         every file listed in the manifest is in the archive with its size
         and SHA-256, and nothing else is; prints the names
       backup_tools.py tamper ARCHIVE OUT checksum|drop|extra
         writes OUT: one book file changed under its manifest line, one left
         out, or a stranger added outside the folder
"""
import hashlib
import io
import sys
import tarfile


def members(path):
    with tarfile.open(path, "r:gz") as tar:
        return {m.name: tar.extractfile(m).read() for m in tar.getmembers()}


def verify(path):
    files = members(path)
    listed = {}
    for line in files["MANIFEST"].decode().splitlines():
        if line and not line.startswith("#"):
            name, size, sha = line.split()
            listed[name] = (int(size), sha)
    if set(listed) != set(files) - {"MANIFEST"} or len(listed) != 11:
        print("archive holds %s, manifest lists %s" % (sorted(files), sorted(listed)))
        return 1
    for name, (size, sha) in listed.items():
        if len(files[name]) != size or hashlib.sha256(files[name]).hexdigest() != sha:
            print("%s does not match the manifest" % name)
            return 1
    print(" ".join(sorted(listed)))
    return 0


def tamper(path, out, how):
    files = members(path)
    if how == "checksum":
        data = bytearray(files["PLAXON3.DBF"])
        data[-2] ^= 0x01
        files["PLAXON3.DBF"] = bytes(data)
    elif how == "drop":
        del files["NAM23.NDX"]
    elif how == "extra":
        files["../evil"] = b"x"
    with tarfile.open(out, "w:gz") as tar:
        for name, data in files.items():
            info = tarfile.TarInfo(name)
            info.size = len(data)
            tar.addfile(info, io.BytesIO(data))
    return 0


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "verify":
        sys.exit(verify(sys.argv[2]))
    if len(sys.argv) == 5 and sys.argv[1] == "tamper":
        sys.exit(tamper(sys.argv[2], sys.argv[3], sys.argv[4]))
    print(__doc__, file=sys.stderr)
    sys.exit(2)

"""What an archive holds after a fault, and what is wrong with it.

Whatever happens to a run, every file under an archive name is a whole copy
of one photo, dated by that photo, and no photo is held twice. Once a run has
gone to its end, every photo is held, numbered from -00 within its second,
and nothing else is left: no temporary copy, no stray file.
"""
import os
import re

from fault_photos import archive_name, digest_of

ARCHIVE_NAME = re.compile(r"^\d{4}/\d{2}/\d{2}/\d{8}-\d{6}-(\d{2,3})\.jpg$")
TEMP_NAME = re.compile(r"^\.zorvane-.+\.tmp$")


RESERVATION_START = b".zorvane-"


def is_reservation(path):
    """True when the file at PATH is a name reservation, never a photo: under
    128 bytes, and empty, zero bytes only, or text that ".zorvane-" begins
    (or that begins it)."""
    if os.path.getsize(path) >= 128:
        return False
    with open(path, "rb") as f:
        data = f.read()
    return data.strip(b"\0") == b"" or data[:len(RESERVATION_START)] == RESERVATION_START[:len(data)]


class ArchiveState:
    """The files below an archive root, sorted by kind of name."""

    def __init__(self, root):
        self.named = {}  # archive name -> digest
        self.temps = []  # paths below root of temporary copies and name reservations
        self.strays = []  # paths below root of anything else
        for folder, _, names in os.walk(root):
            for name in names:
                path = os.path.join(folder, name)
                relative = os.path.relpath(path, root).replace(os.sep, "/")
                if TEMP_NAME.match(name) or (ARCHIVE_NAME.match(relative) and is_reservation(path)):
                    self.temps.append(relative)
                elif ARCHIVE_NAME.match(relative):
                    self.named[relative] = digest_of(path)
                else:
                    self.strays.append(relative)


def damage(state, photos):
    """What is wrong with the files under archive names, at any moment."""
    by_digest = {p.digest: p for p in photos}
    problems = []
    holders = {}
    for name, digest in sorted(state.named.items()):
        photo = by_digest.get(digest)
        if photo is None:
            problems.append("%s is not a whole copy of any photo" % name)
            continue
        number = int(ARCHIVE_NAME.match(name).group(1))
        if name != archive_name(photo.date19, number):
            problems.append("%s holds %s, taken %s" % (name, photo.path, photo.date19))
        holders.setdefault(digest, []).append(name)
    for digest, names in holders.items():
        if len(names) > 1:
            problems.append("%s is held %d times: %s" % (by_digest[digest].path, len(names), names))
    return problems


def incompleteness(state, photos):
    """What is wrong once a run has gone to its end, beyond damage()."""
    problems = []
    seconds = {}
    for photo in photos:
        seconds.setdefault(photo.date19, set()).add(photo.digest)
    expected_names = set()
    for date19, digests in seconds.items():
        names = [archive_name(date19, n) for n in range(len(digests))]
        expected_names.update(names)
        held = {state.named.get(name) for name in names}
        if held != digests:
            problems.append("the photos of %s are not held as %s" % (date19, names))
    extra = sorted(set(state.named) - expected_names)
    if extra:
        problems.append("unexpected archive names: %s" % extra)
    if state.temps:
        problems.append("temporary copies left: %s" % sorted(state.temps))
    if state.strays:
        problems.append("stray files: %s" % sorted(state.strays))
    return problems

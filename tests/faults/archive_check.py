"""What an archive holds after a fault, and what is wrong with it.

Whatever happens to a run, every file under an archive name is a whole copy
of one photo, dated by that photo, and no photo is held twice; every sum a
day folder keeps (its manifest's lines and its journals' whole lines) is the
sum of the file it names. Once a run has gone to its end, every photo is
held, numbered from -00 within its second, with its sum in its day folder's
manifest, and nothing else is left: no temporary copy, no stray file.
"""
import os
import re

from fault_photos import archive_name, digest_of

ARCHIVE_NAME = re.compile(r"^\d{4}/\d{2}/\d{2}/\d{8}-\d{6}-(\d{2,3})\.jpg$")
TEMP_NAME = re.compile(r"^\.zorvane-.+\.tmp$")
MANIFEST_NAME = "manifest-sha256.txt"
JOURNAL_NAME = re.compile(r"^\.zorvane-sums-.+\.sha256$")
SUM_LINE = re.compile(r"^([0-9a-f]{64})  (.+)$")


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


def read_sums(path):
    """{name: digest} of the whole sum lines of the file at PATH (a last line
    without its line break was cut short, and is no sum), and its other
    whole lines."""
    with open(path, "rb") as f:
        lines = f.read().decode("utf-8", "replace").split("\n")[:-1]
    sums, other = {}, []
    for line in lines:
        match = SUM_LINE.match(line)
        if match:
            sums.setdefault(match.group(2), match.group(1))
        else:
            other.append(line)
    return sums, other


class ArchiveState:
    """The files below an archive root, sorted by kind of name."""

    def __init__(self, root):
        self.named = {}  # archive name -> digest
        self.temps = []  # paths below root of temporary copies and name reservations
        self.strays = []  # paths below root of anything else
        self.manifests = {}  # day folder below root -> ({name: digest}, other lines)
        self.journals = {}  # journal below root -> ({name: digest}, other lines)
        for folder, _, names in os.walk(root):
            for name in names:
                path = os.path.join(folder, name)
                relative = os.path.relpath(path, root).replace(os.sep, "/")
                if name == MANIFEST_NAME:
                    self.manifests[os.path.dirname(relative)] = read_sums(path)
                elif JOURNAL_NAME.match(name):
                    self.journals[relative] = read_sums(path)
                elif TEMP_NAME.match(name) or (ARCHIVE_NAME.match(relative) and is_reservation(path)):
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
    kept = [(folder, sums, other, "manifest") for folder, (sums, other) in state.manifests.items()]
    kept += [(os.path.dirname(j), sums, [], j) for j, (sums, _) in state.journals.items()]
    for folder, sums, other, where in kept:
        if other:
            problems.append("lines that are no sums in %s: %s" % (where, other))
        for name, digest in sorted(sums.items()):
            held = state.named.get(folder + "/" + name)
            if held != digest:
                problems.append("%s keeps a sum for %s that %s" %
                                (where, folder + "/" + name, "is not its file's" if held else "names no file"))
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
    for name in sorted(state.named):
        if os.path.basename(name) not in state.manifests.get(os.path.dirname(name), ({}, []))[0]:
            problems.append("%s has no sum in its day folder's manifest" % name)
    return problems

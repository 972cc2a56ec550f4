"""An archive on an SMB share as a Linux desktop mounts it: a Samba server of
the test's own on a loopback address serving a loop image, reached through
smbnetfs, rclone mount (with and without --vfs-cache-mode writes) and
GNOME's gvfs (gvfsd-fuse), two mounts of the one share playing two
machines. For each client:

- a card filed in one run, exit 0, every photo reported copied whole on the
  server; the run says at its start that the mount does not put what is
  written on the storage when asked, and the server's disk cut 1 s after
  the run's exit 0 is counted (what it kept is reported, not promised);
- --safe-to-wipe then never answers "safe", and names the mount that would
  let it;
- a second run finds every photo held;
- two machines filing at once, in the same and in reversed orders: every
  photo a run reports copied is whole under its name, none is held twice,
  and a run after them leaves each held once (but through rclone, which
  makes a file on the server only as it is closed, so that no exclusive
  create is exclusive across machines: its runs say so instead);
- a run killed at a random moment, then run again: nothing held twice,
  each photo held once, nothing left behind (the server refuses to rename
  or delete a file open on it, the next run's own open included);
- the client's daemon killed after a run: mounted again, --verify passes;
- Ctrl+C while the server no longer answers (smbnetfs, gvfs, rclone): the
  run says within a few seconds that it gives up its wait, and ends as
  soon as the kernel lets it (the kernel waits for a FUSE daemon on a
  request the daemon has read, until it answers or gives up on the
  server), with the status of Ctrl+C and no archive name but whole copies;
  once the server answers again a run files every photo, each once, and
  removes the stopped run's temporaries.

Usage: test_smb_shares.py ZORVANE_FILE ZORVANE_FILE_NAMED_TEMPS
[unittest arguments...] (see fault_case.py). Runs as root only, with FUSE,
Samba and the clients; a client that can't run here is skipped, saying
why.
"""
import os
import shutil
import signal
import subprocess
import time

import cli_support
import fault_case
import fault_figures
import mounts
import smb
from archive_check import ArchiveState, damage, incompleteness
from fault_photos import write_photo_set
from share import read_text as share_text

PHOTOS = 12
IMAGE_MIB = 96
CUT_AFTER_SECONDS = 1
HOSTS = ("alpha", "beta")
RUN_TIMEOUT = 300
LISTING_KEPT_SECONDS = 12
# A stopped run says it gives up 5 s after Ctrl+C; the margin is for a
# loaded machine. Its end then waits for the client's daemon, which the
# kernel waits for on a request it has read, to give up on the server
# (smbnetfs and gvfs: about 20 s after it froze; rclone: its I/O timeout,
# 5 min): the server is let go on after FROZEN_SECONDS.
GIVES_UP_WITHIN_SECONDS = 15
FROZEN_SECONDS = 40
STOP_CLIENTS = ("smbnetfs", "gvfs", "rclone")


class SmbShareTest(fault_case.FaultCase):
    maxDiff = None

    def setUp(self):
        super().setUp()
        why = smb.why_not_servable() or mounts.why_not_mountable()
        if why:
            fault_figures.skip(self, why)
        if not fault_case.NAMED_TEMPS_PROGRAM:
            fault_figures.skip(self, "needs the named-temps build, whose runs can name their host")

    def file(self, archive, sources, host=None, program=None, options=()):
        env = dict(os.environ, ZORVANE_TEST_HOST=host) if host else None
        return subprocess.Popen([program or fault_case.PROGRAM] + list(options) + ["--archive", archive]
                                + list(sources), stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env)

    def finish(self, process):
        stdout, stderr = process.communicate(timeout=RUN_TIMEOUT)
        return subprocess.CompletedProcess(process.args, process.returncode, stdout, stderr)

    def run_to_end(self, archive, sources, **kwargs):
        return self.finish(self.file(archive, sources, **kwargs))

    def test_each_desktop_client_files_a_card_and_never_calls_it_safe_to_wipe(self):
        photos = write_photo_set(self.path("src"), self.rng, PHOTOS, 16 * 1024, 512 * 1024)
        sources = sorted(p.path for p in photos)
        for client in smb.CLIENTS:
            with self.subTest(client):
                why = smb.why_no_client(client)
                if why:
                    fault_figures.report(self, "%s: not run, %s" % (client, why))
                    continue
                self.one_client(client, photos, sources)

    def test_ctrl_c_ends_a_run_whose_server_no_longer_answers(self):
        photos = write_photo_set(self.path("src"), self.rng, 60, 512 * 1024, 2 * 1024 * 1024)
        for client in STOP_CLIENTS:
            with self.subTest(client):
                why = smb.why_no_client(client)
                if why:
                    fault_figures.report(self, "%s: not run, %s" % (client, why))
                    continue
                self.stopped_while_frozen(client, photos)

    def stopped_while_frozen(self, client, photos):
        image, disk = self.path("disk.img"), self.path("disk")
        mounts.make_ext4_image(image, 2 * IMAGE_MIB)
        with mounts.loop_mount(image, disk), smb.smb_server(self.path("server"), disk) as server:
            with server.mount(client, self.path("alpha")) as (share, _):
                stderr_path = self.path("stopped.stderr")
                with open(stderr_path, "w") as stderr:
                    process = subprocess.Popen([fault_case.PROGRAM, "--archive", os.path.join(share, "photo"),
                                                self.path("src")], stdout=subprocess.DEVNULL, stderr=stderr)
                try:
                    said, ended, frozen_at_end = self.stop_while_frozen(server, process, disk, stderr_path)
                finally:
                    if process.poll() is None:
                        process.kill()
                        process.wait()
                text = share_text(stderr_path)
                self.assertLess(said, GIVES_UP_WITHIN_SECONDS, "%s: %s" % (client, text[-3000:]))
                self.assertEqual(process.returncode, 128 + signal.SIGINT, "%s: %s" % (client, text[-3000:]))
            # What the stopped run was writing is under no archive name.
            stopped = ArchiveState(os.path.join(disk, "photo"))
            self.assertEqual(damage(stopped, photos), [], client)
            # The client lost its connection to the frozen server: mounted
            # again, as its user would.
            with server.mount(client, self.path("alpha")) as (share, _):
                again = self.run_to_end(os.path.join(share, "photo"), [self.path("src")])
                self.assertEqual(again.returncode, 0, "%s: %s" % (client, again.stderr[-3000:]))
            state = ArchiveState(os.path.join(disk, "photo"))
            fault_figures.report(self, "%s, Ctrl+C with the server frozen (seed %d): said it gave up %.1f s after "
                                 "it, ended %.1f s after it, %s (temporaries left: %d, photos filed: %d); temporaries left "
                                 "by the next run: %d"
                                 % (client, self.seed, said, ended, "the server still frozen" if frozen_at_end else
                                    "once the server answered again", len(stopped.temps), len(stopped.named),
                                    len(state.temps)))
            self.assertEqual(damage(state, photos) + incompleteness(state, photos), [], client)
        os.remove(image)

    def stop_while_frozen(self, server, process, disk, stderr_path):
        """Ctrl+C to PROCESS once it has written, the server frozen; the
        seconds until the run says it gives up and until it ends, and
        whether it ended while the server was still frozen (which is let
        go on FROZEN_SECONDS after the stop)."""
        started = time.monotonic()
        while not any(files for _, _, files in os.walk(os.path.join(disk, "photo"))):
            self.assertIsNone(process.poll(), "the run ended before it wrote")
            self.assertLess(time.monotonic() - started, RUN_TIMEOUT)
            time.sleep(0.01)
        said = None
        with server.frozen():
            time.sleep(1)
            self.assertIsNone(process.poll(), "the run ended before the server froze")
            process.send_signal(signal.SIGINT)
            stopped = time.monotonic()
            while process.poll() is None and time.monotonic() - stopped < FROZEN_SECONDS:
                if said is None and "did not answer within 5 s" in share_text(stderr_path):
                    said = time.monotonic() - stopped
                time.sleep(0.05)
            frozen_at_end = process.poll() is not None
        process.wait(timeout=RUN_TIMEOUT)
        ended = time.monotonic() - stopped
        if said is None and "did not answer within 5 s" in share_text(stderr_path):
            said = ended
        return (said if said is not None else float("inf")), ended, frozen_at_end

    def one_client(self, client, photos, sources):
        image, cut, disk = self.path("disk.img"), self.path("cut.img"), self.path("disk")
        mounts.make_ext4_image(image, IMAGE_MIB)
        started = time.monotonic()
        with mounts.loop_mount(image, disk), smb.smb_server(self.path("server"), disk) as server:
            truth = os.path.join(disk, "photo")
            with server.mount(client, self.path("alpha")) as (share, daemon):
                archive = os.path.join(share, "photo")
                first = self.run_to_end(archive, [self.path("src")])
                time.sleep(CUT_AFTER_SECONDS)
                shutil.copyfile(image, cut)
                self.assertEqual(first.returncode, 0, "%s: %s" % (client, first.stderr[-3000:]))
                counts, _ = cli_support.summary_counts(first)
                self.assertEqual(counts[1], len(photos), first.stdout)
                self.assertIn("does not put what is written on the disk when asked to", first.stderr.splitlines()[0])
                wipe = self.run_to_end(archive, [self.path("src")], options=["--safe-to-wipe"])
                self.assertEqual(wipe.returncode, 1, wipe.stdout + wipe.stderr)
                self.assertNotIn("zorvane-file: safe to wipe", wipe.stdout)
                self.assertIn("not known to be safe to wipe", wipe.stdout)
                self.assertIn("mount -t cifs", wipe.stdout)
                second = self.run_to_end(archive, [self.path("src")])
                self.assertEqual(second.returncode, 0, second.stderr[-3000:])
                self.assertEqual(cli_support.summary_counts(second)[0][2], len(photos), second.stdout)
                os.kill(daemon, signal.SIGKILL)
            with server.mount(client, self.path("alpha")) as (share, daemon):
                verify = self.run_to_end(os.path.join(share, "photo"), [], options=["--verify"])
            self.assertEqual(verify.returncode, 0, verify.stdout + verify.stderr)
            # A write cache loses what it had not uploaded with its daemon,
            # as the run warned it might; what is there is whole.
            state = ArchiveState(truth)
            self.assertEqual(damage(state, photos), [], client)
            if client != "rclone, write cache":
                self.assertEqual(incompleteness(state, photos), [], client)
            held_after_kill = len(state.named)
            with server.mount(client, self.path("alpha")) as (a, _), server.mount(client, self.path("beta")) as (b, _):
                # rclone makes a file on the server only as it is closed: it
                # makes no name exclusive across machines, as its runs say.
                for order, second_sources in (("same order", sources), ("reversed", sources[::-1])):
                    if client.startswith("rclone"):
                        self.assertIn("no name it makes is exclusive across machines", first.stderr)
                        break
                    self.two_at_once(client, order, a, b, disk, photos, sources, second_sources)
                self.killed_and_run_again(client, a, disk, photos, sources)
        with mounts.loop_mount(cut, self.path("cut"), "ro"):
            after = ArchiveState(os.path.join(self.path("cut"), "photo"))
        kept = sum(1 for name, digest in state.named.items() if after.named.get(name) == digest)
        fault_figures.report(self, "%s (seed %d): %d filed, exit %d, warned at its start; the server's disk cut %d s "
                             "after the exit kept %d of them; --safe-to-wipe exit %d; %d on the server after its "
                             "daemon was killed; all cases in %.1f s"
                             % (client, self.seed, counts[1], first.returncode, CUT_AFTER_SECONDS, kept,
                                wipe.returncode, held_after_kill, time.monotonic() - started))
        self.assertEqual(damage(after, photos), [], client)
        os.remove(image)
        os.remove(cut)

    def two_at_once(self, client, order, a, b, disk, photos, first_sources, second_sources):
        what = "%s, two machines at once, %s" % (client, order)
        folder = "photo-" + order.replace(" ", "-")
        archives = [os.path.join(a, folder), os.path.join(b, folder)]
        runs = [self.file(archive, sources, host=host, program=fault_case.NAMED_TEMPS_PROGRAM,
                          options=["-q", "--report", self.path(host + ".jsonl")])
                for archive, sources, host in zip(archives, (first_sources, second_sources), HOSTS)]
        results = [self.finish(run) for run in runs]
        by_path = {p.path: p for p in photos}
        truth = ArchiveState(os.path.join(disk, folder))
        failed = []
        for archive, host, result in zip(archives, HOSTS, results):
            self.assertIn(result.returncode, (0, 1), "%s on %s: %s" % (what, host, result.stderr[-3000:]))
            for record in cli_support.read_report(self.path(host + ".jsonl")):
                if record["outcome"] == "failed":
                    failed.append(record["detail"])
                if record["outcome"] != "copied" or client == "rclone, write cache":
                    continue  # the cache uploads later: the server is read after the mount has ended
                name = os.path.relpath(record["archive"], archive).replace(os.sep, "/")
                self.assertEqual(truth.named.get(name), by_path[record["path"]].digest,
                                 "%s: %s reported copied to %s" % (what, record["path"], name))
        self.assertEqual([d for d in failed if "took the archive name" not in d], [], what + self.client_logs())
        after = self.run_to_end(archives[1], first_sources, host=HOSTS[1], program=fault_case.NAMED_TEMPS_PROGRAM)
        self.assertEqual(after.returncode, 0, after.stderr[-3000:])
        # Read on the server: a client may keep what it listed for a while.
        state = ArchiveState(os.path.join(disk, folder)) if client != "rclone, write cache" \
            else ArchiveState(os.path.join(b, folder))
        fault_figures.report(self, "%s (seed %d): exits %s, %d failed by a name the other took"
                             % (what, self.seed, [r.returncode for r in results], len(failed)))
        self.assertEqual(damage(state, photos) + incompleteness(state, photos), [], what)

    def client_logs(self):
        """The ends of the server's and the clients' logs, for a failure."""
        folder = self.path("server")
        logs = []
        for name in sorted(os.listdir(folder)):
            if name.endswith(".log"):
                with open(os.path.join(folder, name), errors="replace") as f:
                    logs.append("\n--- %s:\n%s" % (name, f.read()[-1500:]))
        return "".join(logs)

    def killed_and_run_again(self, client, a, disk, photos, sources):
        what = "%s, a run killed part-way" % client
        archive = os.path.join(a, "photo-killed")
        killed = self.file(archive, sources, host=HOSTS[0], program=fault_case.NAMED_TEMPS_PROGRAM)
        time.sleep(self.rng.uniform(0.05, 0.6))
        killed.send_signal(signal.SIGKILL)
        self.finish(killed)
        again = self.run_to_end(archive, sources, host=HOSTS[0], program=fault_case.NAMED_TEMPS_PROGRAM)
        self.assertEqual(again.returncode, 0, again.stderr[-3000:])
        # Read on the server (but where the cache uploads later): a client
        # may keep what it listed for a while.
        truth = os.path.join(disk, "photo-killed") if client != "rclone, write cache" else archive
        state = ArchiveState(truth)
        left = len(state.temps)
        if left:
            # smbnetfs lists a folder as it was a moment ago: a leftover
            # made just before the kill may not be seen by the next run,
            # but is by one after its listing is new.
            time.sleep(LISTING_KEPT_SECONDS)
            later = self.run_to_end(archive, sources, host=HOSTS[0], program=fault_case.NAMED_TEMPS_PROGRAM)
            self.assertEqual(later.returncode, 0, later.stderr[-3000:])
            state = ArchiveState(truth)
        fault_figures.report(self, "%s (seed %d): %d held after the next run, %d left behind by it, %d after one more"
                             " (the killed run's process %d)" % (what, self.seed, len(state.named), left,
                                                                 len(state.temps), killed.pid))
        self.assertEqual(damage(state, photos), [], what)
        self.assertEqual(sorted(state.named.values()), sorted(p.digest for p in photos), what)
        self.assertEqual(state.temps, [], what)


if __name__ == "__main__":
    fault_case.main(__doc__)

"""An SMB share served to this machine as if from a NAS: a Samba server of
the test's own on a loopback address of its own (127.x.y.z, so that
servers of tests run at once never meet on port 445; its configuration,
state and logs in a temporary folder, run as a child in the foreground),
guest access to one
exported folder, and the clients a Linux desktop reaches it through, as
FUSE mounts of that share: smbnetfs, rclone mount (with and without its
write cache) and GNOME's gvfs (gvfsd and gvfsd-fuse in a D-Bus session of
their own). Every mount is ended and the server stopped, even on failure.
"""
import contextlib
import os
import random
import shutil
import signal
import socket
import subprocess
import time

import share

SMBD = "/usr/sbin/smbd"
GVFSD = "/usr/libexec/gvfsd"
GVFSD_FUSE = "/usr/libexec/gvfsd-fuse"
START_TIMEOUT = 30
SHARE = "photos"
PORT = 445
# The clients, as the tests name them, and what each needs besides FUSE.
CLIENTS = {
    "smbnetfs": ("smbnetfs",),
    "rclone": ("rclone",),
    "rclone, write cache": ("rclone",),
    "gvfs": ("gio", "gdbus", "dbus-run-session", GVFSD, GVFSD_FUSE),
}


def why_not_servable():
    """Why this machine can't serve an SMB share here, or None."""
    if os.geteuid() != 0:
        return "needs root to serve SMB on port 445 and mount through FUSE"
    if not os.path.exists("/dev/fuse"):
        return "needs FUSE (/dev/fuse)"
    for tool in (SMBD, "fusermount", "fusermount3"):
        if not shutil.which(tool):
            return "needs %s" % tool
    if not _free_address():
        return "no loopback address has port 445 free"
    return None


def _free_address():
    """A loopback address whose SMB port nothing holds, or None: chosen at
    random, as another test's server may take one at any moment."""
    rng = random.SystemRandom()
    for _ in range(20):
        address = "127.%d.%d.%d" % (rng.randint(1, 254), rng.randint(0, 255), rng.randint(1, 254))
        with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
            try:
                s.bind((address, PORT))
                return address
            except OSError:
                continue
    return None


def why_no_client(client):
    """Why CLIENT can't mount here, or None."""
    for tool in CLIENTS[client]:
        if not shutil.which(tool) and not os.access(tool, os.X_OK):
            return "needs %s" % tool
    return None


def _accepts(address, port=PORT):
    try:
        with socket.create_connection((address, port), timeout=1):
            return True
    except OSError:
        return False


def _wait_for(check, what, process=None, log=None):
    deadline = time.monotonic() + START_TIMEOUT
    while not check():
        if (process and process.poll() is not None) or time.monotonic() > deadline:
            text = share.read_text(log)[-2000:] if log else ""
            raise RuntimeError("%s did not start: %s" % (what, text))
        time.sleep(0.1)


def _unmount(mountpoint):
    """Unmounts MOUNTPOINT, also when its daemon is gone (the mount then
    answers every look with ENOTCONN)."""
    for _ in range(50):
        for tool in ("fusermount3", "fusermount"):
            if subprocess.run([tool, "-u", mountpoint], capture_output=True).returncode == 0:
                return
        try:
            if not os.path.ismount(mountpoint) and os.path.isdir(mountpoint) and os.stat(mountpoint):
                return
        except OSError:
            pass
        time.sleep(0.1)
    subprocess.run(["fusermount3", "-u", "-z", mountpoint], capture_output=True)


class Server:
    def __init__(self, folder, exported, address, process=None):
        self.folder = folder
        self.exported = exported
        self.address = address
        self.process = process

    @contextlib.contextmanager
    def frozen(self):
        """The server and every connection it serves stopped (SIGSTOP) for
        the block, as a NAS that no longer answers; let go on at its end."""
        os.killpg(self.process.pid, signal.SIGSTOP)
        try:
            yield
        finally:
            os.killpg(self.process.pid, signal.SIGCONT)

    @contextlib.contextmanager
    def mount(self, client, mountpoint):
        """Mounts the share through CLIENT below MOUNTPOINT; yields the
        share's folder as the client shows it, and the process id of the
        FUSE daemon that serves it."""
        os.makedirs(mountpoint, exist_ok=True)
        mounts = {"smbnetfs": self._smbnetfs, "rclone": self._rclone, "rclone, write cache": self._rclone_cached,
                  "gvfs": self._gvfs}
        with mounts[client](mountpoint) as mounted:
            yield mounted

    @contextlib.contextmanager
    def _daemon(self, command, mountpoint, shown, env=None, name="client"):
        log = os.path.join(self.folder, "%s.log" % os.path.basename(mountpoint))
        with open(log, "w") as out:
            daemon = subprocess.Popen(command, stdout=out, stderr=subprocess.STDOUT, env=env, start_new_session=True)
        try:
            _wait_for(lambda: os.path.isdir(shown), name, daemon, log)
            yield shown, daemon.pid
        finally:
            _unmount(mountpoint)
            share.end(daemon)

    @contextlib.contextmanager
    def _smbnetfs(self, mountpoint):
        home = os.path.join(self.folder, "smbnetfs-home-" + os.path.basename(mountpoint))
        os.makedirs(os.path.join(home, ".smb"), exist_ok=True)
        config = os.path.join(home, ".smb", "smbnetfs.conf")
        with open(config, "w") as f:
            f.write('show_$_shares "true"\n')
        open(os.path.join(home, ".smb", "smb.conf"), "w").close()
        env = dict(os.environ, HOME=home)
        with self._daemon(["smbnetfs", "-f", mountpoint, "-o", "config=" + config], mountpoint,
                          os.path.join(mountpoint, self.address, SHARE), env, "smbnetfs") as mounted:
            yield mounted

    def _rclone_command(self, mountpoint, options):
        config = os.path.join(self.folder, "rclone.conf")
        with open(config, "w") as f:
            f.write("[nas]\ntype = smb\nhost = %s\nuser = guest\n" % self.address)
        cache = os.path.join(self.folder, "rclone-cache-" + os.path.basename(mountpoint))
        return ["rclone", "mount", "nas:" + SHARE, mountpoint, "--config", config, "--cache-dir", cache] + options

    @contextlib.contextmanager
    def _rclone(self, mountpoint):
        with self._daemon(self._rclone_command(mountpoint, []), mountpoint, mountpoint, name="rclone") as mounted:
            _wait_for(lambda: os.path.ismount(mountpoint), "rclone")
            yield mounted

    @contextlib.contextmanager
    def _rclone_cached(self, mountpoint):
        with self._daemon(self._rclone_command(mountpoint, ["--vfs-cache-mode", "writes"]), mountpoint, mountpoint,
                          name="rclone") as mounted:
            _wait_for(lambda: os.path.ismount(mountpoint), "rclone")
            yield mounted

    @contextlib.contextmanager
    def _gvfs(self, mountpoint):
        """gvfsd and gvfsd-fuse in a D-Bus session of their own, the share
        mounted by gio as a file manager does."""
        runtime = os.path.join(self.folder, "xdg-" + os.path.basename(mountpoint))
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        pid_file = os.path.join(runtime, "fuse.pid")
        if os.path.exists(pid_file):
            os.remove(pid_file)
        script = os.path.join(self.folder, "gvfs-session.sh")
        with open(script, "w") as f:
            f.write("\n".join([
                "#!/bin/sh", "export XDG_RUNTIME_DIR=\"$1\"; fuse=\"$2\"",
                # The mount is asked for once gvfsd is on the bus, however
                # long a loaded machine takes to start it.
                "%s --no-fuse &" % GVFSD,
                "gdbus wait --session --timeout %d org.gtk.vfs.Daemon || exit 1" % START_TIMEOUT,
                "%s -f \"$fuse\" & fused=$!" % GVFSD_FUSE,
                "echo | gio mount -a smb://%s/%s || exit 1" % (self.address, SHARE),
                "echo $fused > \"$XDG_RUNTIME_DIR/fuse.pid\"",
                "wait $fused", ""]))
        os.chmod(script, 0o755)
        shown = os.path.join(mountpoint, "smb-share:server=%s,share=%s" % (self.address, SHARE))
        with self._daemon(["dbus-run-session", "--", script, runtime, mountpoint], mountpoint, shown,
                          name="gvfs") as (folder, _):
            _wait_for(lambda: share.read_text(pid_file).strip(), "gvfsd-fuse")
            yield folder, int(share.read_text(pid_file))


@contextlib.contextmanager
def smb_server(folder, exported, port=PORT):
    """A Samba server of its own, its state in FOLDER, sharing EXPORTED to
    guests as SHARE: on SMB's own port of a loopback address of its own, or
    on PORT of 127.0.0.1 where another is given (a proxy's way in); yields a
    Server."""
    os.makedirs(folder, exist_ok=True)
    address = _free_address() if port == PORT else "127.0.0.1"
    if not address:
        raise RuntimeError("no loopback address has port %d free" % PORT)
    state = {name: os.path.join(folder, name) for name in ("private", "lock", "state", "cache", "run", "log")}
    for path in state.values():
        os.makedirs(path, exist_ok=True)
    config = os.path.join(folder, "smb.conf")
    with open(config, "w") as f:
        f.write("\n".join([
            "[global]", "interfaces = %s/8" % address, "bind interfaces only = yes", "smb ports = %d" % port,
            "private dir = " + state["private"], "lock directory = " + state["lock"],
            "state directory = " + state["state"], "cache directory = " + state["cache"],
            "pid directory = " + state["run"], "ncalrpc dir = " + os.path.join(state["run"], "ncalrpc"),
            "log file = " + os.path.join(state["log"], "%m.log"), "disable spoolss = yes", "load printers = no",
            "map to guest = Bad User", "server role = standalone server",
            "[%s]" % SHARE, "path = " + exported, "read only = no", "guest ok = yes", "force user = root", ""]))
    log = os.path.join(folder, "smbd.log")
    with open(log, "w") as out:
        # A group of its own: smbd ends its process group as it ends.
        server = subprocess.Popen([SMBD, "--foreground", "--no-process-group", "-s", config], stdout=out,
                                  stderr=subprocess.STDOUT, start_new_session=True)
    try:
        _wait_for(lambda: _accepts(address, port), "smbd", server, log)
        yield Server(folder, exported, address, server)
    finally:
        share.end(server)

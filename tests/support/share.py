"""A share served to this machine as if from a NAS: an sshd of the test's
own on 127.0.0.1 (a free port, host and user keys made in a temporary
folder, its own configuration, run as a child), and sshfs mounts of one
exported folder, one for each machine a test plays. Every mount is
unmounted and the server ended, even on failure.
"""
import contextlib
import os
import shutil
import socket
import subprocess
import time

SSHD = "/usr/sbin/sshd"
START_TIMEOUT = 30


def why_not_servable():
    """Why this machine can't serve and mount a share here, or None."""
    if os.geteuid() != 0:
        return "needs root to run an sshd and mount through FUSE"
    if not os.path.exists("/dev/fuse"):
        return "needs FUSE (/dev/fuse)"
    for tool in (SSHD, "ssh-keygen", "sshfs", "fusermount3"):
        if not shutil.which(tool):
            return "needs %s" % tool
    return None


def serve_for(case, skip, named_temps_program):
    """An sshd for the fault test CASE, ended with it; CASE is skipped by
    SKIP(case, why) where no share can be served, or without the
    named-temps build, whose runs can name their host."""
    why = why_not_servable()
    if not why and not named_temps_program:
        why = "needs the named-temps build, whose runs can name their host"
    if why:
        skip(case, why)
    return case.enterContext(ssh_server(case.path("server")))


def read_text(path):
    """What the file at PATH holds, or "" while there is none."""
    try:
        with open(path) as f:
            return f.read()
    except OSError:
        return ""


def end(process):
    """Ends a server or daemon of a test: asked first, then killed."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def _free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def _accepts(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=1) as s:
            return s.recv(4).startswith(b"SSH")
    except OSError:
        return False


class Server:
    def __init__(self, folder, port, user_key):
        self.folder = folder
        self.port = port
        self.user_key = user_key

    @contextlib.contextmanager
    def mount(self, exported, mountpoint, options=()):
        """Mounts EXPORTED (a path on the server) at MOUNTPOINT through sshfs
        with OPTIONS besides the connection's own; yields the mountpoint."""
        os.makedirs(mountpoint, exist_ok=True)
        command = ["sshfs", "root@127.0.0.1:" + exported, mountpoint, "-p", str(self.port),
                   "-o", "IdentityFile=" + self.user_key, "-o", "StrictHostKeyChecking=no",
                   "-o", "UserKnownHostsFile=/dev/null", "-o", "BatchMode=yes", "-o", "LogLevel=ERROR"]
        for option in options:
            command += ["-o", option]
        subprocess.run(command, check=True, capture_output=True, timeout=START_TIMEOUT)
        try:
            yield mountpoint
        finally:
            for _ in range(50):
                if subprocess.run(["fusermount3", "-u", mountpoint], capture_output=True).returncode == 0:
                    break
                if not os.path.ismount(mountpoint):
                    break
                time.sleep(0.1)
            else:
                subprocess.run(["fusermount3", "-u", "-z", mountpoint], capture_output=True)


@contextlib.contextmanager
def ssh_server(folder):
    """An sshd of its own, its keys and configuration in FOLDER, serving
    root by a key made here; yields a Server."""
    os.makedirs(folder, exist_ok=True)
    host_key, user_key = os.path.join(folder, "host_key"), os.path.join(folder, "user_key")
    for key in (host_key, user_key):
        subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", key], check=True, capture_output=True)
    authorized = os.path.join(folder, "authorized_keys")
    shutil.copyfile(user_key + ".pub", authorized)
    port = _free_port()
    config = os.path.join(folder, "sshd_config")
    with open(config, "w") as f:
        f.write("\n".join([
            "Port %d" % port, "ListenAddress 127.0.0.1", "HostKey " + host_key,
            "AuthorizedKeysFile " + authorized, "PidFile " + os.path.join(folder, "sshd.pid"),
            "StrictModes no", "UsePAM no", "PasswordAuthentication no", "KbdInteractiveAuthentication no",
            "PermitRootLogin prohibit-password", "Subsystem sftp internal-sftp", "MaxStartups 20",
            "LogLevel ERROR", ""]))
    os.makedirs("/run/sshd", exist_ok=True)  # sshd's privilege separation wants it
    log = open(os.path.join(folder, "sshd.log"), "w")
    server = subprocess.Popen([SSHD, "-D", "-e", "-f", config], stdout=log, stderr=subprocess.STDOUT)
    try:
        deadline = time.monotonic() + START_TIMEOUT
        while not _accepts(port):
            if server.poll() is not None or time.monotonic() > deadline:
                log.flush()
                with open(log.name) as f:
                    raise RuntimeError("sshd did not start: " + f.read()[-2000:])
            time.sleep(0.05)
        yield Server(folder, port, user_key)
    finally:
        end(server)
        log.close()


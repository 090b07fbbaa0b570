"""A private SSH server on 127.0.0.1 for a client under test: its own host
key, one throwaway client key for the account running the tests, a port of
its own, and nothing left behind when closed."""
import getpass
import os
import shutil
import socket
import subprocess
import tempfile

from support import DEFAULT_TIMEOUT, end_tree, wait
from x_display import require

SSHD = "/usr/sbin/sshd"
CONFIG = """Port {port}
ListenAddress 127.0.0.1
HostKey {dir}/host_key
AuthorizedKeysFile {dir}/authorized_keys
AllowUsers {user}
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
StrictModes no
UsePAM no
PidFile {dir}/sshd.pid
"""
# The mark by which `make test` finds the processes it started: sshd gives
# a session a new environment, which must bear it too.
MARK = "VORSK_LEFTOVER_MARK"
# Where sshd wants its privilege-separation directory; the package makes it
# at boot, a container may lack it.
PRIVILEGE_SEPARATION_DIR = "/run/sshd"


def _free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class SshServer:
    def __init__(self):
        require("ssh-keygen", "puttygen")
        if not os.access(SSHD, os.X_OK):
            raise AssertionError(f"missing {SSHD} (run make deps)")
        self.dir = tempfile.mkdtemp(prefix="vorsk-sshd-")
        self.user = getpass.getuser()
        self.port = _free_port()
        self.process = None
        try:
            self._make_keys()
            config = os.path.join(self.dir, "sshd_config")
            with open(config, "w") as f:
                f.write(CONFIG.format(port=self.port, dir=self.dir, user=self.user))
                if os.environ.get(MARK):
                    f.write(f"SetEnv {MARK}={os.environ[MARK]}\n")
            os.makedirs(PRIVILEGE_SEPARATION_DIR, mode=0o755, exist_ok=True)
            self.log = os.path.join(self.dir, "sshd.log")
            self.process = subprocess.Popen([SSHD, "-D", "-f", config, "-E", self.log],
                                            stdin=subprocess.DEVNULL, start_new_session=True)
            self._wait_until_listening()
        except BaseException:
            self.close()
            raise

    def _make_keys(self):
        for name in ("host_key", "client_key"):
            subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", os.path.join(self.dir, name)],
                           check=True, capture_output=True, timeout=DEFAULT_TIMEOUT)
        shutil.copy(os.path.join(self.dir, "client_key.pub"), os.path.join(self.dir, "authorized_keys"))
        self.client_key_ppk = os.path.join(self.dir, "client_key.ppk")
        subprocess.run(["puttygen", os.path.join(self.dir, "client_key"), "-O", "private", "-o",
                        self.client_key_ppk], check=True, capture_output=True, timeout=DEFAULT_TIMEOUT)
        listed = subprocess.run(["ssh-keygen", "-l", "-E", "sha256", "-f", os.path.join(self.dir, "host_key.pub")],
                                check=True, capture_output=True, text=True, timeout=DEFAULT_TIMEOUT).stdout
        self.host_key_fingerprint = listed.split()[1]

    def _wait_until_listening(self):
        def listening():
            if self.process.poll() is not None:
                with open(self.log, errors="replace") as f:
                    raise AssertionError("sshd ended at start: " + f.read()[-600:])
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=1):
                    return True
            except OSError:
                return False
        wait(listening, what=f"sshd to listen on port {self.port}", every=0.05)

    def close(self):
        if self.process is not None:
            # Each connection's sshd leads a session of its own.
            end_tree(self.process.pid)
            self.process.wait()
        shutil.rmtree(self.dir, ignore_errors=True)

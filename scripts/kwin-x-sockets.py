#!/usr/bin/python3
# Starts kwin_wayland with an Xwayland display of its own on display number N, which
# with-kwin.sh found free (take_display in private-session.sh): takes the lock file, makes the X
# sockets (the file socket and the abstract one) and an authority file, and hands the listening
# sockets to KWin, which passes them to the Xwayland it starts. The display's name goes to
# STATE_FILE once it is held; the lock file holds KWin's process id, since KWin replaces this
# process. Exits with status 3 when another server took the number first.
#
#   kwin-x-sockets.py N STATE_FILE AUTH_FILE KWIN [ARG...]
import os
import socket
import subprocess
import sys

number, state_file, auth_file, kwin = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
args = sys.argv[5:]
socket_dir = "/tmp/.X11-unix"


def take_display(n):
    lock = f"/tmp/.X{n}-lock"
    path = f"{socket_dir}/X{n}"
    if os.path.exists(path):
        sys.exit(3)
    # The lock appears whole, as an X server makes its own: one that reads a lock file still
    # empty takes it for a leftover, removes it and takes the number too, and its clients then
    # reach our server through the abstract socket.
    part = f"/tmp/.huevane-X{n}-lock.{os.getpid()}"
    fd = os.open(part, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o444)
    os.write(fd, b"%10d\n" % os.getpid())
    os.close(fd)
    try:
        os.link(part, lock)
    except FileExistsError:
        sys.exit(3)
    finally:
        os.unlink(part)
    sockets = []
    try:
        for address in (path, "\0" + path):
            s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            s.bind(address)
            s.listen(64)
            s.set_inheritable(True)
            sockets.append(s)
    except OSError:
        # Another server's socket on this number: give it back.
        for s in sockets:
            s.close()
        if len(sockets) > 0:
            os.unlink(path)
        os.unlink(lock)
        sys.exit(3)
    return sockets


os.makedirs(socket_dir, mode=0o1777, exist_ok=True)
n = number
sockets = take_display(n)
cookie = os.urandom(16).hex()
open(auth_file, "w").close()
subprocess.run(["xauth", "-q", "-f", auth_file, "add", f":{n}", "MIT-MAGIC-COOKIE-1", cookie],
               check=True)
with open(state_file + ".part", "w") as f:
    f.write(f":{n}\n")
os.rename(state_file + ".part", state_file)

argv = [kwin] + args + ["--xwayland", "--xwayland-display", f":{n}",
                        "--xwayland-xauthority", auth_file]
for s in sockets:
    argv += ["--xwayland-fd", str(s.fileno())]
os.execv(kwin, argv)

"""The unprivileged user that the desktop end-to-end tests run their
desktops and the program as, when the tests run as root: the desktops
refuse root or behave differently for it, and a user would not be root."""
import os
import pwd
import subprocess

TEST_USER = "wallturn-e2e"


def test_user():
    """The user to run as, made when missing; None when not root."""
    if os.geteuid() != 0:
        return None
    try:
        return pwd.getpwnam(TEST_USER)
    except KeyError:
        subprocess.run(["useradd", "--system", "--no-create-home", "--home-dir", "/nonexistent",
                        "--shell", "/usr/sbin/nologin", TEST_USER], check=True)
        return pwd.getpwnam(TEST_USER)


def as_user(user, command):
    """`command` run as `user` (as it is when None)."""
    if not user:
        return list(command)
    return ["setpriv", "--reuid=%d" % user.pw_uid, "--regid=%d" % user.pw_gid, "--init-groups",
            "--"] + list(command)


def give_to(user, *paths):
    """Hands files and folders the test made as root to the user, whole trees."""
    if user:
        subprocess.run(["chown", "-R", "%d:%d" % (user.pw_uid, user.pw_gid)] + list(paths), check=True)

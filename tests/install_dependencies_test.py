#!/usr/bin/env python3
"""tools/install-dependencies.sh asks for nothing where everything is
installed, whatever the user's locale: run as a user without root (an `id`
that says so) whose sudo would say it was asked, in Japanese as in English.
It reads apt's summary, which apt writes in the user's language.

Skips where apt is missing, or where the groups build and test are not all
installed here (the installer would then rightly ask)."""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

import harness

SCRIPT = pathlib.Path(__file__).resolve().parent.parent / "tools" / "install-dependencies.sh"
INSTALLED = "install-dependencies.sh: the packages of build test are installed"
# Stand-ins for `id` (a user, not root) and `sudo` (says it was asked).
FAKES = {"id": '#!/bin/sh\n[ "$1" = -u ] && echo 1000 || exec /usr/bin/id "$@"\n',
         "sudo": "#!/bin/sh\necho 'sudo was asked' >&2\nexit 3\n"}


def installer(folder, **locale):
    """The installer for the groups build and test, as that user, in
    `locale`'s settings: its status and what it said."""
    fakes = pathlib.Path(folder) / "bin"
    fakes.mkdir(exist_ok=True)
    for name, text in FAKES.items():
        (fakes / name).write_text(text)
        (fakes / name).chmod(0o755)
    env = {key: value for key, value in os.environ.items()
           if not key.startswith("LC_") and key not in ("LANG", "LANGUAGE")}
    env.update(locale, PATH=f"{fakes}:{env.get('PATH', '/usr/bin:/bin')}")
    done = subprocess.run(["bash", str(SCRIPT), "build", "test"], capture_output=True, text=True,
                          env=env, stdin=subprocess.DEVNULL, timeout=300)
    return done.returncode, (done.stdout + done.stderr).strip()


class InstallDependencies(harness.TestCase):
    def test_nothing_asked_where_everything_is_installed(self):
        if not shutil.which("apt-get") or not shutil.which("localedef"):
            self.skipTest("no apt-get or localedef here")
        with tempfile.TemporaryDirectory() as folder:
            if installer(folder, LC_ALL="C") != (0, INSTALLED):
                self.skipTest("the groups build and test are not all installed here")
            made = subprocess.run(["localedef", "--no-warnings=ascii", "-i", "ja_JP", "-f",
                                   "UTF-8", os.path.join(folder, "ja_JP.UTF-8")],
                                  capture_output=True)
            if made.returncode != 0:
                self.skipTest("no ja_JP locale source here (the locales package)")
            for locale in ({"LANG": "ja_JP.UTF-8"}, {"LC_ALL": "ja_JP.UTF-8"},
                           {"LANG": "ja_JP.UTF-8", "LANGUAGE": "ja"}):
                with self.subTest(**locale):
                    self.assertEqual(installer(folder, LOCPATH=folder, **locale), (0, INSTALLED))


if __name__ == "__main__":
    sys.exit(harness.run_tests())

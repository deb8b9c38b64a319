"""The real host under Wine, driven through tmux: a run's own prefix, profile, plugins folder and
stand-in service, keys sent one at a time, the screen read back as text (and colours)."""
import atexit
import hashlib
import os
import re
import shutil
import signal
import sqlite3
import subprocess
import tarfile
import tempfile
import time

PLUGIN_GUID = "C3D1038F-B6B0-4F6F-8684-8B538D86FC0B"


def env_path(name):
    value = os.environ.get(name, "")
    if not value:
        raise SystemExit(f"{name} is not set (the tests' CMake rules set it)")
    return value


def win_path(path):
    """Z:\\... for a Unix path: Far takes its switches' paths with backslashes."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


# ---------------------------------------------------------------------------------------------
# What a test run shares: the unpacked host and a pristine prefix, made once and copied.

def archives(realfar):
    return [os.path.join(realfar, name)
            for name in ("far-3.0.6730-x64.tar.xz", "luamacro-x64.tar.xz")]


def wine_tools():
    wine = env_path("VT_WINE")
    server = os.path.join(os.path.dirname(wine), "wineserver")
    return wine, server if os.access(server, os.X_OK) else "wineserver"


def base_env(prefix):
    env = dict(os.environ)
    env.update(WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=",
               LC_ALL="C.UTF-8")
    return env


def prepare(realfar, work):
    """Unpacks the host beside its macro plugin into WORK/far (again only when an archive
    changed) and makes WORK/template, a booted prefix (again only when Wine changed)."""
    wine, server = wine_tools()
    os.makedirs(work, exist_ok=True)
    stamp = hashlib.sha256()
    for archive in archives(realfar):
        stamp.update(str(os.stat(archive).st_size).encode())
        stamp.update(str(int(os.stat(archive).st_mtime)).encode())
    far = os.path.join(work, "far")
    stamp_file = os.path.join(far, ".stamp")
    if not os.path.exists(stamp_file) or open(stamp_file).read() != stamp.hexdigest():
        shutil.rmtree(far, ignore_errors=True)
        os.makedirs(far)
        for archive in archives(realfar):
            with tarfile.open(archive) as tar:
                tar.extractall(far)
        # LuaMacro's two runtime DLLs live beside Far.exe; its plugin folder is copied into
        # each run's plugins folder.
        for dll in ("luafar3.dll", "lua51.dll"):
            shutil.copy2(os.path.join(far, "macro", dll), os.path.join(far, "Far", dll))
        with open(stamp_file, "w") as out:
            out.write(stamp.hexdigest())

    template = os.path.join(work, "template")
    version = subprocess.run([wine, "--version"], capture_output=True, text=True).stdout.strip()
    version_file = os.path.join(template, ".stamp")
    if not os.path.exists(version_file) or open(version_file).read() != version:
        shutil.rmtree(template, ignore_errors=True)
        fresh = template + ".new"
        shutil.rmtree(fresh, ignore_errors=True)
        os.makedirs(fresh)
        env = base_env(fresh)
        subprocess.run([wine, "wineboot", "--init"], env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        subprocess.run([server, "-w"], env=env, check=True)
        if not os.path.exists(os.path.join(fresh, "system.reg")):
            raise SystemExit("wineboot left no registry in the new prefix")
        with open(os.path.join(fresh, ".stamp"), "w") as out:
            out.write(version)
        os.rename(fresh, template)
    return far, template


# ---------------------------------------------------------------------------------------------
# One group of scenarios: everything of its own, and all of it gone however the group ends.

class Cleanup:
    """Runs the registered undo steps once, last first: at exit, on SIGTERM/SIGINT/SIGHUP."""

    def __init__(self):
        self.steps = []
        atexit.register(self.run)
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            signal.signal(sig, self._signalled)

    def _signalled(self, number, _frame):
        self.run()
        os._exit(128 + number)

    def add(self, step):
        self.steps.append(step)

    def run(self):
        while self.steps:
            step = self.steps.pop()
            try:
                step()
            except Exception:  # an undo step that fails must not stop the others
                pass


class Service:
    """The stand-in service on a free loopback port, with its throw-away CA and a capture of
    every request."""

    def __init__(self, work, cleanup, args=()):
        self.dir = os.path.join(work, "service")
        os.makedirs(os.path.join(self.dir, "capture"))
        self.out = open(os.path.join(self.dir, "out"), "w+")
        self.err = open(os.path.join(self.dir, "err"), "w+")
        self.process = subprocess.Popen(
            [env_path("VT_SERVICE"), "--port", "0", "--tls-dir", os.path.join(self.dir, "tls"),
             "--capture-dir", os.path.join(self.dir, "capture"), *args],
            stdout=self.out, stderr=self.err, stdin=subprocess.DEVNULL)
        cleanup.add(self.stop)
        # As long as the service takes to start or to end: a loaded machine can take well over
        # ten seconds, and a service that fails says why at once.
        self.port = None
        while self.port is None:
            with open(os.path.join(self.dir, "out")) as out:
                found = re.search(r"listening on https://127\.0\.0\.1:(\d+)", out.read())
            if found:
                self.port = int(found.group(1))
            elif self.process.poll() is not None:
                break
            else:
                time.sleep(0.05)
        if self.port is None:
            with open(os.path.join(self.dir, "err")) as err:
                raise SystemExit("the stand-in service did not start:\n" + err.read())
        self.ca = os.path.join(self.dir, "tls", "ca.pem")
        # Wine checks only a certificate's DNS names.
        self.url = f"https://localhost:{self.port}"

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()

    def requests(self):
        """The requests received so far, as text, in order."""
        folder = os.path.join(self.dir, "capture")
        texts = []
        for name in sorted(os.listdir(folder)):
            with open(os.path.join(folder, name), "rb") as request:
                texts.append(request.read().decode("utf-8", "replace"))
        return texts


def write_settings(profile, values):
    """The plugin's settings as the host keeps them (PROFILE/PluginsData/GUID.db): numbers as
    integers, texts as text. A key stored in the clear is read as it stands."""
    folder = os.path.join(profile, "PluginsData")
    os.makedirs(folder, exist_ok=True)
    db = sqlite3.connect(os.path.join(folder, PLUGIN_GUID + ".db"))
    db.executescript(
        "CREATE TABLE IF NOT EXISTS table_keys(id INTEGER PRIMARY KEY, parent_id INTEGER NOT NULL,"
        " name TEXT NOT NULL, description TEXT, FOREIGN KEY(parent_id) REFERENCES table_keys(id)"
        " ON UPDATE CASCADE ON DELETE CASCADE, UNIQUE (parent_id,name));"
        "CREATE TABLE IF NOT EXISTS table_values(key_id INTEGER NOT NULL, name TEXT NOT NULL,"
        " value BLOB, FOREIGN KEY(key_id) REFERENCES table_keys(id) ON UPDATE CASCADE ON DELETE"
        " CASCADE, PRIMARY KEY (key_id, name), CHECK (key_id <> 0));"
        "INSERT OR IGNORE INTO table_keys VALUES(0,0,'','Root - do not edit');"
        f"INSERT OR IGNORE INTO table_keys VALUES(1,0,'{PLUGIN_GUID}','VirusTotal');")
    for name, value in values.items():
        db.execute("INSERT OR REPLACE INTO table_values VALUES(1,?,?)", (name, value))
    db.commit()
    db.close()


class Group:
    """A prefix copied from the run's template and trusting a service of the group's own, a
    profile, a panel folder and a plugins folder (the DLL package and LuaMacro)."""

    def __init__(self, name, settings=None):
        self.name = name
        self.cleanup = Cleanup()
        root = env_path("VT_REALHOST_WORK")
        self.far_dir = os.path.join(root, "far")
        template = os.path.join(root, "template")
        if not os.path.isdir(template):
            raise SystemExit("the real host is not prepared (the RealHostPrepare test does it)")
        self.work = tempfile.mkdtemp(prefix=f"vt-realhost-{name}-")
        self.cleanup.add(lambda: shutil.rmtree(self.work, ignore_errors=True))
        self.prefix = os.path.join(self.work, "prefix")
        subprocess.run(["cp", "-a", template, self.prefix], check=True)
        self.wine, self.server = wine_tools()
        self.env = base_env(self.prefix)
        self.cleanup.add(self.stop_wine)
        self.profile = os.path.join(self.work, "profile")
        self.local = os.path.join(self.work, "local")
        self.panel = os.path.join(self.work, "panel")
        self.plugins = os.path.join(self.work, "plugins")
        for folder in (self.profile, self.local, self.panel, self.plugins):
            os.makedirs(folder)
        shutil.copytree(env_path("VT_WIN_PLUGIN_DIR"), os.path.join(self.plugins, "VirusTotal"))
        shutil.copytree(os.path.join(self.far_dir, "macro", "Plugins", "luamacro"),
                        os.path.join(self.plugins, "luamacro"))
        if settings is None:
            settings = default_settings()
        if settings:
            write_settings(self.profile, settings)
        self.service = None
        self.failures = []
        self.differences = {}
        self.handshake_failed = False

    def serve(self, *args):
        """Starts the group's service and has the prefix trust its CA."""
        self.service = Service(self.work, self.cleanup, args)
        # The service's CA into the prefix's root store (the Wine tests' own step does it).
        subprocess.run([self.wine, env_path("VT_WIN_TESTS"), "--gtest_filter=WinHttpTrust.*",
                        "--gtest_brief=1"],
                       env={**self.env, "VT_TEST_CA": win_path(self.service.ca)},
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, check=True)
        return self.service

    def stop_wine(self):
        subprocess.run([self.server, "-k"], env=self.env, stderr=subprocess.DEVNULL)

    def file(self, name, content):
        path = os.path.join(self.panel, name)
        with open(path, "wb") as out:
            out.write(content if isinstance(content, bytes) else content.encode())
        return path

    def far(self, size=(80, 25), args=(), panel=None):
        return Far(self, size, args, panel or self.panel)

    def check(self, what, ok, screen=""):
        """Records a failed expectation with the screen that shows it; the group goes on."""
        if not ok:
            # Wine's secure channel now and then fails a handshake on loopback when the machine
            # is busy: such a failure says nothing of the plugin (see realhost.py's main).
            if "secure" in screen and "channel" in screen:
                self.handshake_failed = True
            self.failures.append(what)
            print(f"FAILED: {what}")
            if screen:
                print(screen)
        return ok

    def compare(self, name, real, standin_screens, title, anchor=None):
        """Compares a box of the real host with the stand-in's (see standin.compare)."""
        import standin
        found = standin.compare(self, name, real, standin_screens, title, anchor)
        if found:
            self.differences[name] = found

    def finish(self):
        if self.differences:
            print(f"{self.name}: the stand-in differs in {len(self.differences)} box(es): "
                  + ", ".join(self.differences))
            if os.environ.get("VT_REALHOST_COMPARE", "strict") == "strict":
                self.failures += [f"the stand-in's {name}" for name in self.differences]
        self.cleanup.run()
        if self.failures:
            print(f"{self.name}: {len(self.failures)} expectation(s) failed")
            return 3 if self.handshake_failed else 1
        print(f"{self.name}: passed")
        return 0


def default_settings(api_key="realhost-key"):
    # One second waits (the options dialog's least) and no request pacing.
    return {"ApiKey": api_key, "InitialScanTime": 1, "DelayBetweenReportChecks": 1,
            "RequestsPerMinute": 0}


# ---------------------------------------------------------------------------------------------
# The host itself in a tmux session of the group's own server.

# Keys as tmux names them; Far's Shift+Ins pastes.
KEY_NAMES = {"Esc": "Escape", "Ins": "IC", "Del": "DC", "BS": "BSpace", "PgUp": "PPage",
             "PgDn": "NPage", "ShiftTab": "BTab", "ShiftIns": "S-IC"}


class Far:
    def __init__(self, group, size, args, panel):
        self.group = group
        self.width, self.height = size
        self.socket = f"vt-realhost-{os.getpid()}"
        command = [group.wine, os.path.join(group.far_dir, "Far", "Far.exe"),
                   "-s", win_path(group.profile), win_path(group.local),
                   "-p" + win_path(group.plugins), *args, win_path(panel)]
        env = {**group.env, "VT_API_URL": group.service.url}
        exports = " ".join(f"{k}='{v}'" for k, v in env.items()
                           if k in ("WINEPREFIX", "WINEDEBUG", "WINEDLLOVERRIDES", "LC_ALL",
                                    "VT_API_URL"))
        shell = "exec env " + exports + " " + " ".join(shell_quote(part) for part in command)
        self.tmux("new-session", "-d", "-s", "far", "-x", str(self.width), "-y",
                  str(self.height), shell)
        group.cleanup.add(self.close)
        # The panels are up once the key bar is drawn.
        if not self.wait_for("1Help" if "Russian" not in " ".join(args) else "1Помощь", 60):
            raise SystemExit("the host did not show its panels:\n" + self.text())
        self.settle()

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *args],
                              capture_output=True, text=True,
                              env={**os.environ, "LC_ALL": "C.UTF-8"})

    def attach(self):
        """Hands the session to the terminal until the host quits (or the person detaches)."""
        env = {k: v for k, v in os.environ.items() if k != "TMUX"}
        subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", "attach-session", "-t",
                        "far"], env={**env, "LC_ALL": "C.UTF-8"})

    def close(self):
        self.tmux("kill-server")
        # Far's process goes with the session; its wineserver with the group.

    def restart(self, args=()):
        self.close()
        self.group.stop_wine()
        time.sleep(0.3)
        self.__init__(self.group, (self.width, self.height), args, self.group.panel)

    # --- the screen
    def screen(self):
        lines = self.tmux("capture-pane", "-p", "-t", "far").stdout.split("\n")[:self.height]
        lines += [""] * (self.height - len(lines))
        return [line.ljust(self.width) for line in lines]

    def text(self):
        return "\n".join(self.screen())

    def colours(self):
        return self.tmux("capture-pane", "-p", "-e", "-t", "far").stdout

    def colour_of(self, text):
        """The colour codes (SGR parameters) in force where TEXT first shows on the screen,
        e.g. "30;46"; None when it does not show."""
        for row in self.colours().split("\n"):
            plain, codes, at = "", {}, 0
            while at < len(row):
                sgr = re.match(r"\x1b\[([0-9;]*)m", row[at:])
                if sgr:
                    codes[len(plain)] = sgr.group(1)
                    at += sgr.end()
                else:
                    plain += row[at]
                    at += 1
            found = plain.find(text)
            if found >= 0:
                in_force = [codes[k] for k in sorted(codes) if k <= found]
                return ";".join(in_force[-2:])
        return None

    def settle(self, quiet=0.4, limit=8.0):
        """Waits until the screen has not changed for QUIET seconds (at most LIMIT)."""
        deadline = time.time() + limit
        last, since = None, time.time()
        while time.time() < deadline:
            now = self.text()
            if now != last:
                last, since = now, time.time()
            elif time.time() - since >= quiet:
                return now
            time.sleep(0.05)
        return last

    def wait_for(self, what, seconds=20):
        """Waits until the screen shows WHAT (a text, or a function of the screen's text)."""
        test = what if callable(what) else (lambda text: what in text)
        deadline = time.time() + seconds
        while time.time() < deadline:
            text = self.text()
            if test(text):
                return True
            time.sleep(0.1)
        return False

    # --- keys
    def keys(self, *keys):
        """Sends each key and waits for the screen to settle. Wine's console reads a lone Esc
        as the start of a sequence when the next key follows at once: it gets a pause."""
        for key in keys:
            self.tmux("send-keys", "-t", "far", KEY_NAMES.get(key, key))
            if key in ("Esc", "Escape"):
                time.sleep(0.5)
            self.settle()

    def type(self, text):
        self.tmux("send-keys", "-t", "far", "-l", text)
        self.settle()

    # --- regions
    def box(self, title, screen=None):
        return find_box(screen or self.screen(), title)


def shell_quote(text):
    return "'" + text.replace("'", "'\\''") + "'"


def find_box(lines, title):
    """The lines of the framed box whose top edge holds TITLE (the frame included), or None."""
    for top, line in enumerate(lines):
        at = line.find(title)
        if at < 0:
            continue
        left = line.rfind("╔", 0, at)
        right = line.find("╗", at)
        if left < 0 or right < 0:
            continue
        for bottom in range(top + 1, len(lines)):
            if lines[bottom][left:left + 1] == "╚":
                return [row[left:right + 1] for row in lines[top:bottom + 1]]
    return None

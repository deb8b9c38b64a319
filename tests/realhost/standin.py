"""The same scenarios in the stand-in host (farhost, headless, with a key script) and the
comparison of the plugin's boxes between its screens and the real host's."""
import difflib
import json
import os
import re
import subprocess

import realfar


def run(group, command, keys, size=(80, 25), lang=None, current=None, select=(), settings=None,
        extra=()):
    """Runs farhost against the group's service; returns its screens, one list of rows a step."""
    profile = os.path.join(group.work, f"standin-profile-{len(os.listdir(group.work))}")
    os.makedirs(os.path.join(profile, "PluginsData"))
    values = settings if settings is not None else realfar.default_settings()
    stored = {name: ({"qword": value} if isinstance(value, int) else {"string": value})
              for name, value in values.items()}
    with open(os.path.join(profile, "PluginsData", "{" + realfar.PLUGIN_GUID + "}.json"),
              "w") as out:
        json.dump({"keys": {}, "values": stored}, out)
    args = [realfar.env_path("VT_FARHOST"), "--plugin", realfar.env_path("VT_PLUGIN_DIR"),
            "--profile", profile, "--panel", group.panel, "--size", f"{size[0]}x{size[1]}",
            "--headless", "--keys", keys]
    if lang:
        args += ["--lang", lang]
    if current:
        args += ["--current", current]
    for name in select:
        args += ["--select", name]
    env = {**os.environ, "VT_API_URL": f"https://127.0.0.1:{group.service.port}",
           "VT_CA_BUNDLE": group.service.ca, "LC_ALL": "C.UTF-8"}
    done = subprocess.run(args + [*extra, *command], capture_output=True, env=env,
                          stdin=subprocess.DEVNULL, timeout=120)
    return screens(done.stdout.decode("utf-8", "replace"), size)


def screens(transcript, size):
    result = []
    rows = transcript.split("\n")
    for at, row in enumerate(rows):
        if row.startswith("--- step "):
            result.append([r.ljust(size[0]) for r in rows[at + 1:at + 1 + size[1]]])
    return result


# The scan date to the end of the summary line: its format (and so where a narrow screen cuts
# it) is the system's.
DATE = re.compile(r"(scanned|проверен) [^║│]*?(?=\s*[║│]|$)")


def normalise(region, panel):
    """What may differ between the systems is made the same: the scan date's format (the
    system's locale; its line is compared without the centring padding) and the panel's path."""
    if region is None:
        return None
    native = realfar.win_path(panel)
    result = []
    for row in region:
        row = row.replace(native, "PANEL").replace(panel, "PANEL")
        dated = DATE.sub(r"\1 DATE", row)
        if dated != row:
            right = dated[-1] if dated[-1] == "║" else ""
            inside = dated[1:len(dated) - len(right)].strip()
            row = dated[0] + inside.center(len(row) - 1 - len(right)) + right
        result.append(row)
    return result


def compare(group, name, real, standin_screens, title, anchor=None):
    """Prints the differences between the real host's box (REAL, its rows) and the stand-in's
    closest screen of the same box; returns them as a list of lines (empty: the same)."""
    panel = group.panel
    want = normalise(real, panel)
    if want is None:
        return [f"{name}: the real host showed no box '{title}'"]
    best = None
    for screen in standin_screens:
        region = normalise(realfar.find_box(screen, title), panel)
        if region is None or (anchor and not any(anchor in r for r in region)):
            continue
        diff = list(difflib.unified_diff(want, region, "real host", "stand-in", n=0,
                                         lineterm=""))
        if best is None or len(diff) < len(best):
            best = diff
        if not diff:
            break
    if best is None:
        best = [f"{name}: the stand-in showed no box '{title}'" +
                (f" with '{anchor}'" if anchor else "")] + want
    if best:
        print(f"--- {name}: {len(best)} lines of differences")
        print("\n".join(best))
    else:
        print(f"--- {name}: the same")
    return best

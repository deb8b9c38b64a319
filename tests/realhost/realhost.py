#!/usr/bin/env python3
"""The plugin's scenarios in the real host under Wine, one group a run:
    realhost.py prepare             unpack the host and make the run's template prefix
    realhost.py run GROUP           run one group of scenarios (exit status 0: all passed)
    realhost.py list                the groups
    realhost.py show [--lang Russian] FILE
                                    check FILE in the real host for a person to see: with a
                                    terminal the host's tmux session is attached (F10 quits),
                                    without one the report's screen is printed
The CMake rules set the environment: VT_REALFAR (the host's archives), VT_REALHOST_WORK (the
build tree's folder for it), VT_WINE, VT_SERVICE, VT_WIN_PLUGIN_DIR, VT_WIN_TESTS."""
import hashlib
import json
import os
import re
import sys
import time

# The source tree stays as it is: no compiled modules beside these files.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import realfar  # noqa: E402
import standin  # noqa: E402

KNOWN = "A sample the stand-in service has scanned already.\n"
CLEAN = "A sample every engine found clean.\n"


def sha256(text):
    return hashlib.sha256(text.encode()).hexdigest()


def known_reports(group):
    """Reports the service knows at once: KNOWN with three engines (two detect it), CLEAN with
    two engines that detect nothing."""
    reports = {
        sha256(KNOWN): {"scans": {
            "Alpha AV": {"detected": True, "version": "1.2", "result": "Trojan.Generic"},
            "beta scan": {"detected": False, "version": "7", "result": None},
            "Gamma": {"detected": True, "version": "3", "result": "Malware.X"}},
            "scan_date": "2026-12-01 10:20:30"},
        sha256(CLEAN): {"scans": {
            "Alpha AV": {"detected": False, "version": "1.2", "result": None},
            "beta scan": {"detected": False, "version": "7", "result": None}},
            "scan_date": "2026-12-01 10:20:30"},
    }
    path = os.path.join(group.work, "known.json")
    with open(path, "w") as out:
        json.dump(reports, out)
    return path


def new_group(name, settings=None, service_args=()):
    group = realfar.Group(name, settings)
    group.serve("--known", known_reports(group), "--queued-polls", "1", *service_args)
    group.file("known.txt", KNOWN)
    group.file("clean.txt", CLEAN)
    return group


def lines(region):
    return "\n".join(region) if region else "(no such box)"


def requests_to(group, path):
    return [r for r in group.service.requests() if re.match(rf"[A-Z]+ {re.escape(path)}[ ?]", r)]


def goto(far, name):
    """Puts the panel's cursor on NAME: the panel lists "..", then the files by name."""
    names = sorted(os.listdir(far.group.panel), key=str.lower)
    far.keys("Home", *(["Down"] * (names.index(name) + 1)))


def open_from_menu(far, name):
    goto(far, name)
    far.keys("F11")
    far.wait_for("Plugin commands", 10)
    far.keys("v")


# ---------------------------------------------------------------------------------------------
# The groups. Each opens the host, acts as a person would and checks what the screen shows.

def group_report():
    g = new_group("report")
    far = g.far()
    goto(far, "known.txt")
    far.keys("F11")
    far.wait_for("Plugin commands", 10)
    menu = far.box("Plugin commands")
    g.check("the plugin menu lists VirusTotal", menu and any("VirusTotal" in l for l in menu),
            lines(menu))
    far.keys("v")
    g.check("the report dialog opens", far.wait_for("Detected 2, clean 1, engines 3"), far.text())
    dialog = far.box("VirusTotal: known.txt")
    real_dialog = dialog
    text = lines(dialog)
    g.check("the title carries the ratio", "VirusTotal: known.txt - 2/3" in text, text)
    rows = [l for l in dialog or [] if re.search(r"Alpha AV|Gamma|beta scan", l)]
    g.check("detections first, then by name",
            [re.search(r"Alpha AV|Gamma|beta scan", r).group(0) for r in rows]
            == ["Alpha AV", "Gamma", "beta scan"], text)
    g.check("a detection's row", any("! Alpha AV 1.2" in r and "Trojan.Generic" in r for r in rows),
            text)

    # Typing filters the rows; the editor (F4) comes and goes with the filter kept.
    far.type("troj")
    real_filtered = far.box("VirusTotal: known.txt")
    filtered = lines(real_filtered)
    g.check("the filter keeps the matching row", "Trojan.Generic" in filtered, filtered)
    g.check("the filter hides the others", "Gamma" not in filtered and "beta scan" not in filtered,
            filtered)
    shown = standin.run(g, ["menu"], '"troj" Esc', current="known.txt")
    g.compare("report dialog", real_dialog, shown, "VirusTotal: known.txt", "Gamma")
    g.compare("report dialog filtered", real_filtered, shown, "VirusTotal: known.txt", "troj")
    far.keys("F4")
    g.check("F4 opens the text report in the editor", far.wait_for("Detection ratio: 2 / 3", 10),
            far.text())
    editor = far.text()
    g.check("the editor shows every engine", re.search(r"Gamma 3 +\| Malware\.X", editor), editor)
    far.keys("Esc")
    g.check("Esc returns to the dialog", far.wait_for("Detected 2, clean 1", 10), far.text())
    back = lines(far.box("VirusTotal: known.txt"))
    g.check("the filter is kept after the editor", "troj" in back and "Gamma" not in back, back)

    # F6 copies the SHA-256; pasted into the emptied search line it comes back whole.
    far.keys("C-y", "F6", "ShiftIns")
    pasted = lines(far.box("VirusTotal: known.txt"))
    digest = sha256(KNOWN)
    g.check("F6 copies the SHA-256 (pasted into the search line)", digest[:40] in pasted, pasted)
    far.keys("C-y")

    # F1 opens the report's own help topic.
    far.keys("F1")
    g.check("F1 opens the report's help topic", far.wait_for("VirusTotal: the report dialog", 10), far.text())
    far.keys("Esc")
    g.check("Esc leaves the help for the dialog", far.wait_for("Detected 2, clean 1", 10), far.text())

    # F5 asks for a new scan: the file is uploaded again and its new report shown.
    uploads = len(requests_to(g, "/vtapi/v2/file/scan"))
    far.keys("F5")
    g.check("F5 shows the new report", far.wait_for("engines 70", 30), far.text())
    g.check("F5 uploads the file again", len(requests_to(g, "/vtapi/v2/file/scan")) == uploads + 1)
    far.keys("Esc")
    g.check("Esc closes the report", far.wait_for(lambda t: "VirusTotal:" not in t, 10), far.text())

    return g.finish()


def group_options():
    """The options dialog on a profile without settings: the key typed there reaches the
    service after a restart of the host."""
    g = realfar.Group("options", settings={})
    g.serve("--known", known_reports(g), "--queued-polls", "1")
    g.file("known.txt", KNOWN)
    far = g.far()
    far.keys("M-S-F9")
    far.wait_for("Plugins configuration", 10)
    g.check("the configuration menu lists VirusTotal",
            "VirusTotal" in lines(far.box("Plugins configuration")), far.text())
    far.keys("Enter")
    far.wait_for("API key:", 10)
    real_dialog = far.box("VirusTotal")
    dialog = lines(real_dialog)
    g.check("the options dialog opens", "API key:" in dialog and "{ OK }" in dialog, far.text())
    g.compare("options dialog", real_dialog, standin.run(g, ["config"], "Esc", settings={}),
              "VirusTotal", "API key:")
    # The key, then the two waits at their least (the button "Get an API key" and the size
    # limit lie between).
    far.type("typed-in-options")
    far.keys("Tab", "Tab", "Tab", "C-y", "1", "Tab", "C-y", "1", "Enter")
    g.check("OK closes the dialog", far.wait_for(lambda t: "API key:" not in t, 10), far.text())
    far.keys("Esc")
    far.restart()
    far.keys("M-S-F9", "Enter")
    far.wait_for("API key:", 10)
    dialog = lines(far.box("VirusTotal"))
    g.check("the key is kept across a restart (shown hidden)", "API key: ****" in dialog, dialog)
    g.check("the waits are kept", re.search(r"Wait after an upload, seconds: +1 ", dialog), dialog)
    far.keys("Esc")
    far.keys("Esc")
    open_from_menu(far, "known.txt")
    g.check("a check runs with the kept settings", far.wait_for("Detected 2, clean 1", 20),
            far.text())
    sent = "\n".join(g.service.requests())
    g.check("the service got the typed key", "apikey=typed-in-options" in sent, sent[:2000])
    return g.finish()


def group_upload():
    """A file the service does not know: uploaded, waited for, polled until its report is
    ready; the progress box says each step."""
    g = new_group("upload")
    g.file("fresh.bin", "Content the stand-in service has never seen.\n")
    far = g.far()
    goto(far, "fresh.bin")
    far.keys("F11")
    far.wait_for("Plugin commands", 10)
    far.tmux("send-keys", "-t", "far", "v")
    seen = set()
    deadline = time.time() + 30
    while time.time() < deadline and "engines 70" not in far.text():
        for step in ("Uploading the file...", "Waiting for the file to be scanned...",
                     "Retrieving the report..."):
            if step in far.text():
                seen.add(step)
        time.sleep(0.05)
    g.check("the upload's report is shown", "Detected 0, clean 70, engines 70" in far.text(),
            far.text())
    # Which steps a glance at the screen catches depends on the machine's load; the requests
    # below tell the steps themselves.
    g.check("a progress box showed the steps", seen, far.text())
    g.check("one upload", len(requests_to(g, "/vtapi/v2/file/scan")) == 1)
    # The look-up, one poll answered "queued", the ready report.
    g.check("three report requests", len(requests_to(g, "/vtapi/v2/file/report")) == 3,
            str(len(requests_to(g, "/vtapi/v2/file/report"))))
    real = far.box("VirusTotal: fresh.bin")
    far.keys("Esc")
    g.compare("uploaded file's report", real,
              standin.run(g, ["menu"], "Esc", current="fresh.bin"), "VirusTotal: fresh.bin")
    return g.finish()


def group_commandline():
    """vt:FILE on the command line, and two selected files to the results list."""
    g = new_group("commandline")
    far = g.far()
    far.type("vt:known.txt")
    far.keys("Enter")
    g.check("vt:FILE shows the file's report", far.wait_for("Detected 2, clean 1", 20), far.text())
    g.check("the report is the named file's", "VirusTotal: known.txt - 2/3" in far.text(),
            far.text())
    far.keys("Esc")
    # Ins selects the item under the cursor and moves on.
    goto(far, "clean.txt")
    far.keys("Ins")
    goto(far, "known.txt")
    far.keys("Ins", "F11")
    far.wait_for("Plugin commands", 10)
    far.keys("v")
    g.check("two selected files give the results list", far.wait_for(
        lambda t: "Files: 2, detected: 1, clean: 1" in t, 20), far.text())
    results = far.box("VirusTotal")
    g.compare("results list", results, standin.run(
        g, ["menu"], "Esc", select=("clean.txt", "known.txt")), "VirusTotal", "Files: 2")
    rows = [l for l in results or [] if re.search(r"(known|clean)\.txt +\|", l)]
    g.check("each file's verdict, detections first",
            len(rows) == 2 and re.search(r"known\.txt +\|  2/3", rows[0])
            and re.search(r"clean\.txt +\|  0/2", rows[1]), lines(results))
    # The current row is shown by its colour alone.
    first, second = far.colour_of("known.txt  |"), far.colour_of("clean.txt  |")
    g.check("the first row is the current one", first and first != second, f"{first} / {second}")
    far.keys("Down")
    g.check("Down makes the second row current", far.colour_of("clean.txt  |") == first,
            f"{far.colour_of('clean.txt  |')} / {first}")
    far.keys("Enter")
    g.check("Enter on a row shows that file's report",
            far.wait_for("VirusTotal: clean.txt - 0/2", 10), far.text())
    far.keys("Esc")
    g.check("Esc returns to the results list", far.wait_for(
        lambda t: "Files: 2, detected: 1" in t and "VirusTotal: clean.txt" not in t, 10), far.text())
    far.keys("Esc")
    return g.finish()


def group_results():
    """A filtered results list keeps its filter and the cursor on the file opened, after a report
    is opened and closed and after the box for a file without a report."""
    g = new_group("results")
    g.file("sub-known.txt", KNOWN)
    g.file("sub-clean.txt", CLEAN)
    g.file("sub-empty.txt", "")
    far = g.far()
    far.type("vt:*.txt")
    far.keys("Enter")
    g.check("a mask of five files gives the results list", far.wait_for(
        lambda t: "Files: 5, detected: 2, clean: 2, other: 1" in t, 30), far.text())

    def still_filtered(what, current):
        far.settle()
        real = far.box("VirusTotal")
        text = lines(real)
        g.check(f"{what}: the filter still hides the other files", real
                and not any(re.search(r"  (known|clean)\.txt +\|", row) for row in real)
                and all(any(f"{n} " in row for row in real)
                        for n in ("sub-known.txt", "sub-clean.txt", "sub-empty.txt")), text)
        # The current row is the one whose colour differs from the other two.
        here = far.colour_of(f"{current} ")
        others = [far.colour_of(f"{n} ") for n in ("sub-known.txt", "sub-clean.txt",
                                                    "sub-empty.txt") if n != current]
        g.check(f"{what}: the cursor is on the file opened",
                here and others[0] == others[1] and here != others[0], f"{here} / {others}")
        return real

    far.type("sub")
    far.keys("Down", "Enter")
    g.check("Enter shows the report of the row under the cursor",
            far.wait_for("VirusTotal: sub-clean.txt - 0/2", 10), far.text())
    far.keys("Esc")
    g.check("Esc returns to the results list", far.wait_for(
        lambda t: "Files: 5" in t and "VirusTotal: sub-clean.txt" not in t, 10), far.text())
    real = still_filtered("after a report", "sub-clean.txt")
    g.compare("results list after a report", real, standin.run(
        g, ["cmd", "vt:*.txt"], '"sub" Down Enter Esc'), "VirusTotal", "sub-clean")

    far.keys("Down", "Enter")
    g.check("Enter on a file without a report says what became of it",
            far.wait_for(lambda t: "nothing to check" in t and "File: " in t, 10), far.text())
    # The box's width follows the path, which differs between the systems: not compared.
    box = lines(far.box("VirusTotal"))
    g.check("the box names the file with its path", re.search(r"File: Z:\\.*\\sub-empty\.txt", box),
            box)
    far.keys("Enter")
    g.check("the box returns to the results list", far.wait_for("Files: 5", 10), far.text())
    still_filtered("after the box", "sub-empty.txt")

    far.keys("F1")
    g.check("F1 opens the results list's help topic",
            far.wait_for("VirusTotal: the results list", 10), far.text())
    far.keys("Esc")
    g.check("Esc leaves the help for the list", far.wait_for("Files: 5", 10), far.text())
    far.keys("Esc")
    return g.finish()


def group_abort():
    """Esc while the service does not answer: the question, then the panels."""
    g = new_group("abort", settings=realfar.default_settings("fault-hang"))
    far = g.far()
    open_from_menu(far, "known.txt")
    g.check("the progress box", far.wait_for(
        lambda t: "Checking the file..." in t or "Retrieving the report..." in t, 10), far.text())
    far.keys("Esc")
    g.check("Esc asks whether to abort",
            far.wait_for("Do you want to abort the operation?", 15), far.text())
    real = far.box("VirusTotal")
    question = lines(real)
    g.check("Yes is the default button", "{ Yes }" in question, question)
    g.compare("abort question", real, standin.run(
        g, ["menu"], "~Esc Enter", current="known.txt",
        settings=realfar.default_settings("fault-hang")), "VirusTotal", "abort")
    far.keys("Enter")
    g.check("the panels come back", far.wait_for(
        lambda t: "VirusTotal" not in t and "1Help" in t, 10), far.text())
    return g.finish()


def group_russian():
    """The Russian interface: the options dialog and the report."""
    g = new_group("russian")
    far = g.far(args=("-set:Language.Main=Russian", "-set:Language.Help=Russian"))
    far.keys("M-S-F9", "Enter")
    far.wait_for("Ключ API:", 10)
    real = far.box("VirusTotal")
    dialog = lines(real)
    g.compare("options dialog in Russian", real,
              standin.run(g, ["config"], "Esc", lang="Russian"), "VirusTotal", "Ключ API:")
    for label in ("Ключ API:", "Задержка между проверками, секунд:", "Файлы, неизвестные сервису:"):
        g.check(f"the options dialog in Russian: {label}", label in dialog, dialog)
    far.keys("Esc")
    far.keys("Esc")
    open_from_menu(far, "known.txt")
    g.check("the report in Russian", far.wait_for("Обнаружено 2, чисто 1, всего 3", 20),
            far.text())
    g.check("the search label in Russian", "Поиск:" in far.text(), far.text())
    real = far.box("VirusTotal: known.txt")
    far.keys("Esc")
    g.compare("report dialog in Russian", real, standin.run(
        g, ["menu"], "Esc", lang="Russian", current="known.txt"), "VirusTotal: known.txt")
    return g.finish()


def group_error():
    """The service answers with a server error: a box says so and the panels come back."""
    g = new_group("error", settings=realfar.default_settings("fault-500"))
    far = g.far()
    open_from_menu(far, "known.txt")
    g.check("an error box", far.wait_for(lambda t: "500" in t, 20), far.text())
    real = far.box("VirusTotal")
    box = lines(real)
    g.check("the box names the failure", "500" in box and "{ OK }" in box, box)
    g.compare("service error box", real, standin.run(
        g, ["menu"], "Enter", current="known.txt",
        settings=realfar.default_settings("fault-500")), "VirusTotal")
    far.keys("Enter")
    g.check("the panels come back", far.wait_for(lambda t: "VirusTotal" not in t, 10), far.text())
    return g.finish()


def macro_line(argument):
    """A command line that calls the plugin from a macro and shows the values that came back."""
    return ('lua:local a, b, c = Plugin.SyncCall("' + realfar.PLUGIN_GUID + '", "' + argument
            + '") msgbox("Result", tostring(a) .. " " .. tostring(b) .. " " .. tostring(c))')


def group_macro():
    """A macro calls the plugin for a detected, a clean and a missing file; each result can be
    told apart."""
    g = new_group("macro")
    far = g.far()
    cases = (("known.txt", "Detected 2, clean 1", "Esc", "true 2 3"),
             ("clean.txt", "Detected 0, clean 2", "Esc", "true 0 2"),
             ("missing.txt", "missing.txt", "Enter", "false nil nil"))
    for name, shown, close, result in cases:
        far.type(macro_line(name))
        far.keys("Enter")
        g.check(f"the macro opens the plugin for {name}", far.wait_for(shown, 20), far.text())
        far.keys(close)
        g.check(f"the macro's result for {name}", far.wait_for("═ Result ═", 10), far.text())
        box = lines(far.box("Result"))
        g.check(f"the macro's result for {name} is {result}",
                any(l.strip("║ ") == result for l in far.box("Result") or []), box)
        far.keys("Enter")

    # The help's sample macro, as the help gives it, in the profile's scripts: its key checks
    # the file under the cursor and tells the counts.
    far.close()
    g.stop_wine()
    scripts = os.path.join(g.profile, "Macros", "scripts")
    os.makedirs(scripts, exist_ok=True)
    with open(os.path.join(scripts, "VirusTotal.lua"), "w") as out:
        out.write(help_sample())
    far = g.far()
    goto(far, "known.txt")
    far.keys("M-V")
    g.check("the help's macro opens the report", far.wait_for("Detected 2, clean 1", 20),
            far.text())
    far.keys("Esc")
    g.check("the help's macro tells the counts",
            far.wait_for("2 of 3 engines detected something", 10), far.text())
    far.keys("Enter")
    return g.finish()


def help_sample():
    """The sample macro of the English help's macro topic, as a person would copy it."""
    help_file = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "help",
                             "VirusTotalEng.hlf")
    with open(help_file, encoding="utf-8-sig") as text:
        rows = text.read().split("\n")
    start = rows.index(" #Macro { area=\"Shell\"; key=\"AltShiftV\";#")
    end = next(at for at in range(start, len(rows)) if rows[at].endswith("end }#"))
    return "\n".join(row[2:-1] for row in rows[start:end + 1]) + "\n"


def group_small():
    """A 60x20 screen: the report dialog and a long question, each the same in both hosts."""
    g = new_group("small", settings=realfar.default_settings("fault-204"))
    far = g.far(size=(60, 20))
    open_from_menu(far, "known.txt")
    g.check("the long question", far.wait_for("Wait and retry", 20), far.text())
    real = far.box("VirusTotal")
    text = lines(real)
    g.check("the question fits the screen", real and len(real[0]) <= 60, text)
    g.check("the question is wrapped, not cut", "request rate limit was reached" in
            " ".join(l.strip("║ ") for l in real or []), text)
    g.compare("long question at 60x20", real, standin.run(
        g, ["menu"], "Right Enter", size=(60, 20), current="known.txt",
        settings=realfar.default_settings("fault-204")), "VirusTotal", "Wait")
    far.keys("Right", "Enter")
    g.check("giving up returns to the panels", far.wait_for(lambda t: "VirusTotal" not in t, 10),
            far.text())
    far.close()
    g.stop_wine()
    realfar.write_settings(g.profile, realfar.default_settings())
    far = g.far(size=(60, 20))
    open_from_menu(far, "known.txt")
    g.check("the report at 60x20", far.wait_for("VirusTotal: known.txt", 20), far.text())
    far.settle()
    real = far.box("VirusTotal: known.txt")
    g.check("the report fits the screen", real and len(real[0]) <= 60, lines(real))
    g.compare("report dialog at 60x20", real, standin.run(
        g, ["menu"], "Esc", size=(60, 20), current="known.txt"), "VirusTotal: known.txt")
    far.keys("Esc")
    return g.finish()


GROUPS = {"report": group_report, "options": group_options, "upload": group_upload,
          "commandline": group_commandline, "abort": group_abort, "russian": group_russian,
          "error": group_error, "macro": group_macro, "small": group_small,
          "results": group_results}


def show(argv):
    """A check of one file in the real host, against the stand-in service."""
    args = list(argv)
    lang = None
    if args[:1] == ["--lang"] and len(args) >= 2:
        lang, args = args[1], args[2:]
    if len(args) != 1 or not os.path.isfile(args[0]):
        print("usage: ./vt check --far [--lang Russian] FILE (an existing file)", file=sys.stderr)
        return 2
    path = os.path.abspath(args[0])
    realfar.prepare(realfar.env_path("VT_REALFAR"), realfar.env_path("VT_REALHOST_WORK"))
    g = realfar.Group("show")
    g.serve("--known", known_reports(g), "--queued-polls", "1")
    language = ("-set:Language.Main=" + lang, "-set:Language.Help=" + lang) if lang else ()
    size = os.get_terminal_size() if sys.stdin.isatty() and sys.stdout.isatty() else None
    far = g.far(size=(size.columns, size.lines) if size else (80, 25), args=language,
                panel=os.path.dirname(path))
    far.type("vt:" + realfar.win_path(path))
    far.keys("Enter")
    if size:
        # The person takes over; the session ends with the host (F10), then all is removed.
        far.attach()
        return 0
    far.wait_for(lambda t: "Detected" in t or "Обнаружено" in t or "{ OK }" in t, 60)
    print(far.settle())
    return 0


def main(argv):
    if len(argv) >= 2 and argv[1] == "show":
        return show(argv[2:])
    if len(argv) < 2 or argv[1] not in ("prepare", "run", "list"):
        print(__doc__)
        return 2
    if argv[1] == "prepare":
        realfar.prepare(realfar.env_path("VT_REALFAR"), realfar.env_path("VT_REALHOST_WORK"))
        return 0
    if argv[1] == "list":
        print("\n".join(GROUPS))
        return 0
    started = time.time()
    status = GROUPS[argv[2]]()
    if status == 3:
        print("note: Wine's secure channel failed a handshake; the group runs once more")
        status = GROUPS[argv[2]]()
    status = min(status, 1)
    print(f"({time.time() - started:.1f} s)")
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))

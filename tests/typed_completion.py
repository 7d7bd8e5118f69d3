#!/usr/bin/env python3
"""Types command lines into a real interactive shell that has the completion loaded, as a
user would: part of a line, Tab, more, perhaps Tab again, the rest, Enter. The program's
output then shows what the completion made of the line, and the screen after each Tab
whether the shell showed anything besides (a listing, an empty heading).

Usage: typed_completion.py bash|zsh|fish COMPLETION_FILE PROGRAM_FOLDER
PROGRAM_FOLDER holds the program as spanimport; the shell runs in the current folder, in a
terminal of 24 lines of 80 columns, with an environment of the test's own and a home of its
own, which holds notes.csv and the configuration. Exits 1 when a row fails, 77 when the
shell cannot be started in a pseudo-terminal here or a row could not be checked, having
said why."""

import fcntl
import os
import pwd
import re
import select
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import time

# What each row catches, what is typed, a Tab between each two pieces (Enter follows the
# last), the arguments that the completed command must give the program ({home} for the
# shell's home, {root} for root's), whose report it must then print, and what the shell may
# show below the line after a Tab: nothing, or lines in each of which the row's regular
# expression finds a match (the options listed, or zsh's word for what is wanted there, with
# the format that zsh's configuration for new users sets), but never another listing or an
# empty heading; and the shells it is for, if not all.
ROWS = [
    ("the options alone are listed", ["spanimport -", "-file x"], ["--file", "x"],
     r"-(file|columnStart|columnEnd)\b|^Completing option *$"),
    ("a unique option completes", ["spanimport -fi", "x"], ["-file", "x"], None),
    ("a unique two-hyphen option completes", ["spanimport --fi", "x"], ["--file", "x"], None),
    ("a unique column option completes", ["spanimport -columnS", "5"], ["-columnStart", "5"],
     None),
    ("nothing is put after a column option", ["spanimport -columnEnd ", "5"],
     ["-columnEnd", "5"], "Completing column number"),
    ("options again after a value", ["spanimport -columnEnd 5 -fi", "x"],
     ["-columnEnd", "5", "-file", "x"], None),
    ("nothing is put once the options have ended", ["spanimport -- -fi", " -file x"],
     ["--", "-fi", "-file", "x"], None),
    ("nothing is put after a plain argument", ["spanimport x -", "file x"], ["x", "-file", "x"],
     None),
    # A value left in the word of its option is not expanded by zsh.
    ("a completed file name after ~/ reaches the program expanded",
     ["spanimport -fi", "~/no", ""], ["-file", "{home}/notes.csv"], "Completing file to import"),
    # No shell expands ~ after "=": the completion puts the home folder in its place, but
    # fish's, which keeps what was typed.
    ("an attached ~/ path reaches the program expanded", ["spanimport --file=~/no", ""],
     ["--file={home}/notes.csv"], "Completing file to import", {"bash", "zsh"}),
    ("~ and a part of a user's name complete to that user's home",
     ["spanimport -file ~roo", "."], ["-file", "{root}/."], "Completing file to import",
     {"bash", "zsh"}),
    # Quoted, ~ is a file name's first letter, which no file here has.
    ("a quoted ~ stays as typed", ['spanimport -file "~/no', '"'], ["-file", "~/no"],
     "Completing `file to import'"),
]
PROMPT = "READY> "
# Answers to what a shell may ask of the terminal: its attributes, the cursor's place.
ANSWERS = {b"\x1b[c": b"\x1b[?62;22c", b"\x1b[0c": b"\x1b[?62;22c", b"\x1b[6n": b"\x1b[1;1R"}


def fish_quoted(text):
    """text as one word of fish, which takes \\ and \\' inside single quotes."""
    return "'" + text.replace("\\", "\\\\").replace("'", "\\'") + "'"


def setup(shell, completion, home):
    """The command that starts the shell, and the lines that make it ready. With
    SPANIMPORT_FISH_CONFIG_COMMAND, fish reads its configuration, which holds that command
    with the folder SPANIMPORT_FISH_CONFIG_FOLDER, and finds the completion as the line has
    it find one, rather than by source. Paths are quoted for the shell, whatever they hold."""
    if shell == "bash":
        return (["bash", "--norc", "--noprofile", "-i"],
                [f"PS1='{PROMPT}'; PS2=''; source {shlex.quote(completion)}"])
    if shell == "zsh":
        folder = os.path.dirname(completion)
        # The format that zsh's configuration for new users sets shows every heading and
        # message.
        return (["zsh", "-f", "-i"],
                [f"PROMPT='{PROMPT}'; RPROMPT=''; setopt no_prompt_sp; "
                 f"fpath=({shlex.quote(folder)} $fpath)",
                 "autoload -Uz compinit && compinit -u -D",
                 "zstyle ':completion:*' format 'Completing %d'"])
    config_command = os.environ.get("SPANIMPORT_FISH_CONFIG_COMMAND")
    if config_command is not None:
        config_folder = fish_quoted(os.environ["SPANIMPORT_FISH_CONFIG_FOLDER"])
        with open(os.path.join(home, ".config", "fish", "config.fish"), "w") as config:
            config.write(f"{config_command} {config_folder}\n")
        return (["fish", "-i"], [f"function fish_prompt; printf '{PROMPT}'; end"])
    return (["fish", "--no-config", "-i"],
            [f"function fish_prompt; printf '{PROMPT}'; end; source {fish_quoted(completion)}"])


class Terminal:
    def __init__(self, command, environment):
        # The parent keeps the terminal's end too, to see how much typed input is unread.
        self.fd, self.terminal = os.openpty()
        # A size of its own, as a terminal has: a shell that finds none takes COLUMNS and
        # LINES, or lays out its listings for a size it makes up.
        fcntl.ioctl(self.terminal, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
        self.pid = os.fork()
        if self.pid == 0:
            os.setsid()
            fcntl.ioctl(self.terminal, termios.TIOCSCTTY, 0)
            for standard in range(3):
                os.dup2(self.terminal, standard)
            os.execvpe(command[0], command, environment)
        self.seen = b""
        self.unsettled = 0

    def sleeps(self):
        """How often the shell has gone to sleep so far."""
        with open(f"/proc/{self.pid}/status") as status:
            for line in status:
                if line.startswith("voluntary_ctxt_switches:"):
                    return int(line.split()[1])
        return 0

    def waits_for_input(self):
        """Whether the shell sleeps with all that was typed read, and no command running
        that it waits for: none in its own process group, where what a completion runs is.
        A job that it started in the background has a group of its own."""
        with open(f"/proc/{self.pid}/stat") as stat:
            state = stat.read().rpartition(")")[2].split()[0]
        unread = struct.unpack("i", fcntl.ioctl(self.terminal, termios.FIONREAD, b"\0" * 4))[0]
        return state == "S" and unread == 0 and not self.runs_a_command()

    def runs_a_command(self):
        tasks = f"/proc/{self.pid}/task"
        for task in os.listdir(tasks):
            try:
                with open(f"{tasks}/{task}/children") as listed:
                    children = listed.read().split()
            except FileNotFoundError:  # a thread that has ended meanwhile
                continue
            for child in children:
                try:
                    if os.getpgid(int(child)) == self.pid:
                        return True
                except ProcessLookupError:  # a child that has ended meanwhile
                    continue
        return False

    def read(self, seconds):
        """What the shell writes within seconds, its questions answered."""
        got = b""
        end = time.monotonic() + seconds
        while (left := end - time.monotonic()) > 0:
            ready, _, _ = select.select([self.fd], [], [], left)
            if not ready:
                break
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            got += chunk
            for question, answer in ANSWERS.items():
                if question in chunk:
                    os.write(self.fd, answer)
        self.seen += got
        return got

    def until(self, marker, seconds=10):
        got = b""
        end = time.monotonic() + seconds
        while marker not in got and time.monotonic() < end:
            got += self.read(0.2)
        return got if marker in got else None

    def type(self, text):
        os.write(self.fd, text.encode())

    def type_and_settle(self, text, seconds=60):
        """Types text and returns what the shell writes until it has done with it: it has
        woken (where text is not empty), read it all, and waits for more with nothing left
        to write."""
        sleeps = self.sleeps()
        self.type(text)
        got = b""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            chunk = self.read(0.005)
            got += chunk
            if not chunk and (not text or self.sleeps() > sleeps) and self.waits_for_input():
                return got
        # The sign never came: what the shell showed is no verdict on the completion.
        print(f"FAIL the shell was not done with {text!r} within {seconds} s")
        self.unsettled += 1
        return got


def plain(data):
    """Terminal output without its control sequences and carriage returns."""
    text = data.decode(errors="replace")
    text = re.sub(r"\x1b\[[0-9;?<=>]*[ -/]*[@-~]|\x1b[\]P_^][^\x07\x1b]*(\x07|\x1b\\)"
                  r"|\x1b[()*+].|\x1b.", "", text)
    return text.replace("\r", "").replace("\x07", "")


def main():
    shell, completion, folder = sys.argv[1], os.path.abspath(sys.argv[2]), sys.argv[3]
    home = tempfile.mkdtemp()
    open(os.path.join(home, "notes.csv"), "w").close()
    # A home whose settings, data and caches are the test's own. fish makes completions
    # from the manual pages at its first start, in the background, unless the folders of
    # what it made are there (fish 3's under the data folder, fish 4's under the cache).
    folders = {name: os.path.join(home, part) for name, part in
               [("XDG_CONFIG_HOME", ".config"), ("XDG_DATA_HOME", ".local/share"),
                ("XDG_CACHE_HOME", ".cache"), ("XDG_STATE_HOME", ".local/state")]}
    os.makedirs(os.path.join(folders["XDG_CONFIG_HOME"], "fish"))
    os.makedirs(os.path.join(folders["XDG_DATA_HOME"], "fish", "generated_completions"))
    os.makedirs(os.path.join(folders["XDG_CACHE_HOME"], "fish", "generated_completions"))
    # Readline reads the test's own settings, which are empty, instead of the machine's
    # (/etc/inputrc) or the caller's (INPUTRC).
    inputrc = os.path.join(home, ".inputrc")
    open(inputrc, "w").close()
    # The shell's whole environment: nothing of the caller's but where programs are and
    # where scratch files go, so that no start-up file (BASH_ENV, ENV), terminal size
    # (COLUMNS, LINES) or setting of the caller's reaches it. A file name in any script is
    # shown and completed in a locale of UTF-8, which every Debian system has.
    environment = dict(PATH=f"{folder}:{os.environ['PATH']}", HOME=home, LC_ALL="C.UTF-8",
                       TERM="xterm" if shell == "fish" else "dumb", INPUTRC=inputrc,
                       TMPDIR=tempfile.gettempdir(), **folders)
    command, ready = setup(shell, completion, home)
    try:
        terminal = Terminal(command, environment)
    except OSError as error:
        print(f"skip {shell}'s typed rows: it cannot start in a pseudo-terminal here: {error}")
        sys.exit(77)
    for line in ready:
        terminal.type(line + "\n")
    terminal.type("echo READY$((6*7))\n" if shell != "fish" else "echo READY(math 6 \\* 7)\n")
    if terminal.until(b"READY42") is None:
        print(f"FAIL {shell} did not start: {plain(terminal.seen)!r}")
        sys.exit(1)
    terminal.type_and_settle("")
    failures = skipped = 0
    root_home = pwd.getpwnam("root").pw_dir
    for name, pieces, arguments, hint, *shells in ROWS:
        if shells and shell not in shells[0]:
            continue
        # bash itself completes no ~/ path where the home's path holds a quote (as
        # `echo ~/<Tab>` shows), which is then no verdict on the completion.
        if shell == "bash" and "{home}" in "".join(arguments) and set(home) & set("'\"\\"):
            print(f"skip {shell} {name}: bash completes no ~/ path in a home whose path holds "
                  f"a quote, as {home!r} does")
            skipped += 1
            continue
        # What the program reports of those arguments is what the typed command must print.
        expected = subprocess.run(
            [os.path.join(folder, "spanimport")]
            + [a.replace("{home}", home).replace("{root}", root_home) for a in arguments],
            capture_output=True, text=True, check=True).stdout
        shown = ""
        for piece in pieces[:-1]:
            shown += plain(terminal.type_and_settle(piece + "\t"))
        terminal.type(pieces[-1] + "\n")
        output = terminal.until(PROMPT.encode())
        ran = plain(output or b"")
        # What the command printed: the lines after the echoed command line, before the prompt.
        printed = ran.split("\n", 1)[1] if "\n" in ran else ""
        printed = printed[: printed.rfind(PROMPT)] if PROMPT in printed else printed
        # fish marks where output ended without a newline, and always clears that line.
        printed = printed.split("\u23ce", 1)[0]
        problems = []
        if printed != expected:
            problems.append(f"printed {printed!r}, expected {expected!r}")
        # Between the line as typed and as redrawn, a listing or a heading.
        below = [line for line in shown.split("\n")[1:-1]
                 if line.strip() and (hint is None or not re.search(hint, line))]
        if below:
            problems.append(f"Tab showed {below!r}")
        if problems:
            failures += 1
            print(f"FAIL {shell} {name}: typed {' Tab '.join(map(repr, pieces))}: "
                  + "; ".join(problems))
        else:
            print(f"ok   {shell} {name}")
    terminal.type("exit\n")
    shutil.rmtree(home, ignore_errors=True)
    sys.exit(1 if failures or terminal.unsettled else 77 if skipped else 0)


if __name__ == "__main__":
    main()

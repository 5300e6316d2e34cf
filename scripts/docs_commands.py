#!/usr/bin/env python3
"""Runs the commands that the README and the guide show, as a reader would
paste them, and checks what the pages say they give.

Usage: docs_commands.py --source DIR --build DIR [--python PY] [PAGE ...]

Without pages: README.md and docs/*.md of the source folder. Each page runs
in a fresh temporary folder holding copies of the source's docs/, examples/
and include/ and a link `build` to the build folder, which comes first on
PATH (the virtual environment's bin/ second). Nothing runs at a terminal:
every block runs in a new session with standard input from /dev/null, so
pexmoor's key wait ends at once.

Fenced blocks, by their language:

  console   lines starting with "$ " are commands (a line ending in "\\"
            continues on the next); the lines after a command, up to the next
            one, are what it shows on standard output and standard error
            together. A command with no lines after it is checked for its exit
            status alone. In a shown line "..." stands for any text, and a line
            that is "..." alone for any number of lines. The commands of a
            block run in one shell, in order, from the page's folder, so that
            a "cd" holds until the block ends.
  sh        a script pasted whole: it must exit with status 0.
  pycon     Python at the ">>> " prompt, checked as doctest checks it
            (whitespace normalised, "..." as above), with the package's Python.
  python    a Python script: it must exit with status 0.

Other languages (text, c, cpp, ...) are not commands and are not run; a block
without a language is an error, so that no command goes unchecked. Every
command must exit with status 0. A comment on the line before a block's fence
changes that:

  <!-- not run: REASON -->          the block is not run here, for REASON
  <!-- exits with N: REASON -->     the block's last command exits with N

A block of Python where no package's Python is at hand is reported as not run.
Exit status: 0 when every block gave what its page shows, 1 when one did not
(each such block named with its page, its line and the difference), 2 for a
wrong command line or a page that cannot be read.
"""

import argparse
import doctest
import os
import re
import shutil
import subprocess
import sys
import tempfile
import uuid
from pathlib import Path

COMMAND_LANGUAGES = {"console", "sh", "pycon", "python"}
TIMEOUT_SECONDS = 600


class Block:
    def __init__(self, page, line, language, text, marker):
        self.page, self.line, self.language, self.text, self.marker = page, line, language, text, marker

    def where(self):
        return f"{self.page}:{self.line}"


def parse_page(path, name):
    """The fenced blocks of a page, each with the comment just before it."""
    lines = path.read_text(encoding="utf-8").split("\n")
    blocks, i = [], 0
    while i < len(lines):
        fence = re.match(r"^(\s*)(```+|~~~+)\s*([\w+-]*)", lines[i])
        if not fence:
            i += 1
            continue
        indent, ticks, language = fence.group(1), fence.group(2), fence.group(3).lower()
        marker = lines[i - 1].strip() if i > 0 else ""
        start, body = i + 2, []
        i += 1
        while i < len(lines) and not lines[i].strip().startswith(ticks):
            body.append(lines[i][len(indent):] if lines[i].startswith(indent) else lines[i].lstrip())
            i += 1
        if i == len(lines):
            raise ValueError(f"{name}:{start - 1}: a fenced block that never ends")
        i += 1
        blocks.append(Block(name, start, language, "\n".join(body), marker))
    return blocks


def marker_of(block):
    """(kind, value) of the comment before the block: ("run", 0), ("skip",
    reason) or ("exit", status); a malformed marker raises ValueError."""
    comment = re.match(r"^<!--(.*)-->$", block.marker)
    if not comment:
        return ("run", 0)
    text = comment.group(1).strip()
    skip = re.match(r"^not run:(.*)$", text)
    if skip:
        if not skip.group(1).strip():
            raise ValueError(f"{block.where()}: 'not run' needs its reason")
        return ("skip", skip.group(1).strip())
    status = re.match(r"^exits with (\d+):(.*)$", text)
    if status:
        if not status.group(2).strip():
            raise ValueError(f"{block.where()}: 'exits with {status.group(1)}' needs its reason")
        return ("exit", int(status.group(1)))
    if text.startswith(("not run", "exits with")):
        raise ValueError(f"{block.where()}: malformed marker '{block.marker}'")
    return ("run", 0)


def console_commands(block):
    """[(line number, command, [shown lines])] of a console block."""
    commands, lines, i = [], block.text.split("\n"), 0
    while i < len(lines):
        line = lines[i]
        if not line.startswith("$ "):
            if commands:
                commands[-1][2].append(line)
            elif line.strip():
                raise ValueError(f"{block.page}:{block.line + i}: a console block starts with output, not '$ '")
            i += 1
            continue
        number, command = block.line + i, line[2:]
        while command.endswith("\\") and i + 1 < len(lines):
            i += 1
            command += "\n" + lines[i]
        commands.append((number, command, []))
        i += 1
    for _, _, shown in commands:
        while shown and not shown[-1].strip():
            shown.pop()
    return commands


def line_matches(pattern, line):
    if "..." not in pattern:
        return pattern == line
    parts = [re.escape(part) for part in pattern.split("...")]
    return re.fullmatch(".*".join(parts), line, re.DOTALL) is not None


def lines_match(shown, got):
    """Whether the lines got are those shown, "..." lines as any lines."""
    ways = {0}  # lines of got consumed so far, over the shown lines matched
    for pattern in shown:
        if pattern.strip() == "...":
            ways = set(range(min(ways), len(got) + 1)) if ways else set()
        else:
            ways = {k + 1 for k in ways if k < len(got) and line_matches(pattern, got[k])}
    return len(got) in ways


def clean(text):
    lines = [line.rstrip() for line in text.split("\n")]
    while lines and not lines[-1]:
        lines.pop()
    return lines


def run_script(script, folder, env):
    """Runs a bash script; see run_argv."""
    return run_argv(["bash", "-o", "pipefail", str(script)], folder, env)


def check_console(block, expected_last, folder, env, scratch):
    """The failures of a console block, as texts."""
    commands = console_commands(block)
    token = "@@docs-" + uuid.uuid4().hex
    statuses = scratch / "statuses"
    # Each command's output starts after a line of its own; its status goes
    # to descriptor 3 and is put back, so that "echo $?" shows it.
    script = [f"exec 2>&1 3>{statuses}", f"printf '{token} 0\\n'"]
    for k, (_, command, _) in enumerate(commands):
        script.append(command)
        script.append(f"__docs_status=$?; echo \"$__docs_status\" >&3; printf '\\n{token} {k + 1}\\n'; "
                      "(exit $__docs_status)")
    path = scratch / "block.sh"
    path.write_text("\n".join(script) + "\n", encoding="utf-8")
    if statuses.exists():
        statuses.unlink()
    status, output = run_script(path, folder, env)
    if status is None:
        return [f"{block.where()}: {output}"]
    parts = re.split(rf"(?:^|\n){token} \d+\n", output)
    outputs, codes = parts[1:], statuses.read_text().split() if statuses.exists() else []
    failures = []
    for k, (number, command, shown) in enumerate(commands):
        first = command.split("\n")[0]
        if k >= len(codes):
            failures.append(f"{block.page}:{number}: '{first}' never ended: the block's shell stopped before it")
            break
        wanted = expected_last if k == len(commands) - 1 else 0
        got = clean(outputs[k]) if k < len(outputs) else []
        if int(codes[k]) != wanted:
            failures.append(f"{block.page}:{number}: '{first}' exited with {codes[k]}, not {wanted}\n" +
                            indent_lines(got))
        elif shown and not lines_match(shown, got):
            failures.append(f"{block.page}:{number}: '{first}' shows otherwise than the page\n" +
                            "  the page shows:\n" + indent_lines(shown) + "\n  it gave:\n" + indent_lines(got))
    return failures


def indent_lines(lines, most=40):
    cut = lines[:most] + ([f"(and {len(lines) - most} lines more)"] if len(lines) > most else [])
    return "\n".join("    " + line for line in cut)


def check_block(block, folder, env, python, scratch):
    kind, value = marker_of(block)
    if kind == "skip":
        return [], f"{block.where()}: not run: {value}"
    expected = value if kind == "exit" else 0
    if block.language == "console":
        return check_console(block, expected, folder, env, scratch), None
    if block.language in ("pycon", "python") and python is None:
        return [], f"{block.where()}: not run: no Python with the package (test.sh makes it in the build folder)"
    if block.language == "pycon":
        path = scratch / "block.txt"
        path.write_text(block.text + "\n", encoding="utf-8")
        script = scratch / "doctest_block.py"
        script.write_text(
            "import doctest, sys\n"
            "text = open(sys.argv[1], encoding='utf-8').read()\n"
            "test = doctest.DocTestParser().get_doctest(text, {}, 'block', sys.argv[1], 0)\n"
            "flags = doctest.ELLIPSIS | doctest.NORMALIZE_WHITESPACE\n"
            "runner = doctest.DocTestRunner(optionflags=flags)\n"
            "runner.run(test)\n"
            "sys.exit(1 if runner.failures else 0)\n", encoding="utf-8")
        status, output = run_argv([python, str(script), str(path)], folder, env)
    elif block.language == "python":
        path = scratch / "block.py"
        path.write_text(block.text + "\n", encoding="utf-8")
        status, output = run_argv([python, str(path)], folder, env)
    else:
        path = scratch / "block.sh"
        path.write_text("set -e\n" + block.text + "\n", encoding="utf-8")
        status, output = run_script(path, folder, env)
    if status != expected:
        said = "no end" if status is None else f"exited with {status}, not {expected}"
        return [f"{block.where()}: the {block.language} block {said}\n" + indent_lines(clean(output))], None
    return [], None


def run_argv(argv, folder, env):
    """Runs a program in a new session, its standard input /dev/null; gives
    (status, standard output and error together), or (None, why) when it
    does not end in time."""
    try:
        done = subprocess.run(argv, cwd=folder, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, start_new_session=True, timeout=TIMEOUT_SECONDS)
    except subprocess.TimeoutExpired:
        return None, f"(no end after {TIMEOUT_SECONDS} s)"
    return done.returncode, done.stdout.decode("utf-8", "replace")


def page_folder(source, build, work):
    folder = Path(tempfile.mkdtemp(prefix="page-", dir=work))
    for name in ("docs", "examples", "include"):
        if (source / name).is_dir():
            shutil.copytree(source / name, folder / name, symlinks=True)
    (folder / "build").symlink_to(build)
    return folder


def main():
    parser = argparse.ArgumentParser(description="Runs the commands the pages show and checks their output.")
    parser.add_argument("--source", required=True, type=Path, help="the project's source folder")
    parser.add_argument("--build", required=True, type=Path, help="the build folder, first on PATH")
    parser.add_argument("--python", help="the Python that has the package (default: BUILD/venv/bin/python)")
    parser.add_argument("pages", nargs="*", type=Path, help="pages to run (default: README.md, docs/*.md)")
    args = parser.parse_args()
    source, build = args.source.resolve(), args.build.resolve()
    if not (build / "pexmoor").exists() and not (build / "pexmoor.exe").exists():
        parser.error(f"--build {args.build}: no pexmoor built there")
    pages = args.pages or [source / "README.md", *sorted((source / "docs").glob("*.md"))]
    python = args.python or str(build / "venv/bin/python")
    if not os.access(python, os.X_OK):
        python = None

    env = dict(os.environ)
    env["PATH"] = os.pathsep.join([str(build), str(build / "venv/bin"), env.get("PATH", "/usr/bin:/bin")])
    env["MPLBACKEND"] = "Agg"
    env.pop("SOURCE_DATE_EPOCH", None)

    failures, notes, ran = [], [], 0
    with tempfile.TemporaryDirectory(prefix="pexmoor-docs.") as work:
        work = Path(work)
        for page in pages:
            page = page.resolve()
            name = os.path.relpath(page, source) if page.is_relative_to(source) else str(page)
            try:
                blocks = parse_page(page, name)
            except (OSError, UnicodeDecodeError) as error:
                print(f"docs_commands: {name}: {error}", file=sys.stderr)
                return 2
            except ValueError as error:
                failures.append(str(error))
                continue
            folder = page_folder(source, build, work)
            scratch = Path(tempfile.mkdtemp(prefix="scratch-", dir=work))
            for block in blocks:
                if not block.language:
                    failures.append(f"{block.where()}: a fenced block without its language: console, sh, pycon "
                                    "or python for what runs, text or another for what does not")
                    continue
                if block.language not in COMMAND_LANGUAGES:
                    continue
                try:
                    failed, note = check_block(block, folder, env, python, scratch)
                except ValueError as error:
                    failed, note = [str(error)], None
                failures += failed
                if note:
                    notes.append(note)
                else:
                    ran += 1
    for note in notes:
        print(note)
    print(f"{ran} blocks run, {len(notes)} not run, {len(failures)} failed")
    for failure in failures:
        print("FAILED " + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

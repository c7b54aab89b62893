#!/usr/bin/env python3
"""KavroWrite against Vim, Emacs and the command-line tools, whole process each time.

Generates a deterministic corpus, runs every task in KavroWrite (batch front end, release build),
Vim (vim.nox -u NONE -es) and Emacs (emacs -Q --batch) and in the tool that sets the limit
(true, wc -l, grep -c, grep -cE, sed, cp), several runs each, and prints the median time of each
with the ratios and the peak memory. A benchmark that prints figures; never run it from the tests.

    bench/compare.py [--runs N] [--shape lines|long|short] [--workdir DIR] [--kavro BINARY]
                     [--before EARLIER_BINARY] [--only TASK,...]

Shapes: "lines" is 1,000,000 lines of 40 to 90 characters of lower-case words (about 66 MB);
"long" is one line of about 20 MB; "short" is 10,000,000 lines of one or two short words.
Every tenth line (or every tenth stretch of a line) holds the word "marker", and only the last
line ends in "needle". Vim and Emacs are installed with apt when missing. At the end it prints
the terminal traffic of typing and paging in two panes (from bench/display_bench).
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

LETTERS = "eeeeeeeeeeeettttttttaaaaaaaaooooooooiiiiiiinnnnnnnssssssrrrrrrhhhhhllllddddcccuuummwwffggyyppbbvk"


def vocabulary(rng):
    words = set()
    while len(words) < 4000:
        word = "".join(rng.choice(LETTERS) for _ in range(rng.randint(2, 9)))
        # Nothing but the planted words may match the searches or the replacement.
        if "dle" in word or word in ("marker", "needle", "signal"):
            continue
        words.add(word)
    return sorted(words)


def text_line(rng, words, low, high):
    target = rng.randint(low, high)
    parts = []
    length = -1
    while True:
        word = rng.choice(words)
        if length + 1 + len(word) > target:
            if length >= low:
                break
            word = word[: target - length - 1] if target - length - 1 > 0 else ""
            if not word:
                break
            if "dle" in word:
                word = word.replace("d", "t")
        parts.append(word)
        length += 1 + len(word)
    return " ".join(parts)


def generate(path, shape):
    """Writes the corpus; returns its size in bytes."""
    rng = random.Random(18)
    words = vocabulary(rng)
    if shape == "short":
        pool = [" ".join(rng.choice(words) for _ in range(rng.randint(1, 2))) for _ in range(50000)]
        count = 10_000_000
    else:
        pool = [text_line(rng, words, 42, 92) for _ in range(100000)]
        count = 1_000_000 if shape == "lines" else 310_000
    picks = rng.choices(range(len(pool)), k=count)
    lines = [pool[i] for i in picks]
    for i in range(0, count - 1, 10):
        lines[i] = "marker " + lines[i].split(" ", 1)[-1]
    lines[-1] = lines[-1] + " needle"
    separator = " " if shape == "long" else "\n"
    with open(path, "w", encoding="ascii") as out:
        out.write(separator.join(lines))
        out.write("\n")
    return os.path.getsize(path)


def ensure_peers():
    missing = [pkg for cmd, pkg in (("vim.nox", "vim-nox"), ("emacs", "emacs-nox")) if not shutil.which(cmd)]
    if not missing:
        return
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    print("installing", " ".join(missing), "for the benchmark", file=sys.stderr)
    subprocess.run(sudo + ["apt-get", "install", "-y", "--no-install-recommends"] + missing, check=True)


def run_once(argv, stdout=None, prepare=None):
    """Runs argv to the end; returns (seconds, peak resident KiB)."""
    if prepare:
        prepare()
    out = open(stdout, "wb") if stdout else subprocess.DEVNULL
    start = time.perf_counter()
    proc = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    if stdout:
        out.close()
    return elapsed, usage.ru_maxrss


def median(values):
    values = sorted(values)
    mid = len(values) // 2
    return values[mid] if len(values) % 2 else (values[mid - 1] + values[mid]) / 2


def kavro_script(work, name, body):
    path = os.path.join(work, name + ".cmd")
    with open(path, "w", encoding="ascii") as out:
        out.write(body)
    return path


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--shape", choices=("lines", "long", "short"), default="lines")
    parser.add_argument("--workdir", default=None, help="where the corpus goes (default: a temporary directory)")
    parser.add_argument("--kavro", default=os.path.join(ROOT, "build", "release", "kavrowrite"))
    parser.add_argument("--before", default=None,
                        help="another KavroWrite binary (an earlier build) timed alongside, for before/after figures")
    parser.add_argument("--only", default=None, help="comma-separated task names to run")
    parser.add_argument("--make-corpus", nargs=2, metavar=("PATH", "SHAPE"), help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.make_corpus:
        generate(*args.make_corpus)
        return

    if not os.access(args.kavro, os.X_OK):
        sys.exit(f"{args.kavro}: build it first (cmake --preset release && cmake --build --preset release)")
    ensure_peers()

    work = args.workdir or tempfile.mkdtemp(prefix="kavro-compare-")
    os.makedirs(work, exist_ok=True)
    corpus = os.path.join(work, "corpus")
    out = os.path.join(work, "out")
    start = time.perf_counter()
    # Made by a child process: a child's peak memory counts the process it was forked from.
    subprocess.run([sys.executable, __file__, "--make-corpus", corpus, args.shape], check=True)
    size = os.path.getsize(corpus)
    with open(corpus, "rb") as f:
        line_total = sum(chunk.count(b"\n") for chunk in iter(lambda: f.read(1 << 20), b""))
    print(f"corpus: {args.shape}, {line_total:,} lines, {size / 1e6:.1f} MB, made in "
          f"{time.perf_counter() - start:.1f} s; median of {args.runs} runs each", flush=True)

    def remove_out():
        if os.path.exists(out):
            os.unlink(out)

    kavro = [args.kavro, "--batch"]
    vim = ["vim.nox", "-u", "NONE", "-i", "NONE", "-es"]
    emacs = ["emacs", "-Q", "--batch", "--eval"]
    # Emacs would ask before opening a file this large; nothing else changes its loading.
    visit = f'(setq large-file-warning-threshold nil) (set-buffer (find-file-noselect "{corpus}" nil nil))'

    def kv(name, body):
        return kavro + ["@" + kavro_script(work, name, f"find-file {corpus}\n{body}exit-kavro\n")]

    def em(body):
        return emacs + [f"(progn {visit} (goto-char (point-min)) {body})"]

    def vi(*commands):
        argv = list(vim)
        for command in commands:
            argv += ["-c", command]
        return argv + ["-c", "qa!", corpus]

    loop_body = ("set %i 0\n!while &les %i 1000\n    set %j 0\n    !while &les %j 1000\n"
                 "        set %j &add %j 1\n    !endwhile\n    set %i &add %i 1\n!endwhile\n")
    em_loop = ("(let ((i 0)) (while (< i 1000) (let ((j 0)) (while (< j 1000) (setq j (1+ j))))"
               " (setq i (1+ i))))")
    vi_loop = ("let i = 0 | while i < 1000 | let j = 0 | while j < 1000 | let j += 1 | endwhile"
               " | let i += 1 | endwhile")
    fsync = "(setq write-region-inhibit-fsync nil) "
    tasks = [
        # name, kavro, vim, emacs, limit tool name, limit argv, limit stdout
        ("start and quit (no file)", kavro + ["@" + kavro_script(work, "quit", "exit-kavro\n")],
         vim + ["-c", "qa!"], emacs + ["t"], "true", ["true"], None),
        ("load and quit", kv("load", ""), vi(), em("t"), "wc -l", ["wc", "-l", corpus], None),
        ("plain search", kv("plain", "search-forward needle\n"), vi("call search('needle')"),
         em('(search-forward "needle")'), "grep -c", ["grep", "-c", "needle", corpus], None),
        ("magic search n[a-z]*dle$", kv("magic", "add-mode magic\nsearch-forward n[a-z]*dle$\n"),
         vi("call search('n[a-z]*dle$')"), em('(re-search-forward "n[a-z]*dle$")'), "grep -cE",
         ["grep", "-cE", "n[a-z]*dle$", corpus], None),
        ("replace-all + save", kv("replace", f"replace-string marker signal\nwrite-file {out}\n"),
         vi("%s/marker/signal/g", f"w! {out}"),
         em(f'(while (search-forward "marker" nil t) (replace-match "signal" t t)) {fsync}'
            f'(write-region nil nil "{out}")'),
         "sed", ["sed", "s/marker/signal/g", corpus], out),
        ("save (fsync)", kv("save", f"write-file {out}\n"), vi(f"w! {out}"),
         em(f'{fsync}(write-region nil nil "{out}")'), "cp", ["cp", corpus, out], None),
        ("1,000,000 loop iterations", kavro + ["@" + kavro_script(work, "loop", loop_body + "exit-kavro\n")],
         vim + ["-c", vi_loop, "-c", "qa!"], emacs + [em_loop], None, None, None),
    ]
    if args.only:
        wanted = args.only.split(",")
        tasks = [t for t in tasks if any(w in t[0] for w in wanted)]

    rows = []
    memory = {}
    for name, k_argv, v_argv, e_argv, limit_name, limit_argv, limit_out in tasks:
        # Round after round, each program once, so that a busy spell of the machine falls on
        # all of them alike.
        programs = [("kavro", k_argv, None), ("vim", v_argv, None), ("emacs", e_argv, None)]
        if args.before:
            programs.append(("before", [args.before] + k_argv[1:], None))
        if limit_argv:
            programs.append(("limit", limit_argv, limit_out))
        results = {who: [] for who, _, _ in programs}
        for _ in range(args.runs):
            for who, argv, stdout in programs:
                results[who].append(run_once(argv, stdout, remove_out))
        figures = {who: (median([r[0] for r in rs]), max(r[1] for r in rs)) for who, rs in results.items()}
        if name == "load and quit":
            memory = {editor: figures[editor][1] for editor in figures if editor != "limit"}
        rows.append((name, figures, limit_name))
        peer = min(("vim", "emacs"), key=lambda e: figures[e][0])
        k = figures["kavro"][0]
        limit_text = (f"{k / figures['limit'][0]:6.2f}x {limit_name:<8} ({figures['limit'][0]:.3f} s)"
                      if limit_name else "—")
        before_text = ""
        if args.before:
            b = figures["before"][0]
            before_text = (f"  | before {b:.3f} s: kavro/{peer} {b / figures[peer][0]:.2f}" +
                           (f", kavro/limit {b / figures['limit'][0]:.2f}" if limit_name else ""))
        print(f"{name:<27} kavro {k:7.3f} s  vim {figures['vim'][0]:7.3f} s  emacs {figures['emacs'][0]:7.3f} s"
              f"  | kavro/{peer} {k / figures[peer][0]:5.2f}  kavro/limit {limit_text}{before_text}", flush=True)
    remove_out()

    print()
    extra_head = " before / faster peer | before / limit tool |" if args.before else ""
    print("| task (whole process, incl. start and load) | KavroWrite / faster peer | KavroWrite / limit tool |"
          + extra_head)
    print("|---|---|---|" + ("---|---|" if args.before else ""))
    for name, figures, limit_name in rows:
        peer = min(("vim", "emacs"), key=lambda e: figures[e][0])
        cells = []
        for who in ("kavro", "before") if args.before else ("kavro",):
            k = figures[who][0]
            limit_text = f"{k / figures['limit'][0]:.2f}× `{limit_name}`" if limit_name else "—"
            cells += [f"{k / figures[peer][0]:.2f} ({peer.capitalize()})", limit_text]
        print(f"| {name} | " + " | ".join(cells) + " |")
    if memory:
        file_kib = size / 1024
        print(f"| peak memory, load and quit | {memory['kavro'] / file_kib:.2f}× the file "
              f"(Vim {memory['vim'] / file_kib:.2f}×, Emacs {memory['emacs'] / file_kib:.2f}×) | — |")
        if "before" in memory:
            print(f"(before: peak memory {memory['before'] / file_kib:.2f}× the file)")

    print()
    print("peak resident memory (MiB) per task: kavro / vim / emacs")
    for name, figures, _ in rows:
        print(f"  {name:<27} {figures['kavro'][1] / 1024:7.1f} {figures['vim'][1] / 1024:7.1f} "
              f"{figures['emacs'][1] / 1024:7.1f}")
    # The terminal front end: bytes sent per keystroke and per page (two panes, 1,000,000 lines).
    display = os.path.join(os.path.dirname(args.kavro), "bench", "display_bench")
    if os.access(display, os.X_OK) and not args.only:
        report = subprocess.run([display], capture_output=True, text=True).stdout
        section = report.split("\n\n")
        print()
        print("\n".join(part for part in section if part.startswith("Two panes")))
    if not args.workdir:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()

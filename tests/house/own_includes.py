#!/usr/bin/env python3
"""Every source compiles on its own: a unity batch hides an include that a file lacks when an
earlier file of its batch brings the header in. This compiles (syntax only) each source of the
change on its own, with the flags of the batch that holds it, and each header of the change alone
in a translation unit of its own.

    own_includes.py <source root> <build folder> [--all | --since <commit>] [--budget <seconds>] [--dry-run]

The change: every file that differs between the last landed main and the checked-out tree (the
commits since then however they were dated or merged, and what is not committed). The last landed
main is the commit that tests/house/landed_main names (written at the start of each round of work:
the commit the round starts from); --since names another. When that commit is unknown to this
clone or is no ancestor of HEAD, or there is no history at all, every source and header is checked
instead, and the output says why. That fallback has a time budget (QV_OWN_INCLUDES_BUDGET seconds,
default 1200, within the CTest timeout on two cores), and so has the check of a change: each checks the
likeliest files first (the changed files before those that rely on a changed header; what is not
committed, then what the latest commits touched), starts no compile once the budget is spent, and
names every file it left out.
--budget sets a budget for any run. --all checks every source and header. --dry-run only lists what
would be checked.

A change can break a file it does not touch: a header that drops an include breaks a file that
included it and relied on what the dropped include brought in. So every source and header that
includes a changed header whose #include lines lost one (directly, or through other headers that
include it) is checked too, named with the header it is checked for.

A header is compiled with the flags of a batch of its own folder, else of a batch whose sources
include it (directly or through other headers), else of a batch of its nearest parent folder; a
header for which there is none fails the check. A header that a checked source includes before
anything else is checked by that source's compile. The output names every file checked and every
file of the change left out, with the reason. A build that compiles each source on its own
(QV_UNITY_BUILD=OFF) has nothing to check.
"""
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
import time

FOLDERS = ("src/", "tests/", "bench/", "tools/")
MARKER = "tests/house/landed_main"
# Seconds the fallback to every file may compile for: the CTest timeout (1500 s) less a margin.
DEFAULT_FALLBACK_BUDGET = 1200
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
INCLUDE_TARGET = re.compile(r'^\s*#\s*include\s*([<"][^>"]+[>"])', re.M)


def git(root, *args):
    return subprocess.run(["git", "-C", root, *args], capture_output=True, text=True, check=True).stdout


def read_marker(root):
    """The commit the marker names, or None."""
    try:
        with open(os.path.join(root, MARKER)) as f:
            words = [line.strip() for line in f if line.strip() and not line.lstrip().startswith("#")]
    except OSError:
        return None
    return words[0] if words else None


def changed_files(root, base, what="the landed main "):
    """(names, description) of the files changed since base, or (None, why) when base cannot be used."""
    try:
        git(root, "rev-parse", "--verify", "HEAD")
    except (OSError, subprocess.CalledProcessError) as error:
        reason = getattr(error, "stderr", None) or str(error)
        return None, f"the history cannot be read ({reason.strip().splitlines()[0] if reason.strip() else error})", None
    if base is None:
        return None, f"{MARKER} names no commit", None
    try:
        full = git(root, "rev-parse", "--verify", "--quiet", base + "^{commit}").strip()
    except (OSError, subprocess.CalledProcessError):
        return None, f"{what}{base} is not a commit of this clone", None
    try:
        subprocess.run(["git", "-C", root, "merge-base", "--is-ancestor", full, "HEAD"], check=True,
                       capture_output=True)
    except (OSError, subprocess.CalledProcessError):
        return None, f"{what}{base} is no ancestor of HEAD", None
    try:
        names = git(root, "diff", "--name-only", "--no-renames", full, "HEAD").split("\n")
        # What is changed but not committed, and new files not yet added.
        names += [line[3:] for line in git(root, "status", "--porcelain", "--no-renames", "-uall").splitlines()]
        commits = int(git(root, "rev-list", "--count", f"{full}..HEAD").strip())
    except (OSError, subprocess.CalledProcessError, ValueError) as error:
        return None, f"the history cannot be read ({error})", None
    names = sorted({n.strip('"') for n in names if n})
    return names, f"the files changed since {what}{full[:12]} ({commits} commits)", full


def recently_touched(root):
    """The files of the latest commits, each with its place (0: the latest), or {} without history."""
    try:
        names = git(root, "log", "--format=", "--name-only", "--no-renames", "-n", "400").split("\n")
    except (OSError, subprocess.CalledProcessError):
        return {}
    order = {}
    for name in names:
        if name and name not in order:
            order[name] = len(order)
    return order


def uncommitted(root):
    """The files changed but not committed, and new files not yet added."""
    try:
        return {line[3:].strip('"') for line in git(root, "status", "--porcelain", "--no-renames", "-uall").splitlines()}
    except (OSError, subprocess.CalledProcessError):
        return set()


def dropped_includes(root, base, name):
    """The #include lines (quoted and angled) that the header Name had at Base and has no more."""
    def lines(text):
        return set(INCLUDE_TARGET.findall(text))
    try:
        before = git(root, "show", f"{base}:{name}")
    except (OSError, subprocess.CalledProcessError):
        return set()  # a new header: nothing relied on it
    try:
        with open(os.path.join(root, name), errors="replace") as f:
            now = f.read()
    except OSError:
        return set()
    return lines(before) - lines(now)


def compile_arguments(entry, source):
    """The batch's command with Source in place of the batch, checking syntax only."""
    words = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    result, skip = [], False
    for word in words:
        if skip:
            skip = False
            continue
        if word in ("-o", "-MT", "-MF", "-MQ"):
            skip = True
            continue
        if word in ("-c", "-MD", "-MMD") or word == entry["file"] or word.endswith(os.path.basename(entry["file"])):
            continue
        result.append(word)
    return result + ["-fsyntax-only", source]


def include_folders(entries):
    """Every folder the batches name with -I (the project's own and the generated ones)."""
    folders = []
    for entry in entries:
        words = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
        for k, word in enumerate(words):
            folder = None
            if word in ("-I", "-iquote") and k + 1 < len(words):
                folder = words[k + 1]
            elif word.startswith("-I") and len(word) > 2:
                folder = word[2:]
            if folder:
                folder = os.path.realpath(os.path.join(entry["directory"], folder))
                if folder not in folders:
                    folders.append(folder)
    return folders


def first_include(text):
    """The name of the include that comes before anything else in Text (comments aside), or None."""
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    for line in text.splitlines():
        line = line.split("//", 1)[0].strip()
        if not line:
            continue
        found = INCLUDE.match(line)
        return found.group(1) if found else None
    return None


def main():
    args = sys.argv[1:]
    if len(args) < 2:
        print(__doc__)
        return 2
    root, build = os.path.realpath(args[0]), os.path.realpath(args[1])
    check_all = "--all" in args
    dry_run = "--dry-run" in args
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)

    # Which batch compiles each source, and the sources compiled on their own.
    batch_of, alone = {}, set()
    for entry in entries:
        file = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        if re.search(r"/Unity/unity_[^/]*\.cxx$", file):
            with open(file) as f:
                for name in INCLUDE.findall(f.read()):
                    batch_of.setdefault(os.path.realpath(name), entry)
        else:
            alone.add(file)
    if not batch_of:
        print("own includes: no unity batches in this build; every source is compiled on its own")
        return 0

    # Every source and header of the tree, with what each includes.
    everything = []
    for folder in FOLDERS:
        for base, dirs, files in os.walk(os.path.join(root, folder)):
            dirs.sort()
            everything += [os.path.join(base, f) for f in sorted(files) if f.endswith((".h", ".cpp"))]
    # The house checks' fixtures are data, not sources of the program.
    everything = [p for p in everything if not p.startswith(os.path.join(root, "tests", "data", ""))]
    folders = include_folders(entries)
    def resolve(path, name):
        for place in [os.path.dirname(path)] + folders:
            candidate = os.path.realpath(os.path.join(place, name))
            if os.path.isfile(candidate):
                return candidate
        return None

    includes, first_of = {}, {}
    for path in everything:
        try:
            with open(path, errors="replace") as f:
                text = f.read()
        except OSError:
            continue
        includes[path] = [found for found in (resolve(path, name) for name in INCLUDE.findall(text)) if found]
        first = first_include(text)
        if first is not None:
            first_of[path] = resolve(path, first)

    # The flag set of each header: a batch of its own folder, else of a file that includes it,
    # else of its nearest parent folder's batch.
    batch_in_folder = {}
    for path, entry in batch_of.items():
        batch_in_folder.setdefault(os.path.dirname(path), entry)
    headers = [p for p in everything if p.endswith(".h")]
    flags_of = {p: batch_in_folder[os.path.dirname(p)] for p in headers if os.path.dirname(p) in batch_in_folder}
    known = dict(batch_of)
    known.update(flags_of)
    changed = True
    while changed:
        changed = False
        for path in everything:
            if path not in known:
                continue
            for header in includes.get(path, []):
                if header.endswith(".h") and header not in known:
                    known[header] = flags_of[header] = known[path]
                    changed = True
    for header in headers:
        folder = os.path.dirname(header)
        while header not in flags_of and folder.startswith(root):
            if folder in batch_in_folder:
                flags_of[header] = batch_in_folder[folder]
            folder = os.path.dirname(folder)

    # The files that include each file, directly.
    includers = {}
    for path, found in includes.items():
        for header in found:
            includers.setdefault(header, set()).add(path)

    relied_on = {}  # the unchanged files to check, each with the changed header it includes
    budget, recent = None, {}
    if "--budget" in args:
        budget = float(args[args.index("--budget") + 1])
    if check_all:
        names, what = [os.path.relpath(p, root) for p in everything], "every source and header"
    else:
        if "--since" in args:
            names, what, base = changed_files(root, args[args.index("--since") + 1], "")
        else:
            names, what, base = changed_files(root, read_marker(root))
        if names is None:
            print(f"own includes: {what}: checking every source and header instead")
            names, what = [os.path.relpath(p, root) for p in everything], "every source and header"
            if budget is None:
                budget = float(os.environ.get("QV_OWN_INCLUDES_BUDGET") or DEFAULT_FALLBACK_BUDGET)
            recent = recently_touched(root)
        else:
            # A large change, or a header with many includers, can take longer than the CTest
            # timeout allows: the change gets the fallback's budget too.
            if budget is None:
                budget = float(os.environ.get("QV_OWN_INCLUDES_BUDGET") or DEFAULT_FALLBACK_BUDGET)
            recent = recently_touched(root)
            # The files that include a header that dropped an include, directly or through headers.
            for name in names:
                if not (name.endswith(".h") and name.startswith(FOLDERS)) or not dropped_includes(root, base, name):
                    continue
                header = os.path.realpath(os.path.join(root, name))
                seen, todo = {header}, [header]
                while todo:
                    for includer in includers.get(todo.pop(), ()):
                        if includer not in seen:
                            seen.add(includer)
                            relied_on.setdefault(includer, name)
                            if includer.endswith(".h"):
                                todo.append(includer)
            changed_set = set(names)
            relied_on = {p: h for p, h in relied_on.items() if os.path.relpath(p, root) not in changed_set}
            names = names + [os.path.relpath(p, root) for p in relied_on]

    # The sources to compile alone, then the headers that none of them includes first.
    jobs, left_out, failed = [], [], []
    checked_sources = {}
    paths = [(name, os.path.realpath(os.path.join(root, name))) for name in sorted(set(names))]
    paths = [(n, p) for n, p in paths if n.startswith(FOLDERS) and not n.startswith("tests/data/")
             and n.endswith((".cpp", ".h")) and os.path.isfile(p)]
    for name, path in paths:
        if not name.endswith(".cpp"):
            continue
        if path in alone:
            left_out.append(f"{name} (compiled on its own by the build)")
        elif path in batch_of:
            jobs.append([name, batch_of[path], path, []])
            checked_sources[path] = jobs[-1]
        else:
            left_out.append(f"{name} (not compiled by this build)")
    for name, path in paths:
        if not name.endswith(".h"):
            continue
        through = next((job for source, job in checked_sources.items() if first_of.get(source) == path), None)
        if through is not None:
            through[3].append(name)
        elif path in flags_of:
            jobs.append([name, flags_of[path], path, []])
        else:
            failed.append(name)
            print(f"--- {name}: no batch of this build has flags to compile it with")

    # The likeliest to be broken first, so that a budget reaches them: the files changed themselves
    # before the unchanged files that rely on a changed header; among them, what is not committed
    # yet, then the files that the latest commits touched; the order of the names otherwise.
    pending = uncommitted(root) if recent else set()

    def place(name):
        return -1 if name in pending else recent.get(name, len(recent))

    def only_relied_on(job):
        return all(os.path.realpath(os.path.join(root, name)) in relied_on for name in [job[0]] + job[3])

    jobs.sort(key=lambda job: (only_relied_on(job), min([place(job[0])] + [place(h) for h in job[3]])))

    def why(name):
        header = relied_on.get(os.path.realpath(os.path.join(root, name)))
        return f" (includes {header}, which dropped an include)" if header else ""

    print(f"own includes: {what}" + (f", and {len(relied_on)} files that include a header that dropped an include"
                                     if relied_on else ""))
    for name, _, _, also in jobs:
        print(f"  {name}{why(name)}" + "".join(f"\n  {header} (first include of {name}){why(header)}"
                                                for header in also))
    for name in left_out:
        print(f"  left out: {name}")
    if dry_run:
        print(f"own includes: {len(jobs)} compiles would check {sum(1 + len(j[3]) for j in jobs)} files")
        return 1 if failed else 0

    scratch = tempfile.mkdtemp(prefix="own-includes-")
    unreached = []

    start = time.monotonic()

    def check(job):
        name, entry, path, _ = job
        if budget is not None and time.monotonic() - start >= budget:
            return name, None, ""
        source = path
        if name.endswith(".h"):
            source = os.path.join(scratch, re.sub(r"[^A-Za-z0-9]", "_", name) + ".cpp")
            with open(source, "w") as f:
                f.write(f'#include "{path}"\n')
        run = subprocess.run(compile_arguments(entry, source), cwd=entry["directory"], capture_output=True, text=True)
        return name, run.returncode, run.stderr

    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=len(os.sched_getaffinity(0)) or 2) as pool:
            for name, code, errors in pool.map(check, jobs):
                if code is None:
                    unreached.append(name)
                elif code != 0:
                    failed.append(name)
                    print(f"--- {name} does not compile on its own:\n" + "\n".join(errors.splitlines()[:40]))
    finally:
        for f in os.listdir(scratch):
            os.remove(os.path.join(scratch, f))
        os.rmdir(scratch)
    done = [j for j in jobs if j[0] not in set(unreached)]
    for job in jobs:
        if job[0] in set(unreached):
            for name in [job[0]] + job[3]:
                print(f"  left out: {name} (the time budget of {budget:g} s was spent)")
    files = sum(1 + len(j[3]) for j in done)
    print(f"own includes: {files} files checked in {len(done)} compiles ({what}), {len(failed)} failed")
    if unreached:
        print(f"own includes: {sum(1 + len(j[3]) for j in jobs) - files} files left out in {len(unreached)} compiles: "
              f"the time budget of {budget:g} s was spent (own_includes.py . <build> --all checks every file)")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

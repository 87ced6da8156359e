#!/usr/bin/env python3
"""Every source compiles on its own: a unity batch hides an include that a file lacks when an
earlier file of its batch brings the header in. This compiles (syntax only) each source of the
change on its own, with the flags of the batch that holds it, and each header of the change alone
in a translation unit of its own.

    own_includes.py <source root> <build folder> [--all | --since <commit>] [--budget <seconds>] [--dry-run]

The change: every file that differs between the base and the checked-out tree (the commits since
then however they were dated or merged, and what is not committed). The base is the commit of
main that tests/house/landed_main names: the marker is set once, when work on a change starts,
on main, in a commit of its own made directly on the commit it names, and never moved while the
change is made. A marker whose last change is not committed, is no child of the commit it names,
or (where the clone has a main branch) is no commit of main was moved during the work: the check
refuses it (and checks nothing), since such a base leaves files of the change out. --since names
another base. When the marker's commit is unknown to this clone or is no ancestor of HEAD, or
there is no history at all, every source and header is checked instead, and the output says why.

The check never passes with a file of the change unchecked: a source of the change that this
build does not compile, and every file that the time budget (QV_OWN_INCLUDES_BUDGET seconds,
default 1200, within the CTest timeout; --budget for one run) left out, fail it, named with the
reason. The likeliest files come first (the changed files before those that rely on a changed
header; what is not committed, then what the latest commits touched). --all checks every source
and header. --dry-run only lists what would be checked.

A change can break a file it does not touch: a header that drops an include breaks a file that
included it and relied on what the dropped include brought in. So every source and header that
includes a changed header whose #include lines lost one (directly, or through other headers that
include it) is checked too, named with the header it is checked for.

A header is compiled with the flags of a batch of its own folder, else of a batch whose sources
include it (directly or through other headers), else of a batch of its nearest parent folder; a
header for which there is none fails the check. A header that a checked source includes before
anything else is checked by that source's compile; the first source of a batch is checked by the
build's compile of the batch while that is newer than the source and the headers it includes. The
output names every file checked and every file of the change left out, with the reason. A build
that compiles each source on its own (QV_UNITY_BUILD=OFF) has nothing to check.

Each compile is made cheaper in ways that hide no missing include. The sanitizer and debug flags,
which change no declaration a file sees, are left out. The compiles of one flag set share
precompiled headers of what each of them includes itself anyway, in its own lines or in those of
the project's headers it includes (of each file, the includes before its first line of code; an
#if ends them): outside headers (Qt, the standard library, GoogleTest, ...) and the project's
settled headers (not changed, not relying on a header that dropped an include, and including no
such header). A header checked through its source's compile limits that compile to what the
header includes. Through a precompiled header a file sees nothing it would not see without it, as
long as the headers include what they use, which this check keeps: a header is checked on its own
whenever it changes or a header it includes drops an include.
"""
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
import threading
import time

FOLDERS = ("src/", "tests/", "bench/", "tools/")
MARKER = "tests/house/landed_main"
# Seconds the check may compile for: the CTest timeout (1500 s) less a margin.
DEFAULT_BUDGET = 1200
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
INCLUDE_TARGET = re.compile(r'^\s*#\s*include\s*([<"][^>"]+[>"])', re.M)
# Flags that change no declaration a file sees, only the code made from it: a syntax check
# leaves them out.
CODE_ONLY_FLAGS = re.compile(r"^(-g[0-9a-z]*|-fsanitize.*|-fno-sanitize.*|-fno-omit-frame-pointer|-O[0-9sgz]?)$")
# The least number of compiles that share one precompiled header: below it, making the header
# costs more than it saves.
SHARED_HEADER_USERS = 3


class Refused(Exception):
    """The base the marker names cannot be trusted: the check refuses to run."""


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


def check_marker(root, named):
    """Raises Refused unless the marker's last change is committed, made directly on the commit
    it names, and (where the clone has a main branch) a commit of main: a marker set anywhere else
    was moved while the change was made."""
    how = (f"the base is set once, when work on a change starts, on main: git rev-parse HEAD > {MARKER}, "
           f"committed alone; it is not moved while the change is made")
    if git(root, "status", "--porcelain", "--", MARKER).strip():
        raise Refused(f"{MARKER} has changes that are not committed ({how})")
    last = git(root, "log", "-1", "--format=%H", "--", MARKER).strip()
    if not last:
        raise Refused(f"{MARKER} was never committed ({how})")
    parents = git(root, "rev-list", "--parents", "-n", "1", last).split()[1:]
    if named not in parents:
        raise Refused(f"{MARKER} names {named[:12]}, but its last change, {last[:12]}, was made on "
                      f"{', '.join(p[:12] for p in parents) or 'no commit'}: the base was moved during the work ({how})")
    for main in ("refs/heads/main", "refs/remotes/origin/main"):
        try:
            git(root, "rev-parse", "--verify", "--quiet", main)
        except subprocess.CalledProcessError:
            continue
        if subprocess.run(["git", "-C", root, "merge-base", "--is-ancestor", last, main],
                          capture_output=True).returncode != 0:
            raise Refused(f"{MARKER} was last changed by {last[:12]}, which is no commit of main: the base was "
                          f"moved during the work ({how})")
        break


def changed_files(root, base, what="the base "):
    """(names, description, full base) of the files changed since base, or (None, why, None) when base
    cannot be used."""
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


def syntax_flags(entry):
    """The batch's command without its source, output and code-only flags: what a syntax check of
    another file with the batch's flags needs."""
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
        if CODE_ONLY_FLAGS.match(word):
            continue
        result.append(word)
    return result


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


def leading_lines(text):
    """The lines of Text before its first line of code, as the preprocessor meets them: each an
    include as written ('<QString>', '"core/Notifier.h"'), or None for the first line of code (any
    line but an include, a comment, a blank or #pragma once; an #if or a #define counts as code)."""
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    found = []
    for line in text.splitlines():
        line = line.split("//", 1)[0].strip()
        if not line or re.fullmatch(r"#\s*pragma\s+once", line):
            continue
        include = re.fullmatch(r'#\s*include\s*([<"][^>"]+[>"])', line)
        if include is None:
            found.append(None)
            break
        found.append(include.group(1))
    return found


def header_weight(flags, directory, name):
    """What reading the outside header Name costs, estimated as the bytes of the files it opens
    (its dependency list from the batch's preprocessor); 0 when that fails."""
    run = subprocess.run(flags + ["-M", "-x", "c++", "-"], input=f"#include {name}\n", cwd=directory,
                         capture_output=True, text=True)
    if run.returncode != 0:
        return 0
    total = 0
    for word in run.stdout.replace("\\\n", " ").split()[1:]:
        try:
            total += os.path.getsize(os.path.join(directory, word))
        except OSError:
            pass
    return total


def shared_headers(members, reach, weights):
    """The precompiled headers worth making for Members (the jobs of one flag set): a list of (its
    users, the headers it holds, each of which every user may share, Reach). Making one
    costs about three reads of what it holds and saves each user about one read, so a header is
    made for a set of users where that pays, chosen by leaving out, one at a time, the user whose
    includes narrow the shared ones most."""
    chosen, rest = [], [job for job in members if reach[id(job)]]

    def value(users):
        common = set.intersection(*(reach[id(job)] for job in users))
        return sum(weights.get(n, 0) for n in common) * (0.9 * len(users) - 3), common

    while len(rest) >= SHARED_HEADER_USERS:
        users, best = list(rest), None
        while len(users) >= SHARED_HEADER_USERS:
            worth, common = value(users)
            if best is None or worth > best[0]:
                best = (worth, list(users), common)
            drop = max(range(len(users)), key=lambda k: value(users[:k] + users[k + 1:])[0])
            users.pop(drop)
        if best is None or best[0] <= 0:
            break
        chosen.append((best[1], sorted(best[2])))
        taken = {id(job) for job in best[1]}
        rest = [job for job in rest if id(job) not in taken]
    return chosen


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

    # Which batch compiles each source, the first source of each batch (which the batch compiles
    # before any other), and the sources compiled on their own.
    batch_of, first_in_batch, alone = {}, set(), set()
    for entry in entries:
        file = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        if re.search(r"/Unity/unity_[^/]*\.cxx$", file):
            with open(file) as f:
                batched = INCLUDE.findall(f.read())
            for name in batched:
                batch_of.setdefault(os.path.realpath(name), entry)
            if batched:
                first_in_batch.add(os.path.realpath(batched[0]))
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

    includes, first_of, leading_of = {}, {}, {}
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
        # Each leading include: a file of the project, or an outside header (angled); a quoted
        # name the project does not hold ends the lines as code does.
        leading_of[path] = [None if line is None else line if line.startswith("<") else resolve(path, line[1:-1])
                            for line in leading_lines(text)]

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

    def built_after(path, entry):
        """Whether the batch's object was made after Path and every project file it includes
        changed last: the build's compile of the batch is the compile of Path as it is now."""
        output = entry.get("output")
        if output is None:
            words = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
            output = words[words.index("-o") + 1] if "-o" in words[:-1] else None
        try:
            made = os.path.getmtime(os.path.join(entry["directory"], output)) if output else None
        except OSError:
            made = None
        if made is None:
            return False
        seen, todo = {path}, [path]
        while todo:
            current = todo.pop()
            try:
                if os.path.getmtime(current) > made:
                    return False
            except OSError:
                return False
            for header in includes.get(current, []):
                if header not in seen:
                    seen.add(header)
                    todo.append(header)
        return True

    # The files that include each file, directly.
    includers = {}
    for path, found in includes.items():
        for header in found:
            includers.setdefault(header, set()).add(path)

    relied_on = {}  # the unchanged files to check, each with the changed header it includes
    budget = float(os.environ.get("QV_OWN_INCLUDES_BUDGET") or DEFAULT_BUDGET)
    if "--budget" in args:
        budget = float(args[args.index("--budget") + 1])
    recent = recently_touched(root)
    if check_all:
        names, what = [os.path.relpath(p, root) for p in everything], "every source and header"
    else:
        if "--since" in args:
            names, what, base = changed_files(root, args[args.index("--since") + 1], "")
        else:
            named = read_marker(root)
            names, what, base = changed_files(root, named)
            if names is not None:
                try:
                    check_marker(root, base)
                except Refused as refusal:
                    print(f"own includes: refused: {refusal}")
                    return 1
                except (OSError, subprocess.CalledProcessError) as error:
                    print(f"own includes: refused: the history of {MARKER} cannot be read ({error})")
                    return 1
        if names is None:
            print(f"own includes: {what}: checking every source and header instead")
            names, what = [os.path.relpath(p, root) for p in everything], "every source and header"
        else:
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
    jobs, left_out, failed, by_build = [], [], [], []
    checked_sources = {}
    paths = [(name, os.path.realpath(os.path.join(root, name))) for name in sorted(set(names))]
    paths = [(n, p) for n, p in paths if n.startswith(FOLDERS) and not n.startswith("tests/data/")
             and n.endswith((".cpp", ".h")) and os.path.isfile(p)]
    for name, path in paths:
        if not name.endswith(".cpp"):
            continue
        if path in alone:
            by_build.append(f"{name} (the build compiles it on its own)")
        elif path in first_in_batch and built_after(path, batch_of[path]):
            by_build.append(f"{name} (first of its batch: the build compiled it on its own, as it is now)")
        elif path in batch_of:
            jobs.append([name, batch_of[path], path, []])
            checked_sources[path] = jobs[-1]
        else:
            left_out.append(f"{name} (this build compiles it in no target: configure one that does)")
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

    # The likeliest to be broken first: the files changed themselves before the unchanged files
    # that rely on a changed header; among them, what is not committed yet, then the files that
    # the latest commits touched; the order of the names otherwise.
    pending = uncommitted(root) if recent else set()

    def place(name):
        return -1 if name in pending else recent.get(name, len(recent))

    def only_relied_on(job):
        return all(os.path.realpath(os.path.join(root, name)) in relied_on for name in [job[0]] + job[3])

    jobs.sort(key=lambda job: (only_relied_on(job), min([place(job[0])] + [place(h) for h in job[3]])))

    # What a job may share with others ahead of its own lines: the headers it includes anyway
    # that include what they use. Those are the outside headers and the project's settled headers
    # (neither changed nor relying on a header that dropped an include, nor including such a one),
    # each included by a file of the job before that file's first line of code (an include after
    # code may declare what that code uses), directly or through the project's headers. A project
    # header is checked on its own whenever it changes or a header it includes drops an include,
    # so a settled one includes what it uses.
    unsettled = {os.path.realpath(os.path.join(root, n)) for n in names} | set(relied_on)
    settled_memo = {}

    def settled(header):
        if header in settled_memo:
            return settled_memo[header]
        settled_memo[header] = False  # an include cycle settles nothing
        ok = (header.startswith(root + os.sep) and os.path.relpath(header, root).startswith(FOLDERS)
              and header not in unsettled and all(settled(h) for h in includes.get(header, [])))
        settled_memo[header] = ok
        return ok

    def project_weight(header):
        total, seen, todo = 0, {header}, [header]
        while todo:
            current = todo.pop()
            try:
                total += os.path.getsize(current)
            except OSError:
                pass
            for h in includes.get(current, []):
                if h not in seen:
                    seen.add(h)
                    todo.append(h)
        return total

    def shareable_reach(path):
        found, seen, todo = set(), {path}, [path]
        while todo:
            current = todo.pop()
            for line in leading_of.get(current, []):
                if line is None:
                    break
                if line.startswith("<"):
                    found.add(line)
                elif settled(line):
                    found.add(f'"{line}"')
            for header in includes.get(current, []):
                if header not in seen:
                    seen.add(header)
                    todo.append(header)
        return found

    # The jobs of each flag set share precompiled headers of what each of them may share; a header
    # checked through its source's compile limits that source's share to what the header itself
    # includes. Flag sets with flags that name an include of their own have none.
    groups = {}
    for job in jobs:
        flags = syntax_flags(job[1])
        if any(word.startswith("-include") for word in flags):
            continue
        groups.setdefault((job[1]["directory"], tuple(flags)), []).append(job)
    shared = []  # [directory, flags, outside headers, its jobs]
    shared_of = {}
    planning = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(max_workers=len(os.sched_getaffinity(0)) or 2) as pool:
        for (directory, flags), members in groups.items():
            if len(members) < SHARED_HEADER_USERS:
                continue
            reach = {id(job): shareable_reach(first_of[job[2]] if job[3] else job[2]) for job in members}
            counts = {}
            for job in members:
                for name in reach[id(job)]:
                    counts[name] = counts.get(name, 0) + 1
            names = sorted(n for n, k in counts.items() if k >= SHARED_HEADER_USERS)
            # A project header weighs its own files (its outside headers count on their own);
            # an outside header what its preprocessor run opens.
            weights = {n: project_weight(n[1:-1]) for n in names if n.startswith('"')}
            outside = [n for n in names if n.startswith("<")]
            weights.update(zip(outside, pool.map(lambda n: header_weight(list(flags), directory, n), outside)))
            for users, outside in shared_headers(members, reach, weights):
                shared.append([directory, list(flags), outside, users])
                for job in users:
                    shared_of[id(job)] = len(shared) - 1
    planning = time.monotonic() - planning

    def why(name):
        header = relied_on.get(os.path.realpath(os.path.join(root, name)))
        return f" (includes {header}, which dropped an include)" if header else ""

    print(f"own includes: {what}" + (f", and {len(relied_on)} files that include a header that dropped an include"
                                     if relied_on else ""))
    for name, _, _, also in jobs:
        print(f"  {name}{why(name)}" + "".join(f"\n  {header} (first include of {name}){why(header)}"
                                                for header in also))
    for name in by_build:
        print(f"  {name}")
    for name in left_out:
        print(f"  left out: {name}")
    print(f"own includes: {len(shared)} precompiled headers of settled headers, shared by "
          f"{sum(len(s[3]) for s in shared)} of the {len(jobs)} compiles (planned in {planning:.0f} s)")
    for k, (_, _, outside, users) in enumerate(shared):
        print(f"  precompiled header {k + 1}, for {len(users)} compiles: {' '.join(outside)}")
    if dry_run:
        print(f"own includes: {len(jobs)} compiles would check {sum(1 + len(j[3]) for j in jobs)} files")
        return 1 if failed or left_out else 0

    scratch = tempfile.mkdtemp(prefix="own-includes-")
    start = time.monotonic()
    made = {}  # precompiled header -> the -include it takes, or None when it could not be made
    users_left = [len(s[3]) for s in shared]
    lock = threading.Lock()

    def make_shared(k):
        directory, flags, outside, _ = shared[k]
        if time.monotonic() - start >= budget:
            return None
        header = os.path.join(scratch, f"shared_{k}.h")
        with open(header, "w") as f:
            f.write("".join(f"#include {name}\n" for name in outside))
        run = subprocess.run(flags + ["-x", "c++-header", header, "-o", header + ".gch"], cwd=directory,
                             capture_output=True, text=True)
        return header if run.returncode == 0 else None

    def check(job):
        name, entry, path, _ = job
        if time.monotonic() - start >= budget:
            return name, None, ""
        source = path
        if name.endswith(".h"):
            source = os.path.join(scratch, re.sub(r"[^A-Za-z0-9]", "_", name) + ".cpp")
            with open(source, "w") as f:
                f.write(f'#include "{path}"\n')
        prefix = []
        if id(job) in shared_of:
            header = made[shared_of[id(job)]].result()
            if header is not None:
                prefix = ["-include", header]
        command = syntax_flags(entry) + prefix + ["-fsyntax-only", source]
        run = subprocess.run(command, cwd=entry["directory"], capture_output=True, text=True)
        if prefix:
            # A shared header takes some hundred megabytes: it goes once its last user is done.
            with lock:
                users_left[shared_of[id(job)]] -= 1
                if users_left[shared_of[id(job)]] == 0:
                    os.remove(prefix[1] + ".gch")
        return name, run.returncode, run.stderr

    unreached = []
    try:
        workers = len(os.sched_getaffinity(0)) or 2
        with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
            # The shared headers first, then the jobs without one, so that a job seldom waits for its header.
            for k in range(len(shared)):
                made[k] = pool.submit(make_shared, k)
            ordered = [job for job in jobs if id(job) not in shared_of] + [job for job in jobs if id(job) in shared_of]
            results = {id(job): pool.submit(check, job) for job in ordered}
            for job in jobs:
                name, code, errors = results[id(job)].result()
                if code is None:
                    unreached.append(job)
                elif code != 0:
                    failed.append(name)
                    print(f"--- {name} does not compile on its own:\n" + "\n".join(errors.splitlines()[:40]))
            unmade = [k for k in range(len(shared)) if made[k].result() is None]
    finally:
        for f in os.listdir(scratch):
            os.remove(os.path.join(scratch, f))
        os.rmdir(scratch)
    for k in unmade:
        print(f"own includes: the shared header of {len(shared[k][3])} compiles could not be made; they compiled without it")
    for job in unreached:
        for name in [job[0]] + job[3]:
            left_out.append(f"{name} (the time budget of {budget:g} s was spent)")
            print(f"  left out: {name} (the time budget of {budget:g} s was spent)")
    done = [j for j in jobs if j not in unreached]
    files = sum(1 + len(j[3]) for j in done)
    print(f"own includes: {files} files checked in {len(done)} compiles ({what}) in "
          f"{time.monotonic() - start:.0f} s, {len(failed)} failed")
    if left_out:
        print(f"own includes: FAILED: {len(left_out)} files of the change were not checked (named above with the "
              f"reason); the check passes only once every file of the change is checked")
    return 1 if failed or left_out else 0


if __name__ == "__main__":
    sys.exit(main())

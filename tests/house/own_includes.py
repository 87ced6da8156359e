#!/usr/bin/env python3
"""Every source compiles on its own: a unity batch hides an include that a file lacks when an
earlier file of its batch brings the header in. This compiles (syntax only) each source that the
recent change touched on its own, with the flags of the batch that holds it, and each header that
it touched alone in a translation unit of its own.

    own_includes.py <source root> <build folder> [--all] [--hours N]

The recent change: the files of the commits made within N hours (12) before the newest commit,
and what is changed but not committed. --all checks every source and header instead. A build
that compiles each source on its own (QV_UNITY_BUILD=OFF) has nothing to check.
"""
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

FOLDERS = ("src/", "tests/", "bench/", "tools/")


def changed_files(root, hours):
    def git(*args):
        return subprocess.run(["git", "-C", root, *args], capture_output=True, text=True, check=True).stdout

    try:
        newest = int(git("log", "-1", "--format=%ct").strip())
        names = git("log", f"--since={newest - hours * 3600}", "--name-only", "--format=").split()
        names += [line[3:].split(" -> ")[-1] for line in git("status", "--porcelain").splitlines()]
    except (OSError, subprocess.CalledProcessError, ValueError) as error:
        print(f"own includes: no history to read ({error}); nothing checked")
        return None
    return sorted(set(names))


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


def main():
    args = sys.argv[1:]
    if len(args) < 2:
        print(__doc__)
        return 2
    root, build = os.path.realpath(args[0]), os.path.realpath(args[1])
    check_all = "--all" in args
    hours = int(args[args.index("--hours") + 1]) if "--hours" in args else 12
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)

    # Which batch compiles each source, and the sources compiled on their own.
    batch_of, alone = {}, set()
    include = re.compile(r'^#include\s+"([^"]+)"', re.M)
    for entry in entries:
        file = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        if re.search(r"/Unity/unity_[^/]*\.cxx$", file):
            with open(file) as f:
                for name in include.findall(f.read()):
                    batch_of.setdefault(os.path.realpath(name), entry)
        else:
            alone.add(file)
    if not batch_of:
        print("own includes: no unity batches in this build; every source is compiled on its own")
        return 0

    if check_all:
        names = [os.path.relpath(p, root) for p in batch_of]
        for folder in FOLDERS:
            for base, _, files in os.walk(os.path.join(root, folder)):
                names += [os.path.relpath(os.path.join(base, f), root) for f in files if f.endswith(".h")]
    else:
        names = changed_files(root, hours)
        if names is None:
            return 0

    jobs = []
    for name in sorted(set(names)):
        path = os.path.realpath(os.path.join(root, name))
        if not name.startswith(FOLDERS) or not os.path.isfile(path) or path in alone:
            continue
        if name.endswith(".cpp") and path in batch_of:
            jobs.append((name, batch_of[path], path))
        elif name.endswith(".h"):
            # With the flags of a batch of the header's own folder (else of its nearest parent).
            folder = os.path.dirname(path)
            while folder.startswith(root):
                entry = next((e for p, e in batch_of.items() if os.path.dirname(p) == folder), None)
                if entry:
                    jobs.append((name, entry, path))
                    break
                folder = os.path.dirname(folder)

    scratch = tempfile.mkdtemp(prefix="own-includes-")

    def check(job):
        name, entry, path = job
        source = path
        if name.endswith(".h"):
            source = os.path.join(scratch, re.sub(r"[^A-Za-z0-9]", "_", name) + ".cpp")
            with open(source, "w") as f:
                f.write(f'#include "{path}"\n')
        run = subprocess.run(compile_arguments(entry, source), cwd=entry["directory"], capture_output=True, text=True)
        return name, run.returncode, run.stderr

    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=len(os.sched_getaffinity(0)) or 2) as pool:
        for name, code, errors in pool.map(check, jobs):
            if code != 0:
                failed.append(name)
                print(f"--- {name} does not compile on its own:\n" + "\n".join(errors.splitlines()[:40]))
    for f in os.listdir(scratch):
        os.remove(os.path.join(scratch, f))
    os.rmdir(scratch)
    what = "every source and header" if check_all else f"the files changed within {hours} hours of the newest commit"
    print(f"own includes: {len(jobs)} files checked ({what}), {len(failed)} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The own-includes check over a small repository of its own: a landed main, then a round whose
commits keep old dates and reach main by a merge (a merge commit lists no files of its own), with
a source that compiles only inside its unity batch and a header, in a folder that holds no batch,
that lacks an include. The check must find both, whatever the dates, and must fall back to every
file when the landed main it is given cannot be used. A header that drops an include must bring in
the unchanged files that include it, directly or through other headers.

    own_includes_test.py <compiler>
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "own_includes.py")


def run(args, cwd, env=None):
    return subprocess.run(args, cwd=cwd, env=env, capture_output=True, text=True)


def git(root, *args, date=None):
    env = dict(os.environ, GIT_AUTHOR_NAME="t", GIT_AUTHOR_EMAIL="t@t", GIT_COMMITTER_NAME="t",
               GIT_COMMITTER_EMAIL="t@t")
    if date:
        env.update(GIT_AUTHOR_DATE=date, GIT_COMMITTER_DATE=date)
    result = run(["git", *args], root, env)
    if result.returncode != 0:
        raise RuntimeError(f"git {' '.join(args)}: {result.stderr}")
    return result.stdout.strip()


def write(root, name, text):
    path = os.path.join(root, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def make_fixture(scratch, compiler):
    """The repository and its build folder; returns (root, build, landed main, side commit)."""
    root, build = os.path.join(scratch, "repo"), os.path.join(scratch, "build")
    git(scratch, "init", "-q", "-b", "main", root)
    # The landed main: a batch of two sources that each compile alone.
    write(root, "src/lib/A.h", "#pragma once\n#include <string>\nstd::string Name();\n")
    write(root, "src/lib/A.cpp", '#include "lib/A.h"\n#include <vector>\n#include "common/Lonely.h"\n'
                                 'std::string Name() { return "a"; }\n')
    write(root, "src/lib/B.cpp", "int Two() { return 2; }\n")
    write(root, "src/common/Lonely.h", "#pragma once\n#include <vector>\ninline std::vector<int> Lonely;\n")
    # Sources that rely on what a header they include brings in: C.cpp directly, D.cpp through
    # another header.
    write(root, "src/lib/Shelf.h", "#pragma once\n#include <map>\nstruct Shelf {};\n")
    write(root, "src/lib/Cover.h", '#pragma once\n#include "lib/Shelf.h"\n')
    write(root, "src/lib/C.cpp", '#include "lib/Shelf.h"\nstd::map<int, int> Books() { return {}; }\n')
    write(root, "src/lib/D.cpp", '#include "lib/Cover.h"\nstd::map<int, char> Pages() { return {}; }\n')
    git(root, "add", "-A")
    git(root, "commit", "-q", "-m", "landed", date="2020-01-01T10:00:00")
    landed = git(root, "rev-parse", "HEAD")
    write(root, "tests/house/landed_main", landed + "\n")
    git(root, "add", "-A")
    git(root, "commit", "-q", "-m", "round starts", date="2020-01-01T11:00:00")
    # The round's work on a branch, dated long before the merge: B.cpp now uses std::string,
    # which only A.cpp before it in the batch brings in; Lonely.h drops the include it needs.
    git(root, "checkout", "-q", "-b", "work")
    write(root, "src/lib/B.cpp", 'int Two() { std::string s = "ab"; return static_cast<int>(s.size()); }\n')
    write(root, "src/common/Lonely.h", "#pragma once\ninline std::vector<int> Lonely;\n")
    git(root, "commit", "-q", "-am", "work", date="2020-01-02T10:00:00")
    # A commit that never reaches main.
    git(root, "checkout", "-q", "-b", "side", landed)
    write(root, "src/lib/Side.h", "#pragma once\n")
    git(root, "add", "-A")
    git(root, "commit", "-q", "-m", "side", date="2020-01-02T10:00:00")
    side = git(root, "rev-parse", "HEAD")
    git(root, "checkout", "-q", "main")
    write(root, "src/lib/A.cpp", '#include "lib/A.h"\n#include <vector>\n#include "common/Lonely.h"\n'
                                 'std::string Name() { return "b"; }\n')
    git(root, "commit", "-q", "-am", "main moves on")
    git(root, "merge", "-q", "--no-ff", "-m", "merge work", "work")

    batch = os.path.join(build, "lib.dir", "Unity", "unity_0_cxx.cxx")
    write(build, batch, "".join(f'#include "{os.path.join(root, "src/lib", n)}"\n' for n in ("A.cpp", "B.cpp", "C.cpp", "D.cpp")))
    command = f"{compiler} -I{os.path.join(root, 'src')} -std=c++20 -o lib.dir/Unity/unity_0_cxx.cxx.o -c {batch}"
    with open(os.path.join(build, "compile_commands.json"), "w") as f:
        json.dump([{"directory": build, "command": command, "file": batch}], f)
    return root, build, landed, side


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    scratch = tempfile.mkdtemp(prefix="own-includes-test-")
    failures = []
    try:
        root, build, landed, side = make_fixture(scratch, sys.argv[1])
        cases = [
            # (what, extra arguments, marker text, fails, words the output must hold, words it must not)
            ("the round since the landed main", [], landed, True,
             ["changed since the landed main " + landed[:12], "--- src/lib/B.cpp does not compile",
              "--- src/common/Lonely.h does not compile", "  src/lib/A.cpp\n"], ["src/lib/A.h", "instead"]),
            ("a landed main unknown to the clone", [], "0123456789abcdef0123456789abcdef01234567", True,
             ["is not a commit of this clone: checking every source and header instead", "  src/lib/A.h"], []),
            ("a landed main that is no ancestor", [], side, True,
             ["is no ancestor of HEAD: checking every source and header instead", "src/common/Lonely.h"], []),
            ("no landed main named", [], "", True, ["names no commit: checking every source and header"], []),
            ("a fallback whose time is spent", ["--budget", "0"], "", False,
             ["  left out: src/lib/A.cpp (the time budget of 0 s was spent)", "0 files checked",
              "files left out in", "--all checks every file"], ["does not compile"]),
            ("--since the round's merge", ["--since", "HEAD"], landed, False, ["0 files checked"], ["instead"]),
            ("a change whose time is spent", [], landed, False,
             ["changed since the landed main", "  left out: src/lib/B.cpp (the time budget of 0 s was spent)",
              "files left out in"], ["does not compile", "instead"], {"QV_OWN_INCLUDES_BUDGET": "0"}),
        ]
        for what, extra, marker, fails, present, absent, *env in cases:
            write(root, "tests/house/landed_main", marker + "\n")
            result = run([sys.executable, CHECK, root, build, *extra], build,
                         dict(os.environ, **env[0]) if env else None)
            output = result.stdout + result.stderr
            problems = [f"exit code {result.returncode}"] if (result.returncode != 0) != fails else []
            problems += [f"lacks {text!r}" for text in present if text not in output]
            problems += [f"holds {text!r}" for text in absent if text in output]
            if problems:
                failures.append(f"{what}: " + "; ".join(problems) + "\n" + output)
        # The marker's rewrites leave the tree as the fixture made it.
        git(root, "checkout", "-q", "--", "tests/house/landed_main")
        # A header that a checked source includes first is checked by that source's compile.
        write(root, "src/lib/A.h", "#pragma once\nstd::string Name();\n")
        result = run([sys.executable, CHECK, root, build], build)
        if result.returncode == 0 or "src/lib/A.h (first include of src/lib/A.cpp)" not in result.stdout \
                or "--- src/lib/A.cpp does not compile" not in result.stdout:
            failures.append("a header checked through its source:\n" + result.stdout + result.stderr)
        git(root, "checkout", "-q", "--", "src/lib/A.h")
        # A header that drops an include breaks the unchanged files that relied on it, directly and
        # through other headers; a header whose includes stay leaves its includers alone.
        for what, shelf, fails, present, absent in [
            ("a header that drops an include", "#pragma once\nstruct Shelf {};\n", True,
             ["  src/lib/C.cpp (includes src/lib/Shelf.h, which dropped an include)\n",
              "  src/lib/D.cpp (includes src/lib/Shelf.h, which dropped an include)\n",
              "--- src/lib/C.cpp does not compile", "--- src/lib/D.cpp does not compile"], []),
            ("a header whose includes stay", "#pragma once\n#include <map>\nstruct Shelf { int n; };\n", False,
             ["  src/lib/Shelf.h\n"], ["src/lib/C.cpp", "src/lib/D.cpp"]),
        ]:
            write(root, "src/lib/Shelf.h", shelf)
            result = run([sys.executable, CHECK, root, build, "--since", "HEAD"], build)
            output = result.stdout + result.stderr
            problems = [f"exit code {result.returncode}"] if (result.returncode != 0) != fails else []
            problems += [f"lacks {text!r}" for text in present if text not in output]
            problems += [f"holds {text!r}" for text in absent if text in output]
            if problems:
                failures.append(f"{what}: " + "; ".join(problems) + "\n" + output)
        # A changed file comes before the unchanged files that rely on a changed header, so that a
        # budget reaches it first.
        write(root, "src/lib/Shelf.h", "#pragma once\nstruct Shelf {};\n")
        write(root, "src/lib/D.cpp", '#include "lib/Cover.h"\nstd::map<int, char> Pages() { return {}; }\n')
        write(root, "src/lib/B.cpp", "int Two() { return 3; }\n")
        output = run([sys.executable, CHECK, root, build, "--since", "HEAD", "--dry-run"], build).stdout
        if not (0 <= output.find("  src/lib/B.cpp\n") < output.find("  src/lib/D.cpp (includes")):
            failures.append("a changed file is not checked first:\n" + output)
        git(root, "checkout", "-q", "--", "src/lib/Shelf.h", "src/lib/B.cpp")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    for failure in failures:
        print("FAILED", failure)
    print(f"own includes test: {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

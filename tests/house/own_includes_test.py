#!/usr/bin/env python3
"""The own-includes check over a small repository of its own: a base set on main, then work whose
commits keep old dates and reach main by a merge (a merge commit lists no files of its own), with
a source that compiles only inside its unity batch and a header, in a folder that holds no batch,
that lacks an include. The check must find both, whatever the dates, and must fall back to every
file when the base it is given cannot be used. It must refuse a base that was moved while the
change was made, and must fail whenever a file of the change was left unchecked (its time spent,
no target compiling it). A header that drops an include must bring in the unchanged files that
include it, directly or through other headers. The precompiled headers it shares between compiles
must hide no missing include, and the first source of a batch is checked by the build's compile
only while that compile is newer than the source.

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
MARKER = "tests/house/landed_main"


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
    """The repository and its build folder; returns (root, build, base, side commit)."""
    root, build = os.path.join(scratch, "repo"), os.path.join(scratch, "build")
    git(scratch, "init", "-q", "-b", "main", root)
    # Main as the work starts: a batch of two sources that each compile alone.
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
    # Sources that each include what they use (a batch of their own), and a header of theirs.
    write(root, "src/many/Names.h", "#pragma once\n#include <map>\n#include <string>\nusing Names = std::map<int, std::string>;\n")
    for n in range(4):
        write(root, f"src/many/M{n}.cpp", f"#include <map>\n#include <string>\nstd::map<int, std::string> M{n}() "
                                          "{ return {}; }\n")
    git(root, "add", "-A")
    git(root, "commit", "-q", "-m", "main", date="2020-01-01T10:00:00")
    base = git(root, "rev-parse", "HEAD")
    # The base is set on main, in a commit of its own made on the commit it names.
    write(root, MARKER, base + "\n")
    git(root, "add", "-A")
    git(root, "commit", "-q", "-m", "the base", date="2020-01-01T11:00:00")
    # The work on a branch, dated long before the merge: B.cpp now uses std::string, which only
    # A.cpp before it in the batch brings in; Lonely.h drops the include it needs.
    git(root, "checkout", "-q", "-b", "work")
    write(root, "src/lib/B.cpp", 'int Two() { std::string s = "ab"; return static_cast<int>(s.size()); }\n')
    write(root, "src/common/Lonely.h", "#pragma once\ninline std::vector<int> Lonely;\n")
    git(root, "commit", "-q", "-am", "work", date="2020-01-02T10:00:00")
    # A commit that never reaches main.
    git(root, "checkout", "-q", "-b", "side", base)
    write(root, "src/lib/Side.h", "#pragma once\n")
    git(root, "add", "-A")
    git(root, "commit", "-q", "-m", "side", date="2020-01-02T10:00:00")
    side = git(root, "rev-parse", "HEAD")
    git(root, "checkout", "-q", "main")
    write(root, "src/lib/A.cpp", '#include "lib/A.h"\n#include <vector>\n#include "common/Lonely.h"\n'
                                 'std::string Name() { return "b"; }\n')
    git(root, "commit", "-q", "-am", "main moves on")
    git(root, "merge", "-q", "--no-ff", "-m", "merge work", "work")

    commands = []
    for folder, names in (("lib", ("A.cpp", "B.cpp", "C.cpp", "D.cpp")),
                          ("many", tuple(f"M{n}.cpp" for n in range(4)) + ("S.cpp", "E.cpp"))):
        batch = os.path.join(build, f"{folder}.dir", "Unity", "unity_0_cxx.cxx")
        write(build, batch, "".join(f'#include "{os.path.join(root, "src", folder, n)}"\n' for n in names))
        commands.append({"directory": build, "file": batch, "output": f"{folder}.dir/Unity/unity_0_cxx.cxx.o",
                         "command": f"{compiler} -I{os.path.join(root, 'src')} -std=c++20 -g -fsanitize=address "
                                    f"-o {folder}.dir/Unity/unity_0_cxx.cxx.o -c {batch}"})
    with open(os.path.join(build, "compile_commands.json"), "w") as f:
        json.dump(commands, f)
    return root, build, base, side


def outcome(failures, what, result, fails, present, absent):
    output = result.stdout + result.stderr
    problems = [f"exit code {result.returncode}"] if (result.returncode != 0) != fails else []
    problems += [f"lacks {text!r}" for text in present if text not in output]
    problems += [f"holds {text!r}" for text in absent if text in output]
    if problems:
        failures.append(f"{what}: " + "; ".join(problems) + "\n" + output)


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    scratch = tempfile.mkdtemp(prefix="own-includes-test-")
    failures = []
    try:
        root, build, base, side = make_fixture(scratch, sys.argv[1])
        check = [sys.executable, CHECK, root, build]
        cases = [
            # (what, extra arguments, marker text, fails, words the output must hold, words it must not)
            ("the change since the base", [], base, True,
             ["changed since the base " + base[:12], "--- src/lib/B.cpp does not compile",
              "--- src/common/Lonely.h does not compile", "  src/lib/A.cpp\n"], ["src/lib/A.h", "instead", "left out"]),
            ("a base unknown to the clone", [], "0123456789abcdef0123456789abcdef01234567", True,
             ["is not a commit of this clone: checking every source and header instead", "  src/lib/A.h"], []),
            ("a base that is no ancestor", [], side, True,
             ["is no ancestor of HEAD: checking every source and header instead", "src/common/Lonely.h"], []),
            ("no base named", [], "", True, ["names no commit: checking every source and header"], []),
            # Files left out by the time budget fail the check, whether it checks a change or everything.
            ("a fallback whose time is spent", ["--budget", "0"], "", True,
             ["  left out: src/lib/A.cpp (the time budget of 0 s was spent)", "0 files checked",
              "were not checked"], ["does not compile"]),
            ("a change whose time is spent", [], base, True,
             ["changed since the base", "  left out: src/lib/B.cpp (the time budget of 0 s was spent)",
              "were not checked"], ["does not compile", "instead"], {"QV_OWN_INCLUDES_BUDGET": "0"}),
            ("--since the merge", ["--since", "HEAD"], base, False, ["0 files checked"], ["instead", "left out"]),
            # A base named anew but not committed is a base moved while the change is made.
            ("a base moved and not committed", [], git(root, "rev-parse", "HEAD^1"), True,
             ["refused: tests/house/landed_main has changes that are not committed"], ["files checked"]),
        ]
        for what, extra, marker, fails, present, absent, *env in cases:
            write(root, MARKER, marker + "\n")
            result = run(check + extra, build, dict(os.environ, **env[0]) if env else None)
            outcome(failures, what, result, fails, present, absent)
        git(root, "checkout", "-q", "--", MARKER)

        # A base moved in a commit of the work: named on main but committed on another commit, or
        # committed on the commit it names but outside main.
        head = git(root, "rev-parse", "HEAD")
        write(root, MARKER, git(root, "rev-parse", "HEAD^1") + "\n")
        git(root, "commit", "-q", "-am", "the base moves on")
        outcome(failures, "a base committed on another commit than it names", run(check, build), True,
                ["refused: tests/house/landed_main names", "the base was moved during the work"], ["files checked"])
        git(root, "reset", "-q", "--hard", head)
        git(root, "checkout", "-q", "-b", "late")
        write(root, MARKER, head + "\n")
        git(root, "commit", "-q", "-am", "the base moves to the work's end")
        outcome(failures, "a base committed outside main", run(check, build), True,
                ["which is no commit of main: the base was moved during the work"], ["files checked"])
        git(root, "checkout", "-q", "main")
        git(root, "branch", "-q", "-D", "late")

        # A header that a checked source includes first is checked by that source's compile.
        write(root, "src/lib/A.h", "#pragma once\nstd::string Name();\n")
        result = run(check, build)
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
            outcome(failures, what, run(check + ["--since", "HEAD"], build), fails, present, absent)
        # A changed file comes before the unchanged files that rely on a changed header, so that a
        # budget reaches it first.
        write(root, "src/lib/Shelf.h", "#pragma once\nstruct Shelf {};\n")
        write(root, "src/lib/D.cpp", '#include "lib/Cover.h"\nstd::map<int, char> Pages() { return {}; }\n')
        write(root, "src/lib/B.cpp", "int Two() { return 3; }\n")
        output = run(check + ["--since", "HEAD", "--dry-run"], build).stdout
        if not (0 <= output.find("  src/lib/B.cpp\n") < output.find("  src/lib/D.cpp (includes")):
            failures.append("a changed file is not checked first:\n" + output)
        git(root, "checkout", "-q", "--", "src/lib/Shelf.h", "src/lib/B.cpp")

        # A source that no target of the build compiles is a file of the change left unchecked.
        write(root, "src/lone/Lone.cpp", "int Lone() { return 1; }\n")
        outcome(failures, "a source no target compiles", run(check + ["--since", "HEAD"], build), True,
                ["left out: src/lone/Lone.cpp (this build compiles it in no target", "were not checked"], [])
        os.remove(os.path.join(root, "src/lone/Lone.cpp"))

        # Sources sharing their batch's flags share a precompiled header of the outside headers
        # that each includes; it hides neither an include that E.cpp lacks (std::string, which the
        # others include) nor one that the header S.cpp includes first lacks (std::map, which
        # S.cpp includes after it).
        for n in range(4):
            write(root, f"src/many/M{n}.cpp", f"#include <map>\n#include <string>\nstd::map<int, std::string> N{n}() "
                                              "{ return {}; }\n")
        write(root, "src/many/E.cpp", "#include <map>\nstd::map<int, std::string> E() { return {}; }\n")
        write(root, "src/many/S.h", "#pragma once\ninline std::map<int, int> Shelves;\n")
        write(root, "src/many/S.cpp", '#include "many/S.h"\n#include <map>\n#include <string>\n'
                                      "std::string S() { return {}; }\n")
        outcome(failures, "precompiled headers", run(check + ["--since", "HEAD"], build), True,
                ["  precompiled header 1, for ", "--- src/many/E.cpp does not compile",
                 "--- src/many/S.cpp does not compile", "  src/many/S.h (first include of src/many/S.cpp)",
                 "7 files checked in 6 compiles"], ["--- src/many/M"])
        for name in ("E.cpp", "S.h", "S.cpp"):
            os.remove(os.path.join(root, "src/many", name))
        # A header of the project that neither changed nor includes a changed one is shared too.
        for n in range(4):
            write(root, f"src/many/M{n}.cpp", f'#include "many/Names.h"\nNames N{n}() {{ return {{}}; }}\n')
        outcome(failures, "a settled header of the project shared", run(check + ["--since", "HEAD"], build), False,
                ["  precompiled header 1, for 4 compiles: ", 'many/Names.h"', "4 files checked in 4 compiles"], [])
        git(root, "checkout", "-q", "--", "src/many")

        # The first source of a batch is compiled on its own by the build: while the batch's object
        # is newer than it and its headers, its check is that compile; once the source changes
        # again, it is compiled here.
        write(root, "src/lib/A.cpp", '#include "lib/A.h"\n#include <vector>\n#include "common/Lonely.h"\n'
                                     'std::string Name() { return "c"; }\n')
        made = os.path.join(build, "lib.dir/Unity/unity_0_cxx.cxx.o")
        write(build, made, "")
        later = os.path.getmtime(os.path.join(root, "src/lib/A.cpp")) + 10
        os.utime(made, (later, later))
        outcome(failures, "the first source of a batch, built", run(check + ["--since", "HEAD"], build), False,
                ["  src/lib/A.cpp (first of its batch: the build compiled it on its own, as it is now)",
                 "0 files checked"], [])
        os.utime(os.path.join(root, "src/lib/A.cpp"), (later + 10, later + 10))
        outcome(failures, "the first source of a batch, changed since", run(check + ["--since", "HEAD"], build), False,
                ["  src/lib/A.cpp\n", "1 files checked"], ["first of its batch"])
        os.remove(made)
        git(root, "checkout", "-q", "--", "src/lib/A.cpp")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    for failure in failures:
        print("FAILED", failure)
    print(f"own includes test: {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Fails on a library edge the layer graph does not allow.

The allowed graph is the ```layers block of ARCHITECTURE.md, one line per
library: `name -> what it may depend on`. A library may link and include
what it lists and, through them, everything below. Checked:

- the graph names every library under libs/ and has no cycle;
- the velmora_* targets each library links (the DEPS and PRIVATE_DEPS of its
  velmora_library call, and any target_link_libraries of it);
- the #include lines of its include/ and src/: its own headers, relative
  ones, and those of libraries it may reach;
- nothing below the application includes Qt.

    scripts/check_layers.py [root]     check the tree (default: this repo)
    scripts/check_layers.py --self-test
                                       break a copy of the tree in known ways
                                       and require each to fail
"""

import re
import shutil
import sys
import tempfile
from pathlib import Path

# Libraries outside libs/<name>: graph name -> (folder, own include prefix, CMake target).
APP_LIBRARIES = {
    "desktop_worker": ("apps/velmora-desktop/src/worker", "worker/", "velmora_desktop_worker"),
    "desktop_shell": ("apps/velmora-desktop/src/shell", "shell/", "velmora_desktop_shell"),
    "desktop_projection": ("apps/velmora-desktop/src/projection", "projection/", "velmora_desktop_projection"),
    "desktop_media": ("apps/velmora-desktop/src/media", "media/", "velmora_desktop_media"),
}
# Libraries nested in another library's folder, with headers under its prefix.
NESTED_LIBRARIES = {
    "ai_tools": ("libs/ai/tools", "velmora/ai/tools/", "velmora_ai_tools"),
}

INCLUDE_RE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*[<"]([^>"]+)[>"]', re.MULTILINE)
SOURCE_SUFFIXES = {".hpp", ".h", ".cpp", ".cc", ".inc", ".def"}
# Qt's headers are spelled <QtCore/...>, <QObject>, <QString>, ...
QT_INCLUDE_RE = re.compile(r"^(Qt[A-Za-z]*/|Q[A-Z][A-Za-z]*$)")


class Problems(list):
    def add(self, message):
        self.append(message)


def read_graph(root, problems):
    text = (root / "ARCHITECTURE.md").read_text(encoding="utf-8")
    match = re.search(r"^```layers\n(.*?)^```", text, re.MULTILINE | re.DOTALL)
    if not match:
        problems.add("ARCHITECTURE.md: no ```layers block")
        return {}
    graph = {}
    for number, line in enumerate(match.group(1).splitlines(), 1):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        name, arrow, deps = line.partition("->")
        name = name.strip()
        if not arrow or not re.fullmatch(r"[a-z_]+", name):
            problems.add(f"ARCHITECTURE.md layers line {number}: expected 'name -> deps', got {line!r}")
            continue
        if name in graph:
            problems.add(f"ARCHITECTURE.md layers: {name} listed twice")
        graph[name] = set(deps.split())
    for name, deps in graph.items():
        for dep in sorted(deps - graph.keys()):
            problems.add(f"ARCHITECTURE.md layers: {name} -> {dep}, which is not in the graph")
    return graph


def reachable(graph, problems):
    """Everything each library may use, directly or through others."""
    closure = {}
    state = {}

    def visit(name, path):
        if state.get(name) == "done":
            return closure[name]
        if state.get(name) == "open":
            cycle = path[path.index(name):] + [name]
            problems.add("ARCHITECTURE.md layers: cycle " + " -> ".join(cycle))
            return set()
        state[name] = "open"
        below = set()
        for dep in graph.get(name, ()):
            if dep in graph:
                below |= {dep} | visit(dep, path + [name])
        state[name] = "done"
        closure[name] = below
        return below

    for name in graph:
        visit(name, [])
    return closure


def cmake_calls(text, function):
    """The argument lists of every call of `function` in a CMake file."""
    calls = []
    for match in re.finditer(r"\b" + re.escape(function) + r"\s*\(", text):
        depth, i = 1, match.end()
        while i < len(text) and depth:
            depth += {"(": 1, ")": -1}.get(text[i], 0)
            i += 1
        body = re.sub(r"#[^\n]*", "", text[match.end():i - 1])
        calls.append(body.split())
    return calls


def linked_libraries(root, name, folder, target):
    """The velmora libraries a library's CMake links, as graph names."""
    cmake = root / folder / "CMakeLists.txt"
    if not cmake.exists():
        return set()
    text = cmake.read_text(encoding="utf-8")
    args = []
    for call in cmake_calls(text, "velmora_library"):
        if call and call[0] == name:
            args += call[1:]
    for call in cmake_calls(text, "target_link_libraries"):
        if call and call[0] == target:
            args += call[1:]
    linked = set()
    for arg in args:
        m = re.fullmatch(r"velmora(?:_|::)([a-z_]+)", arg)
        if m and m.group(1) != name:
            linked.add(m.group(1))
    return linked


def source_files(root, folder):
    base = root / folder
    for sub in ("include", "src") if folder.startswith("libs/") else (".",):
        for path in sorted((base / sub).rglob("*")):
            if path.is_file() and path.suffix in SOURCE_SUFFIXES:
                yield path


def check(root):
    root = Path(root)
    problems = Problems()
    graph = read_graph(root, problems)
    closure = reachable(graph, problems)

    libraries = {p.name: (f"libs/{p.name}", f"velmora/{p.name}/", f"velmora_{p.name}")
                 for p in sorted((root / "libs").iterdir()) if (p / "CMakeLists.txt").exists() or
                 (p / "src").is_dir() or (p / "include").is_dir()}
    libraries.update({n: v for n, v in APP_LIBRARIES.items() if (root / v[0]).is_dir()})
    libraries.update({n: v for n, v in NESTED_LIBRARIES.items() if (root / v[0]).is_dir()})
    for name in sorted(libraries.keys() - graph.keys()):
        problems.add(f"{libraries[name][0]}: library {name} is not in the layers graph of ARCHITECTURE.md")

    for name, (folder, own_prefix, target) in sorted(libraries.items()):
        allowed = closure.get(name, set())
        for dep in sorted(linked_libraries(root, name, folder, target) - allowed):
            problems.add(f"{folder}/CMakeLists.txt: {name} links velmora_{dep}, which it may not depend on")
        for path in source_files(root, folder):
            text = path.read_text(encoding="utf-8", errors="replace")
            for match in INCLUDE_RE.finditer(text):
                header = match.group(1)
                line = text.count("\n", 0, match.start()) + 1
                where = f"{path.relative_to(root)}:{line}"
                if QT_INCLUDE_RE.match(header):
                    problems.add(f"{where}: {name} includes Qt ({header}); only the application may")
                    continue
                m = re.match(r"velmora/([a-z_]+)/", header)
                if header.startswith(own_prefix) or not m:
                    continue  # its own, relative, or a system header
                dep = next((n for n, v in NESTED_LIBRARIES.items() if header.startswith(v[1])), m.group(1))
                if dep == name:
                    continue
                if dep not in graph:
                    problems.add(f"{where}: {name} includes {header}, of no library in the graph")
                elif dep not in allowed:
                    problems.add(f"{where}: {name} includes {header}, but {name} may not depend on {dep}")
    return problems


def self_test():
    """Each way of breaking a copy of this tree must be caught, and the copy
    itself must pass."""
    repo = Path(__file__).resolve().parent.parent

    def append(rel, line):
        def mutate(root):
            path = root / rel
            path.write_text(path.read_text(encoding="utf-8") + line + "\n", encoding="utf-8")
        return mutate

    def replace(rel, old, new):
        def mutate(root):
            path = root / rel
            text = path.read_text(encoding="utf-8")
            assert old in text, f"{rel} no longer holds {old!r}; update the self-test"
            path.write_text(text.replace(old, new, 1), encoding="utf-8")
        return mutate

    def extend_line(rel, pattern, extra):
        def mutate(root):
            path = root / rel
            text, count = re.subn(pattern, lambda m: m.group(0) + extra, path.read_text(encoding="utf-8"),
                                  count=1, flags=re.MULTILINE)
            assert count, f"{rel} has no line matching {pattern!r}; update the self-test"
            path.write_text(text, encoding="utf-8")
        return mutate

    def new_library(root):
        (root / "libs/extra/src").mkdir(parents=True)
        (root / "libs/extra/src/extra.cpp").write_text("int extra() { return 1; }\n", encoding="utf-8")

    cases = [
        ("engine includes a render header", "may not depend on render",
         append("libs/engine/src/engine.cpp", '#include "velmora/render/error.hpp"')),
        ("core includes a model header", "may not depend on models",
         append("libs/core/include/velmora/core/time.hpp", "#include <velmora/models/ids.hpp>")),
        ("compositor links the model", "compositor links velmora_models",
         replace("libs/compositor/CMakeLists.txt", "velmora_library(compositor DEPS",
                 "velmora_library(compositor DEPS velmora_models")),
        ("engine links the compositor privately", "engine links velmora_compositor",
         replace("libs/engine/CMakeLists.txt", "velmora_library(engine DEPS",
                 "velmora_library(engine PRIVATE_DEPS velmora_compositor DEPS")),
        ("the worker includes Qt", "includes Qt",
         append("apps/velmora-desktop/src/worker/gpu_renderer.cpp", "#include <QObject>")),
        ("a library missing from the graph", "not in the layers graph", new_library),
        ("a cycle in the graph", "cycle",
         extend_line("ARCHITECTURE.md", r"^core\s*->.*$", " engine")),
    ]

    def copy(dest):
        ignore = shutil.ignore_patterns("tests", "shaders", "stickers", "build*")
        shutil.copy2(repo / "ARCHITECTURE.md", dest / "ARCHITECTURE.md")
        shutil.copytree(repo / "libs", dest / "libs", ignore=ignore)
        for folder, _, _ in APP_LIBRARIES.values():
            shutil.copytree(repo / folder, dest / folder, ignore=ignore)

    failures = []
    with tempfile.TemporaryDirectory(prefix="velmora-layers-") as tmp:
        clean = Path(tmp) / "clean"
        clean.mkdir()
        copy(clean)
        found = check(clean)
        if found:
            failures.append("the unbroken copy fails:\n  " + "\n  ".join(found))
        for number, (what, expected, mutate) in enumerate(cases):
            work = Path(tmp) / f"case{number}"
            work.mkdir()
            copy(work)
            mutate(work)
            found = check(work)
            if not any(expected in p for p in found):
                failures.append(f"not caught: {what} (wanted a problem naming {expected!r}, got {found})")
            else:
                print(f"check_layers self-test: caught {what}: {next(p for p in found if expected in p)}")
    if failures:
        print("check_layers self-test FAILED:\n" + "\n".join(failures), file=sys.stderr)
        return 1
    print(f"check_layers self-test: {len(cases)} broken trees caught, the real one passes")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    root = Path(argv[1]) if len(argv) > 1 else Path(__file__).resolve().parent.parent
    problems = check(root)
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        print(f"check_layers: {len(problems)} forbidden edge(s); the allowed graph is in ARCHITECTURE.md",
              file=sys.stderr)
        return 1
    print("check_layers: every library edge is allowed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

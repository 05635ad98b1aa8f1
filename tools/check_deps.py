#!/usr/bin/env python3
"""Fails when an engine target's declared modules differ from the ones it includes.

Reads every dido_add_module / dido_add_library call in the tree, then checks:
- every module engine/modules/modules.h lists has its target, and there is at
  least one target (an empty or misread tree proves nothing);
- each `#include "modules/<m>/..."` in a target's files names the target's own
  module or one listed in its DEPS, and each module in its DEPS is included.
  A target's files are its SOURCES and every other file of its folder (a
  module's folder is engine/modules/<m>, a library's the folder of its
  CMakeLists.txt) that no deeper target's folder holds: headers are read too;
- a module's back end (a folder inside engine/modules/<m>/) is included only
  from inside that module;
- the engine targets' declared dependencies form no cycle.
"""
import os
import re
import sys

root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
call = re.compile(r"dido_add_(module|library)\(\s*([a-z0-9_]+)(.*?)\)", re.S)
include = re.compile(r'^\s*#\s*include\s*["<]modules/([a-z0-9_]+)/([^">]+)[">]', re.M)
listed = re.compile(r"^DIDO_MODULE\(([a-z0-9_]+), *[A-Z0-9_]+, *(?:ANY|MAIN)_THREAD\)", re.M)
CODE = (".h", ".hpp", ".cpp", ".c")


def words(body, key):
	m = re.search(r"\b" + key + r"\b(.*?)(?:\b(?:SOURCES|DEPS|LUA_SCRIPTS)\b|$)", body, re.S)
	return [w for w in m.group(1).split() if not w.startswith("${")] if m else []


def skipped(folder):
	rel = folder[len(root):]
	return "/build" in rel or "/.git" in rel or "/tests" in rel


targets = {}  # name -> (folder, declared engine deps, source files, kind)
for folder, _, files in os.walk(root):
	if skipped(folder) or "CMakeLists.txt" not in files:
		continue
	text = open(os.path.join(folder, "CMakeLists.txt")).read()
	text = re.sub(r"#[^\n]*", "", text)
	for kind, name, body in call.findall(text):
		if kind == "module":
			folder_of = os.path.join(root, "engine", "modules", name)
		else:
			folder_of = folder
		sources = [os.path.normpath(os.path.join(folder, s)) for s in words(body, "SOURCES")]
		targets[name] = (folder_of, set(words(body, "DEPS")), sources, kind)

modules = {n for n, t in targets.items() if t[3] == "module"}
errors = []

modules_h = os.path.join(root, "engine", "modules", "modules.h")
wanted = listed.findall(open(modules_h).read()) if os.path.isfile(modules_h) else []
if not targets:
	errors.append(f"no engine targets found under {root}")
if not wanted:
	errors.append("engine/modules/modules.h lists no modules")
for name in wanted:
	if name not in modules:
		errors.append(f"engine/modules/modules.h lists module {name}, but no dido_add_module({name}) was found")

# Every code file of the engine's folders, given to the target that lists it,
# else to the targets whose folder is the deepest one holding it.
owned = {}  # path -> target names
for name, (_, _, sources, _) in targets.items():
	for path in sources:
		owned.setdefault(path, set()).add(name)
by_folder = {}
for name, t in targets.items():
	by_folder.setdefault(os.path.normpath(t[0]), set()).add(name)
files = {name: set(p for p in targets[name][2] if p.endswith(CODE) and os.path.isfile(p)) for name in targets}
for top in ("engine", "platform"):
	for folder, _, names in os.walk(os.path.join(root, top)):
		if skipped(folder):
			continue
		for f in names:
			path = os.path.normpath(os.path.join(folder, f))
			if not f.endswith(CODE) or path in owned:
				continue
			d = os.path.dirname(path)
			while d not in by_folder and len(d) > len(root):
				d = os.path.dirname(d)
			for name in by_folder.get(d, ()):
				files[name].add(path)

for name in sorted(targets):
	own = name if name in modules else None
	included = set()
	for path in sorted(files[name]):
		for used, rest in include.findall(open(path, errors="replace").read()):
			included.add(used)
			rel = os.path.relpath(path, root)
			if used != own and used not in targets[name][1]:
				errors.append(f"{rel}: includes module {used}, which {name} does not list in DEPS")
			if used != own and "/" in rest:
				errors.append(f"{rel}: includes the back end modules/{used}/{rest} from outside {used}")
	for dep in sorted(targets[name][1] & modules - included - {own}):
		errors.append(f"{name}: lists module {dep} in DEPS but includes nothing of it")

# Cycles among the engine targets' declared dependencies.
graph = {n: [d for d in t[1] if d in targets] for n, t in targets.items()}
state = {}


def visit(n, trail):
	state[n] = 1
	for d in graph[n]:
		if state.get(d) == 1:
			errors.append("dependency cycle: " + " -> ".join(trail[trail.index(d):] + [d]))
		elif d not in state:
			visit(d, trail + [d])
	state[n] = 2


for n in sorted(graph):
	if n not in state:
		visit(n, [n])

for e in errors:
	print(e)
print(f"{len(targets)} targets checked, {len(errors)} problems")
sys.exit(1 if errors else 0)

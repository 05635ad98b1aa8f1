#!/usr/bin/env python3
"""Fails when an engine target's declared modules differ from the ones it includes.

Reads every dido_add_module / dido_add_library call in the tree, then checks:
- each `#include "modules/<m>/..."` in a target's folder names the target's own
  module or one listed in its DEPS, and each module in its DEPS is included;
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


def words(body, key):
	m = re.search(r"\b" + key + r"\b(.*?)(?:\b(?:SOURCES|DEPS|LUA_SCRIPTS)\b|$)", body, re.S)
	return [w for w in m.group(1).split() if not w.startswith("${")] if m else []


targets = {}  # name -> (folder, declared engine deps, source files)
for folder, _, files in os.walk(root):
	if "/build" in folder[len(root):] or "/.git" in folder[len(root):] or "/tests" in folder[len(root):]:
		continue
	if "CMakeLists.txt" not in files:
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


def files_of(name):
	folder, _, sources, kind = targets[name]
	seen = set(sources)
	if kind == "module":
		for d, _, fs in os.walk(folder):
			for f in fs:
				if f.endswith((".h", ".hpp", ".cpp", ".c")):
					seen.add(os.path.join(d, f))
	return sorted(p for p in seen if os.path.isfile(p) and p.endswith((".h", ".hpp", ".cpp", ".c")))


for name in sorted(targets):
	own = name if name in modules else None
	included = set()
	for path in files_of(name):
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

#!/usr/bin/env python3
"""Keeps the layers of src/ in their order.

Every #include of every file under src/ is resolved (a quoted name beside the
file first, then from src/; a name in angle brackets from src/ only, as the
build puts src/ on the include path) and judged by two rules:

- a layer includes only itself and the layers below it, in the order
  picture < platform < core < controls < app < ui;
- a system's folder (posix/ or win32/ of picture and platform, qt/ or win32/
  of ui) includes no other system's folder, and portable code includes none.

It prints each include that breaks a rule and exits 1 when there is one.
With --graph it prints the include graph between the folders of src/ instead:
its edges with their include counts, the edges that run from a lower layer up,
the cycles between folders, and the cycles between files (a header and its
source counted as one: a base that includes what is built on it is one).

Usage: check_includes.py SRC_DIR [--graph]
"""
import os
import re
import sys

LAYERS = ["picture", "platform", "core", "controls", "app", "ui"]
# Which system a folder belongs to; the Linux front end is Qt's.
SYSTEM_FOLDERS = {"posix": "posix", "qt": "posix", "win32": "win32"}
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c", ".rc.in")


def layer_of(relative):
    return relative.split("/", 1)[0]


def system_of(relative):
    """The system a file under src/ is written for, None when portable."""
    parts = relative.split("/")[:-1]
    for part in parts[1:]:
        if part in SYSTEM_FOLDERS:
            return SYSTEM_FOLDERS[part]
    return None


def folder_of(relative):
    return os.path.dirname(relative)


def resolve(src, including, name, quoted=True):
    """The included file relative to src/, or None when it lies outside."""
    candidates = [os.path.normpath(name)]
    if quoted:
        candidates.insert(0, os.path.normpath(os.path.join(os.path.dirname(including), name)))
    for candidate in candidates:
        if not candidate.startswith("..") and os.path.isfile(os.path.join(src, candidate)):
            return candidate.replace(os.sep, "/")
    return None


def includes(src):
    """(including file, line number, included file), each relative to src/."""
    for root, _, files in os.walk(src):
        for file_name in sorted(files):
            if not file_name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(root, file_name)
            relative = os.path.relpath(path, src).replace(os.sep, "/")
            with open(path, encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    quoted = match.group(1) is not None
                    target = resolve(src, relative, match.group(1) if quoted else match.group(2), quoted)
                    if target is not None:
                        yield relative, number, target


def violation(including, target):
    """Why `including` may not include `target`, or None."""
    from_layer, to_layer = layer_of(including), layer_of(target)
    if from_layer not in LAYERS or to_layer not in LAYERS:
        return "a folder outside the known layers (%s)" % ", ".join(LAYERS)
    if LAYERS.index(to_layer) > LAYERS.index(from_layer):
        return "the layer %s lies above %s" % (to_layer, from_layer)
    from_system, to_system = system_of(including), system_of(target)
    if to_system is not None and from_system is None:
        return "portable code includes the %s folder" % to_system
    if to_system is not None and from_system != to_system:
        return "a %s folder includes a %s one" % (from_system, to_system)
    return None


def check(src):
    broken = 0
    for including, number, target in includes(src):
        reason = violation(including, target)
        if reason:
            print("src/%s:%d: includes src/%s: %s" % (including, number, target, reason))
            broken += 1
    if broken:
        print("%d include%s the layer order" % (broken, " breaks" if broken == 1 else "s break"))
        return 1
    print("every include of src/ keeps the layer order")
    return 0


def cycles(edges):
    """The folders' strongly connected components of more than one folder."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    nodes = sorted({a for a, _ in edges} | {b for _, b in edges})
    successors = {node: sorted(b for a, b in edges if a == node) for node in nodes}

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for successor in successors[node]:
            if successor not in index:
                visit(successor)
                low[node] = min(low[node], low[successor])
            elif successor in on_stack:
                low[node] = min(low[node], index[successor])
        if low[node] == index[node]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == node:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    for node in nodes:
        if node not in index:
            visit(node)
    return found


def graph(src):
    counts = {}
    for including, _, target in includes(src):
        edge = (folder_of(including), folder_of(target))
        if edge[0] != edge[1]:
            counts[edge] = counts.get(edge, 0) + 1
    print("edges between folders (%d):" % len(counts))
    for (a, b), count in sorted(counts.items()):
        print("  %s -> %s (%d)" % (a, b, count))
    upward = [(a, b) for a, b in sorted(counts) if layer_of(a) in LAYERS and layer_of(b) in LAYERS
              and LAYERS.index(layer_of(b)) > LAYERS.index(layer_of(a))]
    print("edges from a lower layer up (%d):" % len(upward))
    for a, b in upward:
        print("  %s -> %s" % (a, b))
    found = cycles(set(counts))
    print("cycles between folders (%d):" % len(found))
    for component in found:
        print("  " + ", ".join(component))
    units = {(os.path.splitext(a)[0], os.path.splitext(b)[0]) for a, _, b in includes(src)}
    found = cycles({(a, b) for a, b in units if a != b})
    print("cycles between files (%d):" % len(found))
    for component in found:
        print("  " + ", ".join(component))
    return 0


def main(arguments):
    if not arguments or arguments[0].startswith("-"):
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    src = arguments[0]
    return graph(src) if "--graph" in arguments[1:] else check(src)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

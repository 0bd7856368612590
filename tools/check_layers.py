#!/usr/bin/env python3
"""Holds every #include "..." of the sources to the layers of docs/architecture.md.

Reads the layer table and the sources table from ROOT/docs/architecture.md, walks every C++
file of every folder named there, resolves each quoted include as the compiler does (beside the
including file first, then under src/), and reports, as FILE:LINE, each include that runs up a
layer, each face including another face, and each cycle between folders with the includes that
form it. Every file under src/ must belong to a folder of some layer.

Usage: check_layers.py [ROOT]   (ROOT defaults to the repository this script is in)
Exit status: 0 when the includes keep the layers, 1 when some do not, 2 when the layers cannot
be read from the document.
"""

import os
import re
import sys
from fnmatch import fnmatch

CPP_SUFFIXES = (".cpp", ".cc", ".h", ".hh", ".hpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
FACES = "faces"


class LayersError(Exception):
    """The document's tables are missing or contradict themselves."""


def table_rows(text, header):
    """The rows (lists of cell texts) of the first Markdown table whose header row is header."""
    lines = text.splitlines()
    for start, line in enumerate(lines):
        if split_row(line) == header:
            rows = []
            for row in lines[start + 2:]:
                if not row.strip().startswith("|"):
                    break
                rows.append(split_row(row))
            return rows
    raise LayersError("no table headed | %s | in docs/architecture.md" % " | ".join(header))


def split_row(line):
    line = line.strip()
    if not (line.startswith("|") and line.endswith("|")):
        return None
    return [cell.strip().strip("`") for cell in line[1:-1].split("|")]


def read_layers(root):
    """Returns (layer of each folder, name of each layer, sources of each folder)."""
    path = os.path.join(root, "docs", "architecture.md")
    with open(path, encoding="utf-8") as document:
        text = document.read()
    layer_of = {}
    layer_names = {}
    for row in table_rows(text, ["Layer", "Name", "Folders"]):
        if len(row) != 3 or not row[0].isdigit():
            raise LayersError("layer table row not understood: %s" % " | ".join(row))
        number = int(row[0])
        layer_names[number] = row[1]
        for folder in (name.strip() for name in row[2].split(",")):
            if not folder:
                continue
            if folder in layer_of:
                raise LayersError("folder %s is in layers %d and %d" % (folder, layer_of[folder], number))
            layer_of[folder] = number
    if FACES not in layer_names.values():
        raise LayersError("no layer is named %s" % FACES)
    sources = {folder: ["src/%s/" % folder] for folder in layer_of}
    for row in table_rows(text, ["Folder", "Sources"]):
        if len(row) != 2 or row[0] not in layer_of:
            raise LayersError("sources table row names no folder of a layer: %s" % " | ".join(row))
        sources[row[0]] = [pattern.strip() for pattern in row[1].split(",") if pattern.strip()]
    return layer_of, layer_names, sources


def cpp_files(root, pattern):
    """The C++ files a sources pattern names: a folder (ending in /), a glob or one file."""
    if pattern.endswith("/"):
        folder = os.path.join(root, pattern)
        if not os.path.isdir(folder):
            return []
        return sorted(pattern + name for name in os.listdir(folder)
                      if name.endswith(CPP_SUFFIXES) and os.path.isfile(os.path.join(folder, name)))
    folder, glob = os.path.split(pattern)
    if not os.path.isdir(os.path.join(root, folder)):
        return []
    return sorted(os.path.join(folder, name) for name in os.listdir(os.path.join(root, folder))
                  if fnmatch(name, glob) and name.endswith(CPP_SUFFIXES))


def resolve(root, including, included):
    """The path, relative to root, of the file a quoted include reads, or None."""
    for base in (os.path.dirname(including), "src"):
        candidate = os.path.normpath(os.path.join(base, included))
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def strongly_connected(graph):
    """Tarjan's components of the folder graph, each a sorted list, in a fixed order."""
    index = {}
    low = {}
    stack = []
    on_stack = set()
    components = []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for successor in sorted(graph.get(node, ())):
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
            components.append(sorted(component))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return sorted(components)


def one_cycle(graph, members):
    """A shortest cycle through the first folder of a component, as a list of folders."""
    start = members[0]
    inside = set(members)
    paths = {start: [start]}
    frontier = [start]
    while frontier:
        following = []
        for node in frontier:
            for successor in sorted(graph.get(node, ())):
                if successor == start:
                    return paths[node] + [start]
                if successor in inside and successor not in paths:
                    paths[successor] = paths[node] + [successor]
                    following.append(successor)
        frontier = following
    return members


def check(root):
    layer_of, layer_names, sources = read_layers(root)
    folder_of = {}
    for folder, patterns in sources.items():
        for pattern in patterns:
            for path in cpp_files(root, pattern):
                folder_of.setdefault(path, folder)
    problems = []

    # Every source under src/ belongs to some folder of a layer.
    for directory, _, names in sorted(os.walk(os.path.join(root, "src"))):
        for name in sorted(names):
            path = os.path.relpath(os.path.join(directory, name), root)
            if name.endswith(CPP_SUFFIXES) and path not in folder_of:
                problems.append("%s: in no folder of a layer of docs/architecture.md" % path)

    faces = {folder for folder, number in layer_of.items() if layer_names[number] == FACES}
    edges = {}
    includes = 0
    for path in sorted(folder_of):
        source = folder_of[path]
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
            lines = text.read().splitlines()
        for number, line in enumerate(lines, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            includes += 1
            included = match.group(1)
            where = "%s:%d" % (path, number)
            target_path = resolve(root, path, included)
            if target_path is None:
                problems.append('%s: includes "%s", which is no file beside it or under src/'
                                % (where, included))
                continue
            target = folder_of.get(target_path)
            if target is None:
                problems.append('%s: includes "%s", which is in no folder of a layer'
                                % (where, included))
                continue
            if target == source:
                continue
            edges.setdefault((source, target), []).append(where)
            if source in faces and target in faces:
                problems.append('%s: face %s includes "%s" of face %s' % (where, source, included, target))
            elif layer_of[target] > layer_of[source]:
                problems.append('%s: %s (layer %d, %s) includes "%s" of %s (layer %d, %s): up a layer'
                                % (where, source, layer_of[source], layer_names[layer_of[source]],
                                   included, target, layer_of[target], layer_names[layer_of[target]]))

    graph = {}
    for source, target in edges:
        graph.setdefault(source, set()).add(target)
        graph.setdefault(target, set())
    for members in strongly_connected(graph):
        if len(members) < 2:
            continue
        cycle = one_cycle(graph, members)
        problems.append("cycle between folders %s: %s" % (", ".join(members), " -> ".join(cycle)))
        for source, target in sorted(edges):
            if source in members and target in members:
                for where in edges[(source, target)]:
                    problems.append("  %s: %s -> %s" % (where, source, target))

    return problems, len(folder_of), includes


def main(arguments):
    root = arguments[1] if len(arguments) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    try:
        problems, files, includes = check(root)
    except (LayersError, OSError) as error:
        print("check_layers: %s" % error)
        return 2
    if problems:
        print("\n".join(problems))
        print("%d of the includes or folders above break the layers of docs/architecture.md"
              % sum(1 for problem in problems if not problem.startswith("  ")))
        return 1
    print("%d files, %d quoted includes: none runs up a layer, no cycle between folders, "
          "no face includes another face" % (files, includes))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
